/*
 * Checks the printf-like Format against fixed results for its specifiers, the regional float forms
 * and its errors. FloatToStrGeneral is then checked on chosen values and on twenty thousand random
 * values compared digit by digit with C printf.
 */
#include "platform.text.format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "platform.rtl.exceptions.h"

using namespace platform::text;

TEST(Format, DelphiSpecifiers) {
  EXPECT_EQ("Specified argument cannot be nil: AValue",
            Format("Specified argument cannot be nil: %s", {"AValue"}));
  EXPECT_EQ("7 of 12", Format("%d of %d", {7, 12}));
  // Precision on %d pads with zeros, a width right-aligns, '-' left-aligns, and %x prints
  // upper-case hex.
  EXPECT_EQ("007|  7|7  |FF", Format("%.3d|%3d|%-3d|%x", {7, 7, 7, 255}));
  // The n: prefix picks the argument by index, so arguments can be used out of order.
  EXPECT_EQ("b a", Format("%1:s %0:s", {"a", "b"}));
  EXPECT_EQ("100%", Format("%d%%", {100}));
  EXPECT_EQ("abc", Format("%.3s", {"abcdef"}));
  // The star takes the width from the next argument, here 3.
  EXPECT_EQ("  x", Format("%*s", {3, "x"}));
}

TEST(Format, FloatsUseTheRegionalSeparator) {
  // Default settings use a comma as decimal point; %n adds a non-breaking space between thousands,
  // and %e prints fifteen significant digits with a three-digit exponent.
  EXPECT_EQ("1234,50", Format("%f", {1234.5}));
  EXPECT_EQ("1\u00A0234,500", Format("%.3n", {1234.5}));
  EXPECT_EQ("1,23450000000000E+003", Format("%e", {1234.5}));
  EXPECT_EQ("1234,5", Format("%g", {1234.5}));
  // The invariant settings switch the decimal point to '.'.
  EXPECT_EQ("1.5", Format("%g", {1.5}, TFormatSettings::Invariant()));
}

TEST(Format, BadFormatsRaiseConvertError) {
  EXPECT_THROW(Format("%d", {"text"}), platform::rtl::EConvertError);
  EXPECT_THROW(Format("%s", {}), platform::rtl::EConvertError);
  EXPECT_THROW(Format("%q", {1}), platform::rtl::EConvertError);
  // A lone '%' at the end is an error, not a literal.
  EXPECT_THROW(Format("50%", {}), platform::rtl::EConvertError);
}

TEST(Format, GeneralFloatForm) {
  struct Case {
    double value;
    const char* expected;
  } cases[] = {{1234.5, "1234.5"},
               {12, "12"},
               {0.1, "0.1"},
               {1.5e-6, "1.5E-6"},
               {1e20, "1E20"},
               {0, "0"},
               {-2.25, "-2.25"},
               {0.0001, "0.0001"},
               {123456789012345.0, "123456789012345"},
               {1234567890123456.0, "1.23456789012346E15"},
               {1.0 / 3, "0.333333333333333"}};
  // 123456789012345 has 15 digits and stays fixed, while 1234567890123456 has 16, more than the
  // precision of 15, so it switches to exponent form rounded to 15 digits.
  for (const auto& c : cases) EXPECT_EQ(c.expected, FloatToStrGeneral(c.value, 15, '.')) << c.value;
}

// The significant digits and the exponent are C printf's "%.*e" of the value, for every precision.
TEST(Format, GeneralFloatDigitsArePrintfs) {
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 random(20240305);
  // Exponents down to -320 reach subnormal doubles as well as normal ones.
  std::uniform_int_distribution<int> exponent(-320, 300);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  for (int i = 0; i < 20000; ++i) {
    const double value = (i % 2 ? -1 : 1) * mantissa(random) * std::pow(10.0, exponent(random));
    for (int precision : {1, 7, 15, 17}) {
      char buffer[64];
      // %.*e counts digits after the point, so precision - 1 gives precision significant digits;
      // the sign is dropped since only digits are compared.
      std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, std::fabs(value));
      std::string digits;
      const char* p = buffer;
      for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
      while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
      const int exp10 = std::atoi(p + 1);
      const std::string text = FloatToStrGeneral(value, precision, '.');
      std::string shown;
      // Keeps only the mantissa's digits: sign, decimal point and exponent are left out.
      for (char c : text.substr(0, text.find('E')))
        if (c >= '0' && c <= '9') shown += c;
      // Leading zeros of a fixed form such as 0.0001 are dropped, leaving the significant digit 1.
      shown.erase(0, std::min(shown.find_first_not_of('0'), shown.size()));
      while (shown.size() > 1 && shown.back() == '0') shown.pop_back();
      ASSERT_EQ(digits, shown) << buffer << " " << text;
      // Fixed-form results have no exponent to compare.
      if (const size_t e = text.find('E'); e != std::string::npos) {
        ASSERT_EQ(exp10, std::atoi(text.c_str() + e + 1)) << buffer << " " << text;
      }
    }
  }
}
