// The main window's second half: from an invoice file through the account assignment and the conversion
// settings to every output format, the errors and finish pages, the error list export, the exception
// handler and what runs after the first show. The main-thread queue is Qt's, as in the program.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <filesystem>

#include "app_shell_fixture.h"
#include "common.tly.h"
#include "converter.frames.h"
#include "converter.tensoft.frame.h"
#include "converter.tensoft.params.h"
#include "frmkontir.h"
#include "frmmain.h"
#include "frmversionhistory.h"
#include "platform.sqlite.errors.h"
#include "platform.ui.mainthread.h"
#include "python_oracle.h"
#include "qev.serialization.helper.h"
#include "qevvcl.devexpress.dateedit.h"
#include "sample_invoices.h"
#include "tensoft_tables_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::types::EncodeDate;

// Exposes the protected members of Tfrm_MAIN to the tests, and replaces RestartProgram so that it
// only counts calls.
class TConvertMain : public Tfrm_MAIN {
public:
  // The test program's own arguments are not the window's.
  TConvertMain() : Tfrm_MAIN({}, nullptr) {}
  using Tfrm_MAIN::CanEnterConvertPage;
  using Tfrm_MAIN::FConverterSettings;
  using Tfrm_MAIN::FConverterSettingsFrame;
  using Tfrm_MAIN::FInvoices;
  using Tfrm_MAIN::FPreloadErrors;
  using Tfrm_MAIN::FPreloadParams;
  using Tfrm_MAIN::FWarnings;
  using Tfrm_MAIN::GetSelectedConverterCode;
  using Tfrm_MAIN::ShowErrors;
  using Tfrm_MAIN::ShowFinish;
  using Tfrm_MAIN::ShowWarnings;

  // Incremented by each RestartProgram call; the version history test expects it to stay 0.
  int Restarts = 0;

protected:
  void RestartProgram() override { ++Restarts; }
};

class MainConvert : public tly_app_test::AppShell {
protected:
  // The main-thread queue is installed before any window exists, because page jumps requested
  // during a page change are posted to it. The converter setting frames are registered and one
  // main firm is added before a window opens. Both output settings point into the test folder.
  void SetUp() override {
    AppShell::SetUp();
    platform::ui::InstallMainThreadQueue();
    RegisterConverterSettingFrames();
    RegisterTenSoftConverterSettingFrame();
    StartDataModule();
    AddFirm();
    AppConfig->SetCommonOutputPath(folder.File("out"));
    AppConfig->SetTenSoftOutPath(folder.File("tensoft"));
  }
  void TearDown() override {
    // The window is destroyed before the base teardown. The input file setting is cleared so that
    // the next test's window does not load it.
    window.reset();
    AppConfig->SetInputFileName("");
    AppShell::TearDown();
  }

  // The tax number 12345678-1-12 is the one the proposed target names expect.
  void AddFirm() {
    auto& firms = dm->tbl_FIRMS;
    firms.Append();
    firms.FieldByName("FIRM_NAME").SetAsString("Alfa Kft.");
    firms.FieldByName("FIRM_TAXNUMBER").SetAsString("12345678-1-12");
    firms.FieldByName("FIRM_MAIN").SetAsBoolean(true);
    firms.FieldByName("NOI_USER").SetAsString("alfauser");
    firms.FieldByName("NOI_PASSWORD").SetAsString("pw");
    firms.FieldByName("NOI_SIGNKEY").SetAsString("sign");
    firms.FieldByName("NOI_EXCHANGEKEY").SetAsString("exch");
    firms.Post();
    dm->tr_WRITE.Commit();
  }

