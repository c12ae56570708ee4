/*
 * Runs SQL texts of one or more statements on a TSQLiteConnection, binding named parameters to
 * each and turning result rows into TValue cells. ForEachStatement is the common path: it prepares
 * each statement of the text in turn, hands it to a callback and then finalizes it. Execute,
 * Prepare, ParamNames and TSQLiteQuery::LoadRows differ only in their callback. Parameter names
 * are matched without regard to ASCII case throughout, and LoadRows works out a field type for
 * each column from its declared type, or else from the values it fetched.
 */
#include "platform.sqlite.command.h"

#include "platform.sqlite.query.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

namespace platform::sqlite {

namespace {

// Compares ASCII letters without regard to case, so "Id" matches "ID"; strings of different length
// never match.
bool SameAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

void Bind(sqlite3_stmt* stmt, int index, const TValue& value) {
  sqlite3* db = sqlite3_db_handle(stmt);
  int rc = SQLITE_OK;
  switch (value.Kind()) {
    case TValue::TKind::Null:
      rc = sqlite3_bind_null(stmt, index);
      break;
    case TValue::TKind::Integer:
      rc = sqlite3_bind_int64(stmt, index, value.AsInteger());
      break;
    case TValue::TKind::Float:
      rc = sqlite3_bind_double(stmt, index, value.AsFloat());
      break;
    case TValue::TKind::Text: {
      const std::string text = value.AsText();
      // SQLITE_TRANSIENT makes the engine copy the bytes, which is required because text and blob
      // are local copies destroyed at the end of their case.
      rc = sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
    case TValue::TKind::Blob: {
      const TBlob blob = value.AsBlob();
      rc = sqlite3_bind_blob64(stmt, index, blob.data(), blob.size(), SQLITE_TRANSIENT);
      break;
    }
  }
  Check(db, rc);
}

// Each statement of a text in turn; `each` gets the prepared statement, which is finalized after.
template <typename F>
void ForEachStatement(TSQLiteConnection& connection, const std::string& sql, F each) {
  // Handle raises if the connection is not open, before any statement is prepared.
  sqlite3* db = connection.Handle();
  const char* tail = sql.c_str();
  const char* end = tail + sql.size();
  while (tail < end) {
    sqlite3_stmt* stmt = nullptr;
    // Clears any refusal left from an earlier statement, so that one read after a failed prepare
    // belongs to this statement.
    connection.TakeRefusal();
    // On success tail moves past the statement just prepared, so the loop walks the text one
    // statement at a time.
    if (sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &stmt, &tail) != SQLITE_OK) {
      std::string refusal = connection.TakeRefusal();
      // A refusal means the connection's authorizer denied the statement; its message names the
      // denied control statement and is more useful than the engine's own.
      if (!refusal.empty()) throw ESQLiteError(sqlite3_extended_errcode(db), std::move(refusal));
      RaiseLastError(db);
    }
    if (stmt == nullptr) continue;  // only blanks or a comment were left
    try {
      each(stmt);
    } catch (...) {
      sqlite3_finalize(stmt);
      throw;
    }
    sqlite3_finalize(stmt);
  }
}

// Reads the column according to the storage class of this row's value, so one column can give
// different kinds in different rows; NULL and any other class give an empty TValue.
TValue ColumnValue(sqlite3_stmt* stmt, int col) {
  switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
      return TValue(static_cast<std::int64_t>(sqlite3_column_int64(stmt, col)));
    case SQLITE_FLOAT:
      return TValue(sqlite3_column_double(stmt, col));
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
      // The length comes from sqlite3_column_bytes, so text containing zero bytes is kept whole.
      return TValue(std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, col))));
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, col));
      return TValue(TBlob(p, p + sqlite3_column_bytes(stmt, col)));
    }
    default:
      return TValue();
  }
}

