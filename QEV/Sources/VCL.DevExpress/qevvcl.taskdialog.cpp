/*
 * Builds and runs a task dialog. A TqevCustomTaskDialog holds texts, icons, common buttons and
 * named contents, and each content gets a properties object made by class name from a registry.
 * Execute creates a TqevMessageForm, which stacks bands from top to bottom: header, instruction,
 * contents, buttons with optional details and verification box, and footer. The form then sizes
 * itself to the widest need. Each content's CreateControl makes its widget and wires its change
 * signal to write the user's value back into the properties, so the values stay readable after the
 * form closes. Colors come from the skin when one is active, and otherwise from the newest global
 * appearance or the dialog's own.
 */
#include "qevvcl.taskdialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <map>

#include "platform.text.casing.h"
#include "qevvcl.devexpress.lookandfeel.h"

using platform::ui::clNone;
using platform::ui::ColorFromTColor;
using platform::ui::TColor;
using platform::ui::TColorFromQColor;

namespace {

// The default expander captions. The setters store an empty string when given these, so the
// getters keep following the defaults.
constexpr const char* kDefaultCollapsedText = "Részletek";
constexpr const char* kDefaultExpandedText = "Részletek elrejtése";
// Pixel sizes shared by AddButtonBand and Relayout: the button height, the gap after each button,
// and the gap between stacked bands.
constexpr int kButtonHeight = 25;
constexpr int kButtonSpacing = 6;
constexpr int kBandSpacing = 2;

QString Q(const std::string& AText) {
  return QString::fromStdString(AText);
}

// The platform's "no date" value maps to an invalid QDate, which the date edits and the calendar
// treat as unset.
QDate QDateOf(double AValue) {
  if (platform::types::IsNoDate(AValue)) return {};
  const auto parts = platform::types::DecodeDate(AValue);
  return QDate(parts.Year, parts.Month, parts.Day);
}

QDateTime QDateTimeOf(double AValue) {
  const auto time = platform::types::DecodeTime(AValue);
  return QDateTime(QDateOf(AValue), QTime(time.Hour, time.Minute, time.Second, time.MilliSecond));
}

// The inverse of QDateTimeOf, down to the millisecond; used to write an edited value back into the
// properties.
platform::types::TDateTime DateTimeOf(const QDateTime& AValue) {
  const QDate d = AValue.date();
  const QTime t = AValue.time();
  return platform::types::EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(),
                                         t.msec());
}

platform::types::TDateTime DateOf(const QDate& AValue) {
  return platform::types::TDateTime(platform::types::EncodeDate(AValue.year(), AValue.month(), AValue.day()));
}

// Sets both WindowText and Text so that labels and edit-style widgets alike take the color. A
// color with no valid QColor leaves the widget's palette untouched.
void SetTextColor(QWidget* AWidget, TColor AColor) {
  const QColor color = ColorFromTColor(AColor);
  if (!color.isValid()) return;
  QPalette palette = AWidget->palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  AWidget->setPalette(palette);
}

// The used width and height of the text word-wrapped within ALimit, in AFont.
QSize MeasureText(const QString& AText, const QFont& AFont, int ALimit) {
  // The height of 1000000 acts as no limit, so only the width wraps. A zero or negative limit is
  // raised to 1.
  const QRect used = QFontMetrics(AFont).boundingRect(QRect(0, 0, std::max(ALimit, 1), 1000000),
                                                      Qt::TextWordWrap | Qt::TextExpandTabs, AText);
  return used.size();
}

QPixmap IconPixmap(TqevTaskDialogIcon AIcon, int ASize) {
  QStyle* style = QApplication::style();
  switch (AIcon) {
    case tdiWarning:
      return style->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(ASize, ASize);
    case tdiQuestion:
      return style->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(ASize, ASize);
    case tdiError:
      return style->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(ASize, ASize);
    case tdiInformation:
      return style->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(ASize, ASize);
    case tdiBlank: {
      QPixmap blank(ASize, ASize);
      // A blank icon is filled with the palette's Base color, so it keeps its place in the band
      // without showing anything.
      blank.fill(QApplication::palette().color(QPalette::Base));
      return blank;
    }
    case tdiShield:  // the program has no shield picture: the image stays empty
    case tdiNone:
      break;
  }
  return {};
}

std::map<std::string, TqevContentPropertiesFactory, std::less<>>& Registry() {
  // A function-local static, so the map exists on first use whatever the order of start-up code.
  // Its keys are content-properties class names.
  static std::map<std::string, TqevContentPropertiesFactory, std::less<>> registry;
  return registry;
}

template <typename T>
std::unique_ptr<TqevContentProperties> Make(TqevTaskContent* AOwner) {
  return std::make_unique<T>(AOwner);
}

std::vector<TqevTaskDialogAppearance*>& GlobalAppearances() {
  // Holds non-owning pointers to the global appearance candidates in construction order. Each
  // appearance removes itself in its destructor.
  static std::vector<TqevTaskDialogAppearance*> list;
  return list;
}

}  // namespace

const TqevCommonButtonInfo& CommonButtonInfo(TqevCommonButton AButton) {
  // Indexed directly by the button's enum value. The third field is the modal result that a click
  // passes to done().
  static const TqevCommonButtonInfo infos[] = {
      {"Ok", 75, 1},     {"Mind", 75, 12},
      {"Igen", 75, 6},   {"Igen mindre", 75, 14},
      {"Nem", 75, 7},    {"Nem mindenre", 75, 13},
      {"Mégsem", 75, 2}, {"Megszakít", 75, 3},
      {"Újra", 75, 4},   {"Figyelmen kívűl hagy", 120, 5},
      {"Bezár", 75, 8},
  };
  return infos[AButton];
}

