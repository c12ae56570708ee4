/*
 * A container panel that paints an optional frame and keeps its contents margins equal to the
 * frame width while the frame is shown, so that children placed in contentsRect stay inside it.
 */
#include "qevvcl.devexpress.layout.h"

#include <QPainter>

TqevLayout::TqevLayout(QWidget* AParent) : QWidget(AParent) {
  resize(180, 90);
  setAutoFillBackground(false);
}

void TqevLayout::SetShowBorder(bool AValue) {
  FShowBorder = AValue;
  BorderChanged();
}

void TqevLayout::SetBorderStyle(Qt::PenStyle AValue) {
  FBorderStyle = AValue;
  update();
}

void TqevLayout::SetBorderColor(platform::ui::TColor AValue) {
  FBorderColor = AValue;
  update();
}

void TqevLayout::SetBorderWidth(int AValue) {
  FBorderWidth = AValue;
  BorderChanged();
}

void TqevLayout::BorderChanged() {
  // A hidden border gives zero margins, even though EffectiveBorderWidth returns 1 then.
  const int inset = FShowBorder ? EffectiveBorderWidth() : 0;
  setContentsMargins(inset, inset, inset, inset);
  update();
}

void TqevLayout::paintEvent(QPaintEvent*) {
  if (!FShowBorder) return;
  const int width = EffectiveBorderWidth();
  if (width <= 0) return;
  QPainter painter(this);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(
      QPen(platform::ui::ColorFromTColor(FBorderColor), width, FBorderStyle, Qt::SquareCap, Qt::MiterJoin));
  // A pen of width w is centred on its line: inset by half of it so the whole frame is inside.
  const qreal half = width / 2.0;
  // Example: a width of 3 gives a half of 1.5, so the frame lies wholly within the 3-pixel margin.
  painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}