  // Two outbound invoices of January 2024, written as the invoice file of the command line.
  std::string WriteInvoiceFile() {
    TImportInvoiceList invoices;
    TImportInvoice& a = tly_test::NewInvoice(invoices, "2024/000001", idOutbound, tly_test::Day(2024, 1, 5),
                                             tly_test::Day(2024, 1, 4), tly_test::Day(2024, 1, 20));
    tly_test::FillAlfa(*a.Customer());
    tly_test::AddLine(a, "Szoftver licenc", 27, "10000", "2700", "10000", "2700");
    tly_test::AddLine(a, "Könyv", 5, "2000", "100", "2000", "100");
    // Summing after the lines are added makes each invoice's totals match its lines.
    tly_test::SumLines(a);
    TImportInvoice& b = tly_test::NewInvoice(invoices, "2024/000002", idOutbound, tly_test::Day(2024, 1, 9),
                                             tly_test::Day(2024, 1, 9), tly_test::Day(2024, 1, 24));
    tly_test::FillAlfa(*b.Customer());
    tly_test::AddLine(b, "Tanácsadás", 27, "50000", "13500", "50000", "13500");
    tly_test::SumLines(b);
    const std::string file = folder.File("invoices.json");
    JSonSerializeToFile(&invoices, true, file, true);
    return file;
  }

  // Each call replaces any earlier window. The fixed size keeps the page layout the same from run
  // to run.
  TConvertMain& Open() {
    window = std::make_unique<TConvertMain>();
    window->resize(920, 640);
    return *window;
  }

  // The parameters page with January 2024 outbound, then the invoice file road to the conversion settings,
  // the account assignment accepted (or cancelled) in its own window.
  void EnterConvertSettings(TConvertMain& w, bool AAcceptKontir = true) {
    // The page is changed only when needed, because after Back the window is already on the
    // parameters page.
    if (w.wc_MAIN->ActivePage() != w.wcp_PRELOADSET) {
      ASSERT_TRUE(w.wc_MAIN->SetActivePage(w.wcp_PRELOADSET));
    }
    w.de_KEZDETE->SetDate(EncodeDate(2024, 1, 1));
    w.de_VEGE->SetDate(EncodeDate(2024, 1, 31));
    w.cb_SZAMLATIPUS->setCurrentIndex(0);
    bool kontirShown = false;
    // The handler is set before the page change, because the account window is shown modally from
    // inside it.
    WhenModalShows([&](QWidget* modal) {
      auto* kontir = dynamic_cast<Tfrm_KONTIR*>(modal);
      ASSERT_NE(kontir, nullptr);
      kontirShown = true;
      (AAcceptKontir ? kontir->btn_OK : kontir->btn_CANCEL)->click();
    });
    ASSERT_TRUE(w.wc_MAIN->SetActivePage(w.wcp_PRELOAD));
    // Waits until the account window has been handled and no modal widget remains. On failure it
    // reports the current page, the finish text and the first message.
    ASSERT_TRUE(ProcessUntil([&] { return kontirShown && QApplication::activeModalWidget() == nullptr; }))
        << w.wc_MAIN->ActivePage()->Title().toStdString() << " " << w.lb_FINISH->text().toStdString() << " "
        << (dialogs->Requests().empty() ? "" : dialogs->Requests()[0].Text);
    // A page jump asked for from inside a page change runs from the queue.
    ProcessUntil([] { return false; }, 100);
  }

  // Selects by item data, which holds the converter code. An unknown code fails with the code in
  // the message.
  void Choose(TConvertMain& w, const std::string& ACode) {
    const int index = w.cb_SOFTWARES->findData(QString::fromStdString(ACode));
    ASSERT_GE(index, 0) << ACode;
    w.cb_SOFTWARES->setCurrentIndex(index);
  }

  // Empty while no converter settings exist, for example when no converter is chosen.
  std::string Target(TConvertMain& w) {
    return w.FConverterSettings ? w.FConverterSettings->FileNameOrPath() : "";
  }

  // Next on the conversion settings page, then the conversion task to its end.
  void Convert(TConvertMain& w) {
    // Next starts the conversion. The wait ends on either the finish page or the errors page.
    w.wc_MAIN->ClickButton(wcbkNext);
    ProcessUntil(
        [&] { return w.wc_MAIN->ActivePage() == w.wcp_FINISH || w.wc_MAIN->ActivePage() == w.wcp_ERRORS; });
  }

  // Reads the first three columns of md_ERRORS, row by row, in the shape the tests compare
  // against.
  std::vector<std::vector<std::string>> ErrorRows(TConvertMain& w) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < w.md_ERRORS->rowCount(); ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < 3; ++c) row.push_back(w.md_ERRORS->item(r, c)->text().toStdString());
      rows.push_back(row);
    }
    return rows;
  }

  std::unique_ptr<TConvertMain> window;
};

}  // namespace

