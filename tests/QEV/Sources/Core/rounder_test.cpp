#include "qev.core.rounder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using R = TQevRound;

struct RoundCase {
  long double source;
  int decimals;
  R::TRoundType type;
  long double expected;
};

void RunCases(std::initializer_list<RoundCase> cases) {
  for (const auto& c : cases) {
    const long double got = R::Round(c.source, c.decimals, c.type);
    EXPECT_EQ(c.expected, got) << "Round(" << static_cast<double>(c.source) << ", " << c.decimals << ", "
                               << c.type << ") = " << static_cast<double>(got);
  }
}

}  // namespace

TEST(Rounder, TiesByEachRule) {
  RunCases({
      {2.5L, 0, R::rt_DOWN, 2},
      {2.5L, 0, R::rt_UP, 3},
      {2.5L, 0, R::rt_EVEN, 2},
      {3.5L, 0, R::rt_EVEN, 4},
      {2.5L, 0, R::rt_ODD, 3},
      {3.5L, 0, R::rt_ODD, 3},
      {3.5L, 0, R::rt_DOWN, 3},
      {3.5L, 0, R::rt_UP, 4},
      {0.5L, 0, R::rt_EVEN, 0},
      {0.5L, 0, R::rt_ODD, 1},
      // The rule acts on the magnitude: down is toward zero, up away from it.
      {-2.5L, 0, R::rt_UP, -3},
      {-2.5L, 0, R::rt_DOWN, -2},
      {-2.5L, 0, R::rt_EVEN, -2},
      {-2.5L, 0, R::rt_ODD, -3},
      {-3.5L, 0, R::rt_EVEN, -4},
      {-3.5L, 0, R::rt_ODD, -3},
      // 0.125 and 12.5 are exact in binary, so these are true ties.
      {0.125L, 2, R::rt_EVEN, 0.12L},
      {0.125L, 2, R::rt_UP, 0.13L},
      {0.125L, 2, R::rt_DOWN, 0.12L},
      {0.125L, 2, R::rt_ODD, 0.13L},
      {0.375L, 2, R::rt_EVEN, 0.38L},
      {-0.125L, 2, R::rt_UP, -0.13L},
  });
}

TEST(Rounder, NonTiesGoToTheNearerNeighbourUnderEveryRule) {
  for (R::TRoundType type : {R::rt_DOWN, R::rt_UP, R::rt_EVEN, R::rt_ODD}) {
    RunCases({
        {1.2351L, 2, type, 1.24L},
        {2.6L, 0, type, 3},
        {2.4L, 0, type, 2},
        {-2.6L, 0, type, -3},
        {-2.4L, 0, type, -2},
        {7, 0, type, 7},
        {0, 3, type, 0},
        {1.2349L, 2, type, 1.23L},
    });
  }
}

TEST(Rounder, NegativeDecimalsRoundToTensAndHundreds) {
  RunCases({
      {1234.5678L, -2, R::rt_UP, 1200},
      {1234.5678L, -2, R::rt_DOWN, 1200},
      {1250, -2, R::rt_DOWN, 1200},
      {1250, -2, R::rt_UP, 1300},
      {1250, -2, R::rt_EVEN, 1200},
      {1350, -2, R::rt_EVEN, 1400},
      {1250, -2, R::rt_ODD, 1300},
      {1350, -2, R::rt_ODD, 1300},
      {-1250, -2, R::rt_UP, -1300},
      {-1250, -2, R::rt_DOWN, -1200},
      {1251, -2, R::rt_DOWN, 1300},
      {45, -1, R::rt_EVEN, 40},
      {49, -2, R::rt_UP, 0},
      {51, -2, R::rt_DOWN, 100},
  });
}

TEST(Rounder, DecimalsThatBinaryCannotHoldRoundByTheStoredValue) {
  // The double 1.005 is 1.00499999999999989..., so it is no tie and rounds down even with rt_UP.
  RunCases({
      {static_cast<long double>(1.005), 2, R::rt_UP, 1.0L},
      {static_cast<long double>(0.285), 2, R::rt_UP, 0.28L},
      // The double 0.335 is 0.33500000000000001..., above the tie, so even rt_DOWN rounds up.
      {static_cast<long double>(0.335), 2, R::rt_DOWN, 0.34L},
  });
}

TEST(Rounder, ExtremeArgumentsGiveNumbersNotNaN) {
  constexpr long double inf = std::numeric_limits<long double>::infinity();
  // More decimals than the type can scale: the value is kept.
  EXPECT_EQ(0.0L, R::Round(0, 6000, R::rt_UP));
  EXPECT_EQ(1.5L, R::Round(1.5L, 6000, R::rt_UP));
  EXPECT_EQ(1e4000L, R::Round(1e4000L, 1000, R::rt_UP));
  // Rounding to more tens than the type holds leaves nothing.
  EXPECT_EQ(0.0L, R::Round(5, -6000, R::rt_UP));
  EXPECT_EQ(0.0L, R::Round(5, std::numeric_limits<int>::min(), R::rt_UP));
  EXPECT_EQ(inf, R::Round(inf, 2, R::rt_UP));
  EXPECT_EQ(-inf, R::Round(-inf, 2, R::rt_UP));
  EXPECT_TRUE(std::isnan(R::Round(std::numeric_limits<long double>::quiet_NaN(), 2, R::rt_UP)));
}
