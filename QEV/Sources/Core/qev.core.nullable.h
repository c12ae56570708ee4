#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "platform.rtl.exceptions.h"
#include "platform.rtti.strconv.h"
#include "platform.types.currency.h"
#include "platform.types.datetime.h"

// The value types a nullable can hold, under the names the framework describes them by.
using Integer = int32_t;
using ShortInt = int8_t;
using SmallInt = int16_t;
using Byte = uint8_t;
using Word = uint16_t;
using Cardinal = uint32_t;
using Int64 = int64_t;
using UInt64 = uint64_t;
using Single = float;
using Double = double;
using Extended = long double;
using Boolean = bool;
using Currency = platform::types::Currency;
using TDate = platform::types::TDate;
using TDateTime = platform::types::TDateTime;
using TTime = platform::types::TTime;
using WideString = std::u16string;

// A colour is an Integer of its own type, so that descriptions can tell the two apart.
enum class TColor : int32_t {};

// Single-byte text kept apart from the UTF-8 string type.
struct AnsiString {
  std::string Value;
  bool operator==(const AnsiString&) const = default;
};

using TGUID = platform::rtti::TGUID;

// Assigning it to a nullable clears the nullable.
struct TNullRecord {};

namespace qev_nullable_detail {

enum class TArithmeticKind { Integer, Float, Boolean, String, None };

template <typename T>
struct ValueTraits;
// Unit is where the type information places the value type, so the nullable's name matches its
// registered description ("Nullable<System.Integer>").
#define QEV_NULLABLE_VALUE_IN(UnitName, Type, Kind)                      \
  template <>                                                            \
  struct ValueTraits<Type> {                                             \
    static constexpr std::string_view Unit = UnitName;                   \
    static constexpr std::string_view Name = #Type;                      \
    static constexpr TArithmeticKind Arithmetic = TArithmeticKind::Kind; \
  }
#define QEV_NULLABLE_VALUE(Type, Kind) QEV_NULLABLE_VALUE_IN("System", Type, Kind)
QEV_NULLABLE_VALUE(Integer, Integer);
QEV_NULLABLE_VALUE(ShortInt, Integer);
QEV_NULLABLE_VALUE(SmallInt, Integer);
QEV_NULLABLE_VALUE(Word, Integer);
QEV_NULLABLE_VALUE(Currency, Float);
QEV_NULLABLE_VALUE(Extended, Float);
QEV_NULLABLE_VALUE(Single, Float);
QEV_NULLABLE_VALUE(Double, Float);
QEV_NULLABLE_VALUE(TDate, Float);
QEV_NULLABLE_VALUE(TDateTime, Float);
QEV_NULLABLE_VALUE(TTime, Float);
QEV_NULLABLE_VALUE(Int64, Integer);
QEV_NULLABLE_VALUE(Boolean, Boolean);
QEV_NULLABLE_VALUE(Cardinal, Integer);
QEV_NULLABLE_VALUE(UInt64, Integer);
QEV_NULLABLE_VALUE(Byte, Integer);
QEV_NULLABLE_VALUE(AnsiString, None);
QEV_NULLABLE_VALUE(WideString, None);
QEV_NULLABLE_VALUE_IN("System.UITypes", TColor, Integer);
QEV_NULLABLE_VALUE(TGUID, None);
#undef QEV_NULLABLE_VALUE
#undef QEV_NULLABLE_VALUE_IN
// The UTF-8 string is described by the name the framework gives it.
template <>
struct ValueTraits<std::string> {
  static constexpr std::string_view Unit = "System";
  static constexpr std::string_view Name = "string";
  static constexpr TArithmeticKind Arithmetic = TArithmeticKind::String;
};

template <std::size_t N>
struct FixedText {
  char Chars[N] = {};
  constexpr std::string_view View() const { return {Chars, N}; }
};

template <typename T>
constexpr auto MakeTypeName() {
  constexpr std::string_view prefix = "Nullable<";
  constexpr std::string_view unit = ValueTraits<T>::Unit;
  constexpr std::string_view name = ValueTraits<T>::Name;
  FixedText<prefix.size() + unit.size() + 1 + name.size() + 1> text;
  std::size_t i = 0;
  for (char c : prefix) text.Chars[i++] = c;
  for (char c : unit) text.Chars[i++] = c;
  text.Chars[i++] = '.';
  for (char c : name) text.Chars[i++] = c;
  text.Chars[i] = '>';
  return text;
}
template <typename T>
inline constexpr auto TypeNameText = MakeTypeName<T>();

// Integer arithmetic wraps at the width of T, as the original's did, without undefined behaviour.
template <typename T, bool = std::is_enum_v<T>>
struct RawOf {
  using Type = T;
};
template <typename T>
struct RawOf<T, true> {
  using Type = std::underlying_type_t<T>;
};

template <typename T>
struct IntegerOps {
  using Raw = typename RawOf<T>::Type;
  using Unsigned = std::make_unsigned_t<Raw>;
  static Unsigned U(T v) { return static_cast<Unsigned>(static_cast<Raw>(v)); }
  static T Back(Unsigned v) { return static_cast<T>(static_cast<Raw>(v)); }
  static T Add(T a, T b) { return Back(static_cast<Unsigned>(U(a) + U(b))); }
  static T Subtract(T a, T b) { return Back(static_cast<Unsigned>(U(a) - U(b))); }
  static T Multiply(T a, T b) {
    // Below int the operands would be promoted to a signed int, where a product can overflow.
    using Wide = std::conditional_t<(sizeof(Unsigned) < sizeof(unsigned)), unsigned, Unsigned>;
    return Back(static_cast<Unsigned>(static_cast<Wide>(U(a)) * static_cast<Wide>(U(b))));
  }
  static T Divide(T a, T b) {
    const Raw x = static_cast<Raw>(a), y = static_cast<Raw>(b);
    if (y == 0) throw platform::rtl::EZeroDivide("Division by zero");
    if constexpr (std::is_signed_v<Raw>) {
      // The one quotient that does not fit wraps back to the minimum.
      if (y == -1) return Back(static_cast<Unsigned>(Unsigned{0} - U(a)));
    }
    return static_cast<T>(static_cast<Raw>(x / y));
  }
};

template <typename T>
T FloatDivide(T a, T b) {
  if constexpr (std::is_same_v<T, Currency>) {
    return a / b;  // Currency raises its own division error
  } else {
    if (static_cast<double>(b) == 0) throw platform::rtl::EZeroDivide("Floating point division by zero");
    if constexpr (std::is_floating_point_v<T>)
      return a / b;
    else
      return T(static_cast<double>(a) / static_cast<double>(b));
  }
}

}  // namespace qev_nullable_detail

