/*
 * Implements the day-number calendar, in which a date is a double counting days from 1899-12-30
 * with the time of day as the fraction. Split is the shared decoder: DecodeDate, DecodeTime,
 * DayOfWeek, DateOf and TimeOf each first cut a value into whole days and rounded milliseconds.
 * The encoders build values through TryEncodeDate and TryEncodeTime, and Combine joins them. A
 * negative value stores its time as a subtracted fraction, which Combine and Split treat the same
 * way. Now and NowUTC read two module-level clock pointers that SetClock and SetUTCClock swap, and
 * the local/UTC conversions use mktime and localtime_r in the process time zone.
 */
#include "platform.types.datetime.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "platform.rtl.exceptions.h"

namespace platform::types {

namespace {

// Milliseconds in a day; Split also uses it as the point where a rounded time of day rolls over
// into the next day.
constexpr double kMsPerDay = 86400000.0;
// Days from 0001-01-01 to 1899-12-30.
constexpr int64_t kDateDelta = 693594;
// The day number of 1970-01-01 on this scale, so Unix seconds / 86400 plus this gives a value.
constexpr int64_t kUnixDateDelta = 25569;

TDateTime SystemNowUTC() {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // Milliseconds since 1970 become days: 1.5 days' worth of milliseconds gives 25569 + 1.5 =
  // 25570.5.
  return TDateTime(static_cast<double>(kUnixDateDelta) + static_cast<double>(ms) / kMsPerDay);
}

// The clock runs in UTC; only a local test clock set by SetClock stands in for it.
TClockFunction gUTCClock = &SystemNowUTC;
// When set, Now returns it directly and NowUTC derives UTC from it; when null, the UTC clock is
// the only source.
TClockFunction gLocalClock = nullptr;

// Days since 1899-12-30 split into the whole-day count and the milliseconds of the day; a negative
// value keeps its time of day as the absolute fraction, as the original's encoding does.
void Split(double value, int64_t& days, int64_t& ms) {
  // Truncation toward zero: -1.25 gives days -1 and a fraction of 0.25, i.e. ms 21600000 (06:00).
  days = static_cast<int64_t>(std::trunc(value));
  double fraction = std::fabs(value - static_cast<double>(days));
  ms = static_cast<int64_t>(std::llround(fraction * kMsPerDay));
  // Rounding to whole milliseconds can reach a full day; carry it into the day count, away from
  // zero for negative values, so the time stays in 0..86399999.
  if (ms >= static_cast<int64_t>(kMsPerDay)) {
    ms -= static_cast<int64_t>(kMsPerDay);
    days += value < 0 ? -1 : 1;
  }
}

double Combine(double date, double time) {
  // For negative dates the time is subtracted, matching Split's absolute-fraction reading: date -1
  // at 06:00 gives -1.25.
  return date < 0 ? date - time : date + time;
}

}  // namespace

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // An out-of-range month yields 0, so TryEncodeDate rejects every day for it.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDate& result) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
    return false;
  int64_t days = day;
  for (int m = 1; m < month; ++m) days += DaysInAMonth(year, m);
  const int64_t y = year - 1;
  // Counts days from 0001-01-01 as day 1 with the Gregorian leap rule, then shifts so 1899-12-30
  // is 0: 1900-01-01 gives 693596 - 693594 = 2.
  days += y * 365 + y / 4 - y / 100 + y / 400 - kDateDelta;
  result = TDate(static_cast<double>(days));
  return true;
}

TDate EncodeDate(int year, int month, int day) {
  TDate result;
  if (!TryEncodeDate(year, month, day, result))
    throw platform::rtl::EConvertError("Invalid argument to date encode");
  return result;
}

bool TryEncodeTime(int hour, int minute, int second, int milliSecond, TTime& result) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || milliSecond < 0 ||
      milliSecond > 999)
    return false;
  // A fraction of a day: 12:00:00.000 gives 43200000 / 86400000 = 0.5.
  result = TTime((hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + milliSecond) / kMsPerDay);
  return true;
}

