/*
 * Converts TValue contents between runtime types through small converter objects kept in four
 * locked maps, keyed by exact types or by type kinds. Initialize fills the maps once, and
 * GetConverter searches them in a fixed order. The default converter uses whatever GetConverter
 * finds and otherwise falls back to the value's own cast; without Initialize nothing is found and
 * every conversion takes that cast. All ConvertTo and TryConvertTo forms funnel into DoConvertTo,
 * and the Try forms turn any exception into false. Nullable converters call back into the default
 * converter for the inner value, so they depend on the same registrations.
 */
#include "qev.core.valueconverters.h"

#include <cmath>
#include <limits>

#include "platform.rtti.colors.h"
#include "platform.text.casing.h"
#include "platform.text.format.h"
#include "platform.types.datetimeformat.h"
#include "qev.core.datetime.h"
#include "qev.core.guard.h"
#include "qev.core.rtti.h"

using platform::rtti::TRttiType;
using platform::rtti::TryTypeOf;
using platform::rtti::TTypeKind;
using platform::rtti::TTypeKinds;
using platform::rtti::TValue;
using platform::rtti::TypeOf;
using platform::text::TFormatSettings;
using platform::types::Currency;
namespace rtti = platform::rtti;

// ---- TValueConverter ----------------------------------------------------------------------------

TValue TValueConverter::ConvertTo(const TValue& value, const TRttiType* targetType) {
  // Passes an empty TValue as the parameter, so converters that read one (a picture or format
  // settings) take their defaults.
  return DoConvertTo(value, targetType, TValue());
}

TValue TValueConverter::ConvertTo(const TValue& value, const TRttiType* targetType, const TValue& parameter) {
  return DoConvertTo(value, targetType, parameter);
}

bool TValueConverter::TryConvertTo(const TValue& value, const TRttiType* targetType, TValue& targetValue) {
  // Forwards to the virtual four-argument form, so an override of that form, as in the default
  // converter, also serves this overload.
  return TryConvertTo(value, targetType, TValue(), targetValue);
}

bool TValueConverter::TryConvertTo(const TValue& value, const TRttiType* targetType, const TValue& parameter,
                                   TValue& targetValue) {
  // catch(...) swallows every exception, including ones from nested conversions, so false does not
  // say why; targetValue is assigned only after DoConvertTo returns, so on failure it keeps its
  // old content.
  try {
    targetValue = DoConvertTo(value, targetType, parameter);
    return true;
  } catch (...) {
    return false;
  }
}

