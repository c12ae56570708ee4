/*
 * Builds the main data module. The constructor wires the connection, controller and SQL store,
 * defines the named SQL and the fields of the firm, version and preview tables, then runs
 * DataModuleCreate. That method opens or creates the database file, runs the schema update, opens
 * the tables and binds the two account configurations to their memo fields. A failure while
 * opening ends the program with a message. The destructor unbinds the configurations and closes
 * the connection.
 */
#include "dmmain.h"

#include <sqlite3.h>

#include <filesystem>

#include "common.dbconfig.h"
#include "common.feladas.h"
#include "dmmain.createdb.h"
#include "frmsqlupdate.h"
#include "platform.sqlite.errors.h"
#include "platform.text.format.h"
#include "qevvcl.application.h"

using platform::sqlite::TDataSet;
using platform::sqlite::TFieldDef;
using platform::sqlite::TFieldType;

// Points at the module only while it exists; cleared when construction throws and in the
// destructor.
Tdm_MAIN* dm_MAIN = nullptr;

namespace {

// A category is created on first use; items are appended on every call, so adding the same item
// name twice gives two items.
void AddSQL(TqevSQLGroupedStore& AStore, const std::string& ACategory, const std::string& AItem,
            const std::string& ASQL) {
  TqevSQLCategoryItem* category = AStore.GetCategoryItem(ACategory);
  if (category == nullptr) {
    category = AStore.SQLCategories().Add();
    category->SetName(ACategory);
  }
  TqevSQLItem* item = category->SQLItems().Add();
  item->SetName(AItem);
  item->SetSQL(ASQL);
}

TFieldDef Field(std::string AName, TFieldType AType, int ASize = 0, bool ARequired = false,
                std::string ALabel = "", bool ACalculated = false) {
  TFieldDef def(std::move(AName), AType, ASize, ARequired, false, ACalculated);
  def.DisplayLabel = std::move(ALabel);
  return def;
}

// An integer key field; unlike Field, it takes no size, label or required flag.
TFieldDef KeyField(std::string AName) {
  TFieldDef def(std::move(AName), TFieldType::ftInteger);
  def.Key = true;
  return def;
}

// Only SQLite's busy and locked codes count as lock errors; any other failure, including a
// non-SQLite exception, does not.
bool IsLockError(const std::exception& AError) {
  const auto* engine = dynamic_cast<const platform::sqlite::ESQLiteError*>(&AError);
  return engine != nullptr &&
         (engine->PrimaryCode() == SQLITE_BUSY || engine->PrimaryCode() == SQLITE_LOCKED);
}

// A file this start made: it and its journal go, so that the next start creates it again.
void RemoveNewDatabase(const std::string& AFileName) {
  std::error_code ec;
  std::filesystem::remove(AFileName, ec);
  // The error_code keeps a missing file or journal from raising.
  std::filesystem::remove(AFileName + "-journal", ec);
}

}  // namespace

std::string OpenFailureMessage(const std::string& AFileName, const std::exception& AError) {
  // Example: another running copy holding the database makes the CheckLocked update fail with
  // SQLITE_BUSY, and the user sees the locked text instead of the engine's message.
  if (IsLockError(AError)) return SDatabaseLocked;
  return platform::text::Format(SDatabaseOpenFailed, {AFileName, std::string(AError.what())});
}

Tdm_MAIN::Tdm_MAIN() {
  con_MAIN.Name = "con_MAIN";
  fc_MAIN.Name = "fc_MAIN";
  fc_MAIN.SetConnection(&con_MAIN);
  gs_MAIN.Name = "gs_MAIN";
  gs_MAIN.SetDatabaseController(&fc_MAIN);
  DefineSQL();
  DefineFirmFields();
  DefineVersionFields();
  DefinePreloadFields();
  // Set before DataModuleCreate so that anything it runs finds the module through dm_MAIN.
  dm_MAIN = this;
  try {
    DataModuleCreate();
  } catch (...) {
    dm_MAIN = nullptr;
    throw;
  }
}

Tdm_MAIN::~Tdm_MAIN() {
  // Each configuration is unbound only if it still points at this module's binding, so a binding
  // set elsewhere is left alone.
  if (DefaultFeladasConfig && DefaultFeladasConfig->DataSet() == &FVersionBinding)
    DefaultFeladasConfig->SetDataSet(nullptr);
  if (WorkFeladasConfig && WorkFeladasConfig->DataSet() == &FFirmBinding)
    WorkFeladasConfig->SetDataSet(nullptr);
  // Open transactions roll back on disconnect.
  con_MAIN.Close();
  if (dm_MAIN == this) dm_MAIN = nullptr;
}

