// The main window's first half: the page flow, the query page, the firm actions and the invoice file road,
// on a database of the test's own folder, with scripted message dialogs and a hand-drained main-thread
// queue.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <memory>

#include "app_test_support.h"
#include "common.appconfig.h"
#include "common.dbconfig.h"
#include "common.feladas.h"
#include "dmmain.h"
#include "frmmain.h"
#include "noi.reader.invoice.h"
#include "platform.secret.protect.h"
#include "platform.threading.manualqueue.h"
#include "qev.core.dialogs.h"
#include "qev.serialization.helper.h"
#include "qevvcl.devexpress.dateedit.h"
#include "test_files.h"

using platform::sqlite::TDataSet;
using platform::types::EncodeDate;
using platform::types::NoDateValue;

namespace {

// The window with its protected parts open to the tests and a scripted firm dialog.
class TTestMain : public Tfrm_MAIN {
public:
  using Tfrm_MAIN::CreateSelectedInvoices;
  using Tfrm_MAIN::FInvoices;
  using Tfrm_MAIN::FPreloadErrors;
  using Tfrm_MAIN::FPreloadParams;
  using Tfrm_MAIN::ReadPreloadParams;
  using Tfrm_MAIN::SelectedFirmId;
  using Tfrm_MAIN::SelectFirm;
  using Tfrm_MAIN::SetDefaultPeriod;
  using Tfrm_MAIN::UpdateWizardButtons;

  // Answers the firm dialog: fills the row in edit and says whether it saved.
  std::function<bool(TDataSet&)> FirmDialog;
  // Counts every call, including those made while FirmDialog is empty.
  int FirmDialogCount = 0;

  // Page changes that only record the pages, so no task starts.
  void RecordPagesOnly(std::vector<TqevWizardControlPage*>& APages) {
    // APages is captured by reference, so the caller's vector has to outlive any page change that
    // runs this handler.
    wc_MAIN->OnPageChanged = [this, &APages] {
      UpdateWizardButtons();
      APages.push_back(GetActivePage());
    };
  }

protected:
  // Stands in place of the real dialog and receives the firms table in the state the window left
  // it; with no FirmDialog set, it answers as a cancelled dialog.
  bool ExecuteFirmDialog() override {
    ++FirmDialogCount;
    return FirmDialog ? FirmDialog(dm_MAIN->tbl_FIRMS) : false;
  }
};

// A fixed today of 2024-03-31, so the default period is February 2024, which ends on the 29th.
platform::types::TDateTime FixedNow() {
  return EncodeDate(2024, 3, 31);
}

class MainWindow : public ::testing::Test {
protected:
  // The data module is created last, once the config, database name, key folder, dialog service,
  // queue and clock are all set.
  void SetUp() override {
    tly_app_test::StartedProgram();
    InitializeAppConfig(folder.File("data"));
    InitializeDBConfig();
    DBConfig->SetDBName(folder.File("tly.db"));
    InitializeFeladasConfig();
    platform::secret::SetKeyFolder(folder.File("data/TLY"));
    dialogs = std::make_shared<TqevScriptedDialogService>();
    SetDialogService(dialogs);
    platform::threading::SetMainThreadQueue(queue);
    platform::types::SetClock(FixedNow);
    dm = std::make_unique<Tdm_MAIN>();
  }
  void TearDown() override {
    // The window is released before the data module it was opened on; the global hooks are reset
    // after that so the next test starts without them.
    window.reset();
    dm.reset();
    platform::types::SetClock(nullptr);
    platform::threading::SetMainThreadQueue(nullptr);
    SetDialogService(nullptr);
    // Cleared because the InvoiceFile tests set an input file.
    AppConfig->SetInputFileName("");
  }

  // Tests that need firms visible at creation add them before calling this.
  TTestMain& Open() {
    window = std::make_unique<TTestMain>();
    return *window;
  }

