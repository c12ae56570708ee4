/*
 * Lays out and paints a group box: a caption header with an optional square expand button, a
 * content area for the children, and a frame. The enabled and disabled style objects and the
 * expand-button settings call back into the box on every change, and only a change to the style
 * ActiveStyle currently returns is acted on. CalculateRects derives all four rectangles from the
 * size, active style, caption and FExpanded, then moves the contents margins onto the content
 * rectangle; paint, resize, enable, caption and expand changes all rerun it. Colours are resolved
 * at paint time, with an active skin taking precedence over the style's own values.
 */
#include "qevvcl.devexpress.groupbox.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "qevvcl.devexpress.lookandfeel.h"

using platform::ui::ColorFromTColor;
using platform::ui::TRect;

TqevGroupBoxlStyle::TqevGroupBoxlStyle(const QFont& AControlFont)
    : FFont(AControlFont), FHeaderFont(AControlFont) {
  // The header font keeps the control font's other attributes but is set to a fixed family and
  // 10-point size, with bold, italic, underline and strike-out all cleared.
  FHeaderFont.setFamily(QStringLiteral("Segoe UI"));
  FHeaderFont.setPointSize(10);
  FHeaderFont.setBold(false);
  FHeaderFont.setItalic(false);
  FHeaderFont.setUnderline(false);
  FHeaderFont.setStrikeOut(false);
}

void TqevGroupBoxlStyle::Changed() {
  // Every setter calls this even when the value is unchanged; with no OnChange set, nothing
  // happens.
  if (OnChange) OnChange();
}

void TqevGroupBoxlStyle::SetBorderWidth(int AValue) {
  FBorderWidth = AValue;
  Changed();
}
void TqevGroupBoxlStyle::SetBorderColor(platform::ui::TColor AValue) {
  FBorderColor = AValue;
  Changed();
}
void TqevGroupBoxlStyle::SetColor(platform::ui::TColor AValue) {
  FColor = AValue;
  Changed();
}
void TqevGroupBoxlStyle::SetHeaderColor(platform::ui::TColor AValue) {
  FHeaderColor = AValue;
  Changed();
}
void TqevGroupBoxlStyle::SetHeaderTextColor(platform::ui::TColor AValue) {
  FHeaderTextColor = AValue;
  Changed();
}
void TqevGroupBoxlStyle::SetFont(const QFont& AValue) {
  FFont = AValue;
  Changed();
}
void TqevGroupBoxlStyle::SetHeaderFont(const QFont& AValue) {
  FHeaderFont = AValue;
  Changed();
}
void TqevGroupBoxlStyle::SetHeaderTextAlignment(TAlignment AValue) {
  FHeaderTextAlignment = AValue;
  Changed();
}

void TqevGroupBoxExpandButton::SetVisible(bool AValue) {
  FVisible = AValue;
  // There is no change check here either, so each call makes the owning box recompute its
  // rectangles and repaint.
  if (OnChange) OnChange();
}
void TqevGroupBoxExpandButton::SetPosition(TExpandButtonPosition AValue) {
  FPosition = AValue;
  if (OnChange) OnChange();
}

TqevCustomGroupBox::TqevCustomGroupBox(QWidget* AParent)
    : QWidget(AParent), FStyle(font()), FStyleDisabled(font()) {
  resize(180, 90);
  setMouseTracking(true);
  // Each style passes itself, so StyleChanged can ignore changes to the style that is not in use.
  FStyle.OnChange = [this] { StyleChanged(&FStyle); };
  FStyleDisabled.OnChange = [this] { StyleChanged(&FStyleDisabled); };
  FExpandButton.OnChange = [this] {
    CalculateRects();
    update();
  };
  CalculateRects();
}

void TqevCustomGroupBox::SetCaption(const QString& AValue) {
  FCaption = AValue;
  // Recomputed because an empty caption means no header and no expand button, and a content
  // rectangle that starts at the border.
  CalculateRects();
  update();
}

void TqevCustomGroupBox::SetTransparent(bool AValue) {
  FTransparent = AValue;
  update();
}