namespace {

std::string TypeName(const TRttiType* type) {
  // Used only in error texts, so a value with no type information still yields a readable message.
  return type ? type->Name() : "<unknown>";
}

// Marked noreturn so a converter can end with this call instead of a return statement, as the
// string-to-integer converter does.
[[noreturn]] void RaiseTrying(const TValue& value, const TRttiType* target) {
  throw platform::rtl::EConvertError(
      platform::text::Format("Trying to convert %s to %s", {TypeName(value.TypeInfo()), TypeName(target)}));
}

template <typename T>
bool Is(const TRttiType* type) {
  // Matches by pointer identity with the registered type object; the null check stops a null type
  // from matching even if TryTypeOf<T>() yields null.
  return type && type == TryTypeOf<T>();
}

template <typename... Ts>
bool IsOneOf(const TRttiType* type) {
  // Fold over ||: true when type is exactly one of Ts, stopping at the first match.
  return (Is<Ts>(type) || ...);
}

// A text result in the target's string kind.
TValue ToText(const TRttiType* target, const std::string& text) {
  return TValue::FromText(target, text);
}

// Only a string-kind parameter counts as a picture; an empty or non-text parameter such as
// TFormatSettings returns false and leaves picture untouched, so callers use their default text
// form.
bool TextParameter(const TValue& parameter, std::string& picture) {
  if (parameter.IsEmpty() || !rtti::StringKinds.Contains(parameter.Kind())) return false;
  picture = parameter.AsString();
  return true;
}

// Returns a pointer into the parameter's own storage, valid only while that TValue lives; callers
// use it within the same call. A parameter that is not exactly TFormatSettings yields nullptr, and
// callers then use the global settings.
const TFormatSettings* SettingsParameter(const TValue& parameter) {
  if (parameter.IsEmpty() || !Is<TFormatSettings>(parameter.TypeInfo())) return nullptr;
  return static_cast<const TFormatSettings*>(parameter.GetReferenceToRawData());
}

// The float picture of the original's FormatFloat: "0" a digit always shown, "#" a digit shown when
// needed, "." the decimal separator, "," thousands grouping; other characters are copied.
std::string FormatFloatPicture(std::string_view picture, long double value, const TFormatSettings& settings) {
  // A ';' splits a positive section from a negative one. A negative value with a non-empty second
  // section uses it and drops its sign, so "0;(0)" formats -3 as "(3)"; a third section is cut
  // off. With "0;" or a non-negative value the first section is used, and the minus sign is added
  // further down.
  if (size_t sep = picture.find(';'); sep != std::string_view::npos) {
    if (value < 0 && sep + 1 < picture.size()) {
      picture = picture.substr(sep + 1);
      if (size_t next = picture.find(';'); next != std::string_view::npos) picture = picture.substr(0, next);
      value = -value;
    } else {
      picture = picture.substr(0, sep);
    }
  }
  // The digit picture runs from the first to the last of these characters; text before it is a
  // literal prefix and text after it a literal suffix, so "$#,##0.00 net" has prefix "$" and
  // suffix " net". A picture with none of them comes back unchanged.
  size_t first = picture.find_first_of("0#.,");
  size_t last = picture.find_last_of("0#.,");
  if (first == std::string_view::npos) return std::string(picture);
  std::string_view prefix = picture.substr(0, first), suffix = picture.substr(last + 1);
  std::string_view body = picture.substr(first, last - first + 1);
  size_t point = body.find('.');
  std::string_view integerPart = body.substr(0, point);
  // Zeros after the point set the decimals always shown and each '#' adds an optional one: ".0#"
  // gives minimum 1 and maximum 2.
  int minDecimals = 0, maxDecimals = 0;
  if (point != std::string_view::npos) {
    for (char c : body.substr(point + 1)) {
      if (c == '0')
        ++minDecimals, ++maxDecimals;
      else if (c == '#')
        ++maxDecimals;
    }
  }
  // Only '0' before the point forces leading zeros; '#' and ',' add none, and one ',' anywhere
  // there turns grouping on.
  int minIntegers = 0;
  for (char c : integerPart) minIntegers += c == '0';
  bool thousands = integerPart.find(',') != std::string_view::npos;
  // The value is rendered with the most decimals allowed and '.' as point, then trailing zeros are
  // trimmed down to the minimum. Trace "#,##0.00" with 1234.5: if the text is "1234.50", whole is
  // "1234", fraction "50" keeps both digits, grouping gives "1,234", and with ',' and '.' as
  // separators the result is "1,234.50".
  std::string text = platform::text::FloatToStrFixed(static_cast<double>(value), maxDecimals, '.');
  // The sign is taken off so padding and grouping see only digits; it is put back after them.
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  std::string whole = text.substr(0, text.find('.'));
  std::string fraction = text.find('.') == std::string::npos ? "" : text.substr(text.find('.') + 1);
  while (static_cast<int>(fraction.size()) > minDecimals && fraction.back() == '0') fraction.pop_back();
  // With no forced integer digit a zero whole part disappears: "#.##" formats 0.5 as ".5", while
  // "0.##" gives "0.5".
  if (whole == "0" && minIntegers == 0) whole.clear();
  while (static_cast<int>(whole.size()) < minIntegers) whole.insert(0, "0");
  if (thousands) whole = platform::text::GroupThousands(whole, settings.ThousandSeparator);
  // The minus comes back only when some shown digit is non-zero, so a small negative that renders
  // as "-0.00" under "0.00" prints as "0.00"; it goes in front of padding zeros and group
  // separators.
  if (negative && (whole.find_first_not_of('0') != std::string::npos ||
                   fraction.find_first_not_of('0') != std::string::npos)) {
    whole.insert(0, "-");
  }
  std::string out(prefix);
  out += whole;
  // The decimal separator appears only when digits remain after trimming, so "0.##" formats 2.0 as
  // "2".
  if (!fraction.empty()) out += settings.DecimalSeparator + fraction;
  out += suffix;
  return out;
}

// Only the eight listed integer types are accepted as targets; any other type raises the
// conversion error.
TValue ZeroOrOneInto(const TValue& value, const TRttiType* target, int64_t v) {
  if (!IsOneOf<int32_t, uint32_t, int64_t, uint64_t, int16_t, uint16_t, int8_t, uint8_t>(target)) {
    RaiseTrying(value, target);
  }
  return TValue::FromOrdinal(target, v);
}

}  // namespace

// ---- the converters -----------------------------------------------------------------------------

TValue TIntegerToStringConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                              const TValue&) {
  // AsOrdinal gives a signed 64-bit ordinal; for an unsigned 64-bit source its bits are reread as
  // uint64_t for the range test.
  int64_t v = value.AsOrdinal();
  bool unsigned64 = value.TypeInfo()->OrdType() == rtti::otUQWord;
  // A tkInt64 value outside the 32-bit signed range raises EInvalidCast instead of giving text:
  // 5000000000 raises while -5 gives "-5", and an unsigned source above 2147483647 raises.
  if (value.Kind() == rtti::tkInt64 &&
      (unsigned64 ? static_cast<uint64_t>(v) > std::numeric_limits<int32_t>::max()
                  : (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()))) {
    // The value is taken as a 32-bit integer, as the original did.
    throw platform::rtl::EInvalidCast("Invalid class typecast");
  }
  // std::to_string gives plain decimal digits with a leading '-' and no grouping.
  return ToText(targetType, std::to_string(v));
}

