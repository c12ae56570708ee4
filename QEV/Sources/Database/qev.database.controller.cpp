/*
 * Keeps a process-wide registry of database controllers, runs SQL through a controller's
 * transactions, and converts between Variant values and SQLite values or SQL literals. A
 * controller registers itself by name when loaded and unregisters when destroyed. SetConnection
 * refuses a connection that another registered controller already uses. Each execution call
 * without a transaction hands a lambda to ExecuteInTransaction, while the overload taking a
 * transaction does the work through OpenQuery, ExecuteSQL or PostDatabaseEvent. TqevSQLResult
 * holds a detached copy of a query's rows with its own cursor and BOF/EOF flags.
 */
#include "qev.database.controller.h"

#include "platform.text.casing.h"
#include "platform.text.format.h"
#include "platform.types.datetimeformat.h"
#include "qev.core.str.h"

#include <algorithm>
#include <climits>
#include <cstdint>

using platform::text::Format;
using platform::text::UpperCase;

TqevDatabaseController::TqevDatabaseController()
    : SQLFormatSettings(platform::text::IsoDateFormatSettings()) {}

TqevDatabaseController::~TqevDatabaseController() {
  TqevDatabaseControllerManager& manager = DatabaseControllerManager();
  // A later controller of the same name replaces the registry entry, so this one is removed only
  // while the entry still points at it. The IsRegistered check comes first because GetItemByName
  // throws for a missing name.
  if (manager.IsRegistered(Name) && manager.GetItemByName(Name) == this) manager.UnRegisterController(this);
  // The connection must no longer call back into a destroyed controller.
  if (FConnection) FConnection->RemoveFreeNotification(this);
}

void TqevDatabaseController::Loaded() {
  DatabaseControllerManager().RegisterController(this);
}

void TqevDatabaseController::SetConnection(TqevConnection* AConnection) {
  if (AConnection == FConnection) return;
  if (AConnection != nullptr) {
    // A connection used by another registered controller is refused; setting the same connection
    // again already returned above.
    TqevDatabaseController* owner = DatabaseControllerManager().GetControllerByConnection(AConnection);
    if (owner != nullptr && owner != this)
      throw EQEVDatabaseControllerException(Format(SConnectionAlreadyOwned, {AConnection->Name}));
  }
  if (FConnection) FConnection->RemoveFreeNotification(this);
  FConnection = AConnection;
  // If the connection is freed first, the callback clears the pointer so the controller never
  // keeps a dangling one.
  if (FConnection) FConnection->FreeNotification(this, [this] { FConnection = nullptr; });
}

void TqevDatabaseController::CommitTransaction(TqevTransaction* ATransaction, bool AClose) {
  // AClose picks the closing form; otherwise the retaining variant is used.
  StopTransaction(ATransaction, AClose ? teCommit : teCommitRetaining);
}

void TqevDatabaseController::RollbackTransaction(TqevTransaction* ATransaction, bool AClose) {
  StopTransaction(ATransaction, AClose ? teRollback : teRollbackRetaining);
}

// Manager

TqevDatabaseControllerManager& DatabaseControllerManager() {
  // Created on first use and shared by every caller.
  static TqevDatabaseControllerManager manager;
  return manager;
}

void TqevDatabaseControllerManager::RegisterController(TqevDatabaseController* AController) {
  // Names are compared upper-cased, so "Main" and "MAIN" share one entry. Registering a name again
  // swaps the pointer and keeps the entry's place.
  const std::string key = UpperCase(AController->Name);
  for (auto& [name, controller] : FControllerList)
    if (name == key) {
      controller = AController;
      return;
    }
  // New names go to the end, so the first controller registered stays MainController while it is
  // registered.
  FControllerList.emplace_back(key, AController);
}

void TqevDatabaseControllerManager::UnRegisterController(TqevDatabaseController* AController) {
  // The controller must be present, found by pointer; then every entry under its upper-cased name
  // is removed.
  auto it = std::find_if(FControllerList.begin(), FControllerList.end(),
                         [&](const auto& entry) { return entry.second == AController; });
  if (it == FControllerList.end())
    throw EQEVDatabaseControllerManagerException(Format(SControllerNotRegistered, {AController->Name}));
  const std::string key = UpperCase(AController->Name);
  FControllerList.erase(std::remove_if(FControllerList.begin(), FControllerList.end(),
                                       [&](const auto& entry) { return entry.first == key; }),
                        FControllerList.end());
}

