// The data module in this process, on a database file of the test's own folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app_test_support.h"
#include "common.appconfig.h"
#include "common.dbconfig.h"
#include "common.feladas.h"
#include "dmmain.createdb.h"
#include "dmmain.h"
#include "noi.api.encryption.h"
#include "noi.reader.invoicedata.h"
#include "platform.secret.protect.h"
#include "platform.sqlite.errors.h"
#include "platform.text.codepage.h"
#include "qev.core.dialogs.h"
#include "qev.database.multiscript.h"
#include "test_files.h"

using tly_app_test::RawExec;
using tly_app_test::RawQuery;
using tly_app_test::TRows;

namespace {

// Each test gets its own temporary folder. SetUp points the application, database and posting
// settings and the secret key folder at that folder, and installs a scripted dialog service so
// that dialogs are recorded rather than shown. SetUp does not build the data module; Start does
// that. A test can therefore open, close and reopen the same database file within one run.
class DataModule : public ::testing::Test {
protected:
  // All settings must be in place before Start builds Tdm_MAIN. SetDBName names the file that the
  // later RawQuery calls on dbFile read, so the module and the raw reads work on one file.
  void SetUp() override {
    tly_app_test::StartedProgram();
    InitializeAppConfig(folder.File("data"));
    InitializeDBConfig();
    DBConfig->SetDBName(dbFile);
    InitializeFeladasConfig();
    // Keeps the protection keys inside the test's own folder, not a shared one. Every start within
    // a test uses the same keys, so protected values written by one module can be read back by the
    // next.
    platform::secret::SetKeyFolder(folder.File("data/TLY"));
    dialogs = std::make_shared<TqevScriptedDialogService>();
    SetDialogService(dialogs);
  }
  // The module is destroyed before the dialog service is taken away. Anything it reports while
  // closing still goes to the recorder.
  void TearDown() override {
    dm.reset();
    SetDialogService(nullptr);
  }
  // make_unique builds the new module before the old one held in dm is destroyed. A second Start
  // without Stop would briefly have two modules on the file, so tests call Stop between starts.
  Tdm_MAIN& Start() {
    dm = std::make_unique<Tdm_MAIN>();
    return *dm;
  }
  // Every RawQuery on dbFile in these tests runs after Stop, once the module no longer has the
  // file open.
  void Stop() { dm.reset(); }

  // Adds a firm through the firm table and commits, as the firm dialog does.
  void AddFirm(const std::string& AName, const std::string& ATaxNumber,
               const std::string& AGroupTaxNumber = "", const std::string& APassword = "") {
    // Append, Post and then Commit of tr_WRITE put the row in the file. The tests that reopen the
    // module or read with RawQuery rely on that commit.
    auto& firms = dm->tbl_FIRMS;
    firms.Append();
    firms.FieldByName("FIRM_NAME").SetAsString(AName);
    firms.FieldByName("FIRM_TAXNUMBER").SetAsString(ATaxNumber);
    // An empty argument leaves the field unset. The group tax number then stays NULL for a firm
    // outside a VAT group.
    if (!AGroupTaxNumber.empty()) firms.FieldByName("FIRM_GROUPTAXNUMBER").SetAsString(AGroupTaxNumber);
    if (!APassword.empty()) {
      firms.FieldByName("NOI_PASSWORD").SetAsString(APassword);
      // The sign and exchange keys are derived from the password so that all three stored values
      // differ. For example, "Titok#1" gives "Titok#1-sign" and "Titok#1-exchange", which lets the
      // tests tell them apart after protection.
      firms.FieldByName("NOI_SIGNKEY").SetAsString(APassword + "-sign");
      firms.FieldByName("NOI_EXCHANGEKEY").SetAsString(APassword + "-exchange");
    }
    firms.Post();
    dm->tr_WRITE.Commit();
  }

  // folder is declared before dbFile, and members are initialized in declaration order. That order
  // lets dbFile's initializer call folder.File.
  tly_test::TTempFolder folder{"tly_dm"};
  std::string dbFile = folder.File("tly.db");
  std::shared_ptr<TqevScriptedDialogService> dialogs;
  // dm is null between Stop and Start. AddFirm and the direct dm accesses in the tests assume
  // Start has run.
  std::unique_ptr<Tdm_MAIN> dm;
};

}  // namespace