TValue TStringToIntegerConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                              const TValue&) {
  const std::string text = value.AsString();
  // The parsed number is stored in the target's width and keeps its low bits ("300" to a Byte is 44),
  // as the original did; no caller gives it user input that could be out of range.
  if (IsOneOf<int32_t, int16_t, int8_t, uint16_t, uint8_t>(targetType)) {
    return TValue::FromOrdinal(targetType, rtti::StrToInt(text));
  }
  // uint32_t is parsed here because its range goes beyond the 32-bit signed path above.
  if (IsOneOf<uint32_t, int64_t, uint64_t>(targetType)) {
    return TValue::FromOrdinal(targetType, rtti::StrToInt64(text));
  }
  // Any other target, even an integer type not in either list, raises.
  RaiseTrying(value, targetType);
}

TValue TIntegerToBooleanConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                               const TValue&) {
  // Any integer other than 0 reads as True.
  return TValue(targetType, value.AsOrdinal() != 0);
}

TValue TBooleanToIntegerConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                               const TValue&) {
  // Any non-zero ordinal becomes 1, so the target always gets 0 or 1.
  return ZeroOrOneInto(value, targetType, value.AsOrdinal() != 0 ? 1 : 0);
}

TValue TBooleanToStringConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                              const TValue&) {
  return ToText(targetType, rtti::BoolToStr(value.AsOrdinal() != 0));
}

TValue TStringToBooleanConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                              const TValue&) {
  return TValue(targetType, rtti::StrToBool(value.AsString()));
}

TValue TNullableToTypeConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                             const TValue& parameter) {
  // When the nullable holds nothing, an empty TValue is returned whatever the target, without any
  // conversion.
  TValue inner = GetNullableValue(value);
  if (inner.IsEmpty()) return TValue();
  // A matching type is returned as is; otherwise the default converter does the full look-up and
  // fallback cast for the inner value, and its exceptions propagate.
  if (inner.TypeInfo() == targetType) return inner;
  return TValueConverter::Default()->ConvertTo(inner, targetType, parameter);
}

TValue TTypeToNullableConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                             const TValue& parameter) {
  // Only nullable targets are handled; any other target raises.
  if (!IsNullableType(targetType)) RaiseTrying(value, targetType);
  const TRttiType* valueType = GetNullableValueType(targetType);
  TValue converted = value;
  bool ok = true;
  // Types match by name, not by pointer, so a value whose type carries the value type's name is
  // stored directly; an untyped value is always sent through conversion.
  if (!value.TypeInfo() || value.TypeInfo()->Name() != valueType->Name()) {
    ok = TValueConverter::Default()->TryConvertTo(value, valueType, parameter, converted);
  }
  // A failed inner conversion does not raise: the result is the target's zero value with nothing
  // set, the same as for an empty source.
  TValue result = TValue::Zero(targetType);
  if (ok && !converted.IsEmpty()) SetNullableValue(result, converted);
  return result;
}

TValue TEnumToIntegerConverter::DoConvertTo(const TValue& value, const TRttiType* targetType, const TValue&) {
  // The ordinal is copied unchanged; nothing checks that it fits the integer target.
  return TValue::FromOrdinal(targetType, value.AsOrdinal());
}

TValue TIntegerToEnumConverter::DoConvertTo(const TValue& value, const TRttiType* targetType, const TValue&) {
  int64_t v = value.AsOrdinal();
  // The ordinal must lie between the enum's MinValue and MaxValue inclusive; 5 for an enum of 0..3
  // raises an argument-out-of-range error naming "value".
  if (v < targetType->MinValue() || v > targetType->MaxValue()) RaiseArgumentOutOfRangeException("value");
  return TValue::FromOrdinal(targetType, v);
}

TValue TEnumToStringConverter::DoConvertTo(const TValue& value, const TRttiType* targetType, const TValue&) {
  // The name comes from the source's own type information, looked up by its ordinal.
  return ToText(targetType, value.TypeInfo()->GetEnumName(value.AsOrdinal()));
}

TValue TStringToEnumConverter::DoConvertTo(const TValue& value, const TRttiType* targetType, const TValue&) {
  const std::string text = value.AsString();
  // A negative result marks a name the enum does not have; the error gives the text and the
  // target's type name.
  int64_t v = targetType->GetEnumValue(text);
  if (v < 0) {
    throw platform::rtl::EConvertError(
        platform::text::Format("'%s' is not a valid %s value", {text, targetType->Name()}));
  }
  return TValue::FromOrdinal(targetType, v);
}

TValue TSetToStringConverter::DoConvertTo(const TValue& value, const TRttiType* targetType, const TValue&) {
  // Relies on TValue's own text form of the set.
  return ToText(targetType, value.ToString());
}