namespace platform::rtti {
class Variant;
}
template <typename T>
struct Nullable;
// Null or unassigned gives no value; any other variant is cast to T by the platform's cast, which
// raises EInvalidCast when it does not cast. Instantiated for the 21 value types.
template <typename T>
Nullable<T> NullableFromVariant(const platform::rtti::Variant& AValue);

// A value of T or nothing. The marker FHashValue is "True" while there is a value; clearing it keeps
// the old FValue, which then means nothing.
template <typename T>
struct Nullable {
  using ValueType = T;
  static constexpr std::string_view ValueTypeName = qev_nullable_detail::ValueTraits<T>::Name;
  static constexpr std::string_view TypeName = qev_nullable_detail::TypeNameText<T>.View();
  static constexpr std::string_view HasValueMarker = "True";
  // The record's fields in order: the value, then the marker.
  static constexpr std::string_view ValueFieldName = "FValue";
  static constexpr std::string_view MarkerFieldName = "FHashValue";

  T FValue{};
  std::string FHashValue;

  Nullable() = default;
  Nullable(TNullRecord) {}
  Nullable(T value) { SetValue(std::move(value)); }

  void Clear() { FHashValue.clear(); }
  static Nullable Create(T AValue) { return Nullable(std::move(AValue)); }
  static Nullable Create(T AValue, T /*aDefault*/) { return Nullable(std::move(AValue)); }

  void SetValue(T v) {
    FValue = std::move(v);
    FHashValue = HasValueMarker;
  }
  bool HasValue() const { return !FHashValue.empty(); }
  bool IsNull() const { return FHashValue.empty(); }
  T GetValueOrDefault() const { return HasValue() ? FValue : T{}; }

