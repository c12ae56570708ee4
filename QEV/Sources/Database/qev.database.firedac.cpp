/*
 * Implements the controller on top of the SQLite layer, taking the database kind from the
 * connection's DriverID parameter. Statements first turn parameter names and values into engine
 * values, reading file blobs from disk, then start the caller's transaction if it is not active,
 * then run or open the text. Server values, generators and metadata lists run in a transaction of
 * their own through ExecuteInTransaction. Those operations raise through RaiseNotDefinedInDriver
 * for kinds other than Firebird, and for some of them SQLite. Creating, dropping and connecting a
 * database read keyword word lists into connection parameters, and each one closes the connection
 * before changing them.
 */
#include "qev.database.firedac.h"

#include "platform.sqlite.command.h"
#include "platform.sqlite.query.h"
#include "platform.sqlite.table.h"
#include "platform.text.casing.h"
#include "platform.text.format.h"
#include "platform.types.datetime.h"
#include "qev.database.fields.h"

#include <fstream>
#include <iterator>

using platform::sqlite::TSQLiteQuery;
using platform::sqlite::TSQLiteTable;
using platform::sqlite::TValue;
using platform::text::Format;
using platform::text::SameText;
using platform::text::UpperCase;

namespace {

// Indexed by database kind; the empty entry 0 is never matched, because DatabaseKindOfDriverID
// starts its search at 1.
const char* const DriverIDs[DatabaseKindCount] = {
    "",   "TDBX",   "ODBC", "MSSQL", "MSAcc",  "DB2",   "MySQL", "Ora",  "ASA",   "ADS",
    "IB", "IBLite", "FB",   "PG",    "SQLite", "Nexus", "DS",    "Infx", "TData", "Mongo"};

// Strips one pair of enclosing single quotes and turns each doubled quote inside into a single
// one: 'it''s' gives it's. A word shorter than two characters, or not wrapped in quotes, comes
// back unchanged.
std::string Unquote(const std::string& AWord) {
  if (AWord.size() < 2 || AWord.front() != '\'' || AWord.back() != '\'') return AWord;
  std::string result;
  for (std::size_t i = 1; i + 1 < AWord.size(); ++i) {
    result += AWord[i];
    if (AWord[i] == '\'' && AWord[i + 1] == '\'' && i + 2 < AWord.size()) ++i;
  }
  return result;
}

// Each search resumes after the inserted text, so a replacement that contains the searched text is
// not scanned again and cannot loop.
std::string ReplaceAll(std::string AText, const std::string& AFrom, const std::string& ATo) {
  for (std::size_t p = AText.find(AFrom); p != std::string::npos; p = AText.find(AFrom, p + ATo.size()))
    AText.replace(p, AFrom.size(), ATo);
  return AText;
}

// One select per container, indexed directly by the container value in GetObjectNames. Every
// select names its column NAME, and the user objects are told apart by a null or zero system flag,
// or by relation flags and view source.
const char* const FirebirdObjectQueries[] = {
    "select RDB$EXCEPTION_NAME as NAME from RDB$EXCEPTIONS where (RDB$SYSTEM_FLAG is null) or "
    "(RDB$SYSTEM_FLAG = 0) order by RDB$EXCEPTION_NAME",
    "select RDB$GENERATOR_NAME as NAME from RDB$GENERATORS where (RDB$SYSTEM_FLAG is null) or "
    "(RDB$SYSTEM_FLAG = 0) order by RDB$GENERATOR_NAME",
    "select RDB$FUNCTION_NAME as NAME from RDB$FUNCTIONS where (RDB$SYSTEM_FLAG is null) or (RDB$SYSTEM_FLAG "
    "= 0) order by RDB$FUNCTION_NAME",
    "select RDB$RELATION_NAME as NAME from RDB$RELATIONS where RDB$FLAGS = 1 and RDB$VIEW_SOURCE is null "
    "order by RDB$RELATION_NAME",
    "select RDB$RELATION_NAME as NAME from RDB$RELATIONS where RDB$FLAGS = 1 and RDB$VIEW_SOURCE is not null "
    "order by RDB$RELATION_NAME",
    "select RDB$PROCEDURE_NAME as NAME from RDB$PROCEDURES where (RDB$SYSTEM_FLAG is null) or "
    "(RDB$SYSTEM_FLAG = 0) order by RDB$PROCEDURE_NAME",
};

}  // namespace