// Used only for columns without a usable declared type; text, and any kind not listed, map to
// ftWideMemo.
TFieldType FieldTypeOfValue(const TValue& v) {
  switch (v.Kind()) {
    case TValue::TKind::Integer:
      return TFieldType::ftLargeint;
    case TValue::TKind::Float:
      return TFieldType::ftFloat;
    case TValue::TKind::Blob:
      return TFieldType::ftBlob;
    default:
      return TFieldType::ftWideMemo;
  }
}

}  // namespace

// Parameters are numbered from 1. An anonymous "?" has no name and is skipped, so it stays NULL.
void BindParams(sqlite3_stmt* stmt, const TParams& params) {
  const int count = sqlite3_bind_parameter_count(stmt);
  for (int i = 1; i <= count; ++i) {
    const char* name = sqlite3_bind_parameter_name(stmt, i);
    if (name == nullptr || *name == '\0') continue;
    // Skips the first character, the ":", "@" or "$" prefix, so a name like ":Id" matches a TParam
    // named "id".
    const std::string_view bare(name + 1);
    auto it =
        std::find_if(params.begin(), params.end(), [&](const TParam& p) { return SameAscii(p.Name, bare); });
    if (it != params.end()) Bind(stmt, i, it->Value);
  }
}

// Each statement is only prepared, never run, so this raises the same prepare errors Execute
// would.
std::vector<std::string> ParamNames(TSQLiteConnection& connection, const std::string& sql) {
  std::vector<std::string> names;
  ForEachStatement(connection, sql, [&](sqlite3_stmt* stmt) {
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
      const char* name = sqlite3_bind_parameter_name(stmt, i);
      if (name == nullptr || *name == '\0') continue;
      // Kept once, in the spelling of its first use: ":Id" then "@ID" give the single name "Id".
      const std::string bare(name + 1);
      if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameAscii(n, bare); }))
        names.push_back(bare);
    }
  });
  return names;
}

int Execute(TSQLiteConnection& connection, const std::string& sql, const TParams& params) {
  int rows = 0;
  // Rows of a query are stepped through and dropped; only the changes are counted.
  ForEachStatement(connection, sql, [&](sqlite3_stmt* stmt) {
    BindParams(stmt, params);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) RaiseLastError(sqlite3_db_handle(stmt));
    // sqlite3_changes keeps the count of the last write, so read-only statements are skipped;
    // without this, "UPDATE … ; SELECT …" would count the update twice.
    if (!sqlite3_stmt_readonly(stmt)) rows += sqlite3_changes(sqlite3_db_handle(stmt));
  });
  return rows;
}

void Prepare(TSQLiteConnection& connection, const std::string& sql) {
  // The empty callback means every statement is prepared and finalized and nothing runs.
  ForEachStatement(connection, sql, [](sqlite3_stmt*) {});
}

std::unique_ptr<TDataSet> OpenQuery(TSQLiteConnection& connection, const std::string& sql,
                                    const TParams& params) {
  // The query keeps a reference to the connection, so the connection must outlive the returned
  // data set.
  auto query = std::make_unique<TSQLiteQuery>(connection, sql, params);
  query->Open();
  return query;
}

TSQLiteQuery::TSQLiteQuery(TSQLiteConnection& connection, std::string sql, TParams params)
    : FConnection(connection), FSQL(std::move(sql)), FParams(std::move(params)) {}

// Replaces the value of a parameter whose name matches without regard to case, or appends a new
// one; the list therefore never holds two spellings of one name.
void TSQLiteQuery::SetParamValue(const std::string& name, TValue value) {
  for (TParam& p : FParams)
    if (SameAscii(p.Name, name)) {
      p.Value = std::move(value);
      return;
    }
  FParams.push_back({name, std::move(value)});
}

const TValue* TSQLiteQuery::FindParam(const std::string& name) const {
  for (const TParam& p : FParams)
    if (SameAscii(p.Name, name)) return &p.Value;
  return nullptr;
}