  // A firm with complete credentials, committed as the firm dialog commits it.
  std::int64_t AddFirm(const std::string& AName, const std::string& ATaxNumber, bool AMain = false) {
    TDataSet& firms = dm->tbl_FIRMS;
    firms.Append();
    FillFirm(firms, AName, ATaxNumber);
    firms.FieldByName("FIRM_MAIN").SetAsBoolean(AMain);
    firms.Post();
    dm->tr_WRITE.Commit();
    // The key is read from the row just posted.
    return firms.FieldByName("FIRM_ID").AsInteger();
  }
  // Credentials are built from the name, e.g. Beta gives user-Beta, so a test can tell whose row
  // was read.
  static void FillFirm(TDataSet& AFirms, const std::string& AName, const std::string& ATaxNumber) {
    AFirms.FieldByName("FIRM_NAME").SetAsString(AName);
    AFirms.FieldByName("FIRM_TAXNUMBER").SetAsString(ATaxNumber);
    AFirms.FieldByName("NOI_USER").SetAsString("user-" + AName);
    AFirms.FieldByName("NOI_PASSWORD").SetAsString("pw-" + AName);
    AFirms.FieldByName("NOI_SIGNKEY").SetAsString("sign-" + AName);
    AFirms.FieldByName("NOI_EXCHANGEKEY").SetAsString("exch-" + AName);
  }

  // The firms as the database holds them, read by a query of their own.
  std::vector<std::string> StoredFirms() const {
    std::vector<std::string> firms;
    // A separate query, so the result shows the committed rows whatever the firms table's cursor
    // is doing; a primary firm reads as e.g. "Alfa main".
    auto rows = dm->fc_MAIN.ExecSQLResult("SELECT FIRM_NAME, FIRM_MAIN FROM FIRM ORDER BY FIRM_NAME", {}, {});
    for (rows->First(); !rows->Eof(); rows->Next())
      firms.push_back(rows->FieldByName("FIRM_NAME").AsString() +
                      (rows->FieldByName("FIRM_MAIN").AsInteger() ? " main" : ""));
    return firms;
  }

  std::vector<std::string> DialogTexts() const {
    std::vector<std::string> texts;
    // The texts of every dialog requested so far, in order.
    for (const TqevDialogRequest& request : dialogs->Requests()) texts.push_back(request.Text);
    return texts;
  }

