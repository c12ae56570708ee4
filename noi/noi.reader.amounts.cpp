/*
 * Does exact decimal rounding on 128-bit integers. RoundRatio divides, rounds the magnitude once
 * and returns a Currency built from raw units of 10^-4. Multiply and Percent only build a
 * numerator and a denominator from raw Currency values and pass them to it.
 */
#include "noi.reader.amounts.h"

#include <cstdint>

#include "platform.rtl.exceptions.h"

namespace noi::amounts {

namespace {

using int128 = __int128;

// A zero or negative exponent gives 1.
int128 Pow10(int AExponent) {
  int128 result = 1;
  while (AExponent-- > 0) result *= 10;
  return result;
}

// ATotal + ARemainder / ADenominator rounded (0 <= ARemainder < ADenominator, ATotal >= 0).
int128 RoundMagnitude(int128 ATotal, int128 ARemainder, int128 ADenominator, TRoundMode AMode) {
  // Comparing twice the remainder with the denominator tells above, below or exactly half without
  // any fractions. For example, 3.5 gives remainder 1 over 2, and twice 1 equals 2, so it is an
  // exact half.
  const int128 twice = ARemainder * 2;
  if (twice > ADenominator) return ATotal + 1;
  if (twice < ADenominator) return ATotal;
  // With half-even, 2.5 rounds to 2 and 3.5 rounds to 4; the away-from-zero mode gives 3 and 4.
  if (AMode == rmEven) return ATotal % 2 == 0 ? ATotal : ATotal + 1;
  return ATotal + 1;
}

}  // namespace

Currency RoundRatio(int128 ANumerator, int128 ADenominator, int ADigits, TRoundMode AMode) {
  if (ADenominator == 0) throw platform::rtl::EZeroDivide("Division by zero");
  // The sign is moved into the numerator so that only the numerator's sign decides negative.
  if (ADenominator < 0) {
    ANumerator = -ANumerator;
    ADenominator = -ADenominator;
  }
  // ADigits is clamped to 0..4, so 6 acts as 4 and -1 acts as 0.
  if (ADigits < 0) ADigits = 0;
  if (ADigits > 4) ADigits = 4;
  const int128 scale = Pow10(ADigits);
  // The magnitude is rounded, so that both modes act the same on either side of zero; it is split
  // first so that scaling the numerator cannot overflow.
  const bool negative = ANumerator < 0;
  if (negative) ANumerator = -ANumerator;
  constexpr int128 limit = int128(INT64_MAX);
  const int128 whole = ANumerator / ADenominator;
  // Checking the whole part before scaling keeps whole * scale within 128 bits. Example: -7/2 at 0
  // digits, half-even: magnitude 7, whole 3, rest 1, twice 2 equals 2, and 3 is odd, so 4,
  // returned as -4.
  if (whole > limit) throw platform::rtl::EOverflow("Arithmetic overflow");
  const int128 rest = (ANumerator % ADenominator) * scale;
  const int128 rounded =
      RoundMagnitude(whole * scale + rest / ADenominator, rest % ADenominator, ADenominator, AMode);
  const int128 raw = rounded * Pow10(4 - ADigits);
  // Both signs are limited to the magnitude INT64_MAX, so the most negative int64 is never
  // produced.
  if (raw > limit) throw platform::rtl::EOverflow("Arithmetic overflow");
  return Currency::FromRaw(static_cast<int64_t>(negative ? -raw : raw));
}

Currency Multiply(Currency A, Currency B, int ADigits, TRoundMode AMode) {
  // The product of the two raw values divided by Scale squared is the product in whole units.
  return RoundRatio(int128(A.Raw()) * B.Raw(), int128(Currency::Scale) * Currency::Scale, ADigits, AMode);
}

Currency Percent(Currency AAmount, int APercent, int ADigits, TRoundMode AMode) {
  return RoundRatio(int128(AAmount.Raw()) * APercent, int128(Currency::Scale) * 100, ADigits, AMode);
}

}  // namespace noi::amounts