TEST_F(DataModule, FreshStartCreatesExactlyTheSchemaWithTheFirstVersionRow) {
  Start();
  EXPECT_TRUE(dialogs->Requests().empty());
  EXPECT_TRUE(dm->tbl_FIRMS.Active() && dm->tbl_FIRMS.IsEmpty());
  EXPECT_TRUE(dm->tbl_VRS.Active());
  // Unlike the firm and version tables, the preload table is not opened at start.
  EXPECT_FALSE(dm->mem_PRELOAD.Active());
  Stop();

  // cid, name, type, notnull, default, pk; the engine writes the declared type "integer" as INTEGER
  const TRows firm = {
      {"0", "FIRM_ID", "INTEGER", "0", "NULL", "1"},
      {"1", "FIRM_NAME", "varchar(80)", "1", "NULL", "0"},
      {"2", "FIRM_TAXNUMBER", "char(13)", "1", "NULL", "0"},
      {"3", "FIRM_GROUPTAXNUMBER", "char(13)", "0", "NULL", "0"},
      {"4", "FIRM_MAIN", "BOOLEAN", "1", "NULL", "0"},
      {"5", "FIRM_EMAIL", "varchar(70)", "0", "NULL", "0"},
      {"6", "FIRM_ALANYIMENTES", "BOOLEAN", "1", "FALSE", "0"},
      {"7", "NOI_USER", "varchar(50)", "0", "NULL", "0"},
      {"8", "NOI_PASSWORD", "varchar(50)", "0", "NULL", "0"},
      {"9", "NOI_SIGNKEY", "varchar(50)", "0", "NULL", "0"},
      {"10", "NOI_EXCHANGEKEY", "varchar(50)", "0", "NULL", "0"},
      {"11", "FIRM_ACCOUNT_CFG", "memo", "0", "NULL", "0"},
  };
  EXPECT_EQ(RawQuery(dbFile, "PRAGMA table_info(FIRM)"), firm);
  const TRows tly = {
      {"0", "TLY_ID", "INTEGER", "0", "NULL", "1"},       {"1", "DBVERSION", "varchar(15)", "1", "NULL", "0"},
      {"2", "VERSIONTIME", "DATETIME", "1", "NULL", "0"}, {"3", "UPDATING", "BOOLEAN", "1", "NULL", "0"},
      {"4", "ACCOUNT_CFG", "memo", "0", "NULL", "0"},
  };
  EXPECT_EQ(RawQuery(dbFile, "PRAGMA table_info(TLY)"), tly);
  const TRows customer = {
      {"0", "CUSTOMER_ID", "INTEGER", "0", "NULL", "1"},
      {"1", "CUST_FIRM_ID", "INTEGER", "1", "NULL", "0"},
      {"2", "CUST_NAME", "varchar(80)", "1", "NULL", "0"},
      {"3", "CUST_TAXNUMBER", "char(13)", "0", "NULL", "0"},
      {"4", "CUST_ACCOUNT_CFG", "", "0", "NULL", "0"},
  };
  // CUST_ACCOUNT_CFG is declared without a type, so its type column is empty. The two other
  // configuration columns show memo.
  EXPECT_EQ(RawQuery(dbFile, "PRAGMA table_info(CUSTOMER)"), customer);
  EXPECT_EQ(RawQuery(dbFile, "PRAGMA table_info(APP_DISABLEDVERSIONHISTORY)"),
            (TRows{{"0", "APPVERSION", "varchar(15)", "1", "NULL", "1"}}));
  // foreign_key_list rows are id, seq, referenced table, from column, to column, on update, on
  // delete and match.
  EXPECT_EQ(RawQuery(dbFile, "PRAGMA foreign_key_list(CUSTOMER)"),
            (TRows{{"0", "0", "FIRM", "CUST_FIRM_ID", "FIRM_ID", "NO ACTION", "NO ACTION", "NONE"}}));

  // name, unique, origin of the indexes we made (the primary key's own index is the engine's)
  const std::string ours =
      "SELECT name, \"unique\", origin FROM pragma_index_list('%s') WHERE origin = 'c' ORDER BY name";
  // The lambda puts the table name in place of the first %s. origin 'c' keeps only indexes made by
  // CREATE INDEX and leaves out the automatic ones SQLite makes for primary keys ('pk') and UNIQUE
  // constraints ('u').
  auto indexes = [&](const char* table) {
    std::string sql = ours;
    sql.replace(sql.find("%s"), 2, table);
    return RawQuery(dbFile, sql);
  };
  // IDX_CEG_TAXNUMBER is unique (second column 1). This index is what refuses the duplicate in
  // TwoFirmsWithOneTaxNumberAreRefused.
  EXPECT_EQ(indexes("FIRM"), (TRows{{"IDX_CEG_NAME", "0", "c"}, {"IDX_CEG_TAXNUMBER", "1", "c"}}));
  EXPECT_EQ(indexes("CUSTOMER"),
            (TRows{{"IDX_CUSTOMER_FIRM", "0", "c"}, {"IDX_CUSTOMER_TAXNUMBER", "0", "c"}}));
  EXPECT_EQ(RawQuery(dbFile, "SELECT name FROM pragma_index_info('IDX_CEG_TAXNUMBER')"),
            (TRows{{"FIRM_TAXNUMBER"}}));
  // ORDER BY rowid follows the order of the entries in sqlite_master. The expected list therefore
  // also fixes the order in which the schema creates the tables: FIRM comes before CUSTOMER, which
  // refers to it.
  EXPECT_EQ(RawQuery(dbFile, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"),
            (TRows{{"FIRM"}, {"TLY"}, {"CUSTOMER"}, {"APP_DISABLEDVERSIONHISTORY"}}));

  // VERSIONTIME differs from run to run, so only its presence is compared. ACCOUNT_CFG starts
  // NULL, and UPDATING starts 0.
  EXPECT_EQ(
      RawQuery(dbFile, "SELECT TLY_ID, DBVERSION, UPDATING, ACCOUNT_CFG, VERSIONTIME IS NOT NULL FROM TLY"),
      (TRows{{"1", "2024.3.0.0", "0", "NULL", "1"}}));
  EXPECT_EQ(RawQuery(dbFile, "SELECT COUNT(*) FROM FIRM"), (TRows{{"0"}}));

  // The settings folder is there; the settings file is written only once a setting changes.
  EXPECT_TRUE(std::filesystem::is_directory(AppConfig->AppDataDir));
  EXPECT_FALSE(std::filesystem::exists(AppConfig->AppDataDir + "tly.appcfg"));
}

// Reopening the file must neither recreate the schema nor show a dialog. The accented firm name
// also checks that text comes back unchanged.
TEST_F(DataModule, ExistingDatabaseIsOpenedAgainWithItsRows) {
  Start();
  AddFirm("Őrség Bt.", "12345678-2-42");
  Stop();
  Start();
  EXPECT_TRUE(dialogs->Requests().empty());
  // A count of exactly 1 also shows that the second start added no rows of its own.
  ASSERT_EQ(dm->tbl_FIRMS.RecordCount(), 1);
  EXPECT_EQ(dm->tbl_FIRMS.FieldByName("FIRM_NAME").AsString(), "Őrség Bt.");
}

// The display name is the name followed by the tax number in parentheses. NOI_TAXNUMBER is the
// first eight digits of the group tax number when one is set, otherwise of the firm's own number.
// For example, "87654321-4-13" in group "17777777-5-44" gives "17777777".
TEST_F(DataModule, CalculatedFieldsAndNewFirmDefaults) {
  Start();
  struct TCase {
    const char* Name;
    const char* TaxNumber;
    const char* GroupTaxNumber;
    const char* DisplayName;
    const char* NOITaxNumber;
  } cases[] = {
      {"Árvíz Kft.", "12345678-2-42", "", "Árvíz Kft. (12345678-2-42)", "12345678"},
      // a member of a VAT group reports under the group's number
      {"Tükör Zrt.", "87654321-4-13", "17777777-5-44", "Tükör Zrt. (87654321-4-13)", "17777777"},
  };
  for (const TCase& c : cases) AddFirm(c.Name, c.TaxNumber, c.GroupTaxNumber);
  auto& firms = dm->tbl_FIRMS;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Locate moves the current record, so the field reads below belong to that firm.
    ASSERT_TRUE(firms.Locate("FIRM_NAME", {c.Name}));
    EXPECT_EQ(firms.FieldByName("FIRM_DISPLAYNAME").AsString(), c.DisplayName);
    EXPECT_EQ(firms.FieldByName("NOI_TAXNUMBER").AsString(), c.NOITaxNumber);
    // AddFirm never sets FIRM_MAIN, yet the NOT NULL column with no schema default accepts the
    // post. The false value therefore comes from the table side. FIRM_ALANYIMENTES also has FALSE
    // as its schema default.
    EXPECT_FALSE(firms.FieldByName("FIRM_MAIN").AsBoolean());
    EXPECT_FALSE(firms.FieldByName("FIRM_ALANYIMENTES").AsBoolean());
  }
  // These display labels are the captions that messages use. The firm dialog's required-field test
  // shows the same with 'Adószám'.
  EXPECT_EQ(firms.FieldByName("FIRM_NAME").DisplayLabel(), "Cég elnevezése");
  EXPECT_EQ(firms.FieldByName("NOI_SIGNKEY").DisplayLabel(), "NAV aláírókulcs");
}

