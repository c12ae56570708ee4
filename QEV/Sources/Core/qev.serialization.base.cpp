#include "qev.serialization.base.h"

#include "platform.text.format.h"
#include "platform.types.datetime.h"
#include "platform.types.datetimeformat.h"

#include <cmath>
#include <optional>

using namespace platform::types;

namespace {

std::optional<platform::text::TFormatSettings>& SerializationSettingsSlot() {
  static std::optional<platform::text::TFormatSettings> settings;
  return settings;
}

platform::text::TFormatSettings MakeSerializationFormatSettings() {
  platform::text::TFormatSettings s = platform::text::FormatSettings();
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

// 0001-01-01 in days since 1899-12-30.
constexpr double FirstDayOfYearOne = -693593.0;

bool BeforeYearOne(double value) { return !(value >= FirstDayOfYearOne); }  // NaN included

bool IsMidnight(double value) {
  const TTimeParts t = DecodeTime(value);
  return t.Hour == 0 && t.Minute == 0 && t.Second == 0 && t.MilliSecond == 0;
}

}  // namespace

void InitializeSerializationBase() { SerializationSettingsSlot() = MakeSerializationFormatSettings(); }
void FinalizeSerializationBase() { SerializationSettingsSlot().reset(); }

const platform::text::TFormatSettings& SerializationFormatSettings() {
  auto& slot = SerializationSettingsSlot();
  if (!slot) slot = MakeSerializationFormatSettings();  // a caller that runs before the module's start-up
  return *slot;
}

std::string SerializedDateText(double value) {
  if (BeforeYearOne(value)) return "0000-00-00";
  return FormatDateTime("yyyy\"-\"mm\"-\"dd", value, SerializationFormatSettings());
}

std::string SerializedTimeText(double value) {
  if (BeforeYearOne(value)) return "00:00:00";
  return FormatDateTime("hh\":\"nn\":\"ss", value, SerializationFormatSettings());
}

std::string SerializedDateTimeText(double value) {
  if (BeforeYearOne(value) || IsMidnight(value)) return SerializedDateText(value);
  return SerializedDateText(value) + " " + SerializedTimeText(value);
}

std::string SerializedFloatText(double value) { return platform::text::FloatToStrGeneral(value, 15, '.'); }

std::string SerializedCurrencyText(Currency value) { return value.ToString('.'); }

double DeserializedDate(std::string_view text) {
  TDate result;
  return TryStrToDate(text, result, SerializationFormatSettings()) ? result.Value : NoDateValue;
}

double DeserializedTime(std::string_view text) {
  TTime result;
  return TryStrToTime(text, result, SerializationFormatSettings()) ? result.Value : NoDateValue;
}

double DeserializedDateTime(std::string_view text) {
  TDateTime result;
  return TryStrToDateTime(text, result, SerializationFormatSettings()) ? result.Value : NoDateValue;
}