void Tdm_MAIN::DefineSQL() {
  AddSQL(gs_MAIN, "Main", "CreateDB", CreateDBScript);
  // A no-op update that still needs the write lock, so it fails with a lock error when another
  // connection holds the database.
  AddSQL(gs_MAIN, "Main", "CheckLocked", "UPDATE TLY SET TLY_ID = TLY_ID WHERE TLY_ID = 1");
  AddSQL(gs_MAIN, "Firm", "Delete", "DELETE FROM FIRM WHERE FIRM_ID = :FIRM_ID");
  AddSQL(gs_MAIN, "VersionHistory", "Disable",
         "INSERT INTO APP_DISABLEDVERSIONHISTORY (APPVERSION) VALUES (:APPVERSION)");
  AddSQL(gs_MAIN, "VersionHistory", "IsDisabled",
         "SELECT COUNT(*) AS VERCOUNTER FROM APP_DISABLEDVERSIONHISTORY AV WHERE AV.APPVERSION = :APPVER");
}

void Tdm_MAIN::DefineFirmFields() {
  tbl_FIRMS.Name = "tbl_FIRMS";
  tbl_FIRMS.FieldDefs = {
      KeyField("FIRM_ID"),
      Field("FIRM_NAME", TFieldType::ftString, 80, true, "Cég elnevezése"),
      Field("FIRM_TAXNUMBER", TFieldType::ftFixedChar, 13, true, "Adószám"),
      Field("FIRM_GROUPTAXNUMBER", TFieldType::ftFixedChar, 13),
      Field("FIRM_MAIN", TFieldType::ftBoolean, 0, true),
      Field("FIRM_EMAIL", TFieldType::ftString, 70, false, "E-mail"),
      Field("FIRM_ALANYIMENTES", TFieldType::ftBoolean, 0, true),
      Field("FIRM_DISPLAYNAME", TFieldType::ftString, 100, false, "", true),
      Field("FIRM_ACCOUNT_CFG", TFieldType::ftMemo),
      Field("NOI_USER", TFieldType::ftString, 50, false, "NAV felhasználó"),
      Field("NOI_PASSWORD", TFieldType::ftString, 50, false, "NAV jelszó"),
      Field("NOI_SIGNKEY", TFieldType::ftString, 50, false, "NAV aláírókulcs"),
      Field("NOI_EXCHANGEKEY", TFieldType::ftString, 50, false, "NAV cserekulcs"),
      Field("NOI_TAXNUMBER", TFieldType::ftString, 8, false, "", true),
  };
  tbl_FIRMS.SetKeyFields("FIRM_ID");
  tbl_FIRMS.SetIndexFieldNames("FIRM_ID");
  tbl_FIRMS.UpdateTransaction = &tr_WRITE;
  // The handlers capture this; the tables are members, so they never outlive the module.
  tbl_FIRMS.OnCalcFields = [this](TDataSet& d) { tbl_FIRMSCalcFields(d); };
  tbl_FIRMS.OnNewRecord = [this](TDataSet& d) { tbl_FIRMSNewRecord(d); };
}

void Tdm_MAIN::DefineVersionFields() {
  tbl_VRS.Name = "tbl_VRS";
  tbl_VRS.FieldDefs = {
      KeyField("TLY_ID"),
      Field("DBVERSION", TFieldType::ftString, 15, true),
      Field("VERSIONTIME", TFieldType::ftDateTime, 0, true),
      Field("UPDATING", TFieldType::ftBoolean, 0, true),
      Field("ACCOUNT_CFG", TFieldType::ftMemo),
  };
  tbl_VRS.SetKeyFields("TLY_ID");
  tbl_VRS.SetIndexFieldNames("TLY_ID");
  tbl_VRS.UpdateTransaction = &tr_WRITE;
  // Each post of the version row commits an open write transaction at once.
  tbl_VRS.AfterPost = [this](TDataSet& d) { tbl_VRSAfterPost(d); };
}

void Tdm_MAIN::DefinePreloadFields() {
  mem_PRELOAD.Name = "mem_PRELOAD";
  mem_PRELOAD.FieldDefs = {
      Field("SZAMLASZAM", TFieldType::ftString, 30, false, "Számlaszám"),
      Field("KELTE", TFieldType::ftDate, 0, false, "Kelte"),
      Field("FIZHAT", TFieldType::ftDate, 0, false, "Fiz. határidő"),
      Field("TELJIDO", TFieldType::ftDate, 0, false, "Teljesítés"),
      Field("PARTNERNEV", TFieldType::ftString, 80, false, "Partner"),
      Field("PADOSZAM", TFieldType::ftString, 13, false, "Adószám"),
      Field("FIZMOD", TFieldType::ftString, 30, false, "Fiz. mód"),
      Field("DEVIZANEM", TFieldType::ftString, 5),
      Field("NETTO", TFieldType::ftCurrency, 0, false, "Nettó"),
      Field("INSDATE", TFieldType::ftDateTime),
      Field("BATCHINDEX", TFieldType::ftInteger),
  };
}

