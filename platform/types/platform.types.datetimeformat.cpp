/*
 * Formats day-number values with format strings made of letter runs and reads dates and times
 * back, using the regional settings in TFormatSettings. FormatInto decodes the value once, then
 * walks the format and emits text for each specifier run. The d, t and c specifiers recurse into
 * the settings' own formats, limited to two levels so that a format naming itself cannot loop.
 * Parsing is loose: Numbers pulls the digit groups out of the text, the short date format only
 * supplies the order of year, month and day, and TryEncodeDate or TryEncodeTime does the final
 * check. The Str forms wrap the Try forms and throw EConvertError.
 */
#include "platform.types.datetimeformat.h"

#include <cctype>
#include <cmath>
#include <vector>

#include "platform.rtl.exceptions.h"

namespace platform::types {

using platform::text::TFormatSettings;

namespace {

// Zero-pads to width but never shortens: Num(7, 2) gives "07" and Num(2024, 2) stays "2024".
std::string Num(int value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The length of the run of the same letter at i, ignoring case: in "yyyy/mm" at 0 it is 4.
size_t Run(std::string_view f, size_t i) {
  size_t n = 1;
  while (i + n < f.size() && Lower(f[i + n]) == Lower(f[i])) ++n;
  return n;
}

// what must be lower case, since only the format side is lowered.
bool StartsWithNoCase(std::string_view f, size_t i, std::string_view what) {
  if (i + what.size() > f.size()) return false;
  for (size_t k = 0; k < what.size(); ++k)
    if (Lower(f[i + k]) != what[k]) return false;
  return true;
}

void FormatInto(std::string& out, std::string_view f, double value, const TFormatSettings& s, int depth) {
  const TDateParts d = DecodeDate(value);
  const TTimeParts t = DecodeTime(value);
  // Set by h and cleared by date letters, n and s, so m right after an hour prints minutes;
  // separators and other characters leave it set, which is what makes "hh:mm" print minutes.
  bool afterHour = false;
  // Whether the time is printed with a 12-hour clock: any am/pm specifier in the format.
  const bool twelve = [&] {
    for (size_t k = 0; k < f.size(); ++k)
      if (StartsWithNoCase(f, k, "am/pm") || StartsWithNoCase(f, k, "a/p") || StartsWithNoCase(f, k, "ampm"))
        return true;
    return false;
  }();
  for (size_t i = 0; i < f.size();) {
    const char c = f[i];
    const char lc = Lower(c);
    // Quoted literal, copied without its quotes; an unclosed quote takes the rest of the format.
    if (c == '"' || c == '\'') {
      const size_t end = f.find(c, i + 1);
      const size_t stop = end == std::string_view::npos ? f.size() : end;
      out.append(f.substr(i + 1, stop - i - 1));
      i = stop == f.size() ? stop : stop + 1;
      continue;
    }
    // The markers are checked before the letter switch, so their 'm' is never read as a month or
    // minute.
    if (StartsWithNoCase(f, i, "am/pm")) {
      out += t.Hour < 12 ? "am" : "pm";
      i += 5;
      continue;
    }
    if (StartsWithNoCase(f, i, "a/p")) {
      out += t.Hour < 12 ? "a" : "p";
      i += 3;
      continue;
    }
    if (StartsWithNoCase(f, i, "ampm")) {
      // ampm uses the regional strings; the other two markers are fixed text.
      out += t.Hour < 12 ? s.TimeAMString : s.TimePMString;
      i += 4;
      continue;
    }
    const size_t n = Run(f, i);
    switch (lc) {
      case 'y':
        // One or two y give the year modulo 100 and three or more the full year padded to four:
        // 2024 gives "24" or "2024".
        out += n <= 2 ? Num(d.Year % 100, 2) : Num(d.Year, 4);
        i += n;
        afterHour = false;
        break;
      case 'm':
        // m or mm after an hour is minutes; otherwise 1 or 2 m give the month number, 3 the short
        // name and 4 or more the long name. At most four letters are consumed, so "mmmmm" leaves
        // one m to be read again as a month number.
        if (afterHour && n <= 2) {
          out += Num(t.Minute, static_cast<int>(n));
        } else if (n == 1 || n == 2) {
          out += Num(d.Month, static_cast<int>(n));
        } else if (d.Month >= 1) {
          out += n == 3 ? s.ShortMonthNames[static_cast<size_t>(d.Month - 1)]
                        : s.LongMonthNames[static_cast<size_t>(d.Month - 1)];
        }
        i += n > 4 ? 4 : n;
        afterHour = false;
        break;
      case 'd': {
        // Runs longer than six letters are split: six are consumed here and the rest is matched
        // again.
        const size_t take = n > 6 ? 6 : n;
        if (take <= 2)
          out += Num(d.Day, static_cast<int>(take));
        else if (take == 3)
          out += s.ShortDayNames[static_cast<size_t>(DayOfWeek(value) - 1)];
        else if (take == 4)
          out += s.LongDayNames[static_cast<size_t>(DayOfWeek(value) - 1)];
        else if (depth < 2)
          FormatInto(out, take == 5 ? s.ShortDateFormat : s.LongDateFormat, value, s, depth + 1);
        i += take;
        afterHour = false;
        break;
      }
      case 'h': {
        int hour = t.Hour;
        // With any marker anywhere in the format, hours run 1..12: 0 prints 12 and 13 prints 1.
        if (twelve) {
          hour %= 12;
          if (hour == 0) hour = 12;
        }
        out += Num(hour, n >= 2 ? 2 : 1);
        // h and hh consume at most two letters; a longer run starts another hour field.
        i += n > 2 ? 2 : n;
        afterHour = true;
        break;
      }
      case 'n':
        out += Num(t.Minute, n >= 2 ? 2 : 1);
        i += n > 2 ? 2 : n;
        afterHour = false;
        break;
      case 's':
        out += Num(t.Second, n >= 2 ? 2 : 1);
        i += n > 2 ? 2 : n;
        afterHour = false;
        break;
      case 'z':
        // z prints the milliseconds unpadded, and zzz or longer pads them to three digits.
        out += Num(t.MilliSecond, n >= 3 ? 3 : 1);
        i += n >= 3 ? 3 : n;
        break;
      case 't':
        // t expands the short time format and tt the long; past depth 2 nothing is printed but the
        // letters are still consumed.
        if (depth < 2) FormatInto(out, n >= 2 ? s.LongTimeFormat : s.ShortTimeFormat, value, s, depth + 1);
        i += n >= 2 ? 2 : 1;
        break;
      case 'c':
        if (depth < 2) {
          FormatInto(out, s.ShortDateFormat, value, s, depth + 1);
          // c adds the long time only when the value is not exactly midnight.
          if (t.Hour || t.Minute || t.Second || t.MilliSecond) {
            out += ' ';
            FormatInto(out, s.LongTimeFormat, value, s, depth + 1);
          }
        }
        i += 1;
        break;
      case '/':
        out += s.DateSeparator;
        ++i;
        break;
      case ':':
        out += s.TimeSeparator;
        ++i;
        break;
      // Any other character, including letters with no meaning, is copied unchanged.
      default:
        out += c;
        ++i;
    }
  }
}

// A digit group and how many digits it had, so a two-digit year can be told from a four-digit one.
struct TNumber {
  int Value = 0;
  size_t Digits = 0;
};

// The numbers of a text, in order, where any run of non-digits separates them.
std::vector<TNumber> Numbers(std::string_view text, size_t maxDigits) {
  std::vector<TNumber> result;
  for (size_t i = 0; i < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    size_t j = i;
    int value = 0;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      // A group longer than maxDigits rejects the whole text with an empty list, which every
      // caller treats as failure.
      if (j - i >= maxDigits) return {};
      value = value * 10 + (text[j] - '0');
      ++j;
    }
    result.push_back({value, j - i});
    i = j;
  }
  return result;
}

// Only digits, blanks and the given separators may appear, so month names or am/pm text make
// parsing fail.
bool OnlyAllowed(std::string_view text, std::string_view allowed) {
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != ' ' && allowed.find(c) == std::string_view::npos)
      return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::string FormatDateTime(std::string_view format, double value, const TFormatSettings& settings) {
  std::string out;
  // An empty format means "c": the short date, plus the long time unless the value is midnight.
  FormatInto(out, format.empty() ? std::string_view("c") : format, value, settings, 0);
  return out;
}

std::string DateToStr(double value, const TFormatSettings& settings) {
  return FormatDateTime(settings.ShortDateFormat, value, settings);
}

std::string TimeToStr(double value, const TFormatSettings& settings) {
  return FormatDateTime(settings.LongTimeFormat, value, settings);
}

std::string DateTimeToStr(double value, const TFormatSettings& settings) {
  return FormatDateTime("c", value, settings);
}

bool TryStrToDate(std::string_view text, TDate& result, const TFormatSettings& settings) {
  text = Trim(text);
  // Besides digits and blanks only the date separator may appear, and groups are capped at four
  // digits.
  if (text.empty() || !OnlyAllowed(text, std::string(1, settings.DateSeparator))) return false;
  const std::vector<TNumber> parts = Numbers(text, 4);
  // The order of year, month and day in the short date format.
  std::string order;
  // The first occurrence of each letter decides the order: "dd/mm/yyyy" gives "dmy"; a format
  // missing one of them falls back to "ymd".
  for (char c : settings.ShortDateFormat) {
    const char l = Lower(c);
    if ((l == 'y' || l == 'm' || l == 'd') && order.find(l) == std::string::npos) order += l;
  }
  if (order.size() != 3) order = "ymd";
  int year = 0, month = 0, day = 0;
  // Today comes from Now, so a test clock set through SetClock or SetUTCClock decides the century
  // and the default year.
  const TDateParts today = DecodeDate(Date());
  if (parts.size() == 3) {
    for (size_t k = 0; k < 3; ++k) (order[k] == 'y' ? year : order[k] == 'm' ? month : day) = parts[k].Value;
    // A year written with one or two digits takes the century that puts it nearest to now.
    if (parts[order.find('y')].Digits <= 2) {
      const int century = today.Year - today.Year % 100;
      year += century;
      // With today in 2024, "30" gives 2030, while "80" gives 2080, which is past 2074 and so
      // becomes 1980.
      if (year > today.Year + 50)
        year -= 100;
      else if (year < today.Year - 50)
        year += 100;
    }
  } else if (parts.size() == 2) {
    // Month and day in this year.
    year = today.Year;
    // With two groups the year is dropped from the order and the rest is read as month and day:
    // with "dmy", "5/3" gives day 5 of month 3 in the current year.
    const size_t y = order.find('y');
    std::string md = order;
    md.erase(y, 1);
    for (size_t k = 0; k < 2; ++k) (md[k] == 'm' ? month : day) = parts[k].Value;
  } else {
    return false;
  }
  // Range checks, such as month 13 or 31 February, happen only here.
  return TryEncodeDate(year, month, day, result);
}

bool TryStrToTime(std::string_view text, TTime& result, const TFormatSettings& settings) {
  text = Trim(text);
  // Besides the time separator a '.' is allowed, so "12:30:15.250" reads 250 milliseconds as the
  // fourth group.
  if (text.empty() || !OnlyAllowed(text, std::string(1, settings.TimeSeparator) + ".")) return false;
  const std::vector<TNumber> parts = Numbers(text, 3);
  // One to four groups of at most three digits: the hour, then minute, second and millisecond,
  // which default to 0.
  if (parts.empty() || parts.size() > 4) return false;
  const int h = parts[0].Value;
  const int m = parts.size() > 1 ? parts[1].Value : 0;
  const int sec = parts.size() > 2 ? parts[2].Value : 0;
  const int ms = parts.size() > 3 ? parts[3].Value : 0;
  return TryEncodeTime(h, m, sec, ms, result);
}

bool TryStrToDateTime(std::string_view text, TDateTime& result, const TFormatSettings& settings) {
  text = Trim(text);
  // The time begins at the first part that holds the time separator.
  const size_t colon = text.find(settings.TimeSeparator);
  // With no time separator the whole text is read as a date at midnight.
  if (colon == std::string_view::npos) {
    TDate d;
    if (!TryStrToDate(text, d, settings)) return false;
    result = TDateTime(d.Value);
    return true;
  }
  // The date ends at the last blank before the first time separator; with no such blank the whole
  // text is a time.
  size_t start = text.rfind(' ', colon);
  if (start == std::string_view::npos) {
    TTime t;
    if (!TryStrToTime(text, t, settings)) return false;
    result = TDateTime(t.Value);
    return true;
  }
  TDate d;
  TTime t;
  if (!TryStrToDate(text.substr(0, start), d, settings) || !TryStrToTime(text.substr(start + 1), t, settings))
    return false;
  // For dates before the epoch the time is subtracted, keeping the calendar's negative-value
  // convention.
  result = TDateTime(d.Value < 0 ? d.Value - t.Value : d.Value + t.Value);
  return true;
}

TDate StrToDate(std::string_view text, const TFormatSettings& settings) {
  TDate d;
  if (!TryStrToDate(text, d, settings))
    throw platform::rtl::EConvertError("'" + std::string(text) + "' is not a valid date");
  return d;
}

TTime StrToTime(std::string_view text, const TFormatSettings& settings) {
  TTime t;
  if (!TryStrToTime(text, t, settings))
    throw platform::rtl::EConvertError("'" + std::string(text) + "' is not a valid time");
  return t;
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings) {
  TDateTime dt;
  if (!TryStrToDateTime(text, dt, settings))
    throw platform::rtl::EConvertError("'" + std::string(text) + "' is not a valid date and time");
  return dt;
}

}  // namespace platform::types
