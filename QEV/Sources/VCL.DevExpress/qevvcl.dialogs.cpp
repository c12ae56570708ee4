/*
 * Builds and shows message dialogs. BuildMessageDialog gets a form from the replaceable
 * MessageDialogFormClass factory and sizes it from the font's average letter width and line
 * height. It then places an optional 32-pixel icon, the message label and one button per requested
 * kind, and returns the form without showing it. ShowMessageDialogForm positions the form and runs
 * it modally, and the dialog service chains the two for each request. Captions come from resource
 * strings that the Hook functions replace with localized texts. TqevDialogForm adds Ctrl+C copying
 * of the whole dialog as text, Escape bound to the cancel button stored in a form property, and a
 * help button that opens a second message.
 */
#include "qevvcl.dialogs.h"

#include "platform.sqlite.dataset.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <array>

#include "platform.rtl.exceptions.h"
#include "qevvcl.devexpress.lookandfeel.h"

TResourceString SMsgDlgWarning{"Warning"};
TResourceString SMsgDlgError{"Error"};
TResourceString SMsgDlgInformation{"Information"};
TResourceString SMsgDlgConfirm{"Confirmation"};
TResourceString SMsgDlgYes{"&Yes"};
TResourceString SMsgDlgNo{"&No"};
TResourceString SMsgDlgOK{"OK"};
TResourceString SMsgDlgCancel{"Cancel"};
TResourceString SMsgDlgAbort{"&Abort"};
TResourceString SMsgDlgRetry{"&Retry"};
TResourceString SMsgDlgIgnore{"&Ignore"};
TResourceString SMsgDlgAll{"&All"};
TResourceString SMsgDlgNoToAll{"N&o to all"};
TResourceString SMsgDlgYesToAll{"Yes to all"};
TResourceString SMsgDlgHelp{"&Help"};
TResourceString SMsgDlgClose{"&Close"};
TResourceString SMsgDlgHelpNone{"No help available"};
TResourceString SMsgDlgHelpHelp{"Help"};
TResourceString SCannotOpenClipboard{"Cannot open clipboard: %s"};

