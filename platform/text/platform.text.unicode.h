#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

// Text is UTF-8 in std::string everywhere but the widgets. Malformed UTF-8 decodes to U+FFFD.

std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view codePoints);
void AppendUtf8(std::string& out, char32_t codePoint);
// Decodes the code point at `pos` and moves past it; a malformed sequence gives U+FFFD and skips one byte.
char32_t NextCodePoint(std::string_view utf8, size_t& pos);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The UTF-16LE bytes of a text: what the original hashed and enciphered as "the text's bytes".
std::vector<uint8_t> Utf8ToUtf16LEBytes(std::string_view utf8);
std::vector<uint8_t> Utf16ToUtf16LEBytes(std::u16string_view utf16);  // unit for unit, lone surrogates kept
std::string Utf16LEBytesToUtf8(const std::vector<uint8_t>& bytes);

// Number of characters (code points) in a UTF-8 text.
size_t CharCount(std::string_view utf8);

// The first `count` characters of a UTF-8 text (the whole text when it is shorter).
std::string LeftChars(std::string_view utf8, size_t count);

bool IsValidUtf8(std::string_view text);

// Replaces every malformed byte by U+FFFD, giving what EncodeUtf8(DecodeUtf8(text)) gives; valid text
// is left as it is and costs one pass.
void RepairUtf8(std::string& text);

}  // namespace platform::text
