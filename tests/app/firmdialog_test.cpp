// The firm dialog and the chart-of-accounts dialog on the data module, and the credential test against a
// fake tax authority on loopback TLS.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "app_test_support.h"
#include "common.appconfig.h"
#include "common.dbconfig.h"
#include "common.feladas.h"
#include "common.masks.h"
#include "common.tly.h"
#include "dmmain.h"
#include "framefeladasconfig.h"
#include "frmcegmod.h"
#include "frmszamlatukormod.h"
#include "onlineszamlautils.h"
#include "platform.secret.protect.h"
#include "platform.sqlite.errors.h"
#include "platform.ui.dbedit.h"
#include "platform.ui.mainthread.h"
#include "qev.core.dialogs.h"
#include "qevvcl.devexpress.task.h"
#include "test_files.h"
#include "tls_test_server.h"

using namespace std::chrono_literals;
using platform::sqlite::TDataSetState;
using platform::ui::TDBTextEdit;

namespace {

// What the user types: the text and the edit's change notice, as a key press gives them.
void Type(TDBTextEdit* AEdit, const QString& AText) {
  // Qt emits textEdited only for user edits, not for setText. Emitting it by hand makes the
  // dialog's change handlers run as if the text had been typed.
  AEdit->setText(AText);
  emit AEdit->textEdited(AText);
}

// Runs the event loop in slices of at most 5 ms until ADone holds or 20 seconds pass, then
// asserts, so a hang fails instead of blocking. The ASSERT returns only from this helper; the
// calling test carries on.
void ProcessUntil(const std::function<bool()>& ADone) {
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (!ADone() && std::chrono::steady_clock::now() < until)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_TRUE(ADone());
}

// Builds a response whose root element is AName, in the API namespace, with a fixed header
// followed by AResult and ABody.
std::string Answer(const std::string& AName, const std::string& AResult, const std::string& ABody) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + AName +
         " xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\"><header><requestId>R</"
         "requestId><requestVersion>3.0"
         "</requestVersion><headerVersion>1.0</headerVersion></header>" +
         AResult + ABody + "</" + AName + ">";
}

// The tax authority's invoice-digest query: the user name says how it answers.
class TFakeTaxAuthority {
public:
  // Sets CURL_CA_BUNDLE for the whole process to the test CA's PEM file, so the client trusts the
  // loopback server's certificate. The handler is registered before the server starts, and the
  // destructor removes the variable again.
  TFakeTaxAuthority() {
    ::setenv("CURL_CA_BUNDLE", ca.PemFile().c_str(), 1);
    server.Http().Post("/invoiceService/v3/queryInvoiceDigest", [this](const httplib::Request& AReq,
                                                                       httplib::Response& ARes) {
      {
        // The handler runs on the server's threads while the test calls Bodies from the main
        // thread, so both take FLock.
        std::lock_guard<std::mutex> guard(FLock);
        FBodies.push_back(AReq.body);
      }
      // The answer is picked by text in the request body. "slow" waits and answers 504, and
      // "refused" answers 400 with an INVALID_SECURITY_USER error. Anything else gets an empty
      // first page of an OK digest. The user name the test types is what ends up matching here.
      if (AReq.body.find("<common:login>slow</common:login>") != std::string::npos ||
          AReq.body.find(">slow<") != std::string::npos) {
        // 1500 ms at the test's 10 ms timer gives room for far more than the 20 ticks the slow
        // case requires.
        std::this_thread::sleep_for(1500ms);
        ARes.status = 504;
        ARes.set_content("<html/>", "text/html");
      } else if (AReq.body.find(">refused<") != std::string::npos) {
        ARes.status = 400;
        ARes.set_content(
            Answer("GeneralErrorResponse",
                   "<result><funcCode>ERROR</funcCode><errorCode>INVALID_SECURITY_USER</errorCode>"
                   "<message>Helytelen authentikációs adatok</message></result>",
                   ""),
            "application/xml");
      } else {
        ARes.set_content(Answer("QueryInvoiceDigestResponse", "<result><funcCode>OK</funcCode></result>",
                                "<invoiceDigestResult><currentPage>1</currentPage><availablePage>1"
                                "</availablePage></invoiceDigestResult>"),
                         "application/xml");
      }
    });
    server.Start();
  }
  ~TFakeTaxAuthority() {
    server.Stop();
    ::unsetenv("CURL_CA_BUNDLE");
  }
  // Returns a copy taken under the lock, so the caller can use it while the server may still
  // append.
  std::vector<std::string> Bodies() {
    std::lock_guard<std::mutex> guard(FLock);
    return FBodies;
  }