TColor DarkenColor(TColor AColor, int APercent) {
  const QColor color = ColorFromTColor(AColor);
  // A color with no valid QColor mapping is returned unchanged.
  if (!color.isValid()) return AColor;
  // The multiply-divide of the original: rounded to nearest, halves away from zero.
  auto darken = [APercent](int AValue) {
    // Example with APercent 10: red 205 gives product 2050 and part (2050+50)/100 = 21, so the
    // result is 184; red 200 gives 180. A negative percent brightens: 250 with -10 gives part -25
    // and 275, clamped to 255.
    const long long product = static_cast<long long>(AValue) * APercent;
    const long long part = (product >= 0 ? product + 50 : product - 50) / 100;
    return std::clamp(static_cast<int>(AValue - part), 0, 255);
  };
  return TColorFromQColor(QColor(darken(color.red()), darken(color.green()), darken(color.blue())));
}

// --- content properties -------------------------------------------------------------------------------

const std::string& TqevContentProperties::ContentName() const {
  // Both helpers go through the owning content, so a properties object needs its owner set before
  // either is called.
  return FOwner->Name;
}

TqevCustomTaskDialog* TqevContentProperties::Dialog() const {
  return FOwner->Dialog();
}

QWidget* TqevTextContentProperties::CreateControl(QWidget* AParent, TqevMessageForm&) {
  // Each CreateControl below makes a widget parented to the band, keeps it in FControl and returns
  // it; the caller positions it. A text content is a plain label sized to its text.
  auto* label = new QLabel(Q(Text), AParent);
  label->setFont(Font);
  label->adjustSize();
  FControl = label;
  return label;
}

QWidget* TqevInputContentProperties::CreateControl(QWidget* AParent, TqevMessageForm&) {
  auto* edit = new QLineEdit(Q(Value), AParent);
  // The pattern allows only digits, and also an empty text; signs and separators are refused.
  if (NumbersOnly) edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  edit->resize(Width, edit->sizeHint().height());
  // Every edit is written back at once, so Value holds the user's text after the form has closed.
  QObject::connect(edit, &QLineEdit::textChanged,
                   [this](const QString& AText) { Value = AText.toStdString(); });
  FControl = edit;
  return edit;
}

QWidget* TqevcxMaskEditContentProperties::CreateControl(QWidget* AParent, TqevMessageForm&) {
  auto* edit = new QLineEdit(AParent);
  // The regular-expression mask kinds become a validator, and any other kind is passed to Qt as an
  // input mask. An empty mask leaves the edit free.
  const bool regularExpression = Maskkind == MaskKindRegExpr || Maskkind == MaskKindRegExprEx;
  if (!EditMask.empty() && regularExpression)
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(Q(EditMask)), edit));
  else if (!EditMask.empty())
    edit->setInputMask(Q(EditMask));
  edit->setText(Q(Value));
  edit->resize(std::max(edit->sizeHint().width(), 121), edit->sizeHint().height());
  QObject::connect(edit, &QLineEdit::textChanged,
                   [this](const QString& AText) { Value = AText.toStdString(); });
  // When editing ends, OnValidateMaskEdit may rewrite the display text and report an error. A
  // rewritten text is put back into the edit, which also updates Value through textChanged. The
  // error text becomes the tool tip, which is cleared when there is no error.
  QObject::connect(edit, &QLineEdit::editingFinished, [this, edit] {
    TqevCustomTaskDialog* dialog = Dialog();
    if (!dialog || !dialog->OnValidateMaskEdit) return;
    std::string display = edit->text().toStdString();
    std::string errorText;
    bool error = false;
    dialog->OnValidateMaskEdit(ContentName(), display, errorText, error);
    if (display != edit->text().toStdString()) edit->setText(Q(display));
    edit->setToolTip(error ? Q(errorText) : QString());
  });
  FControl = edit;
  return edit;
}

QWidget* TqevInputPasswordContentProperties::CreateControl(QWidget* AParent, TqevMessageForm&) {
  auto* edit = new QLineEdit(Q(Value), AParent);
  edit->setEchoMode(QLineEdit::Password);
  edit->resize(std::max(edit->sizeHint().width(), 121), edit->sizeHint().height());
  QObject::connect(edit, &QLineEdit::textChanged,
                   [this](const QString& AText) { Value = AText.toStdString(); });
  FControl = edit;
  return edit;
}

void TqevInputPasswordContentProperties::FormClosed() {
  // Overwrite before freeing so the secret does not linger in the released buffer.
  std::fill(Value.begin(), Value.end(), '\0');
  Value.clear();
  if (auto* edit = qobject_cast<QLineEdit*>(FControl.data())) {
    // Blocks textChanged, so clearing the edit does not run the write-back handler.
    const QSignalBlocker block(edit);
    edit->clear();
  }
}

QWidget* TqevInputCurrencyContentProperties::CreateControl(QWidget* AParent, TqevMessageForm&) {
  auto* edit = new QDoubleSpinBox(AParent);
  edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
  edit->setAlignment(Qt::AlignRight);
  // A negative DecmimalPlaces gives 0 decimals.
  edit->setDecimals(std::max(DecmimalPlaces, 0));
  edit->setRange(-1e15, 1e15);
  edit->setGroupSeparatorShown(true);
  edit->setValue(Value);
  edit->resize(std::max(edit->sizeHint().width(), 121), edit->sizeHint().height());
  QObject::connect(edit, &QDoubleSpinBox::valueChanged, [this](double AValue) { Value = AValue; });
  FControl = edit;
  return edit;
}

