#pragma once

#include <string>
#include <string_view>

namespace platform::text {

// The single-byte code pages the output formats need. "The ANSI code page" is Windows-1250.
enum class CodePage { Windows1250, Cp852 };

// UTF-8 to code-page bytes, one code point at a time; "?" for what the code page lacks,
// so a text keeps its length in characters.
std::string EncodeCodePage(std::string_view utf8, CodePage page);

// Code-page bytes to UTF-8.
std::string DecodeCodePage(std::string_view bytes, CodePage page);

inline std::string Utf8ToAnsi(std::string_view utf8) {
  return EncodeCodePage(utf8, CodePage::Windows1250);
}
inline std::string AnsiToUtf8(std::string_view bytes) {
  return DecodeCodePage(bytes, CodePage::Windows1250);
}

}  // namespace platform::text
