/*
 * Parses decimal text into a 32-bit integer; StrToInt is TryStrToInt throwing EConvertError on
 * failure.
 */
#include "qev.core.strtoint.h"

#include <string>

#include "platform.rtl.exceptions.h"

bool TryStrToInt(std::string_view AText, int32_t& AValue) {
  std::size_t i = 0;
  while (i < AText.size() && AText[i] == ' ') ++i;
  bool negative = false;
  if (i < AText.size() && (AText[i] == '+' || AText[i] == '-')) negative = AText[i++] == '-';
  // A sign with no digits after it, or empty text, fails here; a blank after the digits fails in
  // the loop.
  if (i == AText.size()) return false;
  int64_t value = 0;
  for (; i < AText.size(); ++i) {
    const char c = AText[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // The value is built in 64 bits and capped at 2147483648, so "-2147483648" parses while
    // "2147483648" passes the loop and fails the check after the sign.
    if (value > int64_t{INT32_MAX} + 1) return false;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return false;
  AValue = static_cast<int32_t>(value);
  return true;
}

int32_t StrToInt(std::string_view AText) {
  int32_t value = 0;
  if (!TryStrToInt(AText, value))
    throw platform::rtl::EConvertError("'" + std::string(AText) + "' is not a valid integer value");
  return value;
}
