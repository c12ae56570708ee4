/*
 * Draws a busy indicator that repaints itself from a timer. Every 30 ms the frame counter advances
 * through 48 frames per turn and asks for a repaint, and paintEvent turns that frame into a phase
 * from 0 to 1 and draws one of four animations from it. Size, dot radius and colour are recomputed
 * on each paint from the widget's current size and palette, so resizing needs no extra handling.
 * StartAnimation and StopAnimation only start and stop the timer, and the frame is kept, so a
 * restart continues where it stopped.
 */
#include "platform.ui.activityindicator.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace platform::ui {

namespace {

constexpr int FramesPerTurn = 48;
constexpr int DotCount = 8;

}  // namespace

ActivityIndicator::ActivityIndicator(QWidget* AParent) : QWidget(AParent) {
  setAttribute(Qt::WA_TranslucentBackground);
  FTimer.setInterval(30);
  QObject::connect(&FTimer, &QTimer::timeout, this, [this] {
    // Wrapping at FramesPerTurn keeps the phase in [0, 1); at 30 ms a full turn takes 1.44 s.
    FFrame = (FFrame + 1) % FramesPerTurn;
    update();
  });
}

void ActivityIndicator::SetAnimation(TActivityAnimation AValue) {
  FAnimation = AValue;
  // Repaints at once, so the change shows even while the timer is stopped.
  update();
}

void ActivityIndicator::StartAnimation() {
  FTimer.start();
}

void ActivityIndicator::StopAnimation() {
  FTimer.stop();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor color = palette().color(QPalette::Highlight);
  const double phase = static_cast<double>(FFrame) / FramesPerTurn;  // 0 .. 1 over one turn
  // Drawn in the largest centred square: a side of 100 px gives radius 35 and dot 6, and the dot
  // is never below 2.
  const double size = std::min(width(), height());
  const QPointF centre = QRectF(rect()).center();
  const double radius = size * 0.35;
  const double dot = std::max(2.0, size * 0.06);
  painter.setPen(Qt::NoPen);

  switch (FAnimation) {
    case TActivityAnimation::CircularDots:
      for (int k = 0; k < DotCount; ++k) {
        const double angle = 2 * std::numbers::pi * k / DotCount;
        // How far dot k trails the moving head, from 0 up to 7/8; the head is opaque and the
        // trailing dots fade toward 0.15 alpha.
        const double lag =
            std::fmod(phase * DotCount - k + DotCount, DotCount) / DotCount;  // 0 = leading dot
        QColor c = color;
        c.setAlphaF(static_cast<float>(1.0 - 0.85 * lag));
        painter.setBrush(c);
        painter.drawEllipse(centre + QPointF(radius * std::cos(angle), radius * std::sin(angle)), dot, dot);
      }
      break;
    case TActivityAnimation::ElasticCircle: {
      // The arc length swings between 30 and 300 degrees while its start turns clockwise twice per
      // phase cycle; Qt's arc angles are in sixteenths of a degree.
      const double sweep = 30 + 270 * std::abs(std::sin(std::numbers::pi * phase));
      painter.setPen(QPen(color, dot, Qt::SolidLine, Qt::RoundCap));
      painter.setBrush(Qt::NoBrush);
      const QRectF arc(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
      painter.drawArc(arc, static_cast<int>(-phase * 360 * 16 * 2), static_cast<int>(sweep * 16));
      break;
    }
    case TActivityAnimation::GravityDots:
      for (int k = 0; k < 4; ++k) {
        // Four dots share one path, each 0.08 of a turn ahead of the previous; the sine term makes
        // them slow near the top and fast past the bottom.
        const double t = std::fmod(phase + k * 0.08, 1.0);
        const double angle = 2 * std::numbers::pi * (t - std::sin(2 * std::numbers::pi * t) / 8);
        painter.setBrush(color);
        painter.drawEllipse(centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle)), dot, dot);
      }
      break;
    case TActivityAnimation::HorizontalDots:
      for (int k = 0; k < 5; ++k) {
        const double x = centre.x() + (k - 2) * dot * 3.5;
        // Each of the five dots rises on the positive half of a sine, 0.1 of a turn after its left
        // neighbour, and rests on the line for the other half.
        const double lift = std::max(0.0, std::sin(2 * std::numbers::pi * (phase - k * 0.1)));
        painter.setBrush(color);
        painter.drawEllipse(QPointF(x, centre.y() - lift * dot * 2), dot, dot);
      }
      break;
  }
}

}  // namespace platform::ui
