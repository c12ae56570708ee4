#pragma once
// What the tests of the program share: the modules started once, the one QApplication, a raw look into a
// database file through the SQLite library itself.
#include <sqlite3.h>

#include <QApplication>
#include <string>
#include <vector>

#include "tly.startup.h"

namespace tly_app_test {

inline QApplication& StartedProgram() {
  static int argc = 1;
  static char name[] = "tly_app_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    InitializeModules();
    SetSoftwareIdentity();
    return new QApplication(argc, argv);
  }();
  return *app;
}

using TRows = std::vector<std::vector<std::string>>;

// Every row of a query as texts ("NULL" for a null), read through a connection of its own.
inline TRows RawQuery(const std::string& AFileName, const std::string& ASQL) {
  sqlite3* db = nullptr;
  TRows rows;
  if (sqlite3_open_v2(AFileName.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return {{"cannot open"}};
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, ASQL.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    rows = {{std::string("error: ") + sqlite3_errmsg(db)}};
  } else {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const unsigned char* text = sqlite3_column_text(statement, c);
        row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
      }
      rows.push_back(std::move(row));
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

inline void RawExec(const std::string& AFileName, const std::string& ASQL) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(AFileName.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, ASQL.c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(message);
}

}  // namespace tly_app_test
