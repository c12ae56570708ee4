/*
 * Parses text into 64-bit and 32-bit integers, long doubles, Booleans and GUIDs, and formats GUIDs
 * back. Each Try form returns false where its raising twin throws EConvertError with the text
 * placed in a fixed message. Both integer forms share one parser that also reports hexadecimal
 * input, which lets the 32-bit form accept full 32-bit bit patterns. Float parsing rewrites the
 * text into C-locale form and hands it to strtold_l with a locale built once, so the process
 * locale never changes the result. Boolean parsing falls back to the float parser for numeric
 * text.
 */
#include "platform.rtti.strconv.h"

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform.rtl.exceptions.h"
#include "platform.text.casing.h"
#include "platform.text.format.h"

namespace platform::rtti {

namespace {

// The C library's own numbers: a Qt program takes the user's locale for the C library too, and a
// Hungarian one reads "1234.5" as 1234.
locale_t CNumericLocale() {
  // Created once, on the first call, by a function-local static and reused by every float parse.
  static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  return c;
}

// Strips isspace characters from both ends; the cast to unsigned char keeps bytes above 127 from
// reaching isspace as negative values, which it does not accept.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Value of one hexadecimal digit in either case, or -1 for any other character, which callers
// treat as a parse failure.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

[[noreturn]] void RaiseConvert(std::string_view format, std::string_view text) {
  throw platform::rtl::EConvertError(platform::text::Format(format, {text}));
}

// TryStrToInt64, also telling whether the text was hexadecimal ("$" or "0x" after the sign).
bool ParseInt64(std::string_view text, int64_t& result, bool& hex) {
  std::string_view s = text;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  hex = base == 16;
  // A sign or prefix with no digits after it, such as "-" or "$", fails here.
  if (s.empty()) return false;
  uint64_t magnitude = 0;
  for (char c : s) {
    int d = base == 16 ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return false;
    // Refuses a digit before magnitude*base+d could pass UINT64_MAX; in base 10 with d = 5 the
    // limit is (18446744073709551615-5)/10 = 1844674407370955161, so only a larger magnitude
    // fails.
    if (magnitude > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(d)) / base) return false;
    magnitude = magnitude * base + static_cast<uint64_t>(d);
  }
  if (base == 16 && !negative) {
    // Hexadecimal texts may give the full 64-bit pattern, as the original's Val does.
    result = static_cast<int64_t>(magnitude);
    return true;
  }
  if (negative) {
    // A negative value may reach 2^63, so "-9223372036854775808" parses; 0 - magnitude wraps in
    // unsigned arithmetic to the negated pattern, e.g. magnitude 5 gives -5, and "-$10" gives -16.
    if (magnitude > uint64_t{1} << 63) return false;
    result = static_cast<int64_t>(0 - magnitude);
  } else {
    if (magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    result = static_cast<int64_t>(magnitude);
  }
  return true;
}

}  // namespace

bool TryStrToInt64(std::string_view text, int64_t& result) {
  bool hex = false;
  return ParseInt64(text, result, hex);
}

int64_t StrToInt64(std::string_view text) {
  int64_t result = 0;
  if (!TryStrToInt64(text, result)) RaiseConvert("'%s' is not a valid integer value", text);
  return result;
}

bool TryStrToInt(std::string_view text, int32_t& result) {
  int64_t wide = 0;
  bool hex = false;
  if (!ParseInt64(text, wide, hex)) return false;
  // "$FFFFFFFF" yields wide 4294967295, above the int32 maximum but hexadecimal and within uint32,
  // so the casts below turn it into -1; "4294967295" and "-$80000001" fail.
  if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
    // "$FFFFFFFF" is -1 for a 32-bit integer; a decimal text must fit the signed range.
    if (!hex || wide < 0 || wide > std::numeric_limits<uint32_t>::max()) return false;
  }
  result = static_cast<int32_t>(static_cast<uint32_t>(wide));
  return true;
}

int32_t StrToInt(std::string_view text) {
  int32_t result = 0;
  if (!TryStrToInt(text, result)) RaiseConvert("'%s' is not a valid integer value", text);
  return result;
}

