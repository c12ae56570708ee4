#pragma once

#include <cstdint>
#include <string_view>

// Decimal integer text as the platform read it: leading blanks, an optional sign, digits, and a
// value that fits 32 bits. StrToInt raises EConvertError "'%s' is not a valid integer value".
bool TryStrToInt(std::string_view AText, int32_t& AValue);
int32_t StrToInt(std::string_view AText);
