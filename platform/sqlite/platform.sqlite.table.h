#pragma once

#include "platform.sqlite.command.h"
#include "platform.sqlite.dataset.h"
#include "platform.sqlite.transaction.h"

namespace platform::sqlite {

// The rows of one SQL table. Posting writes an INSERT, an UPDATE of the changed columns or a
// DELETE by the key fields inside the update transaction; a failed post leaves the data set in its
// edit or insert state with the values the user gave.
class TSQLiteTable : public TDataSet {
public:
  TSQLiteTable(TSQLiteConnection& connection, std::string tableName);

  const std::string& TableName() const noexcept { return FTableName; }
  TSQLiteConnection& Connection() const noexcept { return FConnection; }
  // Ordering of the rows as SQL (empty: by the key).
  std::string OrderBy;
  // Started when not active and left active; without one every post runs in a transaction of its own.
  TSQLiteTransaction* UpdateTransaction = nullptr;

protected:
  bool HasRows() const override { return true; }
  void LoadRows(std::vector<TRow>& rows) override;
  void StoreInsert(TRow& row, const std::vector<bool>& changed) override;
  void StoreUpdate(const TRow& oldRow, TRow& row, const std::vector<bool>& changed) override;
  void StoreDelete(const TRow& row) override;

private:
  template <typename F>
  void InUpdateTransaction(F work);
  std::string KeyCondition(const TRow& row, TParams& params) const;
  // "SELECT" of the table's own (not calculated) columns.
  std::string SelectStored() const;
  void SpreadStored(const TRow& fetched, TRow& row) const;

  TSQLiteConnection& FConnection;
  std::string FTableName;
  int FRowIdKey = -1;  // the column that is the table's rowid (INTEGER PRIMARY KEY), or -1
};

// An identifier in double quotes, inner quotes doubled.
std::string QuoteIdentifier(const std::string& name);

}  // namespace platform::sqlite
