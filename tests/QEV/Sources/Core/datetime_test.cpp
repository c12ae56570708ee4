/*
 * Tests TqevDateTime: converting text with a picture, the starts and ends of months, quarters,
 * half-years and years, quarter and half-year numbers and steps, the null check, and splitting a
 * span into chunks of days. The fixture sets a fixed clock before each test and removes it
 * afterwards, so results do not depend on the day the tests run. Expected values are built with D.
 */
#include "qev.core.datetime.h"

#include <gtest/gtest.h>

#include "platform.rtl.exceptions.h"
#include "platform.types.datetimeformat.h"

using platform::types::EncodeDateTime;
using platform::types::TDateTime;

namespace {

// A shorthand for EncodeDateTime, with the time parts defaulting to zero.
TDateTime D(int y, int m, int d, int h = 0, int n = 0, int s = 0, int z = 0) {
  return EncodeDateTime(y, m, d, h, n, s, z);
}

TDateTime FixedNow() {
  return EncodeDateTime(2026, 12, 15, 6, 0, 0, 0);
}

class DateTimeTest : public ::testing::Test {
protected:
  void SetUp() override { platform::types::SetClock(&FixedNow); }
  // Passing nullptr removes the fixed clock, so later tests do not inherit it.
  void TearDown() override { platform::types::SetClock(nullptr); }
};

}  // namespace

// Fields missing from the picture come from day zero, 1899-12-30: "YYYY" alone keeps month 12 and
// day 30, and "DD" keeps 1899-12. Two-digit years land in the 2000s, so "99" gives 2099.
TEST_F(DateTimeTest, PictureTable) {
  struct Case {
    const char* text;
    const char* picture;
    bool ok;
    TDateTime expected;
  } cases[] = {
      {"2021.03.05", "yyyy.mm.dd", true, D(2021, 3, 5)},
      {"  21.03.05 ", "YY.MM.DD", true, D(2021, 3, 5)},
      {"2021", "YYYY", true, D(2021, 12, 30)},  // month and day defaults
      {"", "", true, D(1899, 12, 30)},          // no field at all: day zero
      {"05", "DD", true, D(1899, 12, 5)},
      {"2021.3.5", "YYYY.MM.DD", false, {}},    // lengths differ
      {"2021.02.30", "YYYY.MM.DD", false, {}},  // no such day
      {"2021.1x.05", "YYYY.MM.DD", false, {}},  // not a number
      {"20210305 134501999", "YYYYMMDD HHNNSSZZZ", true, D(2021, 3, 5, 13, 45, 1, 999)},
      {"20210305 246000", "YYYYMMDD HHNNSS", false, {}},  // no such time
      {"0021.03.05", "YYYY.MM.DD", true, D(21, 3, 5)},
      {"0000.03.05", "YYYY.MM.DD", true, D(2000, 3, 5)},  // year 0 falls back to the first two digits
      {"99-01-02", "YY-MM-DD", true, D(2099, 1, 2)},
  };
  for (const auto& c : cases) {
    // -1.0 marks a value that was never written; when conversion fails, the else branch checks
    // that it is still there.
    TDateTime value(-1.0);
    const bool ok = TqevDateTime::TryConvertStrToDateTime(c.text, c.picture, value);
    EXPECT_EQ(c.ok, ok) << c.text << " / " << c.picture;
    if (c.ok)
      EXPECT_DOUBLE_EQ(c.expected, value) << c.text << " / " << c.picture;
    else
      EXPECT_EQ(-1.0, value) << "untouched on failure: " << c.text;
  }
}

// Gives the same value as the Try form, but a failure throws EConvertError with the text quoted in
// the message.
TEST_F(DateTimeTest, ConvertStrToDateTimeRaisesTheConversionError) {
  EXPECT_DOUBLE_EQ(D(2021, 3, 5), TqevDateTime::ConvertStrToDateTime("2021.03.05", "YYYY.MM.DD"));
  try {
    TqevDateTime::ConvertStrToDateTime("2021.02.30", "YYYY.MM.DD");
    ADD_FAILURE();
  } catch (const platform::rtl::EConvertError& e) {
    EXPECT_EQ("\"2021.02.30\" is not a valid date and time.", e.Message());
  }
}

