#pragma once

#include <string>
#include <string_view>

namespace platform::text {

// Simple one-to-one case mapping of every code point (ICU), so a text keeps its length.
std::string UpperCase(std::string_view utf8);
std::string LowerCase(std::string_view utf8);

// Comparison without regard to case: both sides upper-cased, then compared by code point.
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);

// The run-time library's number class: decimal digits, letter numbers and other numbers (ICU).
bool IsNumber(char32_t codePoint);

}  // namespace platform::text