// The unique index refuses the second firm, and the exception leaves AddFirm before its commit.
// The row stays in insert state and the write transaction stays open, so the test cancels and
// rolls back before Stop. Only the first firm reaches the file.
TEST_F(DataModule, TwoFirmsWithOneTaxNumberAreRefused) {
  Start();
  AddFirm("Első Kft.", "12345678-2-42");
  try {
    AddFirm("Második Kft.", "12345678-2-42");
    FAIL() << "the second firm was stored";
  } catch (const platform::sqlite::ESQLiteError& e) {
    // Both unique and NOT NULL failures share the SQLITE_CONSTRAINT primary code. The extended
    // code is what tells a unique violation apart.
    EXPECT_EQ(e.ExtendedCode(), SQLITE_CONSTRAINT_UNIQUE);
    EXPECT_STREQ(e.what(), "UNIQUE constraint failed: FIRM.FIRM_TAXNUMBER");
  }
  dm->tbl_FIRMS.Cancel();
  dm->tr_WRITE.Rollback();
  Stop();
  EXPECT_EQ(RawQuery(dbFile, "SELECT FIRM_NAME FROM FIRM"), (TRows{{"Első Kft."}}));
}

// Each disabled version is a primary-key row of APP_DISABLEDVERSIONHISTORY. Disabling the same
// version again hits that key and throws instead of being ignored.
TEST_F(DataModule, VersionHistoryIsDisabledPerVersion) {
  Start();
  EXPECT_FALSE(dm->IsAppVersionHistoryDisabled("1.0.0.0"));
  dm->DisableVersionHistory("1.0.0.0");
  EXPECT_TRUE(dm->IsAppVersionHistoryDisabled("1.0.0.0"));
  EXPECT_FALSE(dm->IsAppVersionHistoryDisabled("1.0.0.1"));
  EXPECT_THROW(dm->DisableVersionHistory("1.0.0.0"), platform::sqlite::ESQLiteError);
}

