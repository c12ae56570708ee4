/*
 * Argument checks that raise the platform's exceptions, with messages formatted from message
 * constants and the argument's name. The checks cover index ranges over byte and UTF-16 spans and
 * RTTI type kinds.
 */
#include "qev.core.guard.h"

#include "platform.rtti.types.h"
#include "platform.text.format.h"

namespace {

void CheckRangeOfLength(int64_t length, int64_t index, int64_t count) {
  // The index must name an existing element, so an empty span always fails with "index", even for
  // count 0. Example: length 4, index 2, count 3 ends at 5 > 4 and fails with "count".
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
  throw platform::rtl::EArgumentOutOfRangeException(
      platform::text::Format(SArgumentOutOfRange, {argumentName}));
}

namespace {

void CheckTypeKindIn(const platform::rtti::TRttiType* type, bool allowed, std::string_view argumentName) {
  // type is dereferenced only on this path, to name it in the message.
  if (!allowed) {
    throw platform::rtl::EArgumentException(
        platform::text::Format(SUnexpectedTypeKind, {type->Name(), argumentName}));
  }
}

}  // namespace

void CheckTypeKind(const platform::rtti::TRttiType* type, platform::rtti::TTypeKind expected,
                   std::string_view argumentName) {
  // The null check comes first because the kind test dereferences type.
  if (!type) RaiseArgumentNullException(argumentName);
  CheckTypeKindIn(type, type->Kind() == expected, argumentName);
}

void CheckTypeKind(const platform::rtti::TRttiType* type, const platform::rtti::TTypeKinds& allowed,
                   std::string_view argumentName) {
  if (!type) RaiseArgumentNullException(argumentName);
  CheckTypeKindIn(type, allowed.Contains(type->Kind()), argumentName);
}