  // ca is declared before server, so it exists when server is constructed from it and is destroyed
  // after it.
  tlytest::TestCa ca;
  tlytest::TlsTestServer server{ca};

private:
  std::mutex FLock;
  std::vector<std::string> FBodies;
};

// Like the data module fixture, but the module is built in SetUp and a main-thread queue is
// installed. TearDown undoes these steps in reverse: module, dialog service, then queue.
class FirmDialog : public testing::Test {
protected:
  void SetUp() override {
    tly_app_test::StartedProgram();
    InitializeAppConfig(folder.File("data"));
    InitializeDBConfig();
    DBConfig->SetDBName(folder.File("tly.db"));
    InitializeFeladasConfig();
    platform::secret::SetKeyFolder(folder.File("data/TLY"));
    // TearDown clears the queue with SetMainThreadQueue(nullptr), so it does not outlast the test.
    platform::ui::InstallMainThreadQueue();
    dialogs = std::make_shared<TqevScriptedDialogService>();
    SetDialogService(dialogs);
    dm = std::make_unique<Tdm_MAIN>();
  }
  void TearDown() override {
    dm.reset();
    SetDialogService(nullptr);
    platform::threading::SetMainThreadQueue(nullptr);
  }

  // A stored firm; the main firm with its credentials.
  void AddFirm(const std::string& AName, const std::string& ATaxNumber, bool AMain = false) {
    auto& firms = dm->tbl_FIRMS;
    firms.Append();
    firms.FieldByName("FIRM_NAME").SetAsString(AName);
    firms.FieldByName("FIRM_TAXNUMBER").SetAsString(ATaxNumber);
    // Only a main firm gets an e-mail and credentials. MainFirm shows that these five fields are
    // required while its dialog is open.
    if (AMain) {
      firms.FieldByName("FIRM_MAIN").SetAsBoolean(true);
      firms.FieldByName("FIRM_EMAIL").SetAsString("iroda@example.hu");
      firms.FieldByName("NOI_USER").SetAsString("stored");
      firms.FieldByName("NOI_PASSWORD").SetAsString("pw");
      firms.FieldByName("NOI_SIGNKEY").SetAsString("sign");
      firms.FieldByName("NOI_EXCHANGEKEY").SetAsString("exchange");
    }
    firms.Post();
    dm->tr_WRITE.Commit();
  }
  // The rows as the database holds them: the connection holds the file exclusively, so it reads them.
  std::vector<std::string> StoredNames() {
    // Refresh rereads the table, so the list reflects what was committed or rolled back through
    // the dialog.
    dm->tbl_FIRMS.Refresh();
    std::vector<std::string> names;
    for (dm->tbl_FIRMS.First(); !dm->tbl_FIRMS.Eof(); dm->tbl_FIRMS.Next())
      names.push_back(dm->tbl_FIRMS.FieldByName("FIRM_NAME").AsString());
    return names;
  }
  std::string StoredConfig(const std::string& ATaxNumber) {
    dm->tbl_FIRMS.Refresh();
    // "no row" and "NULL" come back as text, so a missing firm, a NULL configuration and a stored
    // one all give distinct results.
    if (!dm->tbl_FIRMS.Locate("FIRM_TAXNUMBER", {ATaxNumber})) return "no row";
    const platform::sqlite::TField& field = dm->tbl_FIRMS.FieldByName("FIRM_ACCOUNT_CFG");
    return field.IsNull() ? "NULL" : field.AsString();
  }
  // Saves through the dialog's own action, as the "Mentés" button does, and commits like Execute.
  static void Save(Tfrm_CEGMOD& ADialog) {
    ADialog.oe_POST();
    // The guard skips Commit when the post left no write transaction active.
    if (dm_MAIN->tr_WRITE.Active()) dm_MAIN->tr_WRITE.Commit();
  }