  static bool op_Inequality(const Nullable& aLeft, const Nullable& aRight) {
    return !op_Equality(aLeft, aRight);
  }
  static bool op_Equality(const Nullable& aLeft, const Nullable& aRight) {
    if (aLeft.HasValue() && aRight.HasValue()) return aLeft.FValue == aRight.FValue;
    return aLeft.IsNull() && aRight.IsNull();
  }
  static Nullable op_Implicit(TNullRecord) { return Nullable(); }
  static Nullable op_Implicit(T a) { return Nullable(std::move(a)); }
  static T op_Implicit(const Nullable& a) { return a.GetValueOrDefault(); }
  static T op_Explicit(const Nullable& AValue) { return AValue.GetValueOrDefault(); }
  static Nullable op_Implicit(const platform::rtti::Variant& AValue) {
    return NullableFromVariant<T>(AValue);
  }
  static Nullable op_Explicit(const platform::rtti::Variant& AValue) {
    return NullableFromVariant<T>(AValue);
  }

  static Nullable op_Addition(const Nullable& a, const Nullable& b) { return Combine<Op::Add>(a, b); }
  static Nullable op_Subtraction(const Nullable& a, const Nullable& b) { return Combine<Op::Subtract>(a, b); }
  static Nullable op_Multiply(const Nullable& a, const Nullable& b) { return Combine<Op::Multiply>(a, b); }
  static Nullable op_Division(const Nullable& a, const Nullable& b) { return Combine<Op::Divide>(a, b); }

  // Reading the value never raises: without one it is T's default.
  explicit operator T() const { return GetValueOrDefault(); }

  friend bool operator==(const Nullable& a, const Nullable& b) { return op_Equality(a, b); }
  friend Nullable operator+(const Nullable& a, const Nullable& b) { return op_Addition(a, b); }
  friend Nullable operator-(const Nullable& a, const Nullable& b) { return op_Subtraction(a, b); }
  friend Nullable operator*(const Nullable& a, const Nullable& b) { return op_Multiply(a, b); }
  friend Nullable operator/(const Nullable& a, const Nullable& b) { return op_Division(a, b); }

private:
  enum class Op { Add, Subtract, Multiply, Divide };

  template <Op O>
  static Nullable Combine(const Nullable& a, const Nullable& b) {
    using qev_nullable_detail::TArithmeticKind;
    if (a.IsNull() || b.IsNull()) return {};
    const T& x = a.FValue;
    const T& y = b.FValue;
    constexpr TArithmeticKind kind = qev_nullable_detail::ValueTraits<T>::Arithmetic;
    if constexpr (kind == TArithmeticKind::Integer) {
      using Ops = qev_nullable_detail::IntegerOps<T>;
      if constexpr (O == Op::Add)
        return Ops::Add(x, y);
      else if constexpr (O == Op::Subtract)
        return Ops::Subtract(x, y);
      else if constexpr (O == Op::Multiply)
        return Ops::Multiply(x, y);
      else
        return Ops::Divide(x, y);
    } else if constexpr (kind == TArithmeticKind::Float) {
      if constexpr (O == Op::Divide)
        return qev_nullable_detail::FloatDivide(x, y);
      else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, Currency>) {
        if constexpr (O == Op::Add)
          return T(x + y);
        else if constexpr (O == Op::Subtract)
          return T(x - y);
        else
          return T(x * y);
      } else {
        const double dx = x, dy = y;
        if constexpr (O == Op::Add)
          return T(dx + dy);
        else if constexpr (O == Op::Subtract)
          return T(dx - dy);
        else
          return T(dx * dy);
      }
    } else if constexpr (kind == TArithmeticKind::Boolean && O == Op::Add) {
      return Nullable(x && y);
    } else if constexpr (kind == TArithmeticKind::String && O == Op::Add) {
      return Nullable(x + y);
    } else {
      return {};
    }
  }
};

// The nullable types the framework knows, in the order it registers them.
using TNullableTypes =
    std::tuple<Nullable<Integer>, Nullable<ShortInt>, Nullable<SmallInt>, Nullable<Word>, Nullable<Currency>,
               Nullable<Extended>, Nullable<Single>, Nullable<Double>, Nullable<std::string>, Nullable<TDate>,
               Nullable<TDateTime>, Nullable<TTime>, Nullable<Int64>, Nullable<Boolean>, Nullable<Cardinal>,
               Nullable<UInt64>, Nullable<Byte>, Nullable<AnsiString>, Nullable<WideString>, Nullable<TColor>,
               Nullable<TGUID>>;

// A record type counts as nullable when its upper-cased name begins with "NULLABLE".
bool IsNullableTypeName(std::string_view typeName);