namespace {

// The table is indexed by TMsgDlgBtn value, so its order must match that enumeration.
constexpr std::array<TResourceString*, MsgDlgBtnCount> ButtonCaptions{
    &SMsgDlgYes,    &SMsgDlgNo,  &SMsgDlgOK,      &SMsgDlgCancel,   &SMsgDlgAbort, &SMsgDlgRetry,
    &SMsgDlgIgnore, &SMsgDlgAll, &SMsgDlgNoToAll, &SMsgDlgYesToAll, &SMsgDlgHelp,  &SMsgDlgClose};

// Pixel width of each kind's caption plus 8, measured once per process.
std::array<int, MsgDlgBtnCount> gButtonWidths{};

// Measuring and TqevMessageLabel painting share these flags, so the painted text wraps exactly as
// it was measured.
constexpr int TextFlags = Qt::TextWordWrap | Qt::TextExpandTabs;

QDialog* CreateQevDialogForm() {
  return new TqevDialogForm();
}

// The platform's multiply-divide: n * c / d rounded to nearest.
int MulDiv(int n, int c, int d) {
  // MulDiv(10, 7, 4) computes (140 + 4) / 8 = 18, where a plain 70 / 4 would give 17.
  return (n * c * 2 + d) / (2 * d);
}

QString Q(const std::string& AText) {
  return QString::fromStdString(AText);
}

// Line breaks as the painter takes them: CR LF and lone CR become LF.
QString DisplayText(const std::string& AText) {
  // CR LF is replaced first; replacing lone CR first would turn each CR LF into two line feeds.
  QString text = Q(AText);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QString WithoutMnemonics(QString ACaption) {
  // A doubled ampersand is a literal one, so it is parked as \x01 while single mnemonic ampersands
  // are removed, then restored. "Save && &Exit" becomes "Save & Exit".
  ACaption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  ACaption.remove(QLatin1Char('&'));
  ACaption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return ACaption;
}

// Draws its text exactly as it was measured for the dialog's size.
class TqevMessageLabel : public QLabel {
public:
  using QLabel::QLabel;

protected:
  // Painting the text directly, instead of through QLabel's own text layout, keeps the wrapping
  // identical to the rectangle measured in BuildMessageDialog.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(rect(), TextFlags | Qt::AlignLeft | Qt::AlignTop, text());
  }
};

// mtConfirmation and any other type get the question icon.
QStyle::StandardPixmap IconOf(TMsgDlgType ADlgType) {
  switch (ADlgType) {
    case mtWarning:
      return QStyle::SP_MessageBoxWarning;
    case mtError:
      return QStyle::SP_MessageBoxCritical;
    case mtInformation:
      return QStyle::SP_MessageBoxInformation;
    default:
      return QStyle::SP_MessageBoxQuestion;
  }
}

// The typed dialogs ignore ACaption. Only other types, such as mtCustom, use it, and fall back to
// the application display name when it is empty.
std::string CaptionOf(TMsgDlgType ADlgType, const std::string& ACaption) {
  switch (ADlgType) {
    case mtWarning:
      return LoadResString(SMsgDlgWarning);
    case mtError:
      return LoadResString(SMsgDlgError);
    case mtInformation:
      return LoadResString(SMsgDlgInformation);
    case mtConfirmation:
      return LoadResString(SMsgDlgConfirm);
    default:
      return ACaption.empty() ? QGuiApplication::applicationDisplayName().toStdString() : ACaption;
  }
}

QRect ScreenGeometry() {
  QScreen* screen = QGuiApplication::primaryScreen();
  // 1024x768 is used when no primary screen exists.
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

void CentreOnScreen(QWidget* AForm) {
  const QRect screen = ScreenGeometry();
  // On a 1920x1080 screen a 400x200 form moves to (760, 440).
  AForm->move(screen.width() / 2 - AForm->width() / 2, screen.height() / 2 - AForm->height() / 2);
}

QPushButton* CancelButtonOfForm(QDialog* AForm) {
  // Yields nullptr when BuildMessageDialog stored no cancel button.
  return AForm->property("CancelButton").value<QPushButton*>();
}

}  // namespace

// Any replacement factory must return a form that implements IQevDialogForm, or BuildMessageDialog
// throws EInvalidCast.
TqevDialogFormClass MessageDialogFormClass = &CreateQevDialogForm;

// Call this before the first dialog is built: button widths are cached once per kind, so captions
// hooked later would be drawn in widths measured for the old text.
void HookDialogResourceStrings() {
  TqevResourceString::Hook(SMsgDlgWarning, "Figyelem");
  TqevResourceString::Hook(SMsgDlgError, "Hiba");
  TqevResourceString::Hook(SMsgDlgInformation, "Információ");
  TqevResourceString::Hook(SMsgDlgConfirm, "Megerősítés");
  TqevResourceString::Hook(SMsgDlgYes, "&Igen");
  TqevResourceString::Hook(SMsgDlgNo, "&Nem");
  TqevResourceString::Hook(SMsgDlgOK, "OK");
  TqevResourceString::Hook(SMsgDlgCancel, "Mégsem");
  TqevResourceString::Hook(SMsgDlgAbort, "&Megszakít");
  TqevResourceString::Hook(SMsgDlgRetry, "&Újra");
  TqevResourceString::Hook(SMsgDlgIgnore, "&Mellőz");
  TqevResourceString::Hook(SMsgDlgAll, "&Mind");
  TqevResourceString::Hook(SMsgDlgNoToAll, "N&em mindre");
  TqevResourceString::Hook(SMsgDlgYesToAll, "Igen mindre");
  TqevResourceString::Hook(SMsgDlgHelp, "&Segít");
  TqevResourceString::Hook(SMsgDlgClose, "&Bezár");
  TqevResourceString::Hook(SMsgDlgHelpNone, "Nem áll rendelkezésre segítség");
  TqevResourceString::Hook(SMsgDlgHelpHelp, "Segít");
  TqevResourceString::Hook(SCannotOpenClipboard, "Nem lehet megnyitni a vágólapot: %s");
}

void HookDataResourceStrings() {
  TqevResourceString::Hook(platform::sqlite::SFieldRequired, "A(z) '%s' adatot kötelező kitölteni!");
  TqevResourceString::Hook(platform::sqlite::SInvalidFloatValue,
                           "A(z) '%s' adat nem megfelelő érték a következő mezőnek: '%s'!");
}

std::string ButtonCaptionOf(TMsgDlgBtn AButton) {
  // at throws std::out_of_range for a value outside the table.
  return LoadResString(*ButtonCaptions.at(AButton));
}

TqevDialogForm::TqevDialogForm(QWidget* AOwner) : QDialog(AOwner), Message(new TqevMessageLabel(this)) {
  // BuildMessageDialog measures with the form's font, so this font governs the dialog's size as
  // well as its text.
  setFont(QApplication::font("QMessageBox"));
}

bool TqevDialogForm::HandleKeyDown(int AKey, Qt::KeyboardModifiers AShift) {
  // Only Ctrl+C is taken, with or without the keypad flag; Ctrl+Shift+C and other keys fall
  // through.
  if (AKey != Qt::Key_C || (AShift & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
  QApplication::beep();
  CopyToClipboard(GetDialogText());
  return true;
}

void TqevDialogForm::CopyToClipboard(const QString& AText) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) {
    std::string message = LoadResString(SCannotOpenClipboard);
    // The placeholder is dropped because there is no reason text to put in its place.
    message.erase(message.find("%s"), 2);
    throw platform::rtl::Exception(message);
  }
  clipboard->clear();
  clipboard->setText(AText);
}

QString TqevDialogForm::GetDialogText() {
  // The copy is framed by 27-dash lines with CR LF endings, in this order: title, the message as
  // passed in (before line-break normalizing), then the button captions without mnemonics,
  // separated by three spaces.
  const QString divider = QString(27, QLatin1Char('-')) + QStringLiteral("\r\n");
  QString buttons;
  // children() lists the buttons in creation order, which is the order BuildMessageDialog added
  // them; the icon and message labels fail the cast and are skipped.
  for (QObject* child : children())
    if (auto* button = qobject_cast<QPushButton*>(child))
      buttons += WithoutMnemonics(button->text()) + QStringLiteral("   ");
  return divider + windowTitle() + QStringLiteral("\r\n") + divider +
         Message->property("MessageText").toString() + QStringLiteral("\r\n") + divider + buttons +
         QStringLiteral("\r\n") + divider;
}

void TqevDialogForm::HelpButtonClick() {
  // The program has no help system: the platform's notice for a missing topic.
  auto form =
      BuildMessageDialog(LoadResString(SMsgDlgHelpNone), mtCustom, {mbOK}, LoadResString(SMsgDlgHelpHelp));
  // The notice's result is ignored, and the notice is destroyed when form goes out of scope after
  // it closes.
  ShowMessageDialogForm(form.get(), 0, -1, -1, {});
}

void TqevDialogForm::reject() {
  // The window's close button and other rejects end with mrCancel rather than 0.
  done(mrCancel);
}

void TqevDialogForm::keyPressEvent(QKeyEvent* AEvent) {
  if (HandleKeyDown(AEvent->key(), AEvent->modifiers())) return;
  // Escape is consumed even when the form has no cancel button, in which case the dialog stays
  // open.
  if (AEvent->key() == Qt::Key_Escape && AEvent->modifiers() == Qt::NoModifier) {
    if (QPushButton* cancel = CancelButtonOfForm(this)) cancel->click();
    return;
  }
  QDialog::keyPressEvent(AEvent);
}

std::unique_ptr<QDialog> BuildMessageDialog(const std::string& AMsg, TMsgDlgType ADlgType,
                                            TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton,
                                            const std::string& ACaption) {
  // The form is owned by the unique_ptr before the cast check, so it is freed if the check throws.
  std::unique_ptr<QDialog> form(MessageDialogFormClass());
  auto* dialogForm = dynamic_cast<IQevDialogForm*>(form.get());
  if (!dialogForm)
    throw platform::rtl::EInvalidCast("The message dialog form does not implement IQevDialogForm");

  form->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  form->setLayoutDirection(QGuiApplication::layoutDirection());
  if (TqevLookAndFeelUtils::IsSkinActive()) {
    QPalette palette = form->palette();
    const QColor text =
        platform::ui::ColorFromTColor(TqevLookAndFeelUtils::GetSkinTextColor("Common", "Button"));
    if (text.isValid())
      for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, text);
    form->setPalette(palette);
  }