void TqevCustomGroupBox::SetBorderWidth(int AValue) {
  FBorderWidth = AValue;
  CalculateRects();
  update();
}

void TqevCustomGroupBox::StyleChanged(const TqevGroupBoxlStyle* AStyle) {
  // Example: while the box is enabled, edits to StyleDisabled stop here; the EnabledChange branch
  // of changeEvent recomputes once that style becomes active.
  if (AStyle != &ActiveStyle()) return;
  CalculateRects();
  update();
}

const TqevGroupBoxRects& TqevCustomGroupBox::Rects() {
  // Recomputed on every call, so the result matches the current size and state even before any
  // resize or paint event.
  CalculateRects();
  return FRects;
}

void TqevCustomGroupBox::CalculateRects() {
  // The style's border width sizes every rectangle here, not the control's own FBorderWidth.
  const int w = ActiveStyle().BorderWidth();
  const TRect bounds{0, 0, width(), height()};
  TqevGroupBoxRects rects;
  // A zero width leaves Border empty, which paintEvent takes to mean no frame.
  if (w > 0) rects.Border = bounds;
  if (!FCaption.isEmpty()) {
    rects.Header = bounds.Inflated(-w, -w);
    // Example: in a 180x90 box with w = 1 and a font height of 17, the header is {1,1,179,22} and
    // the content is {1,23,179,89}.
    rects.Header.Bottom = rects.Header.Top + QFontMetrics(ActiveStyle().HeaderFont()).height() + 4;
    if (FExpandButton.Visible()) {
      TRect button = rects.Header.Inflated(-2, -2);
      // The button is a square as tall as the header inset by 2, so with the example header it is
      // {160,3,177,20} on the right or {3,3,20,20} on the left.
      const int side = button.Height();
      if (FExpandButton.Position() == epRight)
        button.Left = button.Right - side;
      else
        button.Right = button.Left + side;
      rects.ExpandButton = button;
    }
    rects.Content = {rects.Header.Left, rects.Header.Bottom + 1, rects.Header.Right, bounds.Bottom - w};
  } else {
    // Without a caption there is no header and so no button; the content fills the inside of the
    // border, or the whole widget when there is no border.
    rects.Content = w > 0 ? rects.Border.Inflated(-w, -w) : bounds;
  }
  if (!FExpanded) {
    rects.Content = {};
    // Collapsed, the frame shrinks to surround only the header, grown by w on each side; an empty
    // Border stays empty.
    if (!rects.Border.IsEmpty()) rects.Border = rects.Header.Inflated(w, w);
  }
  FRects = rects;
  // Children go into the content rectangle; collapsed, below the header, out of sight.
  const TRect content = rects.Content.IsEmpty() ? TRect{0, height(), width(), height()} : rects.Content;
  // Example: collapsed in a 180x90 box, the content becomes {0,90,180,90}, giving margins of 0,
  // 90, 0 and 0. std::max keeps the right and bottom margins from going negative.
  setContentsMargins(content.Left, content.Top, std::max(0, width() - content.Right),
                     std::max(0, height() - content.Bottom));
}

QColor TqevCustomGroupBox::BorderColorInUse() const {
  const platform::ui::TColor own = ActiveStyle().BorderColor();
  // While a skin is active, the skin's colour wins over the style's own, even one set explicitly.
  if (TqevLookAndFeelUtils::IsSkinActive())
    return ColorFromTColor(TqevLookAndFeelUtils::GetSkinColor(std::string("ContainerBorderColor")));
  // clDefault falls back to a fixed colour; any other value is used as given.
  return ColorFromTColor(own == platform::ui::clDefault ? 0xBDBDBD : own);
}

QColor TqevCustomGroupBox::ContentColorInUse() const {
  const platform::ui::TColor own = ActiveStyle().Color();
  if (TqevLookAndFeelUtils::IsSkinActive())
    return ColorFromTColor(TqevLookAndFeelUtils::GetSkinColor("Common", "GroupPanelNoBorder"));
  return ColorFromTColor(own == platform::ui::clDefault ? platform::ui::clBtnFace : own);
}

