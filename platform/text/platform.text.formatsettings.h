#pragma once

#include <array>
#include <string>

namespace platform::text {

// Regional settings. The program never reads the process locale: it uses one process-wide
// object with the Hungarian Windows defaults.
struct TFormatSettings {
  char DecimalSeparator = ',';
  std::string ThousandSeparator = "\u00A0";
  char DateSeparator = '.';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "yyyy. MM. dd.";
  std::string LongDateFormat = "yyyy. MMMM d.";
  std::string ShortTimeFormat = "H:mm";
  std::string LongTimeFormat = "H:mm:ss";
  std::string TimeAMString = "de.";
  std::string TimePMString = "du.";
  std::string CurrencyString = "Ft";
  int CurrencyFormat = 3;
  int NegCurrFormat = 8;
  int CurrencyDecimals = 2;
  char ListSeparator = ';';
  std::array<std::string, 12> ShortMonthNames{"jan.", "febr.", "márc.",  "ápr.", "máj.", "jún.",
                                              "júl.", "aug.",  "szept.", "okt.", "nov.", "dec."};
  std::array<std::string, 12> LongMonthNames{"január",     "február", "március",  "április",
                                             "május",      "június",  "július",   "augusztus",
                                             "szeptember", "október", "november", "december"};
  // Sunday first, as the original's tables are.
  std::array<std::string, 7> ShortDayNames{"V", "H", "K", "Sze", "Cs", "P", "Szo"};
  std::array<std::string, 7> LongDayNames{"vasárnap",  "hétfő",  "kedd",   "szerda",
                                          "csütörtök", "péntek", "szombat"};

  // The Hungarian defaults.
  static TFormatSettings Hungarian() { return TFormatSettings{}; }
  // "." decimals, no thousands separator, ISO-like dates: for texts that machines read.
  static TFormatSettings Invariant();
};

// The process-wide regional settings.
TFormatSettings& FormatSettings();

// The regional settings with "yyyy-mm-dd hh:mm:ss" dates, "." decimals and a blank as the thousands
// separator: the forms that the serializer and the SQL literals write.
TFormatSettings IsoDateFormatSettings();

}  // namespace platform::text
