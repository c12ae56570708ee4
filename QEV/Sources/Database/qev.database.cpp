/*
 * Maps a database kind number to its display name and builds the exception raised when the current
 * driver does not support an operation.
 */
#include "qev.database.h"

#include "platform.text.format.h"

std::string DatabaseKindName(int AKind) {
  static const char* const names[DatabaseKindCount] = {
      "",       "DBX",         "ODBC",      "MSSL",      "MSAccess",       "DB2",      "MySQL",
      "Oracle", "SQLAnywhere", "Advantage", "InterBase", "InterBase Lite", "Firebird", "PostgreSQL",
      "SQLite", "NexusDB",     "DataSnap",  "Informix",  "Teradata",       "MongoDB"};
  // A kind outside the table gives an empty name rather than reading past it.
  return AKind >= 0 && AKind < DatabaseKindCount ? names[AKind] : "";
}

void RaiseNotDefinedInDriver(const std::string& AOperationName, int AKind) {
  throw EQEVDatabaseException(
      platform::text::Format(SNotDefinedInDriver, {AOperationName, DatabaseKindName(AKind)}));
}