  tly_test::TTempFolder folder{"tly_dialogs"};
  std::shared_ptr<TqevScriptedDialogService> dialogs;
  std::unique_ptr<Tdm_MAIN> dm;
};

// For each case a zero-delay timer fires once Execute's modal loop runs. It finds the dialog as
// the active modal widget, types, and clicks OK or Cancel. The cases share one table in order. The
// saved new firm adds "Második Kft.", and the saved edit then renames the first row to the same
// name, giving two of them.
TEST_F(FirmDialog, ExecuteSavesOrLeavesNothingBehind) {
  AddFirm("Első Kft.", "11111111-1-11");
  struct TCase {
    const char* Name;
    bool Insert;
    bool Save;
    std::vector<std::string> Expected;
  } cases[] = {
      {"a new firm cancelled", true, false, {"Első Kft."}},
      {"an edit cancelled", false, false, {"Első Kft."}},
      {"a new firm saved", true, true, {"Első Kft.", "Második Kft."}},
      {"an edit saved", false, true, {"Második Kft.", "Második Kft."}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    dm->tbl_FIRMS.First();
    if (c.Insert)
      dm->tbl_FIRMS.Append();
    else
      dm->tbl_FIRMS.Edit();
    // c is captured by reference; that is sound because the lambda runs inside Execute below,
    // while c is still the current case. A failed ASSERT_NE leaves only the lambda.
    QTimer::singleShot(0, [&c] {
      auto* dialog = dynamic_cast<Tfrm_CEGMOD*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle().toStdString(), "Cég adatok szerkesztése");
      Type(dialog->ed_CEGNEV, QString::fromUtf8("Második Kft."));
      // Only a new row needs a tax number typed; an edited row already has one.
      if (c.Insert) Type(dialog->me_ADOSZAM, "22222222-2-22");
      if (c.Save)
        dialog->btn_OK->click();
      else
        dialog->btn_CANCEL->click();
    });
    // Execute blocks in the modal loop until the timer's click closes the dialog. Afterwards the
    // table must be browsing again with no write transaction open.
    EXPECT_EQ(Tfrm_CEGMOD::Execute(&dm->tbl_FIRMS), c.Save);
    EXPECT_EQ(dm->tbl_FIRMS.State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(dm->tr_WRITE.Active());
    EXPECT_EQ(StoredNames(), c.Expected);
  }
}

// The dialog's own checks pass and the database refuses the duplicate. The exception leaves
// oe_POST with the row still in insert state, no result set and the typed name kept, so the user
// can correct it in place.
TEST_F(FirmDialog, SecondFirmWithTheSameTaxNumberIsRefusedByTheDatabaseAndTheDialogStaysOpen) {
  AddFirm("Első Kft.", "11111111-1-11");
  dm->tbl_FIRMS.Append();
  Tfrm_CEGMOD dialog(&dm->tbl_FIRMS);
  Type(dialog.ed_CEGNEV, "Másik Kft.");
  Type(dialog.me_ADOSZAM, "11111111-1-11");
  // The main window's handler words this error as "Ilyen adószámmal már van rögzítve cég!".
  try {
    dialog.oe_POST();
    ADD_FAILURE() << "saved";
  } catch (const platform::sqlite::ESQLiteError& e) {
    EXPECT_EQ(e.ExtendedCode(), SQLITE_CONSTRAINT_UNIQUE);
    EXPECT_STREQ(e.what(), "UNIQUE constraint failed: FIRM.FIRM_TAXNUMBER");
  }
  EXPECT_EQ(dm->tbl_FIRMS.State(), TDataSetState::dsInsert);
  EXPECT_EQ(dialog.result(), mrNone);
  EXPECT_EQ(dialog.ed_CEGNEV->text().toStdString(), "Másik Kft.");
}

// A new main firm opens with editable name and tax number, untested credentials and five required
// fields, and saving it fails without a passed test. A stored main firm locks name and tax number,
// counts as tested and saves. After a password change it is untested again and cannot be saved.
TEST_F(FirmDialog, MainFirm) {
  // The first firm, inserted by the wizard: name and tax number are typed here; five fields required.
  dm->tbl_FIRMS.Append();
  dm->tbl_FIRMS.FieldByName("FIRM_MAIN").SetAsBoolean(true);
  {
    // The braces end this dialog's life here, so the checks after them see the state it leaves
    // behind.
    Tfrm_CEGMOD dialog(&dm->tbl_FIRMS);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Program felhasználó cég adatainak szerkesztése");
    EXPECT_TRUE(dialog.ed_CEGNEV->isEnabled() && dialog.me_ADOSZAM->isEnabled());
    EXPECT_FALSE(dialog.NAVAuthetication());
    for (const char* field : {"NOI_USER", "NOI_PASSWORD", "NOI_SIGNKEY", "NOI_EXCHANGEKEY", "FIRM_EMAIL"})
      EXPECT_TRUE(dm->tbl_FIRMS.FieldByName(field).Required()) << field;
    Type(dialog.ed_CEGNEV, QString::fromUtf8("Saját Kft."));
    Type(dialog.me_ADOSZAM, "33333333-3-33");
    try {
      dialog.oe_POST();
      ADD_FAILURE() << "saved";
    } catch (const ETLYException& e) {
      EXPECT_STREQ(e.what(), SMainFirmNeedsTest);
    }
  }
  // Closing the dialog takes the requirements back.
  EXPECT_FALSE(dm->tbl_FIRMS.FieldByName("NOI_USER").Required());
  EXPECT_FALSE(dm->tbl_FIRMS.FieldByName("FIRM_EMAIL").Required());
  // Cancel drops the unsaved insert before AddFirm appends the stored main firm.
  dm->tbl_FIRMS.Cancel();

  // Stored with credentials: they count as tested until one of them changes.
  AddFirm("Saját Kft.", "33333333-3-33", true);
  dm->tbl_FIRMS.First();
  dm->tbl_FIRMS.Edit();
  Tfrm_CEGMOD dialog(&dm->tbl_FIRMS);
  EXPECT_FALSE(dialog.ed_CEGNEV->isEnabled() || dialog.me_ADOSZAM->isEnabled());
  EXPECT_TRUE(dialog.NAVAuthetication());
  // Changing the group tax number here keeps the passed state, so the save goes through with mrOk.
  Type(dialog.me_CSOPORTOSADOSZAM, "44444444-4-44");
  Save(dialog);
  EXPECT_EQ(dialog.result(), mrOk);

  dm->tbl_FIRMS.Edit();
  // A second dialog opens on the same row after Edit. Typing a new password clears the passed
  // test.
  Tfrm_CEGMOD again(&dm->tbl_FIRMS);
  Type(again.ed_NOI_PASSWORD, "new password");
  EXPECT_FALSE(again.NAVAuthetication());
  EXPECT_THROW(again.oe_POST(), ETLYException);
  // The refused save leaves the row in edit state.
  EXPECT_EQ(dm->tbl_FIRMS.State(), TDataSetState::dsEdit);
}

// The missing field is named by its display label, 'Adószám', not by its column name.
TEST_F(FirmDialog, RequiredFieldIsNamedByItsLabel) {
  dm->tbl_FIRMS.Append();
  Tfrm_CEGMOD dialog(&dm->tbl_FIRMS);
  Type(dialog.ed_CEGNEV, "Cég");
  try {
    dialog.oe_POST();
    ADD_FAILURE() << "saved";
  } catch (const ETLYException& e) {
    EXPECT_STREQ(e.what(), "A(z) 'Adószám' adatot kötelező kitölteni!");
  }
}

// Each case opens a new insert with a valid name and tax number, then types one value into the
// edit named by a member pointer. An accepted value posts. A refused one throws
// EcxEditValidationError, puts focus on that edit and leaves the row in insert state.
TEST_F(FirmDialog, TaxNumbersAndEmailAreCheckedByTheirMasks) {
  using E = Tfrm_CEGMOD;
  struct TCase {
    TDBTextEdit* Tfrm_CEGMOD::*Edit;
    const char* Value;
    const char* Error;  // empty: accepted
  } cases[] = {
      {&E::me_ADOSZAM, "12345678-1-12", ""},
      {&E::me_ADOSZAM, "1234567-1-12",
       "Hibás formátumú adószám (\"1234567-1-12\")! A helyes formátum: 12345678-1-12"},
      {&E::me_ADOSZAM, "12345678112",
       "Hibás formátumú adószám (\"12345678112\")! A helyes formátum: 12345678-1-12"},
      {&E::me_CSOPORTOSADOSZAM, "", ""},
      {&E::me_CSOPORTOSADOSZAM, "12345678-5-12x",
       "Hibás formátumú csoport adószám (\"12345678-5-12x\")! A helyes formátum: 12345678-1-12"},
      {&E::me_EMAIL, "konyveles@iroda.hu", ""},
      {&E::me_EMAIL, "Konyveles.Iroda@Example.HU", ""},  // upper case
      {&E::me_EMAIL, "info@iroda.consulting", ""},       // a top-level domain longer than four letters
      {&E::me_EMAIL, "a_b-c@sub.domain.eu", ""},
      {&E::me_EMAIL, "konyveles@iroda", "Hibás formátumú e-mail cím!"},
      {&E::me_EMAIL, "konyveles iroda@x.hu", "Hibás formátumú e-mail cím!"},
      {&E::me_EMAIL, "@iroda.hu", "Hibás formátumú e-mail cím!"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value);
    dm->tbl_FIRMS.Append();
    Tfrm_CEGMOD dialog(&dm->tbl_FIRMS);
    // Showing the dialog and making it active lets focusWidget report where the error put the
    // focus.
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    Type(dialog.ed_CEGNEV, "Cég");
    Type(dialog.me_ADOSZAM, "12345678-1-12");
    // .* applies the member pointer to this dialog, giving the edit for this case.
    TDBTextEdit* edit = dialog.*c.Edit;
    Type(edit, QString::fromUtf8(c.Value));
    try {
      dialog.oe_POST();
      EXPECT_STREQ("", c.Error);
      EXPECT_EQ(dialog.result(), mrOk);
      // Rolling back each accepted post keeps the table empty. Every case can then reuse
      // "12345678-1-12" without hitting the unique index.
      if (dm->tr_WRITE.Active()) dm->tr_WRITE.Rollback();
      dm->tbl_FIRMS.Refresh();
    } catch (const platform::ui::EcxEditValidationError& e) {
      EXPECT_STREQ(e.what(), c.Error);
      EXPECT_EQ(e.ClassName(), "EcxEditValidationError");
      EXPECT_EQ(QApplication::focusWidget(), edit);
      EXPECT_EQ(dm->tbl_FIRMS.State(), TDataSetState::dsInsert);
      dm->tbl_FIRMS.Cancel();
    }
  }
}

// FIRM_ACCOUNT_CFG stays NULL while the dialog's accounts equal the default configuration. One
// changed account stores the whole configuration. Loading the defaults and saving sets the column
// back to NULL, and the heading says which case applies.
TEST_F(FirmDialog, OwnAccountsAreStoredOnlyWhenTheyDifferFromTheDefaults) {
  AddFirm("Első Kft.", "11111111-1-11");
  // Each call starts a new edit on the first row with a new dialog. Assigning the result to dialog
  // destroys the previous dialog.
  const auto open = [this] {
    dm->tbl_FIRMS.First();
    dm->tbl_FIRMS.Edit();
    return std::make_unique<Tfrm_CEGMOD>(&dm->tbl_FIRMS);
  };
  const auto heading = [](Tfrm_CEGMOD& ADialog) { return ADialog.lb_FELADASCONFIG->text().toStdString(); };
  const auto expectDefaults = [&heading](Tfrm_CEGMOD& ADialog) {
    EXPECT_TRUE(ADialog.IsDefault());
    EXPECT_EQ(heading(ADialog), "SZÁMLATÜKÖR ADATOK A FELADÁSHOZ (Alapértelmezett)");
    EXPECT_EQ(ADialog.frame_PFELADASCONFIG->ed_FORDITOTT->text().toStdString(),
              DefaultFeladasConfig->Afa()->Forditott());
  };

  auto dialog = open();
  expectDefaults(*dialog);
  Save(*dialog);
  EXPECT_EQ(StoredConfig("11111111-1-11"), "NULL");

  // One account changed, the reverse-charge one: the whole configuration is stored.
  dialog = open();
  Type(dialog->frame_PFELADASCONFIG->ed_FORDITOTT, "4679");
  EXPECT_FALSE(dialog->IsDefault());
  EXPECT_EQ(heading(*dialog), "SZÁMLATÜKÖR ADATOK A FELADÁSHOZ (Egyéni)");
  Save(*dialog);
  const std::string stored = StoredConfig("11111111-1-11");
  EXPECT_NE(stored.find("\"4679\""), std::string::npos) << stored;
  // Finding the default down-payment account in the stored text shows that the whole configuration
  // is stored, not only the changed account.
  EXPECT_NE(stored.find("\"" + DefaultFeladasConfig->Eloleg()->Adott() + "\""), std::string::npos) << stored;

  // Opened again it shows its own accounts; "Alapértelmezett" and save: back to NULL.
  dialog = open();
  EXPECT_FALSE(dialog->IsDefault());
  EXPECT_EQ(dialog->frame_PFELADASCONFIG->ed_FORDITOTT->text().toStdString(), "4679");
  // After the defaults are loaded into the edits, IsDefault holds again and the save clears the
  // column.
  dialog->btn_LOADDEFAULTS->click();
  expectDefaults(*dialog);
  Save(*dialog);
  EXPECT_EQ(StoredConfig("11111111-1-11"), "NULL");
}

// Saving the chart-of-accounts dialog on the version table changes DefaultFeladasConfig in memory
// at once and leaves it marked unchanged. It also writes ACCOUNT_CFG, and a firm dialog opened
// afterwards on a firm without its own accounts shows the new value.
TEST_F(FirmDialog, DefaultChartOfAccountsTakesEffectAtOnce) {
  dm->tbl_VRS.Edit();
  {
    Tfrm_SZAMLATUKORMOD dialog(&dm->tbl_VRS);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Alapértelmezett számlatükör");
    Type(dialog.frame_DFELADASCONFIG->ed_BFV_HUF, "3119");
    dialog.oe_POST();
    if (dm->tr_WRITE.Active()) dm->tr_WRITE.Commit();
  }
  EXPECT_EQ(DefaultFeladasConfig->Partner()->Vevo()->Belfoldi()->HUF(), "3119");
  EXPECT_FALSE(DefaultFeladasConfig->Changed());
  dm->tbl_VRS.Refresh();
  EXPECT_NE(dm->tbl_VRS.FieldByName("ACCOUNT_CFG").AsString().find("\"3119\""), std::string::npos);

  AddFirm("Első Kft.", "11111111-1-11");
  dm->tbl_FIRMS.First();
  dm->tbl_FIRMS.Edit();
  Tfrm_CEGMOD firm(&dm->tbl_FIRMS);
  EXPECT_EQ(firm.frame_PFELADASCONFIG->ed_BFV_HUF->text().toStdString(), "3119");
}

// Runs the frame on a bare configuration, with no dialog or database. The 19 edits get 9000 to
// 9018, and SaveConfig must write each one into its member in the listed order. For example, edit
// 0 goes to the domestic customer HUF account and edit 18 to the reverse-charge VAT account.
TEST_F(FirmDialog, FrameShowsAndWritesEveryAccount) {
  TFeladasConfig config;
  Tframe_FELADASCONFIG frame;
  frame.SetConfig(&config);
  const std::vector<TDBTextEdit*> edits = frame.AccountEdits();
  ASSERT_EQ(edits.size(), 19u);
  for (std::size_t i = 0; i < edits.size(); ++i) edits[i]->setText(QString::number(9000 + i));
  // UnChange clears the flag, so Changed afterwards reflects only what SaveConfig did.
  config.UnChange();
  frame.SaveConfig();
  EXPECT_TRUE(config.Changed());
  // Members in the order of the edits: left column, then right.
  const std::vector<std::string> members = {config.Partner()->Vevo()->Belfoldi()->HUF(),
                                            config.Partner()->Vevo()->Belfoldi()->DEV(),
                                            config.Partner()->Vevo()->Kulfoldi()->HUF(),
                                            config.Partner()->Vevo()->Kulfoldi()->DEV(),
                                            config.Termek()->BelfoldiErtekesites()->Termek(),
                                            config.Termek()->BelfoldiErtekesites()->Szolgaltatas(),
                                            config.Termek()->Beszerzes()->Termek(),
                                            config.Termek()->Beszerzes()->Szolgaltatas(),
                                            config.Eloleg()->Adott(),
                                            config.Eloleg()->Kapott(),
                                            config.Partner()->Szallito()->Belfoldi()->HUF(),
                                            config.Partner()->Szallito()->Belfoldi()->DEV(),
                                            config.Partner()->Szallito()->Kulfoldi()->HUF(),
                                            config.Partner()->Szallito()->Kulfoldi()->DEV(),
                                            config.Termek()->ExportErtekesites()->Termek(),
                                            config.Termek()->ExportErtekesites()->Szolgaltatas(),
                                            config.Afa()->Fizetendo(),
                                            config.Afa()->Felszamitott(),
                                            config.Afa()->Forditott()};
  for (std::size_t i = 0; i < members.size(); ++i) EXPECT_EQ(members[i], std::to_string(9000 + i)) << i;
  EXPECT_EQ(edits[0], frame.ed_BFV_HUF);
  EXPECT_EQ(edits[18], frame.ed_FORDITOTT);

  // Saving the same texts again marks nothing.
  config.UnChange();
  frame.SaveConfig();
  EXPECT_FALSE(config.Changed());
  TFeladasConfig other;
  other.Partner()->Vevo()->Belfoldi()->SetHUF("1111");
  // SetConfig on another configuration refills the edits from it.
  frame.SetConfig(&other);
  EXPECT_EQ(frame.ed_BFV_HUF->text().toStdString(), "1111");
}

// The fake authority is a fixture member, so it is running before each test body opens its dialogs
// and stops after the test ends.
class CredentialTest : public FirmDialog {
protected:
  // A firm dialog whose test goes to the fake tax authority.
  std::unique_ptr<Tfrm_CEGMOD> OpenDialog() {
    dm->tbl_FIRMS.Append();
    auto dialog = std::make_unique<Tfrm_CEGMOD>(&dm->tbl_FIRMS);
    const std::string url = authority.server.Url("/invoiceService/v3");
    // FRegistrationTest is replaced so that the credential test queries the fake server's URL. url
    // is captured by value because the lambda outlives this call.
    dialog->FRegistrationTest = [url](const TRestParams& AParams, std::string& AErrorLog) {
      TNAVTestClient tester;
      tester.SetBaseURL(url);
      return tester.Test(AParams, TNAVTestClient::tkQueryInvoiceDigest, AErrorLog);
    };
    dialog->show();
    return dialog;
  }
  TFakeTaxAuthority authority;
};

// An accepted login gives an information message and a passed test. A refusal gives an error with
// the server's message, and no answer within the wait gives an error with the no-answer text. An
// empty password is reported as missing, with the test not passed.
TEST_F(CredentialTest, AnswersOfTheTaxAuthority) {
  struct TCase {
    const char* User;
    const char* Password;
    TMsgDlgType Type;
    std::string Text;
    bool Authenticated;
  } cases[] = {
      {"ok", "pw", mtInformation, SCheckNavPassed, true},
      {"refused", "pw", mtError, std::string(SCheckNavFailed) + "\r\nHelytelen authentikációs adatok", false},
      {"slow", "pw", mtError,
       std::string(SCheckNavFailed) + "\r\nA NAV szerver nem válaszol! Kérem próbálja meg később!", false},
      {"ok", "", mtError, std::string(SCheckNavMissing) + "\r\nA NAV jeleszó nincs megadva!", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.User + std::string("/") + c.Password);
    // A new recorder for each case makes the request count start from zero.
    dialogs = std::make_shared<TqevScriptedDialogService>();
    SetDialogService(dialogs);
    auto dialog = OpenDialog();
    // A second window checks that the whole program is disabled during the test, not only the
    // dialog.
    QWidget other;  // another window of the program
    other.show();
    Type(dialog->me_ADOSZAM, "12345678-1-12");
    Type(dialog->ed_NOI_USER, c.User);
    Type(dialog->ed_NOI_PASSWORD, c.Password);
    Type(dialog->ed_NOI_SIGNKEY, "sign");
    Type(dialog->ed_NOI_EXCHANGEKEY, "exchangekey12345");

    // While the test runs the event loop goes on, with every window disabled.
    std::atomic<int> ticks{0};
    bool disabledMeanwhile = true, waitShown = false;
    QTimer timer;
    // Every 10 ms while the task runs, counts a tick and keeps track of two things: whether both
    // windows stayed disabled at every tick, and whether the wait text appeared.
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (!dialog->CheckTask()) return;
      ++ticks;
      disabledMeanwhile = disabledMeanwhile && !dialog->isEnabled() && !other.isEnabled();
      waitShown =
          waitShown || dialog->CheckTask()->GetInfoLabel()->text() == QString::fromUtf8("Kérem várjon...");
    });
    timer.start(10);
    dialog->btn_CHECKNAV->click();
    ASSERT_TRUE(dialog->CheckTask());
    // reject during the task does not close the dialog; it is still visible afterwards.
    dialog->reject();  // its end step needs the dialog: it stays open until then
    EXPECT_TRUE(dialog->isVisible());
    // Waits first for the task to end, then for its message to be recorded.
    ProcessUntil([&] { return !dialog->CheckTask(); });
    ProcessUntil([&] { return !dialogs->Requests().empty(); });

    const std::vector<TqevDialogRequest> requests = dialogs->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].DlgType, c.Type);
    EXPECT_EQ(requests[0].Text, c.Text);
    EXPECT_EQ(dialog->NAVAuthetication(), c.Authenticated);
    EXPECT_TRUE(dialog->isEnabled() && other.isEnabled());
    EXPECT_TRUE(disabledMeanwhile);
    if (std::string(c.User) == "slow") {
      // With a 1500 ms delay at a 10 ms timer, more than 20 ticks show that the event loop kept
      // running.
      EXPECT_GT(ticks.load(), 20);  // the window was not frozen during the wait
      EXPECT_TRUE(waitShown);
    }
    dm->tbl_FIRMS.Cancel();
  }
}

