/*
 * Formats floating-point numbers in general, fixed and exponent styles. Format is a printf-like
 * formatter whose specifiers take the form %[index:][-][width][.precision]type over TFormatArg.
 * The general and exponent styles read their rounded digits from SignificantDigits, while fixed
 * style uses snprintf. Every specifier checks the kind of its argument and throws EConvertError on
 * a mismatch. Each piece is padded to its width in characters.
 */
#include "platform.text.format.h"

#include <charconv>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform.rtl.exceptions.h"
#include "platform.text.unicode.h"

namespace platform::text {

namespace {

[[noreturn]] void BadFormat(std::string_view format) {
  throw platform::rtl::EConvertError("Format '" + std::string(format) +
                                     "' invalid or incompatible with argument");
}

// Decimal digits and exponent of |value| rounded to `precision` significant digits.
struct Digits {
  std::string digits;  // without leading zeros, trailing zeros kept
  int exponent = 0;    // value = 0.d1d2d3... * 10^exponent
};

// For 1234.5 at precision 3, to_chars writes "1.23e+03", giving digits "123" and exponent 4, which
// is 0.123×10^4 = 1230.
Digits SignificantDigits(double value, int precision) {
  if (precision < 1) precision = 1;
  if (precision > 17) precision = 17;
  // to_chars writes what printf's "%.*e" writes in the C locale, without the locale or the formatter.
  char buf[64];
  char* end =
      std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific, precision - 1)
          .ptr;
  *end = '\0';
  Digits d;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.digits += *p;
  // atoi reads the signed exponent, e.g. "+03" or "-05". The +1 moves it to the 0.d1d2… form.
  d.exponent = (*p == 'e') ? std::atoi(p + 1) + 1 : 1;
  return d;
}

std::string Pad(std::string s, int width, bool left) {
  // Width is compared with CharCount rather than the byte size.
  const auto len = static_cast<int>(CharCount(s));
  if (width <= len) return s;
  const std::string fill(static_cast<size_t>(width - len), ' ');
  return left ? s + fill : fill + s;
}

}  // namespace

// The first group holds the size mod 3 digits, or 3 when that is zero. "1234567" with "," gives
// "1,234,567", and "123456" gives "123,456".
std::string GroupThousands(const std::string& integer, std::string_view sep) {
  if (sep.empty() || integer.size() <= 3) return integer;
  std::string out;
  const size_t first = integer.size() % 3 == 0 ? 3 : integer.size() % 3;
  out += integer.substr(0, first);
  for (size_t i = first; i < integer.size(); i += 3) {
    out += sep;
    out += integer.substr(i, 3);
  }
  return out;
}

// Rounds to precision significant digits and writes them without trailing zeros, in positional or
// scientific notation.
std::string FloatToStrGeneral(double value, int precision, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";
  Digits d = SignificantDigits(value, precision);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  std::string out = value < 0 ? "-" : "";
  const int n = static_cast<int>(d.digits.size());
  // Scientific notation is used when the integer part would need more than precision digits, or
  // when the value is below 1e-4. 1e15 at precision 15 gives "1E15"; 0.00001 has exponent -4 and
  // stays positional; 0.000001 gives "1E-6".
  if (d.exponent > precision || d.exponent < -4) {
    out += d.digits[0];
    if (n > 1) {
      out += decimalSeparator;
      out += d.digits.substr(1);
    }
    out += 'E';
    out += std::to_string(d.exponent - 1);
    return out;
  }
  // 0.05 has digits "5" and exponent -1, giving "0" + "." + "0" + "5" = "0.05".
  if (d.exponent <= 0) {
    out += '0';
    out += decimalSeparator;
    out += std::string(static_cast<size_t>(-d.exponent), '0');
    out += d.digits;
  } else if (d.exponent >= n) {
    out += d.digits;
    out += std::string(static_cast<size_t>(d.exponent - n), '0');
  } else {
    out += d.digits.substr(0, static_cast<size_t>(d.exponent));
    out += decimalSeparator;
    out += d.digits.substr(static_cast<size_t>(d.exponent));
  }
  return out;
}

