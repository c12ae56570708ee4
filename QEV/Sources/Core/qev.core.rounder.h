#pragma once

// Decimal rounding with a choice of what happens to an exact half.
class TQevRound {
public:
  // How a fraction of exactly one half is rounded; the rule acts on the magnitude.
  enum TRoundType { rt_DOWN, rt_UP, rt_EVEN, rt_ODD };

  // Source rounded to DecimalPoint decimals (a negative count rounds to tens, hundreds, ...).
  // Carried in long double, which is the 80-bit extended type on x86-64 Linux; the tie is decided
  // on the scaled number as stored, not on its decimal notation.
  static long double Round(long double Source, int DecimalPoint, TRoundType RoundType);
};