QWidget* TqevComboContentProperties::CreateControl(QWidget* AParent, TqevMessageForm&) {
  auto* combo = new QComboBox(AParent);
  std::vector<std::string> items = Items;
  // The sort works on a copy, so ItemIndex then refers to a position in the sorted list, not in
  // Items.
  if (Sorted) std::sort(items.begin(), items.end());
  for (const auto& item : items) combo->addItem(Q(item));
  // An index past the item count selects nothing.
  combo->setCurrentIndex(ItemIndex < combo->count() ? ItemIndex : -1);
  combo->adjustSize();
  QObject::connect(combo, &QComboBox::currentIndexChanged, [this](int AIndex) { ItemIndex = AIndex; });
  FControl = combo;
  return combo;
}

QWidget* TqevRadioContentProperties::CreateControl(QWidget* AParent, TqevMessageForm&) {
  auto* group = new QGroupBox(Q(Text), AParent);
  group->setFont(Font);
  auto* layout = new QGridLayout(group);
  auto* buttons = new QButtonGroup(group);
  // Items fill the grid column by column, and Columns below 1 count as 1. Example: 5 items in 2
  // columns give rows = 3, so item 3 lands at row 0, column 1. With no items, rows is 0 and the
  // loop never runs.
  const int columns = std::max(Columns, 1);
  const int rows = (static_cast<int>(Items.size()) + columns - 1) / columns;
  for (int i = 0; i < static_cast<int>(Items.size()); ++i) {
    auto* radio = new QRadioButton(Q(Items[static_cast<std::size_t>(i)]), group);
    radio->setChecked(i == ItemIndex);
    buttons->addButton(radio, i);
    layout->addWidget(radio, rows ? i % rows : 0, rows ? i / rows : 0);
  }
  // Only the button being checked updates ItemIndex; the uncheck of the previous button is
  // ignored.
  QObject::connect(buttons, &QButtonGroup::idToggled, [this](int AId, bool AChecked) {
    if (AChecked) ItemIndex = AId;
  });
  // The width is taken as given, and the height grows to the box's size hint when Height is
  // smaller.
  group->resize(Width, std::max(Height, group->sizeHint().height()));
  FControl = group;
  return group;
}

QWidget* TqevDateTimeContentProperties::CreateControl(QWidget* AParent, TqevMessageForm&) {
  // The edit starts from the stored value, and each change writes the full date and time back into
  // Date.
  auto* edit = new QDateTimeEdit(QDateTimeOf(Date), AParent);
  edit->adjustSize();
  QObject::connect(edit, &QDateTimeEdit::dateTimeChanged,
                   [this](const QDateTime& AValue) { Date = DateTimeOf(AValue); });
  FControl = edit;
  return edit;
}

QWidget* TqevDateContentProperties::CreateControl(QWidget* AParent, TqevMessageForm&) {
  auto* edit = new QDateEdit(QDateOf(Date), AParent);
  edit->setCalendarPopup(true);
  edit->setDisplayFormat("yyyy. MM. dd.");
  edit->adjustSize();
  QObject::connect(edit, &QDateEdit::dateChanged, [this](const QDate& AValue) { Date = DateOf(AValue); });
  FControl = edit;
  return edit;
}

QWidget* TqevCalendarContentProperties::CreateControl(QWidget* AParent, TqevMessageForm&) {
  auto* calendar = new QCalendarWidget(AParent);
  const QDate date = QDateOf(Date);
  // An unset date leaves the calendar on its own default selection. Date stays unchanged until the
  // user picks a day.
  if (date.isValid()) calendar->setSelectedDate(date);
  calendar->adjustSize();
  QObject::connect(calendar, &QCalendarWidget::selectionChanged,
                   [this, calendar] { Date = DateOf(calendar->selectedDate()); });
  FControl = calendar;
  return calendar;
}

QWidget* TqevButtonContentProperties::CreateControl(QWidget* AParent, TqevMessageForm&) {
  auto* button = new QPushButton(Q(ButtonCaption), AParent);
  // Not auto-default, so Enter in the form does not press a content button.
  button->setAutoDefault(false);
  button->resize(std::max(75, button->sizeHint().width()), kButtonHeight);
  // A click fires OnButtonClick with the content's name, and the dialog stays open.
  QObject::connect(button, &QPushButton::clicked, [this] {
    if (TqevCustomTaskDialog* dialog = Dialog(); dialog && dialog->OnButtonClick)
      dialog->OnButtonClick(ContentName());
  });
  FControl = button;
  return button;
}

QWidget* TqevcxButtonContentProperties::CreateControl(QWidget* AParent, TqevMessageForm& AForm) {
  QWidget* button = TqevButtonContentProperties::CreateControl(AParent, AForm);
  // Widens the base button to the caption width plus 10 pixels when the caption is wider than the
  // base size.
  const int captionWidth = QFontMetrics(button->font()).horizontalAdvance(Q(ButtonCaption));
  button->resize(std::max(button->width(), captionWidth + 10), button->height());
  return button;
}