  tly_test::TTempFolder folder{"tly_main"};
  std::shared_ptr<TqevScriptedDialogService> dialogs;
  // Posted work runs only when a test calls Drain.
  std::shared_ptr<platform::threading::ManualMainThreadQueue> queue =
      std::make_shared<platform::threading::ManualMainThreadQueue>();
  std::unique_ptr<Tdm_MAIN> dm;
  std::unique_ptr<TTestMain> window;
};

TEST_F(MainWindow, ButtonMasksByPage) {
  TTestMain& w = Open();
  // Allows every page change, so the page rules tested below do not stop this walk through all the
  // pages.
  w.wc_MAIN->OnPageChanging = [](TqevWizardControlPage*, bool& AAllow) { AAllow = true; };
  std::vector<TqevWizardControlPage*> pages;
  w.RecordPagesOnly(pages);
  // Joins the numeric values of the visible button kinds, in ascending order: "01" means kinds 0
  // and 1 are shown, "04" kinds 0 and 4.
  auto shown = [&] {
    std::string kinds;
    for (int kind = wcbkBack; kind <= wcbkFinish; ++kind)
      if (!w.wc_MAIN->Button(kind)->isHidden()) kinds += std::to_string(kind);
    return kinds;
  };
  EXPECT_EQ(shown(), "1");  // the welcome page when the window opens
  const struct {
    TqevWizardControlPage* Page;
    const char* Buttons;
  } cases[] = {{w.wcp_PRELOADSET, "01"}, {w.wcp_PRELOAD, "2"}, {w.wcp_IMPORT, "2"},  {w.wcp_CONVERTSET, "01"},
               {w.wcp_CONVERT, "2"},     {w.wcp_ERRORS, "04"}, {w.wcp_FINISH, "04"}, {w.wcp_WELCOME, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Page->Title().toStdString());
    ASSERT_TRUE(w.wc_MAIN->SetActivePage(c.Page));
    EXPECT_EQ(shown(), c.Buttons);
    EXPECT_EQ(w.wc_MAIN->TitleLabel()->text(), c.Page->Title());
  }
}

TEST_F(MainWindow, PageChangeRules) {
  TTestMain& w = Open();
  std::vector<TqevWizardControlPage*> pages;
  w.RecordPagesOnly(pages);

  // No firm: the parameters page stays closed, silently.
  EXPECT_FALSE(w.wc_MAIN->SetActivePage(w.wcp_PRELOADSET));
  EXPECT_TRUE(dialogs->Requests().empty());

  AddFirm("Alfa", "12345678-1-12", true);
  ASSERT_TRUE(w.wc_MAIN->SetActivePage(w.wcp_PRELOADSET));

  // No firm chosen and no period: every missing item is listed under the caption of the parameters.
  w.SelectFirm(std::nullopt);
  w.de_KEZDETE->SetDate(NoDateValue);
  EXPECT_FALSE(w.wc_MAIN->SetActivePage(w.wcp_PRELOAD));
  ASSERT_EQ(dialogs->Requests().size(), 1u);
  // Copied because later dialogs add to the request list.
  const TqevDialogRequest refused = dialogs->Requests()[0];
  EXPECT_EQ(refused.Caption, "Hiba a paraméterekben");
  // An rfind starting at position 0 returns 0 only when the text begins with the given prefix.
  EXPECT_EQ(
      refused.Text.rfind("A művelet nem folytatódhat, mert hiányosak vagy rosszak az adatok!\r\n\r\n", 0),
      0u);
  EXPECT_NE(refused.Text.find("Nem adta meg az időszak kezdetét!"), std::string::npos);
  EXPECT_NE(refused.Text.find("Nem választott céget"), std::string::npos);
  EXPECT_EQ(w.wc_MAIN->ActivePage(), w.wcp_PRELOADSET);

  w.SelectFirm(dm->tbl_FIRMS.FieldByName("FIRM_ID").AsInteger());
  w.SetDefaultPeriod();
  EXPECT_TRUE(w.wc_MAIN->SetActivePage(w.wcp_PRELOAD));
  // Still one request: a change that passes adds no dialog.
  EXPECT_EQ(dialogs->Requests().size(), 1u);

  // Nothing selected in the preview: no download.
  EXPECT_FALSE(w.wc_MAIN->SetActivePage(w.wcp_IMPORT));
  ASSERT_EQ(dialogs->Requests().size(), 2u);
  EXPECT_EQ(dialogs->Requests()[1].Caption, "Hiba");
  EXPECT_EQ(dialogs->Requests()[1].Text, "A művelet nem folytatódhat, mert nem választott ki számlát!");
  // A refused step leaves no invoice list behind.
  EXPECT_EQ(w.FInvoices, nullptr);

  // The other pages have no rule of their own here.
  for (TqevWizardControlPage* page : {w.wcp_CONVERTSET, w.wcp_ERRORS, w.wcp_FINISH, w.wcp_WELCOME})
    EXPECT_TRUE(w.wc_MAIN->SetActivePage(page));
  // Only the changes that succeeded are recorded, so the refused IMPORT step is absent, as are the
  // earlier refusals.
  EXPECT_EQ(pages, (std::vector<TqevWizardControlPage*>{w.wcp_PRELOADSET, w.wcp_PRELOAD, w.wcp_CONVERTSET,
                                                        w.wcp_ERRORS, w.wcp_FINISH, w.wcp_WELCOME}));
}

TEST_F(MainWindow, BackFromTheLastPagesLeadsToTheParameters) {
  AddFirm("Alfa", "12345678-1-12", true);
  TTestMain& w = Open();
  std::vector<TqevWizardControlPage*> pages;
  w.RecordPagesOnly(pages);
  // From each of these pages Back goes to the parameters page rather than to the page before it.
  for (TqevWizardControlPage* page : {w.wcp_FINISH, w.wcp_ERRORS, w.wcp_CONVERTSET}) {
    SCOPED_TRACE(page->Title().toStdString());
    ASSERT_TRUE(w.wc_MAIN->SetActivePage(page));
    w.wc_MAIN->ClickButton(wcbkBack);
    EXPECT_EQ(w.wc_MAIN->ActivePage(), w.wcp_PRELOADSET);
  }
  // Elsewhere Back is the wizard's own step.
  w.wc_MAIN->OnPageChanging = [](TqevWizardControlPage*, bool& AAllow) { AAllow = true; };
  ASSERT_TRUE(w.wc_MAIN->SetActivePage(w.wcp_IMPORT));
  w.wc_MAIN->ClickButton(wcbkBack);
  EXPECT_EQ(w.wc_MAIN->ActivePage(), w.wcp_PRELOAD);
}

// Dates before 2020-07-01 get one warning, dates up to 2020-12-31 get the other, and from
// 2021-01-01 or with no date the label is empty and hidden.
TEST_F(MainWindow, DateInfoFollowsTheStartDate) {
  TTestMain& w = Open();
  const struct {
    double Start;
    const char* Text;
  } cases[] = {
      {EncodeDate(2020, 6, 30),
       "FIGYELEM! 2020.07.01. előtti számlák esetén csak a 100e Ft ÁFA TARTALMÚ számlák kerülnek "
       "lekérdezésre!"},
      {EncodeDate(2020, 7, 1),
       "FIGYELEM! 2021.01.01. előtti számlák esetén csak a BELFÖLDI ADÓALANYOK számlái kerülnek "
       "lekérdezésre!"},
      {EncodeDate(2020, 12, 31),
       "FIGYELEM! 2021.01.01. előtti számlák esetén csak a BELFÖLDI ADÓALANYOK számlái kerülnek "
       "lekérdezésre!"},
      {EncodeDate(2021, 1, 1), ""},
      {EncodeDate(2019, 1, 1),
       "FIGYELEM! 2020.07.01. előtti számlák esetén csak a 100e Ft ÁFA TARTALMÚ számlák kerülnek "
       "lekérdezésre!"},
      {NoDateValue, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Start);
    // The user's change of the start date shows the text at once.
    w.de_KEZDETE->SetDate(c.Start);
    EXPECT_EQ(w.lb_DATEINFO->text().toStdString(), c.Text);
    // The label is hidden exactly when the expected text is empty.
    EXPECT_EQ(w.lb_DATEINFO->isHidden(), *c.Text == '\0');
  }
}

TEST_F(MainWindow, CreationChoosesTheDefaultsAndTheOnlyFirm) {
  const std::int64_t alfa = AddFirm("Alfa", "12345678-1-12", true);
  TTestMain& w = Open();
  // The clock says 2024-03-31: the month before it.
  EXPECT_EQ(double(w.de_KEZDETE->Date()), double(EncodeDate(2024, 2, 1)));
  EXPECT_EQ(double(w.de_VEGE->Date()), double(EncodeDate(2024, 2, 29)));
  // The date type opens on index 1, and no invoice type is chosen until the parameters page is
  // entered.
  EXPECT_EQ(w.cb_DATETYPE->currentIndex(), 1);
  EXPECT_EQ(w.cb_SZAMLATIPUS->currentIndex(), -1);
  // The only firm is chosen by itself, which also enables editing and deleting it.
  EXPECT_EQ(w.SelectedFirmId(), alfa);
  EXPECT_EQ(w.cb_FIRM->currentText().toStdString(), "Alfa (12345678-1-12)");
  EXPECT_TRUE(w.a_FIRM_EDIT->isEnabled() && w.a_FIRM_DELETE->isEnabled());
  EXPECT_EQ(w.wc_MAIN->ActivePage(), w.wcp_WELCOME);
  EXPECT_TRUE(w.lb_WELCOME->text().startsWith(QString::fromUtf8("Üdvözlöm az Tallyra alkalmazásban!\n\n")));

  // Entering the parameters page chooses the outbound invoices when nothing is chosen.
  w.wc_MAIN->ClickButton(wcbkNext);
  EXPECT_EQ(w.wc_MAIN->ActivePage(), w.wcp_PRELOADSET);
  EXPECT_EQ(w.cb_SZAMLATIPUS->currentIndex(), 0);
}

TEST_F(MainWindow, TwoFirmsLeaveTheChoiceToTheUser) {
  AddFirm("Alfa", "12345678-1-12", true);
  AddFirm("Beta", "87654321-2-42");
  TTestMain& w = Open();
  EXPECT_EQ(w.cb_FIRM->count(), 2);
  EXPECT_EQ(w.SelectedFirmId(), std::nullopt);
  // With two firms none is chosen, so both firm actions stay disabled.
  EXPECT_FALSE(w.a_FIRM_EDIT->isEnabled() || w.a_FIRM_DELETE->isEnabled());
}

TEST_F(MainWindow, DefaultPeriodIsTheMonthBeforeToday) {
  TTestMain& w = Open();
  const struct {
    double Today;
    double Begin, End;
  } cases[] = {{EncodeDate(2024, 1, 10), EncodeDate(2023, 12, 1), EncodeDate(2023, 12, 31)},
               {EncodeDate(2023, 3, 31), EncodeDate(2023, 2, 1), EncodeDate(2023, 2, 28)},
               {EncodeDate(2024, 12, 1), EncodeDate(2024, 11, 1), EncodeDate(2024, 11, 30)}};
  // Static because the clock hook is given a lambda with no captures, which can only read a
  // variable that lives outside it.
  static double today;
  platform::types::SetClock([] { return platform::types::TDateTime(today); });
  // The cases cover a year boundary (January 10, 2024 gives December 2023), a non-leap February
  // ending on the 28th, and a plain month.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Today);
    today = c.Today;
    w.SetDefaultPeriod();
    EXPECT_EQ(double(w.de_KEZDETE->Date()), c.Begin);
    EXPECT_EQ(double(w.de_VEGE->Date()), c.End);
  }
}

