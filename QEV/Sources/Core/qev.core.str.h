#pragma once

#include <bitset>
#include <initializer_list>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum TqevSearchOption { soCaseInSensitive, soPartial };
using TqevSearchOptions = std::set<TqevSearchOption>;

// A set of 8-bit characters; a character above code 255 is never a member.
using TqevCharSet = std::bitset<256>;
// The set of the given ASCII characters, e.g. CharSetOf("0123456789").
TqevCharSet CharSetOf(std::string_view AChars);

// Positions are 1-based character positions. A hit counts only as a whole word unless soPartial is
// given; 0 when nothing is found.
int FindText(std::string_view ASubText, std::string_view AText, int AStartPos,
             const TqevSearchOptions& AOptions);
void FindTextPositions(std::string_view ASubText, std::string_view AText, int AStartPos,
                       std::vector<int>& APositions, const TqevSearchOptions& AOptions);

// The characters of AText whose membership in ACharSet equals AInclude.
std::string FilterChars(std::string_view AText, const TqevCharSet& ACharSet, bool AInclude);

// Each of AChars in turn replaced by ANewText throughout the text.
std::string ReplaceChars(std::string_view AText, std::initializer_list<char32_t> AChars,
                         std::string_view ANewText);
std::string ReplaceChars(std::string_view AText, const std::vector<char32_t>& AChars,
                         std::string_view ANewText);

// CR removed, backspace and LF made blanks.
std::string MakeSingleLine(std::string_view AText);
// Blanks, CR, LF and backspace removed from both ends.
std::string TrimWhiteSpace(std::string_view AText);
// The run-time library's Trim: every character up to the blank (code 32) removed from both ends.
std::string Trim(std::string_view AText);
