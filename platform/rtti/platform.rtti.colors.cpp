/*
 * Converts colour values to and from text through one table of named colours. ColorToString scans
 * the table for an exact value; if none matches, it writes "$" and eight upper-case hexadecimal
 * digits. TryStringToColor scans the table for a name, matched without regard to case; if none
 * matches, it parses the text as an integer. StringToColor leaves the error to StrToInt when
 * neither works. Both scans run in table order, so the first entry wins on a repeated value or
 * name.
 */
#include "platform.rtti.colors.h"

#include <cstdio>

#include "platform.rtti.strconv.h"
#include "platform.text.casing.h"

namespace platform::rtti {

namespace {

struct TColorName {
  int32_t Value;
  const char* Name;
};

// Puts 0xFF in the top byte and the index below it. For example, System(5) is 0xFF000005, which is
// negative as int32_t, so it cannot equal any RGB entry below 0x01000000.
constexpr int32_t System(int index) {
  return static_cast<int32_t>(0xFF000000u | static_cast<uint32_t>(index));
}

// Red sits in the low byte and blue in the third byte, as clRed 0x0000FF and clBlue 0xFF0000 show.
// Index 25 has no entry, so System(25) prints as "$FF000019".
constexpr TColorName kColors[] = {
    {0x000000, "clBlack"},
    {0x000080, "clMaroon"},
    {0x008000, "clGreen"},
    {0x008080, "clOlive"},
    {0x800000, "clNavy"},
    {0x800080, "clPurple"},
    {0x808000, "clTeal"},
    {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},
    {0x00FF00, "clLime"},
    {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},
    {0xFF00FF, "clFuchsia"},
    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"},
    {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},
    {0xA4A0A0, "clMedGray"},
    {System(0), "clScrollBar"},
    {System(1), "clBackground"},
    {System(2), "clActiveCaption"},
    {System(3), "clInactiveCaption"},
    {System(4), "clMenu"},
    {System(5), "clWindow"},
    {System(6), "clWindowFrame"},
    {System(7), "clMenuText"},
    {System(8), "clWindowText"},
    {System(9), "clCaptionText"},
    {System(10), "clActiveBorder"},
    {System(11), "clInactiveBorder"},
    {System(12), "clAppWorkSpace"},
    {System(13), "clHighlight"},
    {System(14), "clHighlightText"},
    {System(15), "clBtnFace"},
    {System(16), "clBtnShadow"},
    {System(17), "clGrayText"},
    {System(18), "clBtnText"},
    {System(19), "clInactiveCaptionText"},
    {System(20), "clBtnHighlight"},
    {System(21), "cl3DDkShadow"},
    {System(22), "cl3DLight"},
    {System(23), "clInfoText"},
    {System(24), "clInfoBk"},
    {System(26), "clHotLight"},
    {System(27), "clGradientActiveCaption"},
    {System(28), "clGradientInactiveCaption"},
    {System(29), "clMenuHighlight"},
    {System(30), "clMenuBar"},
    {0x1FFFFFFF, "clNone"},
    {0x20000000, "clDefault"},
};

}  // namespace

std::string ColorToString(int32_t color) {
  for (const auto& c : kColors) {
    if (c.Value == color) return c.Name;
  }
  char buffer[16];
  // The cast to unsigned makes a negative value print its bit pattern, so -1 gives "$FFFFFFFF".
  // The 16 bytes hold the "$", eight digits and the terminator.
  std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<uint32_t>(color));
  return buffer;
}

bool TryStringToColor(std::string_view text, int32_t& color) {
  for (const auto& c : kColors) {
    if (platform::text::SameText(c.Name, text)) {
      color = c.Value;
      return true;
    }
  }
  // Text that names no colour falls to the integer parser, so "$00FF00" and "255" both succeed
  // here.
  return TryStrToInt(text, color);
}

int32_t StringToColor(std::string_view text) {
  int32_t color = 0;
  // The second parse exists for its error: text that failed both as a name and as an integer makes
  // StrToInt raise its conversion error.
  if (!TryStringToColor(text, color)) return StrToInt(text);
  return color;
}

}  // namespace platform::rtti