  const QFontMetrics metrics(form->font());
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Horizontal measures are in quarters of the average letter width and vertical ones in eighths
  // of the line height. With cx 7 and cy 16: margins 14 and 16, spacings 18 and 20, button 88 by
  // 28, button gap 7.
  const int cx = metrics.horizontalAdvance(letters) / 52;
  const int cy = metrics.height();
  const int horzMargin = MulDiv(8, cx, 4);
  const int vertMargin = MulDiv(8, cy, 8);
  const int horzSpacing = MulDiv(10, cx, 4);
  const int vertSpacing = MulDiv(10, cy, 8);
  int buttonWidth = MulDiv(50, cx, 4);
  const int buttonHeight = MulDiv(14, cy, 8);
  const int buttonSpacing = MulDiv(4, cx, 4);

  const std::vector<TMsgDlgBtn> buttons = AButtons.ToVector();
  for (TMsgDlgBtn button : buttons) {
    int& cached = gButtonWidths[button];
    // A width is measured once per kind per process, plus 8. All buttons share the widest width
    // among the requested kinds and the 88-pixel minimum of the example.
    if (cached == 0) cached = metrics.horizontalAdvance(WithoutMnemonics(Q(ButtonCaptionOf(button)))) + 8;
    buttonWidth = std::max(buttonWidth, cached);
  }