bool TqevDatabaseControllerManager::IsRegistered(const std::string& AName) const {
  const std::string key = UpperCase(AName);
  return std::any_of(FControllerList.begin(), FControllerList.end(),
                     [&](const auto& entry) { return entry.first == key; });
}

TqevDatabaseController* TqevDatabaseControllerManager::GetItemByName(const std::string& AName) const {
  const std::string key = UpperCase(AName);
  for (const auto& [name, controller] : FControllerList)
    if (name == key) return controller;
  throw EQEVDatabaseControllerManagerException(Format(SControllerNameNotFound, {AName}));
}

TqevDatabaseController* TqevDatabaseControllerManager::GetItem(int Index) const {
  // Out-of-range indexes throw rather than reading past the list.
  if (Index < 0 || Index >= ControllerCount())
    throw EQEVDatabaseControllerManagerException("List index out of bounds");
  return FControllerList[static_cast<std::size_t>(Index)].second;
}

TqevDatabaseController* TqevDatabaseControllerManager::MainController() const {
  return FControllerList.empty() ? nullptr : FControllerList.front().second;
}

TqevDatabaseController* TqevDatabaseControllerManager::GetControllerByConnection(
    const TqevConnection* AConnection) const {
  if (AConnection == nullptr) return nullptr;
  // A linear scan that returns the first controller using the connection.
  for (const auto& entry : FControllerList)
    if (entry.second->Connection() == AConnection) return entry.second;
  return nullptr;
}

TqevDatabaseController* TqevDatabaseControllerManager::CheckController(
    TqevDatabaseController* AController) const {
  // Null means the main controller, which is itself null when none is registered.
  return AController != nullptr ? AController : MainController();
}

// Values

platform::sqlite::TValue VariantToSQLiteValue(const Variant& AValue) {
  using platform::rtti::TVarType;
  using platform::sqlite::TValue;
  // Empty and null both become SQL NULL.
  if (AValue.IsEmpty() || AValue.IsNull()) return TValue();
  switch (AValue.VarType()) {
    case platform::rtti::varBoolean:
      return TValue(std::int64_t{AValue.AsBoolean() ? 1 : 0});
    case platform::rtti::varSingle:
    case platform::rtti::varDouble:
      return TValue(AValue.AsDouble());
    case platform::rtti::varCurrency:
      return TValue(AValue.AsCurrency().ToDouble());
    case platform::rtti::varUInt64: {
      const std::uint64_t u = AValue.AsUInt64();
      // Values above INT64_MAX cannot be integers and go in as doubles; 2^64-1, for example,
      // becomes about 1.8e19 with its low digits rounded away.
      return u <= static_cast<std::uint64_t>(INT64_MAX) ? TValue(static_cast<std::int64_t>(u))
                                                        : TValue(static_cast<double>(u));
    }
    case platform::rtti::varDate:
    case platform::rtti::varSQLTimeStamp: {
      const platform::types::TDateTime dt = AValue.AsDateTime();
      // The no-date value becomes NULL; other dates are stored as text to the second.
      if (dt.Value == platform::types::NoDateValue) return TValue();
      return TValue(platform::types::FormatDateTime("yyyy-mm-dd hh:nn:ss", dt.Value));
    }
    case platform::rtti::varUString:
      return TValue(AValue.AsString());
    default:
      // Any other variant type is read through AsInt64.
      return TValue(AValue.AsInt64());
  }
}

Variant SQLiteValueToVariant(const platform::sqlite::TValue& AValue) {
  using platform::sqlite::TValue;
  switch (AValue.Kind()) {
    case TValue::TKind::Null:
      return Variant::Null();
    case TValue::TKind::Integer:
      return Variant(AValue.AsInteger());
    case TValue::TKind::Float:
      return Variant(AValue.AsFloat());
    // Every kind other than null, integer and float is read back as text.
    default:
      return Variant(AValue.AsText());
  }
}

// Detached result

TqevSQLResult::TqevSQLResult(const std::vector<std::string>& AFieldNames) {
  // Each upper-cased name maps to its column index, so field lookups ignore case.
  for (std::size_t i = 0; i < AFieldNames.size(); ++i)
    FFieldNames[UpperCase(AFieldNames[i])] = static_cast<int>(i);
}