void Tdm_MAIN::DataModuleCreate() {
  sc_MAIN.SetSkin("TheBezier", "Gloom Gloom");
  // Connect first, then run the schema update (which may end the program), and only then open the
  // tables on the updated schema.
  ReconnectDatabase();
  UpdateDatabase();
  tbl_FIRMS.Open();
  tbl_VRS.Open();
  // The default configuration is loaded from ACCOUNT_CFG of the version row; the work
  // configuration is bound to FIRM_ACCOUNT_CFG but only marked unchanged, not loaded.
  DefaultFeladasConfig->SetDataSet(&FVersionBinding);
  DefaultFeladasConfig->SetFieldName("ACCOUNT_CFG");
  DefaultFeladasConfig->Load();
  WorkFeladasConfig->SetDataSet(&FFirmBinding);
  WorkFeladasConfig->SetFieldName("FIRM_ACCOUNT_CFG");
  WorkFeladasConfig->UnChange();
}

void Tdm_MAIN::OpenDatabase() {
  const std::string fileName = DBConfig->DBName();
  // Checked before connecting, because connecting in CreateUTF8 mode makes the file; the flag
  // chooses between probing the lock and creating the schema, and decides whether a failure
  // deletes the file.
  const bool exists = std::filesystem::exists(fileName);
  con_MAIN.SetParam("Database", fileName);
  con_MAIN.SetParam("OpenMode", exists ? "ReadWrite" : "CreateUTF8");
  try {
    con_MAIN.SetConnected(true);
    if (exists)
      gs_MAIN.ExecSQL("Main\\CheckLocked", {}, {});
    else
      CreateSchema();
  } catch (const std::exception& e) {
    const std::string message = OpenFailureMessage(fileName, e);
    con_MAIN.Close();
    // Only a file this call created is removed; an existing database is left in place on failure.
    if (!exists) RemoveNewDatabase(fileName);
    // Ends the program with exit code 1 and the worded message.
    TqevApplication::Terminate(1, message);
  }
}

void Tdm_MAIN::ReconnectDatabase() {
  if (con_MAIN.Connected()) con_MAIN.Close();
  OpenDatabase();
}

void Tdm_MAIN::CreateSchema() {
  // The schema script runs in one write transaction; a failure rolls it back and rethrows to
  // OpenDatabase, which removes the new file.
  tr_WRITE.StartTransaction();
  try {
    gs_MAIN.ExecSQL("Main\\CreateDB", {}, {}, &tr_WRITE);
    tr_WRITE.Commit();
  } catch (...) {
    if (tr_WRITE.Active()) tr_WRITE.Rollback();
    throw;
  }
  // Reopens the connection; OpenDatabase now finds the file, so it probes the lock instead of
  // creating the schema again.
  ReconnectDatabase();
}

void Tdm_MAIN::UpdateDatabase() {
  bool needUpdate = false;
  // needUpdate comes back true when the update dialog requires the program to stop.
  Tfrm_SQLUPDATE::Execute(needUpdate);
  if (needUpdate) TqevApplication::Terminate(1);
}

void Tdm_MAIN::DisableVersionHistory(const std::string& AppVersion) {
  gs_MAIN.ExecSQL("VersionHistory\\Disable", {"APPVERSION"}, {AppVersion});
}

bool Tdm_MAIN::IsAppVersionHistoryDisabled(const std::string& AppVersion) {
  const Variant count =
      gs_MAIN.ExecSQLResult("VersionHistory\\IsDisabled", "VERCOUNTER", {"APPVER"}, {AppVersion});
  // A null result counts as not disabled; any positive count counts as disabled.
  return !count.IsNull() && count.AsInteger() > 0;
}

void Tdm_MAIN::tbl_FIRMSCalcFields(TDataSet& DataSet) {
  const std::string name = DataSet.FieldByName("FIRM_NAME").AsString();
  const std::string taxNumber = DataSet.FieldByName("FIRM_TAXNUMBER").AsString();
  // Example: name "Alfa Kft." and tax number "12345678-1-12" display as "Alfa Kft.
  // (12345678-1-12)".
  DataSet.FieldByName("FIRM_DISPLAYNAME").SetAsString(name + " (" + taxNumber + ")");
  const platform::sqlite::TField& group = DataSet.FieldByName("FIRM_GROUPTAXNUMBER");
  // A set group tax number takes precedence; its first 8 characters become NOI_TAXNUMBER, e.g.
  // "12345678-1-12" gives "12345678", and a shorter text is taken whole.
  const std::string source = group.IsNull() ? taxNumber : group.AsString();
  DataSet.FieldByName("NOI_TAXNUMBER").SetAsString(source.substr(0, std::min<std::size_t>(8, source.size())));
}

void Tdm_MAIN::tbl_FIRMSNewRecord(TDataSet& DataSet) {
  // Both flags are required fields, so a new firm starts with them false.
  DataSet.FieldByName("FIRM_MAIN").SetAsBoolean(false);
  DataSet.FieldByName("FIRM_ALANYIMENTES").SetAsBoolean(false);
}

void Tdm_MAIN::tbl_VRSAfterPost(TDataSet&) {
  if (tr_WRITE.Active()) tr_WRITE.Commit();
}
