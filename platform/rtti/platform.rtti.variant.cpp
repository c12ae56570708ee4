/*
 * Implements the Variant conversions and predicates. Each As... method first takes the
 * alternatives it can return directly, then parses strings with the strconv and date parsers, then
 * falls back to NumericValue, which folds Booleans, integers, floats, Currency, TDateTime and SQL
 * time-stamps into one long double. Any failure ends in RaiseVarCast, which names both type codes
 * through VarTypeAsText. VarType reads its code from kCodes by the Storage alternative's index, so
 * that table must follow the order of Storage's alternatives. The Var... free functions only wrap
 * these members.
 */
#include "platform.rtti.variant.h"

#include <cmath>
#include <limits>

#include "platform.rtl.exceptions.h"
#include "platform.rtti.strconv.h"
#include "platform.text.format.h"
#include "platform.types.datetimeformat.h"

namespace platform::rtti {

using platform::types::Currency;
using platform::types::TDateTime;

namespace {

// Indexed by Variant::Storage::index(): its 17 entries line up one for one with the 17
// alternatives of Storage (int8_t is varShortInt, uint32_t is varLongWord, std::string is
// varUString). Adding or reordering an alternative without changing this table gives wrong codes.
constexpr TVarType kCodes[] = {varEmpty,  varNull,     varBoolean, varShortInt, varSmallint,    varInteger,
                               varInt64,  varByte,     varWord,    varLongWord, varUInt64,      varSingle,
                               varDouble, varCurrency, varDate,    varUString,  varSQLTimeStamp};

[[noreturn]] void RaiseVarCast(uint16_t from, uint16_t to) {
  throw platform::rtl::EVariantError(platform::text::Format(
      "Could not convert variant of type (%s) into type (%s)", {VarTypeAsText(from), VarTypeAsText(to)}));
}

// bool is left out so that the bool branches below, which come first, are the only ones that
// handle Booleans.
template <typename T>
constexpr bool IsIntegral = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// The value as a long double when it is a number, Boolean, date or time-stamp.
bool NumericValue(const Variant::Storage& data, long double& out) {
  return std::visit(
      [&out](const auto& v) -> bool {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          out = v ? -1 : 0;  // the original's variant True is -1
          return true;
        } else if constexpr (IsIntegral<T> || std::is_floating_point_v<T>) {
          out = static_cast<long double>(v);
          return true;
        } else if constexpr (std::is_same_v<T, Currency>) {
          // Currency is a scaled integer; its raw value is divided by Scale to give the amount.
          out = static_cast<long double>(v.Raw()) / Currency::Scale;
          return true;
        } else if constexpr (std::is_same_v<T, TDateTime>) {
          out = v.Value;
          return true;
        } else if constexpr (std::is_same_v<T, TSQLTimeStamp>) {
          // A time-stamp with zero year, month and day becomes a time of day with no date part.
          out = SQLTimeStampToDateTime(v).Value;
          return true;
        } else {
          return false;
        }
      },
      data);
}

}  // namespace

TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime value) {
  // Date and time are decoded separately; the milliseconds go into Fractions.
  auto d = platform::types::DecodeDate(value);
  auto t = platform::types::DecodeTime(value);
  return TSQLTimeStamp{static_cast<int16_t>(d.Year),        static_cast<uint16_t>(d.Month),
                       static_cast<uint16_t>(d.Day),        static_cast<uint16_t>(t.Hour),
                       static_cast<uint16_t>(t.Minute),     static_cast<uint16_t>(t.Second),
                       static_cast<uint32_t>(t.MilliSecond)};
}

TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& v) {
  // Zero year, month and day mean a time of day only, so only EncodeTime is used; Fractions is
  // taken as milliseconds.
  if (v.Year == 0 && v.Month == 0 && v.Day == 0) {
    return TDateTime(platform::types::EncodeTime(v.Hour, v.Minute, v.Second, static_cast<int>(v.Fractions)));
  }
  return platform::types::EncodeDateTime(v.Year, v.Month, v.Day, v.Hour, v.Minute, v.Second,
                                         static_cast<int>(v.Fractions));
}

TVarType Variant::VarType() const {
  return kCodes[FData.index()];
}