TTime EncodeTime(int hour, int minute, int second, int milliSecond) {
  TTime result;
  if (!TryEncodeTime(hour, minute, second, milliSecond, result))
    throw platform::rtl::EConvertError("Invalid argument to time encode");
  return result;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int milliSecond) {
  // Throws EConvertError if either part is invalid.
  return TDateTime(Combine(EncodeDate(year, month, day), EncodeTime(hour, minute, second, milliSecond)));
}

TDateParts DecodeDate(double value) {
  int64_t days, ms;
  Split(value, days, ms);
  // Zero-based count from 0001-01-01: value 0 (1899-12-30) gives t = 693593.
  int64_t t = days + kDateDelta - 1;  // days since 0001-01-01
  // Out of range, the parts stay all zero instead of failing.
  if (t < 0 || t > 3652058) return {};
  // Civil-from-days over 400-year cycles.
  int64_t y = 1;
  y += (t / 146097) * 400;
  t %= 146097;
  int64_t c = t / 36524;
  // The last day of a 400-year cycle (t = 146096) would give century 4; clamping to 3 leaves it on
  // day 365 of that century's final leap year.
  if (c == 4) c = 3;
  y += c * 100;
  t -= c * 36524;
  y += (t / 1461) * 4;
  t %= 1461;
  int64_t q = t / 365;
  // The same clamp for the 366th day of a leap year within a four-year block.
  if (q == 4) q = 3;
  y += q;
  t -= q * 365;
  TDateParts parts;
  parts.Year = static_cast<int>(y);
  int month = 1;
  while (t >= DaysInAMonth(parts.Year, month)) t -= DaysInAMonth(parts.Year, month++);
  parts.Month = month;
  parts.Day = static_cast<int>(t) + 1;
  return parts;
}

TTimeParts DecodeTime(double value) {
  int64_t days, ms;
  Split(value, days, ms);
  TTimeParts parts;
  // Works only on Split's milliseconds, so the sign of the value never changes the time of day.
  parts.Hour = static_cast<int>(ms / 3600000);
  parts.Minute = static_cast<int>(ms / 60000 % 60);
  parts.Second = static_cast<int>(ms / 1000 % 60);
  parts.MilliSecond = static_cast<int>(ms % 1000);
  return parts;
}

int DayOfWeek(double value) {
  int64_t days, ms;
  Split(value, days, ms);
  // 1899-12-30 was a Saturday.
  int64_t d = (days + 6) % 7;
  // C++ % keeps the dividend's sign, so negative day numbers need this correction; day 0 gives (0
  // + 6) % 7 + 1 = 7, Saturday.
  if (d < 0) d += 7;
  return static_cast<int>(d) + 1;
}

TDate DateOf(double value) {
  int64_t days, ms;
  Split(value, days, ms);
  return TDate(static_cast<double>(days));
}

TTime TimeOf(double value) {
  int64_t days, ms;
  Split(value, days, ms);
  return TTime(static_cast<double>(ms) / kMsPerDay);
}

TDate IncMonth(double value, int months) {
  const TDateParts p = DecodeDate(value);
  // Month arithmetic on one month count: 2024-01-31 plus 1 gives total 24289, so year 2024 and
  // month 2, and the day is then clamped to 29.
  int64_t total = static_cast<int64_t>(p.Year) * 12 + (p.Month - 1) + months;
  const int year = static_cast<int>(total / 12);
  const int month = static_cast<int>(total % 12) + 1;
  const int day = p.Day > DaysInAMonth(year, month) ? DaysInAMonth(year, month) : p.Day;
  return EncodeDate(year, month, day);
}

TDate StartOfTheMonth(double value) {
  const TDateParts p = DecodeDate(value);
  return EncodeDate(p.Year, p.Month, 1);
}