TValue TStringToSetConverter::DoConvertTo(const TValue& value, const TRttiType* targetType, const TValue&) {
  std::string text = value.AsString();
  // s views into text, which must outlive it. Outer spaces go first, then one bracket at each end,
  // so " [B, C] " and "B,C" parse alike; spaces inside are trimmed per element below.
  std::string_view s = text;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (!s.empty() && s.front() == '[') s.remove_prefix(1);
  if (!s.empty() && s.back() == ']') s.remove_suffix(1);
  const TRttiType* element = targetType->SetElementType();
  uint64_t bits = 0;
  while (!s.empty()) {
    size_t comma = s.find(',');
    std::string_view part = s.substr(0, comma);
    // With no comma left the whole rest is the last element; empty elements, as in "B,,C" or "[]",
    // are skipped.
    s = comma == std::string_view::npos ? std::string_view() : s.substr(comma + 1);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (part.empty()) continue;
    // An unknown element type, an unknown name or an ordinal beyond 63 raises, since the result is
    // built in one 64-bit mask.
    int64_t ordinal = element ? element->GetEnumValue(part) : -1;
    if (ordinal < 0 || ordinal > 63) {
      throw platform::rtl::EConvertError(platform::text::Format("Invalid property element: %s", {part}));
    }
    // For "B, C" with B at ordinal 1 and C at 2, bits ends as binary 110, that is 6.
    bits |= uint64_t{1} << ordinal;
  }
  return TValue::FromOrdinal(targetType, static_cast<int64_t>(bits));
}

TValue TFloatToStringConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                            const TValue& parameter) {
  std::string picture;
  // A text parameter is a float picture formatted with the global format settings; without one,
  // FloatToStr's general form is used.
  if (TextParameter(parameter, picture)) {
    return ToText(targetType,
                  FormatFloatPicture(picture, value.AsExtended(), platform::text::FormatSettings()));
  }
  return ToText(targetType, platform::text::FloatToStr(static_cast<double>(value.AsExtended())));
}

TValue TFloatToIntegerConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                             const TValue&) {
  long double f = value.AsExtended();
  // The value must be whole and within the magnitude bound: 2.5 raises the conversion error, 3.0
  // passes on to the target check.
  if (f != std::trunc(f) || std::fabs(f) >= 9.3e18L) RaiseTrying(value, targetType);
  if (!IsOneOf<int32_t, uint32_t, int64_t, uint64_t, int16_t, uint16_t, int8_t, uint8_t>(targetType)) {
    RaiseTrying(value, targetType);
  }
  // The whole value is stored in the target's width by FromOrdinal.
  return TValue::FromOrdinal(targetType, static_cast<int64_t>(f));
}

TValue TStringToFloatConverter::DoConvertTo(const TValue& value, const TRttiType* targetType, const TValue&) {
  // Date and time types share the float kind but are refused here, as are float types other than
  // Single, Double and Extended.
  if (targetType->Kind() != rtti::tkFloat ||
      (targetType->FloatType() != rtti::ftSingle && targetType->FloatType() != rtti::ftDouble &&
       targetType->FloatType() != rtti::ftExtended) ||
      IsOneOf<platform::types::TDateTime, platform::types::TDate, platform::types::TTime>(targetType)) {
    RaiseTrying(value, targetType);
  }
  return TValue::FromFloat(targetType, rtti::StrToFloat(value.AsString()));
}

TValue TColorToStringConverter::DoConvertTo(const TValue& value, const TRttiType* targetType, const TValue&) {
  // The ordinal is narrowed to 32 bits before being turned into a color name.
  return ToText(targetType, rtti::ColorToString(static_cast<int32_t>(value.AsOrdinal())));
}

TValue TStringToColorConverter::DoConvertTo(const TValue& value, const TRttiType* targetType, const TValue&) {
  return TValue::FromOrdinal(targetType, rtti::StringToColor(value.AsString()));
}

TValue TCurrencyToStringConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                               const TValue& parameter) {
  // Currency holds a scaled integer; for a picture its raw value is divided by Currency::Scale so
  // FormatFloatPicture sees the real amount, otherwise Currency's own ToString uses the global
  // decimal separator.
  Currency amount = value.AsType<Currency>();
  std::string picture;
  if (TextParameter(parameter, picture)) {
    return ToText(targetType,
                  FormatFloatPicture(picture, static_cast<long double>(amount.Raw()) / Currency::Scale,
                                     platform::text::FormatSettings()));
  }
  return ToText(targetType, amount.ToString(platform::text::FormatSettings().DecimalSeparator));
}

TValue TStringToCurrencyConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                               const TValue&) {
  return TValue(targetType,
                Currency::Parse(value.AsString(), platform::text::FormatSettings().DecimalSeparator));
}

TValue TStringToDateTimeConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                               const TValue& parameter) {
  std::string picture;
  if (TextParameter(parameter, picture)) {
    // A text parameter is a date-time picture for TqevDateTime's parser; without one StrToDateTime
    // reads the text in its default form.
    return TValue(targetType, TqevDateTime::ConvertStrToDateTime(value.AsString(), picture));
  }
  return TValue(targetType, platform::types::StrToDateTime(value.AsString()));
}

