/*
 * Checks Currency, a fixed-point type that stores the value times 10000 in a 64-bit integer. The
 * tests cover exact parsing and printing across the whole range, round-half-to-even when digits
 * are dropped, refusal of malformed or out-of-range text, and arithmetic that neither overflows
 * early nor loses the fourth decimal.
 */
#include "platform.types.currency.h"

#include <gtest/gtest.h>

#include "platform.rtl.exceptions.h"

using platform::types::Currency;

TEST(Currency, ParseAndPrintExactly) {
  struct Case {
    const char* text;
    int64_t raw;
    const char* printed;
  } cases[] = {
      {"0.0001", 1, "0.0001"},
      {"-922337203685477.5808", INT64_MIN, "-922337203685477.5808"},
      {"922337203685477.5807", INT64_MAX, "922337203685477.5807"},
      {"1234.5", 12345000, "1234.5"},
      {"12", 120000, "12"},
      {"-0.5", -5000, "-0.5"},
      {"+3.", 30000, "3"},
      {".25", 2500, "0.25"},
      {"1E3", 10000000, "1000"},
      {"1.5e-2", 150, "0.015"},
      {"0.00005", 0, "0"},       // tie to even: 0
      {"0.00015", 2, "0.0002"},  // tie to even: 2
      {"0.000050001", 1, "0.0001"},
      {"2.00025", 20002, "2.0002"},
  };
  // Raw is the value times 10000: "0.00015" is 1.5 raw and rounds to the even 2, while "2.00025"
  // is 20002.5 and goes to 20002.
  for (const auto& c : cases) {
    Currency v;
    ASSERT_TRUE(Currency::TryParse(c.text, v)) << c.text;
    EXPECT_EQ(c.raw, v.Raw()) << c.text;
    EXPECT_EQ(c.printed, v.ToString()) << c.text;
  }
}

TEST(Currency, RefusesBadText) {
  // "922337203685477.5808" is one raw unit above the maximum and fails rather than wrapping; "1,5"
  // fails because '.' is the default separator.
  for (const char* text : {"", "-", "1.2.3", "12a", "922337203685477.5808", "1e", "1,5", "--1"}) {
    Currency v;
    EXPECT_FALSE(Currency::TryParse(text, v)) << text;
  }
  // With ',' given as the separator the same text parses to 1.5.
  EXPECT_EQ(15000, Currency::Parse("1,5", ',').Raw());
  EXPECT_THROW(Currency::Parse("x"), platform::rtl::EConvertError);
}

TEST(Currency, RoundingIsToEven) {
  EXPECT_EQ(2, Currency::Parse("2.5").Round());
  EXPECT_EQ(4, Currency::Parse("3.5").Round());
  EXPECT_EQ(-2, Currency::Parse("-2.5").Round());
  // RoundTo(2) works in hundredths: 123.5 and 124.5 both round to the even 124.
  EXPECT_EQ("1.24", Currency::Parse("1.235").RoundTo(2).ToString());
  EXPECT_EQ("1.24", Currency::Parse("1.245").RoundTo(2).ToString());
  EXPECT_EQ("1\u00A0234,50", Currency::Parse("1234.5").ToStringFixed(2, ',', "\u00A0"));
  // FromDouble rounds to four places: 1.23456 gives 12345.6 raw, which becomes 12346.
  EXPECT_EQ("1.2346", Currency::FromDouble(1.23456).ToString());
  EXPECT_EQ("-1.1", Currency::FromDouble(-1.1).ToString());
}

TEST(Currency, ArithmeticThroughWideIntermediates) {
  const Currency a = Currency::Parse("922337203685.4775");
  // The raw values 9223372036854775 and 1000000 multiply to about 9.2e21, past int64, before the
  // division by 10000 brings the result back in range.
  EXPECT_EQ("92233720368547.75", (a * Currency(100)).ToString());
  EXPECT_EQ("33.3333", (Currency(100) / Currency(3)).ToString());
  // 0.00015625 is 1.5625 raw and rounds up to 2.
  EXPECT_EQ("0.0002", (Currency::Parse("0.0125") * Currency::Parse("0.0125")).ToString());  // 0.00015625
  EXPECT_THROW(Currency::MaxValue() + Currency::FromRaw(1), platform::rtl::EOverflow);
  EXPECT_THROW(Currency(1) / Currency(0), platform::rtl::EZeroDivide);
  // FromDouble lands on the same raw value as parsing, although 1.1 has no exact binary form.
  EXPECT_EQ(Currency::Parse("1.1"), Currency::FromDouble(1.1));
}
