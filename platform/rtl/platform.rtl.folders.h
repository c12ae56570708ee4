#pragma once

#include <string>

namespace platform::rtl {

// The folder that holds the running executable (no trailing separator).
std::string ProgramFolder();

// The common application-data folder: $XDG_DATA_HOME, else ~/.local/share (no trailing separator).
std::string CommonAppDataFolder();

// The base name of the running executable, as argv[0] would show it without its folder.
std::string ProgramName();

}  // namespace platform::rtl