TEST_F(MainWindow, ReadPreloadParamsTakesTheChosenFirmsRowAndThePage) {
  AddFirm("Alfa", "12345678-1-12", true);
  const std::int64_t beta = AddFirm("Beta", "87654321-2-42");
  // Beta is made exempt and given a group tax number, so the result can be told apart from Alfa's
  // row.
  dm->tbl_FIRMS.Locate("FIRM_ID", {platform::sqlite::TValue(beta)});
  dm->tbl_FIRMS.Edit();
  dm->tbl_FIRMS.FieldByName("FIRM_ALANYIMENTES").SetAsBoolean(true);
  dm->tbl_FIRMS.FieldByName("FIRM_GROUPTAXNUMBER").SetAsString("17777777-5-44");
  dm->tbl_FIRMS.Post();
  dm->tr_WRITE.Commit();
  TTestMain& w = Open();
  w.SelectFirm(beta);
  // Index 1 of the invoice type combo is read back as idInBound below.
  w.cb_SZAMLATIPUS->setCurrentIndex(1);
  w.de_KEZDETE->SetDate(EncodeDate(2024, 1, 1));
  // An empty end date is carried through as NoDateValue; this call does not check it.
  w.de_VEGE->SetDate(NoDateValue);
  // The table's current row is elsewhere: the chosen firm is found by its key.
  dm->tbl_FIRMS.First();
  w.ReadPreloadParams();
  const TPreloadParams& p = w.FPreloadParams;
  EXPECT_EQ(p.FirmName, "Beta");
  EXPECT_EQ(p.FirmTaxNumber, "87654321-2-42");
  EXPECT_TRUE(p.AlanyiMentes);
  EXPECT_EQ(p.Direction, idInBound);
  EXPECT_EQ(double(p.BeginDate), double(EncodeDate(2024, 1, 1)));
  EXPECT_EQ(double(p.EndDate), NoDateValue);
  // Taken from the group tax number, not the firm's own, and cut to its first eight characters:
  // 17777777-5-44 gives 17777777.
  EXPECT_EQ(p.RestParams.UserTAXNumber, "17777777");
  EXPECT_EQ(p.RestParams.UserName, "user-Beta");
  EXPECT_EQ(p.RestParams.UserPassword, "pw-Beta");
  EXPECT_EQ(p.RestParams.UserSignKey, "sign-Beta");
  EXPECT_EQ(p.RestParams.UserExchangeKey, "exch-Beta");

  // Without a firm the firm's part is cleared; a firm deleted elsewhere is missed after one refresh.
  w.SelectFirm(std::nullopt);
  w.ReadPreloadParams();
  EXPECT_EQ(w.FPreloadParams.FirmName, "");
  EXPECT_EQ(w.FPreloadParams.RestParams.UserName, "");
  EXPECT_EQ(w.FPreloadParams.Direction, idInBound);
}

