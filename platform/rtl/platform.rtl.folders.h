#pragma once

#include <string>

namespace platform::rtl {

// The folder that holds the running executable (no trailing separator).
std::string ProgramFolder();

// The common application-data folder: $XDG_DATA_HOME, else ~/.local/share (no trailing separator).
std::string CommonAppDataFolder();

// The base name of the running executable, as argv[0] would show it without its folder.
std::string ProgramName();

// The folder with one trailing "/" added when it has none; an empty folder stays empty.
std::string IncludeTrailingPathDelimiter(const std::string& AFolder);
// The folder without its trailing "/" characters; the root "/" stays.
std::string ExcludeTrailingPathDelimiter(std::string AFolder);

}  // namespace platform::rtl
