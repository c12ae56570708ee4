#pragma once

#include "Qev.Core.h"
#include "platform.text.formatsettings.h"
#include "platform.types.currency.h"

#include <string>
#include <string_view>

TLY_DECLARE_EXCEPTION(EQEVSerializationException, EQEVException);
TLY_DECLARE_EXCEPTION(EQEVSerializationSupportedException, EQEVSerializationException);

// The messages of the serializer. The first is a literal of the code, the others resource strings.
inline constexpr const char* SerializationDataTypeNotSupported = "Data type \"%s\" not supported! (%s)";
inline constexpr const char* SAttributeNotFoundInDeserialization = "Attribute \"%s\" not found in \"%s\" deserialization!";
inline constexpr const char* SOnlyJsonObjectHaveAttribute = "Only json object have with attribute!";

// The user's settings with "-" and ":" separators, "yyyy-mm-dd" dates and "." decimals, so that documents
// do not depend on the locale. Set up by InitializeSerializationBase.
const platform::text::TFormatSettings& SerializationFormatSettings();
void InitializeSerializationBase();
void FinalizeSerializationBase();

// The text forms of scalar members in a document.
// A date before the year 1 (the no-date value included) is "0000-00-00", its time "00:00:00".
std::string SerializedDateText(double value);
std::string SerializedTimeText(double value);
// "yyyy-mm-dd hh:mm:ss", the date alone at exactly midnight.
std::string SerializedDateTimeText(double value);
// General form, 15 significant digits, "." as decimal point: 1234.5, 12, 0.1, 1.5E-6, 1E20.
std::string SerializedFloatText(double value);
// The exact decimal text of the amount: 1234.5, 12, 0.0001.
std::string SerializedCurrencyText(platform::types::Currency value);

// Reading dates: year-month-day with "-" (2024-03-05, 2024-3-5); times "hh:mm" or "hh:mm:ss";
// date-times a date, or a date, a blank and a time. A text that does not read gives the no-date value.
double DeserializedDate(std::string_view text);
double DeserializedTime(std::string_view text);
double DeserializedDateTime(std::string_view text);
