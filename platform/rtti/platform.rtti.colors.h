#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::rtti {

// The platform's colour names: "clRed" for a named colour, else "$" and eight hexadecimal digits.
std::string ColorToString(int32_t color);
// A colour name (without regard to case) or an integer text ("$00FF00", "255").
bool TryStringToColor(std::string_view text, int32_t& color);
int32_t StringToColor(std::string_view text);  // EConvertError "'%s' is not a valid integer value"

}  // namespace platform::rtti
