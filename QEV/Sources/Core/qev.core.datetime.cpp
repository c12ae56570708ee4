/*
 * Calendar helpers over the platform's TDateTime: start and end of years, months, quarters and
 * half-years, quarter and half-year steps, splitting a range into fixed-size chunks, and parsing
 * text against a fixed-width picture format. The overloads taking only numbers build dates with
 * EncodeDate, while those taking a date keep its time of day through OnDayWithTime. Quarter n
 * spans months 3n-2 to 3n, half-year n months 6n-5 to 6n. ConvertStrToDateTime raises
 * EConvertError where TryConvertStrToDateTime returns false.
 */
#include "qev.core.datetime.h"

#include <cmath>

#include "platform.rtl.exceptions.h"
#include "platform.rtti.strconv.h"
#include "platform.text.casing.h"
#include "qev.core.guard.h"

using platform::types::DecodeDate;
using platform::types::DecodeTime;
using platform::types::EncodeDate;
using platform::types::TDateParts;
using platform::types::TTimeParts;
using TDateTime = TqevDateTime::TDateTime;

namespace {

// The given day with the time of day of `timeOf`.
TDateTime OnDayWithTime(int year, int month, int day, TDateTime timeOf) {
  const TTimeParts t = DecodeTime(timeOf);
  return platform::types::EncodeDateTime(year, month, day, t.Hour, t.Minute, t.Second, t.MilliSecond);
}

// Day 1 of month in ADate's year, at ADate's time of day.
TDateTime FirstDayOfMonthKeepingTime(TDateTime ADate, int month) {
  return OnDayWithTime(DecodeDate(ADate).Year, month, 1, ADate);
}

TDateTime LastDayOfMonthKeepingTime(TDateTime ADate, int month) {
  const int year = DecodeDate(ADate).Year;
  return OnDayWithTime(year, month, platform::types::DaysInAMonth(year, month), ADate);
}

TDateTime IncMonthKeepingTime(TDateTime ADate, int months) {
  // IncMonth picks the target day; the time of day is then taken again from ADate, whatever
  // IncMonth does with it.
  const TDateParts d = DecodeDate(platform::types::IncMonth(ADate, months));
  return OnDayWithTime(d.Year, d.Month, d.Day, ADate);
}

// Cuts every byte up to and including space from both ends; the unsigned cast keeps bytes above
// 127, which may be negative as char, from being cut.
std::string Trimmed(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return std::string(text.substr(begin, end - begin));
}

// The field under `picture` in `format`, or `fallback` when the picture does not occur.
bool ReadField(const std::string& text, const std::string& format, std::string_view picture, int fallback,
               int& value) {
  // Only the first occurrence of the picture counts: format "DD.MM.YYYY" with text "05.03.2024"
  // reads "03" for MM at position 3.
  const std::size_t at = format.find(picture);
  if (at == std::string::npos) {
    value = fallback;
    return true;
  }
  int32_t parsed = 0;
  if (!platform::rtti::TryStrToInt(std::string_view(text).substr(at, picture.size()), parsed)) return false;
  value = parsed;
  return true;
}

}  // namespace

TDateTime TqevDateTime::StartOfTheYear(int AYear) {
  return EncodeDate(AYear, 1, 1);
}
TDateTime TqevDateTime::EndOfTheYear(int AYear) {
  return EncodeDate(AYear, 12, 31);
}
TDateTime TqevDateTime::StartOfTheMonth(int AYear, int AMonth) {
  return EncodeDate(AYear, AMonth, 1);
}
TDateTime TqevDateTime::EndOfTheMonth(int AYear, int AMonth) {
  return EncodeDate(AYear, AMonth, platform::types::DaysInAMonth(AYear, AMonth));
}

TDateTime TqevDateTime::StartOfTheQuarter(int AYear, int ANumberOfQuarter) {
  // Quarter 1 starts in month 1, quarter 4 in month 10.
  return StartOfTheMonth(AYear, 3 * ANumberOfQuarter - 2);
}
TDateTime TqevDateTime::EndOfTheQuarter(int AYear, int ANumberOfQuarter) {
  return EndOfTheMonth(AYear, 3 * ANumberOfQuarter);
}
TDateTime TqevDateTime::StartOfTheQuarter(TDateTime ADate) {
  return StartOfTheQuarter(ADate, QuarterOf(ADate));
}
TDateTime TqevDateTime::EndOfTheQuarter(TDateTime ADate) {
  return EndOfTheQuarter(ADate, QuarterOf(ADate));
}
TDateTime TqevDateTime::StartOfTheQuarter(TDateTime ADate, int ANumberOfQuarter) {
  return FirstDayOfMonthKeepingTime(ADate, 3 * ANumberOfQuarter - 2);
}
TDateTime TqevDateTime::EndOfTheQuarter(TDateTime ADate, int ANumberOfQuarter) {
  // For example, 10 May 2023 14:30 with quarter 2 ends on 30 June 2023 14:30.
  return LastDayOfMonthKeepingTime(ADate, 3 * ANumberOfQuarter);
}