TValue TStringToGUIDConverter::DoConvertTo(const TValue& value, const TRttiType* targetType, const TValue&) {
  return TValue(targetType, rtti::StringToGUID(value.AsString()));
}

TValue TDateTimeToStringConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                               const TValue& parameter) {
  // A text parameter is a FormatDateTime picture; without one DateTimeToStr gives the default
  // form.
  double v = static_cast<double>(value.AsExtended());
  std::string picture;
  if (TextParameter(parameter, picture))
    return ToText(targetType, platform::types::FormatDateTime(picture, v));
  return ToText(targetType, platform::types::DateTimeToStr(v));
}

TValue TDateToStringConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                           const TValue& parameter) {
  // A TFormatSettings parameter overrides the global settings; any other parameter, text included,
  // is ignored, unlike the date-time converters, which take a picture.
  const TFormatSettings* s = SettingsParameter(parameter);
  double v = static_cast<double>(value.AsExtended());
  return ToText(targetType, platform::types::DateToStr(v, s ? *s : platform::text::FormatSettings()));
}

TValue TStringToDateConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                           const TValue& parameter) {
  // Same parameter rule as the date-to-string converter.
  const TFormatSettings* s = SettingsParameter(parameter);
  return TValue(targetType,
                platform::types::StrToDate(value.AsString(), s ? *s : platform::text::FormatSettings()));
}

TValue TTimeToStringConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                           const TValue& parameter) {
  const TFormatSettings* s = SettingsParameter(parameter);
  double v = static_cast<double>(value.AsExtended());
  return ToText(targetType, platform::types::TimeToStr(v, s ? *s : platform::text::FormatSettings()));
}

TValue TStringToTimeConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                           const TValue& parameter) {
  const TFormatSettings* s = SettingsParameter(parameter);
  return TValue(targetType,
                platform::types::StrToTime(value.AsString(), s ? *s : platform::text::FormatSettings()));
}

TValue TObjectToStringConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                             const TValue&) {
  rtti::TObject* object = value.AsObject();
  // A null object gives an empty string instead of raising.
  return ToText(targetType, object ? object->ToString() : "");
}

TValue TObjectToInterfaceConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                                const TValue&) {
  // The object must implement IInterface and the target must supply a Supports check that accepts
  // it; otherwise the conversion error is raised.
  auto* intf = dynamic_cast<rtti::IInterface*>(value.AsObject());
  if (!intf || !targetType->Ops().Supports || !targetType->Ops().Supports(intf))
    RaiseTrying(value, targetType);
  return TValue(targetType, intf);
}

TValue TInterfaceToObjectConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                                const TValue&) {
  // An object that inherits from the target class is typed as the target; otherwise it comes back
  // under its own type, or null when no TObject backs the interface, so callers must check the
  // result's type.
  auto* object = dynamic_cast<rtti::TObject*>(value.AsInterface());
  if (object && object->InheritsFrom(targetType)) return TValue(targetType, object);
  return TValue::FromObject(object);
}

TValue TInterfaceToInterfaceConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                                   const TValue&) {
  rtti::IInterface* intf = value.AsInterface();
  // Unlike the object-to-interface case, a null or unsupported interface gives a null interface of
  // the target type instead of raising.
  if (!intf || !targetType->Ops().Supports || !targetType->Ops().Supports(intf)) {
    return TValue(targetType, static_cast<rtti::IInterface*>(nullptr));
  }
  return TValue(targetType, intf);
}

TValue TObjectToClassConverter::DoConvertTo(const TValue& value, const TRttiType* targetType, const TValue&) {
  rtti::TObject* object = value.AsObject();
  // A null object gives a null class reference.
  return TValue(targetType, rtti::TClass(object ? object->ClassType() : nullptr));
}

TValue TStringToWStringConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                              const TValue&) {
  // Both string directions go through ToText, which builds the text in the target's string kind.
  return ToText(targetType, value.AsString());
}

TValue TWStringToStringConverter::DoConvertTo(const TValue& value, const TRttiType* targetType,
                                              const TValue&) {
  return ToText(targetType, value.AsString());
}

TValue TGUIDToStringConverter::DoConvertTo(const TValue& value, const TRttiType* targetType, const TValue&) {
  return ToText(targetType, rtti::GUIDToString(value.AsType<rtti::TGUID>()));
}

// ---- the default converter ----------------------------------------------------------------------

