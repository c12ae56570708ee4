/*
 * Converts between the platform's TColor integers and Qt colours. A plain TColor carries red,
 * green and blue in its three low bytes. A top byte of 0xFF marks a system colour instead, and
 * SystemColor looks up its low byte in the application palette.
 */
#include "platform.ui.colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace platform::ui {

namespace {

// Indexes not listed fall back to the palette's Window role, while the "window" index itself takes
// Base.
QColor SystemColor(int AIndex) {
  const QPalette palette = QGuiApplication::palette();
  switch (AIndex) {
    case 5:  // window
      return palette.color(QPalette::Base);
    case 8:  // window text
      return palette.color(QPalette::WindowText);
    case 15:  // button face
      return palette.color(QPalette::Button);
    case 17:  // grey text
      return palette.color(QPalette::Disabled, QPalette::Text);
    case 18:  // button text
      return palette.color(QPalette::ButtonText);
    case 13:  // highlight
      return palette.color(QPalette::Highlight);
    case 14:  // highlight text
      return palette.color(QPalette::HighlightedText);
    default:
      return palette.color(QPalette::Window);
  }
}

}  // namespace

QColor ColorFromTColor(TColor AColor) {
  if (AColor == clNone || AColor == clDefault) return {};
  const auto bits = static_cast<std::uint32_t>(AColor);
  // Example: clBtnFace, 0xFF00000F, has index 15 and gives the palette's Button colour.
  if ((bits & 0xFF000000u) == 0xFF000000u) return SystemColor(static_cast<int>(bits & 0xFFu));
  return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                static_cast<int>((bits >> 16) & 0xFF));
}

TColor TColorFromQColor(const QColor& AColor) {
  if (!AColor.isValid()) return clNone;
  // Alpha is dropped, so an opaque or translucent pure red both give 0x000000FF, clRed.
  return static_cast<TColor>(static_cast<std::uint32_t>(AColor.red()) |
                             (static_cast<std::uint32_t>(AColor.green()) << 8) |
                             (static_cast<std::uint32_t>(AColor.blue()) << 16));
}

}  // namespace platform::ui
