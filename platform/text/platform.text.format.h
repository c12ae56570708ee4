#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform.text.formatsettings.h"

namespace platform::text {

// One argument of Format: an integer, a floating-point number or a text.
class TFormatArg {
public:
  enum class Kind { Int, UInt, Float, Str };

  template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_signed_v<T>) TFormatArg(T v)
      : FKind(Kind::Int), FInt(v) {}
  template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_unsigned_v<T>) TFormatArg(T v)
      : FKind(Kind::UInt), FUInt(v) {}
  TFormatArg(double v) : FKind(Kind::Float), FFloat(v) {}
  TFormatArg(long double v) : FKind(Kind::Float), FFloat(static_cast<double>(v)) {}
  TFormatArg(std::string_view v) : FKind(Kind::Str), FStr(v) {}
  TFormatArg(const std::string& v) : FKind(Kind::Str), FStr(v) {}
  TFormatArg(const char* v) : FKind(Kind::Str), FStr(v ? v : "") {}

  Kind GetKind() const { return FKind; }
  int64_t AsInt() const { return FInt; }
  uint64_t AsUInt() const { return FUInt; }
  double AsFloat() const { return FFloat; }
  std::string_view AsStr() const { return FStr; }

private:
  Kind FKind;
  int64_t FInt = 0;
  uint64_t FUInt = 0;
  double FFloat = 0;
  std::string_view FStr;
};

// Delphi's Format: "%" [index ":"] ["-"] [width] ["." precision] type, types d u x e f g n m s,
// "*" for width or precision from the arguments, "%%" for a percent sign. A bad format or an
// argument of the wrong kind raises EConvertError.
std::string Format(std::string_view format, std::initializer_list<TFormatArg> args);
std::string Format(std::string_view format, std::initializer_list<TFormatArg> args,
                   const TFormatSettings& settings);

// FloatToStrF's general form: shortest text of at most `precision` significant digits, fixed
// notation when the exponent allows, else "1.5E-6" / "1E20".
std::string FloatToStrGeneral(double value, int precision, char decimalSeparator);
// FloatToStr: the general form with 15 digits and the regional decimal separator.
std::string FloatToStr(double value);
// Fixed notation with `digits` decimals, optionally with thousands separators.
std::string FloatToStrFixed(double value, int digits, char decimalSeparator,
                            std::string_view thousandSeparator = {});
// Digits of a whole number with `separator` between groups of three, from the right.
std::string GroupThousands(const std::string& integer, std::string_view separator);
// Scientific notation as Delphi writes it: "1.23450000000000E+003".
std::string FloatToStrExponent(double value, int precision, int expDigits, char decimalSeparator);

}  // namespace platform::text
