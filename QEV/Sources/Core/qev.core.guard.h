#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "Qev.Core.h"

// Messages of the argument guards.
inline constexpr std::string_view SArgumentNil = "Specified argument cannot be nil: %s";
inline constexpr std::string_view SArgumentOutOfRange =
    "Specified argument was out of the range of valid values: %s";
inline constexpr std::string_view SUnexpectedTypeKind = "Unexpected type kind %s for the argument %s.";
inline constexpr std::string_view SInvalidEnumArgument = "Invalid enum argument: %s";
inline constexpr std::string_view SInvalidCast = "Invalid cast: %s to %s.";

// 0 <= index < length, else "index"; count >= 0 and index + count <= length, else "count".
void CheckRange(std::span<const uint8_t> bytes, int64_t index, int64_t count);
void CheckRange(std::span<const char16_t> chars, int64_t index, int64_t count);

[[noreturn]] void RaiseArgumentNullException(std::string_view argumentName);
[[noreturn]] void RaiseArgumentOutOfRangeException(std::string_view argumentName);

namespace platform::rtti {
class TRttiType;
class TTypeKinds;
enum TTypeKind : uint8_t;
}  // namespace platform::rtti

// A nil type: RaiseArgumentNullException (argumentName); another kind: EArgumentException
// "Unexpected type kind %s for the argument %s." with the type's name and the argument name.
void CheckTypeKind(const platform::rtti::TRttiType* type, platform::rtti::TTypeKind expected,
                   std::string_view argumentName);
void CheckTypeKind(const platform::rtti::TRttiType* type, const platform::rtti::TTypeKinds& allowed,
                   std::string_view argumentName);
