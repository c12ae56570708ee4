#pragma once

#include <string>
#include <string_view>

namespace platform::ui {

// The texts the toolkit's own controls show (wizard buttons, empty grids, calendars, editor checks), by
// area and English text; a text set twice keeps the later one. Main thread only.
void SetToolkitText(std::string_view AArea, std::string_view AEnglish, std::string AText);
// The text in force, or AEnglish when none was set.
std::string ToolkitText(std::string_view AArea, std::string_view AEnglish);

}  // namespace platform::ui
