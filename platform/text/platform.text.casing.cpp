#include "platform.text.casing.h"

#include <unicode/uchar.h>

#include "platform.text.unicode.h"

namespace platform::text {

namespace {

template <typename Map>
std::string MapCase(std::string_view utf8, Map map) {
  std::string result;
  result.reserve(utf8.size());
  bool ascii = true;
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) {
    for (char c : utf8) result += static_cast<char>(map(static_cast<unsigned char>(c)));
    return result;
  }
  for (char32_t cp : DecodeUtf8(utf8)) AppendUtf8(result, static_cast<char32_t>(map(static_cast<UChar32>(cp))));
  return result;
}

}  // namespace

std::string UpperCase(std::string_view utf8) {
  return MapCase(utf8, [](UChar32 c) { return u_toupper(c); });
}

std::string LowerCase(std::string_view utf8) {
  return MapCase(utf8, [](UChar32 c) { return u_tolower(c); });
}

int CompareText(std::string_view a, std::string_view b) {
  const std::u32string ua = DecodeUtf8(UpperCase(a));
  const std::u32string ub = DecodeUtf8(UpperCase(b));
  const int c = ua.compare(ub);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() == b.size() && a == b) return true;
  return CompareText(a, b) == 0;
}

bool IsNumber(char32_t codePoint) {
  switch (u_charType(static_cast<UChar32>(codePoint))) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

}  // namespace platform::text