QColor TqevCustomGroupBox::HeaderColorInUse() const {
  const platform::ui::TColor own = ActiveStyle().HeaderColor();
  if (TqevLookAndFeelUtils::IsSkinActive()) {
    // A skin with more than one palette gives its "InactiveColor" for the header; otherwise the
    // Common group's Header element is used.
    if (TqevLookAndFeelUtils::PainterInfo().PaletteCount() > 1)
      return ColorFromTColor(TqevLookAndFeelUtils::GetSkinColor(std::string("InactiveColor")));
    return ColorFromTColor(TqevLookAndFeelUtils::GetSkinColor("Common", "Header"));
  }
  return ColorFromTColor(own == platform::ui::clDefault ? 0xE7E7E7 : own);
}

QColor TqevCustomGroupBox::HeaderTextColorInUse() const {
  const platform::ui::TColor own = ActiveStyle().HeaderTextColor();
  if (TqevLookAndFeelUtils::IsSkinActive())
    return ColorFromTColor(TqevLookAndFeelUtils::GetSkinTextColor("Common", "GroupPanelCaptionTop"));
  return ColorFromTColor(own == platform::ui::clDefault ? platform::ui::clWindowText : own);
}

void TqevCustomGroupBox::DrawExpandButton(QPainter& APainter) {
  const QRect button = FRects.ExpandButton.ToQRect();
  const QColor text = HeaderTextColorInUse();
  // save and restore keep the antialiasing and pen changes from reaching the caption and frame
  // painted afterwards.
  APainter.save();
  APainter.setRenderHint(QPainter::Antialiasing, false);
  if (FHot) APainter.fillRect(button, palette().color(QPalette::Highlight).lighter(160));
  APainter.setPen(QPen(text, 1));
  APainter.setBrush(Qt::NoBrush);
  // The rectangle is shrunk by one so the 1-pixel outline stays inside the button rectangle.
  APainter.drawRect(button.adjusted(0, 0, -1, -1));
  // A minus sign while expanded, a plus sign while collapsed.
  const int inset = std::max(2, button.width() / 4);
  const QPoint centre = button.center();
  APainter.drawLine(button.left() + inset, centre.y(), button.right() - inset, centre.y());
  if (!FExpanded) APainter.drawLine(centre.x(), button.top() + inset, centre.x(), button.bottom() - inset);
  APainter.restore();
}

