#pragma once

// Bob Jenkins' lookup3 hash (hashlittle), the function Ten-Soft partner codes are made with.

#include <cstdint>
#include <string_view>

uint32_t HashLittle(std::string_view ABytes, uint32_t AInitVal);