std::string FloatToStr(double value) {
  // Uses 15 significant digits and the decimal separator from the global settings.
  return FloatToStrGeneral(value, 15, FormatSettings().DecimalSeparator);
}

// Writes the value with a fixed number of decimals, clamped to 0…18, and an optional thousands
// separator.
std::string FloatToStrFixed(double value, int digits, char decimalSeparator,
                            std::string_view thousandSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (digits < 0) digits = 0;
  if (digits > 18) digits = 18;
  char buf[400];
  // The magnitude is printed, and the sign is added below. The largest double has 309 integer
  // digits, so with at most 18 decimals the text fits in 400 bytes.
  std::snprintf(buf, sizeof buf, "%.*f", digits, std::fabs(value));
  std::string text = buf;
  const size_t dot = text.find('.');
  std::string integer = dot == std::string::npos ? text : text.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  // The minus sign is kept only when a nonzero digit survives rounding. -0.001 with 2 decimals
  // gives "0.00", not "-0.00".
  bool zero = true;
  for (char c : text)
    if (c >= '1' && c <= '9') zero = false;
  std::string out = (value < 0 && !zero) ? "-" : "";
  out += GroupThousands(integer, thousandSeparator);
  if (!fraction.empty()) {
    out += decimalSeparator;
    out += fraction;
  }
  return out;
}

// Writes one digit, then precision-1 decimals, then an E, a sign and an exponent padded to
// expDigits digits.
std::string FloatToStrExponent(double value, int precision, int expDigits, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  // Zero cannot go through SignificantDigits here, so it is precision zeros with exponent 0.
  Digits d = value == 0 ? Digits{std::string(static_cast<size_t>(precision), '0'), 1}
                        : SignificantDigits(value, precision);
  // SignificantDigits returns at most 17 digits, so precision 18 is padded with a trailing '0'.
  d.digits.resize(static_cast<size_t>(precision), '0');
  std::string out = value < 0 ? "-" : "";
  out += d.digits[0];
  if (precision > 1) {
    out += decimalSeparator;
    out += d.digits.substr(1);
  }
  const int exp = value == 0 ? 0 : d.exponent - 1;
  out += exp < 0 ? "E-" : "E+";
  std::string e = std::to_string(std::abs(exp));
  // 1234.5 at precision 3 with 3 exponent digits gives "1.23E+003".
  if (static_cast<int>(e.size()) < expDigits) e.insert(0, static_cast<size_t>(expDigits) - e.size(), '0');
  out += e;
  return out;
}

std::string Format(std::string_view format, std::initializer_list<TFormatArg> args) {
  return Format(format, args, FormatSettings());
}

