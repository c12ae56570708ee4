#include "platform.text.codepage.h"

#include "platform.text.unicode.h"

#include <algorithm>

namespace platform::text {

namespace {

#include "platform.text.codepage_tables.inc"

const char16_t* HighTable(CodePage page) {
  return page == CodePage::Windows1250 ? kWindows1250High : kCp852High;
}

char EncodeOne(char32_t cp, const char16_t* high) {
  if (cp < 0x80) return static_cast<char>(cp);
  for (int i = 0; i < 128; ++i)
    if (high[i] != 0 && high[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

std::string EncodeCodePage(std::string_view utf8, CodePage page) {
  // ASCII is the same in every code page (Base64 texts, tags, numbers).
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(utf8);
  const char16_t* high = HighTable(page);
  std::string result;
  result.reserve(utf8.size());
  for (char32_t cp : DecodeUtf8(utf8)) result += EncodeOne(cp, high);
  return result;
}

std::string DecodeCodePage(std::string_view bytes, CodePage page) {
  const char16_t* high = HighTable(page);
  std::string result;
  result.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // An undefined byte stands for the control character of the same number, as Windows reads it.
    const char32_t cp = b < 0x80 ? b : (high[b - 0x80] != 0 ? high[b - 0x80] : b);
    AppendUtf8(result, cp);
  }
  return result;
}

}  // namespace platform::text