namespace {

class TDefaultValueConverter final : public TValueConverter {
public:
  using TValueConverter::TryConvertTo;
  // A registered converter gets the first try; if there is none or it fails, the value's own
  // TryCast is tried.
  bool TryConvertTo(const TValue& value, const TRttiType* targetType, const TValue& parameter,
                    TValue& targetValue) override {
    if (IValueConverterPtr converter = TValueConverterFactory::GetConverter(value.TypeInfo(), targetType)) {
      if (converter->TryConvertTo(value, targetType, parameter, targetValue)) return true;
    }
    // A string-kind source with a float target never reaches TryCast, so bad text for a float
    // gives false whether or not a converter was found.
    if (rtti::StringKinds.Contains(value.Kind()) && targetType && targetType->Kind() == rtti::tkFloat)
      return false;
    return value.TryCast(targetType, targetValue);
  }

protected:
  TValue DoConvertTo(const TValue& value, const TRttiType* targetType, const TValue& parameter) override {
    // A registered converter's exceptions propagate; without one, an object going to a variant
    // raises SCouldNotConvertValue and anything else goes to CastValue.
    if (IValueConverterPtr converter = TValueConverterFactory::GetConverter(value.TypeInfo(), targetType)) {
      return converter->ConvertTo(value, targetType, parameter);
    }
    if (value.Kind() == rtti::tkClass && targetType && targetType->Kind() == rtti::tkVariant) {
      throw platform::rtl::Exception(
          platform::text::Format(SCouldNotConvertValue, {TypeName(value.TypeInfo()), TypeName(targetType)}));
    }
    return CastValue(value, targetType);
  }
};

}  // namespace

IValueConverterPtr TValueConverter::Default() {
  // A function-local static is built once on first call, thread-safely, and lives until program
  // exit.
  static TDefaultValueConverter instance;
  // Not reference-counted: the shared pointer does not own the static object.
  return IValueConverterPtr(IValueConverterPtr(), &instance);
}

// ---- the factory --------------------------------------------------------------------------------

namespace {

template <typename Key>
struct TLockedMap {
  // Each map has its own mutex, so look-ups in different maps do not contend.
  std::mutex Lock;
  std::map<Key, IValueConverterPtr> Map;

  IValueConverterPtr Find(const Key& key) {
    std::lock_guard guard(Lock);
    auto it = Map.find(key);
    // The shared_ptr is copied under the lock, so the caller keeps the converter alive even if the
    // entry is replaced later.
    return it == Map.end() ? nullptr : it->second;
  }
  void Set(const Key& key, IValueConverterPtr converter) {
    std::lock_guard guard(Lock);
    // operator[] replaces any earlier entry under the same key.
    Map[key] = std::move(converter);
  }
};

using TType = const TRttiType*;
// One map per look-up stage; keys pair source and target as exact type pointers or kinds, ordered
// by TTypeMapping's defaulted comparison.
struct TMaps {
  TLockedMap<TValueConverterFactory::TTypeMapping<TType, TType>> TypeToType;
  TLockedMap<TValueConverterFactory::TTypeMapping<TType, TTypeKind>> TypeToKind;
  TLockedMap<TValueConverterFactory::TTypeMapping<TTypeKind, TType>> KindToType;
  TLockedMap<TValueConverterFactory::TTypeMapping<TTypeKind, TTypeKind>> KindToKind;
};

// Guards only the gMaps pointer, which is null before Initialize and after Finalize.
std::mutex gMapsLock;
std::unique_ptr<TMaps> gMaps;

TMaps* Maps() {
  std::lock_guard guard(gMapsLock);
  // Returns a raw pointer; the lock is held only while reading it.
  return gMaps.get();
}

}  // namespace

void TValueConverterFactory::RegisterKindsToType(TKinds sourceKinds, TType targetType,
                                                 IValueConverterPtr converter) {
  // A null target is ignored silently, which is how nullables missing from the registry are left
  // out.
  if (!targetType) return;
  TMaps* m = Maps();
  // The lock is held across the loop, so a reader sees either all kinds of one registration or
  // none; every kind shares one converter instance.
  std::lock_guard guard(m->KindToType.Lock);
  for (TKind k : sourceKinds.ToVector()) m->KindToType.Map[{k, targetType}] = converter;
}

void TValueConverterFactory::RegisterTypeToKinds(TType sourceType, TKinds targetKinds,
                                                 IValueConverterPtr converter) {
  if (!sourceType) return;
  TMaps* m = Maps();
  std::lock_guard guard(m->TypeToKind.Lock);
  for (TKind k : targetKinds.ToVector()) m->TypeToKind.Map[{sourceType, k}] = converter;
}

void TValueConverterFactory::RegisterTypeToType(TType sourceType, TType targetType,
                                                IValueConverterPtr converter) {
  if (!sourceType || !targetType) return;
  Maps()->TypeToType.Set({sourceType, targetType}, std::move(converter));
}

void TValueConverterFactory::RegisterKindsToKinds(TKinds sourceKinds, TKinds targetKinds,
                                                  IValueConverterPtr converter) {
  // Every source kind is paired with every target kind, all sharing one converter.
  TMaps* m = Maps();
  std::lock_guard guard(m->KindToKind.Lock);
  for (TKind s : sourceKinds.ToVector()) {
    for (TKind t : targetKinds.ToVector()) m->KindToKind.Map[{s, t}] = converter;
  }
}

