/*
 * Tests the locale-independent text forms the serializers use: ISO-style dates and times, decimal
 * numbers with a point, and currency written from its fixed-point value. Each test is a case table
 * run through a SerializedXText writer or a DeserializedX reader, and the text is printed on
 * failure. The last test pins the format settings themselves.
 */
#include "qev.serialization.base.h"

#include "platform.types.datetime.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::types;

TEST(SerializationTextForms, DatesAndTimes) {
  const double day = EncodeDate(2024, 3, 5);
  const double afternoon = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
  struct Case {
    double value;
    const char *date, *time, *dateTime;
  } cases[] = {
      {day, "2024-03-05", "00:00:00", "2024-03-05"},  // exactly midnight: the date alone
      {afternoon, "2024-03-05", "14:07:09", "2024-03-05 14:07:09"},
      {EncodeDateTime(2024, 3, 5, 0, 0, 0, 1), "2024-03-05", "00:00:00", "2024-03-05 00:00:00"},
      {NoDateValue, "0000-00-00", "00:00:00", "0000-00-00"},
      {EncodeDate(1, 1, 1), "0001-01-01", "00:00:00", "0001-01-01"},
      {EncodeDate(1, 1, 1) - 1, "0000-00-00", "00:00:00", "0000-00-00"},
      {EncodeTime(9, 5, 0, 0), "1899-12-30", "09:05:00", "1899-12-30 09:05:00"},
  };
  // NoDateValue and any day before year 1 write the all-zero date. A pure time from EncodeTime
  // sits on day 0 and shows as 1899-12-30. One millisecond past midnight is enough to keep "
  // 00:00:00" in the date-time text.
  for (const auto& c : cases) {
    EXPECT_EQ(c.date, SerializedDateText(c.value)) << c.dateTime;
    EXPECT_EQ(c.time, SerializedTimeText(c.value)) << c.dateTime;
    EXPECT_EQ(c.dateTime, SerializedDateTimeText(c.value)) << c.dateTime;
  }
}

// Readers accept an unpadded month and day such as "2024-3-5" but only the '-' separator. They
// return NoDateValue for text that does not parse or for an impossible value such as 30 February
// or hour 25.
TEST(SerializationTextForms, ReadingDatesAndTimes) {
  struct Case {
    double (*read)(std::string_view);
    const char* text;
    double expected;
  } cases[] = {
      {DeserializedDate, "2024-03-05", EncodeDate(2024, 3, 5)},
      {DeserializedDate, "2024-3-5", EncodeDate(2024, 3, 5)},
      {DeserializedDate, "next week", NoDateValue},
      {DeserializedDate, "2024.03.05", NoDateValue},
      {DeserializedDate, "2024-02-30", NoDateValue},
      {DeserializedTime, "14:07", EncodeTime(14, 7, 0, 0)},
      {DeserializedTime, "14:07:09", EncodeTime(14, 7, 9, 0)},
      {DeserializedTime, "25:00", NoDateValue},
      {DeserializedDateTime, "2024-03-05", EncodeDate(2024, 3, 5)},
      {DeserializedDateTime, "2024-03-05 14:07:09", EncodeDateTime(2024, 3, 5, 14, 7, 9, 0)},
      {DeserializedDateTime, "", NoDateValue},
  };
  // EXPECT_DOUBLE_EQ allows a few ulps, since times are fractions of a day and need not be exact.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.expected, c.read(c.text)) << c.text;
}

TEST(SerializationTextForms, Numbers) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {1234.5, "1234.5"},
      {12, "12"},
      {0.1, "0.1"},
      {1.5e-6, "1.5E-6"},
      {1e20, "1E20"},
      {-3.25, "-3.25"},
      {0.00001, "0.00001"},
      {0.000009, "9E-6"},
      {0, "0"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E15"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, SerializedFloatText(c.value)) << c.text;

  EXPECT_EQ("1234.5", SerializedCurrencyText(Currency::Parse("1234.5")));
  // The minimum has 19 significant digits, more than a double holds, so the text must come from
  // the exact fixed-point value.
  EXPECT_EQ("-922337203685477.5808", SerializedCurrencyText(Currency::MinValue()));
  // A raw value of 1 is the smallest step, four decimals.
  EXPECT_EQ("0.0001", SerializedCurrencyText(Currency::FromRaw(1)));
}

// The values are fixed and do not depend on the user's locale; note that the thousand separator is
// a space.
TEST(SerializationTextForms, SettingsDoNotFollowTheLocale) {
  const auto& s = SerializationFormatSettings();
  EXPECT_EQ('.', s.DecimalSeparator);
  EXPECT_EQ('-', s.DateSeparator);
  EXPECT_EQ(':', s.TimeSeparator);
  EXPECT_EQ("yyyy-mm-dd", s.ShortDateFormat);
  EXPECT_EQ("hh:mm:ss", s.LongTimeFormat);
  EXPECT_EQ(" ", s.ThousandSeparator);
}
