#include "platform.sqlite.table.h"

#include "platform.sqlite.command.h"
#include "platform.sqlite.query.h"
#include "platform.text.casing.h"

namespace platform::sqlite {

// Each embedded double quote is doubled, so a"b becomes "a""b" and cannot end the identifier
// early.
std::string QuoteIdentifier(const std::string& name) {
  std::string result = "\"";
  for (char ch : name) {
    if (ch == '"') result += '"';
    result += ch;
  }
  return result + "\"";
}

TSQLiteTable::TSQLiteTable(TSQLiteConnection& connection, std::string tableName)
    : FConnection(connection), FTableName(std::move(tableName)) {
  Name = FTableName;
}

// The columns follow FieldDefs order with calculated ones skipped, the same order SpreadStored
// counts in, so fetched position c always matches the c-th stored field.
std::string TSQLiteTable::SelectStored() const {
  std::string list;
  for (const TFieldDef& def : FieldDefs) {
    if (def.Calculated) continue;
    if (!list.empty()) list += ", ";
    list += QuoteIdentifier(def.Name);
  }
  return "SELECT " + list + " FROM " + QuoteIdentifier(FTableName);
}

// Calculated columns are not in the table: the fetched values go to the other field positions.
void TSQLiteTable::SpreadStored(const TRow& fetched, TRow& row) const {
  // c walks the fetched row only. For defs [A, calculated B, C], fetched[0] goes to row[0] and
  // fetched[1] to row[2], and row[1] is not touched.
  std::size_t c = 0;
  for (std::size_t i = 0; i < FieldDefs.size(); ++i)
    if (!FieldDefs[i].Calculated) row[i] = fetched[c++];
}

void TSQLiteTable::LoadRows(std::vector<TRow>& rows) {
  // The schema is read only while no field definitions exist, so definitions set before the first
  // load are kept as given.
  if (FieldDefs.empty()) {
    auto info = OpenQuery(FConnection, "PRAGMA table_info(" + QuoteIdentifier(FTableName) + ")");
    // table_info returns no rows for a table that does not exist.
    if (info->IsEmpty()) throw EDatabaseError("Table '" + FTableName + "' not found");
    std::string keys;
    int keyCount = 0;
    for (info->First(); !info->Eof(); info->Next()) {
      TFieldDef def;
      def.Name = info->FieldByName("name").AsString();
      const std::string decl = info->FieldByName("type").AsString();
      def.DataType = FieldTypeOfDecl(decl, &def.Size);
      // A declared type that FieldTypeOfDecl cannot map is read as wide memo instead of being left
      // unknown.
      if (def.DataType == TFieldType::ftUnknown) def.DataType = TFieldType::ftWideMemo;
      def.Key = info->FieldByName("pk").AsInteger() > 0;
      // A NOT NULL column with a default is not required, because the engine fills it in when the
      // insert omits it.
      def.Required =
          info->FieldByName("notnull").AsInteger() != 0 && info->FieldByName("dflt_value").IsNull();
      if (def.Key) {
        keys += (keys.empty() ? "" : ";") + def.Name;
        ++keyCount;
        // Only a key declared exactly INTEGER can be the rowid. The check after the loop drops it
        // again when the key has more than one column.
        if (platform::text::SameText(decl, "INTEGER")) FRowIdKey = static_cast<int>(FieldDefs.size());
      }
      FieldDefs.push_back(std::move(def));
    }
    if (keyCount != 1) FRowIdKey = -1;
    // The engine assigns the rowid on insert, so the column is marked autoincrement and need not
    // be filled by the user.
    if (FRowIdKey >= 0) {
      FieldDefs[FRowIdKey].DataType = TFieldType::ftAutoInc;
      FieldDefs[FRowIdKey].Required = false;
    }
    // Key field names are joined with ';', for example "id;line".
    SetKeyFields(keys);
  }
  std::string sql = SelectStored();
  std::string order = OrderBy;
  // With no OrderBy, the key columns are used in declaration order, e.g. "a", "b".
  if (order.empty())
    for (const TFieldDef& def : FieldDefs)
      if (def.Key) order += (order.empty() ? "" : ", ") + QuoteIdentifier(def.Name);
  if (!order.empty()) sql += " ORDER BY " + order;
  TSQLiteQuery query(FConnection, sql);
  query.Open();
  // The old rows are cleared only after the query has opened, so a failing SELECT leaves them as
  // they were.
  rows.clear();
  for (const TRow& fetched : query.Rows()) {
    TRow row(FieldDefs.size());
    SpreadStored(fetched, row);
    rows.push_back(std::move(row));
  }
}

template <typename F>
void TSQLiteTable::InUpdateTransaction(F work) {
  // A shared transaction is started if needed and then left open; committing it is up to its
  // owner. An exception from work leaves it active.
  if (UpdateTransaction != nullptr) {
    if (!UpdateTransaction->Active()) UpdateTransaction->StartTransaction();
    work();
    return;
  }
  // If work throws, Commit is skipped and the local transaction's destructor rolls its level back.
  TSQLiteTransaction own(&FConnection);
  own.StartTransaction();
  work();
  own.Commit();
}

// Parameters are named K<field index>, distinct from the V<index> names, so an UPDATE can carry
// both in one list. A table without key fields cannot be addressed and throws.
std::string TSQLiteTable::KeyCondition(const TRow& row, TParams& params) const {
  std::string where;
  for (std::size_t i = 0; i < FieldDefs.size(); ++i) {
    if (!FieldDefs[i].Key) continue;
    const std::string name = "K" + std::to_string(i);
    where += (where.empty() ? "" : " AND ") + QuoteIdentifier(FieldDefs[i].Name) + " = :" + name;
    params.push_back({name, row[i]});
  }
  if (where.empty()) throw EDatabaseError("Table '" + FTableName + "' has no key fields");
  return where;
}

void TSQLiteTable::StoreInsert(TRow& row, const std::vector<bool>& changed) {
  std::string columns, values;
  TParams params;
  for (std::size_t i = 0; i < FieldDefs.size(); ++i) {
    // Only changed stored columns are written. The others are left to the engine's defaults,
    // including a NULL rowid key that the engine then assigns.
    if (FieldDefs[i].Calculated || !changed[i]) continue;
    const std::string name = "V" + std::to_string(i);
    columns += (columns.empty() ? "" : ", ") + QuoteIdentifier(FieldDefs[i].Name);
    values += (values.empty() ? ":" : ", :") + name;
    params.push_back({name, row[i]});
  }
  // When no column changed, DEFAULT VALUES still inserts a row.
  const std::string sql =
      "INSERT INTO " + QuoteIdentifier(FTableName) +
      (columns.empty() ? " DEFAULT VALUES" : " (" + columns + ") VALUES (" + values + ")");
  InUpdateTransaction([&] {
    Execute(FConnection, sql, params);
    // Read the row back: the engine fills the autoincrement key and the column defaults.
    const std::int64_t rowId = FConnection.LastInsertRowId();
    TSQLiteQuery back(FConnection, SelectStored() + " WHERE rowid = :R", {{"R", rowId}});
    back.Open();
    // The re-read overwrites the row's stored positions, so the assigned key and the defaults show
    // in the data set. If nothing is found, the row keeps the user's values.
    if (!back.IsEmpty()) SpreadStored(back.Rows()[0], row);
  });
}

void TSQLiteTable::StoreUpdate(const TRow& oldRow, TRow& row, const std::vector<bool>& changed) {
  std::string sets;
  TParams params;
  for (std::size_t i = 0; i < FieldDefs.size(); ++i) {
    // A column set back to its old value is skipped too. Editing 5 to 7 and back to 5 writes
    // nothing for it.
    if (FieldDefs[i].Calculated || !changed[i] || row[i] == oldRow[i]) continue;
    const std::string name = "V" + std::to_string(i);
    sets += (sets.empty() ? "" : ", ") + QuoteIdentifier(FieldDefs[i].Name) + " = :" + name;
    params.push_back({name, row[i]});
  }
  // With nothing to write, no statement runs and no transaction is started.
  if (sets.empty()) return;
  const std::string sql =
      "UPDATE " + QuoteIdentifier(FTableName) + " SET " + sets + " WHERE " + KeyCondition(oldRow, params);
  InUpdateTransaction([&] {
    // A count other than 1 means the row with the old key is gone or its key was changed.
    if (Execute(FConnection, sql, params) != 1)
      throw EDatabaseError("Record not found or changed by another user");
  });
}

// The row is found by its key values as read; the same one-row check as in StoreUpdate applies.
void TSQLiteTable::StoreDelete(const TRow& row) {
  TParams params;
  const std::string sql =
      "DELETE FROM " + QuoteIdentifier(FTableName) + " WHERE " + KeyCondition(row, params);
  InUpdateTransaction([&] {
    if (Execute(FConnection, sql, params) != 1)
      throw EDatabaseError("Record not found or changed by another user");
  });
}

}  // namespace platform::sqlite