std::string VarTypeAsText(uint16_t varType) {
  switch (varType) {
    case varEmpty:
      return "Empty";
    case varNull:
      return "Null";
    case varSmallint:
      return "Smallint";
    case varInteger:
      return "Integer";
    case varSingle:
      return "Single";
    case varDouble:
      return "Double";
    case varCurrency:
      return "Currency";
    case varDate:
      return "Date";
    case varBoolean:
      return "Boolean";
    case varShortInt:
      return "ShortInt";
    case varByte:
      return "Byte";
    case varWord:
      return "Word";
    case varLongWord:
      return "Cardinal";
    case varInt64:
      return "Int64";
    case varUInt64:
      return "UInt64";
    case varUString:
      return "UnicodeString";
    case varSQLTimeStamp:
      return "SQLTimeStamp";
    default:
      return "Unknown";
  }
}

bool Variant::AsBoolean() const {
  // Strings must parse as a Boolean. Any nonzero number is True, so 0.5 gives True, while Empty
  // and Null raise.
  if (auto b = std::get_if<bool>(&FData)) return *b;
  if (auto s = std::get_if<std::string>(&FData)) {
    bool result = false;
    if (!TryStrToBool(*s, result)) RaiseVarCast(varUString, varBoolean);
    return result;
  }
  long double n = 0;
  if (!NumericValue(FData, n)) RaiseVarCast(VarType(), varBoolean);
  return n != 0;
}

int64_t Variant::AsInt64() const {
  // The UInt64 bit pattern is reinterpreted without a range check, so UINT64_MAX gives -1.
  if (auto u = std::get_if<uint64_t>(&FData)) return static_cast<int64_t>(*u);
  if (auto s = std::get_if<std::string>(&FData)) {
    int64_t i = 0;
    if (TryStrToInt64(*s, i)) return i;
    long double f = 0;
    // A string is tried as an integer first, then as a float rounded half away from zero by
    // llround: "2.5" gives 3, while a double 2.5 on the path below gives 2. Magnitudes of 9.2e18
    // or more raise.
    if (!TryStrToFloat(*s, f) || std::fabs(f) >= 9.2e18L) RaiseVarCast(varUString, varInt64);
    return static_cast<int64_t>(std::llround(f));
  }
  // Currency uses its own Round rather than the long double path.
  if (auto c = std::get_if<Currency>(&FData)) return c->Round();
  long double n = 0;
  if (!NumericValue(FData, n) || std::fabs(n) >= 9.2e18L) RaiseVarCast(VarType(), varInt64);
  // Floats round to the nearest, ties to even, as the original's variant conversion does.
  return static_cast<int64_t>(std::nearbyint(n));
}

uint64_t Variant::AsUInt64() const {
  if (auto u = std::get_if<uint64_t>(&FData)) return *u;
  // Any other alternative goes through AsInt64, so -1 becomes 18446744073709551615.
  return static_cast<uint64_t>(AsInt64());
}

int32_t Variant::AsInteger() const {
  int64_t v = AsInt64();
  // An out-of-range value raises an overflow message, not the conversion message; for example, an
  // int64_t 3000000000 fails here.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    throw platform::rtl::EVariantError("Overflow while converting variant of type (" +
                                       VarTypeAsText(VarType()) + ") into type (Integer)");
  }
  return static_cast<int32_t>(v);
}

double Variant::AsDouble() const {
  if (auto s = std::get_if<std::string>(&FData)) {
    long double f = 0;
    if (!TryStrToFloat(*s, f)) RaiseVarCast(varUString, varDouble);
    return static_cast<double>(f);
  }
  long double n = 0;
  if (!NumericValue(FData, n)) RaiseVarCast(VarType(), varDouble);
  return static_cast<double>(n);
}

Currency Variant::AsCurrency() const {
  if (auto c = std::get_if<Currency>(&FData)) return *c;
  if (auto s = std::get_if<std::string>(&FData)) {
    Currency c;
    // The string is parsed with the current format settings' decimal separator.
    if (!Currency::TryParse(*s, c, platform::text::FormatSettings().DecimalSeparator)) {
      RaiseVarCast(varUString, varCurrency);
    }
    return c;
  }
  // These integer alternatives are converted exactly with FromInt64. The smaller integers and
  // Booleans go through AsDouble, so True becomes -1.
  if (std::holds_alternative<int64_t>(FData) || std::holds_alternative<uint64_t>(FData) ||
      std::holds_alternative<int32_t>(FData)) {
    return Currency::FromInt64(AsInt64());
  }
  return Currency::FromDouble(AsDouble());
}