QWidget* TqevInputMemoContentProperties::CreateControl(QWidget* AParent, TqevMessageForm& AForm) {
  auto* memo = new QPlainTextEdit(Q(Value), AParent);
  // With AutoWidth, the width is the form's client width reached so far, less 10 and at least 50.
  // That width depends on the bands and contents built before this one. Otherwise the memo is a
  // fixed 185 by 89.
  memo->resize(AutoWidth ? std::max(AForm.ClientWidth() - 10, 50) : 185, 89);
  QObject::connect(memo, &QPlainTextEdit::textChanged,
                   [this, memo] { Value = memo->toPlainText().toStdString(); });
  FControl = memo;
  return memo;
}

QWidget* TqevcxListViewContentProperties::CreateControl(QWidget* AParent, TqevMessageForm&) {
  auto* list = new QTreeWidget(AParent);
  list->setRootIsDecorated(false);
  list->setColumnCount(static_cast<int>(ListColumns.size()));
  QStringList captions;
  for (const auto& column : ListColumns) captions << Q(column.Caption);
  list->setHeaderLabels(captions);
  for (int i = 0; i < static_cast<int>(ListColumns.size()); ++i)
    list->header()->resizeSection(i, ListColumns[static_cast<std::size_t>(i)].Width);
  list->resize(Width - 10, Height);
  // The rows are not built here: OnAddListViewItems receives the empty list once its columns are
  // set.
  if (TqevCustomTaskDialog* dialog = Dialog(); dialog && dialog->OnAddListViewItems)
    dialog->OnAddListViewItems(ContentName(), list);
  FControl = list;
  return list;
}

QWidget* TqevcxCheckBoxContentProperties::CreateControl(QWidget* AParent, TqevMessageForm&) {
  auto* box = new QCheckBox(Q(Caption), AParent);
  box->setChecked(Checked);
  // A width of 0 or below sizes the box to the caption plus 30 pixels for the check mark.
  const int width = Width > 0 ? Width : QFontMetrics(box->font()).horizontalAdvance(Q(Caption)) + 30;
  box->resize(width, box->sizeHint().height());
  QObject::connect(box, &QCheckBox::toggled, [this](bool AChecked) { Checked = AChecked; });
  FControl = box;
  return box;
}

QWidget* TqevLinkContentProperties::CreateControl(QWidget* AParent, TqevMessageForm&) {
  auto* label = new QLabel(Q(Text), AParent);
  label->setFont(Font);
  label->setTextFormat(Qt::RichText);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  label->setWordWrap(true);
  label->resize(Width, Height);
  QObject::connect(label, &QLabel::linkActivated, [this](const QString& ALink) {
    TqevCustomTaskDialog* dialog = Dialog();
    if (!dialog || !dialog->OnLinkContentClick) return;
    // A link containing "://" or starting with "mailto:" is reported as a URL, and anything else
    // as an ID.
    const TSysLinkType kind = ALink.contains("://") || ALink.startsWith("mailto:") ? sltURL : sltID;
    dialog->OnLinkContentClick(ContentName(), ALink.toStdString(), kind);
  });
  FControl = label;
  return label;
}

void RegisterTaskDialogContents() {
  // Registering again overwrites the same keys. A content given a class name not in this registry
  // gets no properties.
  auto& registry = Registry();
  registry["TqevTextContentProperties"] = &Make<TqevTextContentProperties>;
  registry["TqevInputContentProperties"] = &Make<TqevInputContentProperties>;
  registry["TqevcxMaskEditContentProperties"] = &Make<TqevcxMaskEditContentProperties>;
  registry["TqevInputPasswordContentProperties"] = &Make<TqevInputPasswordContentProperties>;
  registry["TqevInputCurrencyContentProperties"] = &Make<TqevInputCurrencyContentProperties>;
  registry["TqevComboContentProperties"] = &Make<TqevComboContentProperties>;
  registry["TqevRadioContentProperties"] = &Make<TqevRadioContentProperties>;
  registry["TqevDateTimeContentProperties"] = &Make<TqevDateTimeContentProperties>;
  registry["TqevDateContentProperties"] = &Make<TqevDateContentProperties>;
  registry["TqevCalendarContentProperties"] = &Make<TqevCalendarContentProperties>;
  registry["TqevButtonContentProperties"] = &Make<TqevButtonContentProperties>;
  registry["TqevcxButtonContentProperties"] = &Make<TqevcxButtonContentProperties>;
  registry["TqevInputMemoContentProperties"] = &Make<TqevInputMemoContentProperties>;
  registry["TqevcxListViewContentProperties"] = &Make<TqevcxListViewContentProperties>;
  registry["TqevcxCheckBoxContentProperties"] = &Make<TqevcxCheckBoxContentProperties>;
  registry["TqevLinkContentProperties"] = &Make<TqevLinkContentProperties>;
}

void UnregisterTaskDialogContents() {
  Registry().clear();
}

bool IsTaskDialogContentClass(const std::string& AClassName) {
  // Walks every entry with SameText, whereas SetContentPropertiesClassName uses the map's exact
  // lookup.
  return std::any_of(Registry().begin(), Registry().end(), [&AClassName](const auto& AEntry) {
    return platform::text::SameText(AEntry.first, AClassName);
  });
}

// --- contents -----------------------------------------------------------------------------------------

std::string TqevTaskContent::ContentPropertiesClassName() const {
  return FProperties ? FProperties->ClassName() : std::string();
}

void TqevTaskContent::SetContentPropertiesClassName(const std::string& AClassName) {
  // Setting the current class name again keeps the existing properties and their values. Any other
  // name discards them first, and an unknown name leaves the content without properties.
  if (FProperties && AClassName == FProperties->ClassName()) return;
  FProperties.reset();
  const auto found = Registry().find(AClassName);
  if (found != Registry().end()) FProperties = found->second(this);
}

