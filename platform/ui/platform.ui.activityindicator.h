#pragma once

#include <QTimer>
#include <QWidget>

namespace platform::ui {

enum class TActivityAnimation { CircularDots, ElasticCircle, GravityDots, HorizontalDots };

// An animated busy indicator drawn in the palette's highlight colour, centred in its rectangle.
class ActivityIndicator : public QWidget {
public:
  explicit ActivityIndicator(QWidget* AParent = nullptr);

  TActivityAnimation Animation() const noexcept { return FAnimation; }
  void SetAnimation(TActivityAnimation AValue);
  void StartAnimation();
  void StopAnimation();
  bool Animating() const { return FTimer.isActive(); }

protected:
  void paintEvent(QPaintEvent* AEvent) override;

private:
  TActivityAnimation FAnimation = TActivityAnimation::CircularDots;
  QTimer FTimer;
  int FFrame = 0;
};

}  // namespace platform::ui
