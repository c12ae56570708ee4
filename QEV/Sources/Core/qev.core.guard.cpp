#include "qev.core.guard.h"

#include "platform.text.format.h"

namespace {

void CheckRangeOfLength(int64_t length, int64_t index, int64_t count) {
  if (index < 0 || index >= length) RaiseArgumentOutOfRangeException("index");
  if (count < 0 || index + count > length) RaiseArgumentOutOfRangeException("count");
}

}  // namespace

void CheckRange(std::span<const uint8_t> bytes, int64_t index, int64_t count) {
  CheckRangeOfLength(static_cast<int64_t>(bytes.size()), index, count);
}

void CheckRange(std::span<const char16_t> chars, int64_t index, int64_t count) {
  CheckRangeOfLength(static_cast<int64_t>(chars.size()), index, count);
}

void RaiseArgumentNullException(std::string_view argumentName) {
  throw EQEVArgumentNullException(platform::text::Format(SArgumentNil, {argumentName}));
}

void RaiseArgumentOutOfRangeException(std::string_view argumentName) {
  throw platform::rtl::EArgumentOutOfRangeException(platform::text::Format(SArgumentOutOfRange, {argumentName}));
}
