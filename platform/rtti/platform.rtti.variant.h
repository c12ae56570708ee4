#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform.types.currency.h"
#include "platform.types.datetime.h"

namespace platform::rtti {

// Variant type codes, with the original's numbers.
enum TVarType : uint16_t {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,
  varInteger = 0x0003,
  varSingle = 0x0004,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varBoolean = 0x000B,
  varShortInt = 0x0010,
  varByte = 0x0011,
  varWord = 0x0012,
  varLongWord = 0x0013,
  varInt64 = 0x0014,
  varUInt64 = 0x0015,
  varUString = 0x0102,
  // The SQL time-stamp is a custom variant type; custom codes start here.
  varSQLTimeStamp = 0x010F,
};

// The SQL time-stamp of the database layer: the parts of a date and time, fractions in milliseconds.
struct TSQLTimeStamp {
  int16_t Year = 0;
  uint16_t Month = 0;
  uint16_t Day = 0;
  uint16_t Hour = 0;
  uint16_t Minute = 0;
  uint16_t Second = 0;
  uint32_t Fractions = 0;
  bool operator==(const TSQLTimeStamp&) const = default;
};
TSQLTimeStamp DateTimeToSQLTimeStamp(platform::types::TDateTime value);
platform::types::TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& value);

struct TVariantNull {
  bool operator==(const TVariantNull&) const = default;
};

// A dynamically typed value: Unassigned (the default), Null, Boolean, the integer types, Single,
// Double, Currency, TDateTime, a string (UTF-8) or an SQL time-stamp.
// The As... conversions follow the original's variant rules and raise EVariantError
// "Could not convert variant of type (%s) into type (%s)" when they cannot convert.
class Variant {
public:
  using Storage = std::variant<std::monostate, TVariantNull, bool, int8_t, int16_t, int32_t, int64_t, uint8_t,
                               uint16_t, uint32_t, uint64_t, float, double, platform::types::Currency,
                               platform::types::TDateTime, std::string, TSQLTimeStamp>;

  Variant() = default;
  Variant(bool v) : FData(v) {}
  Variant(int8_t v) : FData(v) {}
  Variant(int16_t v) : FData(v) {}
  Variant(int32_t v) : FData(v) {}
  Variant(int64_t v) : FData(v) {}
  Variant(long long v) : FData(static_cast<int64_t>(v)) {}
  Variant(uint8_t v) : FData(v) {}
  Variant(uint16_t v) : FData(v) {}
  Variant(uint32_t v) : FData(v) {}
  Variant(uint64_t v) : FData(v) {}
  Variant(unsigned long long v) : FData(static_cast<uint64_t>(v)) {}
  Variant(float v) : FData(v) {}
  Variant(double v) : FData(v) {}
  Variant(platform::types::Currency v) : FData(v) {}
  Variant(platform::types::TDateTime v) : FData(v) {}
  Variant(platform::types::TDate v) : FData(platform::types::TDateTime(v)) {}
  Variant(std::string v) : FData(std::move(v)) {}
  Variant(std::string_view v) : FData(std::string(v)) {}
  Variant(const char* v) : FData(std::string(v ? v : "")) {}
  Variant(const TSQLTimeStamp& v) : FData(v) {}

  static Variant Null() {
    Variant v;
    v.FData = TVariantNull{};
    return v;
  }
  static Variant Unassigned() { return Variant(); }

  TVarType VarType() const;
  bool IsEmpty() const { return FData.index() == 0; }
  bool IsNull() const { return FData.index() == 1; }
  const Storage& Data() const { return FData; }

  bool AsBoolean() const;
  int32_t AsInteger() const;
  int64_t AsInt64() const;
  uint64_t AsUInt64() const;
  double AsDouble() const;
  platform::types::Currency AsCurrency() const;
  platform::types::TDateTime AsDateTime() const;
  TSQLTimeStamp AsSQLTimeStamp() const;
  // Null and Unassigned raise here; VarToStr gives "" for them.
  std::string AsString() const;

  // Same type code and equal data; numbers of different types compare by value.
  bool operator==(const Variant& other) const;

private:
  Storage FData;
};

// The type's name as the original's messages spell it ("Integer", "Null", "UnicodeString").
std::string VarTypeAsText(uint16_t varType);
inline TVarType VarType(const Variant& v) {
  return v.VarType();
}
inline bool VarIsEmpty(const Variant& v) {
  return v.IsEmpty();
}
inline bool VarIsNull(const Variant& v) {
  return v.IsNull();
}
inline bool VarIsClear(const Variant& v) {
  return v.IsEmpty();
}
inline bool VarIsNullOrEmpty(const Variant& v) {
  return v.IsEmpty() || v.IsNull();
}
bool VarIsStr(const Variant& v);
bool VarIsOrdinal(const Variant& v);  // Boolean and the integer types
bool VarIsFloat(const Variant& v);    // Single, Double, Currency
bool VarIsNumeric(const Variant& v);  // ordinal or float
// "" for Null and Unassigned, else AsString.
std::string VarToStr(const Variant& v);
std::string VarToStrDef(const Variant& v, std::string_view defaultValue);
platform::types::TDateTime VarToDateTime(const Variant& v);
Variant VarSQLTimeStampCreate(const TSQLTimeStamp& value);
Variant VarSQLTimeStampCreate(platform::types::TDateTime value);
TSQLTimeStamp VarToSQLTimeStamp(const Variant& v);

}  // namespace platform::rtti