TqevTaskContent& TqevTaskContents::Add() {
  // Each content learns its dialog at creation, and its properties reach the dialog's event
  // handlers through it.
  FItems.push_back(std::make_unique<TqevTaskContent>(FDialog));
  return *FItems.back();
}

TqevTaskContent& TqevTaskContents::Add(const std::string& AName, const std::string& AClassName) {
  TqevTaskContent& item = Add();
  item.Name = AName;
  item.SetContentPropertiesClassName(AClassName);
  return item;
}

TqevTaskContent* TqevTaskContents::ByName(const std::string& AName) const {
  // The first content whose name matches under SameText is returned, or null when none matches.
  for (const auto& item : FItems)
    if (platform::text::SameText(item->Name, AName)) return item.get();
  return nullptr;
}

// --- appearance ---------------------------------------------------------------------------------------

TqevTaskDialogAppearance::TqevTaskDialogAppearance(TqevCustomTaskDialog* AOwnerDialog, bool ADesigning)
    : FooterColor(DarkenColor(platform::ui::clBtnFace, 10)),
      FDesigning(ADesigning),
      FGlobalCandidate(!AOwnerDialog && !ADesigning) {
  // The defaults are a bold 14-point header, a bold 10-point instruction, an 8-point footer and a
  // footer 10% darker than the button face. An appearance becomes a global candidate only when it
  // has no owner dialog and is not designing.
  HeaderFont.setPointSize(14);
  HeaderFont.setBold(true);
  InstructionFont.setPointSize(10);
  InstructionFont.setBold(true);
  FooterFont.setPointSize(8);
  if (FGlobalCandidate) GlobalAppearances().push_back(this);
}

TqevTaskDialogAppearance::~TqevTaskDialogAppearance() {
  auto& list = GlobalAppearances();
  // Erases itself whether or not it was registered; erasing an absent pointer does nothing.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

TqevTaskDialogAppearance* TqevTaskDialogAppearance::Global() {
  // The most recently constructed candidate that is still alive is the global one.
  return GlobalAppearances().empty() ? nullptr : GlobalAppearances().back();
}

const TqevTaskDialogAppearance& TqevTaskDialogAppearance::Source() const {
  // In design mode an appearance shows its own values. Otherwise a global appearance, when one
  // exists, overrides the dialog's own values.
  if (FDesigning) return *this;
  const TqevTaskDialogAppearance* global = Global();
  return global ? *global : *this;
}

TColor TqevTaskDialogAppearance::GetHeaderColor() const {
  // Outside design mode, an active skin overrides the stored color; the fonts below never come
  // from the skin.
  if (!FDesigning && TqevLookAndFeelUtils::IsSkinActive())
    return TqevLookAndFeelUtils::GetSkinColor("Common", "Header");
  return Source().HeaderColor;
}

QFont TqevTaskDialogAppearance::GetHeaderFont() const {
  return Source().HeaderFont;
}

TColor TqevTaskDialogAppearance::GetHeaderFontColor() const {
  if (!FDesigning && TqevLookAndFeelUtils::IsSkinActive())
    return TqevLookAndFeelUtils::GetSkinTextColor("Common", "Header");
  return Source().HeaderFontColor;
}

TColor TqevTaskDialogAppearance::GetInstructionColor() const {
  if (!FDesigning && TqevLookAndFeelUtils::IsSkinActive())
    return TqevLookAndFeelUtils::GetSkinPropertyColor("Common", "ContentColor");
  return Source().InstructionColor;
}

QFont TqevTaskDialogAppearance::GetInstructionFont() const {
  return Source().InstructionFont;
}

TColor TqevTaskDialogAppearance::GetInstructionFontColor() const {
  if (!FDesigning && TqevLookAndFeelUtils::IsSkinActive())
    return TqevLookAndFeelUtils::GetSkinTextColor("Common", "GroupPanelNoBorder");
  return Source().InstructionFontColor;
}

TColor TqevTaskDialogAppearance::GetFooterColor() const {
  if (!FDesigning && TqevLookAndFeelUtils::IsSkinActive())
    return TqevLookAndFeelUtils::GetSkinColor("Common", "Button");
  return Source().FooterColor;
}

QFont TqevTaskDialogAppearance::GetFooterFont() const {
  return Source().FooterFont;
}

TColor TqevTaskDialogAppearance::GetFooterFontColor() const {
  if (!FDesigning && TqevLookAndFeelUtils::IsSkinActive())
    return TqevLookAndFeelUtils::GetSkinTextColor("Common", "Button");
  return Source().FooterFontColor;
}

TColor TqevTaskDialogAppearance::GetContentCaptionColor(TColor AOwnColor) const {
  if (!FDesigning && TqevLookAndFeelUtils::IsSkinActive())
    return TqevLookAndFeelUtils::GetSkinTextColor("Common", "GroupPanelNoBorder");
  // Without a skin, the content's own color is used.
  return AOwnColor;
}

TColor TqevTaskDialogAppearance::GetDefaultContentColor() const {
  if (!FDesigning && TqevLookAndFeelUtils::IsSkinActive())
    return TqevLookAndFeelUtils::GetSkinTextColor("Common", "GroupPanelNoBorder");
  return clNone;
}

// --- dialog -------------------------------------------------------------------------------------------

TqevCustomTaskDialog::TqevCustomTaskDialog(QWidget* AOwner)
    : FOwner(AOwner), FAppearance(std::make_unique<TqevTaskDialogAppearance>(this)) {}

TqevCustomTaskDialog::~TqevCustomTaskDialog() = default;

std::string TqevCustomTaskDialog::CollapsedControlText() const {
  // An empty stored text means the default.
  return FCollapsedControlText.empty() ? kDefaultCollapsedText : FCollapsedControlText;
}

void TqevCustomTaskDialog::SetCollapsedControlText(const std::string& AValue) {
  FCollapsedControlText = AValue == kDefaultCollapsedText ? std::string() : AValue;
}

std::string TqevCustomTaskDialog::ExpandedControlText() const {
  return FExpandedControlText.empty() ? kDefaultExpandedText : FExpandedControlText;
}

void TqevCustomTaskDialog::SetExpandedControlText(const std::string& AValue) {
  FExpandedControlText = AValue == kDefaultExpandedText ? std::string() : AValue;
}

int TqevCustomTaskDialog::Execute() {
  QWidget* owner = nullptr;
  // The owner becomes the form's parent only outside design mode, without ApplicationIsParent, and
  // when it is a window. Otherwise the form has no parent.
  if (!Designing && !ApplicationIsParent && FOwner && FOwner->isWindow()) owner = FOwner;
  auto form = std::make_unique<TqevMessageForm>(owner);
  FForm = form.get();
  // Declared after form, so its destructor runs first when Execute returns. That lets each
  // content's FormClosed still find its control, and FForm is reset even if exec throws.
  struct Forget {
    TqevCustomTaskDialog& Dialog;
    ~Forget() {
      for (int i = 0; i < Dialog.Contents().Count(); ++i)
        if (auto* properties = Dialog.Contents()[i].ContentProperties()) properties->FormClosed();
      Dialog.FForm = nullptr;
    }
  } forget{*this};
  form->BuildDialog(*this);
  return form->exec();
}

int TqevCustomTaskDialog::ModalResult() const {
  // FForm is set only while Execute runs. This therefore reads the pending result from handlers
  // such as OnCanCloseDialog, and gives 0 at any other time.
  return FForm ? FForm->result() : 0;
}

// --- form ---------------------------------------------------------------------------------------------

TqevMessageForm::TqevMessageForm(QWidget* AOwner) : QDialog(AOwner) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                 Qt::WindowTitleHint);
  // The 20x20 size holds only until Relayout sets the real size.
  setFixedSize(20, 20);
}