// Compares the ID with each table entry by SameText and returns the first matching kind; an
// unknown or empty ID gives 0.
int DatabaseKindOfDriverID(const std::string& ADriverID) {
  for (int kind = 1; kind < DatabaseKindCount; ++kind)
    if (SameText(ADriverID, DriverIDs[kind])) return kind;
  return 0;
}

// The longer words are replaced first, because replacing " DESC" first would turn " DESCENDING"
// into ":DENDING". Example: "name desc, id" becomes "NAME DESC, ID", then "NAME:D, ID", then
// "NAME:D; ID".
std::string IndexFieldNamesOf(const std::string& AIndexFieldNames) {
  std::string text = UpperCase(AIndexFieldNames);
  text = ReplaceAll(text, " DESCENDING", ":D");
  text = ReplaceAll(text, " ASCENDING", ":A");
  text = ReplaceAll(text, " DESC", ":D");
  text = ReplaceAll(text, " ASC", ":A");
  return ReplaceAll(text, ",", ";");
}

// Each word is upper-cased before it is compared with ==, so the keyword must be given in upper
// case. The first match wins, and its value is the next word unquoted. A keyword that is the last
// word gives an empty value, but found is still set.
std::string KeywordValue(const std::vector<std::string>& AWords, const std::string& AKeyword, bool* found) {
  for (std::size_t i = 0; i < AWords.size(); ++i)
    if (UpperCase(AWords[i]) == AKeyword) {
      if (found) *found = true;
      return i + 1 < AWords.size() ? Unquote(AWords[i + 1]) : std::string();
    }
  if (found) *found = false;
  return {};
}

TqevFireDACController::TqevFireDACController() {
  // Registering in the constructor makes sure the trimming string fields are in place before this
  // controller opens any query; later controllers add nothing.
  RegisterFieldClasses();
}

TqevConnection& TqevFireDACController::CheckedConnection() const {
  // Operations that must touch the connection go through here, so a missing connection raises
  // instead of being dereferenced.
  if (Connection() == nullptr) throw EQEVDatabaseException("The controller has no connection");
  return *Connection();
}

int TqevFireDACController::GetDatabaseKind() const {
  return Connection() ? DatabaseKindOfDriverID(Connection()->Param("DriverID")) : 0;
}

std::unique_ptr<TqevTransaction> TqevFireDACController::CreateTransaction(int AKind) {
  // The caller owns the result. Kind 1 defines a wait transaction, kind 2 a read-only one, and any
  // other kind a writable default transaction.
  auto transaction = std::make_unique<TqevTransaction>(Connection());
  if (AKind == 1)
    DefineWaitTransaction(transaction.get());
  else
    transaction->SetReadOnly(AKind == 2);
  return transaction;
}

void TqevFireDACController::SetConnectionActive(bool AActive) {
  CheckedConnection().SetConnected(AActive);
}

void TqevFireDACController::SetConnectionParam(const std::string& AParamName,
                                               const std::string& AParamValue) {
  CheckedConnection().SetParam(AParamName, AParamValue);
}

