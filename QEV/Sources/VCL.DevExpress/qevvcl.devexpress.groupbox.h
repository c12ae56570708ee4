/*
 * Declares the group box and its parts: one style object per enabled state, the expand-button
 * settings and the rectangle set the box recomputes. The style and button objects each hold an
 * OnChange callback that the box fills in its constructor. Also defines the caption alignment and
 * button side enums read while painting.
 */
#pragma once

#include <QFont>
#include <QWidget>
#include <functional>

#include "platform.ui.colors.h"
#include "platform.ui.rect.h"
#include "qevvcl.devexpress.layout.h"

// Only taRightJustify and taCenter change the painted alignment; any other value paints the
// caption left-aligned.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TExpandButtonPosition { epLeft, epRight };

// The look of a group box in one state (enabled or disabled); clDefault colours take the fallbacks.
class TqevGroupBoxlStyle {
public:
  explicit TqevGroupBoxlStyle(const QFont& AControlFont);

  int BorderWidth() const noexcept { return FBorderWidth; }
  void SetBorderWidth(int AValue);
  platform::ui::TColor BorderColor() const noexcept { return FBorderColor; }
  void SetBorderColor(platform::ui::TColor AValue);
  platform::ui::TColor Color() const noexcept { return FColor; }
  void SetColor(platform::ui::TColor AValue);
  platform::ui::TColor HeaderColor() const noexcept { return FHeaderColor; }
  void SetHeaderColor(platform::ui::TColor AValue);
  platform::ui::TColor HeaderTextColor() const noexcept { return FHeaderTextColor; }
  void SetHeaderTextColor(platform::ui::TColor AValue);
  const QFont& Font() const noexcept { return FFont; }
  void SetFont(const QFont& AValue);
  const QFont& HeaderFont() const noexcept { return FHeaderFont; }
  void SetHeaderFont(const QFont& AValue);
  TAlignment HeaderTextAlignment() const noexcept { return FHeaderTextAlignment; }
  void SetHeaderTextAlignment(TAlignment AValue);

  // Called after every setter, even when the value is unchanged; the box sets it so that it
  // recomputes and repaints.
  std::function<void()> OnChange;

private:
  void Changed();

  // Sizes the header inset and the frame rectangle, but the frame itself is always painted 1 pixel
  // wide.
  int FBorderWidth = 1;
  platform::ui::TColor FBorderColor = platform::ui::clDefault;
  platform::ui::TColor FColor = platform::ui::clDefault;
  platform::ui::TColor FHeaderColor = platform::ui::clDefault;
  platform::ui::TColor FHeaderTextColor = platform::ui::clDefault;
  QFont FFont;
  QFont FHeaderFont;
  TAlignment FHeaderTextAlignment = taLeftJustify;
};

class TqevGroupBoxExpandButton {
public:
  bool Visible() const noexcept { return FVisible; }
  void SetVisible(bool AValue);
  TExpandButtonPosition Position() const noexcept { return FPosition; }
  void SetPosition(TExpandButtonPosition AValue);

  std::function<void()> OnChange;

private:
  // Hidden by default, so a new box can be toggled neither by clicking nor by double-clicking.
  bool FVisible = false;
  TExpandButtonPosition FPosition = epLeft;
};

// The four rectangles of a group box, in its own coordinates.
struct TqevGroupBoxRects {
  // Empty when the active style's border width is 0; shrunk to the header while collapsed.
  platform::ui::TRect Border;
  platform::ui::TRect Header;
  // Empty unless there is a caption and the button is visible.
  platform::ui::TRect ExpandButton;
  // Empty while collapsed.
  platform::ui::TRect Content;
};

// A skin-aware group box: a header band with the caption and an optional expand button that collapses the
// box to its header. Children go into the content rectangle.
class TqevCustomGroupBox : public QWidget {
public:
  explicit TqevCustomGroupBox(QWidget* AParent = nullptr);

  const QString& Caption() const noexcept { return FCaption; }
  void SetCaption(const QString& AValue);
  TqevGroupBoxlStyle& Style() noexcept { return FStyle; }
  TqevGroupBoxlStyle& StyleDisabled() noexcept { return FStyleDisabled; }
  // The style matching Enabled.
  const TqevGroupBoxlStyle& ActiveStyle() const noexcept { return isEnabled() ? FStyle : FStyleDisabled; }
  bool Transparent() const noexcept { return FTransparent; }
  void SetTransparent(bool AValue);
  bool Expanded() const noexcept { return FExpanded; }
  void SetExpanded(bool AValue);
  void Expand() { SetExpanded(true); }
  void Collapse() { SetExpanded(false); }
  // The height saved by the last collapse and restored on expand; 0 means none.
  int ExpandedSize() const noexcept { return FExpandedSize; }
  // Only stores the value; nothing is resized until the next expand.
  void SetExpandedSize(int AValue) { FExpandedSize = AValue; }
  TqevGroupBoxExpandButton& ExpandButton() noexcept { return FExpandButton; }
  bool ExpandOnDblClick() const noexcept { return FExpandOnDblClick; }
  void SetExpandOnDblClick(bool AValue) { FExpandOnDblClick = AValue; }
  // Read only by SetExpanded, which refuses to collapse boxes aligned left, right, client or
  // custom.
  TAlign Align() const noexcept { return FAlign; }
  void SetAlign(TAlign AValue) { FAlign = AValue; }
  // The control's own border around everything, 0 by default.
  int BorderWidth() const noexcept { return FBorderWidth; }
  void SetBorderWidth(int AValue);

  // OnExpand and OnCollapse are raised after the state has changed and the rectangles are
  // recomputed, with the box as the argument.
  std::function<void(TqevCustomGroupBox*)> OnExpand;
  std::function<void(TqevCustomGroupBox*)> OnCollapse;

  // The rectangles for the current size, state and caption.
  const TqevGroupBoxRects& Rects();
  // True while the pointer is over the expand button with no mouse button or modifier held.
  bool ExpandButtonHot() const noexcept { return FHot; }

  // The colours in use after the fallbacks.
  QColor BorderColorInUse() const;
  QColor ContentColorInUse() const;
  QColor HeaderColorInUse() const;
  QColor HeaderTextColorInUse() const;

protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
  void leaveEvent(QEvent* AEvent) override;

private:
  void CalculateRects();
  void StyleChanged(const TqevGroupBoxlStyle* AStyle);
  void SetHot(bool AValue);
  void DrawExpandButton(class QPainter& APainter);

  QString FCaption;
  TqevGroupBoxlStyle FStyle;
  TqevGroupBoxlStyle FStyleDisabled;
  TqevGroupBoxExpandButton FExpandButton;
  // A cache refreshed by CalculateRects and read by painting and the mouse handlers.
  TqevGroupBoxRects FRects;
  bool FTransparent = false;
  bool FExpanded = true;
  int FExpandedSize = 0;
  bool FExpandOnDblClick = true;
  TAlign FAlign = alNone;
  // Used only for the height of a collapsed box; the rectangles take the style's border width.
  int FBorderWidth = 0;
  bool FHot = false;
};

// Adds nothing but the inherited constructors.
class TqevGroupBox : public TqevCustomGroupBox {
public:
  using TqevCustomGroupBox::TqevCustomGroupBox;
};