// Items follow GetWriterNamesAndValues in order, with the caption as text and the code as item
// data. Index -1 gives an empty code.
TEST_F(MainConvert, CaptionAndConverterList) {
  TConvertMain& w = Open();
  EXPECT_EQ(w.windowTitle(), "Tallyra - 2024.3.0.0");
  const auto writers = TCustomConverter::GetWriterNamesAndValues();
  ASSERT_EQ(w.cb_SOFTWARES->count(), static_cast<int>(writers.size()));
  EXPECT_EQ(writers.size(), 12u);
  for (int i = 0; i < w.cb_SOFTWARES->count(); ++i) {
    EXPECT_EQ(w.cb_SOFTWARES->itemText(i).toStdString(), writers[i].Caption);
    EXPECT_EQ(w.cb_SOFTWARES->itemData(i).toString().toStdString(), writers[i].Name);
  }
  EXPECT_EQ(w.cb_SOFTWARES->currentIndex(), 0);
  EXPECT_EQ(w.GetSelectedConverterCode(), writers[0].Name);
  w.cb_SOFTWARES->setCurrentIndex(-1);
  EXPECT_EQ(w.GetSelectedConverterCode(), "");
}

// A file target is built from the output folder, the converter code, the tax number followed by V
// for outbound or S for inbound, and the period. For example, NIARACSV, outbound, for January 2024
// gives NIARACSV_12345678-1-12V_2024-01-01_2024-01-31.csv. TENTXT proposes its own output folder
// instead.
TEST_F(MainConvert, TheProposedTargetFollowsTheConverterTheFirmAndThePeriod) {
  TConvertMain& w = Open();
  w.FPreloadParams.FirmName = "Alfa Kft.";
  w.FPreloadParams.FirmTaxNumber = "12345678-1-12";
  w.FPreloadParams.BeginDate = EncodeDate(2024, 1, 1);
  w.FPreloadParams.EndDate = EncodeDate(2024, 1, 31);
  const std::string out = folder.File("out");
  struct Case {
    const char* code;
    TInvoiceDirection direction;
    std::string target;
  } cases[] = {
      {"NIARACSV", idOutbound, out + "/NIARACSV_12345678-1-12V_2024-01-01_2024-01-31.csv"},
      {"NIARACSV", idInBound, out + "/NIARACSV_12345678-1-12S_2024-01-01_2024-01-31.csv"},
      {"TENTXT", idOutbound, folder.File("tensoft")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.direction == idOutbound ? " V" : " S"));
    w.FPreloadParams.Direction = c.direction;
    // Resetting the selection to -1 first makes every Choose a real change of selection.
    w.cb_SOFTWARES->setCurrentIndex(-1);
    Choose(w, c.code);
    EXPECT_EQ(Target(w), c.target);
    ASSERT_NE(w.FConverterSettingsFrame, nullptr);
    EXPECT_EQ(w.FConverterSettingsFrame->be_FILENAMEORPATH->text().toStdString(), c.target);
    TWriterInfoRecord info;
    ASSERT_TRUE(TCustomConverter::GetWriterInfo(c.code, info));
    EXPECT_EQ(w.FConverterSettingsFrame->gr_CONVERTERPARAMS->Caption().toStdString(),
              info.Caption + " beállítások");
    // The settings frame has to be placed in ly_CONVERTERSETTINGS.
    EXPECT_EQ(w.FConverterSettingsFrame->parentWidget(), w.ly_CONVERTERSETTINGS);
  }
  // A converter whose target is a folder proposes the common output folder itself.
  for (const TWriterNamePair& writer : TCustomConverter::GetWriterNamesAndValues()) {
    TWriterInfoRecord info;
    ASSERT_TRUE(TCustomConverter::GetWriterInfo(writer.Name, info));
    // TENTXT is skipped because it proposes its own folder rather than the common one.
    if (!info.OnlyDirSelect || writer.Name == "TENTXT") continue;
    SCOPED_TRACE(writer.Name);
    Choose(w, writer.Name);
    EXPECT_EQ(Target(w), out);
    EXPECT_EQ(w.FConverterSettings->FileNameOrPathMode(), npmPath);
  }
}

