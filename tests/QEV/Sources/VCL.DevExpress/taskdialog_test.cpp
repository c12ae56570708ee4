/*
 * Exercises the task dialog end to end. Each test configures a TqevTaskDialog, runs it modally
 * through ExecuteAnd, and drives the shown TqevMessageForm from inside the modal loop. It then
 * checks Execute's result and the values mirrored back into the dialog's content property objects.
 * Widgets are found by object name or caption, so the captions and the names given to
 * Contents().Add tie the configuration to the shown form. The suite needs the test QApplication
 * and the registered content property classes before any dialog is built.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "qevvcl.taskdialog.h"
#include "qt_test_app.h"

namespace {

class TaskDialogTest : public testing::Test {
protected:
  // Registration is suite-wide, so every test can create contents by class name; TearDownTestSuite
  // undoes it once after the last test.
  static void SetUpTestSuite() {
    TestApplication();
    RegisterTaskDialogContents();
  }
  static void TearDownTestSuite() { UnregisterTaskDialogContents(); }
};

// Executes the dialog, doing AAction on its form once shown.
int ExecuteAnd(TqevCustomTaskDialog& ADialog, std::function<void(TqevMessageForm&)> AAction) {
  // The action must be scheduled before Execute, which blocks in the modal loop until the form
  // closes; the dialog is captured by reference so Form() is read only once the form exists.
  WhenModal([&ADialog, AAction](QWidget*) { AAction(*ADialog.Form()); });
  return ADialog.Execute();
}

// Finds a button by object name, which here equals its caption; gives nullptr when no such button
// exists.
QPushButton* Button(QWidget* AForm, const char* ACaption) {
  return AForm->findChild<QPushButton*>(QString::fromUtf8(ACaption));
}

TEST_F(TaskDialogTest, EachCommonButtonShowsItsCaptionAndWidthAndAnswersItsResult) {
  struct Row {
    TqevCommonButton Kind;
    const char* Caption;
    int Width;
    int Result;
  };
  // Each row pairs a common button with its caption, width and the result Execute returns for it;
  // only the long Ignore caption widens its button, to 120 instead of 75.
  const Row rows[] = {
      {cbOK, "Ok", 75, 1},         {cbAll, "Mind", 75, 12},
      {cbYes, "Igen", 75, 6},      {cbYesToAll, "Igen mindre", 75, 14},
      {cbNo, "Nem", 75, 7},        {cbNotToAll, "Nem mindenre", 75, 13},
      {cbCancel, "Mégsem", 75, 2}, {cbAbort, "Megszakít", 75, 3},
      {cbRetry, "Újra", 75, 4},    {cbIgnore, "Figyelmen kívűl hagy", 120, 5},
      {cbClose, "Bezár", 75, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Caption);
    TqevTaskDialog dialog;
    dialog.CommonButtons = {row.Kind};
    // seen starts at -1, so the check that it is 0 proves ModalResult was really read while the
    // form was open.
    int width = 0, height = 0, seen = -1;
    const int result = ExecuteAnd(dialog, [&](TqevMessageForm& AForm) {
      QPushButton* button = Button(&AForm, row.Caption);
      ASSERT_NE(button, nullptr);
      width = button->width();
      height = button->height();
      // ModalResult is 0 while the form is shown and 0 again after Execute returns, so the answer
      // is only available as Execute's return value.
      seen = dialog.ModalResult();
      button->click();
    });
    EXPECT_EQ(result, row.Result);
    EXPECT_EQ(width, row.Width);
    EXPECT_EQ(height, 25);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(dialog.ModalResult(), 0);
  }
}

TEST_F(TaskDialogTest, OkAndCloseStandSixApartAtTheRightEdgeInTheFixedOrder) {
  TqevTaskDialog dialog;
  dialog.Title = "Próba";
  dialog.Header = "Fejléc szöveg, amely hosszabb a gomboknál";
  // Close is listed before OK, yet the form puts OK first and Close at the right edge, so the
  // order comes from the button kinds, not from this list.
  dialog.CommonButtons = {cbClose, cbOK};
  QRect ok, close;
  int clientWidth = 0;
  const int result = ExecuteAnd(dialog, [&](TqevMessageForm& AForm) {
    ok = Button(&AForm, "Ok")->geometry();
    close = Button(&AForm, "Bezár")->geometry();
    clientWidth = AForm.width();
    Button(&AForm, "Bezár")->click();
  });
  EXPECT_EQ(result, 8);
  EXPECT_EQ(ok.width(), 75);
  EXPECT_EQ(close.width(), 75);
  EXPECT_EQ(close.left() - (ok.left() + ok.width()), 6);
  EXPECT_EQ(clientWidth - (close.left() + close.width()), 6);
  EXPECT_EQ(ok.top(), 5);
}

TEST_F(TaskDialogTest, ATitleOnlyDialogIsAsWideAsTheReservedPartAndOneButton) {
  TqevTaskDialog dialog;
  dialog.Title = "T";
  int width = 0;
  QRect ok;
  EXPECT_EQ(ExecuteAnd(dialog,
                       [&](TqevMessageForm& AForm) {
                         width = AForm.width();
                         ok = Button(&AForm, "Ok")->geometry();
                         Button(&AForm, "Ok")->click();
                       }),
            1);
  // With only a title the form is 42 pixels plus one 75-wide button and its 6-pixel right margin:
  // 42 + 75 + 6 = 123.
  EXPECT_EQ(width, 42 + 81);
  EXPECT_EQ(ok.left(), 42);
}

TEST_F(TaskDialogTest, TypedMaskEditTextsAreReadBackByNameInAnyCase) {
  TqevTaskDialog dialog;
  dialog.CommonButtons = {cbOK, cbCancel};
  // With EnterToNextControl, Enter moves focus to the next control instead of pressing a button;
  // the key checks below rely on this.
  dialog.EnterToNextControl = true;
  for (const char* name : {"FKVSZ_FROM", "FKVSZ_TO"}) {
    auto& content = dialog.Contents().Add(name, "TqevcxMaskEditContentProperties");
    // The Text becomes a label beside each edit, which is what the caption count finds twice.
    content.Properties<TqevcxMaskEditContentProperties>()->Text = std::string("Főkönyvi szám ") + name;
  }
  int captions = 0;
  bool enterMoved = false, ctrlEnterStayed = false, shiftEnterBack = false;
  const int result = ExecuteAnd(dialog, [&](TqevMessageForm& AForm) {
    for (QLabel* label : AForm.findChildren<QLabel*>())
      if (label->text().startsWith("Főkönyvi szám")) ++captions;
    auto* from = AForm.findChild<QLineEdit*>("FKVSZ_FROM");
    auto* to = AForm.findChild<QLineEdit*>("FKVSZ_TO");
    from->setFocus();
    QTest::keyClicks(from, "311");
    QTest::keyClick(from, Qt::Key_Return);
    // The visibility check proves Enter did not close the form.
    enterMoved = AForm.focusWidget() == to && AForm.isVisible();
    QTest::keyClicks(to, "4661");
    QTest::keyClick(to, Qt::Key_Return, Qt::ControlModifier);
    ctrlEnterStayed = AForm.focusWidget() == to && AForm.isVisible();
    // Shift+Enter moves focus back to the previous edit.
    QTest::keyClick(to, Qt::Key_Return, Qt::ShiftModifier);
    shiftEnterBack = AForm.focusWidget() == from;
    Button(&AForm, "Ok")->click();
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(captions, 2);
  EXPECT_TRUE(enterMoved);
  EXPECT_TRUE(ctrlEnterStayed);
  EXPECT_TRUE(shiftEnterBack);
  // ByName ignores case, so "fkvsz_from" finds FKVSZ_FROM, and the typed text is in Value after
  // the dialog closes.
  EXPECT_EQ(dialog.Contents().ByName("fkvsz_from")->Properties<TqevcxMaskEditContentProperties>()->Value,
            "311");
  EXPECT_EQ(dialog.Contents().ByName("Fkvsz_To")->Properties<TqevcxMaskEditContentProperties>()->Value,
            "4661");
  EXPECT_EQ(dialog.Contents().ByName("nincs"), nullptr);
}

TEST_F(TaskDialogTest, WithoutEnterToNextControlEnterPressesTheFirstButton) {
  TqevTaskDialog dialog;
  dialog.CommonButtons = {cbYes, cbNo};
  dialog.Contents().Add("A", "TqevInputContentProperties");
  const int result = ExecuteAnd(dialog, [&](TqevMessageForm& AForm) {
    auto* edit = AForm.findChild<QLineEdit*>("A");
    edit->setFocus();
    // Without EnterToNextControl, Enter in the edit presses the first common button, Yes, so
    // Execute answers 6 without any click.
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_EQ(result, 6);
}

TEST_F(TaskDialogTest, EveryEditorMirrorsItsValueIntoItsPropertyObject) {
  TqevTaskDialog dialog;
  // NumbersOnly drops non-digits: typing "12ab3" leaves "123", as checked below.
  dialog.Contents()
      .Add("Input", "TqevInputContentProperties")
      .Properties<TqevInputContentProperties>()
      ->NumbersOnly = true;
  dialog.Contents().Add("Currency", "TqevInputCurrencyContentProperties");
  auto* combo =
      dialog.Contents().Add("Combo", "TqevComboContentProperties").Properties<TqevComboContentProperties>();
  // Sorted shows the items as a, b, c, so index 2 is "c" in the shown order, and that shown index
  // is what ItemIndex reports.
  combo->Items = {"c", "a", "b"};
  combo->Sorted = true;
  auto* radio =
      dialog.Contents().Add("Radio", "TqevRadioContentProperties").Properties<TqevRadioContentProperties>();
  radio->Items = {"egy", "kettő"};
  radio->Text = "Választás";
  dialog.Contents().Add("Date", "TqevDateContentProperties");
  dialog.Contents().Add("Memo", "TqevInputMemoContentProperties");
  dialog.Contents()
      .Add("Check", "TqevcxCheckBoxContentProperties")
      .Properties<TqevcxCheckBoxContentProperties>()
      ->Caption = "Megjelölve";
  auto* list = dialog.Contents()
                   .Add("List", "TqevcxListViewContentProperties")
                   .Properties<TqevcxListViewContentProperties>();
  // The two columns add up to 160 pixels, yet the list is expected to be 190 wide.
  list->ListColumns = {{"Szám", 60}, {"Név", 100}};
  std::vector<std::string> clicked;
  dialog.Contents().Add("Button", "TqevcxButtonContentProperties");
  dialog.OnButtonClick = [&](const std::string& AName) { clicked.push_back(AName); };
  std::string filledList;
  // Called with the list's name and widget so rows can be added before the form shows;
  // OnButtonClick likewise gets the clicked content button's name.
  dialog.OnAddListViewItems = [&](const std::string& AName, QTreeWidget* AList) {
    filledList = AName;
    new QTreeWidgetItem(AList, QStringList{"1", "Első"});
  };
  int listRows = 0, listWidth = 0;
  ExecuteAnd(dialog, [&](TqevMessageForm& AForm) {
    auto* input = AForm.findChild<QLineEdit*>("Input");
    QTest::keyClicks(input, "12ab3");
    AForm.findChild<QDoubleSpinBox*>("Currency")->setValue(1234.5);
    auto* comboBox = AForm.findChild<QComboBox*>("Combo");
    EXPECT_EQ(comboBox->itemText(0), "a");
    comboBox->setCurrentIndex(2);
    // The radio content is a container whose QRadioButton children follow Items, so checking the
    // second makes ItemIndex 1.
    AForm.findChild<QWidget*>("Radio")->findChildren<QRadioButton*>().at(1)->setChecked(true);
    AForm.findChild<QDateEdit*>("Date")->setDate(QDate(2024, 2, 29));
    AForm.findChild<QPlainTextEdit*>("Memo")->setPlainText("első\nmásodik");
    AForm.findChild<QCheckBox*>("Check")->setChecked(true);
    auto* listView = AForm.findChild<QTreeWidget*>("List");
    listRows = listView->topLevelItemCount();
    listWidth = listView->width();
    AForm.findChild<QPushButton*>("Button")->click();
    Button(&AForm, "Ok")->click();
  });
  auto& contents = dialog.Contents();
  EXPECT_EQ(contents.ByName("Input")->Properties<TqevInputContentProperties>()->Value, "123");
  EXPECT_DOUBLE_EQ(contents.ByName("Currency")->Properties<TqevInputCurrencyContentProperties>()->Value,
                   1234.5);
  EXPECT_EQ(combo->ItemIndex, 2);
  EXPECT_EQ(radio->ItemIndex, 1);
  const auto date =
      platform::types::DecodeDate(contents.ByName("Date")->Properties<TqevDateContentProperties>()->Date);
  // Folding the date into one number allows a single comparison: 2024, 2, 29 gives 20240000 + 200
  // + 29 = 20240229, a leap day that must survive the round trip.
  EXPECT_EQ(date.Year * 10000 + date.Month * 100 + date.Day, 20240229);
  EXPECT_EQ(contents.ByName("Memo")->Properties<TqevInputMemoContentProperties>()->Value, "első\nmásodik");
  EXPECT_TRUE(contents.ByName("Check")->Properties<TqevcxCheckBoxContentProperties>()->Checked);
  EXPECT_EQ(filledList, "List");
  EXPECT_EQ(listRows, 1);
  EXPECT_EQ(listWidth, 190);
  EXPECT_EQ(clicked, std::vector<std::string>{"Button"});
}

TEST_F(TaskDialogTest, APasswordIsReadableWhileOpenAndWipedWhenTheDialogCloses) {
  TqevTaskDialog dialog;
  auto* password = dialog.Contents()
                       .Add("Pw", "TqevInputPasswordContentProperties")
                       .Properties<TqevInputPasswordContentProperties>();
  std::string seenWhileOpen;
  // OnCanCloseDialog runs while the form is still open, the last point where the typed password
  // can be read.
  dialog.OnCanCloseDialog = [&](TqevCustomTaskDialog&, bool&) { seenWhileOpen = password->Value; };
  bool echoHidden = false;
  ExecuteAnd(dialog, [&](TqevMessageForm& AForm) {
    auto* edit = AForm.findChild<QLineEdit*>("Pw");
    echoHidden = edit->echoMode() == QLineEdit::Password;
    QTest::keyClicks(edit, "titok");
    Button(&AForm, "Ok")->click();
  });
  EXPECT_TRUE(echoHidden);
  EXPECT_EQ(seenWhileOpen, "titok");
  // Once the dialog closes Value is emptied, so callers must take the password in
  // OnCanCloseDialog.
  EXPECT_EQ(password->Value, "");
}

TEST_F(TaskDialogTest, CanCloseFalseKeepsTheFormOpenForButtonsAndEsc) {
  TqevTaskDialog dialog;
  dialog.CommonButtons = {cbOK, cbCancel};
  bool allow = false;
  int seenResult = 0;
  // ModalResult already holds the pressed button's result when the handler is asked, and leaving
  // ACanClose false vetoes the close.
  dialog.OnCanCloseDialog = [&](TqevCustomTaskDialog& ASender, bool& ACanClose) {
    seenResult = ASender.ModalResult();
    ACanClose = allow;
  };
  bool openAfterOk = false, openAfterEsc = false;
  const int result = ExecuteAnd(dialog, [&](TqevMessageForm& AForm) {
    Button(&AForm, "Ok")->click();
    openAfterOk = AForm.isVisible() && seenResult == 1;
    // Escape is vetoed by the same handler as the buttons.
    QTest::keyClick(&AForm, Qt::Key_Escape);
    openAfterEsc = AForm.isVisible();
    allow = true;
    Button(&AForm, "Mégsem")->click();
  });
  EXPECT_TRUE(openAfterOk);
  EXPECT_TRUE(openAfterEsc);
  EXPECT_EQ(result, 2);
}

TEST_F(TaskDialogTest, InvisibleContentsTakeNoSpaceAndAllInvisibleLeavesNoContentsBand) {
  // Builds a dialog with two inputs of the given visibility and reports the form height and,
  // through AHasBand, whether a ContentsBand widget exists.
  auto formHeight = [](bool AFirstVisible, bool ASecondVisible, bool& AHasBand) {
    TqevTaskDialog dialog;
    dialog.Contents().Add("A", "TqevInputContentProperties").Visible = AFirstVisible;
    dialog.Contents().Add("B", "TqevInputContentProperties").Visible = ASecondVisible;
    int height = 0;
    ExecuteAnd(dialog, [&](TqevMessageForm& AForm) {
      height = AForm.height();
      AHasBand = AForm.findChild<QWidget*>("ContentsBand") != nullptr;
      Button(&AForm, "Ok")->click();
    });
    return height;
  };
  bool band = false;
  const int both = formHeight(true, true, band);
  const int one = formHeight(true, false, band);
  // The flag checked here is the one-visible run's, so a single visible content is enough for the
  // band.
  EXPECT_TRUE(band);
  const int none = formHeight(false, false, band);
  EXPECT_FALSE(band);
  // Heights strictly fall as contents are hidden: an invisible content takes no space, and losing
  // the band shrinks the form further.
  EXPECT_LT(one, both);
  EXPECT_LT(none, one);
}

TEST_F(TaskDialogTest, ContentClassNamesPickThePropertyObject) {
  TqevTaskDialog dialog;
  TqevTaskContent& content = dialog.Contents().Add();
  // Add() without arguments makes a content with no properties; the class name picks and creates
  // the property object.
  content.SetContentPropertiesClassName("TqevComboContentProperties");
  auto* first = content.ContentProperties();
  content.SetContentPropertiesClassName("TqevComboContentProperties");
  // Setting the same class name again keeps the existing object rather than making a new one.
  EXPECT_EQ(content.ContentProperties(), first);
  content.SetContentPropertiesClassName("TqevLinkContentProperties");
  EXPECT_EQ(content.ContentPropertiesClassName(), "TqevLinkContentProperties");
  // An unregistered name leaves no property object and an empty class name.
  content.SetContentPropertiesClassName("TNincsIlyen");
  EXPECT_EQ(content.ContentProperties(), nullptr);
  EXPECT_EQ(content.ContentPropertiesClassName(), "");
}

TEST_F(TaskDialogTest, TheDefaultExpanderTextsAreNotStoredAndTheExpanderTogglesTheDetails) {
  TqevTaskDialog dialog;
  // Both texts set here equal the defaults, so neither is stored and the Stored getters give "".
  dialog.SetCollapsedControlText("Részletek");
  dialog.SetExpandedControlText("Részletek elrejtése");
  EXPECT_EQ(dialog.StoredCollapsedControlText(), "");
  EXPECT_EQ(dialog.StoredExpandedControlText(), "");
  dialog.SetExpandedControlText("Kevesebb");
  EXPECT_EQ(dialog.StoredExpandedControlText(), "Kevesebb");
  dialog.Details = "A hiba részletes leírása.";
  dialog.Verification = "Ne kérdezze többet";
  QString collapsed, expanded, again;
  int heightBefore = 0, heightExpanded = 0, heightAfter = 0;
  bool detailsShown = false, detailsHidden = false;
  ExecuteAnd(dialog, [&](TqevMessageForm& AForm) {
    collapsed = AForm.ExpanderLabel()->text();
    heightBefore = AForm.height();
    // Each click on the expander label toggles the details: its text switches between the
    // collapsed and expanded texts and the form grows, then shrinks back to exactly its first
    // height.
    QTest::mouseClick(AForm.ExpanderLabel(), Qt::LeftButton);
    expanded = AForm.ExpanderLabel()->text();
    heightExpanded = AForm.height();
    detailsShown = AForm.DetailsLabel() && !AForm.DetailsLabel()->isHidden();
    QTest::mouseClick(AForm.ExpanderLabel(), Qt::LeftButton);
    again = AForm.ExpanderLabel()->text();
    heightAfter = AForm.height();
    detailsHidden = AForm.DetailsLabel()->isHidden();
    // Clicking the Verification check box sets VerificationValue, read after the dialog closes.
    AForm.findChild<QCheckBox*>("Verification")->click();
    Button(&AForm, "Ok")->click();
  });
  EXPECT_EQ(collapsed, "Részletek");
  EXPECT_EQ(expanded, "Kevesebb");
  EXPECT_EQ(again, "Részletek");
  EXPECT_GT(heightExpanded, heightBefore);
  EXPECT_EQ(heightAfter, heightBefore);
  EXPECT_TRUE(detailsShown);
  EXPECT_TRUE(detailsHidden);
  EXPECT_TRUE(dialog.VerificationValue);
}

TEST_F(TaskDialogTest, AStandAloneAppearanceGivesEveryDialogItsHeaderColour) {
  TqevTaskDialog dialog;
  EXPECT_EQ(dialog.Appearance().GetHeaderColor(), 0x000080);
  EXPECT_EQ(TqevTaskDialogAppearance::Global(), nullptr);
  {
    // An appearance built without arguments is the global one while it lives; leaving this block
    // destroys it and clears Global again.
    TqevTaskDialogAppearance global;
    global.HeaderColor = 0x008000;
    EXPECT_EQ(TqevTaskDialogAppearance::Global(), &global);
    EXPECT_EQ(dialog.Appearance().GetHeaderColor(), 0x008000);
    // An appearance made with (nullptr, true) keeps the default colour even while a global one
    // exists.
    TqevTaskDialogAppearance designed(nullptr, true);
    EXPECT_EQ(designed.GetHeaderColor(), 0x000080);
    dialog.Header = "Zöld fejléc";
    QColor band;
    ExecuteAnd(dialog, [&](TqevMessageForm& AForm) {
      band = AForm.findChild<QLabel*>("BandText")->parentWidget()->palette().color(QPalette::Window);
      Button(&AForm, "Ok")->click();
    });
    // The band behind BandText takes the global 0x008000; its middle byte 0x80 is the green
    // channel, matching QColor(0, 0x80, 0).
    EXPECT_EQ(band, QColor(0, 0x80, 0));
  }
  EXPECT_EQ(TqevTaskDialogAppearance::Global(), nullptr);
  EXPECT_EQ(dialog.Appearance().GetHeaderColor(), 0x000080);
}

TEST_F(TaskDialogTest, DarkenColorTakesTheRoundedShareOfEachChannel) {
  // Each channel loses its rounded share: 255 * 10% = 25.5 rounds to 26, and 255 - 26 = 229 =
  // 0xE5.
  EXPECT_EQ(DarkenColor(platform::ui::clWhite, 10), 0xE5E5E5);
  // At 50% each channel halves: 0x0A, 0x14, 0x64 (10, 20, 100) become 5, 10, 50, that is 0x05,
  // 0x0A, 0x32.
  EXPECT_EQ(DarkenColor(0x0A1464, 50), 0x050A32);
  EXPECT_EQ(DarkenColor(0x000000, 10), 0x000000);
  EXPECT_EQ(DarkenColor(0x030303, 50), 0x010101);  // 1.5 rounds up to 2, leaving 1
}

}  // namespace
