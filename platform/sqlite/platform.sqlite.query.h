#pragma once

#include "platform.sqlite.command.h"
#include "platform.sqlite.dataset.h"

namespace platform::sqlite {

// The fetched rows of one query; Refresh runs the query again. Edits stay in memory.
class TSQLiteTransaction;

enum class TUpdateSQLKind { Insert, Modify, Delete, Lock, Unlock, FetchRow };

class TSQLiteQuery : public TDataSet {
public:
  TSQLiteQuery(TSQLiteConnection& connection, std::string sql, TParams params = {});
  TSQLiteConnection& Connection() const noexcept { return FConnection; }
  const std::string& SQL() const noexcept { return FSQL; }
  void SetSQL(std::string sql) { FSQL = std::move(sql); }
  const TParams& Params() const noexcept { return FParams; }
  // Sets the value of the parameter of that name (letters compared without regard to case), adding it.
  void SetParamValue(const std::string& name, TValue value);
  const TValue* FindParam(const std::string& name) const;

  TSQLiteTransaction* Transaction = nullptr;
  TSQLiteTransaction* UpdateTransaction = nullptr;
  // The statements of the update object; none until one is given.
  bool HasUpdateObject = false;
  std::string UpdateSQL[6];

protected:
  bool HasRows() const override { return true; }
  void LoadRows(std::vector<TRow>& rows) override;

private:
  TSQLiteConnection& FConnection;
  std::string FSQL;
  TParams FParams;
};

// The field type of a declared column type ("VARCHAR(40)", "INTEGER", ...) and its size.
TFieldType FieldTypeOfDecl(const std::string& declType, int* size);

}  // namespace platform::sqlite