// The period functions keep the time of day: 15 May at 14:00 gives 30 June at 14:00 as the
// quarter's end. The overloads that take a number pick that quarter or half of the input's year,
// and the year-based overloads return midnight.
TEST_F(DateTimeTest, PeriodsTable) {
  using F = TDateTime (*)(TDateTime);
  const TDateTime may15 = D(2021, 5, 15, 14, 0);
  struct Case {
    const char* name;
    F f;
    TDateTime in, expected;
  } cases[] = {
      {"EndOfTheQuarter", &TqevDateTime::EndOfTheQuarter, may15, D(2021, 6, 30, 14, 0)},
      {"StartOfTheQuarter", &TqevDateTime::StartOfTheQuarter, may15, D(2021, 4, 1, 14, 0)},
      {"StartOfTheHalfYear", &TqevDateTime::StartOfTheHalfYear, may15, D(2021, 1, 1, 14, 0)},
      {"EndOfTheHalfYear", &TqevDateTime::EndOfTheHalfYear, D(2021, 7, 1, 8, 30), D(2021, 12, 31, 8, 30)},
      {"EndOfTheQuarter", &TqevDateTime::EndOfTheQuarter, D(2024, 2, 10), D(2024, 3, 31)},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.expected, c.f(c.in)) << c.name;

  EXPECT_DOUBLE_EQ(D(2021, 10, 1, 14, 0), TqevDateTime::StartOfTheQuarter(may15, 4));
  EXPECT_DOUBLE_EQ(D(2021, 3, 31, 14, 0), TqevDateTime::EndOfTheQuarter(may15, 1));
  EXPECT_DOUBLE_EQ(D(2021, 12, 31, 14, 0), TqevDateTime::EndOfTheHalfYear(may15, 2));
  EXPECT_DOUBLE_EQ(D(2021, 7, 1), TqevDateTime::StartOfTheQuarter(2021, 3));
  EXPECT_DOUBLE_EQ(D(2020, 12, 31), TqevDateTime::EndOfTheQuarter(2020, 4));
  EXPECT_DOUBLE_EQ(D(2024, 2, 29), TqevDateTime::EndOfTheMonth(2024, 2));
  EXPECT_DOUBLE_EQ(D(2024, 2, 1), TqevDateTime::StartOfTheMonth(2024, 2));
  EXPECT_DOUBLE_EQ(D(2023, 1, 1), TqevDateTime::StartOfTheYear(2023));
  EXPECT_DOUBLE_EQ(D(2023, 12, 31), TqevDateTime::EndOfTheYear(2023));
}

TEST_F(DateTimeTest, QuarterAndHalfYearNumbersAndSteps) {
  // Expected quarter for months 1 to 12, read at m - 1.
  const int quarters[] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(quarters[m - 1], TqevDateTime::QuarterOf(D(2021, m, 1))) << m;
    EXPECT_EQ(m <= 6 ? 1 : 2, TqevDateTime::HalfYearOf(D(2021, m, 1))) << m;
  }
  // Moving one quarter adds three months and keeps day 28, so 28 February becomes 28 May.
  EXPECT_DOUBLE_EQ(D(2021, 5, 28, 10, 0), TqevDateTime::IncQuarter(D(2021, 2, 28, 10, 0), 1));
  EXPECT_DOUBLE_EQ(D(2021, 2, 28, 10, 0),
                   TqevDateTime::IncQuarter(D(2020, 11, 30, 10, 0), 1));  // clamped day, time kept
  // A step of -1 goes back six months, from 2021-02-28 to 2020-08-28.
  EXPECT_DOUBLE_EQ(D(2020, 8, 28), TqevDateTime::IncHalfYear(D(2021, 2, 28), -1));
  EXPECT_DOUBLE_EQ(D(2022, 2, 15), TqevDateTime::IncHalfYear(D(2021, 8, 15), 1));
}

// -700000.0 counts as null, a value just above it does not, and zero is an ordinary date.
TEST_F(DateTimeTest, IsNull) {
  EXPECT_TRUE(TqevDateTime::IsNull(TDateTime(-700000.0)));
  EXPECT_FALSE(TqevDateTime::IsNull(TDateTime(-699999.9)));
  EXPECT_FALSE(TqevDateTime::IsNull(TDateTime(0.0)));
}

// SplitDates returns the start of each chunk of days from begin up to end. 1 to 31 January in
// chunks of 10 gives the 1st, 11th, 21st and 31st; up to the 20th it gives the 1st and 11th,
// because the 21st is past the end.
TEST_F(DateTimeTest, SplitDatesTable) {
  struct Case {
    TDateTime begin, end;
    int chunk;
    std::vector<TDateTime> starts;
  } cases[] = {
      {D(2021, 1, 1), D(2021, 1, 31), 10, {D(2021, 1, 1), D(2021, 1, 11), D(2021, 1, 21), D(2021, 1, 31)}},
      {D(2021, 3, 5), D(2021, 3, 5), 7, {D(2021, 3, 5)}},
      {D(2021, 1, 1), D(2021, 1, 3), 1, {D(2021, 1, 1), D(2021, 1, 2), D(2021, 1, 3)}},
      {D(2021, 1, 1), D(2021, 1, 20), 10, {D(2021, 1, 1), D(2021, 1, 11)}},
      {D(2021, 1, 1, 12, 0), D(2021, 1, 2, 11, 0), 1, {D(2021, 1, 1, 12, 0)}},  // less than a whole day apart
  };
  for (const auto& c : cases) {
    const auto got = TqevDateTime::SplitDates(c.begin, c.end, c.chunk);
    ASSERT_EQ(c.starts.size(), got.size()) << c.chunk;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(c.starts[i], got[i]) << i;
  }
}

// A chunk of zero or less throws EArgumentOutOfRangeException.
TEST_F(DateTimeTest, SplitDatesRejectsAChunkBelowOneDay) {
  for (int chunk : {0, -3})
    EXPECT_THROW(TqevDateTime::SplitDates(D(2021, 1, 1), D(2021, 1, 31), chunk),
                 platform::rtl::EArgumentOutOfRangeException)
        << chunk;
}