void TqevFireDACController::CreateDatabase(const std::vector<std::string>& AParams) {
  // Only Firebird is accepted, and the kind comes from DriverID, so the check runs before the
  // connection is changed.
  if (GetDatabaseKind() != dkFirebird) RaiseNotDefinedInDriver("CreateDatabase", GetDatabaseKind());
  std::string database, user, password, pageSize, characterSet, collation;
  // Reads keyword and value pairs from the word list, such as DATABASE 'x.fdb' USER 'u' PAGE_SIZE
  // = 8192 DEFAULT CHARACTER SET UTF8. The ++i inside a call skips the value so it is not read as
  // a keyword; unknown words are passed over.
  for (std::size_t i = 0; i < AParams.size(); ++i) {
    const std::string word = UpperCase(AParams[i]);
    auto next = [&](std::size_t at) { return at < AParams.size() ? Unquote(AParams[at]) : std::string(); };
    if (word == "DATABASE")
      database = next(++i);
    else if (word == "USER")
      user = next(++i);
    else if (word == "PASSWORD")
      password = next(++i);
    else if (word == "PAGE_SIZE") {
      // The page size sits two words after PAGE_SIZE, past one word in between such as "=".
      pageSize = next(i + 2);
      i += 2;
    } else if (word == "DEFAULT" && i + 2 < AParams.size() && UpperCase(AParams[i + 1]) == "CHARACTER" &&
               UpperCase(AParams[i + 2]) == "SET") {
      // The value is the word after SET, and all three words of the phrase are skipped.
      characterSet = next(i + 3);
      i += 3;
    } else if (word == "COLLATION")
      collation = next(++i);
  }
  TqevConnection& connection = CheckedConnection();
  // The connection is closed before OpenMode becomes Create, so the connect below runs with the
  // new parameters in create mode.
  connection.SetConnected(false);
  connection.SetParam("OpenMode", "Create");
  try {
    connection.SetParam("Database", database);
    connection.SetParam("User_Name", user);
    connection.SetParam("Password", password);
    connection.SetParam("PageSize", pageSize);
    connection.SetParam("SQLDialect", "3");
    connection.SetParam("CharacterSet", characterSet);
    connection.SetConnected(true);
    // The collation is set only when one was given, by a statement on the new connection that
    // names the character set read above.
    if (!collation.empty())
      connection.ExecuteDirect("alter character set " + characterSet + " set default collation " + collation);
  } catch (...) {
    // OpenMode goes back to Open on both the failing and the normal path, so a later connect does
    // not run in create mode again.
    connection.SetParam("OpenMode", "Open");
    throw;
  }
  connection.SetParam("OpenMode", "Open");
}

void TqevFireDACController::DropDatabase(const std::vector<std::string>& AParams) {
  TqevConnection& connection = CheckedConnection();
  connection.SetConnected(false);
  connection.SetParam("Database", KeywordValue(AParams, "DATABASE"));
  connection.SetParam("User_Name", KeywordValue(AParams, "USER"));
  connection.SetParam("Password", KeywordValue(AParams, "PASSWORD"));
  // The connect and disconnect run with DropDatabase set to Yes, and it is set back to No on both
  // paths. Database, user and password stay set to the values given here.
  connection.SetParam("DropDatabase", "Yes");
  try {
    connection.SetConnected(true);
    connection.SetConnected(false);
  } catch (...) {
    connection.SetParam("DropDatabase", "No");
    throw;
  }
  connection.SetParam("DropDatabase", "No");
}

void TqevFireDACController::DefineWaitTransaction(TqevTransaction* ATransaction) {
  while (ATransaction->Active()) ATransaction->Rollback();
  ATransaction->Params.clear();
  const int kind = GetDatabaseKind();
  // SQLite keeps an empty parameter list; for every other kind but Firebird the call raises, after
  // the parameters have already been cleared.
  if (kind == dkSQLite) return;
  if (kind != dkFirebird) RaiseNotDefinedInDriver("DefineWaitTransaction", kind);
  // Firebird gets a writable read-committed transaction with record versions that waits on lock
  // conflicts, with a lock timeout of 10.
  ATransaction->Params = {"write", "read_committed", "rec_version", "wait", "lock_timeout=10"};
}

bool TqevFireDACController::IsConnectionActive(const TqevTransaction* ATransaction) const {
  return ATransaction && ATransaction->Connection() && ATransaction->Connection()->Connected();
}

bool TqevFireDACController::IsConnectionActive() const {
  return Connection() && Connection()->Connected();
}

std::unique_ptr<TqevConnection> TqevFireDACController::CloneConnection(
    const TqevConnection& ASourceConnection) {
  // The copy gets every parameter of the source but is not connected, and the caller owns it.
  auto connection = std::make_unique<TqevConnection>();
  connection->ClearParams();
  for (const auto& [name, value] : ASourceConnection.Params()) connection->SetParam(name, value);
  return connection;
}

void TqevFireDACController::ConnectDatabase(const std::vector<std::string>& AParams) {
  TqevConnection& connection = CheckedConnection();
  // The database name follows CONNECT; a keyword that is missing leaves its parameter empty rather
  // than raising.
  const std::string database = KeywordValue(AParams, "CONNECT");
  const std::string user = KeywordValue(AParams, "USER");
  const std::string password = KeywordValue(AParams, "PASSWORD");
  connection.SetConnected(false);
  connection.SetParam("Database", database);
  connection.SetParam("User_Name", user);
  connection.SetParam("Password", password);
  connection.SetParam("SQLDialect", "3");
  connection.SetConnected(true);
}