TDateTime Variant::AsDateTime() const {
  if (auto d = std::get_if<TDateTime>(&FData)) return *d;
  if (auto t = std::get_if<TSQLTimeStamp>(&FData)) return SQLTimeStampToDateTime(*t);
  if (auto s = std::get_if<std::string>(&FData)) {
    TDateTime result;
    if (!platform::types::TryStrToDateTime(*s, result)) RaiseVarCast(varUString, varDate);
    return result;
  }
  // Booleans are refused here because AsDouble would accept them as -1.
  if (std::holds_alternative<bool>(FData)) RaiseVarCast(varBoolean, varDate);
  // Any other number is taken directly as a TDateTime value, and Empty and Null raise through
  // AsDouble.
  return TDateTime(AsDouble());
}

TSQLTimeStamp Variant::AsSQLTimeStamp() const {
  if (auto t = std::get_if<TSQLTimeStamp>(&FData)) return *t;
  // Strings and numbers first become a TDateTime and are then split into parts.
  return DateTimeToSQLTimeStamp(AsDateTime());
}

std::string Variant::AsString() const {
  return std::visit(
      [this](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, TVariantNull>) {
          // Empty and Null raise, and VarToStrDef checks for them before calling AsString.
          RaiseVarCast(VarType(), varUString);
        } else if constexpr (std::is_same_v<T, bool>) {
          return BoolToStr(v);
        } else if constexpr (IsIntegral<T>) {
          return std::to_string(v);
        } else if constexpr (std::is_floating_point_v<T>) {
          // Single gets 7 significant digits and Double gets 15, each with the current decimal
          // separator.
          return platform::text::FloatToStrGeneral(static_cast<double>(v), std::is_same_v<T, float> ? 7 : 15,
                                                   platform::text::FormatSettings().DecimalSeparator);
        } else if constexpr (std::is_same_v<T, Currency>) {
          return v.ToString(platform::text::FormatSettings().DecimalSeparator);
        } else if constexpr (std::is_same_v<T, TDateTime>) {
          return platform::types::DateTimeToStr(v);
        } else if constexpr (std::is_same_v<T, TSQLTimeStamp>) {
          return platform::types::DateTimeToStr(SQLTimeStampToDateTime(v));
        } else {
          // The only alternative left here is std::string, which is returned as is.
          return v;
        }
      },
      FData);
}

bool Variant::operator==(const Variant& other) const {
  // Equal alternative and equal value match at once. Otherwise Empty and Null equal nothing else,
  // and numbers compare by value: int32_t 1 equals double 1.0 and True equals -1, but the string
  // "1" never equals the number 1.
  if (FData == other.FData) return true;
  if (IsEmpty() || IsNull() || other.IsEmpty() || other.IsNull()) return false;
  long double a = 0, b = 0;
  if (NumericValue(FData, a) && NumericValue(other.FData, b)) return a == b;
  return false;
}

bool VarIsStr(const Variant& v) {
  return v.VarType() == varUString;
}

bool VarIsOrdinal(const Variant& v) {
  switch (v.VarType()) {
    case varBoolean:
    case varShortInt:
    case varSmallint:
    case varInteger:
    case varInt64:
    case varByte:
    case varWord:
    case varLongWord:
    case varUInt64:
      return true;
    default:
      return false;
  }
}

// Currency counts as a float, while Date is neither float nor ordinal.
bool VarIsFloat(const Variant& v) {
  auto t = v.VarType();
  return t == varSingle || t == varDouble || t == varCurrency;
}

bool VarIsNumeric(const Variant& v) {
  return VarIsOrdinal(v) || VarIsFloat(v);
}

std::string VarToStr(const Variant& v) {
  return VarToStrDef(v, "");
}

std::string VarToStrDef(const Variant& v, std::string_view defaultValue) {
  if (v.IsEmpty() || v.IsNull()) return std::string(defaultValue);
  return v.AsString();
}

TDateTime VarToDateTime(const Variant& v) {
  return v.AsDateTime();
}

Variant VarSQLTimeStampCreate(const TSQLTimeStamp& value) {
  return Variant(value);
}
Variant VarSQLTimeStampCreate(TDateTime value) {
  return Variant(DateTimeToSQLTimeStamp(value));
}
TSQLTimeStamp VarToSQLTimeStamp(const Variant& v) {
  return v.AsSQLTimeStamp();
}

}  // namespace platform::rtti