void TSQLiteQuery::LoadRows(std::vector<TRow>& rows) {
  std::vector<TFieldDef> defs;
  std::vector<TRow> fetched;
  // The rows are those of the last statement that has columns; the others just run.
  ForEachStatement(FConnection, FSQL, [&](sqlite3_stmt* stmt) {
    BindParams(stmt, FParams);
    const int columns = sqlite3_column_count(stmt);
    std::vector<TRow> these;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      TRow row(columns);
      for (int c = 0; c < columns; ++c) row[c] = ColumnValue(stmt, c);
      these.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) RaiseLastError(sqlite3_db_handle(stmt));
    // A statement without columns leaves defs and fetched from any earlier statement as they were.
    if (columns == 0) return;
    defs.clear();
    for (int c = 0; c < columns; ++c) {
      TFieldDef def;
      def.Name = sqlite3_column_name(stmt, c);
      // sqlite3_column_decltype is null for an expression column, so "SELECT 1+1 AS n" falls to
      // the value rule below and gets ftLargeint from its first value.
      const char* decl = sqlite3_column_decltype(stmt, c);
      if (decl) def.DataType = FieldTypeOfDecl(decl, &def.Size);
      // Uses the first row whose value in this column is not NULL; if every row is NULL, or there
      // are no rows, the column becomes ftWideMemo.
      if (def.DataType == TFieldType::ftUnknown) {
        auto it = std::find_if(these.begin(), these.end(), [c](const TRow& r) { return !r[c].IsNull(); });
        def.DataType = it == these.end() ? TFieldType::ftWideMemo : FieldTypeOfValue((*it)[c]);
      }
      defs.push_back(std::move(def));
    }
    fetched = std::move(these);
  });
  // Field definitions are set only when there are none yet, so a query that is loaded again keeps
  // its first definitions.
  if (FieldDefs.empty()) FieldDefs = std::move(defs);
  rows = std::move(fetched);
}

// The declared type is upper-cased and searched for substrings, and the order of the tests decides
// the result: "BIGINT" is tested before "INT", and "DATETIME" before "DATE" and "TIME", both of
// which it contains.
TFieldType FieldTypeOfDecl(const std::string& declType, int* size) {
  std::string t;
  for (char ch : declType) t += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  *size = 0;
  const auto open = t.find('(');
  // The number after "(" becomes the size: "VARCHAR(50)" gives 50 and "NUMERIC(10,2)" gives 10;
  // without "(" it stays 0.
  if (open != std::string::npos) *size = std::atoi(t.c_str() + open + 1);
  auto has = [&](const char* s) { return t.find(s) != std::string::npos; };
  if (has("BOOL")) return TFieldType::ftBoolean;
  if (has("BIGINT") || has("INT64")) return TFieldType::ftLargeint;
  if (has("SMALLINT")) return TFieldType::ftSmallint;
  if (has("INT")) return TFieldType::ftInteger;
  // Only a type starting with "CHAR(" is fixed; "VARCHAR(50)" falls to the next test as
  // ftWideString, and "VARCHAR" without a size becomes ftWideMemo.
  if (t.rfind("CHAR(", 0) == 0) return TFieldType::ftFixedWideChar;
  if (has("CHAR")) return *size > 0 ? TFieldType::ftWideString : TFieldType::ftWideMemo;
  if (has("CLOB") || has("TEXT")) return TFieldType::ftWideMemo;
  if (has("BLOB")) return TFieldType::ftBlob;
  if (has("REAL") || has("FLOA") || has("DOUB")) return TFieldType::ftFloat;
  if (has("DATETIME") || has("TIMESTAMP")) return TFieldType::ftDateTime;
  if (has("DATE")) return TFieldType::ftDate;
  if (has("TIME")) return TFieldType::ftTime;
  if (has("MONEY") || has("CURRENCY")) return TFieldType::ftCurrency;
  if (has("NUMERIC") || has("DECIMAL")) return TFieldType::ftBCD;
  return TFieldType::ftUnknown;
}

}  // namespace platform::sqlite
