#include "qev.core.fileutils.h"

#include <string>

#include "platform.text.unicode.h"

using platform::text::DecodeUtf8;
using platform::text::EncodeUtf8;

namespace {

constexpr size_t MaxFileNameLength = 260;

bool IsValidPathChar(char32_t c) {
  return c >= 32 && c != '"' && c != '<' && c != '>' && c != '|';
}

bool IsValidFileNameChar(char32_t c) {
  return IsValidPathChar(c) && c != '*' && c != '/' && c != ':' && c != '?' && c != '\\';
}

std::u32string ReplaceInvalid(std::u32string_view text, bool (*isValid)(char32_t), char32_t replacement) {
  std::u32string result;
  result.reserve(text.size());
  for (char32_t c : text) result += isValid(c) ? c : replacement;
  return result;
}

}  // namespace

std::string MakeValidFilePath(std::string_view AFileName, char32_t AChar) {
  const std::u32string name = DecodeUtf8(AFileName);
  const size_t lastSeparator = name.find_last_of(U"/\\");
  const size_t nameStart = lastSeparator == std::u32string::npos ? 0 : lastSeparator + 1;
  const std::u32string_view whole(name);
  return EncodeUtf8(ReplaceInvalid(whole.substr(0, nameStart), IsValidPathChar, AChar) +
                    ReplaceInvalid(whole.substr(nameStart), IsValidFileNameChar, AChar));
}

std::string MakeValidFileName(std::string_view AFileName, char32_t AReplaceChar) {
  const bool replace = IsValidFileNameChar(AReplaceChar);
  std::u32string result;
  for (char32_t c : DecodeUtf8(AFileName)) {
    if (result.size() == MaxFileNameLength) break;
    if (IsValidFileNameChar(c)) result += c;
    else if (replace) result += AReplaceChar;
  }
  return EncodeUtf8(result);
}
