/*
 * Converts a TValue between its variant kinds in the way data-set field readers do. NULL reads as
 * 0 or empty, text is parsed strictly, and a blob never reads as a number. SameValue extends
 * variant equality so an integer and a float compare by value. CompareValues gives a total order:
 * NULL first, then numbers, then case-insensitive text, then bytes.
 */
#include "platform.sqlite.value.h"

#include "platform.rtl.exceptions.h"
#include "platform.text.casing.h"

#include <charconv>
#include <cmath>

namespace platform::sqlite {

namespace {

[[noreturn]] void RaiseNotNumber(const std::string& text) {
  throw platform::rtl::EConvertError("'" + text + "' is not a valid number");
}

}  // namespace

std::int64_t TValue::AsInteger() const {
  switch (Kind()) {
    case TKind::Null:
      return 0;
    case TKind::Integer:
      return std::get<std::int64_t>(FData);
    case TKind::Float: {
      const double d = std::get<double>(FData);
      // The bound is the edge of the int64 range as a double; NaN, infinity and values outside it
      // throw. llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
      if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18)
        throw platform::rtl::EConvertError("Float value out of the integer range");
      return static_cast<std::int64_t>(std::llround(d));
    }
    case TKind::Text: {
      const auto& s = std::get<std::string>(FData);
      std::int64_t v = 0;
      // from_chars must consume the whole string. "12a", " 12", "+12" and an empty text all throw
      // instead of reading a prefix.
      auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
      if (ec != std::errc() || end != s.data() + s.size()) RaiseNotNumber(s);
      return v;
    }
    case TKind::Blob:
      break;
  }
  // Only the Blob case breaks out of the switch and reaches this point.
  throw platform::rtl::EConvertError("A blob value cannot be read as a number");
}

double TValue::AsFloat() const {
  switch (Kind()) {
    case TKind::Null:
      return 0;
    case TKind::Integer:
      return static_cast<double>(std::get<std::int64_t>(FData));
    case TKind::Float:
      return std::get<double>(FData);
    case TKind::Text: {
      const auto& s = std::get<std::string>(FData);
      double v = 0;
      // Both fixed and exponent forms parse, e.g. "1e3" gives 1000. Any trailing character throws.
      auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
      if (ec != std::errc() || end != s.data() + s.size()) RaiseNotNumber(s);
      return v;
    }
    case TKind::Blob:
      break;
  }
  throw platform::rtl::EConvertError("A blob value cannot be read as a number");
}

std::string TValue::AsText() const {
  switch (Kind()) {
    case TKind::Null:
      return {};
    case TKind::Integer:
      return std::to_string(std::get<std::int64_t>(FData));
    case TKind::Float: {
      char buf[32];
      // to_chars writes the shortest text that reads back to the same double, e.g. 0.1 gives
      // "0.1". Even the longest such form fits in 32 bytes.
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::get<double>(FData));
      return std::string(buf, end);
    }
    case TKind::Text:
      return std::get<std::string>(FData);
    case TKind::Blob: {
      const auto& b = std::get<TBlob>(FData);
      // Blob bytes are copied as they are, without checking that they are valid UTF-8.
      return std::string(b.begin(), b.end());
    }
  }
  return {};
}

std::string_view TValue::TextView() const noexcept {
  if (const auto* text = std::get_if<std::string>(&FData)) return *text;
  return {};
}

TBlob TValue::AsBlob() const {
  if (Kind() == TKind::Blob) return std::get<TBlob>(FData);
  if (IsNull()) return {};
  // Other kinds go through their text form, e.g. integer 12 becomes the bytes of "12".
  const std::string s = AsText();
  return TBlob(s.begin(), s.end());
}

bool SameValue(const TValue& a, const TValue& b) {
  auto numeric = [](const TValue& v) {
    return v.Kind() == TValue::TKind::Integer || v.Kind() == TValue::TKind::Float;
  };
  // Only mixed integer and float go through doubles, so 1 and 1.0 are the same. All other pairs
  // use exact variant equality, so text "1" differs from integer 1.
  if (numeric(a) && numeric(b) && a.Kind() != b.Kind()) return a.AsFloat() == b.AsFloat();
  return a == b;
}

int CompareValues(const TValue& a, const TValue& b) {
  auto rank = [](const TValue& v) {
    switch (v.Kind()) {
      case TValue::TKind::Null:
        return 0;
      case TValue::TKind::Integer:
      case TValue::TKind::Float:
        return 1;
      case TValue::TKind::Text:
        return 2;
      case TValue::TKind::Blob:
        break;
    }
    return 3;
  };
  const int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (ra) {
    case 1:
      // Two integers compare exactly, because doubles lose precision above 2^53.
      if (a.Kind() == TValue::TKind::Integer && b.Kind() == TValue::TKind::Integer)
        return a.AsInteger() < b.AsInteger() ? -1 : a.AsInteger() > b.AsInteger() ? 1 : 0;
      return a.AsFloat() < b.AsFloat() ? -1 : a.AsFloat() > b.AsFloat() ? 1 : 0;
    case 2:
      return platform::text::CompareText(a.TextView(), b.TextView());
    case 3: {
      // Blobs compare byte by byte as unsigned values; a shorter prefix sorts first.
      const TBlob x = a.AsBlob(), y = b.AsBlob();
      return x < y ? -1 : y < x ? 1 : 0;
    }
  }
  return 0;
}

}  // namespace platform::sqlite
