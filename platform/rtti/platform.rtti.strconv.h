#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform.text.formatsettings.h"

namespace platform::rtti {

// Text to number and Boolean as the original's run-time library read them. The raising forms raise
// EConvertError with the library's own text.

// Optional blanks, sign, decimal digits or "$"/"0x" hexadecimal; false on anything else or overflow.
bool TryStrToInt64(std::string_view text, int64_t& result);
int64_t StrToInt64(std::string_view text);  // "'%s' is not a valid integer value"
// As TryStrToInt64, limited to the 32-bit range.
bool TryStrToInt(std::string_view text, int32_t& result);
int32_t StrToInt(std::string_view text);

// A number with the given decimal separator, optional exponent; blanks around it allowed.
bool TryStrToFloat(std::string_view text, long double& result,
                   const platform::text::TFormatSettings& settings = platform::text::FormatSettings());
long double StrToFloat(std::string_view text,  // "'%s' is not a valid floating point value"
                       const platform::text::TFormatSettings& settings = platform::text::FormatSettings());

// "True"/"False" without regard to case, or a number (0 is False, any other True).
bool TryStrToBool(std::string_view text, bool& result);
bool StrToBool(std::string_view text);  // "'%s' is not a valid boolean value"
inline std::string BoolToStr(bool value) {
  return value ? "True" : "False";
}

// The platform's GUID: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  std::array<uint8_t, 8> D4{};
  auto operator<=>(const TGUID&) const = default;
};
std::string GUIDToString(const TGUID& guid);  // upper-case hexadecimal digits
bool TryStringToGUID(std::string_view text, TGUID& result);
TGUID StringToGUID(std::string_view text);  // "'%s' is not a valid GUID value"

}  // namespace platform::rtti
