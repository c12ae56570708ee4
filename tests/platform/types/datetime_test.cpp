/*
 * Checks the date and time helpers, which use a double counting days from 1899-12-30 with the time
 * of day as the fraction. The tests cover encoding and decoding across years 1 to 9999, refusal of
 * invalid parts, month arithmetic, conversion between local time and UTC in the Budapest zone
 * around both daylight-saving changes, and the replaceable clocks behind Now, NowUTC and Date.
 */
#include "platform.types.datetime.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform.rtl.exceptions.h"

using namespace platform::types;

TEST(DateTime, EncodeAndDecodeKnownDays) {
  struct Case {
    int y, m, d;
    double serial;
    int dayOfWeek;
  } cases[] = {
      {1899, 12, 30, 0, 7},  {1900, 1, 1, 2, 2},         {2021, 1, 1, 44197, 6}, {2024, 2, 29, 45351, 5},
      {1, 1, 1, -693593, 2}, {9999, 12, 31, 2958465, 6}, {1899, 12, 29, -1, 6},  {2000, 3, 1, 36586, 4},
  };
  // Day 0 is 1899-12-30, a Saturday with weekday 7, so weekdays count from Sunday as 1; 1900-01-01
  // is day 2, and the day before day 0 is -1.
  for (const auto& c : cases) {
    EXPECT_EQ(c.serial, EncodeDate(c.y, c.m, c.d).Value) << c.y << "-" << c.m << "-" << c.d;
    const TDateParts p = DecodeDate(c.serial);
    EXPECT_EQ(c.y, p.Year);
    EXPECT_EQ(c.m, p.Month);
    EXPECT_EQ(c.d, p.Day);
    EXPECT_EQ(c.dayOfWeek, DayOfWeek(c.serial)) << c.serial;
  }
}

TEST(DateTime, InvalidPartsAreRefused) {
  TDate d;
  EXPECT_FALSE(TryEncodeDate(2021, 2, 29, d));
  EXPECT_FALSE(TryEncodeDate(2021, 13, 1, d));
  // Year 0 is refused; the range starts at year 1.
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, d));
  EXPECT_THROW(EncodeDate(2021, 2, 30), platform::rtl::EConvertError);
  // Hour 24 is refused; a day ends at 23:59:59.999.
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), platform::rtl::EConvertError);
}

TEST(DateTime, TimeOfDayAndNegativeDates) {
  const TDateTime dt = EncodeDateTime(2021, 3, 4, 13, 45, 30, 250);
  const TTimeParts t = DecodeTime(dt);
  EXPECT_EQ(13, t.Hour);
  EXPECT_EQ(45, t.Minute);
  EXPECT_EQ(30, t.Second);
  EXPECT_EQ(250, t.MilliSecond);
  EXPECT_EQ(EncodeDate(2021, 3, 4).Value, DateOf(dt).Value);
  // Before 1899-12-30 the time of day is the absolute fraction: -1.25 is 1899-12-29 06:00.
  EXPECT_EQ(-1.25, EncodeDateTime(1899, 12, 29, 6, 0, 0, 0).Value);
  // The hour comes from the fraction 0.25 and the day from the whole part -1, not from flooring
  // -1.25 to -2.
  EXPECT_EQ(6, DecodeTime(-1.25).Hour);
  EXPECT_EQ(29, DecodeDate(-1.25).Day);
}

TEST(DateTime, MonthArithmetic) {
  // 31 January plus one month is clamped to the last day of February, the 28th in 2021.
  EXPECT_EQ(EncodeDate(2021, 2, 28).Value, IncMonth(EncodeDate(2021, 1, 31), 1).Value);
  EXPECT_EQ(EncodeDate(2020, 12, 15).Value, IncMonth(EncodeDate(2021, 1, 15), -1).Value);
  EXPECT_EQ(EncodeDate(2024, 2, 1).Value, StartOfTheMonth(EncodeDate(2024, 2, 17)).Value);
  // 2024 is a leap year, so the month ends on the 29th.
  EXPECT_EQ(EncodeDate(2024, 2, 29).Value, EndOfTheMonth(EncodeDate(2024, 2, 17)).Value);
}