TqevMessageForm::~TqevMessageForm() = default;

void TqevMessageForm::GrowClientWidth(int AWidth) {
  // The client width only grows: each band and control reports its need, and the widest wins.
  if (AWidth > FClientWidth) FClientWidth = AWidth;
}

QWidget* TqevMessageForm::AddBand(TColor AColor) {
  // A band starts 2 pixels high at the current client width, and Relayout later sets every band's
  // width. A color with no valid QColor leaves the band unfilled.
  auto* band = new QWidget(this);
  band->resize(FClientWidth, 2);
  const QColor color = ColorFromTColor(AColor);
  if (color.isValid()) {
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, color);
    band->setPalette(palette);
  }
  FBands.push_back(band);
  return band;
}

void TqevMessageForm::AddTextBand(const std::string& AText, TqevTaskDialogIcon AIcon, int AIconSize,
                                  TColor ABandColor, const QFont& AFont, TColor AFontColor) {
  QWidget* band = AddBand(ABandColor);
  // Text starts 5 pixels from the left, or after the icon and a 5-pixel gap.
  int textLeft = 5;
  if (AIcon != tdiNone) {
    auto* image = new QLabel(band);
    image->setPixmap(IconPixmap(AIcon, AIconSize));
    image->setGeometry(5, 5, AIconSize, AIconSize);
    textLeft = AIconSize + 10;
  }
  auto* label = new QLabel(Q(AText), band);
  label->setObjectName("BandText");
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setFont(AFont);
  SetTextColor(label, AFontColor);
  // Text wraps at half the screen width, or at 640 pixels when the form has no screen yet.
  const int limit = screen() ? screen()->geometry().width() / 2 : 640;
  QSize size = MeasureText(label->text(), AFont, limit);
  // Example with a 32-pixel icon: textLeft is 42, and a 200x16 text grows to 32 high. The band
  // becomes 42 high, and the client width at least 42+201+5 = 248.
  size.setHeight(std::max(size.height(), AIcon != tdiNone ? AIconSize : 0));
  label->setGeometry(textLeft, 5, size.width() + 1, size.height());
  band->resize(band->width(), size.height() + 10);
  GrowClientWidth(textLeft + size.width() + 1 + 5);
}