TEST_F(MainWindow, NextOnTheWelcomePageWithoutFirmsAsksForTheOwnFirm) {
  TTestMain& w = Open();
  std::vector<TqevWizardControlPage*> pages;
  w.RecordPagesOnly(pages);

  // Cancelled: the reason, and the wizard stays.
  w.wc_MAIN->ClickButton(wcbkNext);
  EXPECT_EQ(w.FirmDialogCount, 1);
  EXPECT_EQ(DialogTexts(),
            std::vector<std::string>{
                "A továbblépés nem lehetséges, mert nem hozta létre a program felhasználó céget!"});
  EXPECT_EQ(w.wc_MAIN->ActivePage(), w.wcp_WELCOME);
  EXPECT_TRUE(dm->tbl_FIRMS.IsEmpty());
  EXPECT_EQ(dm->tbl_FIRMS.State(), platform::sqlite::TDataSetState::dsBrowse);

  // Saved: the new firm is the primary one, chosen, and the wizard goes on.
  w.FirmDialog = [&](TDataSet& AFirms) {
    // The new row arrives already marked as primary, because no firm exists yet.
    EXPECT_TRUE(AFirms.FieldByName("FIRM_MAIN").AsBoolean());
    FillFirm(AFirms, "Saját", "11111111-2-13");
    AFirms.Post();
    dm->tr_WRITE.Commit();
    return true;
  };
  w.wc_MAIN->ClickButton(wcbkNext);
  EXPECT_EQ(w.FirmDialogCount, 2);
  // Still only the earlier message: a saved firm adds none.
  EXPECT_EQ(dialogs->Requests().size(), 1u);
  EXPECT_EQ(w.wc_MAIN->ActivePage(), w.wcp_PRELOADSET);
  EXPECT_EQ(w.cb_FIRM->currentText().toStdString(), "Saját (11111111-2-13)");
  EXPECT_TRUE(w.a_FIRM_EDIT->isEnabled());
  EXPECT_EQ(StoredFirms(), (std::vector<std::string>{"Saját main"}));

  // With a firm, Next only steps.
  w.wc_MAIN->SetActivePage(w.wcp_WELCOME);
  w.wc_MAIN->ClickButton(wcbkNext);
  EXPECT_EQ(w.FirmDialogCount, 2);
}