TEST(DateTime, LocalAndUtcInBudapest) {
  // Tests run with TZ=Europe/Budapest: UTC+1 in winter, UTC+2 in summer.
  const TDateTime winter = EncodeDateTime(2021, 1, 15, 10, 0, 0, 0);
  const TDateTime summer = EncodeDateTime(2021, 7, 15, 10, 0, 0, 0);
  // Winter 10:00 local is 09:00 UTC at UTC+1; summer 10:00 is 08:00 at UTC+2.
  EXPECT_NEAR(EncodeDateTime(2021, 1, 15, 9, 0, 0, 0).Value, LocalToUTC(winter).Value, 1e-9);
  EXPECT_NEAR(EncodeDateTime(2021, 7, 15, 8, 0, 0, 0).Value, LocalToUTC(summer).Value, 1e-9);
  EXPECT_NEAR(summer.Value, UTCToLocal(LocalToUTC(summer)).Value, 1e-9);
  // The Unix epoch maps to 0.
  EXPECT_EQ(0, DateTimeToUnix(EncodeDate(1970, 1, 1)));
}

// 2025-10-26 02:00-03:00 comes twice in Budapest (00:00-01:00 and 01:00-02:00 UTC).
TEST(DateTime, RepeatedAutumnHour) {
  const TDateTime repeated = EncodeDateTime(2025, 10, 26, 2, 30, 0, 0);
  const TDateTime first = EncodeDateTime(2025, 10, 26, 0, 30, 0, 0);
  const TDateTime second = EncodeDateTime(2025, 10, 26, 1, 30, 0, 0);
  // Both UTC moments of the repeated hour show the same local 02:30.
  EXPECT_NEAR(repeated.Value, UTCToLocal(first).Value, 1e-9);
  EXPECT_NEAR(repeated.Value, UTCToLocal(second).Value, 1e-9);
  // Always the earlier moment, whatever was converted before.
  for (const TDateTime before :
       {EncodeDateTime(2025, 12, 1, 12, 0, 0, 0), EncodeDateTime(2025, 7, 1, 12, 0, 0, 0)}) {
    SCOPED_TRACE(before.Value);
    // Converts another moment first, in winter and in summer, so that no state left by an earlier
    // call can change the answer for the ambiguous hour.
    LocalToUTC(before);
    EXPECT_NEAR(first.Value, LocalToUTC(repeated).Value, 1e-9);
  }
  // 03:30 comes after the change, at UTC+1, so it is 02:30 UTC.
  EXPECT_NEAR(EncodeDateTime(2025, 10, 26, 2, 30, 0, 0).Value,
              LocalToUTC(EncodeDateTime(2025, 10, 26, 3, 30, 0, 0)).Value, 1e-9);
  // 01:30 is still summer time, UTC+2, so it is 23:30 UTC on the day before.
  EXPECT_NEAR(EncodeDateTime(2025, 10, 25, 23, 30, 0, 0).Value,
              LocalToUTC(EncodeDateTime(2025, 10, 26, 1, 30, 0, 0)).Value, 1e-9);

  // The second 02:30 read from a UTC clock stays 01:30 UTC; a round trip through local time would give 00:30.
  SetUTCClock([] { return EncodeDateTime(2025, 10, 26, 1, 30, 0, 0); });
  // NowUTC returns the injected UTC clock as it stands.
  EXPECT_NEAR(second.Value, NowUTC().Value, 1e-9);
  // Now converts that moment to local time, giving the repeated 02:30.
  EXPECT_NEAR(repeated.Value, Now().Value, 1e-9);
  SetUTCClock(nullptr);
  // With the real clock restored, the two must agree to within one minute, 1/24/60 of a day.
  EXPECT_LT(std::fabs(NowUTC().Value - LocalToUTC(Now()).Value), 1.0 / 24 / 60);
}

TEST(DateTime, InjectableClock) {
  SetClock([] { return EncodeDateTime(2026, 12, 15, 8, 30, 0, 0); });
  // Date keeps the whole-day part of the injected clock and drops the 08:30.
  EXPECT_EQ(EncodeDate(2026, 12, 15).Value, Date().Value);
  SetClock(nullptr);
  // After clearing, Now reads the real clock, so it lies after 2020.
  EXPECT_GT(Now().Value, EncodeDate(2020, 1, 1).Value);
}