void TqevMessageForm::AddContentsBand() {
  TqevTaskContents& contents = FDialog->Contents();
  bool anyVisible = false;
  for (int i = 0; i < contents.Count(); ++i) anyVisible = anyVisible || contents[i].Visible;
  // No band at all is added when every content is hidden.
  if (!anyVisible) return;
  QWidget* band = AddBand(clNone);
  band->setObjectName("ContentsBand");
  const TqevTaskDialogAppearance& appearance = FDialog->Appearance();
  // Half of ContentVerSpacing goes above the first control, between rows and below the last.
  // Example: spacing 10 and two 20-pixel controls place them at y 5 and 30, for a band height of
  // 55.
  const int step = appearance.ContentVerSpacing / 2;
  int y = step;
  for (int i = 0; i < contents.Count(); ++i) {
    TqevTaskContent& content = contents[i];
    TqevContentProperties* properties = content.ContentProperties();
    // Skips contents that have no properties or whose class is no longer registered.
    if (!content.Visible || !properties || !IsTaskDialogContentClass(properties->ClassName())) continue;
    auto* text = dynamic_cast<TqevTextContentProperties*>(properties);
    // A text content that is not label-only gets its text as a caption label above its control.
    if (text && !text->IsLabelOnly() && text->HasCaptionLabel() && !text->Text.empty()) {
      auto* caption = new QLabel(Q(text->Text), band);
      caption->setFont(text->Font);
      SetTextColor(caption, appearance.GetContentCaptionColor(text->FontColor));
      caption->adjustSize();
      caption->move(5, y);
      y += caption->height() + step;
      GrowClientWidth(caption->width() + 20);
    }
    QWidget* control = properties->CreateControl(band, *this);
    control->setObjectName(Q(content.Name));
    if (text && text->IsLabelOnly())
      SetTextColor(control, appearance.GetContentCaptionColor(text->FontColor));
    if (auto* link = dynamic_cast<TqevLinkContentProperties*>(properties))
      SetTextColor(control, appearance.GetContentCaptionColor(link->FontColor));
    control->move(5, y);
    y += control->height() + step;
    // Check boxes and list views need only a 5-pixel right margin; all other controls need 20.
    const bool narrowMargin = dynamic_cast<TqevcxCheckBoxContentProperties*>(properties) ||
                              dynamic_cast<TqevcxListViewContentProperties*>(properties);
    GrowClientWidth(control->width() + (narrowMargin ? 5 : 20));
  }
  band->resize(band->width(), std::max(y, 2));
}

void TqevMessageForm::AddButtonBand() {
  FButtonBand = AddBand(clNone);
  FButtonBand->setObjectName("ButtonBand");
  const TqevTaskDialogAppearance& appearance = FDialog->Appearance();
  // Without details, 42 pixels on the left stay free of buttons. With details, the space reserved
  // instead is the expander image, its label at the width of the longer caption, and a 10-pixel
  // gap.
  int reserved = 42;
  if (!FDialog->Details.empty()) {
    FExpanderImage = new QLabel(FButtonBand);
    FExpanderImage->setObjectName("Expander");
    FExpanderImage->setGeometry(5, 5, 16, 16);
    FExpanderImage->setPixmap(style()->standardIcon(QStyle::SP_ArrowRight).pixmap(16, 16));
    FExpanderImage->setCursor(Qt::PointingHandCursor);
    FExpanderImage->installEventFilter(this);
    FExpanderLabel = new QLabel(Q(FDialog->CollapsedControlText()), FButtonBand);
    FExpanderLabel->setObjectName("ExpanderText");
    QFont font = FExpanderLabel->font();
    font.setPointSize(8);
    FExpanderLabel->setFont(font);
    FExpanderLabel->setCursor(Qt::PointingHandCursor);
    FExpanderLabel->installEventFilter(this);
    SetTextColor(FExpanderLabel, appearance.GetDefaultContentColor());
    const QFontMetrics metrics(font);
    const int width = std::max(metrics.horizontalAdvance(Q(FDialog->CollapsedControlText())),
                               metrics.horizontalAdvance(Q(FDialog->ExpandedControlText()))) +
                      2;
    FExpanderLabel->setGeometry(26, 5, width, std::max(metrics.height(), 16));
    reserved = 26 + width + 10;
  }
  int buttonsWidth = 0;
  // Buttons are made in enum order from cbOK to cbClose, and the first one made becomes the
  // default button.
  for (int b = cbOK; b <= cbClose; ++b) {
    const auto kind = static_cast<TqevCommonButton>(b);
    if (!FDialog->CommonButtons.count(kind)) continue;
    const TqevCommonButtonInfo& info = CommonButtonInfo(kind);
    auto* button = new QPushButton(QString::fromUtf8(info.Caption), FButtonBand);
    button->setObjectName(QString::fromUtf8(info.Caption));
    button->resize(info.Width, kButtonHeight);
    button->setDefault(FButtons.empty());
    const int result = info.ModalResult;
    // A click closes through done(), so OnCanCloseDialog can still refuse.
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    FButtons.push_back(button);
    buttonsWidth += info.Width + kButtonSpacing;
  }
  GrowClientWidth(reserved + buttonsWidth);
  // The verification box sits below the 5-pixel top margin and the button row.
  int y = 5 + kButtonHeight;
  if (!FDialog->Verification.empty()) {
    auto* box = new QCheckBox(Q(FDialog->Verification), FButtonBand);
    box->setObjectName("Verification");
    box->setChecked(FDialog->VerificationValue);
    SetTextColor(box, appearance.GetDefaultContentColor());
    // The box spans the client width reached so far, less 10. It takes its height for that width
    // when the widget reports one, and its size hint otherwise.
    const int width = FClientWidth - 10;
    box->setGeometry(5, y, width,
                     box->heightForWidth(width) > 0 ? box->heightForWidth(width) : box->sizeHint().height());
    connect(box, &QCheckBox::toggled, this, [this](bool AChecked) { FDialog->VerificationValue = AChecked; });
    y += box->height();
  }
  FButtonBand->resize(FButtonBand->width(), y + 5);
}

