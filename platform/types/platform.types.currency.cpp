/*
 * Implements a fixed-point money value whose raw 64-bit integer counts ten-thousandths. Arithmetic
 * widens to 128-bit integers, rounds halves to even through DivRoundEven and passes through
 * Checked, which raises EOverflow once a result leaves the 64-bit range. Parsing gathers the
 * digits into one large mantissa with a power-of-ten exponent, then rescales and rounds it.
 */
#include "platform.types.currency.h"

#include <cctype>
#include <cfenv>
#include <charconv>
#include <cmath>

#include "platform.rtl.exceptions.h"
#include "platform.text.format.h"

namespace platform::types {

namespace {

using int128 = __int128;

[[noreturn]] void Overflow() {
  throw platform::rtl::EOverflow("Floating point overflow");
}

int64_t Checked(int128 value) {
  if (value > INT64_MAX || value < INT64_MIN) Overflow();
  return static_cast<int64_t>(value);
}

// numerator / denominator rounded to the nearest integer, ties to even.
int128 DivRoundEven(int128 numerator, int128 denominator) {
  if (denominator == 0) throw platform::rtl::EZeroDivide("Floating point division by zero");
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  int128 q = numerator / denominator;
  int128 r = numerator % denominator;
  // C++ division truncates toward zero; this makes the remainder non-negative so q is the floor.
  // Example -25/10: q -2 and r -5 become r 5 and q -3; twice equals 10 and q is odd, so the result
  // is -2.
  if (r < 0) {
    r += denominator;
    --q;
  }
  const int128 twice = r * 2;
  if (twice > denominator || (twice == denominator && (q % 2 != 0))) ++q;
  return q;
}

constexpr int128 Pow10(int n) {
  int128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

std::string Digits(int128 magnitude) {
  if (magnitude == 0) return "0";
  std::string s;
  while (magnitude > 0) {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  }
  return s;
}

}  // namespace

Currency Currency::FromInt64(int64_t units) {
  return FromRaw(Checked(static_cast<int128>(units) * Scale));
}

Currency Currency::FromDouble(double value) {
  if (std::isnan(value)) Overflow();
  const double scaled = value * static_cast<double>(Scale);
  // Infinities fail this test as well.
  if (!(scaled < 9.2233720368547758e18 && scaled >= -9.2233720368547758e18)) Overflow();
  // The caller's rounding mode is saved and restored so nearbyint rounds halves to even here;
  // 1.23456 scales to about 12345.6 and becomes 12346.
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(scaled);
  std::fesetround(mode);
  return FromRaw(static_cast<int64_t>(rounded));
}

double Currency::ToDouble() const {
  return static_cast<double>(FValue) / static_cast<double>(Scale);
}

int64_t Currency::Round() const {
  // Ties go to even: 2.5 becomes 2 and 3.5 becomes 4.
  return static_cast<int64_t>(DivRoundEven(FValue, Scale));
}

Currency Currency::RoundTo(int digits) const {
  // Four or more digits keep every decimal, and negative counts act as zero. Example for 2 digits:
  // raw 12350 over unit 100 is 123.5, which rounds to the even 124, giving 1.24.
  if (digits >= 4) return *this;
  if (digits < 0) digits = 0;
  const int128 unit = Pow10(4 - digits);
  return FromRaw(Checked(DivRoundEven(FValue, unit) * unit));
}

bool Currency::TryParse(std::string_view text, Currency& result, char decimalSeparator) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t end = text.size();
  while (end > i && text[end - 1] == ' ') --end;
  text = text.substr(i, end - i);
  if (text.empty()) return false;
  size_t p = 0;
  bool negative = false;
  if (text[p] == '+' || text[p] == '-') negative = text[p++] == '-';
  // All digits of the mantissa as one big integer and the power of ten that scales it.
  int128 mantissa = 0;
  int exponent = 0;
  int significant = 0;
  bool anyDigit = false;
  bool inFraction = false;
  bool sticky = false;  // a non-zero digit dropped beyond what the integer can hold
  for (; p < text.size(); ++p) {
    const char c = text[p];
    if (c >= '0' && c <= '9') {
      anyDigit = true;
      // Leading zeros do not count, so up to 36 significant digits fit the 128-bit mantissa;
      // further integer digits only raise the exponent and further fraction digits are dropped.
      if (significant < 36) {
        mantissa = mantissa * 10 + (c - '0');
        if (mantissa != 0) ++significant;
        if (inFraction) --exponent;
      } else {
        if (c != '0') sticky = true;
        if (!inFraction) ++exponent;
      }
    } else if (c == decimalSeparator && !inFraction) {
      inFraction = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return false;
  if (p < text.size()) {
    if (text[p] != 'e' && text[p] != 'E') return false;
    ++p;
    bool expNegative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) expNegative = text[p++] == '-';
    if (p >= text.size()) return false;
    int e = 0;
    for (; p < text.size(); ++p) {
      if (text[p] < '0' || text[p] > '9') return false;
      // Accumulation stops once past 10000, which keeps the int from overflowing on a long
      // exponent.
      if (e < 10000) e = e * 10 + (text[p] - '0');
    }
    exponent += expNegative ? -e : e;
  }
  // value = mantissa * 10^exponent; we want it times 10^4.
  const int shift = exponent + 4;
  // Example "1.5e2": mantissa 15, exponent -1 + 2 = 1, shift 5, raw 1500000, which is 150.
  int128 raw;
  if (mantissa == 0) {
    raw = 0;
  } else if (shift >= 0) {
    if (shift > 20) return false;
    raw = mantissa * Pow10(shift);
  } else if (shift < -38) {
    raw = 0;
  } else {
    const int128 div = Pow10(-shift);
    int128 q = mantissa / div;
    const int128 r = mantissa % div;
    const int128 twice = r * 2;
    // Ties go to even unless a dropped non-zero digit shows the value lies just above the half.
    // Example "1.23455": mantissa 123455, shift -1, q 12345 and r 5; q is odd, so raw becomes
    // 12346.
    if (twice > div || (twice == div && (sticky || q % 2 != 0))) ++q;
    raw = q;
  }
  if (negative) raw = -raw;
  // The range is checked after the sign is applied, so the most negative raw value is accepted.
  if (raw > INT64_MAX || raw < INT64_MIN) return false;
  result = FromRaw(static_cast<int64_t>(raw));
  return true;
}

Currency Currency::Parse(std::string_view text, char decimalSeparator) {
  Currency c;
  if (!TryParse(text, c, decimalSeparator))
    throw platform::rtl::EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  return c;
}

std::string Currency::ToString(char decimalSeparator) const {
  // The magnitude of every value, INT64_MIN's included, fits an unsigned 64-bit integer.
  const uint64_t magnitude = FValue < 0 ? 0 - static_cast<uint64_t>(FValue) : static_cast<uint64_t>(FValue);
  char text[32];
  char* end = text;
  if (FValue < 0) *end++ = '-';
  end = std::to_chars(end, text + sizeof text, magnitude / Scale).ptr;
  unsigned fraction = static_cast<unsigned>(magnitude % Scale);
  if (fraction != 0) {
    *end++ = decimalSeparator;
    // Trailing zeros are never written because the loop stops once the fraction is used up: raw
    // 12500 gives "1.25".
    for (unsigned unit = Scale / 10; fraction != 0; unit /= 10) {
      *end++ = static_cast<char>('0' + fraction / unit);
      fraction %= unit;
    }
  }
  return std::string(text, end);
}

std::string Currency::ToStringFixed(int digits, char decimalSeparator,
                                    std::string_view thousandSeparator) const {
  if (digits < 0) digits = 0;
  if (digits > 4) digits = 4;
  // Rounds to `digits` decimals, ties to even, before splitting: raw 10500 with 2 digits gives
  // 105, whole part 1 and fraction 5, padded to "05".
  const int128 scaled = DivRoundEven(FValue, Pow10(4 - digits));
  // Tested after rounding, so a small negative value that rounds to 0 prints without a minus.
  const bool negative = scaled < 0;
  const int128 magnitude = negative ? -scaled : scaled;
  const int128 unit = Pow10(digits);
  std::string out = negative ? "-" : "";
  out += platform::text::GroupThousands(Digits(magnitude / unit), thousandSeparator);
  if (digits > 0) {
    std::string f = Digits(magnitude % unit);
    f.insert(0, static_cast<size_t>(digits) - f.size(), '0');
    out += decimalSeparator;
    out += f;
  }
  return out;
}

Currency Currency::operator-() const {
  // Negating the most negative raw value raises EOverflow.
  return FromRaw(Checked(-static_cast<int128>(FValue)));
}
Currency Currency::operator+(Currency other) const {
  return FromRaw(Checked(static_cast<int128>(FValue) + other.FValue));
}
Currency Currency::operator-(Currency other) const {
  return FromRaw(Checked(static_cast<int128>(FValue) - other.FValue));
}
Currency Currency::operator*(Currency other) const {
  // The product of two raw values carries the scale twice, so one Scale is divided back out, ties
  // to even.
  return FromRaw(Checked(DivRoundEven(static_cast<int128>(FValue) * other.FValue, Scale)));
}
Currency Currency::operator/(Currency other) const {
  // The dividend is scaled up first so the quotient keeps its four decimals; a zero divisor raises
  // EZeroDivide.
  return FromRaw(Checked(DivRoundEven(static_cast<int128>(FValue) * Scale, other.FValue)));
}
Currency Currency::operator*(int64_t factor) const {
  return FromRaw(Checked(static_cast<int128>(FValue) * factor));
}
Currency Currency::operator/(int64_t divisor) const {
  return FromRaw(Checked(DivRoundEven(FValue, divisor)));
}

}  // namespace platform::types