bool TryStrToFloat(std::string_view text, long double& result,
                   const platform::text::TFormatSettings& settings) {
  std::string_view s = Trim(text);
  if (s.empty()) return false;
  std::string normal;
  size_t i = 0;
  // Rebuilds the number in C-locale form: sign, digits, '.' for settings.DecimalSeparator and a
  // lower-case 'e'; with ',' as separator, " -1,5E3 " becomes "-1.5e3", i.e. -1500.
  if (s[i] == '+' || s[i] == '-') normal += s[i++];
  bool digits = false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    normal += s[i++];
    digits = true;
  }
  if (i < s.size() && s[i] == settings.DecimalSeparator) {
    normal += '.';
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      normal += s[i++];
      digits = true;
    }
  }
  // At least one digit is needed on either side of the separator, so ".5" and "5." pass but "."
  // and "e3" do not.
  if (!digits) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    normal += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) normal += s[i++];
    bool expDigits = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      normal += s[i++];
      expDigits = true;
    }
    if (!expDigits) return false;
  }
  // Anything left over, such as a second separator, a thousands separator or letters, rejects the
  // whole input.
  if (i != s.size()) return false;
  char* end = nullptr;
  long double value = strtold_l(normal.c_str(), &end, CNumericLocale());
  // A value too large for long double comes back infinite and is refused along with any incomplete
  // parse.
  if (end != normal.c_str() + normal.size() || !std::isfinite(value)) return false;
  result = value;
  return true;
}

long double StrToFloat(std::string_view text, const platform::text::TFormatSettings& settings) {
  long double result = 0;
  if (!TryStrToFloat(text, result, settings)) RaiseConvert("'%s' is not a valid floating point value", text);
  return result;
}

bool TryStrToBool(std::string_view text, bool& result) {
  if (platform::text::SameText(text, "True")) {
    result = true;
    return true;
  }
  if (platform::text::SameText(text, "False")) {
    result = false;
    return true;
  }
  // Numeric text goes through TryStrToFloat with the default format settings, so "0" and "0.0"
  // give false and " 2 " gives true; the words "True" and "False" are not trimmed.
  long double number = 0;
  if (TryStrToFloat(text, number)) {
    result = number != 0;
    return true;
  }
  return false;
}

bool StrToBool(std::string_view text) {
  bool result = false;
  if (!TryStrToBool(text, result)) RaiseConvert("'%s' is not a valid boolean value", text);
  return result;
}

std::string GUIDToString(const TGUID& g) {
  char buffer[40];
  // 38 characters plus the terminator fit the 40-byte buffer; D1 is printed as one 8-digit group,
  // D2 and D3 as 4-digit groups, and D4 as two bytes then six.
  std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.D1, g.D2, g.D3,
                g.D4[0], g.D4[1], g.D4[2], g.D4[3], g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
  return buffer;
}

bool TryStringToGUID(std::string_view text, TGUID& result) {
  // Only the exact braced 36-character form is accepted; lower-case digits are allowed.
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  std::string_view body = text.substr(1, 36);
  uint8_t bytes[16];
  int n = 0;
  for (size_t i = 0; i < body.size();) {
    // Body positions 8, 13, 18 and 23 must be dashes; every other pair of characters is one byte,
    // which makes exactly 16 bytes.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (body[i] != '-') return false;
      ++i;
      continue;
    }
    int hi = HexDigit(body[i]), lo = HexDigit(body[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[n++] = static_cast<uint8_t>(hi * 16 + lo);
    i += 2;
  }
  // Bytes are read most significant first, so "{00112233-4455-6677-8899-AABBCCDDEEFF}" gives D1
  // 0x00112233, D2 0x4455, D3 0x6677 and D4 88 99 AA BB CC DD EE FF, the inverse of GUIDToString.
  result.D1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
  result.D2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  result.D3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) result.D4[i] = bytes[8 + i];
  return true;
}

TGUID StringToGUID(std::string_view text) {
  TGUID result;
  if (!TryStringToGUID(text, result)) RaiseConvert("'%s' is not a valid GUID value", text);
  return result;
}

}  // namespace platform::rtti
