/*
 * Keeps the process-wide database name: a set name wins, else tly.db in AppConfig's folder or,
 * without AppConfig, the program folder.
 */
#include "common.dbconfig.h"

#include <utility>

#include "common.appconfig.h"
#include "platform.rtl.folders.h"

TDBConfig* DBConfig = nullptr;

std::string TDBConfig::DBName() const {
  if (!FDBName.empty()) return FDBName;
  // The "/" matches AppDir's trailing delimiter.
  const std::string appDir = AppConfig ? AppConfig->AppDir() : platform::rtl::ProgramFolder() + "/";
  return appDir + "tly.db";
}

void InitializeDBConfig() {
  // A repeated call installs a new object and frees the previous one.
  delete std::exchange(DBConfig, new TDBConfig());
}

void FinalizeDBConfig() {
  delete std::exchange(DBConfig, nullptr);
}
