#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform.types.datetime.h"

// Calendar periods, period chunks and the fixed-position date picture. Dates without a time of day
// are at midnight; the ADate forms keep ADate's time of day.
class TqevDateTime {
public:
  using TDateTime = platform::types::TDateTime;

  static TDateTime StartOfTheYear(int AYear);
  static TDateTime EndOfTheYear(int AYear);
  static TDateTime StartOfTheMonth(int AYear, int AMonth);
  static TDateTime EndOfTheMonth(int AYear, int AMonth);

  static TDateTime StartOfTheQuarter(int AYear, int ANumberOfQuarter);
  static TDateTime EndOfTheQuarter(int AYear, int ANumberOfQuarter);
  static TDateTime StartOfTheQuarter(TDateTime ADate);
  static TDateTime EndOfTheQuarter(TDateTime ADate);
  static TDateTime StartOfTheQuarter(TDateTime ADate, int ANumberOfQuarter);
  static TDateTime EndOfTheQuarter(TDateTime ADate, int ANumberOfQuarter);

  static TDateTime StartOfTheHalfYear(TDateTime ADate);
  static TDateTime EndOfTheHalfYear(TDateTime ADate);
  static TDateTime StartOfTheHalfYear(TDateTime ADate, int ANumberOfHalfYear);
  static TDateTime EndOfTheHalfYear(TDateTime ADate, int ANumberOfHalfYear);

  static int QuarterOf(TDateTime ADate);
  static int HalfYearOf(TDateTime ADate);
  static TDateTime IncQuarter(TDateTime ADate, int ANumberOfQuarter);
  static TDateTime IncHalfYear(TDateTime ADate, int ANumberHalfYear);

  // True for exactly the value that stands for a missing date.
  static bool IsNull(TDateTime ADate);

  // The start dates of consecutive chunks of ASplitDay days covering the period; ASplitDay must be
  // at least 1 (EArgumentOutOfRangeException otherwise).
  static std::vector<TDateTime> SplitDates(TDateTime ABeginDate, TDateTime AEndDate, int ASplitDay);

  // Fields are read where their picture (YYYY or YY, MM, DD, HH, NN, SS, ZZZ) stands in AFormat;
  // text and picture must have the same length. Never raises.
  static bool TryConvertStrToDateTime(std::string_view ASt, std::string_view AFormat, TDateTime& AValue);
  // EConvertError "\"<text>\" is not a valid date and time." when the text does not fit.
  static TDateTime ConvertStrToDateTime(std::string_view ASt, std::string_view AFormat);
};
