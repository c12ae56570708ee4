/*
 * Provides case mapping and case-insensitive comparison of UTF-8 text. Each entry point takes an
 * ASCII fast path that needs no decoding or ICU call. Non-ASCII text is decoded to code points,
 * mapped one to one by ICU, and encoded again. Comparison upper-cases both sides and compares code
 * points, so the order is by code point, not by locale collation.
 */
#include "platform.text.casing.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "platform.text.unicode.h"

namespace platform::text {

namespace {

// Every byte of a multibyte UTF-8 sequence has its high bit set, so one such byte means the text
// is not pure ASCII.
bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// In ASCII the simple case mappings are a-z to A-Z and back, so ASCII text needs no ICU call.
char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

template <typename AsciiMap, typename Map>
std::string MapCase(std::string_view utf8, AsciiMap asciiMap, Map map) {
  std::string result;
  // The reserve is only a hint. Mapping non-ASCII text can change its length in bytes.
  result.reserve(utf8.size());
  if (IsAscii(utf8)) {
    for (char c : utf8) result += asciiMap(c);
    return result;
  }
  for (char32_t cp : DecodeUtf8(utf8))
    AppendUtf8(result, static_cast<char32_t>(map(static_cast<UChar32>(cp))));
  return result;
}

// -1, 0 or 1 as the upper-cased ASCII texts compare.
int CompareAsciiText(std::string_view a, std::string_view b) {
  // Compares as if both texts were upper-cased. "abc" against "ABD" gives -1, and a prefix sorts
  // before a longer text.
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Because letters are upper-cased, '_' (0x5F) sorts after every letter, since 'Z' is 0x5A.
    const auto ca = static_cast<unsigned char>(AsciiUpper(a[i])),
               cb = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

std::string UpperCase(std::string_view utf8) {
  return MapCase(utf8, AsciiUpper, [](UChar32 c) { return u_toupper(c); });
}

std::string LowerCase(std::string_view utf8) {
  return MapCase(utf8, AsciiLower, [](UChar32 c) { return u_tolower(c); });
}

int CompareText(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) return CompareAsciiText(a, b);
  // The order is by code point after simple upper-casing, not by locale collation.
  const std::u32string ua = DecodeUtf8(UpperCase(a));
  const std::u32string ub = DecodeUtf8(UpperCase(b));
  const int c = ua.compare(ub);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool SameText(std::string_view a, std::string_view b) {
  // Equal bytes match at once, with no scan or decoding.
  if (a.size() == b.size() && a == b) return true;
  // ASCII case mapping keeps the length.
  if (IsAscii(a) && IsAscii(b)) return a.size() == b.size() && CompareAsciiText(a, b) == 0;
  return CompareText(a, b) == 0;
}

bool IsNumber(char32_t codePoint) {
  // Only the three ICU number categories count; for example, a letter or punctuation returns
  // false.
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
