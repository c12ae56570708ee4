/*
 * Manages nested SQLite transactions that several objects share on one connection. Each object
 * counts its own open levels, and the connection's FLevels stack records which object opened each
 * level. StartTransaction pushes a level; Commit and Rollback pop one only when this object owns
 * the top of the stack. The Retaining variants end one level and then open a new one.
 */
#include "platform.sqlite.transaction.h"

#include <sqlite3.h>

namespace platform::sqlite {

// The destructor finds the lowest level this object owns and rolls back it and everything above
// it. With levels [T1, T2, T1], destroying T1 pops all three. If no level is found, nothing is
// popped.
TSQLiteTransaction::~TSQLiteTransaction() {
  if (!Active() || FConnection == nullptr) return;
  auto& levels = FConnection->FLevels;
  // Roll back down to this transaction's lowest level; levels that others opened above it go too.
  std::size_t lowest = levels.size();
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (levels[i] == this) {
      lowest = i;
      break;
    }
  try {
    while (levels.size() > lowest) FConnection->PopLevel(false);
  } catch (...) {
    // If a rollback fails midway, every level on the connection is rolled back instead, so no
    // partial stack is left.
    FConnection->RollbackAllLevels();
  }
}

void TSQLiteTransaction::SetConnection(TSQLiteConnection* connection) {
  if (Active()) throw EDatabaseError("Cannot change the connection of an active transaction");
  FConnection = connection;
}

void TSQLiteTransaction::StartTransaction() {
  if (FConnection == nullptr) throw EDatabaseError("The transaction has no connection");
  FConnection->PushLevel(this);
  FNesting++;
}

void TSQLiteTransaction::CheckOnTop() const {
  if (!Active()) throw EDatabaseError("The transaction is not active");
  // Levels must end in LIFO order. With [T1, T2], T1 cannot commit until T2's level is gone.
  if (FConnection->FLevels.back() != this)
    throw EDatabaseError("A transaction started later on the connection is still active");
}

void TSQLiteTransaction::Commit() {
  CheckOnTop();
  FConnection->PopLevel(true);
}

void TSQLiteTransaction::Rollback() {
  CheckOnTop();
  FConnection->PopLevel(false);
}

void TSQLiteTransaction::CommitRetaining() {
  Commit();
  StartTransaction();
}

void TSQLiteTransaction::RollbackRetaining() {
  Rollback();
  StartTransaction();
}

}  // namespace platform::sqlite
