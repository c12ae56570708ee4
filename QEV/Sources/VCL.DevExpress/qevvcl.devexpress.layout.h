#pragma once

#include <QWidget>

#include "platform.ui.colors.h"

// How a control is aligned in its parent; the Qt layouts do the placing, the group box reads it.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

// A plain container panel with an optional border; children go inside the border.
class TqevLayout : public QWidget {
public:
  explicit TqevLayout(QWidget* AParent = nullptr);

  bool ShowBorder() const noexcept { return FShowBorder; }
  void SetShowBorder(bool AValue);
  Qt::PenStyle BorderStyle() const noexcept { return FBorderStyle; }
  void SetBorderStyle(Qt::PenStyle AValue);
  platform::ui::TColor BorderColor() const noexcept { return FBorderColor; }
  void SetBorderColor(platform::ui::TColor AValue);
  int BorderWidth() const noexcept { return FBorderWidth; }
  void SetBorderWidth(int AValue);
  TAlign Align() const noexcept { return FAlign; }
  void SetAlign(TAlign AValue) { FAlign = AValue; }

  // BorderWidth while the border is shown, else 1.
  int EffectiveBorderWidth() const noexcept { return FShowBorder ? FBorderWidth : 1; }
  // Where the children go: the bounds, inset by the border width while the border is shown.
  QRect ClientRect() const { return contentsRect(); }

protected:
  void paintEvent(QPaintEvent* AEvent) override;

private:
  void BorderChanged();

  bool FShowBorder = false;
  Qt::PenStyle FBorderStyle = Qt::SolidLine;
  platform::ui::TColor FBorderColor = 0xBDBDBD;
  int FBorderWidth = 1;
  TAlign FAlign = alNone;
};