bool TqevFireDACController::IsTransactionActive(const TqevTransaction* ATransaction) const {
  return ATransaction && ATransaction->Active();
}

bool TqevFireDACController::StartTransaction(TqevTransaction* ATransaction, bool AEnabledNested) {
  const bool wasActive = ATransaction->Active();
  // With nesting off, an active transaction is left alone and the result is false. Example: the
  // first call on an idle transaction starts it and returns true, and a second call returns false.
  if (AEnabledNested || !wasActive) ATransaction->StartTransaction();
  return !wasActive;
}

void TqevFireDACController::StopTransaction(TqevTransaction* ATransaction,
                                            TqevTransactionEnd ATransactionEnd) {
  // An inactive transaction is left as it is for every end kind, so the retaining ends cannot
  // start a transaction that was never open.
  if (!ATransaction->Active()) return;
  switch (ATransactionEnd) {
    case teNone:
      break;
    case teRollback:
      ATransaction->Rollback();
      break;
    case teCommit:
      ATransaction->Commit();
      break;
    case teRollbackRetaining:
      ATransaction->Rollback();
      // The transaction is started again only if the rollback left it inactive, so the caller
      // keeps one live transaction object.
      if (!ATransaction->Active()) ATransaction->StartTransaction();
      break;
    case teCommitRetaining:
      ATransaction->Commit();
      if (!ATransaction->Active()) ATransaction->StartTransaction();
      break;
  }
}

bool TqevFireDACController::CheckSQL(const std::string& ASQL, std::string& AErrorMsg) {
  // Statement errors are reported as text: a std::exception from Prepare becomes AErrorMsg and
  // false. Any other exception type propagates.
  std::unique_ptr<TqevTransaction> transaction = CreateTransaction(0);
  try {
    platform::sqlite::Prepare(CheckedConnection(), ASQL);
    return true;
  } catch (const std::exception& e) {
    AErrorMsg = e.what();
    return false;
  }
}

// Step 0 reads the generator's current value and step 1 advances it and returns the new value; a
// null result gives -1.
std::int64_t TqevFireDACController::InternalGetGeneratorValue(const std::string& AName, int AStep) {
  const TValue value =
      ServerValue("InternalGetGeneratorValue",
                  "execute block returns (OUT_GENERATORVALUE bigint) as begin OUT_GENERATORVALUE = gen_id(" +
                      AName + "," + std::to_string(AStep) + "); suspend; end",
                  "OUT_GENERATORVALUE");
  return value.IsNull() ? -1 : value.AsInteger();
}

std::int64_t TqevFireDACController::GetGeneratorValue(const std::string& AName) {
  return InternalGetGeneratorValue(AName, 0);
}

std::int64_t TqevFireDACController::GetNextGeneratorValue(const std::string& AName) {
  return InternalGetGeneratorValue(AName, 1);
}

// Firebird only. The select runs in a transaction of its own, and an empty result gives a null
// TValue rather than raising.
TValue TqevFireDACController::ServerValue(const char* AOperation, const std::string& ASQL,
                                          const char* AColumn) {
  if (GetDatabaseKind() != dkFirebird) RaiseNotDefinedInDriver(AOperation, GetDatabaseKind());
  return ExecuteInTransaction([&](TqevTransaction*) {
    auto query = platform::sqlite::OpenQuery(CheckedConnection(), ASQL);
    return query->IsEmpty() ? TValue() : query->FieldByName(AColumn).Value();
  });
}

void TqevFireDACController::GetObjectNames(TqevDBContainer AContainer, std::vector<std::string>& ANames) {
  const int kind = GetDatabaseKind();
  // Only SQLite and Firebird have queries here. ANames is cleared after this check, so it keeps
  // its old content when the call raises.
  if (kind != dkSQLite && kind != dkFirebird) RaiseNotDefinedInDriver("GetObjectNames", kind);
  ANames.clear();
  std::string sql;
  if (kind == dkSQLite) {
    // SQLite lists tables only; any other container returns an empty list.
    if (AContainer != dcTables) return;
    sql = "select M.name from \"SQLite_master\" M where M.type = 'table'";
  } else {
    sql = FirebirdObjectQueries[AContainer];
  }
  ExecuteInTransaction([&](TqevTransaction*) {
    auto query = platform::sqlite::OpenQuery(CheckedConnection(), sql);
    for (query->First(); !query->Eof(); query->Next())
      ANames.push_back(query->FieldByName("NAME").AsString());
  });
}

