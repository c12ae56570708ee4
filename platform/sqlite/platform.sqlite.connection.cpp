/*
 * Wraps one SQLite database handle with open and close, named connection parameters, free
 * notifications, and a stack of nested transaction levels built from BEGIN and numbered
 * savepoints. An authorizer is installed only while ATTACH or transaction control is forbidden. It
 * denies such statements and leaves a readable refusal that statement preparation raises instead
 * of the engine's message. The connection's own BEGIN, SAVEPOINT, COMMIT and ROLLBACK run with
 * FRunningOwnControl set so the authorizer lets them through. Close rolls back every open level
 * before the handle goes.
 */
#include "platform.sqlite.connection.h"

#include "platform.sqlite.command.h"
#include "platform.sqlite.transaction.h"

#include "platform.text.casing.h"

#include <sqlite3.h>

#include <filesystem>

namespace platform::sqlite {

// For SQLITE_TRANSACTION the engine passes "BEGIN", "COMMIT" or "ROLLBACK" in what; for
// SQLITE_SAVEPOINT it passes "BEGIN", "RELEASE" or "ROLLBACK" in what and the savepoint name in
// name.
int TSQLiteConnection::Authorize(void* connection, int action, const char* what, const char* name,
                                 const char*, const char*) {
  auto& self = *static_cast<TSQLiteConnection*>(connection);
  // ATTACH is decided before the transaction checks, so it is refused even while the connection's
  // own control statements run.
  if (action == SQLITE_ATTACH) return self.FAttachAllowed ? SQLITE_OK : SQLITE_DENY;
  if (action != SQLITE_TRANSACTION && action != SQLITE_SAVEPOINT) return SQLITE_OK;
  if (self.FTransactionControlAllowed || self.FRunningOwnControl) return SQLITE_OK;
  // Ended by a statement of its own, the transaction would leave every later statement committing alone.
  std::string statement = what ? what : "";
  // Rebuilds the statement as written: a savepoint "ROLLBACK" on sp1 is reported as "ROLLBACK TO
  // sp1".
  if (action == SQLITE_SAVEPOINT) {
    if (statement == "BEGIN")
      statement = "SAVEPOINT";
    else if (statement == "ROLLBACK")
      statement = "ROLLBACK TO";
    if (name) statement += std::string(" ") + name;
  }
  // Read back by ForEachStatement once the denial makes the prepare fail.
  self.FRefusal = "Transaction control is not allowed here: " + statement;
  return SQLITE_DENY;
}

void TSQLiteConnection::ApplyAuthorizer() {
  if (FDb == nullptr) return;
  // The authorizer costs a call for every action, so it is removed when nothing is forbidden. When
  // FDb is null, Open applies it later.
  const bool needed = !FAttachAllowed || !FTransactionControlAllowed;
  sqlite3_set_authorizer(FDb, needed ? Authorize : nullptr, needed ? this : nullptr);
}

// The flag is cleared on both paths, so a failed control statement does not leave the authorizer
// letting user statements through.
int TSQLiteConnection::RunOwnControl(const std::string& sql) {
  FRunningOwnControl = true;
  try {
    const int rows = ExecuteDirect(sql);
    FRunningOwnControl = false;
    return rows;
  } catch (...) {
    FRunningOwnControl = false;
    throw;
  }
}

TSQLiteConnection::~TSQLiteConnection() {
  Close();
  // Moved out first, so a callback that calls RemoveFreeNotification cannot change the list while
  // it is being walked.
  const auto notifications = std::move(FFreeNotifications);
  for (const auto& [client, onFree] : notifications) onFree();
}

void TSQLiteConnection::FreeNotification(const void* client, std::function<void()> onFree) {
  // Removing first keeps one entry per client: registering again replaces the callback.
  RemoveFreeNotification(client);
  FFreeNotifications.emplace_back(client, std::move(onFree));
}

void TSQLiteConnection::RemoveFreeNotification(const void* client) {
  std::erase_if(FFreeNotifications, [client](const auto& entry) { return entry.first == client; });
}

std::string TSQLiteConnection::Param(const std::string& name) const {
  for (const auto& [n, v] : FParams)
    if (platform::text::SameText(n, name)) return v;
  return {};
}

void TSQLiteConnection::SetParam(const std::string& name, const std::string& value) {
  for (auto& [n, v] : FParams)
    if (platform::text::SameText(n, name)) {
      v = value;
      return;
    }
  FParams.emplace_back(name, value);
}

void TSQLiteConnection::SetConnected(bool value) {
  if (!value) {
    Close();
    return;
  }
  if (Connected()) return;
  const std::string file = Param("Database");
  if (platform::text::SameText(Param("DropDatabase"), "Yes")) {
    std::error_code ec;
    // Called with an error code, remove reports a missing file by returning false, not as an
    // error; the connection stays closed after a drop.
    std::filesystem::remove(file, ec);
    if (ec) throw EDatabaseError("Cannot drop the database " + file + ": " + ec.message());
    return;
  }
  const std::string mode = Param("OpenMode");
  // Any other OpenMode, including none, opens only an existing file.
  Open(file, platform::text::SameText(mode, "Create") || platform::text::SameText(mode, "CreateUTF8")
                 ? TOpenMode::omCreate
                 : TOpenMode::omOpen);
}

void TSQLiteConnection::Open(const std::string& fileName, TOpenMode mode) {
  Close();
  int flags = SQLITE_OPEN_READWRITE;
  if (mode == TOpenMode::omCreate) flags |= SQLITE_OPEN_CREATE;
  sqlite3* db = nullptr;
  // Even on failure the engine may return a handle, which must be closed; when db is null,
  // close_v2 does nothing and the message comes from the result code.
  const int rc = sqlite3_open_v2(fileName.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw ESQLiteError(code, std::move(message));
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, FBusyTimeout);
  FDb = db;
  FFileName = fileName;
  ApplyAuthorizer();
  try {
    ExecuteDirect("PRAGMA locking_mode=EXCLUSIVE");
  } catch (...) {
    Close();
    throw;
  }
}

void TSQLiteConnection::Close() {
  if (FDb == nullptr) return;
  // Open levels are rolled back first so each owning transaction's nesting count is reset before
  // the handle goes.
  RollbackAllLevels();
  sqlite3_close_v2(FDb);
  FDb = nullptr;
  FFileName.clear();
}

void TSQLiteConnection::SetBusyTimeout(int milliseconds) {
  // Kept so that the next Open applies it; applied at once when already open.
  FBusyTimeout = milliseconds;
  if (FDb) sqlite3_busy_timeout(FDb, milliseconds);
}

void TSQLiteConnection::SetAttachAllowed(bool value) {
  FAttachAllowed = value;
  ApplyAuthorizer();
}

void TSQLiteConnection::SetTransactionControlAllowed(bool value) {
  FTransactionControlAllowed = value;
  ApplyAuthorizer();
}

sqlite3* TSQLiteConnection::Handle() const {
  if (FDb == nullptr) throw EDatabaseError("The connection is not open");
  return FDb;
}

int TSQLiteConnection::ExecuteDirect(const std::string& sql) {
  return Execute(*this, sql);
}

std::int64_t TSQLiteConnection::LastInsertRowId() const {
  return sqlite3_last_insert_rowid(Handle());
}

void TSQLiteConnection::PushLevel(TSQLiteTransaction* owner) {
  // The outermost level is a real transaction and the inner ones are savepoints named by depth:
  // with one level open the next is "SAVEPOINT tly_level_1", with two "tly_level_2".
  const std::string sql = FLevels.empty() ? "BEGIN" : "SAVEPOINT tly_level_" + std::to_string(FLevels.size());
  RunOwnControl(sql);
  FLevels.push_back(owner);
}

void TSQLiteConnection::PopLevel(bool commit) {
  // Requires at least one level on the stack; the name rebuilt here is the one PushLevel gave at
  // this depth.
  const std::size_t level = FLevels.size() - 1;
  std::string sql;
  if (level == 0)
    sql = commit ? "COMMIT" : "ROLLBACK";
  else {
    const std::string name = "tly_level_" + std::to_string(level);
    // ROLLBACK TO keeps the savepoint open, so the RELEASE that follows removes it to match the
    // level being popped.
    sql = commit ? "RELEASE " + name : "ROLLBACK TO " + name + "; RELEASE " + name;
  }
  // Some engine errors end the whole transaction by themselves; then there is nothing to roll back.
  if (commit || !sqlite3_get_autocommit(FDb)) RunOwnControl(sql);
  // The level is removed even if the statement above raised? No: a raise from RunOwnControl skips
  // these lines and leaves the level on the stack.
  FLevels.back()->FNesting--;
  FLevels.pop_back();
}

void TSQLiteConnection::RollbackAllLevels() noexcept {
  if (FLevels.empty()) return;
  // Every owner's count goes to zero, because one ROLLBACK ends the outer transaction and all
  // savepoints within it.
  for (TSQLiteTransaction* t : FLevels) t->FNesting = 0;
  FLevels.clear();
  FRunningOwnControl = true;
  // Run through sqlite3_exec with its result ignored, so that nothing raises from this noexcept
  // path, including from Close.
  sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
  FRunningOwnControl = false;
}

}  // namespace platform::sqlite