TEST_F(MainWindow, FirmDeletion) {
  const std::int64_t own = AddFirm("Alfa", "12345678-1-12", true);
  const std::int64_t other = AddFirm("Beta", "87654321-2-42");
  TTestMain& w = Open();

  // The primary firm is refused without a question.
  w.SelectFirm(own);
  // The primary firm is refused at once, with no confirmation asked.
  w.oe_FIRM_DELETE();
  EXPECT_EQ(DialogTexts(), std::vector<std::string>{"Az elsődleges céget nem lehet törölni!"});
  EXPECT_EQ(StoredFirms(), (std::vector<std::string>{"Alfa main", "Beta"}));

  // Another firm: No keeps it, Yes deletes it and the list follows.
  w.SelectFirm(other);
  // Scripts the answer to the next confirmation.
  dialogs->Answer(mrNo);
  w.oe_FIRM_DELETE();
  EXPECT_EQ(dialogs->Requests().back().Text, "Valóban törölni akarja a céget?");
  EXPECT_EQ(dialogs->Requests().back().DlgType, mtConfirmation);
  EXPECT_EQ(StoredFirms(), (std::vector<std::string>{"Alfa main", "Beta"}));
  dialogs->Answer(mrYes);
  w.oe_FIRM_DELETE();
  EXPECT_EQ(StoredFirms(), (std::vector<std::string>{"Alfa main"}));
  EXPECT_EQ(dm->tbl_FIRMS.RecordCount(), 1);
  EXPECT_EQ(w.cb_FIRM->count(), 1);
  // After a deletion no firm is chosen, even though only one remains.
  EXPECT_EQ(w.SelectedFirmId(), std::nullopt);
  EXPECT_FALSE(w.a_FIRM_DELETE->isEnabled());
}

