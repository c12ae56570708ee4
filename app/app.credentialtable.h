#pragma once
// A table whose credential columns are stored protected (platform/secret) and read in clear. A value
// stored in clear by an earlier version reads as it is and is written protected at the row's next save;
// one that does not open on this machine reads as empty.
#include <string>
#include <vector>

#include "platform.sqlite.table.h"

class TCredentialTable : public platform::sqlite::TSQLiteTable {
public:
  TCredentialTable(platform::sqlite::TSQLiteConnection& AConnection, std::string ATableName,
                   std::vector<std::string> ACredentialFields);

protected:
  void LoadRows(std::vector<TRow>& ARows) override;
  void StoreInsert(TRow& ARow, const std::vector<bool>& AChanged) override;
  void StoreUpdate(const TRow& AOldRow, TRow& ARow, const std::vector<bool>& AChanged) override;

private:
  std::vector<int> CredentialColumns() const;
  // The row with its credential values in their stored form.
  TRow Protected(const TRow& ARow) const;

  std::vector<std::string> FCredentialFields;
};