IValueConverterPtr TValueConverterFactory::GetConverter(TType sourceType, TType targetType) {
  TMaps* m = Maps();
  // Before Initialize, after Finalize, or with an untyped source or target, no converter is found.
  if (!m || !sourceType || !targetType) return nullptr;
  // Exact type pairs come first, then source type against target kind, source kind against target
  // type, and kind pairs last; the first hit wins, so a converter registered for bool beats a
  // kind-wide one.
  if (auto c = m->TypeToType.Find({sourceType, targetType})) return c;
  if (auto c = m->TypeToKind.Find({sourceType, targetType->Kind()})) return c;
  if (auto c = m->KindToType.Find({sourceType->Kind(), targetType})) return c;
  if (auto c = m->KindToKind.Find({sourceType->Kind(), targetType->Kind()})) {
    // Taken after the kind-to-kind lock was released: the next look-up of the pair stops at once.
    m->TypeToType.Set({sourceType, targetType}, c);
    return c;
  }
  if (sourceType->Kind() == rtti::tkClass) {
    // Ancestors come last and are checked only against type-to-type entries, so a converter
    // registered for a base class serves a subclass only when no kind entry matched; these hits
    // are not cached.
    for (TType a = sourceType->BaseType(); a; a = a->BaseType()) {
      if (auto c = m->TypeToType.Find({a, targetType})) return c;
    }
  }
  return nullptr;
}

namespace {

// The nullable of a value type named by its short name; nullptr while it is not registered.
TType Nullable(std::string_view valueType) {
  // Resolves the short name to a type, then finds the nullable by a qualified name built from that
  // type's qualified name.
  auto& registry = platform::rtti::TTypeRegistry::Shared();
  TType value = registry.FindType(valueType);
  if (!value) return nullptr;
  return registry.FindQualified("qev.core.nullable.Nullable<" + value->QualifiedName() + ">");
}

template <typename TConverter>
void ForNullables(std::initializer_list<std::string_view> valueTypes, TTypeKinds sourceKinds) {
  // An unregistered nullable gives a null type, which the register call ignores.
  for (auto name : valueTypes)
    TValueConverterFactory::RegisterConverter<TConverter>(sourceKinds, Nullable(name));
}

template <typename TConverter>
void FromNullables(std::initializer_list<std::string_view> valueTypes, TTypeKinds targetKinds) {
  for (auto name : valueTypes)
    TValueConverterFactory::RegisterConverter<TConverter>(Nullable(name), targetKinds);
}

}  // namespace

