/*
 * Checks the date-time formatting and parsing functions against a regional date form: year, month
 * and day separated by ". ", with a trailing dot. A table of format strings drives FormatDateTime.
 * TryStrToDate and TryStrToDateTime get texts they must accept and texts they must refuse, and
 * StrToDate is checked once for its throwing form.
 */
#include "platform.types.datetimeformat.h"

#include <gtest/gtest.h>

#include "platform.rtl.exceptions.h"

using namespace platform::types;

TEST(DateTimeFormat, FormatTable) {
  // The 42 milliseconds appear only through "zzz", which pads them to three digits as "042".
  const TDateTime dt = EncodeDateTime(2021, 3, 4, 7, 5, 9, 42);
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"yyyy-mm-dd hh:nn:ss", "2021-03-04 07:05:09"},
      {"yyyy. MM. dd.", "2021. 03. 04."},
      {"yyyymmddhhnnss", "20210304070509"},
      {"yyyy.mm.dd", "2021.03.04"},
      {"yy/m/d", "21.3.4"},
      {"h:mm", "7:05"},
      {"hh:mm:ss.zzz", "07:05:09.042"},
      {"dddd, mmmm", "csütörtök, március"},
      {"'yyyy' yyyy", "yyyy 2021"},
      {"ddddd", "2021. 03. 04."},
      {"c", "2021. 03. 04. 7:05:09"},
      {"hh ampm", "07 de."},
  };
  // The cases show that "mm" right after an hour token means minutes ("h:mm" gives "7:05") and
  // that quoted text is copied literally. The format string is streamed after a failure so the
  // failing case can be named.
  for (const auto& c : cases) EXPECT_EQ(c.expected, FormatDateTime(c.format, dt)) << c.format;
  EXPECT_EQ("2021. 03. 04.", DateTimeToStr(EncodeDate(2021, 3, 4)));
}

TEST(DateTimeFormat, ReadRegionalDates) {
  struct Case {
    const char* text;
    bool ok;
    int y, m, d;
  } cases[] = {
      {"2021. 03. 04.", true, 2021, 3, 4},
      {"2021.3.4", true, 2021, 3, 4},
      {" 2021.03.04 ", true, 2021, 3, 4},
      {"21.03.04", true, 2021, 3, 4},
      {"2021.02.30", false, 0, 0, 0},
      {"2021-03-04", false, 0, 0, 0},
      {"abc", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TDate d;
    // ASSERT stops the test at the first wrong verdict, so a refused text never reaches the date
    // comparison with an unfilled d.
    ASSERT_EQ(c.ok, TryStrToDate(c.text, d)) << c.text;
    if (c.ok) {
      EXPECT_EQ(EncodeDate(c.y, c.m, c.d).Value, d.Value) << c.text;
    }
  }
  // Month 13 makes StrToDate throw EConvertError, where TryStrToDate would only return false.
  EXPECT_THROW(StrToDate("2021.13.01"), platform::rtl::EConvertError);
}

TEST(DateTimeFormat, ReadDateAndTime) {
  TDateTime dt;
  ASSERT_TRUE(TryStrToDateTime("2021. 03. 04. 7:05:09", dt));
  EXPECT_NEAR(EncodeDateTime(2021, 3, 4, 7, 5, 9, 0).Value, dt.Value, 1e-9);
  TTime t;
  EXPECT_TRUE(TryStrToTime("23:59", t));
  // Hours run from 0 to 23, so "23:59" is accepted and "24:00" is refused.
  EXPECT_FALSE(TryStrToTime("24:00", t));
}
