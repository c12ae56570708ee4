#pragma once

#include <string>
#include <string_view>

// Both "/" and "\" separate folders, so names coming from Windows settings are split the same way.

// The folder part with the characters invalid in a path replaced by AChar, then the file-name part
// with the characters invalid in a file name replaced by AChar.
std::string MakeValidFilePath(std::string_view AFileName, char32_t AChar);

// Invalid characters replaced by AReplaceChar, or dropped when AReplaceChar is itself invalid in a
// file name; at most the first 260 characters are kept.
std::string MakeValidFileName(std::string_view AFileName, char32_t AReplaceChar);
