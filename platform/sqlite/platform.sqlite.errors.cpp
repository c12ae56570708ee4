/*
 * Turns SQLite result codes into ESQLiteError exceptions with the connection's extended code and
 * message; SQLITE_OK, SQLITE_ROW and SQLITE_DONE pass.
 */
#include "platform.sqlite.errors.h"

#include <sqlite3.h>

namespace platform::sqlite {

void RaiseLastError(sqlite3* db) {
  if (db == nullptr) throw ESQLiteError(SQLITE_MISUSE, "No database connection");
  throw ESQLiteError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

void Check(sqlite3* db, int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) RaiseLastError(db);
}

}  // namespace platform::sqlite