void TqevSQLResult::AppendRecord() {
  const int index = RecordCount();
  // The new record takes the next index, is filled with nulls and becomes current, ready for
  // SetValue.
  FRecords[index] = std::vector<Variant>(FFieldNames.size(), Variant::Null());
  SetRecNo(index);
}

void TqevSQLResult::SetValue(int AColumn, const Variant& AValue) {
  FRecords[FRecNo][static_cast<std::size_t>(AColumn)] = AValue;
  // FCurrentRecord is a copy, so it is refreshed after each change to the stored record.
  FCurrentRecord = FRecords[FRecNo];
}

void TqevSQLResult::SetRecNo(int ARecNo) {
  FRecNo = ARecNo;
  // Record number -1 means no current record and an empty value list.
  FCurrentRecord = ARecNo >= 0 ? FRecords[ARecNo] : std::vector<Variant>();
}

void TqevSQLResult::Rewind() {
  // An empty result is both BOF and EOF; otherwise the cursor sits on the first record with BOF
  // set.
  if (FRecords.empty()) {
    SetRecNo(-1);
    FBOF = FEOF = true;
  } else {
    SetRecNo(0);
    FBOF = true;
    FEOF = false;
  }
}

Variant TqevSQLResult::FieldValue(const std::string& AFieldName) const {
  // Reading a field of an empty result throws instead of answering null, and so does an unknown
  // name.
  if (FRecords.empty()) throw EQEVDatabaseControllerManagerException(SResultIsEmpty);
  auto it = FFieldNames.find(UpperCase(AFieldName));
  if (it == FFieldNames.end())
    throw EQEVDatabaseControllerManagerException(Format(SResultFieldNotFound, {AFieldName}));
  return FCurrentRecord[static_cast<std::size_t>(it->second)];
}

void TqevSQLResult::First() {
  SetRecNo(FRecords.empty() ? -1 : 0);
  FBOF = true;
}

void TqevSQLResult::Last() {
  // On an empty result RecordCount() - 1 is -1, so the cursor lands on no record with both flags
  // set.
  SetRecNo(RecordCount() - 1);
  FEOF = true;
  if (FRecords.empty()) FBOF = true;
}

void TqevSQLResult::Next() {
  if (FRecords.empty()) return;
  // Next on the last record stays there and sets EOF, so a loop while !Eof visits each record
  // once.
  if (FRecNo < RecordCount() - 1)
    SetRecNo(FRecNo + 1);
  else
    FEOF = true;
}

void TqevSQLResult::Prior() {
  if (FRecords.empty()) return;
  // Prior on the first record stays there and sets BOF.
  if (FRecNo == 0)
    FBOF = true;
  else
    SetRecNo(FRecNo - 1);
}

// Parameters

void TqevParameters::Add(const std::string& AName, const Variant& AValue, TFieldType ADataType) {
  // Names are upper-cased, so adding a name twice in any case replaces the earlier value and type.
  FParameters[UpperCase(AName)] = {AValue, ADataType};
}

std::string TqevParameters::GetParamName(int Index) const {
  // Positions follow the container's iteration order, the same order ParamsToArray lists them in.
  // Index must be in range, as std::next does not check it.
  return std::next(FParameters.begin(), Index)->first;
}

Variant TqevParameters::GetParamValue(int Index) const {
  return std::next(FParameters.begin(), Index)->second.Value;
}

TFieldType TqevParameters::GetDataType(int Index) const {
  return std::next(FParameters.begin(), Index)->second.DataType;
}

Variant TqevParameters::ParamByName(const std::string& AParamName) const {
  auto it = FParameters.find(UpperCase(AParamName));
  if (it == FParameters.end())
    throw EQEVDatabaseControllerException("Parameter \"" + AParamName + "\" not found");
  return it->second.Value;
}

void TqevParameters::ParamsToArray(std::vector<std::string>& AParamNames,
                                   std::vector<Variant>& AParamValues) const {
  AParamNames.clear();
  AParamValues.clear();
  for (const auto& [name, record] : FParameters) {
    AParamNames.push_back(name);
    AParamValues.push_back(record.Value);
  }
}

// Event alerter

void TqevCustomEventAlerter::SetActive(bool AValue) {
  // Only a real change calls ActiveChanged, whereas SetEvents always calls EventsChanged.
  if (AValue == FActive) return;
  FActive = AValue;
  ActiveChanged();
}

void TqevCustomEventAlerter::SetEvents(std::vector<std::string> AEvents) {
  FEvents = std::move(AEvents);
  EventsChanged();
}