void TqevFireDACController::GetFieldNames(const std::string& ATableOrViewName,
                                          std::vector<std::string>& ANames) {
  const int kind = GetDatabaseKind();
  if (kind != dkSQLite && kind != dkFirebird) RaiseNotDefinedInDriver("GetFieldNames", kind);
  ANames.clear();
  std::string name = ATableOrViewName;
  // One pair of enclosing double quotes is removed before binding, so "\"Orders\"" is looked up as
  // Orders.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  // The name is bound as a value, so no text of it reaches the statement.
  const std::string sql = kind == dkSQLite
                              ? "select name as NAME from pragma_table_info(:NAME)"
                              : "select RDB$FIELD_NAME as FIELDNAME\r\nfrom RDB$RELATION_FIELDS\r\n"
                                "where RDB$RELATION_NAME = :NAME\r\norder by RDB$FIELD_NAME";
  // The two dialects name the result column differently, so the column is chosen with the same
  // kind test as the statement.
  const char* column = kind == dkSQLite ? "NAME" : "FIELDNAME";
  ExecuteInTransaction([&](TqevTransaction*) {
    auto query = platform::sqlite::OpenQuery(CheckedConnection(), sql, {{"NAME", name}});
    for (query->First(); !query->Eof(); query->Next())
      ANames.push_back(query->FieldByName(column).AsString());
  });
}

std::vector<std::string> TqevFireDACController::GetFieldNames(const std::string& ATableOrViewName) {
  std::vector<std::string> names;
  GetFieldNames(ATableOrViewName, names);
  return names;
}

namespace {

platform::types::TDateTime DateTimeOf(const TValue& AValue) {
  // A null server value becomes the no-date value instead of raising when it is read as a number.
  if (AValue.IsNull()) return platform::types::TDateTime(platform::types::NoDateValue);
  return platform::types::TDateTime(AValue.AsFloat());
}

}  // namespace

platform::types::TDate TqevFireDACController::GetServerDate() {
  // The date and time are built from the number behind the date-time that DateTimeOf gives.
  return platform::types::TDate(
      DateTimeOf(
          ServerValue("GetServerDate", "select current_date as SERVERDATE from rdb$database", "SERVERDATE"))
          .Value);
}

platform::types::TTime TqevFireDACController::GetServerTime() {
  return platform::types::TTime(
      DateTimeOf(
          ServerValue("GetServerTime", "select current_time as SERVERTIME from rdb$database", "SERVERTIME"))
          .Value);
}

platform::types::TDateTime TqevFireDACController::GetServerTimeStamp() {
  return DateTimeOf(ServerValue("GetServerTimeStamp",
                                "select current_timestamp as SERVERTIMESTAMP from rdb$database",
                                "SERVERTIMESTAMP"));
}

int TqevFireDACController::GetConnectedUserCount() {
  // SQLite gives 1 without a query; any other kind but Firebird raises inside ServerValue. On
  // Firebird the count is of distinct remote process IDs among the attachments.
  if (GetDatabaseKind() == dkSQLite) return 1;
  return static_cast<int>(
      ServerValue("GetConnectedUserCount",
                  "select count(distinct MON$REMOTE_PID) as USERCOUNT from MON$ATTACHMENTS", "USERCOUNT")
          .AsInteger());
}

std::unique_ptr<TqevDataSet> TqevFireDACController::CreateQuery(TqevTransaction* ATransaction) {
  // The query starts with empty SQL, and both its read and update transactions are ATransaction.
  auto query = std::make_unique<TSQLiteQuery>(CheckedConnection(), "");
  query->Transaction = ATransaction;
  query->UpdateTransaction = ATransaction;
  return query;
}

void TqevFireDACController::RefreshRecord(TqevDataSet* AQuery) {
  AQuery->Refresh();
}

TqevTransaction* TqevFireDACController::GetTransaction(TqevDataSet* AQuery, bool AUpdate) {
  if (auto* query = dynamic_cast<TSQLiteQuery*>(AQuery))
    return AUpdate && query->UpdateTransaction ? query->UpdateTransaction : query->Transaction;
  if (auto* table = dynamic_cast<TSQLiteTable*>(AQuery)) return table->UpdateTransaction;
  return nullptr;
}

