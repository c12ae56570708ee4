#pragma once

#include <string>

namespace platform::rtl {

// Opens a file or address in the desktop's program for it (xdg-open, given an argument vector, never a
// shell line). False when the opener cannot be started; the opener is not waited for.
bool ShellOpen(const std::string& AFileOrAddress);

}  // namespace platform::rtl