// For every writer, the same window goes from the parameters page to the end of the conversion,
// each run into its own folder. Back then returns to the parameters page for the next round.
TEST_F(MainConvert, AnInvoiceFileReachesEveryFormatThroughTheConversionStep) {
  AppConfig->SetInputFileName(WriteInvoiceFile());
  TConvertMain& w = Open();
  for (const TWriterNamePair& writer : TCustomConverter::GetWriterNamesAndValues()) {
    SCOPED_TRACE(writer.Name);
    const std::string out = folder.File("out_" + writer.Name);
    // Both output settings point at this round's folder, so whatever the writer produces lands
    // where it is counted.
    fs::create_directories(out);
    AppConfig->SetCommonOutputPath(out);
    AppConfig->SetTenSoftOutPath(out);
    EnterConvertSettings(w);
    ASSERT_EQ(w.wc_MAIN->ActivePage(), w.wcp_CONVERTSET);
    ASSERT_EQ(w.FInvoices->Count(), 2);
    // The account assignment proposed the accounts the writers post to.
    EXPECT_FALSE((*(*w.FInvoices)[0]->Lines())[0]->LineNetAccountNumber().IsNull());
    if (writer.Name == "TENTXT") {
      // Ten-Soft writes into its own program folder, for a firm of its firm table.
      tly_test::MakeTable(out + "/VERZIO.DBF", {{"VERZIO", 10}}, {{"29.50"}});
      tly_test::MakeTable(out + "/TS24V.DBF", {{"VKOD", 4}, {"VADOSZAM", 11}, {"VNEV", 40}},
                          {{"01", "12345678112", "Alfa Kft."}});
      tly_test::MakeTable(out + "/TS24U.DBF", tly_test::PartnerFields, {});
    }
    Choose(w, writer.Name);
    if (auto* tensoft = dynamic_cast<TTensoftConverterParams*>(w.FConverterSettings.get()))
      tensoft->SetFirmCode("01");
    Convert(w);
    // Success, or the writer's own notes on the errors page titled as a finish: never an error.
    if (w.wc_MAIN->ActivePage() == w.wcp_FINISH)
      EXPECT_EQ(w.lb_FINISH->text().toStdString(),
                "Az adatok lekérdezése és konvertálása sikeresen megtörtént!");
    else
      EXPECT_EQ(w.wcp_ERRORS->Title().toStdString(), "BEFEJEZÉS");
    EXPECT_EQ(w.wcp_CONVERT->Title().toStdString(), "SZÁMLÁK KONVERTÁLÁSA - " + writer.Caption);
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(out))
      if (entry.file_size() > 0) written.push_back(entry.path().filename().string());
    EXPECT_FALSE(written.empty());
    EXPECT_TRUE(dialogs->Requests().empty()) << dialogs->Requests()[0].Text;
    // Back leads to the parameters for the next run.
    w.wc_MAIN->ClickButton(wcbkBack);
    ASSERT_EQ(w.wc_MAIN->ActivePage(), w.wcp_PRELOADSET);
    // Warnings are cleared so that those from one round do not carry into the next.
    w.FWarnings.clear();
  }
}

// A missing converter and then a missing target are each refused with one message. The overwrite
// question then uses two queued answers: No refuses the first call and Yes allows the second.
TEST_F(MainConvert, LeavingTheSettingsAsksForAValidTargetAndBeforeOverwriting) {
  AppConfig->SetInputFileName(WriteInvoiceFile());
  fs::create_directories(folder.File("out"));
  TConvertMain& w = Open();
  EnterConvertSettings(w);
  ASSERT_EQ(w.wc_MAIN->ActivePage(), w.wcp_CONVERTSET);

  w.cb_SOFTWARES->setCurrentIndex(-1);
  EXPECT_FALSE(w.CanEnterConvertPage());
  Choose(w, "NIARACSV");
  w.FConverterSettingsFrame->SetFileNameOrPath("");
  EXPECT_FALSE(w.CanEnterConvertPage());
  ASSERT_EQ(dialogs->Requests().size(), 2u);
  EXPECT_EQ(dialogs->Requests()[0].Text, "Nem választott kimeneti formátumot!");
  EXPECT_EQ(dialogs->Requests()[0].DlgType, mtInformation);
  EXPECT_FALSE(dialogs->Requests()[1].Text.empty());

  const std::string target = folder.File("out/letezo.csv");
  tly_test::WriteFileBytes(target, "régi");
  w.FConverterSettingsFrame->SetFileNameOrPath(target);
  // Answers are used in queue order, so the first CanEnterConvertPage call gets No and the second
  // gets Yes.
  dialogs->Answer(mrNo);
  dialogs->Answer(mrYes);
  EXPECT_FALSE(w.CanEnterConvertPage());
  EXPECT_TRUE(w.CanEnterConvertPage());
  ASSERT_EQ(dialogs->Requests().size(), 4u);
  EXPECT_EQ(dialogs->Requests()[2].Text, "A fájl \"" + target + "\" létezik!\r\nFelülírjam?");
  EXPECT_EQ(dialogs->Requests()[2].Buttons, (TMsgDlgButtons{mbYes, mbNo}));
}