TqevConnection* TqevFireDACController::GetQueryConnection(TqevDataSet* AQuery) {
  if (auto* query = dynamic_cast<TSQLiteQuery*>(AQuery)) return &query->Connection();
  if (auto* table = dynamic_cast<TSQLiteTable*>(AQuery)) return &table->Connection();
  return nullptr;
}

std::string TqevFireDACController::GetSQL(TqevDataSet* AQuery, TqevSQLType ASQLType) {
  auto* query = dynamic_cast<TSQLiteQuery*>(AQuery);
  if (query == nullptr) return {};
  if (ASQLType == stSelect) return query->SQL();
  // Update statement types index UpdateSQL at their type value minus one. A query without an
  // update object, or a dataset that is no query, gives an empty text.
  return query->HasUpdateObject ? query->UpdateSQL[ASQLType - 1] : std::string();
}

void TqevFireDACController::SetSQL(TqevDataSet* AQuery, TqevSQLType ASQLType, const std::string& ASQL) {
  auto* query = dynamic_cast<TSQLiteQuery*>(AQuery);
  if (query == nullptr) return;
  if (ASQLType == stSelect)
    query->SetSQL(ASQL);
  else if (query->HasUpdateObject)
    query->UpdateSQL[ASQLType - 1] = ASQL;
}

void TqevFireDACController::SetIndexFieldNames(TqevDataSet* AQuery, const std::string& AIndexFieldNames) {
  // The index text is converted first, so "name desc, id" is handed on as "NAME:D; ID"; a null
  // dataset is ignored.
  if (AQuery) AQuery->SetIndexFieldNames(IndexFieldNamesOf(AIndexFieldNames));
}

// Statements

platform::sqlite::TParams BindParameters(const TqevParamNames& AParamNames,
                                         const TqevParamValues& AParamValues) {
  // A difference in the counts raises before any file is read or any transaction is started.
  if (AParamNames.size() != AParamValues.size())
    throw EQEVDatabaseException("The parameter names and values differ in number");
  platform::sqlite::TParams params;
  for (std::size_t i = 0; i < AParamNames.size(); ++i) {
    const TqevSQLValue& value = AParamValues[i];
    if (value.IsFileBlob()) {
      std::ifstream file(value.FileName(), std::ios::binary);
      if (!file) throw platform::rtl::EFOpenError("Cannot open file \"" + value.FileName() + "\"");
      // The whole file is read into the blob as raw bytes; an empty file gives an empty blob.
      platform::sqlite::TBlob bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      params.push_back({AParamNames[i], TValue(std::move(bytes))});
    } else {
      // A plain value goes through VariantToSQLiteValue, so a no-date value binds as NULL and a
      // date-time as ISO text.
      params.push_back({AParamNames[i], VariantToSQLiteValue(value.Value())});
    }
  }
  return params;
}

int TqevFireDACController::ExecuteSQL(const std::string& ASQL, const TqevParamNames& AParamNames,
                                      const TqevParamValues& AParamValues, TqevTransaction* ATransaction) {
  if (ATransaction == nullptr) throw EQEVDatabaseException(STransactionRequired);
  // Binding comes first, so a missing file or a count mismatch raises before the transaction is
  // started.
  const platform::sqlite::TParams params = BindParameters(AParamNames, AParamValues);
  StartTransaction(ATransaction, false);
  // The SQLite layer runs every statement of the text in turn, unprepared beforehand.
  return platform::sqlite::Execute(CheckedConnection(), ASQL, params);
}

std::unique_ptr<TqevDataSet> TqevFireDACController::OpenQuery(const std::string& ASQL,
                                                              const TqevParamNames& AParamNames,
                                                              const TqevParamValues& AParamValues,
                                                              TqevTransaction* ATransaction) {
  if (ATransaction == nullptr) throw EQEVDatabaseException(STransactionRequired);
  auto query =
      std::make_unique<TSQLiteQuery>(CheckedConnection(), ASQL, BindParameters(AParamNames, AParamValues));
  query->Transaction = ATransaction;
  query->UpdateTransaction = ATransaction;
  StartTransaction(ATransaction, false);
  query->Open();
  // An empty result is dropped while the flag is true: the caller gets null and the unique_ptr
  // frees the query here.
  if (query->IsEmpty() && FFreeExecSQLQueryIfEmpty) return nullptr;
  return query;
}

