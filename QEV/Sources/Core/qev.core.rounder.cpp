#include "qev.core.rounder.h"

#include <cmath>
#include <cstdlib>

long double TQevRound::Round(long double Source, int DecimalPoint, TRoundType RoundType) {
  if (!std::isfinite(Source)) return Source;
  const long double factor = std::pow(10.0L, static_cast<long double>(std::llabs(DecimalPoint)));
  const long double sign = Source < 0 ? -1.0L : 1.0L;
  long double x = std::fabs(Source);
  if (DecimalPoint > 0)
    x *= factor;
  else if (DecimalPoint < 0)
    x /= factor;
  // More decimals asked than the type can scale to: nothing is left to cut off.
  if (!std::isfinite(x)) return Source;

  long double whole = std::trunc(x);
  const long double fraction = x - whole;
  if (fraction > 0.5L) {
    whole += 1;
  } else if (fraction == 0.5L) {
    const bool wholeIsOdd = std::fmod(whole, 2.0L) != 0;
    switch (RoundType) {
      case rt_DOWN:
        break;
      case rt_UP:
        whole += 1;
        break;
      case rt_EVEN:
        if (wholeIsOdd) whole += 1;
        break;
      case rt_ODD:
        if (!wholeIsOdd) whole += 1;
        break;
    }
  }

  long double result = whole;
  if (DecimalPoint > 0) result /= factor;
  // whole is 0 whenever factor overflowed, and 0 * infinity would be NaN.
  else if (DecimalPoint < 0 && whole != 0)
    result *= factor;
  return result * sign;
}
