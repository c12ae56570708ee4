#pragma once

#include <string>
#include <string_view>

#include "platform.text.formatsettings.h"
#include "platform.types.datetime.h"

namespace platform::types {

// Delphi's FormatDateTime: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after an hour),
// yy yyyy, h hh, n nn, s ss, z zzz, t tt, c, am/pm a/p ampm, "/" and ":" as the regional separators,
// quoted literals. Letters are matched without regard to case.
std::string FormatDateTime(
    std::string_view format, double value,
    const platform::text::TFormatSettings& settings = platform::text::FormatSettings());

// The regional short date, the long time, and both (no time part when it is midnight).
std::string DateToStr(double value,
                      const platform::text::TFormatSettings& settings = platform::text::FormatSettings());
std::string TimeToStr(double value,
                      const platform::text::TFormatSettings& settings = platform::text::FormatSettings());
std::string DateTimeToStr(double value,
                          const platform::text::TFormatSettings& settings = platform::text::FormatSettings());

// Reads a date in the order of the regional short date (year, month, day as that format orders them),
// separated by the date separator; blanks around the parts are allowed. Two-digit years take the
// century window of the original (within 50 years of now).
bool TryStrToDate(std::string_view text, TDate& result,
                  const platform::text::TFormatSettings& settings = platform::text::FormatSettings());
bool TryStrToTime(std::string_view text, TTime& result,
                  const platform::text::TFormatSettings& settings = platform::text::FormatSettings());
bool TryStrToDateTime(std::string_view text, TDateTime& result,
                      const platform::text::TFormatSettings& settings = platform::text::FormatSettings());
// The raising forms: EConvertError "'%s' is not a valid date" / "... time" / "... date and time".
TDate StrToDate(std::string_view text,
                const platform::text::TFormatSettings& settings = platform::text::FormatSettings());
TTime StrToTime(std::string_view text,
                const platform::text::TFormatSettings& settings = platform::text::FormatSettings());
TDateTime StrToDateTime(std::string_view text,
                        const platform::text::TFormatSettings& settings = platform::text::FormatSettings());

}  // namespace platform::types