  const QString text = DisplayText(AMsg);
  // Text wraps at half the screen width, and the zero height lets boundingRect grow downward; the
  // measured width can be narrower than the limit.
  const QRect measured = metrics.boundingRect(QRect(0, 0, ScreenGeometry().width() / 2, 0), TextFlags, text);
  const int textWidth = measured.width();
  const int textHeight = measured.height();
  const bool hasIcon = ADlgType != mtCustom;
  int blockWidth = textWidth;
  int blockHeight = textHeight;
  // The icon takes 32 pixels plus the spacing to the left of the text, and the block is at least
  // 32 pixels tall.
  if (hasIcon) {
    blockWidth += 32 + horzSpacing;
    blockHeight = std::max(blockHeight, 32);
  }

  const int count = static_cast<int>(buttons.size());
  // Three 88-pixel buttons with a 7-pixel gap give 278, so with a narrower text block the client
  // width is 278 + 28 = 306.
  const int groupWidth = count == 0 ? 0 : count * buttonWidth + (count - 1) * buttonSpacing;
  const int clientWidth = std::max(blockWidth, groupWidth) + 2 * horzMargin;
  // With the example measures and an icon: 32 + 28 + 20 + 2 × 16 = 112.
  const int clientHeight = blockHeight + buttonHeight + vertSpacing + 2 * vertMargin;
  form->setFixedSize(clientWidth, clientHeight);
  CentreOnScreen(form.get());
  form->setWindowTitle(Q(CaptionOf(ADlgType, ACaption)));

  if (hasIcon) {
    auto* image = new QLabel(form.get());
    image->setObjectName(QStringLiteral("Image"));
    image->setPixmap(form->style()->standardIcon(IconOf(ADlgType), nullptr, form.get()).pixmap(32, 32));
    image->setGeometry(horzMargin, vertMargin, 32, 32);
  }

