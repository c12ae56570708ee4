#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::sqlite {

using TBlob = std::vector<std::uint8_t>;

// One cell or parameter as SQLite stores it: NULL, a 64-bit integer, a double, UTF-8 text or bytes.
class TValue {
public:
  enum class TKind { Null, Integer, Float, Text, Blob };

  TValue() = default;
  TValue(std::nullptr_t) {}
  TValue(int value) : FData(std::int64_t{value}) {}
  TValue(std::int64_t value) : FData(value) {}
  TValue(double value) : FData(value) {}
  TValue(std::string value) : FData(std::move(value)) {}
  TValue(const char* value) : FData(std::string(value)) {}
  TValue(TBlob value) : FData(std::move(value)) {}

  TKind Kind() const noexcept { return static_cast<TKind>(FData.index()); }
  bool IsNull() const noexcept { return Kind() == TKind::Null; }

  // Readers in the manner of a data-set field: NULL reads as 0 or empty; text must hold a number.
  std::int64_t AsInteger() const;
  double AsFloat() const;
  std::string AsText() const;
  // The text of a text value without a copy; empty for the other kinds.
  std::string_view TextView() const noexcept;
  TBlob AsBlob() const;

  friend bool operator==(const TValue&, const TValue&) = default;

private:
  std::variant<std::monostate, std::int64_t, double, std::string, TBlob> FData;
};

// Equal values; an integer and a float compare by their numeric value.
bool SameValue(const TValue& a, const TValue& b);
// The order of sorted rows: NULL first, then numbers by value, texts without regard to case, bytes.
// Negative, zero or positive as a comes before, with or after b.
int CompareValues(const TValue& a, const TValue& b);

}  // namespace platform::sqlite
