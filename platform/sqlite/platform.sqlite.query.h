#pragma once

#include "platform.sqlite.command.h"
#include "platform.sqlite.dataset.h"

namespace platform::sqlite {

// The fetched rows of one query; Refresh runs the query again. Edits stay in memory.
class TSQLiteQuery : public TDataSet {
public:
  TSQLiteQuery(TSQLiteConnection& connection, std::string sql, TParams params = {});
  TSQLiteConnection& Connection() const noexcept { return FConnection; }
  const std::string& SQL() const noexcept { return FSQL; }
  const TParams& Params() const noexcept { return FParams; }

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