TDate EndOfTheMonth(double value) {
  const TDateParts p = DecodeDate(value);
  return EncodeDate(p.Year, p.Month, DaysInAMonth(p.Year, p.Month));
}

TDateTime Now() {
  // A local test clock wins; otherwise the UTC clock, whether system or set by SetUTCClock, is
  // converted to local time.
  return gLocalClock ? gLocalClock() : UTCToLocal(gUTCClock());
}

TDate Date() {
  return DateOf(Now());
}

// Straight from the clock: through local time the repeated autumn hour would come out an hour early.
TDateTime NowUTC() {
  return gLocalClock ? LocalToUTC(gLocalClock()) : gUTCClock();
}

void SetClock(TClockFunction localNow) {
  gLocalClock = localNow;
  // Clearing the local clock also drops any UTC test clock, so both return to the system.
  if (!localNow) gUTCClock = &SystemNowUTC;
}

void SetUTCClock(TClockFunction utcNow) {
  gLocalClock = nullptr;
  // A UTC clock replaces any local one, so Now and NowUTC both derive from it.
  gUTCClock = utcNow ? utcNow : &SystemNowUTC;
}

TDateTime UnixToDateTime(int64_t seconds) {
  return TDateTime(static_cast<double>(kUnixDateDelta) + static_cast<double>(seconds) / 86400.0);
}

int64_t DateTimeToUnix(TDateTime value) {
  // Rounded to the nearest whole second.
  return std::llround((value.Value - static_cast<double>(kUnixDateDelta)) * 86400.0);
}

TDateTime LocalToUTC(TDateTime local) {
  const TDateParts d = DecodeDate(local);
  const TTimeParts t = DecodeTime(local);
  std::tm tm{};
  tm.tm_year = d.Year - 1900;
  tm.tm_mon = d.Month - 1;
  tm.tm_mday = d.Day;
  tm.tm_hour = t.Hour;
  tm.tm_min = t.Minute;
  tm.tm_sec = t.Second;
  // mktime's own guess (tm_isdst -1) in the repeated autumn hour depends on its previous calls: read the
  // wall time as summer time, then as standard time, and take the first that names it (the earlier
  // moment). A time in the spring gap names none and is moved on as mktime moves it.
  std::time_t utc = -1;
  for (int isdst : {1, 0}) {
    std::tm probe = tm;
    probe.tm_isdst = isdst;
    const std::time_t candidate = std::mktime(&probe);
    std::tm back{};
    if (candidate != -1 && localtime_r(&candidate, &back) && back.tm_year == tm.tm_year &&
        back.tm_mon == tm.tm_mon && back.tm_mday == tm.tm_mday && back.tm_hour == tm.tm_hour &&
        back.tm_min == tm.tm_min && back.tm_sec == tm.tm_sec) {
      utc = candidate;
      break;
    }
  }
  // Neither reading named the wall time (the spring gap or a failed mktime), so mktime normalises
  // it with its own daylight-saving guess.
  if (utc == -1) {
    tm.tm_isdst = -1;
    utc = std::mktime(&tm);
  }
  // mktime works in whole seconds, so the milliseconds from DecodeTime are added back.
  return TDateTime(UnixToDateTime(utc).Value + t.MilliSecond / kMsPerDay);
}

TDateTime UTCToLocal(TDateTime utc) {
  const int64_t ms = std::llround((utc.Value - static_cast<double>(kUnixDateDelta)) * kMsPerDay);
  // Floor division, so a moment before 1970 with a millisecond part takes the earlier second: ms
  // -1500 gives seconds -2 and rest 500.
  const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
  std::tm tm{};
  localtime_r(&seconds, &tm);
  const int rest = static_cast<int>(ms - static_cast<int64_t>(seconds) * 1000);
  // EncodeDateTime throws if localtime_r yields a year outside 1..9999.
  return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, rest);
}

}  // namespace platform::types