void TqevCustomEventAlerter::DoEvent(const std::string& AEvent) {
  if (OnEvent) OnEvent(*this, AEvent);
}

// Controller: execution

int TqevDatabaseController::ExecSQL(const std::string& ASQL, const TqevParamNames& AParamNames,
                                    const TqevParamValues& AParamValues) {
  // Without a transaction the work runs inside ExecuteInTransaction, which supplies one; the
  // overloads taking a transaction do the work directly.
  return ExecuteInTransaction(
      [&](TqevTransaction* T) { return ExecuteSQL(ASQL, AParamNames, AParamValues, T); });
}

int TqevDatabaseController::ExecSQL(const std::string& ASQL, const TqevParamNames& AParamNames,
                                    const TqevParamValues& AParamValues, TqevTransaction* ATransaction) {
  return ExecuteSQL(ASQL, AParamNames, AParamValues, ATransaction);
}

std::unique_ptr<TqevDataSet> TqevDatabaseController::ExecSQLResult(const std::string& ASQL,
                                                                   const TqevParamNames& AParamNames,
                                                                   const TqevParamValues& AParamValues) {
  return ExecuteInTransaction(
      [&](TqevTransaction* T) { return OpenQuery(ASQL, AParamNames, AParamValues, T); });
}

std::unique_ptr<TqevDataSet> TqevDatabaseController::ExecSQLResult(const std::string& ASQL,
                                                                   const TqevParamNames& AParamNames,
                                                                   const TqevParamValues& AParamValues,
                                                                   TqevTransaction* ATransaction) {
  return OpenQuery(ASQL, AParamNames, AParamValues, ATransaction);
}

void TqevDatabaseController::ExecSQLResult(const std::string& ASQL, const TqevParamNames& AParamNames,
                                           const TqevParamValues& AParamValues,
                                           const TqevExecSQLResult& AExecSQLResult) {
  ExecuteInTransaction(
      [&](TqevTransaction* T) { ExecSQLResult(ASQL, AParamNames, AParamValues, T, AExecSQLResult); });
}

void TqevDatabaseController::ExecSQLResult(const std::string& ASQL, const TqevParamNames& AParamNames,
                                           const TqevParamValues& AParamValues, TqevTransaction* ATransaction,
                                           const TqevExecSQLResult& AExecSQLResult) {
  // A missing callback is reported before the query runs; no data set means no call.
  if (!AExecSQLResult) throw EQEVDatabaseException(SExecSQLResultProcIsNil);
  std::unique_ptr<TqevDataSet> dataSet = OpenQuery(ASQL, AParamNames, AParamValues, ATransaction);
  if (dataSet) AExecSQLResult(*dataSet);
}

void TqevDatabaseController::ExecSQLResult(const std::string& ASQL, const TqevParamNames& AParamNames,
                                           const TqevParamValues& AParamValues,
                                           std::unique_ptr<IqevSQLResult>& AResult) {
  ExecuteInTransaction(
      [&](TqevTransaction* T) { ExecSQLResult(ASQL, AParamNames, AParamValues, T, AResult); });
}

void TqevDatabaseController::ExecSQLResult(const std::string& ASQL, const TqevParamNames& AParamNames,
                                           const TqevParamValues& AParamValues, TqevTransaction* ATransaction,
                                           std::unique_ptr<IqevSQLResult>& AResult) {
  // AResult is emptied first, so an empty or throwing query leaves it null rather than holding an
  // earlier result.
  AResult.reset();
  std::unique_ptr<TqevDataSet> dataSet = OpenQuery(ASQL, AParamNames, AParamValues, ATransaction);
  if (!dataSet || dataSet->IsEmpty()) return;
  dataSet->First();
  std::vector<std::string> names;
  // Column names come from the data set, and each row's values are converted with
  // SQLiteValueToVariant, copying the whole result so it outlives the data set.
  for (int i = 0; i < dataSet->FieldCount(); ++i) names.push_back(dataSet->Fields(i).FieldName());
  auto result = std::make_unique<TqevSQLResult>(names);
  while (!dataSet->Eof()) {
    result->AppendRecord();
    for (int i = 0; i < dataSet->FieldCount(); ++i)
      result->SetValue(i, SQLiteValueToVariant(dataSet->Fields(i).Value()));
    dataSet->Next();
  }
  // Rewound so the caller starts on the first record.
  result->Rewind();
  AResult = std::move(result);
}