void TqevFireDACController::PostDatabaseEvent(const std::string& AEventName, TqevTransaction* ATransaction) {
  // The operation is reported as SendEvent, the public name callers use.
  if (GetDatabaseKind() != dkFirebird) RaiseNotDefinedInDriver("SendEvent", GetDatabaseKind());
  // The event name goes through VarToSQLString as a string, so it reaches the execute block as a
  // quoted literal and not as raw text.
  const std::string quoted = VarToSQLString(Variant(AEventName), TFieldType::ftString);
  ExecSQL(ReplaceAll("execute block as begin post_event %EVENTNAME%; end", "%EVENTNAME%", quoted), {}, {},
          ATransaction);
}

bool TqevFireDACController::CheckValueIsExistsInMemTable(TqevDataSet* AMemTable,
                                                         const std::string& AFieldName,
                                                         const Variant& AValue) {
  // Only the first key field is used: key fields "ID;CODE" give ID. An empty key list raises.
  const std::string keyName = AMemTable->KeyFields().substr(0, AMemTable->KeyFields().find(';'));
  if (keyName.empty()) throw EQEVDatabaseControllerException(Format(SKeyFieldsNotSet, {AMemTable->Name}));
  const int key = AMemTable->FieldByName(keyName).Index();
  const int field = AMemTable->FieldByName(AFieldName).Index();
  const bool editing = AMemTable->State() == platform::sqlite::TDataSetState::dsEdit;
  const TValue editedKey = editing ? AMemTable->Fields(key).Value() : TValue();
  const TValue wanted = VariantToSQLiteValue(AValue);
  using platform::sqlite::SameValue;
  for (const auto& row : AMemTable->Rows()) {
    // While the record is being edited, the stored row with the edited record's key is skipped, so
    // a record does not match its own stored value.
    if (editing && SameValue(row[key], editedKey)) continue;
    if (SameValue(row[field], wanted)) return true;
  }
  return false;
}

void TqevFireDACController::SetParamValue(TqevDataSet* AQuery, const std::string& AName,
                                          const Variant& AValue) {
  // Datasets that are no query are ignored without an error.
  if (auto* query = dynamic_cast<TSQLiteQuery*>(AQuery))
    query->SetParamValue(AName, VariantToSQLiteValue(AValue));
}

Variant TqevFireDACController::GetParamValue(TqevDataSet* AQuery, const std::string& AName) {
  auto* query = dynamic_cast<TSQLiteQuery*>(AQuery);
  const TValue* value = query ? query->FindParam(AName) : nullptr;
  // A dataset that is no query, or a parameter that is not found, gives Null.
  return value ? SQLiteValueToVariant(*value) : Variant::Null();
}

bool TqevFireDACController::GetParamNamesAndValues(TqevDataSet* AQuery,
                                                   std::unique_ptr<IqevParameters>& AValues) {
  // The output is reset first, so it is null on every false return.
  AValues.reset();
  auto* query = dynamic_cast<TSQLiteQuery*>(AQuery);
  if (query == nullptr) return false;
  const std::vector<std::string> names = platform::sqlite::ParamNames(query->Connection(), query->SQL());
  if (names.empty()) return false;
  auto parameters = std::make_unique<TqevParameters>();
  for (const std::string& name : names) {
    const TValue* value = query->FindParam(name);
    // Names are upper-cased as they are stored, and a parameter with no value set is stored as
    // Null.
    parameters->Add(UpperCase(name), value ? SQLiteValueToVariant(*value) : Variant::Null(),
                    TFieldType::ftUnknown);
  }
  AValues = std::move(parameters);
  return true;
}

void TqevFireDACController::CascadeDelete(TqevDataSet* ADataSet) {
  // The SQLite layer links no detail data sets to a master, so only the record itself goes.
  ADataSet->Delete();
}

std::unique_ptr<TqevCustomEventAlerter> TqevFireDACController::CreateAllerter() {
  // The alerter is given this controller's address, so the controller must outlive it.
  return std::make_unique<TqevFireDACEventAlerter>(this);
}