// Cancelling the account window ends the run on the finish page with the text saying the user
// cancelled.
TEST_F(MainConvert, ACancelledAccountAssignmentEndsTheRun) {
  AppConfig->SetInputFileName(WriteInvoiceFile());
  TConvertMain& w = Open();
  EnterConvertSettings(w, false);
  EXPECT_EQ(w.wc_MAIN->ActivePage(), w.wcp_FINISH);
  EXPECT_EQ(w.lb_FINISH->text().toStdString(), "A folyamatot a felhasználó megszakította");
}

// A folder sits where the CSV should be written, so the write fails after the overwrite question
// is answered Yes. The failure shows as one error row, and the common output path still changes to
// the chosen folder.
TEST_F(MainConvert, AFailingWriterIsListedAndItsFolderIsStillTheNextProposal) {
  AppConfig->SetInputFileName(WriteInvoiceFile());
  const std::string other = folder.File("masik");
  fs::create_directories(other + "/foglalt.csv");  // a folder where the file should go
  TConvertMain& w = Open();
  EnterConvertSettings(w);
  Choose(w, "NIARACSV");
  w.FConverterSettingsFrame->SetFileNameOrPath(other + "/foglalt.csv");
  dialogs->Answer(mrYes);  // overwrite what is there
  Convert(w);
  ASSERT_EQ(w.wc_MAIN->ActivePage(), w.wcp_ERRORS);
  EXPECT_EQ(w.wcp_ERRORS->Title().toStdString(), "HIBA");
  EXPECT_EQ(w.wc_MAIN->TitleLabel()->text().toStdString(), "HIBA");
  const auto rows = ErrorRows(w);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "App. Exception");
  EXPECT_FALSE(rows[0][1].empty());
  EXPECT_FALSE(rows[0][2].empty());
  EXPECT_EQ(AppConfig->CommonOutputPath(), other);
}

// A warning added after the settings page makes an error-free run end on the errors page titled as
// a finish. The page lists only the warning, and the CSV is still written.
TEST_F(MainConvert, DownloadWarningsAndAnErrorFreeConversionEndOnTheFinishingErrorsPage) {
  AppConfig->SetInputFileName(WriteInvoiceFile());
  fs::create_directories(folder.File("out"));
  TConvertMain& w = Open();
  EnterConvertSettings(w);
  // What the download left: one invoice without data.
  w.FWarnings.push_back(TValidationRecord::Create(
      vaLog, Variant(std::string("FIGYELEM")), Variant(std::string("Nincs adat")), "A 2024/000003 számla"));
  Choose(w, "NIARACSV");
  Convert(w);
  ASSERT_EQ(w.wc_MAIN->ActivePage(), w.wcp_ERRORS);
  EXPECT_EQ(w.wcp_ERRORS->Title().toStdString(), "BEFEJEZÉS");
  EXPECT_EQ(w.wcp_ERRORS->Description().toStdString(),
            "A számlák konvertálása befejeződött. A lekérdezése során az alábbi problémák jelentkeztek");
  EXPECT_EQ(ErrorRows(w),
            (std::vector<std::vector<std::string>>{{"FIGYELEM", "Nincs adat", "A 2024/000003 számla"}}));
  EXPECT_TRUE(fs::exists(folder.File("out/NIARACSV_12345678-1-12V_2024-01-01_2024-01-31.csv")));
}

