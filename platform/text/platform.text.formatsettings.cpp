/*
 * Builds the regional settings objects: a fixed set with "." decimals and English names, the one
 * process-wide mutable instance, and an ISO-style variant derived from whatever that instance
 * currently holds.
 */
#include "platform.text.formatsettings.h"

namespace platform::text {

TFormatSettings TFormatSettings::Invariant() {
  return TFormatSettings{
      .DecimalSeparator = '.',
      .ThousandSeparator = ",",
      .DateSeparator = '/',
      .TimeSeparator = ':',
      .ShortDateFormat = "MM/dd/yyyy",
      .LongDateFormat = "dddd, dd MMMMM yyyy",
      .ShortTimeFormat = "hh:nn",
      .LongTimeFormat = "hh:nn:ss",
      .TimeAMString = "AM",
      .TimePMString = "PM",
      .CurrencyString = "\u00A4",
      .CurrencyFormat = 0,
      .NegCurrFormat = 0,
      .CurrencyDecimals = 2,
      .ListSeparator = ',',
      .ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
      .LongMonthNames = {"January", "February", "March", "April", "May", "June", "July", "August",
                         "September", "October", "November", "December"},
      .ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
      .LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
  };
}

TFormatSettings IsoDateFormatSettings() {
  // Starts from a copy of the process-wide object, so names, currency and list separator follow
  // what was set there; only the separators and the date and time patterns below are overridden.
  TFormatSettings s = FormatSettings();
  s.DateSeparator = '-';
  s.TimeSeparator = ':';
  s.ShortDateFormat = "yyyy-mm-dd";
  s.LongDateFormat = "yyyy-mm-dd hh:mm:ss";
  s.ShortTimeFormat = "hh:mm";
  s.LongTimeFormat = "hh:mm:ss";
  s.ThousandSeparator = " ";
  s.DecimalSeparator = '.';
  return s;
}

TFormatSettings& FormatSettings() {
  // Default-constructed, so it starts with the Hungarian defaults; callers get a reference, and
  // any change one makes is seen by every later caller.
  static TFormatSettings settings;
  return settings;
}

}  // namespace platform::text
