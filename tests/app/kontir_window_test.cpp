/*
 * Drives the account-assignment window Tfrm_KONTIR and its Excel export dialog Tfrm_KONTIREXPORT
 * with real Qt input events, against the fixture invoice list built by KontirInvoices(). Each
 * fixture builds a fresh list and form and routes every message box to a scripted dialog service.
 * Tests read back the texts that were shown, and they queue answers with Answer() before the click
 * that asks. The window tests wait for the window to become active before typing, because QTest
 * key clicks go to the focused widget. Results are checked through the grid models, the invoice
 * objects and the posting label lb_KONTIR together.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "frmkontir.export.h"
#include "frmkontir.h"
#include "frmkontir.models.h"
#include "kontir_fixture.h"
#include "qev.core.dialogs.h"
#include "qevvcl.devexpress.groupbox.h"
#include "qevvcl.taskdialog.h"
#include "qt_test_app.h"
#include "test_files.h"

namespace {

using namespace tly_test;
using platform::ui::GridView;

// Null and empty variants both become the marker "<null>", so an assertion can tell an account
// with no value apart from one holding text.
std::string Text(const Variant& AValue) {
  return VarIsNullOrEmpty(AValue) ? "<null>" : VarToStr(AValue);
}

// Lets QString values be compared with std::string literals in EXPECT_EQ.
std::string S(const QString& AText) {
  return AText.toStdString();
}

// Member order matters here: FDialogs and FInvoices are declared before FForm. They are built
// before the form and destroyed after it, so the list given to Prepare outlives the form.
class KontirWindowTest : public testing::Test {
protected:
  // Runs once per suite. The application object, the invoice types and the task dialog contents
  // must exist before any form is built, and TearDownTestSuite undoes only the last of these.
  static void SetUpTestSuite() {
    TestApplication();
    RegisterReaderInvoiceTypes();
    RegisterTaskDialogContents();
  }
  static void TearDownTestSuite() { UnregisterTaskDialogContents(); }
  // The dialog service is set before Prepare, so any message raised while preparing is recorded.
  // If the window never becomes active, the test stops at the assertion instead of typing into
  // nothing.
  void SetUp() override {
    SetDialogService(FDialogs);
    FForm.Prepare(FInvoices.get(), false);
    FForm.show();
    FForm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&FForm));
  }
  void TearDown() override { SetDialogService(nullptr); }

  // Fixture invoices are addressed by the TKontirFixtureInvoice values, which also serve as their
  // row numbers in the invoice grid; FocusInvoice relies on this.
  TImportInvoice& Invoice(TKontirFixtureInvoice AWhich) { return *(*FInvoices)[AWhich]; }
  TImportInvoiceLine& Line(TKontirFixtureInvoice AWhich, int AIndex) {
    return *(*Invoice(AWhich).Lines())[AIndex];
  }
  // Moving the current index switches the form to that invoice. The checks after this call rely on
  // the line grid, the caption and the posting label following it.
  void FocusInvoice(TKontirFixtureInvoice AWhich) {
    FForm.tv_INVOICES->setCurrentIndex(FForm.tv_INVOICES->model()->index(AWhich, col_INV_SZAMLASZAM));
  }
  QModelIndex LineCell(int ARow, int AColumn) const {
    return FForm.tv_INVOICELINES->model()->index(ARow, AColumn);
  }
  // Focuses the cell and opens its editor with F2, as the user does.
  QLineEdit* OpenEditor(GridView* AGrid, const QModelIndex& ACell) {
    AGrid->setFocus();
    AGrid->setCurrentIndex(ACell);
    // When the cell is not editable no visible editor appears, so the method returns null;
    // CellsFollowTheEditRulesAndTheGroupGridIsReadOnly relies on that.
    QTest::keyClick(AGrid, Qt::Key_F2);
    // a closed editor lingers until the event loop deletes it
    for (QLineEdit* editor : AGrid->viewport()->findChildren<QLineEdit*>())
      if (editor->isVisible()) return editor;
    return nullptr;
  }
  // Collects the text of every message the scripted service was asked to show, in request order,
  // so tests can compare the whole list at once.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const TqevDialogRequest& request : FDialogs->Requests()) texts.push_back(request.Text);
    return texts;
  }
  // Right-clicks the line grid's cell: answers whether the pop-up menu opened.
  bool RightClickLine(const QModelIndex& ACell) {
    GridView* grid = FForm.tv_INVOICELINES;
    const QPoint pos = grid->visualRect(ACell).center();
    // A mouse-kind context-menu event at the cell's centre, sent straight to the viewport, takes
    // the same path as a real right click without moving the pointer.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, grid->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(grid->viewport(), &event);
    // The menu counts as opened when gpm_INVOICELINES is visible after the event. It stays open so
    // that ClickMenuItem can use it.
    return FForm.gpm_INVOICELINES->isVisible();
  }
  // Clicks the centre of the item's rectangle inside the menu, so the menu must already be open
  // from RightClickLine.
  void ClickMenuItem(QAction* AItem) {
    QMenu* menu = FForm.gpm_INVOICELINES;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(AItem).center());
  }

  TDefaultPostingConfig FConfig;
  std::shared_ptr<TqevScriptedDialogService> FDialogs = std::make_shared<TqevScriptedDialogService>();
  std::unique_ptr<TImportInvoiceList> FInvoices = KontirInvoices();
  Tfrm_KONTIR FForm;
};

// The form opens on the first invoice row and its first line. The line-group caption joins the
// invoice number and the partner name.
TEST_F(KontirWindowTest, OpensOnTheFirstInvoiceWithItsLinesAndPosting) {
  EXPECT_EQ(S(FForm.windowTitle()), "Számlák kontírozása feladáshoz");
  EXPECT_EQ(FForm.tv_INVOICES->model()->rowCount(), 6);
  EXPECT_EQ(FForm.CurrentInvoice(), &Invoice(kfSale27));
  EXPECT_EQ(FForm.CurrentInvoiceLine(), &Line(kfSale27, 0));
  EXPECT_EQ(S(FForm.gb_INVOICELINES->Caption()), "SZÁMLA TÉTELEK (S-27 - Vevő Kft.)");
  EXPECT_EQ(S(FForm.lb_KONTIR->text()), Line(kfSale27, 0).GetKontirStr());
  EXPECT_NE(S(FForm.lb_KONTIR->text()).find("T311 - K911"), std::string::npos);

  const QAbstractItemModel& invoices = *FForm.tv_INVOICES->model();
  EXPECT_EQ(S(invoices.index(kfSale27, col_INV_FKVSZ).data().toString()), "311");
  EXPECT_EQ(S(invoices.index(kfSale27, col_INV_PAYMENTMETHOD).data().toString()), "TRANSFER");
  EXPECT_EQ(S(invoices.index(kfSale27, col_INV_FIZHAT).data().toString()), "2026. 11. 17.");
  // The gross total uses a no-break space as the thousands separator and a decimal comma: 12700
  // becomes "12 700,00 HUF".
  EXPECT_EQ(S(invoices.index(kfSale27, col_INV_BRUTTO).data().toString()), "12\u00A0700,00 HUF");
  // an invoice without data shows its number and totals only
  EXPECT_EQ(S(invoices.index(kfNoData, col_INV_SZAMLASZAM).data().toString()), "X-2");
  EXPECT_FALSE(invoices.index(kfNoData, col_INV_PARTNER).data().isValid());
  EXPECT_FALSE(invoices.index(kfNoData, col_INV_KELTE).data().isValid());
  EXPECT_FALSE(invoices.index(kfNoData, col_INV_FIZHAT).data().isValid());
  EXPECT_FALSE(invoices.index(kfNoData, col_INV_FIZHAT).data(Qt::DecorationRole).isValid());
  // Clearing the payment date and flagging the payment method make those two cells report the
  // problem in their tool tips.
  Invoice(kfSale0).SetPaymentDate(TDate(platform::types::NoDateValue));
  Invoice(kfSale0).SetPaymentMethodInvalid(true);
  EXPECT_EQ(S(invoices.index(kfSale0, col_INV_FIZHAT).data(Qt::ToolTipRole).toString()),
            "A fizetési határidőt kötelező megadni!");
  EXPECT_EQ(S(invoices.index(kfSale0, col_INV_PAYMENTMETHOD).data(Qt::ToolTipRole).toString()),
            "A fizetési mód nem volt meghatározva!");
}

// kfNoLines has no lines, so there is no current line, and the posting label shows its placeholder
// text instead of a posting.
TEST_F(KontirWindowTest, AnInvoiceWithoutLinesShowsTheTextAndNoPosting) {
  FocusInvoice(kfNoLines);
  EXPECT_EQ(FForm.tv_INVOICELINES->model()->rowCount(), 0);
  EXPECT_EQ(S(FForm.tv_INVOICELINES->EmptyText), "<NEM AD VISSZA TÉTEL ADATOKAT A NAV>");
  EXPECT_EQ(FForm.CurrentInvoiceLine(), nullptr);
  EXPECT_EQ(S(FForm.lb_KONTIR->text()), "Nincs");
  EXPECT_EQ(S(FForm.gb_INVOICELINES->Caption()), "SZÁMLA TÉTELEK (X-1 - Ismeretlen Kft.)");
  // the text is painted across the empty grid
  const QImage withText = FForm.tv_INVOICELINES->viewport()->grab().toImage();
  // The grid is grabbed again after EmptyText is cleared. The two images differ only if the text
  // was actually drawn.
  FForm.tv_INVOICELINES->EmptyText.clear();
  EXPECT_NE(FForm.tv_INVOICELINES->viewport()->grab().toImage(), withText);
}

TEST_F(KontirWindowTest, EditingAnAccountWritesTheLineAndTheShownPosting) {
  QLineEdit* editor = OpenEditor(FForm.tv_INVOICELINES, LineCell(0, col_LN_FKVSZ_NETTO));
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "91x31");  // the letter is not taken
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the grid commits the editor after the key
  // The letter is dropped, so "91x31" ends up as "9131" on the line, and the posting label shows
  // the new account.
  EXPECT_EQ(Text(Line(kfSale27, 0).LineNetAccountNumber()), "9131");
  EXPECT_NE(S(FForm.lb_KONTIR->text()).find("K9131"), std::string::npos);
  EXPECT_TRUE(Messages().empty());

  // Esc drops the typed value and leaves the window open
  QPointer<QLineEdit> again = OpenEditor(FForm.tv_INVOICELINES, LineCell(0, col_LN_FKVSZ_NETTO));
  // QPointer becomes null if the editor is deleted, so the later check accepts an editor that was
  // either hidden or deleted.
  ASSERT_TRUE(again);
  QTest::keyClicks(again, "7");
  QTest::keyClick(again, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(!again || !again->isVisible());
  EXPECT_TRUE(FForm.isVisible());
  // The typed "7" was never committed, so the value from the earlier edit remains.
  EXPECT_EQ(Text(Line(kfSale27, 0).LineNetAccountNumber()), "9131");
}

// An emptied account is refused with one message on Return and another on Tab, which gives two
// requests. The editor stays open and the line keeps its old value 467.
TEST_F(KontirWindowTest, AnEmptyAccountIsRefusedAndTheEditorStaysOpen) {
  QPointer<QLineEdit> editor = OpenEditor(FForm.tv_INVOICELINES, LineCell(0, col_LN_FKVSZ_AFA_FIZETENDO));
  ASSERT_TRUE(editor);
  editor->selectAll();
  QTest::keyClick(editor, Qt::Key_Delete);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Az adat nem lehet üres!"});
  ASSERT_TRUE(editor);
  EXPECT_TRUE(editor->isVisible());
  QTest::keyClick(editor, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_TRUE(editor && editor->isVisible());
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Text(Line(kfSale27, 0).LineVatAccountNumberPayable()), "467");
  // leaving it for another control keeps the old value
  FForm.tv_INVOICES->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(Text(Line(kfSale27, 0).LineVatAccountNumberPayable()), "467");
}

// setData on the invoice model writes straight into the TImportInvoice and updates the posting
// label. Null, empty and non-numeric input is refused, and the stored value stays as it was.
TEST_F(KontirWindowTest, InvoiceCellsWriteTheInvoice) {
  QAbstractItemModel& invoices = *FForm.tv_INVOICES->model();
  TImportInvoice& sale = Invoice(kfSale27);
  EXPECT_TRUE(invoices.setData(invoices.index(kfSale27, col_INV_FKVSZ), "3119", Qt::EditRole));
  EXPECT_TRUE(invoices.setData(invoices.index(kfSale27, col_INV_PAYMENTMETHOD), "CARD", Qt::EditRole));
  EXPECT_TRUE(invoices.setData(invoices.index(kfSale27, col_INV_FIZHAT), QDate(2027, 1, 5), Qt::EditRole));
  EXPECT_EQ(Text(sale.GrossAccountNumber()), "3119");
  EXPECT_EQ(sale.PaymentMethod(), pmCard);
  EXPECT_EQ(static_cast<double>(sale.PaymentDate()), static_cast<double>(Day(2027, 1, 5)));
  EXPECT_NE(S(FForm.lb_KONTIR->text()).find("T3119"), std::string::npos);
  for (int column : {col_INV_FKVSZ, col_INV_PAYMENTMETHOD, col_INV_FIZHAT}) {
    EXPECT_FALSE(invoices.setData(invoices.index(kfSale27, column), QVariant(), Qt::EditRole)) << column;
    EXPECT_FALSE(invoices.setData(invoices.index(kfSale27, column), "", Qt::EditRole)) << column;
  }
  EXPECT_FALSE(invoices.setData(invoices.index(kfSale27, col_INV_FKVSZ), "31a", Qt::EditRole));
  EXPECT_EQ(Text(sale.GrossAccountNumber()), "3119");
  // The invoice number column is never editable.
  EXPECT_FALSE(invoices.flags(invoices.index(kfSale27, col_INV_SZAMLASZAM)) & Qt::ItemIsEditable);
}

// For kfSale0, the net account is editable, while the payable VAT account and the description are
// not. So OpenEditor finds no editor on the payable column.
TEST_F(KontirWindowTest, CellsFollowTheEditRulesAndTheGroupGridIsReadOnly) {
  FocusInvoice(kfSale0);
  const QAbstractItemModel& lines = *FForm.tv_INVOICELINES->model();
  EXPECT_TRUE(lines.flags(LineCell(0, col_LN_FKVSZ_NETTO)) & Qt::ItemIsEditable);
  EXPECT_FALSE(lines.flags(LineCell(0, col_LN_FKVSZ_AFA_FIZETENDO)) & Qt::ItemIsEditable);
  EXPECT_FALSE(lines.flags(LineCell(0, col_LN_DESCRIPTION)) & Qt::ItemIsEditable);
  EXPECT_EQ(OpenEditor(FForm.tv_INVOICELINES, LineCell(0, col_LN_FKVSZ_AFA_FIZETENDO)), nullptr);

  // Page 1 of pc_TETELEK shows the grouped lines. Its grid is read-only, and it feeds the posting
  // label through CurrentInvoiceGroupLine.
  FForm.pc_TETELEK->setCurrentIndex(1);
  const QAbstractItemModel& groups = *FForm.tv_INVOICELINES_GR->model();
  ASSERT_EQ(groups.rowCount(), 1);
  EXPECT_FALSE(groups.flags(groups.index(0, col_LN_FKVSZ_NETTO)) & Qt::ItemIsEditable);
  EXPECT_EQ(FForm.CurrentInvoiceGroupLine(), Invoice(kfSale0).GroupLines()->Values()[0]);
  EXPECT_EQ(S(FForm.lb_KONTIR->text()), FForm.CurrentInvoiceGroupLine()->GetKontirStr());
  EXPECT_EQ(S(groups.headerData(col_LN_FKVSZ_AFA_VISSZA, Qt::Horizontal, Qt::ToolTipRole).toString()),
            "Visszaigénylehető áfa főkönyvi szám");

  // the purchase's two 27 % lines make one group
  FocusInvoice(kfPurchase27);
  EXPECT_EQ(groups.rowCount(), 2);
  // Row 1 is selected so that the checks after the rebuild can see that the selection survives it.
  FForm.tv_INVOICELINES_GR->setCurrentIndex(groups.index(1, 0));

  // an edit of the invoice rebuilds the group lines; the grid must not keep the freed ones
  QAbstractItemModel& invoices = *FForm.tv_INVOICES->model();
  ASSERT_TRUE(invoices.setData(invoices.index(kfPurchase27, col_INV_FKVSZ), "4541", Qt::EditRole));
  EXPECT_EQ(S(groups.index(0, col_LN_FKVSZ_AFA_VISSZA).data().toString()), "466");
  EXPECT_EQ(FForm.tv_INVOICELINES_GR->currentIndex().row(), 1);
  EXPECT_NE(S(FForm.lb_KONTIR->text()).find("K4541"), std::string::npos);
  // The forced repaint paints every group row from the model, so it would reach freed group lines
  // if the grid still held them.
  FForm.tv_INVOICELINES_GR->viewport()->repaint();
}

TEST_F(KontirWindowTest, ThePopUpReplacesAllWithTheCurrentValueInTheCurrentInvoiceOnly) {
  FocusInvoice(kfPurchase27);
  Line(kfPurchase27, 1).SetLineVatAccountNumberReclaimable(Variant("4660"));
  ASSERT_TRUE(RightClickLine(LineCell(0, col_LN_FKVSZ_AFA_VISSZA)));
  EXPECT_EQ(S(FForm.mi_LN_CHANGEFROMCURRENT->text()),
            "Az összes \"Visszaigénylehető ÁFA főkönyvi szám\" cseréje az aktuálisra");
  EXPECT_EQ(S(FForm.mi_LN_CHANGE->text()), "\"Visszaigénylehető ÁFA főkönyvi szám\" csere");
  EXPECT_TRUE(FForm.mi_LN_CHANGEFROMCURRENT->isEnabled());
  ClickMenuItem(FForm.mi_LN_CHANGEFROMCURRENT);

  EXPECT_EQ(Text(Line(kfPurchase27, 0).LineVatAccountNumberReclaimable()), "466");
  EXPECT_EQ(Text(Line(kfPurchase27, 1).LineVatAccountNumberReclaimable()), "466");
  EXPECT_EQ(Text(Line(kfPurchase27, 2).LineVatAccountNumberReclaimable()), "<null>");
  // The replacement leaves the current cell where it was.
  EXPECT_EQ(FForm.tv_INVOICELINES->currentIndex(), LineCell(0, col_LN_FKVSZ_AFA_VISSZA));
}

TEST_F(KontirWindowTest, ThePopUpOpensOnAccountColumnsOnly) {
  FocusInvoice(kfPurchase27);
  // A right click on a column that holds no account opens no menu.
  EXPECT_FALSE(RightClickLine(LineCell(0, col_LN_DESCRIPTION)));
  // the payable account of a purchase line is not editable: only the dialog's replace is offered
  ASSERT_TRUE(RightClickLine(LineCell(0, col_LN_FKVSZ_AFA_FIZETENDO)));
  EXPECT_FALSE(FForm.mi_LN_CHANGEFROMCURRENT->isEnabled());
  EXPECT_TRUE(FForm.mi_LN_CHANGE->isEnabled());
  // The menu from the last right click is hidden so it does not stay open after the test.
  FForm.gpm_INVOICELINES->hide();
}

TEST_F(KontirWindowTest, TheReplaceDialogChangesOnlyTheEqualCellsOfTheColumn) {
  FocusInvoice(kfPurchase27);
  Line(kfPurchase27, 1).SetLineVatAccountNumberReclaimable(Variant("4660"));
  std::string title, fromCaption;
  bool refused = false;
  // The handler is registered before the menu click because the dialog runs modally and the click
  // returns only after it closes.
  WhenModal([&](QWidget* ADialog) {
    title = S(ADialog->windowTitle());
    auto* from = ADialog->findChild<QLineEdit*>("FKVSZ_FROM");
    auto* to = ADialog->findChild<QLineEdit*>("FKVSZ_TO");
    ASSERT_TRUE(from && to);
    QTest::keyClicks(from, "4a66");
    auto* ok = ADialog->findChild<QPushButton*>("Ok");
    ok->click();  // the second number is missing
    refused = ADialog->isVisible();
    QTest::keyClicks(to, "4661");
    ok->click();
  });
  ASSERT_TRUE(RightClickLine(LineCell(0, col_LN_FKVSZ_AFA_VISSZA)));
  ClickMenuItem(FForm.mi_LN_CHANGE);

  EXPECT_EQ(title, "Főkönyvi szám csere");
  EXPECT_TRUE(refused);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Mindkét főkönyvi számot meg kell adni!"});
  EXPECT_EQ(Text(Line(kfPurchase27, 0).LineVatAccountNumberReclaimable()), "4661");
  EXPECT_EQ(Text(Line(kfPurchase27, 1).LineVatAccountNumberReclaimable()), "4660");
  EXPECT_EQ(Text(Line(kfPurchase27, 2).LineVatAccountNumberReclaimable()), "<null>");
  // kfPurchaseFAD keeps 466, which shows that the replacement stays within the current invoice.
  EXPECT_EQ(Text(Line(kfPurchaseFAD, 0).LineVatAccountNumberReclaimable()), "466");
}

// Calls the menu handler oe_LN_CHANGE directly. Closing the dialog with its close button shows no
// message and leaves the account as it was.
TEST_F(KontirWindowTest, ClosingTheReplaceDialogChangesNothing) {
  FocusInvoice(kfPurchase27);
  FForm.tv_INVOICELINES->setCurrentIndex(LineCell(0, col_LN_FKVSZ_AFA_VISSZA));
  bool shown = false;
  WhenModal([&](QWidget* ADialog) {
    shown = true;
    ADialog->findChild<QPushButton*>("Bezár")->click();
  });
  FForm.oe_LN_CHANGE();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Text(Line(kfPurchase27, 0).LineVatAccountNumberReclaimable()), "466");
}

// With kfSale0's payment date cleared, Ok shows a single message and the window stays open. Once a
// date is set, Ok hides the window with the result mrOk.
TEST_F(KontirWindowTest, OkClosesOnlyWhenEveryInvoiceWithDataHasAPaymentDate) {
  Invoice(kfSale0).SetPaymentDate(TDate(platform::types::NoDateValue));
  QTest::mouseClick(FForm.btn_OK, Qt::LeftButton);
  EXPECT_TRUE(FForm.isVisible());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Az importálást nem lehet folytatni, mert van olyan számla, "
                                                 "amelynek a fizetési határideje nem kitöltött!"});
  Invoice(kfSale0).SetPaymentDate(Day(2026, 12, 1));
  QTest::mouseClick(FForm.btn_OK, Qt::LeftButton);
  EXPECT_FALSE(FForm.isVisible());
  EXPECT_EQ(FForm.result(), mrOk);
}

TEST_F(KontirWindowTest, CancelClosesWithTheCloseResult) {
  QTest::mouseClick(FForm.btn_CANCEL, Qt::LeftButton);
  EXPECT_FALSE(FForm.isVisible());
  EXPECT_EQ(FForm.result(), mrClose);
}

// A second form prepared over the same list proposes the accounts again: the edited 5211 and 3119
// go back to 511 and 311.
TEST_F(KontirWindowTest, OpeningAgainProposesAnewAndDiscardsEdits) {
  Line(kfPurchase27, 0).SetLineNetAccountNumber(Variant("5211"));
  Invoice(kfSale27).SetGrossAccountNumber(Variant("3119"));
  Tfrm_KONTIR again;
  again.Prepare(FInvoices.get(), false);
  EXPECT_EQ(Text(Line(kfPurchase27, 0).LineNetAccountNumber()), "511");
  EXPECT_EQ(Text(Invoice(kfSale27).GrossAccountNumber()), "311");
}

// Execute is static and shows the window modally. The handler clicks the button whose text
// matches, and Execute returns true only for Ok. In both rounds the edited 5211 is back to 511
// afterwards.
TEST_F(KontirWindowTest, ExecuteAnswersWhetherTheWindowClosedWithOk) {
  for (const char* button : {"Ok", "Megszakít"}) {
    SCOPED_TRACE(button);
    Line(kfPurchase27, 0).SetLineNetAccountNumber(Variant("5211"));
    WhenModal([button](QWidget* AWindow) {
      for (QPushButton* candidate : AWindow->findChildren<QPushButton*>())
        if (candidate->text() == QString::fromUtf8(button)) candidate->click();
    });
    EXPECT_EQ(Tfrm_KONTIR::Execute(FInvoices.get(), true), std::string(button) == "Ok");
    EXPECT_EQ(Text(Line(kfPurchase27, 0).LineNetAccountNumber()), "511");
  }
}

// ---- the export dialog

class KontirExportTest : public testing::Test {
protected:
  // Unlike the window suite, this one registers no task dialog contents.
  static void SetUpTestSuite() {
    TestApplication();
    RegisterReaderInvoiceTypes();
  }
  void SetUp() override { SetDialogService(FDialogs); }
  void TearDown() override { SetDialogService(nullptr); }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const TqevDialogRequest& request : FDialogs->Requests()) texts.push_back(request.Text);
    return texts;
  }

  TDefaultPostingConfig FConfig;
  std::shared_ptr<TqevScriptedDialogService> FDialogs = std::make_shared<TqevScriptedDialogService>();
  std::unique_ptr<TImportInvoiceList> FInvoices = KontirInvoices();
  // A folder of its own: ctest runs every case as its own process, side by side.
  tly_test::TTempFolder FTemp{"tly_kontir_export"};
  // FFolder is initialised from FTemp, which works because FTemp is declared first.
  std::string FFolder = FTemp.Path().string();
  // The dialog is declared last, so the invoice list it is given already exists when it is built.
  Tfrm_KONTIREXPORT FDialog{FInvoices.get()};
};

// Moving between kinds that take a file name keeps the text. Moving to or from ekAllSeparated,
// which takes a folder, clears the text and relabels the field. chk_GROUPED is enabled for
// separate files and disabled for ekOnlyHeader.
TEST_F(KontirExportTest, SwitchingToAndFromSeparateFilesClearsTheName) {
  EXPECT_EQ(FDialog.ExportKind(), ekOnlyDetails);
  EXPECT_EQ(S(FDialog.windowTitle()), "Számlák exportálása Excel formátumban");
  FDialog.be_FILENAMEORPATH->setText("szamlak.xlsx");
  FDialog.SetExportKind(ekAllOneFile);
  EXPECT_EQ(S(FDialog.be_FILENAMEORPATH->text()), "szamlak.xlsx");
  FDialog.SetExportKind(ekAllSeparated);
  EXPECT_EQ(S(FDialog.be_FILENAMEORPATH->text()), "");
  EXPECT_EQ(S(FDialog.lb_FILENAMEORPATH->text()), "Exportálási könyvtár");
  EXPECT_TRUE(FDialog.chk_GROUPED->isEnabled());
  FDialog.be_FILENAMEORPATH->setText("/tmp/szamlak");
  FDialog.SetExportKind(ekOnlyHeader);
  EXPECT_EQ(S(FDialog.be_FILENAMEORPATH->text()), "");
  EXPECT_EQ(S(FDialog.lb_FILENAMEORPATH->text()), "Export fájl neve");
  EXPECT_FALSE(FDialog.chk_GROUPED->isEnabled());
}

TEST_F(KontirExportTest, ExportAsksBeforeOverwritingAndOffersToOpenTheFile) {
  // A name made only of blanks counts as missing, and just the message is shown.
  FDialog.be_FILENAMEORPATH->setText("  ");
  QTest::mouseClick(FDialog.btn_EXPORT, Qt::LeftButton);
  EXPECT_EQ(Messages(), std::vector<std::string>{"A fájl vagy könyvtár nevét meg kell adni!"});

  const std::string file = FFolder + "/szamlak.xlsx";
  FDialog.be_FILENAMEORPATH->setText(QString::fromStdString(file));
  // Answers are queued before the click, because the question is asked during the click.
  FDialogs->Answer(mrNo);  // do not open it
  QTest::mouseClick(FDialog.btn_EXPORT, Qt::LeftButton);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(Messages().back(), "Az exportálás sikeresen befejeződött!\nMegnyitja az exportált állományt?");

  // Truncating the file to zero bytes marks it, so a size of 0 afterwards proves it was not
  // rewritten.
  std::filesystem::resize_file(file, 0);
  FDialogs->Answer(mrNo);  // keep the file
  QTest::mouseClick(FDialog.btn_EXPORT, Qt::LeftButton);
  EXPECT_EQ(Messages().back(), "A fájls \"" + file + "\" létezik! Felülírja?");
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
  // The overwrite question used up the one queued answer.
  EXPECT_EQ(FDialogs->PendingAnswerCount(), 0);
}

// The folder does not exist yet, so the export writes one file per invoice, named by its number,
// and asks nothing. After S-27.xlsx is removed the folder is still not empty, so the second export
// asks first; answering No leaves S-27.xlsx unwritten.
TEST_F(KontirExportTest, SeparateFilesGoIntoAFolderAfterAskingWhenItIsNotEmpty) {
  FDialog.SetExportKind(ekAllSeparated);
  const std::string folder = FFolder + "/uj";
  FDialog.be_FILENAMEORPATH->setText(QString::fromStdString(folder));
  QTest::mouseClick(FDialog.btn_EXPORT, Qt::LeftButton);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Az exportálás sikeresen befejeződött!"});
  EXPECT_TRUE(std::filesystem::exists(folder + "/S-27.xlsx"));

  std::filesystem::remove(folder + "/S-27.xlsx");
  FDialogs->Answer(mrNo);
  QTest::mouseClick(FDialog.btn_EXPORT, Qt::LeftButton);
  EXPECT_EQ(Messages().back(), "A megadott könyvtár \"" + folder +
                                   "\" nem üres. Biztos, hogy ide szeretné menteni az állományokat?");
  EXPECT_FALSE(std::filesystem::exists(folder + "/S-27.xlsx"));
}

}  // namespace