std::string Format(std::string_view format, std::initializer_list<TFormatArg> args,
                   const TFormatSettings& settings) {
  // The arguments are copied into a vector so they can be reached by index.
  const std::vector<TFormatArg> list(args);
  std::string out;
  size_t next = 0;
  size_t i = 0;
  // A '*' takes the width or precision from the next argument, which must be an Int. Literal
  // digits above 100000 throw.
  auto takeNumber = [&](int& value) -> bool {
    if (i < format.size() && format[i] == '*') {
      ++i;
      if (next >= list.size() || list[next].GetKind() != TFormatArg::Kind::Int) BadFormat(format);
      value = static_cast<int>(list[next++].AsInt());
      return true;
    }
    bool any = false;
    value = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
      value = value * 10 + (format[i++] - '0');
      if (value > 100000) BadFormat(format);
      any = true;
    }
    return any;
  };
  while (i < format.size()) {
    const char c = format[i++];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i >= format.size()) BadFormat(format);
    if (format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    int number = 0;
    bool left = false;
    int width = -1;
    int precision = -1;
    const size_t specStart = i;
    // Leading digits followed by ':' set the index of the argument, and later specifiers continue
    // from there. "%1:s" uses argument 1. Without the ':', as in "%5d", the scan restarts and the
    // digits are read as the width.
    while (i < format.size() && format[i] >= '0' && format[i] <= '9' && number <= 100000)
      number = number * 10 + (format[i++] - '0');
    if (i > specStart && i < format.size() && format[i] == ':') {
      ++i;
      next = static_cast<size_t>(number);
    } else {
      i = specStart;
    }
    if (i < format.size() && format[i] == '-') {
      left = true;
      ++i;
    }
    if (int w = 0; takeNumber(w)) width = w;
    if (i < format.size() && format[i] == '.') {
      ++i;
      int p = 0;
      // A '.' with no digits after it means precision 0.
      takeNumber(p);
      precision = p;
    }
    if (i >= format.size() || next >= list.size()) BadFormat(format);
    // OR with 0x20 lower-cases the type letter, so "%D" acts like "%d".
    const char type = static_cast<char>(format[i++] | 0x20);
    const TFormatArg& arg = list[next++];
    using K = TFormatArg::Kind;
    std::string piece;
    switch (type) {
      case 'd':
      case 'u': {
        if (arg.GetKind() != K::Int && arg.GetKind() != K::UInt) BadFormat(format);
        bool negative = false;
        uint64_t magnitude = 0;
        if (arg.GetKind() == K::Int) {
          // 'u' with an Int uses only its low 32 bits, so -1 prints as 4294967295.
          const int64_t v = type == 'u' ? arg.AsInt() & 0xFFFFFFFF : arg.AsInt();
          negative = v < 0;
          // Taking the magnitude as 0 minus the unsigned value also works for the smallest int64,
          // which has no positive counterpart.
          magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        } else {
          magnitude = arg.AsUInt();
        }
        std::string digits = std::to_string(magnitude);
        // Precision is the minimum number of digits, and the sign goes before the padding: %.4d of
        // -42 gives "-0042".
        if (precision > static_cast<int>(digits.size()))
          digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
        piece = (negative ? "-" : "") + digits;
        break;
      }
      case 'x': {
        if (arg.GetKind() != K::Int && arg.GetKind() != K::UInt) BadFormat(format);
        // A negative Int prints as its 64-bit two's complement, e.g. -1 gives FFFFFFFFFFFFFFFF.
        const uint64_t v = arg.GetKind() == K::Int ? static_cast<uint64_t>(arg.AsInt()) : arg.AsUInt();
        char buf[32];
        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
        piece = buf;
        if (precision > static_cast<int>(piece.size()))
          piece.insert(0, static_cast<size_t>(precision) - piece.size(), '0');
        break;
      }
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm': {
        if (arg.GetKind() != K::Float) BadFormat(format);
        const double v = arg.AsFloat();
        // Default precisions are 15 for e and g, 2 for f and n, and CurrencyDecimals for m.
        if (type == 'e') {
          piece = FloatToStrExponent(v, precision < 0 ? 15 : precision, 3, settings.DecimalSeparator);
        } else if (type == 'f') {
          piece = FloatToStrFixed(v, precision < 0 ? 2 : precision, settings.DecimalSeparator);
        } else if (type == 'g') {
          piece = FloatToStrGeneral(v, precision < 0 ? 15 : precision, settings.DecimalSeparator);
        } else if (type == 'n') {
          piece = FloatToStrFixed(v, precision < 0 ? 2 : precision, settings.DecimalSeparator,
                                  settings.ThousandSeparator);
        } else {
          // The magnitude is formatted and CurrencyString follows after a space, then the sign
          // goes in front. With ',' thousands, '.' decimal and 2 decimals, -1234.5 gives
          // "-1,234.50 " followed by CurrencyString.
          piece = FloatToStrFixed(std::fabs(v), precision < 0 ? settings.CurrencyDecimals : precision,
                                  settings.DecimalSeparator, settings.ThousandSeparator) +
                  " " + settings.CurrencyString;
          if (v < 0) piece = "-" + piece;
        }
        break;
      }
      case 's': {
        if (arg.GetKind() != K::Str) BadFormat(format);
        piece = std::string(arg.AsStr());
        // For strings, precision is the maximum length and truncates to that many leading
        // characters.
        if (precision >= 0) piece = LeftChars(piece, static_cast<size_t>(precision));
        break;
      }
      default:
        BadFormat(format);
    }
    // A width no greater than the piece's length leaves it unchanged; '-' pads on the right
    // instead of the left.
    out += Pad(std::move(piece), width, left);
  }
  return out;
}

}  // namespace platform::text