// The firm table shows the three credentials in clear while the file holds them protected. Each
// stored value is checked three ways: it must be marked protected, it must not contain the clear
// text, and it must unprotect back to it. A new module must then read the values in clear again.
TEST_F(DataModule, CredentialsAreStoredProtectedAndReadInClear) {
  Start();
  AddFirm("Árvíz Kft.", "12345678-2-42", "", "Titok#1");
  // The table shows the clear values.
  EXPECT_EQ(dm->tbl_FIRMS.FieldByName("NOI_PASSWORD").AsString(), "Titok#1");
  EXPECT_EQ(dm->tbl_FIRMS.FieldByName("NOI_EXCHANGEKEY").AsString(), "Titok#1-exchange");
  Stop();

  const TRows stored = RawQuery(dbFile, "SELECT NOI_PASSWORD, NOI_SIGNKEY, NOI_EXCHANGEKEY FROM FIRM");
  ASSERT_EQ(stored.size(), 1u);
  const char* clear[] = {"Titok#1", "Titok#1-sign", "Titok#1-exchange"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(platform::secret::IsProtected(stored[0][i])) << stored[0][i];
    // Checking for the clear prefix rules out a protected form that only wraps the original text.
    EXPECT_EQ(stored[0][i].find("Titok"), std::string::npos);
    EXPECT_EQ(platform::secret::Unprotect(stored[0][i]), clear[i]);
  }

  // The new module reads with the keys in the folder set in SetUp, which outlives the module
  // stopped above.
  Start();
  EXPECT_EQ(dm->tbl_FIRMS.FieldByName("NOI_SIGNKEY").AsString(), "Titok#1-sign");
}