Variant TqevDatabaseController::ExecSQLResult(const std::string& ASQL, const std::string& AResultFieldName,
                                              const TqevParamNames& AParamNames,
                                              const TqevParamValues& AParamValues) {
  return ExecuteInTransaction([&](TqevTransaction* T) {
    return ExecSQLResult(ASQL, AResultFieldName, AParamNames, AParamValues, T);
  });
}

Variant TqevDatabaseController::ExecSQLResult(const std::string& ASQL, const std::string& AResultFieldName,
                                              const TqevParamNames& AParamNames,
                                              const TqevParamValues& AParamValues,
                                              TqevTransaction* ATransaction) {
  std::unique_ptr<TqevDataSet> dataSet = OpenQuery(ASQL, AParamNames, AParamValues, ATransaction);
  if (!dataSet) return Variant::Null();
  // Only the first record's field is returned; no data set or no rows give Null.
  dataSet->First();
  if (dataSet->IsEmpty()) return Variant::Null();
  return SQLiteValueToVariant(dataSet->FieldByName(AResultFieldName).Value());
}

void TqevDatabaseController::SendEvent(const std::string& AEventName) {
  ExecuteInTransaction([&](TqevTransaction* T) { PostDatabaseEvent(AEventName, T); });
}

void TqevDatabaseController::SendEvent(const std::string& AEventName, TqevTransaction* ATransaction) {
  PostDatabaseEvent(AEventName, ATransaction);
}

void TqevDatabaseController::NoFreeExecSQLQueryIfEmpty(const std::function<void()>& AExecSQLProc) {
  // The flag is false only while the callback runs and is set back to true whether it returns or
  // throws.
  FFreeExecSQLQueryIfEmpty = false;
  try {
    AExecSQLProc();
  } catch (...) {
    FFreeExecSQLQueryIfEmpty = true;
    throw;
  }
  FFreeExecSQLQueryIfEmpty = true;
}

Variant TqevDatabaseController::GetParamValue(TqevDataSet*, const std::string&) {
  // The base controller knows no parameter values and answers Null.
  return Variant::Null();
}

// SQL literals

namespace {

std::string Quoted(const std::string& AText) {
  std::string result = "'";
  for (char c : AText) {
    result += c;
    // Single quotes are doubled: it's becomes 'it''s'.
    if (c == '\'') result += '\'';
  }
  return result + "'";
}

}  // namespace

std::string TqevDatabaseController::VarToSQLString(const Variant& AValue, TFieldType AFieldType) const {
  // Empty and null give the unquoted literal null for every field type.
  if (AValue.IsEmpty() || AValue.IsNull()) return "null";
  using enum TFieldType;
  switch (AFieldType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
      return Quoted(AValue.AsString());
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
    case ftLargeint:
      return AValue.AsString();
    case ftBoolean:
      return AValue.AsBoolean() ? "1" : "0";
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      // Floats use up to 15 significant digits with a '.' separator passed explicitly, so 0.1
      // gives 0.1.
      return platform::text::FloatToStrGeneral(AValue.AsDouble(), 15, '.');
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
      const double dt = AValue.AsDateTime().Value;
      // The system's no-date value stands for a missing date.
      if (dt == platform::types::NoDateValue) return "null";
      if (AFieldType == ftDate) return Quoted(platform::types::FormatDateTime("yyyy-mm-dd", dt));
      if (AFieldType == ftTime) return Quoted(platform::types::FormatDateTime("hh:nn:ss", dt));
      // A date-time at exactly midnight, milliseconds included, is written as a date alone; any
      // other keeps the time to the second, dropping milliseconds.
      const bool midnight = platform::types::FormatDateTime("hh:nn:ss.zzz", dt) == "00:00:00.000";
      return Quoted(platform::types::FormatDateTime(midnight ? "yyyy-mm-dd" : "yyyy-mm-dd hh:nn:ss", dt));
    }
    case ftMemo:
    case ftWideMemo: {
      const std::string text = AValue.AsString();
      // A memo holding only white space is written as null.
      return TrimWhiteSpace(text).empty() ? "null" : Quoted(text);
    }
    default:
      break;
  }
  // Field types not listed above throw with their name.
  throw EQEVDatabaseControllerException(
      Format(SUnsupportedFieldType, {platform::sqlite::FieldTypeName(AFieldType)}));
}
