#include "app.credentialtable.h"

#include "platform.secret.protect.h"
#include "platform.text.casing.h"

using platform::sqlite::TValue;

TCredentialTable::TCredentialTable(platform::sqlite::TSQLiteConnection& AConnection, std::string ATableName,
                                   std::vector<std::string> ACredentialFields)
    : TSQLiteTable(AConnection, std::move(ATableName)), FCredentialFields(std::move(ACredentialFields)) {}

std::vector<int> TCredentialTable::CredentialColumns() const {
  std::vector<int> columns;
  for (int i = 0; i < static_cast<int>(FieldDefs.size()); ++i)
    for (const std::string& name : FCredentialFields)
      if (platform::text::SameText(FieldDefs[i].Name, name)) columns.push_back(i);
  return columns;
}

TCredentialTable::TRow TCredentialTable::Protected(const TRow& ARow) const {
  TRow stored = ARow;
  for (int column : CredentialColumns())
    if (stored[column].Kind() == TValue::TKind::Text && !stored[column].AsText().empty())
      stored[column] = TValue(platform::secret::Protect(stored[column].AsText()));
  return stored;
}

void TCredentialTable::LoadRows(std::vector<TRow>& ARows) {
  TSQLiteTable::LoadRows(ARows);
  const std::vector<int> columns = CredentialColumns();
  for (TRow& row : ARows)
    for (int column : columns)
      if (row[column].Kind() == TValue::TKind::Text) {
        std::string clear = platform::secret::Unprotect(row[column].AsText());
        if (clear.empty())
          row[column] = nullptr;
        else
          row[column] = std::move(clear);
      }
}

void TCredentialTable::StoreInsert(TRow& ARow, const std::vector<bool>& AChanged) {
  TRow stored = Protected(ARow);
  TSQLiteTable::StoreInsert(stored, AChanged);
  // The read-back row holds the engine's key and defaults; the credentials stay the clear ones.
  for (int column : CredentialColumns()) stored[column] = ARow[column];
  ARow = std::move(stored);
}

void TCredentialTable::StoreUpdate(const TRow& AOldRow, TRow& ARow, const std::vector<bool>& AChanged) {
  // Every save writes the credentials again, so that a value an earlier version stored in clear is
  // protected now; a fresh nonce makes the stored form differ from the old row's clear value.
  std::vector<bool> changed = AChanged;
  for (int column : CredentialColumns())
    if (!ARow[column].IsNull()) changed[column] = true;
  TRow stored = Protected(ARow);
  TSQLiteTable::StoreUpdate(AOldRow, stored, changed);
}