// With a group tax number, the request carries the first eight digits of the group number,
// 12345678, and none of the firm's own 87654321. Changing a credential such as the sign key
// afterwards clears the passed result.
TEST_F(CredentialTest, GroupTaxNumberGivesTheTaxNumberSentAndAChangeNeedsANewTest) {
  auto dialog = OpenDialog();
  Type(dialog->me_ADOSZAM, "87654321-2-42");
  Type(dialog->me_CSOPORTOSADOSZAM, "12345678-5-12");
  Type(dialog->ed_NOI_USER, "ok");
  Type(dialog->ed_NOI_PASSWORD, "pw");
  Type(dialog->ed_NOI_SIGNKEY, "sign");
  Type(dialog->ed_NOI_EXCHANGEKEY, "exchangekey12345");
  dialog->btn_CHECKNAV->click();
  ProcessUntil([&] { return !dialog->CheckTask(); });
  // Exactly one request shows that the test sent a single digest query.
  ASSERT_EQ(authority.Bodies().size(), 1u);
  const std::string body = authority.Bodies()[0];
  EXPECT_NE(body.find("taxNumber>12345678</"), std::string::npos) << body;
  EXPECT_EQ(body.find("87654321"), std::string::npos);
  EXPECT_TRUE(dialog->NAVAuthetication());

  // A changed credential clears the result.
  Type(dialog->ed_NOI_SIGNKEY, "other");
  EXPECT_FALSE(dialog->NAVAuthetication());
  dm->tbl_FIRMS.Cancel();
}

}  // namespace
