#pragma once
// The main data module: the database connection with its two transactions, the controller and the named
// SQL, the firm and version tables, the preview memory table and the skin.
#include <memory>
#include <string>

#include "app.credentialtable.h"
#include "app.skin.h"
#include "common.configdataset.h"
#include "platform.sqlite.dataset.h"
#include "platform.sqlite.table.h"
#include "qev.database.firedac.h"
#include "qev.database.sqlstore.h"

inline constexpr const char* SDatabaseLocked =
    "Az adatbázis zárolva van! Lehet, hogy több példányban próbálta meg elindítani a programot.\r";
inline constexpr const char* SDatabaseOpenFailed = "Az adatbázis (%s) nem nyitható meg:\r\n%s\r";

class Tdm_MAIN {
public:
  // Builds the components and runs DataModuleCreate; dm_MAIN is this module from the start of it.
  Tdm_MAIN();
  ~Tdm_MAIN();
  Tdm_MAIN(const Tdm_MAIN&) = delete;
  Tdm_MAIN& operator=(const Tdm_MAIN&) = delete;

  TSkinController sc_MAIN;
  TqevConnection con_MAIN;
  TqevTransaction tr_READONY{&con_MAIN};
  TqevTransaction tr_WRITE{&con_MAIN};
  TqevFireDACController fc_MAIN;
  TqevSQLGroupedStore gs_MAIN;
  TCredentialTable tbl_FIRMS{con_MAIN, "FIRM", {"NOI_PASSWORD", "NOI_SIGNKEY", "NOI_EXCHANGEKEY"}};
  platform::sqlite::TDataSet mem_PRELOAD;
  platform::sqlite::TSQLiteTable tbl_VRS{con_MAIN, "TLY"};

  void DataModuleCreate();
  // Opens the file (creating a missing one with its schema) and probes the lock; ends the program on
  // any failure.
  void OpenDatabase();
  void ReconnectDatabase();
  void CreateSchema();
  // The schema update; ends the program when it answers that the program must stop.
  void UpdateDatabase();
  void DisableVersionHistory(const std::string& AppVersion);
  bool IsAppVersionHistoryDisabled(const std::string& AppVersion);

  void tbl_FIRMSCalcFields(platform::sqlite::TDataSet& DataSet);
  void tbl_FIRMSNewRecord(platform::sqlite::TDataSet& DataSet);
  void tbl_VRSAfterPost(platform::sqlite::TDataSet& DataSet);

private:
  void DefineSQL();
  void DefineFirmFields();
  void DefineVersionFields();
  void DefinePreloadFields();

  TConfigDataSetBinding FVersionBinding{tbl_VRS};
  TConfigDataSetBinding FFirmBinding{tbl_FIRMS};
};

extern Tdm_MAIN* dm_MAIN;

// The message of a failed open: the locked-database text for a lock, else the file and the real cause.
std::string OpenFailureMessage(const std::string& AFileName, const std::exception& AError);