TEST_F(MainWindow, FirmInsertAndEditThroughTheDialog) {
  AddFirm("Alfa", "12345678-1-12", true);
  TTestMain& w = Open();
  w.FirmDialog = [&](TDataSet& AFirms) {
    FillFirm(AFirms, "Gamma", "22222222-2-22");
    AFirms.Post();
    dm->tr_WRITE.Commit();
    return true;
  };
  // Another firm is already primary, so the inserted one is not, and it becomes the chosen firm.
  w.oe_FIRM_INSERT();
  EXPECT_EQ(w.cb_FIRM->currentText().toStdString(), "Gamma (22222222-2-22)");
  EXPECT_FALSE(dm->tbl_FIRMS.FieldByName("FIRM_MAIN").AsBoolean());

  // Edit opens on the chosen firm's row even when the table stands elsewhere; a dialog that leaves
  // the row in edit is cancelled.
  dm->tbl_FIRMS.First();
  std::string edited;
  w.FirmDialog = [&](TDataSet& AFirms) {
    edited = AFirms.FieldByName("FIRM_NAME").AsString();
    AFirms.FieldByName("FIRM_NAME").SetAsString("changed");
    // Returning false with the row still in edit makes the window cancel it, so the name change is
    // not kept.
    return false;
  };
  w.oe_FIRM_EDIT();
  EXPECT_EQ(edited, "Gamma");
  EXPECT_EQ(dm->tbl_FIRMS.State(), platform::sqlite::TDataSetState::dsBrowse);
  EXPECT_EQ(w.cb_FIRM->currentText().toStdString(), "Gamma (22222222-2-22)");
}

class InvoiceFile : public MainWindow {
protected:
  // Alfa chosen with the default period, so the parameters pass their check.
  TTestMain& OpenOnParameters() {
    AddFirm("Alfa", "12345678-1-12", true);
    TTestMain& w = Open();
    // EXPECT rather than ASSERT, because the helper returns a reference.
    EXPECT_TRUE(w.wc_MAIN->SetActivePage(w.wcp_PRELOADSET));
    return w;
  }
  // Enters the preview page; the queued jump then runs with page changes that only record.
  std::vector<TqevWizardControlPage*> EnterPreview(TTestMain& w) {
    std::vector<TqevWizardControlPage*> pages;
    EXPECT_TRUE(w.wc_MAIN->SetActivePage(w.wcp_PRELOAD));
    // The recording handler is installed only after the preview is entered, so it records only the
    // changes made by the drained, queued work.
    w.RecordPagesOnly(pages);
    queue->Drain();
    return pages;
  }
};