// On the finish page, or with an empty error list, closing asks nothing. With rows, the No round
// asks once and the Yes round asks twice (export, then open), so three requests are recorded in
// total.
TEST_F(MainConvert, ClosingOnTheErrorsPageOffersTheListAsAnXlsWorkbook) {
  TConvertMain& w = Open();
  // The finish page and an empty list close without asking.
  w.ShowFinish("");
  EXPECT_EQ(w.lb_FINISH->text().toStdString(), "Az adatok lekérdezése és konvertálása sikeresen megtörtént!");
  bool canClose = false;
  w.FormCloseQuery(canClose);
  EXPECT_TRUE(canClose);
  w.ShowErrors({});
  w.FormCloseQuery(canClose);
  EXPECT_TRUE(canClose);
  EXPECT_TRUE(dialogs->Requests().empty());

  w.ShowErrors(
      {TValidationRecord::Create(vaBusiness, Variant(std::string("ERROR")),
                                 Variant(std::string("INVALID_USER")), "Érvénytelen felhasználó"),
       TValidationRecord::Create(vaLog, Variant(std::string("FIGYELEM")), Variant(std::string("Nincs tétel")),
                                 "Az SZ-1 számlának nincs tétele")});
  EXPECT_EQ(w.wcp_ERRORS->Title().toStdString(), "HIBA");
  EXPECT_EQ(w.wcp_ERRORS->Description().toStdString(),
            "A számlák lekérdezése során az alábbi problémák jelentkeztek");
  // No: nothing is written. Yes: the save dialog proposes the name, the workbook holds the rows.
  dialogs->Answer(mrNo);
  w.FormCloseQuery(canClose);
  EXPECT_TRUE(canClose);
  const std::string xls = folder.File("hibak.xls");
  QString proposed;
  // The file dialog is modal, so its handler is set before FormCloseQuery. It records the proposed
  // name and accepts the test path instead.
  WhenModalShows([&](QWidget* modal) {
    auto* dialog = static_cast<QFileDialog*>(modal);
    proposed = dialog->selectedFiles().value(0);
    dialog->selectFile(QString::fromStdString(xls));
    static_cast<QDialog*>(dialog)->accept();
  });
  dialogs->Answer(mrYes);
  dialogs->Answer(mrNo);  // do not open it
  w.FormCloseQuery(canClose);
  EXPECT_TRUE(canClose);
  EXPECT_TRUE(proposed.endsWith("tlyhibalista.xls")) << proposed.toStdString();
  ASSERT_EQ(dialogs->Requests().size(), 3u);
  EXPECT_EQ(dialogs->Requests()[0].Text, "Exportálja a hiba listát fájlba?");
  EXPECT_EQ(dialogs->Requests()[2].Text, "Megnyitja az exportált adatokat?");
  ASSERT_TRUE(fs::exists(xls));
  // Read back by xlrd, a reader of its own.
  const std::string cells = tly_test::RunPythonOracle(TLY_XLS_READBACK, xls);
  // The expected read-back is the header row followed by one line per record, with fields joined
  // by "|".
  EXPECT_EQ(cells,
            "Végeredmény|Hibakód|Hibaüzenet\nERROR|INVALID_USER|Érvénytelen felhasználó\n"
            "FIGYELEM|Nincs tétel|Az SZ-1 számlának nincs tétele\n");
}

