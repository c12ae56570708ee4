#pragma once

#include <QRect>

namespace platform::ui {

// A rectangle as the platform keeps it: Right and Bottom lie just outside, so the width is Right - Left.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const noexcept { return Right - Left; }
  int Height() const noexcept { return Bottom - Top; }
  bool IsEmpty() const noexcept { return Right <= Left || Bottom <= Top; }
  // Grows by dx on the left and right and dy on the top and bottom (shrinks for negative values).
  TRect Inflated(int dx, int dy) const noexcept { return {Left - dx, Top - dy, Right + dx, Bottom + dy}; }
  QRect ToQRect() const noexcept { return QRect(Left, Top, Width(), Height()); }
  bool Contains(const QPoint& APoint) const noexcept {
    return APoint.x() >= Left && APoint.x() < Right && APoint.y() >= Top && APoint.y() < Bottom;
  }
  bool operator==(const TRect&) const = default;
};

}  // namespace platform::ui