void TqevCustomGroupBox::paintEvent(QPaintEvent*) {
  CalculateRects();
  QPainter painter(this);
  const TqevGroupBoxlStyle& style = ActiveStyle();
  const int w = style.BorderWidth();

  // Transparent boxes and collapsed boxes (empty content) get no fill. An invalid content colour
  // falls back to the palette's Window colour.
  if (!FRects.Content.IsEmpty() && !FTransparent) {
    const QColor content = ContentColorInUse();
    painter.fillRect(FRects.Content.ToQRect(),
                     content.isValid() ? content : palette().color(QPalette::Window));
  }

  if (!FCaption.isEmpty()) {
    painter.fillRect(FRects.Header.ToQRect(), HeaderColorInUse());
    // A separator band, as tall as the border width, runs along the header's bottom edge while
    // expanded.
    if (FExpanded && w > 0)
      painter.fillRect(QRect(FRects.Header.Left, FRects.Header.Bottom - w, FRects.Header.Width(), w),
                       BorderColorInUse());
    if (!FRects.ExpandButton.IsEmpty()) DrawExpandButton(painter);

    // Example: a header of {1,1,179,22} gives a text rectangle of {8,2,172,21}; a 17-wide button
    // on the right pulls Right to 155.
    TRect textRect = FRects.Header.Inflated(-1, -1).Inflated(-6, 0);
    if (!FRects.ExpandButton.IsEmpty()) {
      if (FExpandButton.Position() == epRight)
        textRect.Right -= FRects.ExpandButton.Width();
      else
        textRect.Left += FRects.ExpandButton.Width();
    }
    int alignment = Qt::AlignVCenter | Qt::TextSingleLine;
    switch (style.HeaderTextAlignment()) {
      case taRightJustify:
        alignment |= Qt::AlignRight;
        break;
      case taCenter:
        alignment |= Qt::AlignHCenter;
        break;
      default:
        alignment |= Qt::AlignLeft;
    }
    painter.setFont(style.HeaderFont());
    painter.setPen(HeaderTextColorInUse());
    painter.drawText(textRect.ToQRect(), alignment, FCaption);
  }

  // A one-pixel frame whatever the style's width, which only sizes the rectangles.
  if (!FRects.Border.IsEmpty()) {
    painter.setPen(QPen(BorderColorInUse(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(FRects.Border.ToQRect().adjusted(0, 0, -1, -1));
  }
}

void TqevCustomGroupBox::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  // Recomputing here moves the contents margins with the new size, so children follow a resize
  // before any paint.
  CalculateRects();
}

void TqevCustomGroupBox::changeEvent(QEvent* AEvent) {
  QWidget::changeEvent(AEvent);
  switch (AEvent->type()) {
    // Enabling or disabling switches ActiveStyle, whose border width and header font can change
    // every rectangle.
    case QEvent::EnabledChange:
      CalculateRects();
      update();
      break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::ApplicationPaletteChange:
      // Colours are looked up while painting, so a repaint is enough.
      update();
      break;
    default:
      break;
  }
}

void TqevCustomGroupBox::SetExpanded(bool AValue) {
  if (AValue == FExpanded) return;
  // Collapsing is refused for boxes aligned left, right, client or custom, and for boxes without a
  // caption; expanding is never refused here.
  if (!AValue && (FAlign == alLeft || FAlign == alRight || FAlign == alClient || FAlign == alCustom ||
                  FCaption.isEmpty()))
    return;
  FExpanded = AValue;
  if (AValue) {
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    // An FExpandedSize of 0 means no height was saved, so the current height is kept.
    if (FExpandedSize != 0) resize(width(), FExpandedSize);
  } else {
    // The rectangles are recomputed with FExpanded already false, so Header is current before its
    // height is read.
    FExpandedSize = height();
    CalculateRects();
    // Example: a header height of 21 (font height 17 + 4) with an FBorderWidth of 0 gives a fixed
    // height of 23.
    setFixedHeight(FRects.Header.Height() + 2 * FBorderWidth + 2);
  }
  // This runs again after the resize, so the rectangles and margins match the new height before
  // the callbacks see the box.
  CalculateRects();
  if (AValue && OnExpand) OnExpand(this);
  if (!AValue && OnCollapse) OnCollapse(this);
  update();
}

void TqevCustomGroupBox::SetHot(bool AValue) {
  if (AValue == FHot) return;
  FHot = AValue;
  update(FRects.ExpandButton.ToQRect());
}

void TqevCustomGroupBox::mouseReleaseEvent(QMouseEvent* AEvent) {
  QWidget::mouseReleaseEvent(AEvent);
  // Acts only on a left-button release over the button, and only while the box is enabled.
  if (AEvent->button() == Qt::LeftButton && isEnabled() &&
      FRects.ExpandButton.Contains(AEvent->position().toPoint()))
    SetExpanded(!FExpanded);
}

void TqevCustomGroupBox::mouseMoveEvent(QMouseEvent* AEvent) {
  QWidget::mouseMoveEvent(AEvent);
  // Mouse tracking, switched on in the constructor, delivers these moves; while a mouse button or
  // modifier is held, the hot state is left unchanged.
  if (AEvent->buttons() == Qt::NoButton && AEvent->modifiers() == Qt::NoModifier)
    SetHot(FRects.ExpandButton.Contains(AEvent->position().toPoint()));
}

void TqevCustomGroupBox::leaveEvent(QEvent* AEvent) {
  QWidget::leaveEvent(AEvent);
  SetHot(false);
}

void TqevCustomGroupBox::mouseDoubleClickEvent(QMouseEvent* AEvent) {
  QWidget::mouseDoubleClickEvent(AEvent);
  // A double click anywhere in the header toggles the box, but only while the button is visible;
  // SetExpanded may still refuse to collapse.
  if (FExpandOnDblClick && isEnabled() && FExpandButton.Visible() &&
      FRects.Header.Contains(AEvent->position().toPoint()))
    SetExpanded(!FExpanded);
}