TEST_F(DataModule, ClearLegacyCredentialsAreReadAndProtectedAtTheNextSave) {
  Start();
  AddFirm("Régi Kft.", "12345678-2-42");
  Stop();
  // An earlier version stored the values in clear; one value comes from another machine's key.
  RawExec(dbFile,
          "UPDATE FIRM SET NOI_USER = 'techuser', NOI_PASSWORD = 'regi-jelszo', NOI_SIGNKEY = 'regi-kulcs', "
          "NOI_EXCHANGEKEY = 'enc1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA'");

  // The values were written around the module, so it now finds two clear values and one
  // protected-looking value it cannot open.
  Start();
  auto& firms = dm->tbl_FIRMS;
  EXPECT_EQ(firms.FieldByName("NOI_PASSWORD").AsString(), "regi-jelszo");
  EXPECT_EQ(firms.FieldByName("NOI_SIGNKEY").AsString(), "regi-kulcs");
  // A value that cannot be unprotected reads as NULL instead of raising an error, so the firm
  // still opens.
  EXPECT_TRUE(firms.FieldByName("NOI_EXCHANGEKEY").IsNull());
  // Only the e-mail is edited. After the save the clear password and sign key are nonetheless
  // stored protected, so the save protects them even though they were not changed.
  firms.Edit();
  firms.FieldByName("FIRM_EMAIL").SetAsString("iroda@regi.hu");
  firms.Post();
  dm->tr_WRITE.Commit();
  Stop();

  const TRows stored =
      RawQuery(dbFile, "SELECT NOI_USER, NOI_PASSWORD, NOI_SIGNKEY, NOI_EXCHANGEKEY FROM FIRM");
  ASSERT_EQ(stored.size(), 1u);
  // NOI_USER is not one of the protected fields and stays in clear.
  EXPECT_EQ(stored[0][0], "techuser");
  EXPECT_TRUE(platform::secret::IsProtected(stored[0][1]));
  EXPECT_EQ(platform::secret::Unprotect(stored[0][1]), "regi-jelszo");
  EXPECT_EQ(platform::secret::Unprotect(stored[0][2]), "regi-kulcs");
  // The value that did not open is kept as it was, until the user enters it again.
  EXPECT_EQ(stored[0][3], "enc1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
}

// The default posting configuration is bound to the version table's ACCOUNT_CFG and the working
// one to FIRM_ACCOUNT_CFG. Saving the default writes through the version table, and that write has
// already committed by the time Save returns.
TEST_F(DataModule, PostingConfigurationsAreBoundToTheirFields) {
  Start();
  EXPECT_EQ(DefaultFeladasConfig->FieldName(), "ACCOUNT_CFG");
  EXPECT_EQ(WorkFeladasConfig->FieldName(), "FIRM_ACCOUNT_CFG");
  EXPECT_FALSE(WorkFeladasConfig->Changed());
  // The getter chain reaches the domestic customer HUF account. "3119" is then searched for within
  // the stored text rather than compared with the whole value, so the test does not depend on the
  // stored format.
  DefaultFeladasConfig->Partner()->Vevo()->Belfoldi()->SetHUF("3119");
  DefaultFeladasConfig->Save();
  // The version table's post committed the write transaction itself.
  EXPECT_FALSE(dm->tr_WRITE.Active());
  Stop();
  const TRows stored = RawQuery(dbFile, "SELECT ACCOUNT_CFG FROM TLY");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(stored[0][0].find("3119"), std::string::npos) << stored[0][0];
}

// The update file holds exactly one version, 2024.3.0.0. Its script, converted from ANSI to UTF-8,
// must equal CreateDBScript plus a CRLF, so a database created from either source gets the same
// schema.
TEST(ProgramFiles, UpdateFileBesideTheProgramHoldsTheSchemaAsItsFirstVersion) {
  TqevDatabaseMultiScript file;
  file.SetFileName(TLY_PROGRAM_FOLDER "/tly_sqlupd.dat");
  // SetActive(true) loads the file; Count, FirstVersion and ExtractScript read what it loaded.
  file.SetActive(true);
  ASSERT_EQ(file.Count(), 1);
  EXPECT_EQ(file.FirstVersion(), "2024.3.0.0");
  std::ostringstream script;
  // Extracting from a version to the same version gives that single version's script.
  file.ExtractScript(script, "2024.3.0.0", "2024.3.0.0");
  // The file ends each version's chunk with a line end of its own.
  EXPECT_EQ(platform::text::AnsiToUtf8(script.str()), std::string(CreateDBScript) + "\r\n");
}

// StartedProgram runs start-up before the reader is called. The sample invoice is base64-encoded
// here before reading, and no validation warnings are expected.
TEST(ProgramFiles, StartUpRegistersWhatTheInvoiceReadersNeed) {
  tly_app_test::StartedProgram();
  const std::string xml =
      tly_test::ReadFileBytes(tly_test::SourceDir() + "/tests/noi/invoicedata/v3_huf.xml");
  // An empty read means the sample was not found under SourceDir. The assertion stops the test
  // before the reader gets empty input.
  ASSERT_FALSE(xml.empty());
  TImportInvoice invoice;
  TXMLDocument document;
  TValidationRecords warnings;
  EXPECT_TRUE(ReadInvoiceData(&invoice, TNOIEncryption::Base64Encode(xml), false, &document, warnings));
  EXPECT_TRUE(warnings.empty());
}