  QLabel* message = dialogForm->GetMessageLabel();
  message->setObjectName(QStringLiteral("Message"));
  message->setWordWrap(true);
  message->setAttribute(Qt::WA_TranslucentBackground);
  message->setText(text);
  message->setProperty("MessageText", Q(AMsg));
  // With an icon, the text starts after the icon and spacing. Right-to-left layout mirrors that
  // offset from the right edge.
  int left = blockWidth - textWidth + horzMargin;
  if (form->layoutDirection() == Qt::RightToLeft) left = clientWidth - left - textWidth;
  message->setGeometry(left, vertMargin, textWidth, textHeight);

  const TMsgDlgBtn cancelKind = CancelButtonOf(AButtons);
  // The button group is centred; in the 306-pixel example it starts at x 14.
  int x = (clientWidth - groupWidth) / 2;
  for (TMsgDlgBtn kind : buttons) {
    auto* button = new QPushButton(Q(ButtonCaptionOf(kind)), form.get());
    button->setObjectName(QString::fromLatin1(ButtonNameOf(kind)));
    const int result = ModalResultOf(kind);
    button->setProperty("ModalResult", result);
    button->setGeometry(x, blockHeight + vertMargin + vertSpacing, buttonWidth, buttonHeight);
    if (kind == ADefaultButton) {
      button->setDefault(true);
      button->setFocus();
    }
    // Stored so that keyPressEvent can click this button on Escape.
    if (kind == cancelKind) form->setProperty("CancelButton", QVariant::fromValue(button));
    QDialog* owner = form.get();
    // Help opens the notice and leaves this dialog open; every other button ends it with its modal
    // result.
    if (kind == mbHelp)
      QObject::connect(button, &QPushButton::clicked, [dialogForm] { dialogForm->HelpButtonClick(); });
    else
      QObject::connect(button, &QPushButton::clicked, [owner, result] { owner->done(result); });
    x += buttonWidth + buttonSpacing;
  }
  return form;
}

std::unique_ptr<QDialog> BuildMessageDialog(const std::string& AMsg, TMsgDlgType ADlgType,
                                            TMsgDlgButtons AButtons, const std::string& ACaption) {
  // The default button is picked from the requested set by DefaultButtonOf.
  return BuildMessageDialog(AMsg, ADlgType, AButtons, DefaultButtonOf(AButtons), ACaption);
}

int ShowMessageDialogForm(QDialog* AForm, int AHelpCtx, int X, int Y, const std::string& AHelpFileName) {
  if (auto* form = dynamic_cast<TqevDialogForm*>(AForm)) {
    form->HelpContext = AHelpCtx;
    form->HelpFile = Q(AHelpFileName);
  }
  // Each coordinate is applied on its own, and a negative one keeps the centred position from
  // BuildMessageDialog. Only when both are negative is the form centred again.
  if (X >= 0) AForm->move(X, AForm->y());
  if (Y >= 0) AForm->move(AForm->x(), Y);
  if (X < 0 && Y < 0) CentreOnScreen(AForm);
  // A form implementing IQevDialogForm is run through its own ShowModal, and any other form
  // through exec.
  if (auto* dialogForm = dynamic_cast<IQevDialogForm*>(AForm)) return dialogForm->ShowModal();
  return AForm->exec();
}

TModalResult TqevMessageDialogService::MessageDialog(const TqevDialogRequest& ARequest) {
  auto form = BuildMessageDialog(ARequest.Text, ARequest.DlgType, ARequest.Buttons, ARequest.Caption);
  // The form is destroyed when this returns, after the modal result has been read.
  return ShowMessageDialogForm(form.get(), ARequest.HelpCtx, ARequest.X, ARequest.Y, ARequest.HelpFileName);
}

void InstallMessageDialogService() {
  // Replaces whatever dialog service was set before with this message-dialog service.
  SetDialogService(std::make_shared<TqevMessageDialogService>());
}
