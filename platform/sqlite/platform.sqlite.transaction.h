#pragma once

#include "platform.sqlite.connection.h"

#include <string>
#include <vector>

namespace platform::sqlite {

// A logical transaction on a connection. The first level open on the connection is a BEGIN,
// every further one (of this or another transaction object) a SAVEPOINT; levels end in LIFO order.
// Destroying an active transaction rolls back its levels.
class TSQLiteTransaction {
public:
  explicit TSQLiteTransaction(TSQLiteConnection* connection = nullptr) : FConnection(connection) {}
  ~TSQLiteTransaction();
  TSQLiteTransaction(const TSQLiteTransaction&) = delete;
  TSQLiteTransaction& operator=(const TSQLiteTransaction&) = delete;

  TSQLiteConnection* Connection() const noexcept { return FConnection; }
  void SetConnection(TSQLiteConnection* connection);

  bool Active() const noexcept { return FNesting > 0; }
  int Nesting() const noexcept { return FNesting; }
  // Driver parameters of the transaction (lock waiting and isolation words of a server database).
  std::vector<std::string> Params;
  bool ReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool value) noexcept { FReadOnly = value; }

  // Opens one more level (a nested one when already active).
  void StartTransaction();
  // End the innermost level of this transaction.
  void Commit();
  void Rollback();
  // End the innermost level and open it again.
  void CommitRetaining();
  void RollbackRetaining();

private:
  friend class TSQLiteConnection;
  void CheckOnTop() const;

  TSQLiteConnection* FConnection;
  int FNesting = 0;
  bool FReadOnly = false;
};

}  // namespace platform::sqlite
