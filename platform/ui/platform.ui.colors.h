#pragma once

#include <QColor>
#include <cstdint>

namespace platform::ui {

// The platform's colour values: $00BBGGRR for a plain colour, $FF0000nn for system colour nn.
using TColor = std::int32_t;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clRed = 0x000000FF;
inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
inline constexpr TColor clBtnText = static_cast<TColor>(0xFF000012);
inline constexpr TColor clGrayText = static_cast<TColor>(0xFF000011);

// A system colour comes from the application's palette; clNone and clDefault give an invalid QColor.
QColor ColorFromTColor(TColor AColor);
// A plain colour as $00BBGGRR; an invalid QColor gives clNone.
TColor TColorFromQColor(const QColor& AColor);

}  // namespace platform::ui