TEST_F(InvoiceFile, TheFilesInvoicesGoStraightToTheConversionSettings) {
  const std::string file = folder.File("invoices.json");
  {
    TImportInvoiceList invoices;
    for (const char* number : {"SZ-1", "SZ-2"}) {
      auto* invoice = new TImportInvoice();
      invoice->SetInvoiceNumber(number);
      auto* line = new TImportInvoiceLine(invoice);
      line->SetLineDescription(std::string("line of ") + number);
      line->SetLineNetAmount(Currency(100));
      invoice->Lines()->Add(line);
      invoices.Add(invoice);
    }
    // Only the second invoice's line gets an account, to show that reading the file drops it.
    invoices[1]->Lines()->operator[](0)->SetLineNetAccountNumber(Variant(std::string("466")));
    JSonSerializeToFile(&invoices, true, file, true);
  }
  TTestMain& w = OpenOnParameters();
  // Set after the window opens and before the preview is entered, which is when the file is read.
  AppConfig->SetInputFileName(file);
  // The only change recorded is to the conversion settings, so the import page is never entered.
  EXPECT_EQ(EnterPreview(w), std::vector<TqevWizardControlPage*>{w.wcp_CONVERTSET});
  EXPECT_EQ(w.wc_MAIN->ActivePage(), w.wcp_CONVERTSET);
  ASSERT_NE(w.FInvoices, nullptr);
  ASSERT_EQ(w.FInvoices->Count(), 2);
  for (int i = 0; i < 2; ++i) {
    TImportInvoice* invoice = (*w.FInvoices)[i];
    ASSERT_EQ(invoice->Lines()->Count(), 1);
    TImportInvoiceLine* line = (*invoice->Lines())[0];
    EXPECT_EQ(line->LineDescription(), "line of " + invoice->InvoiceNumber());
    // The back-reference: the posting text reads the invoice's currency.
    EXPECT_NO_THROW(line->GetKontirStr());
    // The file holds no account: each is Null, as a new line's, also where one was set when written.
    EXPECT_TRUE(line->LineNetAccountNumber().IsNull());
    EXPECT_TRUE(line->LineVatAccountNumberPayable().IsNull());
    EXPECT_TRUE(line->LineVatAccountNumberReclaimable().IsNull());
    EXPECT_TRUE(line->LineVatAccountNumberReverse().IsNull());
  }
}

TEST_F(InvoiceFile, AFileWithoutInvoicesIsAnErrorNamingIt) {
  const std::string missing = folder.File("missing.json");
  const std::string empty = folder.File("empty.json");
  const std::string other = folder.File("other.json");
  tly_test::WriteFileBytes(empty, "[]");
  {
    TImportInvoicePartner partner;
    JSonSerializeToFile(&partner, true, other, true);
  }
  TTestMain& w = OpenOnParameters();
  // Three failures: a file that does not exist, an empty array, and the JSON of a single partner
  // rather than a list.
  for (const std::string& file : {missing, empty, other}) {
    SCOPED_TRACE(file);
    // Each earlier pass ended on the errors page, so the parameters page is entered again first.
    if (w.wc_MAIN->ActivePage() != w.wcp_PRELOADSET) {
      ASSERT_TRUE(w.wc_MAIN->SetActivePage(w.wcp_PRELOADSET));
    }
    AppConfig->SetInputFileName(file);
    // Cleared so that each file's error is counted on its own.
    w.FPreloadErrors.clear();
    EnterPreview(w);
    EXPECT_EQ(w.wc_MAIN->ActivePage(), w.wcp_ERRORS);
    ASSERT_EQ(w.FPreloadErrors.size(), 1u);
    // ResultCode is a variant, converted to text for the comparison.
    EXPECT_EQ(VarToStr(w.FPreloadErrors[0].ResultCode), "App. Exception");
    EXPECT_NE(w.FPreloadErrors[0].Message.find(file), std::string::npos) << w.FPreloadErrors[0].Message;
    EXPECT_EQ(w.FInvoices, nullptr);
    // Restores the window's own handler, so the next pass's entry into the preview queues its jump
    // again rather than only recording it.
    w.wc_MAIN->OnPageChanged = [&w] { w.wc_MAINPageChanged(); };
  }
}

}  // namespace