TDateTime TqevDateTime::StartOfTheHalfYear(TDateTime ADate) {
  return StartOfTheHalfYear(ADate, HalfYearOf(ADate));
}
TDateTime TqevDateTime::EndOfTheHalfYear(TDateTime ADate) {
  return EndOfTheHalfYear(ADate, HalfYearOf(ADate));
}
TDateTime TqevDateTime::StartOfTheHalfYear(TDateTime ADate, int ANumberOfHalfYear) {
  return FirstDayOfMonthKeepingTime(ADate, 6 * ANumberOfHalfYear - 5);
}
TDateTime TqevDateTime::EndOfTheHalfYear(TDateTime ADate, int ANumberOfHalfYear) {
  return LastDayOfMonthKeepingTime(ADate, 6 * ANumberOfHalfYear);
}

int TqevDateTime::QuarterOf(TDateTime ADate) {
  // Months 1 to 3 give 1, so May gives (5 - 1) / 3 + 1 = 2.
  return (DecodeDate(ADate).Month - 1) / 3 + 1;
}
int TqevDateTime::HalfYearOf(TDateTime ADate) {
  return (DecodeDate(ADate).Month - 1) / 6 + 1;
}

TDateTime TqevDateTime::IncQuarter(TDateTime ADate, int ANumberOfQuarter) {
  // A negative count moves back: -1 goes back three months.
  return IncMonthKeepingTime(ADate, 3 * ANumberOfQuarter);
}
TDateTime TqevDateTime::IncHalfYear(TDateTime ADate, int ANumberHalfYear) {
  return IncMonthKeepingTime(ADate, 6 * ANumberHalfYear);
}

bool TqevDateTime::IsNull(TDateTime ADate) {
  return platform::types::IsNoDate(ADate);
}

std::vector<TDateTime> TqevDateTime::SplitDates(TDateTime ABeginDate, TDateTime AEndDate, int ASplitDay) {
  if (ASplitDay < 1) RaiseArgumentOutOfRangeException("ASplitDay");
  // Whole days between the two, with half a millisecond of slack against rounding.
  constexpr double kHalfMilliSecond = 0.5 / 86400000.0;
  // fabs makes the count independent of which date comes first, but steps always go forward from
  // ABeginDate.
  const double span = std::fabs(static_cast<double>(AEndDate) - static_cast<double>(ABeginDate));
  // Example: 1 to 10 January with ASplitDay 3 gives span 9, so 10 days and ceil(10 / 3) = 4
  // chunks, starting on 1, 4, 7 and 10 January.
  const int64_t days = static_cast<int64_t>(std::trunc(span + kHalfMilliSecond)) + 1;
  const int64_t chunks = (days + ASplitDay - 1) / ASplitDay;
  std::vector<TDateTime> result;
  result.reserve(static_cast<std::size_t>(chunks));
  TDateTime current = ABeginDate;
  for (int64_t i = 0; i < chunks; ++i) {
    result.push_back(current);
    // Whole days are added, so each start keeps ABeginDate's time of day.
    current = TDateTime(static_cast<double>(current) + ASplitDay);
  }
  return result;
}

bool TqevDateTime::TryConvertStrToDateTime(std::string_view ASt, std::string_view AFormat,
                                           TDateTime& AValue) {
  const std::string text = Trimmed(ASt);
  const std::string format = platform::text::UpperCase(AFormat);
  // Each field is read at its picture's position in the format, so text and format must have equal
  // length after trimming; upper-casing lets "dd.mm.yyyy" work too.
  if (text.size() != format.size()) return false;
  int year, month, day, hour, minute, second, milliSecond;
  // A missing picture takes its fallback: format "YYYY" with text "2024" gives 30 December 2024,
  // 00:00.
  if (!ReadField(text, format, "YYYY", 0, year) || !ReadField(text, format, "MM", 12, month) ||
      !ReadField(text, format, "DD", 30, day) || !ReadField(text, format, "HH", 0, hour) ||
      !ReadField(text, format, "NN", 0, minute) || !ReadField(text, format, "SS", 0, second) ||
      !ReadField(text, format, "ZZZ", 0, milliSecond))
    return false;
  if (year == 0) {
    // "YY" is also found inside "YYYY", so a text year of "0000" is read again from its first two
    // digits; with neither picture the year stays 1899.
    if (!ReadField(text, format, "YY", 1899, year)) return false;
    // A two-digit year belongs to the current century.
    if (year < 1899) year += DecodeDate(platform::types::Now()).Year / 100 * 100;
  }
  platform::types::TDate date;
  platform::types::TTime time;
  // Both parts are checked first, so an impossible field such as day 31 in month 4 returns false.
  if (!platform::types::TryEncodeDate(year, month, day, date) ||
      !platform::types::TryEncodeTime(hour, minute, second, milliSecond, time))
    return false;
  AValue = platform::types::EncodeDateTime(year, month, day, hour, minute, second, milliSecond);
  return true;
}

TDateTime TqevDateTime::ConvertStrToDateTime(std::string_view ASt, std::string_view AFormat) {
  TDateTime value;
  if (!TryConvertStrToDateTime(ASt, AFormat, value))
    throw platform::rtl::EConvertError("\"" + std::string(ASt) + "\" is not a valid date and time.");
  return value;
}
