#pragma once

// Exact decimal arithmetic of the invoice model and its readers: products and ratios of amounts rounded once,
// from the exact value, to a number of decimals.

#include "platform.types.currency.h"

namespace noi::amounts {

using platform::types::Currency;

// How an exact half is rounded.
enum TRoundMode { rmEven, rmAwayFromZero };

// ANumerator / ADenominator units rounded to ADigits (0..4) decimals; EZeroDivide for a zero
// denominator, EOverflow when the result leaves the Currency range.
Currency RoundRatio(__int128 ANumerator, __int128 ADenominator, int ADigits, TRoundMode AMode);
// A x B rounded to ADigits decimals.
Currency Multiply(Currency A, Currency B, int ADigits, TRoundMode AMode);
// AAmount x APercent / 100 rounded to ADigits decimals.
Currency Percent(Currency AAmount, int APercent, int ADigits, TRoundMode AMode);

}  // namespace noi::amounts