void TValueConverterFactory::Initialize() {
  {
    std::lock_guard guard(gMapsLock);
    // Only the first call registers; later calls return at once. The lock is released before the
    // registrations, which take each map's own lock.
    if (gMaps) return;
    gMaps = std::make_unique<TMaps>();
  }
  using namespace platform::rtti;
  using platform::types::TDate;
  using platform::types::TDateTime;
  using platform::types::TTime;
  // ordinalsAndText covers integers, enumerations, floats and strings; numbersAndText is the same
  // without enumerations.
  const TTypeKinds strings = StringKinds, integers = IntegerKinds;
  const TTypeKinds ordinalsAndText = integers | TTypeKinds{tkEnumeration, tkFloat} | strings;
  const TTypeKinds numbersAndText = integers | TTypeKinds{tkFloat} | strings;

  // Each named value type's nullable accepts the listed source kinds; the converter converts into
  // the value type through the default converter.
  ForNullables<TTypeToNullableConverter>(
      {"Integer", "SmallInt", "ShortInt", "Cardinal", "Int64", "UInt64", "Word", "Byte"}, ordinalsAndText);
  ForNullables<TTypeToNullableConverter>({"string", "AnsiString", "WideString"},
                                         ordinalsAndText | TTypeKinds{tkClass});
  ForNullables<TTypeToNullableConverter>({"Boolean"}, integers | strings);
  ForNullables<TTypeToNullableConverter>({"Extended", "Double", "Single"}, numbersAndText);
  // bool is an exact target type, so integer kinds reach it here before the integer-to-enumeration
  // entry, since kind-to-type is checked before kind-to-kind.
  RegisterConverter<TIntegerToBooleanConverter>(integers, TypeOf<bool>());
  RegisterConverter<TIntegerToEnumConverter>(integers, TTypeKinds{tkEnumeration});
  RegisterConverter<TIntegerToStringConverter>(integers, strings);
  RegisterConverter<TFloatToStringConverter>(TTypeKinds{tkFloat}, strings);
  RegisterConverter<TFloatToIntegerConverter>(TTypeKinds{tkFloat}, integers);
  RegisterConverter<TTypeToNullableConverter>(TypeOf<TColor>(), Nullable("TColor"));
  RegisterConverter<TColorToStringConverter>(TypeOf<TColor>(), strings);
  RegisterConverter<TCurrencyToStringConverter>(TypeOf<Currency>(), strings);
  RegisterConverter<TDateTimeToStringConverter>(TypeOf<TDateTime>(), strings);
  RegisterConverter<TDateToStringConverter>(TypeOf<TDate>(), strings);
  RegisterConverter<TTimeToStringConverter>(TypeOf<TTime>(), strings);
  RegisterConverter<TTypeToNullableConverter>(TypeOf<bool>(), Nullable("Boolean"));
  RegisterConverter<TBooleanToStringConverter>(TypeOf<bool>(), strings);
  // Only tkInteger is a target here; this type-to-kind entry is found before any kind-pair entry
  // that also covers bool.
  RegisterConverter<TBooleanToIntegerConverter>(TypeOf<bool>(), TTypeKinds{tkInteger});
  // Nullables going back to plain kinds unwrap and convert the inner value through the default
  // converter.
  FromNullables<TNullableToTypeConverter>(
      {"Integer", "SmallInt", "ShortInt", "Cardinal", "Int64", "UInt64", "Word", "Byte", "string",
       "AnsiString", "WideString", "Single", "Double", "Extended"},
      numbersAndText);
  RegisterConverter<TNullableToTypeConverter>(Nullable("Boolean"), TypeOf<bool>());
  FromNullables<TNullableToTypeConverter>({"Boolean", "TColor"}, integers);
  FromNullables<TNullableToTypeConverter>({"Boolean", "TColor"}, strings);
  // A TDateTime nullable unwraps to TDate or TDateTime as exact targets.
  RegisterConverter<TNullableToTypeConverter>(Nullable("TDateTime"), TypeOf<TDate>());
  RegisterConverter<TNullableToTypeConverter>(Nullable("TDateTime"), TypeOf<TDateTime>());
  FromNullables<TNullableToTypeConverter>({"TDateTime", "TDate", "TTime"}, strings);
  RegisterConverter<TEnumToStringConverter>(TTypeKinds{tkEnumeration}, strings);
  RegisterConverter<TEnumToIntegerConverter>(TTypeKinds{tkEnumeration}, integers);
  RegisterConverter<TSetToStringConverter>(TTypeKinds{tkSet}, strings);
  RegisterConverter<TObjectToStringConverter>(TTypeKinds{tkClass}, strings);
  RegisterConverter<TObjectToInterfaceConverter>(TTypeKinds{tkClass}, TTypeKinds{tkInterface});
  RegisterConverter<TObjectToClassConverter>(TTypeKinds{tkClass}, TTypeKinds{tkClassRef});
  RegisterConverter<TStringToBooleanConverter>(strings, TypeOf<bool>());
  RegisterConverter<TStringToColorConverter>(strings, TypeOf<TColor>());
  RegisterConverter<TStringToCurrencyConverter>(strings, TypeOf<Currency>());
  RegisterConverter<TStringToDateTimeConverter>(strings, TypeOf<TDateTime>());
  RegisterConverter<TStringToDateConverter>(strings, TypeOf<TDate>());
  RegisterConverter<TStringToTimeConverter>(strings, TypeOf<TTime>());
  RegisterConverter<TStringToGUIDConverter>(strings, TypeOf<TGUID>());
  // Text into these nullables; the type-to-type entries for TColor and bool set above sit in
  // another map and stay.
  ForNullables<TTypeToNullableConverter>({"TGUID", "Currency", "TColor", "TDateTime", "TDate", "TTime"},
                                         strings);
  // Look-up order, not registration order, decides precedence: a string going to TColor uses the
  // exact-type converter registered above, not this kind pair.
  RegisterConverter<TStringToIntegerConverter>(strings, integers);
  RegisterConverter<TStringToFloatConverter>(strings, TTypeKinds{tkFloat});
  RegisterConverter<TStringToEnumConverter>(strings, TTypeKinds{tkEnumeration});
  RegisterConverter<TStringToSetConverter>(strings, TTypeKinds{tkSet});
  // Converters run each way between the narrow string kinds and tkWString; other pairs within the
  // string kinds get no entry here.
  RegisterConverter<TStringToWStringConverter>(TTypeKinds{tkString, tkLString, tkUString},
                                               TTypeKinds{tkWString});
  RegisterConverter<TWStringToStringConverter>(TTypeKinds{tkWString},
                                               TTypeKinds{tkString, tkLString, tkUString});
  RegisterConverter<TInterfaceToInterfaceConverter>(TTypeKinds{tkInterface}, TTypeKinds{tkInterface});
  RegisterConverter<TInterfaceToObjectConverter>(TTypeKinds{tkInterface}, TTypeKinds{tkClass});
  RegisterConverter<TGUIDToStringConverter>(TypeOf<TGUID>(), strings);
  RegisterConverter<TNullableToTypeConverter>(Nullable("TGUID"), strings);
}

void TValueConverterFactory::Finalize() {
  // Drops every map, cached pairs included; converters already handed out stay alive through their
  // shared pointers, and a later Initialize rebuilds the maps.
  std::lock_guard guard(gMapsLock);
  gMaps.reset();
}