// Each case gets a fresh scripted service, so requests are counted per case. handled starts as the
// opposite of the expected value, which proves the handler set it. Code 2067 on the firm tax
// number gets its own message, while other unique columns show the raw text. Application errors
// show their own text, and any other exception is left unhandled with no message.
TEST_F(MainConvert, TheExceptionHandlerShowsTheErrorsItKnows) {
  TConvertMain& w = Open();
  struct Case {
    const char* name;
    std::function<void(bool&)> raise;
    bool handled;
    const char* shown;
  } cases[] = {
      {"a second firm with the tax number",
       [&](bool& h) {
         platform::sqlite::ESQLiteError e(2067, "UNIQUE constraint failed: FIRM.FIRM_TAXNUMBER");
         w.eh_MAINException(e, h);
       },
       true, "Ilyen adószámmal már van rögzítve cég!"},
      {"another unique column",
       [&](bool& h) {
         platform::sqlite::ESQLiteError e(2067, "UNIQUE constraint failed: CUSTOMER.CUSTOMER_CODE");
         w.eh_MAINException(e, h);
       },
       true, "UNIQUE constraint failed: CUSTOMER.CUSTOMER_CODE"},
      {"an application error",
       [&](bool& h) {
         ETLYException e("A program hibája");
         w.eh_MAINException(e, h);
       },
       true, "A program hibája"},
      {"anything else goes to the crash reporter",
       [&](bool& h) {
         std::runtime_error e("boom");
         w.eh_MAINException(e, h);
       },
       false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs = std::make_shared<TqevScriptedDialogService>();
    SetDialogService(dialogs);
    bool handled = !c.handled;
    c.raise(handled);
    EXPECT_EQ(handled, c.handled);
    const auto requests = dialogs->Requests();
    ASSERT_EQ(requests.size(), c.shown ? 1u : 0u);
    if (c.shown) {
      EXPECT_EQ(requests[0].Text, c.shown);
      EXPECT_EQ(requests[0].DlgType, mtError);
    }
  }
}

// The first WMAfterShow shows the history window, and ticking its box turns it off. So the second
// call shows nothing, asks nothing and restarts nothing.
TEST_F(MainConvert, AfterTheFirstShowTheVersionHistoryOpensUntilTurnedOff) {
  TConvertMain& w = Open();
  int shown = 0;
  auto tickAndClose = [&](QWidget* modal) {
    auto* history = dynamic_cast<Tfrm_VERSIONHISTORY*>(modal);
    ASSERT_NE(history, nullptr);
    ++shown;
    EXPECT_FALSE(history->chk_DISABLESHOW->isHidden());
    history->chk_DISABLESHOW->setChecked(true);
    history->btn_OK->click();
  };
  WhenModalShows(tickAndClose);
  w.WMAfterShow();
  EXPECT_EQ(shown, 1);
  // Turned off for this version: the next start shows nothing, and without an update server nothing is asked.
  w.WMAfterShow();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(dialogs->Requests().empty());
  EXPECT_EQ(w.Restarts, 0);
}

// The first trigger asks for a folder and turns debug on with that path plus a trailing slash. The
// second trigger turns debug off and keeps the path.
TEST_F(MainConvert, TheDebugActionTurnsDebugModeOnAndOff) {
  TConvertMain& w = Open();
  const std::string debug = folder.File("debug");
  fs::create_directories(debug);
  WhenModalShows([&](QWidget* modal) {
    auto* dialog = static_cast<QFileDialog*>(modal);
    EXPECT_EQ(dialog->windowTitle().toStdString(),
              "Könyvtár választás a hibakereső állományok létrehozásához");
    dialog->setDirectory(QString::fromStdString(debug));
    dialog->selectFile(QString::fromStdString(debug));
    static_cast<QDialog*>(dialog)->accept();
  });
  w.a_SYS_DEBUG->trigger();
  EXPECT_TRUE(AppConfig->Debug());
  EXPECT_EQ(w.a_SYS_DEBUG->toolTip().toStdString(), "Hibakövetési mód kikapcsolása");
  EXPECT_EQ(AppConfig->DebugPath(), debug + "/");
  w.a_SYS_DEBUG->trigger();
  EXPECT_FALSE(AppConfig->Debug());
  EXPECT_EQ(w.a_SYS_DEBUG->toolTip().toStdString(), "Hibakövetési mód bekapcsolása");
  EXPECT_EQ(AppConfig->DebugPath(), debug + "/");
}

// The settings row of tbl_VRS is in edit state while the dialog is open, and rejecting the dialog
// returns it to browse state.
TEST_F(MainConvert, TheChartOfAccountsActionEditsTheSettingsRow) {
  TConvertMain& w = Open();
  QString title;
  WhenModalShows([&](QWidget* modal) {
    title = modal->windowTitle();
    EXPECT_EQ(dm->tbl_VRS.State(), platform::sqlite::TDataSetState::dsEdit);
    static_cast<QDialog*>(modal)->reject();
  });
  w.btn_SZAMLATUKOR->click();
  EXPECT_EQ(title.toStdString(), "Alapértelmezett számlatükör");
  EXPECT_EQ(dm->tbl_VRS.State(), platform::sqlite::TDataSetState::dsBrowse);
}
