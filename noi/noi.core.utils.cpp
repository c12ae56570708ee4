/*
 * Converts Variant values to the text written into the XML for a numbered value kind. When the
 * value's type does not fit the kind, it raises ENAVXMLInvoiceFormatException with the value and
 * the element name. Decimal kinds go through FormatDecimals, which builds the text from the 15
 * significant digits of the double rather than from a format pattern. Dates and decimals share
 * NumberFormat, which InitializeNOICoreUtils resets to invariant settings with a "." separator and
 * no grouping.
 */
#include "noi.core.utils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "noi.api.consts.h"
#include "noi.api.invoice.simpletypes.h"
#include "noi.core.wiretext.h"
#include "platform.text.format.h"
#include "platform.types.datetimeformat.h"
#include "qev.core.rounder.h"
#include "qev.core.str.h"

using platform::rtti::Variant;

namespace {

platform::text::TFormatSettings NumberFormat = platform::text::TFormatSettings::Invariant();

const char* const SNotInteger = "Nem lehet átalakítani \"%s\" értéket egész számmá!\r\n%s";
const char* const SNotBoolean = "Nem lehet átalakítani \"%s\" értéket logikai adattipusra!\r\n%s";
const char* const SNotDate = "Nem lehet átalakítani \"%s\" értéket dátummá!\r\n%s";
const char* const SNotFloat = "Nem lehet átalakítani \"%s\" értéket lebegőpontos számmá!\r\n%s";

// The message format takes the value's text first and the element name second.
[[noreturn]] void RaiseUnfit(const char* AMessage, const Variant& AValue, std::string_view AName) {
  throw ENAVXMLInvoiceFormatException(
      platform::text::Format(AMessage, {platform::rtti::VarToStr(AValue), AName}));
}

// Booleans are excluded so that they are rejected wherever an integer or a number is required.
bool IsInteger(const Variant& AValue) {
  return platform::rtti::VarIsOrdinal(AValue) && AValue.VarType() != platform::rtti::varBoolean;
}

bool IsNumber(const Variant& AValue) {
  return platform::rtti::VarIsNumeric(AValue) && AValue.VarType() != platform::rtti::varBoolean;
}

// A number with at least AMinDecimals and at most AMaxDecimals decimals, "." and no grouping.
// Rounded half away from zero on the 15 significant digits of the value, as the format
// patterns "0.00####" and the like do.
std::string FormatDecimals(double AValue, int AMinDecimals, int AMaxDecimals) {
  // Infinity and NaN skip the digit routine and come out in general format.
  if (!std::isfinite(AValue)) return platform::text::FloatToStrGeneral(AValue, 15, '.');
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14e", AValue);
  // buffer: [-]d.dddddddddddddde[+-]xx
  std::string text(buffer);
  bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  std::size_t e = text.find('e');
  int exponent = std::atoi(text.c_str() + e + 1);
  // Example for 1.005 with exactly 2 decimals: the digits are "100500000000000" with exponent 0,
  // so the integer part is "1" and the fraction "00500000000000". The third fraction digit is 5,
  // giving "1.01" where the binary value alone would round down.
  std::string digits = text.substr(0, 1) + text.substr(2, e - 2);  // 15 significant digits
  // Place the digits around the decimal point: integer part and fraction.
  int pointPos = exponent + 1;  // digits before the point
  std::string integerPart, fraction;
  if (pointPos <= 0) {
    integerPart = "0";
    // Small values get leading zeros: for -0.0004 the exponent is -4, so the fraction starts with
    // "000" before the digits.
    fraction = std::string(static_cast<std::size_t>(-pointPos), '0') + digits;
  } else if (static_cast<std::size_t>(pointPos) >= digits.size()) {
    integerPart = digits + std::string(static_cast<std::size_t>(pointPos) - digits.size(), '0');
  } else {
    integerPart = digits.substr(0, static_cast<std::size_t>(pointPos));
    fraction = digits.substr(static_cast<std::size_t>(pointPos));
  }
  // Padding makes sure the digit just past AMaxDecimals exists to decide the rounding.
  fraction.resize(std::max(fraction.size(), static_cast<std::size_t>(AMaxDecimals) + 1), '0');
  bool roundUp = fraction[static_cast<std::size_t>(AMaxDecimals)] >= '5';
  std::string number = integerPart + fraction.substr(0, static_cast<std::size_t>(AMaxDecimals));
  if (roundUp) {
    int i = static_cast<int>(number.size()) - 1;
    while (i >= 0 && number[static_cast<std::size_t>(i)] == '9') number[static_cast<std::size_t>(i--)] = '0';
    if (i < 0)
      number.insert(0, "1");
    else
      ++number[static_cast<std::size_t>(i)];
  }
  std::size_t intLen = number.size() - static_cast<std::size_t>(AMaxDecimals);
  std::string whole = number.substr(0, intLen);
  std::string decimals = number.substr(intLen);
  // Leading zeros are removed, but at least one digit stays, so an all-zero part remains "0".
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  while (decimals.size() > static_cast<std::size_t>(AMinDecimals) && decimals.back() == '0')
    decimals.pop_back();
  // A value that rounds to zero loses its sign: -0.0004 to 2 decimals gives "0.00".
  bool zero = whole == "0" && decimals.find_first_not_of('0') == std::string::npos;
  std::string result = (negative && !zero ? "-" : "") + whole;
  if (!decimals.empty()) result += "." + decimals;
  return result;
}

std::string KeepAlphanumeric(std::string_view AText) {
  static const TqevCharSet Alphanumeric =
      CharSetOf("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
  return FilterChars(AText, Alphanumeric, true);
}

std::string TrimControl(std::string_view AText) {
  std::size_t start = 0, end = AText.size();
  while (start < end && static_cast<unsigned char>(AText[start]) < 33) ++start;
  while (end > start && static_cast<unsigned char>(AText[end - 1]) < 33) --end;
  return std::string(AText.substr(start, end - start));
}

}  // namespace

// Only a zero-length text is empty, and spaces count as content.
bool IsEmptyText(std::string_view AText) {
  return AText.empty();
}

double RoundUp(double AValue, int ADigits) {
  return static_cast<double>(TQevRound::Round(AValue, ADigits, TQevRound::rt_UP));
}

std::string ValueToXMLText(const Variant& AValue, int AKind, std::string_view AName) {
  switch (AKind) {
    case 1:
      if (!IsInteger(AValue)) RaiseUnfit(SNotInteger, AValue, AName);
      return std::to_string(AValue.AsInt64());
    case 2:
      // A boolean kind also accepts an integer, and any value above zero is true.
      if (AValue.VarType() == platform::rtti::varBoolean) return TNOI::BoolToStr(AValue.AsBoolean());
      if (!IsInteger(AValue)) RaiseUnfit(SNotBoolean, AValue, AName);
      return TNOI::BoolToStr(AValue.AsInt64() > 0);
    case 3:
      if (AValue.VarType() != platform::rtti::varDate) RaiseUnfit(SNotDate, AValue, AName);
      return platform::types::FormatDateTime("yyyy-mm-dd", AValue.AsDateTime(), NumberFormat);
    case 4:
      if (AValue.VarType() != platform::rtti::varDate) RaiseUnfit(SNotDate, AValue, AName);
      return platform::types::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss\".000Z\"", AValue.AsDateTime(),
                                             NumberFormat);
    case 5:
    case 6:
    case 7:
    case 8: {
      if (!IsNumber(AValue)) RaiseUnfit(SNotFloat, AValue, AName);
      const int minDecimals = AKind == 8 ? 0 : 2;
      // Kinds 5 and 7 give 2 to 6 decimals, kind 6 exactly 2 and kind 8 from 0 to 4.
      const int maxDecimals = AKind == 6 ? 2 : (AKind == 8 ? 4 : 6);
      return FormatDecimals(AValue.AsDouble(), minDecimals, maxDecimals);
    }
    case 9: {
      // An ordinal outside the enumeration has no wire text: it is as unfit as a non-integer.
      if (!IsInteger(AValue) || AValue.AsInt64() < 0 ||
          AValue.AsInt64() >= static_cast<int64_t>(PaymentMethodTexts.size()))
        RaiseUnfit(SNotInteger, AValue, AName);
      return std::string(PaymentMethodTexts[static_cast<std::size_t>(AValue.AsInt64())]);
    }
    case 10: {
      // A null value, or one with only spaces and control characters, becomes "0000", and other
      // text is filtered untrimmed.
      if (AValue.IsNull()) return "0000";
      std::string text = platform::rtti::VarToStr(AValue);
      if (TrimControl(text).empty()) return "0000";
      return KeepAlphanumeric(text);
    }
    case 11:
      return KeepAlphanumeric(platform::rtti::VarToStr(AValue));
    default:
      return platform::rtti::VarToStr(AValue);
  }
}

const platform::text::TFormatSettings& NOIFormatSettings() {
  return NumberFormat;
}

// Resetting from the invariant settings before changing the separators gives the same result on
// repeated calls.
void InitializeNOICoreUtils() {
  NumberFormat = platform::text::TFormatSettings::Invariant();
  NumberFormat.DecimalSeparator = '.';
  NumberFormat.ThousandSeparator.clear();
}
