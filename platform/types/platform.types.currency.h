#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::types {

// Fixed-point money with four decimals: an int64 count of 1/10000 units. Texts are parsed and
// written exactly; every rounding is to the even neighbour; no double is used in between.
class Currency {
public:
  static constexpr int64_t Scale = 10000;

  constexpr Currency() = default;
  constexpr Currency(int units) : FValue(static_cast<int64_t>(units) * Scale) {}

  static constexpr Currency FromRaw(int64_t raw) {
    Currency c;
    c.FValue = raw;
    return c;
  }
  // Whole units; raises EOverflow outside the range.
  static Currency FromInt64(int64_t units);
  // The nearest value with four decimals, ties to even; EOverflow outside the range or for NaN.
  static Currency FromDouble(double value);

  constexpr int64_t Raw() const { return FValue; }
  double ToDouble() const;
  // Whole units, the fraction rounded to the even neighbour as the original's Round does.
  int64_t Round() const;
  int64_t Trunc() const { return FValue / Scale; }

  // Rounds to `digits` decimals (0..4), ties to even.
  Currency RoundTo(int digits) const;

  // Optional sign, digits, optional decimal separator and digits, optional exponent ("1E3");
  // blanks around the number are allowed. Digits past the fourth decimal are rounded to even.
  static bool TryParse(std::string_view text, Currency& result, char decimalSeparator = '.');
  // EConvertError "'%s' is not a valid floating point value" when TryParse fails.
  static Currency Parse(std::string_view text, char decimalSeparator = '.');

  // The shortest exact text: "1234.5", "12", "0.0001", "-922337203685477.5808".
  std::string ToString(char decimalSeparator = '.') const;
  // Exactly `digits` decimals (0..4), optionally with a thousands separator.
  std::string ToStringFixed(int digits, char decimalSeparator = '.',
                            std::string_view thousandSeparator = {}) const;

  Currency operator-() const;
  Currency operator+(Currency other) const;
  Currency operator-(Currency other) const;
  Currency operator*(Currency other) const;
  Currency operator/(Currency other) const;
  Currency operator*(int64_t factor) const;
  Currency operator/(int64_t divisor) const;
  Currency& operator+=(Currency other) { return *this = *this + other; }
  Currency& operator-=(Currency other) { return *this = *this - other; }
  Currency& operator*=(Currency other) { return *this = *this * other; }
  Currency& operator/=(Currency other) { return *this = *this / other; }

  constexpr auto operator<=>(const Currency&) const = default;

  static constexpr Currency MinValue() { return FromRaw(INT64_MIN); }
  static constexpr Currency MaxValue() { return FromRaw(INT64_MAX); }

private:
  int64_t FValue = 0;
};

}  // namespace platform::types