void TqevMessageForm::BuildDialog(TqevCustomTaskDialog& ATaskDialog) {
  FDialog = &ATaskDialog;
  setWindowTitle(Q(ATaskDialog.Title));
  TqevTaskDialogAppearance& appearance = ATaskDialog.Appearance();
  // Bands are added top to bottom in this order, and Relayout stacks them as added. The
  // verification box takes the client width at the moment it is made, so only bands added before
  // it widen it.
  if (!ATaskDialog.Header.empty())
    AddTextBand(ATaskDialog.Header, ATaskDialog.HeaderIcon, 32, appearance.GetHeaderColor(),
                appearance.GetHeaderFont(), appearance.GetHeaderFontColor());
  if (!ATaskDialog.Instruction.empty())
    AddTextBand(ATaskDialog.Instruction, ATaskDialog.InstructionIcon, 32, clNone,
                appearance.GetInstructionFont(), appearance.GetInstructionFontColor());
  if (ATaskDialog.Contents().Count() > 0) AddContentsBand();
  AddButtonBand();
  if (!ATaskDialog.Footer.empty())
    AddTextBand(ATaskDialog.Footer, ATaskDialog.FooterIcon, 16, appearance.GetFooterColor(),
                appearance.GetFooterFont(), appearance.GetFooterFontColor());
  // Key preview: the form sees the keys of every control first.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  Relayout();
}

void TqevMessageForm::Relayout() {
  int y = 0;
  for (QWidget* band : FBands) {
    // Each band after the first starts 2 pixels below the previous one. Example: band heights of
    // 52 and 35 put the second band at y 54, and the form ends up 89 high.
    band->setGeometry(0, y == 0 ? 0 : y + kBandSpacing, FClientWidth, band->height());
    y = band->geometry().bottom() + 1;
  }
  // The button row ends 6 pixels from the right edge and follows it as the form widens.
  int total = 0;
  for (QWidget* button : FButtons) total += button->width() + kButtonSpacing;
  // The total includes a spacing after the last button, which leaves the right margin.
  int x = FClientWidth - total;
  for (QWidget* button : FButtons) {
    button->move(x, 5);
    x += button->width() + kButtonSpacing;
  }
  // The width is the grown client width, and the height never drops below 20.
  setFixedSize(FClientWidth, std::max(y, 20));
}

void TqevMessageForm::ToggleDetails() {
  // Does nothing when the dialog has no details.
  if (!FButtonBand || !FExpanderLabel) return;
  QFont font = FExpanderLabel->font();
  if (!FExpanded) {
    // The collapsed height is remembered so that collapsing restores the button band exactly. The
    // details appear just below it in the expander's 8-point font, wrapped to the client width
    // less 5.
    FCollapsedBandHeight = FButtonBand->height();
    const QSize size = MeasureText(Q(FDialog->Details), font, FClientWidth - 5);
    // The label is made once and reused on later expansions.
    if (!FDetailsLabel) {
      FDetailsLabel = new QLabel(Q(FDialog->Details), FButtonBand);
      FDetailsLabel->setObjectName("DetailsText");
      FDetailsLabel->setFont(font);
      FDetailsLabel->setWordWrap(true);
      SetTextColor(FDetailsLabel, FDialog->Appearance().GetDefaultContentColor());
    }
    FDetailsLabel->setGeometry(5, FCollapsedBandHeight, FClientWidth - 5, size.height());
    FDetailsLabel->show();
    FButtonBand->resize(FButtonBand->width(), FCollapsedBandHeight + size.height() + 10);
    FExpanderImage->setPixmap(style()->standardIcon(QStyle::SP_ArrowDown).pixmap(16, 16));
    FExpanderLabel->setText(Q(FDialog->ExpandedControlText()));
  } else {
    FButtonBand->resize(FButtonBand->width(), FCollapsedBandHeight);
    if (FDetailsLabel) FDetailsLabel->hide();
    FExpanderImage->setPixmap(style()->standardIcon(QStyle::SP_ArrowRight).pixmap(16, 16));
    FExpanderLabel->setText(Q(FDialog->CollapsedControlText()));
  }
  FExpanded = !FExpanded;
  // Relayout moves the footer below the resized button band and resizes the form.
  Relayout();
}

bool TqevMessageForm::CloseQuery() {
  bool canClose = true;
  // The handler starts from true and may set false to keep the form open.
  if (FDialog && FDialog->OnCanCloseDialog) FDialog->OnCanCloseDialog(*FDialog, canClose);
  return canClose;
}

void TqevMessageForm::done(int AResult) {
  // The result is visible to OnCanCloseDialog; a refusal leaves the form open with no result.
  setResult(AResult);
  if (!CloseQuery()) {
    setResult(0);
    return;
  }
  QDialog::done(AResult);
}

bool TqevMessageForm::eventFilter(QObject* AObject, QEvent* AEvent) {
  // Filters the events of every child: a mouse release on the expander image or its text toggles
  // the details and is consumed.
  if (AEvent->type() == QEvent::MouseButtonRelease &&
      (AObject == FExpanderImage || AObject == FExpanderLabel)) {
    ToggleDetails();
    return true;
  }
  if (AEvent->type() == QEvent::KeyPress && FDialog) {
    auto* key = static_cast<QKeyEvent*>(AEvent);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // With EnterToNextControl, Enter moves focus forward and Shift+Enter moves it backward.
    // Ctrl+Enter and Enter inside a memo pass through, so the memo still takes new lines.
    if (enter && FDialog->EnterToNextControl && !(key->modifiers() & Qt::ControlModifier) &&
        !qobject_cast<QPlainTextEdit*>(AObject)) {
      focusNextPrevChild(!(key->modifiers() & Qt::ShiftModifier));
      return true;
    }
  }
  return QDialog::eventFilter(AObject, AEvent);
}
