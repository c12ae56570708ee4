/*
 * Converts text between UTF-8, code points, UTF-16 and UTF-16LE bytes, and checks or repairs
 * UTF-8. NextCodePoint is the one decoder the rest relies on: each malformed sequence it meets
 * yields U+FFFD and advances a single byte, so decoding, counting, truncating and repair all treat
 * a bad byte as one character. The validator reuses it after an eight-byte ASCII fast path, and
 * repair splices U+FFFD in wherever the validator stops.
 */
#include "platform.text.unicode.h"

#include <cstring>

namespace platform::text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

// Expects pos < s.size(), since the lead byte is read without a check.
char32_t NextCodePoint(std::string_view s, size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  // Smallest code point the sequence length may encode; a smaller result is an overlong form, e.g.
  // C0 80 decodes to 0 and is rejected.
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  // A sequence cut off by the end of the text skips only its lead byte, so the bytes after it are
  // decoded on their own.
  if (pos + static_cast<size_t>(len) > s.size()) {
    ++pos;
    return kReplacement;
  }
  for (int i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + static_cast<size_t>(i)]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // A value beyond U+10FFFF or in the UTF-16 surrogate range is malformed, just like an overlong
  // form.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += static_cast<size_t>(len);
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Values that cannot be encoded are written as U+FFFD rather than as invalid bytes.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u32string DecodeUtf8(std::string_view utf8) {
  std::u32string result;
  result.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) result += NextCodePoint(utf8, pos);
  return result;
}

std::string EncodeUtf8(std::u32string_view codePoints) {
  std::string result;
  result.reserve(codePoints.size());
  for (char32_t cp : codePoints) AppendUtf8(result, cp);
  return result;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string result;
  result.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t cp = NextCodePoint(utf8, pos);
    // Supplementary planes become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose top ten
    // bits 0x3D give D83D and whose low ten bits 0x200 give DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      result += static_cast<char16_t>(0xD800 + (cp >> 10));
      result += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      result += static_cast<char16_t>(cp);
    }
  }
  return result;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string result;
  result.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(result, cp);
  }
  return result;
}

std::vector<uint8_t> Utf16ToUtf16LEBytes(std::u16string_view utf16) {
  std::vector<uint8_t> bytes;
  bytes.reserve(utf16.size() * 2);
  for (char16_t u : utf16) {
    bytes.push_back(static_cast<uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<uint8_t>(u >> 8));
  }
  return bytes;
}

std::vector<uint8_t> Utf8ToUtf16LEBytes(std::string_view utf8) {
  return Utf16ToUtf16LEBytes(Utf8ToUtf16(utf8));
}

std::string Utf16LEBytesToUtf8(const std::vector<uint8_t>& bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // An odd trailing byte cannot form a unit and is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    units += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  return Utf16ToUtf8(units);
}

size_t CharCount(std::string_view utf8) {
  size_t count = 0;
  // Each malformed byte counts as one character.
  for (size_t pos = 0; pos < utf8.size(); ++count) NextCodePoint(utf8, pos);
  return count;
}

std::string LeftChars(std::string_view utf8, size_t count) {
  size_t pos = 0;
  for (size_t n = 0; n < count && pos < utf8.size(); ++n) NextCodePoint(utf8, pos);
  // The bytes are copied as they stand, so malformed bytes inside the prefix are kept, not
  // replaced.
  return std::string(utf8.substr(0, pos));
}

namespace {

// The length of the well-formed text from `pos`: ASCII eight bytes at a time, the rest by code point.
size_t ValidPrefixEnd(std::string_view text, size_t pos) {
  const size_t size = text.size();
  while (pos < size) {
    if (pos + 8 <= size) {
      uint64_t eight;
      std::memcpy(&eight, text.data() + pos, 8);
      // No byte has its high bit set, so all eight are ASCII.
      if ((eight & 0x8080808080808080u) == 0) {
        pos += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const size_t start = pos;
    // U+FFFD written properly is three bytes; anything else was malformed.
    if (NextCodePoint(text, pos) == kReplacement && pos - start != 3) return start;
  }
  return pos;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  return ValidPrefixEnd(text, 0) == text.size();
}

void RepairUtf8(std::string& text) {
  size_t pos = ValidPrefixEnd(text, 0);
  if (pos == text.size()) return;
  std::string repaired;
  repaired.reserve(text.size() + 16);
  // Everything before the first malformed byte is copied unchanged.
  repaired.append(text, 0, pos);
  while (pos < text.size()) {
    // A malformed byte is skipped alone and stands as U+FFFD; the valid run after it is copied whole.
    repaired += "\xEF\xBF\xBD";
    const size_t from = pos + 1;
    pos = ValidPrefixEnd(text, from);
    repaired.append(text, from, pos - from);
  }
  text = std::move(repaired);
}

}  // namespace platform::text
