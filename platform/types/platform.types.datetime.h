#pragma once

#include <cstdint>

namespace platform::types {

// Days since 1899-12-30 with the time of day as the fraction, as the original stored dates.
// TDateTime, TDate and TTime are distinct types so that member descriptions can tell them apart.
template <typename Tag>
struct TDateTimeValue {
  double Value = 0;

  constexpr TDateTimeValue() = default;
  constexpr explicit TDateTimeValue(double value) : Value(value) {}
  template <typename OtherTag>
  constexpr TDateTimeValue(TDateTimeValue<OtherTag> other) : Value(other.Value) {}

  constexpr operator double() const { return Value; }
};

struct DateTimeTag {};
struct DateTag {};
struct TimeTag {};

using TDateTime = TDateTimeValue<DateTimeTag>;
using TDate = TDateTimeValue<DateTag>;
using TTime = TDateTimeValue<TimeTag>;

// The value that stands for a missing date.
inline constexpr double NoDateValue = -700000.0;
inline constexpr TDateTime NoDate{NoDateValue};

inline bool IsNoDate(double value) {
  return value == NoDateValue;
}

struct TDateParts {
  int Year = 0, Month = 0, Day = 0;
};
struct TTimeParts {
  int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

// Dates from year 1 to 9999 and times of one day; the Try forms answer false for anything else,
// the others raise EConvertError as the original did.
bool TryEncodeDate(int year, int month, int day, TDate& result);
TDate EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int minute, int second, int milliSecond, TTime& result);
TTime EncodeTime(int hour, int minute, int second, int milliSecond);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int milliSecond);

TDateParts DecodeDate(double value);
TTimeParts DecodeTime(double value);

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(double value);

TDate DateOf(double value);
TTime TimeOf(double value);
TDate IncMonth(double value, int months);
TDate StartOfTheMonth(double value);
TDate EndOfTheMonth(double value);

// The clock. Tests replace it so that dates are repeatable: SetClock with a local time, SetUTCClock
// with a UTC time (from which Now is the local time); nil restores the system clock.
using TClockFunction = TDateTime (*)();
TDateTime Now();
TDate Date();
TDateTime NowUTC();
void SetClock(TClockFunction localNow);
void SetUTCClock(TClockFunction utcNow);

// Conversions between local time (the TZ of the process) and UTC. A local time of the repeated autumn
// hour names two moments; LocalToUTC gives one of them, so a moment to keep is kept in UTC.
TDateTime LocalToUTC(TDateTime local);
TDateTime UTCToLocal(TDateTime utc);

// Seconds since 1970-01-01 UTC and back.
TDateTime UnixToDateTime(int64_t seconds);
int64_t DateTimeToUnix(TDateTime value);

}  // namespace platform::types
