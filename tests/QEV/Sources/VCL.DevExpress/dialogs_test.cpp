/*
 * Exercises the message dialog that BuildMessageDialog builds and ShowMessageDialogForm shows. It
 * covers which buttons appear and in what order, their captions and modal results, the default
 * button and Escape, window captions and icons for each dialog type, the layout measured from the
 * dialog font, Ctrl+C copying, placement, and the routines that go through the installed dialog
 * service. Each test builds a form and inspects its child widgets by object name. When a test
 * needs a result, it registers an action with WhenModal before the blocking show call, so the
 * action runs inside the modal loop and ends it with a click or a key.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFontMetrics>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "qevvcl.dialogs.h"
#include "qt_test_app.h"

namespace {

class MessageDialogTest : public testing::Test {
protected:
  // Runs once for the suite. The display name is what mtCustom dialogs fall back to as their
  // caption, and the resource-string hook supplies the localized button and type captions that the
  // rows compare against.
  static void SetUpTestSuite() {
    TestApplication().setApplicationDisplayName("Tallyra");
    HookDialogResourceStrings();
  }
};

// Only direct children are scanned, in child order, so the order check below relies on the dialog
// creating its buttons in the order it shows them.
QStringList ButtonNames(QDialog* AForm) {
  QStringList names;
  for (QObject* child : AForm->children())
    if (auto* button = qobject_cast<QPushButton*>(child)) names << button->objectName();
  return names;
}

QPushButton* Button(QDialog* AForm, const char* AName) {
  return AForm->findChild<QPushButton*>(AName);
}

// Shows the form modally, does AAction on it once shown and returns the modal result.
int ShowAnd(QDialog* AForm, std::function<void(QWidget*)> AAction) {
  // The action has to be registered before the show call, because ShowMessageDialogForm blocks
  // until the dialog closes and returns its modal result; -1 for both edges keeps the built
  // position.
  WhenModal(std::move(AAction));
  return ShowMessageDialogForm(AForm, 0, -1, -1, {});
}

TEST_F(MessageDialogTest, EveryButtonKindHasItsNameCaptionAndResultInTheFixedOrder) {
  struct Row {
    TMsgDlgBtn Kind;
    const char* Name;
    const char* Caption;
    int Result;
  };
  // Each row gives the button kind, its object name, its caption with the & accelerator mark, and
  // its expected ModalResult property, listed in the order the dialog must lay the buttons out.
  const Row rows[] = {
      {mbYes, "Yes", "&Igen", 6},
      {mbNo, "No", "&Nem", 7},
      {mbOK, "OK", "OK", 1},
      {mbCancel, "Cancel", "Mégsem", 2},
      {mbAbort, "Abort", "&Megszakít", 3},
      {mbRetry, "Retry", "&Újra", 4},
      {mbIgnore, "Ignore", "&Mellőz", 5},
      {mbAll, "All", "&Mind", 12},
      {mbNoToAll, "NoToAll", "N&em mindre", 13},
      {mbYesToAll, "YesToAll", "Igen mindre", 14},
      {mbHelp, "Help", "&Segít", 0},
      {mbClose, "Close", "&Bezár", 8},
  };
  // Given in reverse: the dialog still shows them in the fixed order.
  const TMsgDlgButtons all{mbClose, mbHelp,  mbYesToAll, mbNoToAll, mbAll, mbIgnore,
                           mbRetry, mbAbort, mbCancel,   mbOK,      mbNo,  mbYes};
  QStringList expectedNames;
  for (const Row& row : rows) expectedNames << row.Name;
  // The set was passed in reverse, so an equal list shows the layout order comes from the dialog
  // and not from the order of the arguments.
  EXPECT_EQ(ButtonNames(BuildMessageDialog("x", mtWarning, all).get()), expectedNames);

  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // A fresh form is built for every row, because each row below shows the form and closes it
    // with a click.
    auto form = BuildMessageDialog("x", mtWarning, all);
    QPushButton* button = Button(form.get(), row.Name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8(row.Caption));
    EXPECT_EQ(button->property("ModalResult").toInt(), row.Result);
    // Help is checked only for its caption and ModalResult property (0); it is neither shown nor
    // clicked.
    if (row.Kind == mbHelp) continue;
    EXPECT_EQ(ShowAnd(form.get(),
                      [&](QWidget* AModal) { Button(static_cast<QDialog*>(AModal), row.Name)->click(); }),
              row.Result);
  }
}

TEST_F(MessageDialogTest, DefaultAndCancelButtons) {
  struct Row {
    TMsgDlgButtons Buttons;
    const char* Default;
    int OnEscape;  // -1: Esc leaves the dialog open
  };
  // Escape gives No when there is No but no Cancel, OK when OK stands alone, and Cancel whenever
  // Cancel is present. With Abort, Retry and Ignore, Escape does nothing and Retry is the default.
  const Row rows[] = {
      {{mbYes, mbNo}, "Yes", mrNo},
      {{mbOK}, "OK", mrOk},
      {{mbYes, mbNo, mbCancel}, "Yes", mrCancel},
      {{mbOK, mbCancel}, "OK", mrCancel},
      {{mbAbort, mbRetry, mbIgnore}, "Retry", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Default);
    auto form = BuildMessageDialog("Kérdés", mtConfirmation, row.Buttons);
    ASSERT_NE(Button(form.get(), row.Default), nullptr);
    EXPECT_TRUE(Button(form.get(), row.Default)->isDefault());
    int result = ShowAnd(form.get(), [&](QWidget* AModal) {
      QTest::keyClick(AModal, Qt::Key_Escape);
      // When Escape must leave the dialog open, it has to still be visible; clicking Ignore then
      // closes it, so the blocking show returns mrIgnore.
      if (row.OnEscape >= 0) return;
      EXPECT_TRUE(AModal->isVisible());
      Button(static_cast<QDialog*>(AModal), "Ignore")->click();
    });
    EXPECT_EQ(result, row.OnEscape >= 0 ? row.OnEscape : mrIgnore);
  }
  // Enter answers with the default button, also when it is not the first one.
  auto form = BuildMessageDialog("Kérdés", mtConfirmation, {mbYes, mbNo}, mbNo);
  // The fourth argument makes No the default, so Return answers mrNo even though Yes comes first.
  EXPECT_EQ(ShowAnd(form.get(), [](QWidget* AModal) { QTest::keyClick(AModal, Qt::Key_Return); }), mrNo);
}

TEST_F(MessageDialogTest, CaptionsAndIconsByType) {
  struct Row {
    TMsgDlgType Type;
    const char* Caption;
    const char* Expected;
    bool Icon;
  };
  // A given caption is used only with mtCustom; a standard type shows its own caption and ignores
  // the given one (last row). mtCustom with an empty caption shows the application display name,
  // and only mtCustom has no Image label.
  const Row rows[] = {
      {mtWarning, "", "Figyelem", true},
      {mtError, "", "Hiba", true},
      {mtInformation, "", "Információ", true},
      {mtConfirmation, "", "Megerősítés", true},
      {mtCustom, "", "Tallyra", false},
      {mtCustom, "Hiba a paraméterekben", "Hiba a paraméterekben", false},
      {mtWarning, "ignored", "Figyelem", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Expected);
    auto form = BuildMessageDialog("Szöveg", row.Type, {mbOK}, row.Caption);
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8(row.Expected));
    EXPECT_EQ(form->findChild<QLabel*>("Image") != nullptr, row.Icon);
    EXPECT_EQ(form->findChild<QLabel*>("Message")->text(), QStringLiteral("Szöveg"));
  }
}

// The sizes measured from the dialog font, as the form lays them out.
struct Metrics {
  explicit Metrics(const QFont& AFont) {
    QFontMetrics fm(AFont);
    // The average character width is the advance of the 52 letters divided by 52, truncated.
    cx = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
    cy = fm.height();
  }
  // Computes n·c/d rounded half up in integers; for example MulDiv(10, 7, 4) is (140 + 4) / 8 =
  // 18, where the exact value is 17.5.
  static int MulDiv(int n, int c, int d) { return (n * c * 2 + d) / (2 * d); }
  // The horizontal margin is exactly twice the average character width and the vertical margin
  // exactly one line height; with cx 7 and cy 16 they are 14 and 16.
  int HorzMargin() const { return MulDiv(8, cx, 4); }
  int VertMargin() const { return MulDiv(8, cy, 8); }
  int cx, cy;
};

TEST_F(MessageDialogTest, SizesFollowTheTextAndTheButtons) {
  // Half of the primary screen's width is the wrap limit that the long text is checked against.
  const int halfScreen = QGuiApplication::primaryScreen()->geometry().width() / 2;
  // No buttons: as wide as the text plus the margins.
  auto bare = BuildMessageDialog("Rövid", mtCustom, {});
  const Metrics m(bare->font());
  QLabel* label = bare->findChild<QLabel*>("Message");
  EXPECT_TRUE(ButtonNames(bare.get()).isEmpty());
  // Without buttons, the label alone sets the width.
  EXPECT_EQ(bare->width(), label->width() + 2 * m.HorzMargin());
  EXPECT_EQ(label->x(), m.HorzMargin());
  EXPECT_EQ(label->y(), m.VertMargin());

  // A long line wraps at half the screen width.
  const std::string longLine(400, 'w');
  std::string words;
  // Sixty repetitions make 840 characters of spaced words, so the label must wrap. A width above a
  // quarter screen shows it used most of the allowed width, and a height of at least three lines
  // shows it wrapped more than once.
  for (int k = 0; k < 60; ++k) words += "hosszú szöveg ";
  auto wrapped = BuildMessageDialog(words, mtCustom, {mbOK});
  QLabel* wrappedLabel = wrapped->findChild<QLabel*>("Message");
  EXPECT_LE(wrappedLabel->width(), halfScreen);
  EXPECT_GT(wrappedLabel->width(), halfScreen / 2);
  EXPECT_GE(wrappedLabel->height(), 3 * m.cy);

  // With an icon, a one-line text still reserves 32 pixels and starts right of the icon.
  auto withIcon = BuildMessageDialog("Egy sor", mtInformation, {mbOK});
  QLabel* iconLabel = withIcon->findChild<QLabel*>("Message");
  QPushButton* ok = Button(withIcon.get(), "OK");
  // The text must be shorter than the 32-pixel icon, so that the icon's height, not the text's,
  // decides where the button row starts.
  ASSERT_LT(iconLabel->height(), 32);
  // The button top is the icon height plus the top margin plus a gap of 10/8 line height; with cy
  // 16 that is 32 + 16 + 20 = 68.
  EXPECT_EQ(ok->y(), 32 + m.VertMargin() + Metrics::MulDiv(10, m.cy, 8));
  // The text's left edge is the margin plus the icon width plus 10/4 of a character width; with cx
  // 7 that is 14 + 32 + 18 = 64.
  EXPECT_EQ(iconLabel->x(), m.HorzMargin() + 32 + Metrics::MulDiv(10, m.cx, 4));
  EXPECT_EQ(withIcon->findChild<QLabel*>("Image")->geometry(), QRect(m.HorzMargin(), m.VertMargin(), 32, 32));

  // All buttons of a dialog are as wide as the widest caption needs, and the row is centred.
  auto row = BuildMessageDialog("Kérdés", mtConfirmation, {mbYes, mbNoToAll});
  QPushButton* yes = Button(row.get(), "Yes");
  QPushButton* noToAll = Button(row.get(), "NoToAll");
  EXPECT_EQ(yes->width(), noToAll->width());
  // Both buttons share at least the wider caption's width, measured without its & mark, plus 8
  // pixels.
  EXPECT_GE(noToAll->width(), QFontMetrics(row->font()).horizontalAdvance("Nem mindre") + 8);
  // From Yes's left edge to NoToAll's right edge there are two button widths and a gap of one
  // average character width, since MulDiv(4, cx, 4) is cx.
  EXPECT_EQ(noToAll->x() + noToAll->width() - yes->x(), 2 * yes->width() + Metrics::MulDiv(4, m.cx, 4));
  // The space left of the row equals the space right of it, within 1 pixel of rounding.
  EXPECT_NEAR(yes->x(), row->width() - (noToAll->x() + noToAll->width()), 1);
}

TEST_F(MessageDialogTest, CtrlCCopiesTheDialogAsText) {
  // The \r\n inside the message is kept as is in the copied text.
  auto form = BuildMessageDialog("Első sor\r\nMásodik sor", mtConfirmation, {mbYes, mbNo});
  QGuiApplication::clipboard()->setText("unchanged");
  // Ctrl together with Shift or Alt must not copy; the clipboard keeps its marker text.
  QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("unchanged"));
  QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("unchanged"));

  QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
  // Each section is framed by the same dashed line, and the button captions lose their & marks and
  // are each followed by three spaces.
  const std::string d = "---------------------------\r\n";
  const std::string expected =
      d + "Megerősítés\r\n" + d + "Első sor\r\nMásodik sor\r\n" + d + "Igen   Nem   \r\n" + d;
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), expected);
}

TEST_F(MessageDialogTest, ShowMessageDialogFormPlacesTheEdgesGiven) {
  auto form = BuildMessageDialog("Hely", mtCustom, {mbOK});
  // The position the form got when it was built is the reference for the -1 cases.
  const QPoint centred = form->pos();
  QPoint shown;
  // Records where the dialog stands once it is modal, then closes it with OK; the same form is
  // shown three times.
  auto grab = [&](QWidget* AModal) {
    shown = AModal->pos();
    Button(static_cast<QDialog*>(AModal), "OK")->click();
  };
  WhenModal(grab);
  ShowMessageDialogForm(form.get(), 0, 100, -1, {});
  // With -1 for the top, the y coordinate stays the built one.
  EXPECT_EQ(shown, QPoint(100, centred.y()));
  WhenModal(grab);
  ShowMessageDialogForm(form.get(), 0, -1, 50, {});
  // The top of 50 is applied, and left -1 keeps the 100 from the previous show, because the same
  // form is reused.
  EXPECT_EQ(shown, QPoint(100, 50));
  WhenModal(grab);
  ShowMessageDialogForm(form.get(), 0, -1, -1, {});
  // With both edges -1, the form goes back to its built position.
  EXPECT_EQ(shown, centred);
}

TEST_F(MessageDialogTest, TheRoutinesShowTheirDialogsThroughTheService) {
  // The show routines send their requests through the installed service. The service is reset to
  // null at the end so it does not carry into later tests.
  InstallMessageDialogService();
  struct Row {
    std::function<int()> Show;
    const char* Caption;
    bool Icon;
  };
  // Each row pairs a routine with the caption and icon its dialog must have; every one of them
  // shows a single OK button.
  const Row rows[] = {
      {[] { return ShowPlainMessage("Nincs cég", "Hiba"); }, "Hiba", false},
      {[] { return ShowPlainMessage("Nincs cég"); }, "Tallyra", false},
      {[] { return ShowInformation("Kész"); }, "Információ", true},
      {[] { return ShowMessageOfType("Baj", mtError); }, "Hiba", true},
      {[] { return ShowMessageOfType("Saját", mtCustom); }, "Tallyra", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Caption);
    QString caption;
    QStringList names;
    bool icon = false;
    WhenModal([&](QWidget* AModal) {
      auto* form = static_cast<QDialog*>(AModal);
      caption = form->windowTitle();
      names = ButtonNames(form);
      icon = form->findChild<QLabel*>("Image") != nullptr;
      Button(form, "OK")->click();
    });
    // The WhenModal action records the dialog and clicks OK, so every routine must return mrOk.
    EXPECT_EQ(row.Show(), mrOk);
    EXPECT_EQ(caption, QString::fromUtf8(row.Caption));
    EXPECT_EQ(names, QStringList{"OK"});
    EXPECT_EQ(icon, row.Icon);
  }
  // ShowMessageDialog returns the result of the clicked button, here No.
  WhenModal([](QWidget* AModal) { Button(static_cast<QDialog*>(AModal), "No")->click(); });
  EXPECT_EQ(ShowMessageDialog("Folytatja?", mtConfirmation, {mbYes, mbNo}), mrNo);
  SetDialogService(nullptr);
}

}  // namespace
