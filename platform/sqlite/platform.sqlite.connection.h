#pragma once

#include "platform.sqlite.errors.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace platform::sqlite {

class TSQLiteTransaction;

enum class TOpenMode { omOpen, omCreate };

// One connection to a database file. The program holds its file alone: the locking mode is
// exclusive, so a second process's first write fails once the busy timeout has passed.
class TSQLiteConnection {
public:
  TSQLiteConnection() = default;
  ~TSQLiteConnection();
  TSQLiteConnection(const TSQLiteConnection&) = delete;
  TSQLiteConnection& operator=(const TSQLiteConnection&) = delete;

  // omOpen opens an existing file for reading and writing and never creates one; omCreate also
  // creates a missing file.
  void Open(const std::string& fileName, TOpenMode mode = TOpenMode::omOpen);
  void Close();
  bool Connected() const noexcept { return FDb != nullptr; }
  const std::string& FileName() const noexcept { return FFileName; }

  // The connection parameters by name, letters compared without regard to case: "DriverID"
  // ("SQLite" unless set), "Database" (the file), "OpenMode" ("Create" also creates a missing file)
  // and "DropDatabase" ("Yes": connecting deletes the file instead of opening it).
  std::string Name;
  std::string Param(const std::string& name) const;
  void SetParam(const std::string& name, const std::string& value);
  void ClearParams() { FParams.clear(); }
  const std::vector<std::pair<std::string, std::string>>& Params() const noexcept { return FParams; }
  void SetConnected(bool value);

  // Milliseconds a statement waits for a lock that another connection holds.
  int BusyTimeout() const noexcept { return FBusyTimeout; }
  void SetBusyTimeout(int milliseconds);

  // Runs a text of one or more statements without parameters; rows affected, summed.
  int ExecuteDirect(const std::string& sql);
  std::int64_t LastInsertRowId() const;
  sqlite3* Handle() const;

  // While false, a statement that attaches another database file is refused when it is prepared
  // (the engine's authorizer); the setting outlives a reconnect.
  bool AttachAllowed() const noexcept { return FAttachAllowed; }
  void SetAttachAllowed(bool value);
  // While false, a statement that begins, ends or marks a transaction (BEGIN, COMMIT, END, ROLLBACK,
  // SAVEPOINT, RELEASE) is refused in the same way; the connection's own transaction levels still run.
  bool TransactionControlAllowed() const noexcept { return FTransactionControlAllowed; }
  void SetTransactionControlAllowed(bool value);
  // Why the authorizer refused the statement being prepared ("" when it gave no reason); clears it.
  std::string TakeRefusal() { return std::exchange(FRefusal, {}); }

  // Calls `onFree` when the connection is destroyed, for a client that keeps a pointer to it.
  void FreeNotification(const void* client, std::function<void()> onFree);
  void RemoveFreeNotification(const void* client);

  // Logical transaction levels open on this connection (BEGIN first, SAVEPOINTs above it).
  int TransactionLevel() const noexcept { return static_cast<int>(FLevels.size()); }

private:
  friend class TSQLiteTransaction;
  void PushLevel(TSQLiteTransaction* owner);
  void PopLevel(bool commit);
  void RollbackAllLevels() noexcept;
  static int Authorize(void* connection, int action, const char* what, const char* name, const char*,
                       const char*);
  void ApplyAuthorizer();
  int RunOwnControl(const std::string& sql);

  sqlite3* FDb = nullptr;
  std::string FFileName;
  int FBusyTimeout = 5000;
  bool FAttachAllowed = true;
  bool FTransactionControlAllowed = true;
  bool FRunningOwnControl = false;
  std::string FRefusal;
  std::vector<std::pair<std::string, std::string>> FParams{{"DriverID", "SQLite"}};
  std::vector<TSQLiteTransaction*> FLevels;
  std::vector<std::pair<const void*, std::function<void()>>>
      FFreeNotifications;  // owner of each level, bottom first
};

}  // namespace platform::sqlite
