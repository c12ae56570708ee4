/*
 * Declares the database abstraction that the rest of the framework codes against: statement
 * parameter values, a detached result set, named parameter collections, event alerters, the
 * abstract controller and the registry that finds controllers by name. Callers hand SQL text with
 * parallel name and value vectors to the public ExecSQL and ExecSQLResult overloads, either with a
 * transaction of their own or without one. A driver class derived from TqevDatabaseController
 * implements the pure virtual members, among them the protected ExecuteSQL, OpenQuery and
 * PostDatabaseEvent. ExecuteInTransaction wraps one piece of work in a private transaction. The
 * controller reaches the engine only through the connection pointer set by SetConnection.
 */
#pragma once

#include "platform.rtti.variant.h"
#include "platform.sqlite.connection.h"
#include "platform.sqlite.dataset.h"
#include "platform.sqlite.transaction.h"
#include "platform.text.formatsettings.h"
#include "platform.types.datetime.h"
#include "qev.database.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Controller errors and registry errors get separate exception types, both derived from
// EQEVException, so a caller can catch either kind alone or both through the base.
TLY_DECLARE_EXCEPTION(EQEVDatabaseControllerException, EQEVException);
TLY_DECLARE_EXCEPTION(EQEVDatabaseControllerManagerException, EQEVException);

// Each message with a %s placeholder is a format string that expects one name or type text when
// the exception is built.
inline constexpr const char* SConnectionAlreadyOwned =
    "Ehhez a connectionhoz \"%s\", már tartozik adatbázis vezérlő!";
inline constexpr const char* SControllerNotRegistered =
    "Ez az adatbázis vezérlő \"%s\" nincs beregisztrálva!";
inline constexpr const char* SControllerNameNotFound =
    "Ilyen néven \"%s\" nincs adatbázis vezérlő beregisztrálva!!";
inline constexpr const char* SUnsupportedFieldType = "Nem támogatott mezőtípus %s!";
inline constexpr const char* SResultIsEmpty = "A lekérdezés nem tartalmaz adatokat!";
inline constexpr const char* SResultFieldNotFound = "A mező \"%s\" nem létezik!";

using TqevConnection = platform::sqlite::TSQLiteConnection;
using TqevTransaction = platform::sqlite::TSQLiteTransaction;
using TqevDataSet = platform::sqlite::TDataSet;
using platform::rtti::Variant;
using platform::sqlite::TFieldType;

// A file whose bytes a statement parameter receives as a blob. Only code makes one: a text value is
// always bound as text, whatever it says.
struct TqevFileBlob {
  // The file is opened in binary and read whole only when the parameters are bound; a file that
  // cannot be opened raises EFOpenError at that point, not when the value is made.
  std::string FileName;
};

// A statement parameter value: a variant, or the contents of a file.
class TqevSQLValue {
public:
  TqevSQLValue() = default;
  // Takes the name out of the blob and sets the flag; FValue stays a default Variant, so for a
  // file only FileName means anything.
  TqevSQLValue(TqevFileBlob AFile) : FFile(std::move(AFile.FileName)), FIsFile(true) {}
  // Any argument a Variant can be built from takes this constructor, a string too, so the result
  // has IsFileBlob false and an empty FileName.
  template <typename T>
  requires std::constructible_from<Variant, T&&> TqevSQLValue(T&& AValue)
      : FValue(Variant(std::forward<T>(AValue))) {}

  const Variant& Value() const noexcept { return FValue; }
  bool IsFileBlob() const noexcept { return FIsFile; }
  const std::string& FileName() const noexcept { return FFile; }

private:
  Variant FValue;
  std::string FFile;
  bool FIsFile = false;
};

using TqevParamNames = std::vector<std::string>;
using TqevParamValues = std::vector<TqevSQLValue>;
using TqevExecSQLResult = std::function<void(TqevDataSet&)>;

// A parameter's value with its declared field type; the type stays ftUnknown when nothing sets it,
// as GetParamNamesAndValues in the FireDAC driver does.
struct TqevParamRecord {
  Variant Value;
  TFieldType DataType = TFieldType::ftUnknown;
};

// A detached copy of a result set.
class IqevSQLResult {
public:
  virtual ~IqevSQLResult() = default;
  virtual Variant FieldValue(const std::string& AFieldName) const = 0;
  virtual void Next() = 0;
  virtual void Prior() = 0;
  virtual void First() = 0;
  virtual void Last() = 0;
  virtual bool IsEmpty() const = 0;
  virtual bool GetEOF() const = 0;  // EOF is the C library's macro
  virtual bool GetBOF() const = 0;
};

// Holds records in a map keyed by record number and column names in a map to their column index,
// so a lookup by field name needs no walk over the columns.
class TqevSQLResult : public IqevSQLResult {
public:
  explicit TqevSQLResult(const std::vector<std::string>& AFieldNames);
  // Appends a record of one Null per column and makes it current.
  void AppendRecord();
  void SetValue(int AColumn, const Variant& AValue);
  void Rewind();

  Variant FieldValue(const std::string& AFieldName) const override;
  void Next() override;
  void Prior() override;
  void First() override;
  void Last() override;
  bool IsEmpty() const override { return FRecords.empty(); }
  bool GetEOF() const override { return FEOF; }
  bool GetBOF() const override { return FBOF; }
  int RecNo() const noexcept { return FRecNo; }
  int RecordCount() const noexcept { return static_cast<int>(FRecords.size()); }

private:
  void SetRecNo(int ARecNo);

  // Minus one means there is no current record, which is the state of a new result before any
  // record is appended.
  int FRecNo = -1;
  // EOF and BOF both start true, so a result with no records already reads as being at both ends.
  bool FEOF = true;
  bool FBOF = true;
  std::map<std::string, int> FFieldNames;
  std::map<int, std::vector<Variant>> FRecords;
  std::vector<Variant> FCurrentRecord;
};

// Named parameter values.
class IqevParameters {
public:
  virtual ~IqevParameters() = default;
  virtual int GetParameterCount() const = 0;
  virtual std::string GetParamName(int Index) const = 0;
  virtual Variant GetParamValue(int Index) const = 0;
  virtual TFieldType GetDataType(int Index) const = 0;
  virtual Variant ParamByName(const std::string& AParamName) const = 0;
  virtual void ParamsToArray(std::vector<std::string>& AParamNames,
                             std::vector<Variant>& AParamValues) const = 0;
};

// Parameters are kept in a std::map keyed by name, so there is at most one record per name and any
// walk over the map runs in name order, not in the order of Add calls.
class TqevParameters : public IqevParameters {
public:
  void Add(const std::string& AName, const Variant& AValue, TFieldType ADataType);
  int GetParameterCount() const override { return static_cast<int>(FParameters.size()); }
  std::string GetParamName(int Index) const override;
  Variant GetParamValue(int Index) const override;
  TFieldType GetDataType(int Index) const override;
  Variant ParamByName(const std::string& AParamName) const override;
  void ParamsToArray(std::vector<std::string>& AParamNames,
                     std::vector<Variant>& AParamValues) const override;

private:
  std::map<std::string, TqevParamRecord> FParameters;
};

class TqevDatabaseController;

// Listens for named database events.
class TqevCustomEventAlerter {
public:
  using TqevEventAlerterEvent =
      std::function<void(TqevCustomEventAlerter& Sender, const std::string& AEvent)>;

  // The controller pointer is only stored; the alerter does not own or free it.
  explicit TqevCustomEventAlerter(TqevDatabaseController* AController) : FController(AController) {}
  virtual ~TqevCustomEventAlerter() = default;

  bool Active() const noexcept { return FActive; }
  void SetActive(bool AValue);
  const std::vector<std::string>& Events() const noexcept { return FEvents; }
  void SetEvents(std::vector<std::string> AEvents);
  TqevEventAlerterEvent OnEvent;
  TqevDatabaseController* Controller() const noexcept { return FController; }

protected:
  // A derived alerter implements these two to react when the event list or the active state
  // changes.
  virtual void EventsChanged() = 0;
  virtual void ActiveChanged() = 0;
  // The platform reports an event.
  void DoEvent(const std::string& AEvent);

private:
  bool FActive = false;
  std::vector<std::string> FEvents;
  // Not owned; the creating controller must outlive the alerter.
  TqevDatabaseController* FController;
};

// The engine value of a variant; the no-date value is NULL, a Boolean 0 or 1, a date-time ISO text.
platform::sqlite::TValue VariantToSQLiteValue(const Variant& AValue);
Variant SQLiteValueToVariant(const platform::sqlite::TValue& AValue);

// The framework's door to the database: transactions, statements, metadata and the connection.
class TqevDatabaseController {
public:
  // Copying is deleted because controllers are handled by pointer, both by the registry and by the
  // alerters they create.
  TqevDatabaseController();
  virtual ~TqevDatabaseController();
  TqevDatabaseController(const TqevDatabaseController&) = delete;
  TqevDatabaseController& operator=(const TqevDatabaseController&) = delete;

  std::string Name;
  // After the owner has set it up: makes the controller findable by name.
  void Loaded();

  // Null until SetConnection is called; in the FireDAC driver every operation that goes through
  // CheckedConnection raises while it is null.
  TqevConnection* Connection() const noexcept { return FConnection; }
  void SetConnection(TqevConnection* AConnection);
  platform::text::TFormatSettings SQLFormatSettings;
  // While true, the FireDAC driver's OpenQuery returns null for a query that opened with no rows,
  // so callers must check the dataset pointer.
  bool FreeExecSQLQueryIfEmpty() const noexcept { return FFreeExecSQLQueryIfEmpty; }

  // A kind number as DatabaseKindName maps it; the FireDAC driver reads it from the connection's
  // DriverID and gives 0 when there is no connection or the ID is unknown.
  virtual int GetDatabaseKind() const = 0;
  // AKind: 0 default, 1 wait transaction, 2 read-only. The caller owns the result.
  virtual std::unique_ptr<TqevTransaction> CreateTransaction(int AKind) = 0;
  virtual void SetConnectionActive(bool AActive) = 0;
  virtual void SetConnectionParam(const std::string& AParamName, const std::string& AParamValue) = 0;
  virtual void CreateDatabase(const std::vector<std::string>& AParams) = 0;
  virtual void DropDatabase(const std::vector<std::string>& AParams) = 0;
  virtual void DefineWaitTransaction(TqevTransaction* ATransaction) = 0;
  virtual bool IsConnectionActive(const TqevTransaction* ATransaction) const = 0;
  virtual bool IsConnectionActive() const = 0;
  virtual std::unique_ptr<TqevConnection> CloneConnection(const TqevConnection& ASourceConnection) = 0;
  virtual void ConnectDatabase(const std::vector<std::string>& AParams) = 0;
  virtual bool IsTransactionActive(const TqevTransaction* ATransaction) const = 0;
  // In the FireDAC driver the result is true only when this call opened the transaction, which
  // tells the caller that ending it is its job.
  virtual bool StartTransaction(TqevTransaction* ATransaction, bool AEnabledNested) = 0;
  // In the FireDAC driver the retaining ends commit or roll back and then start the transaction
  // again, so the same object stays usable.
  virtual void StopTransaction(TqevTransaction* ATransaction, TqevTransactionEnd ATransactionEnd) = 0;
  virtual bool CheckSQL(const std::string& ASQL, std::string& AErrorMsg) = 0;
  virtual std::int64_t GetGeneratorValue(const std::string& AName) = 0;
  virtual std::int64_t GetNextGeneratorValue(const std::string& AName) = 0;
  virtual void GetObjectNames(TqevDBContainer AContainer, std::vector<std::string>& ANames) = 0;
  virtual void GetFieldNames(const std::string& ATableOrViewName, std::vector<std::string>& ANames) = 0;
  virtual std::vector<std::string> GetFieldNames(const std::string& ATableOrViewName) = 0;
  virtual platform::types::TDate GetServerDate() = 0;
  virtual platform::types::TTime GetServerTime() = 0;
  virtual platform::types::TDateTime GetServerTimeStamp() = 0;
  virtual int GetConnectedUserCount() = 0;
  virtual std::unique_ptr<TqevDataSet> CreateQuery(TqevTransaction* ATransaction) = 0;
  virtual void RefreshRecord(TqevDataSet* AQuery) = 0;
  virtual TqevTransaction* GetTransaction(TqevDataSet* AQuery, bool AUpdate) = 0;
  virtual TqevConnection* GetQueryConnection(TqevDataSet* AQuery) = 0;
  virtual std::string GetSQL(TqevDataSet* AQuery, TqevSQLType ASQLType) = 0;
  virtual void SetSQL(TqevDataSet* AQuery, TqevSQLType ASQLType, const std::string& ASQL) = 0;
  virtual void SetIndexFieldNames(TqevDataSet* AQuery, const std::string& AIndexFieldNames) = 0;

  virtual bool CheckValueIsExistsInMemTable(TqevDataSet* AMemTable, const std::string& AFieldName,
                                            const Variant& AValue) = 0;
  virtual std::string VarToSQLString(const Variant& AValue, TFieldType AFieldType) const;
  virtual void SetParamValue(TqevDataSet* AQuery, const std::string& AName, const Variant& AValue) = 0;
  virtual Variant GetParamValue(TqevDataSet* AQuery, const std::string& AName);
  // The FireDAC driver resets AValues first and returns false, with AValues null, when the dataset
  // is no query or its SQL has no parameters.
  virtual bool GetParamNamesAndValues(TqevDataSet* AQuery, std::unique_ptr<IqevParameters>& AValues) = 0;
  virtual void CascadeDelete(TqevDataSet* ADataSet) = 0;
  virtual std::unique_ptr<TqevCustomEventAlerter> CreateAllerter() = 0;

  void CommitTransaction(TqevTransaction* ATransaction, bool AClose);
  void RollbackTransaction(TqevTransaction* ATransaction, bool AClose);

  // The name and value vectors are parallel; in the FireDAC driver a difference in their sizes
  // raises before any statement runs.
  int ExecSQL(const std::string& ASQL, const TqevParamNames& AParamNames,
              const TqevParamValues& AParamValues);
  int ExecSQL(const std::string& ASQL, const TqevParamNames& AParamNames, const TqevParamValues& AParamValues,
              TqevTransaction* ATransaction);
  std::unique_ptr<TqevDataSet> ExecSQLResult(const std::string& ASQL, const TqevParamNames& AParamNames,
                                             const TqevParamValues& AParamValues);
  std::unique_ptr<TqevDataSet> ExecSQLResult(const std::string& ASQL, const TqevParamNames& AParamNames,
                                             const TqevParamValues& AParamValues,
                                             TqevTransaction* ATransaction);
  void ExecSQLResult(const std::string& ASQL, const TqevParamNames& AParamNames,
                     const TqevParamValues& AParamValues, const TqevExecSQLResult& AExecSQLResult);
  void ExecSQLResult(const std::string& ASQL, const TqevParamNames& AParamNames,
                     const TqevParamValues& AParamValues, TqevTransaction* ATransaction,
                     const TqevExecSQLResult& AExecSQLResult);
  void ExecSQLResult(const std::string& ASQL, const TqevParamNames& AParamNames,
                     const TqevParamValues& AParamValues, std::unique_ptr<IqevSQLResult>& AResult);
  void ExecSQLResult(const std::string& ASQL, const TqevParamNames& AParamNames,
                     const TqevParamValues& AParamValues, TqevTransaction* ATransaction,
                     std::unique_ptr<IqevSQLResult>& AResult);
  Variant ExecSQLResult(const std::string& ASQL, const std::string& AResultFieldName,
                        const TqevParamNames& AParamNames, const TqevParamValues& AParamValues);
  Variant ExecSQLResult(const std::string& ASQL, const std::string& AResultFieldName,
                        const TqevParamNames& AParamNames, const TqevParamValues& AParamValues,
                        TqevTransaction* ATransaction);
  void SendEvent(const std::string& AEventName);
  void SendEvent(const std::string& AEventName, TqevTransaction* ATransaction);
  void NoFreeExecSQLQueryIfEmpty(const std::function<void()>& AExecSQLProc);

protected:
  // A driver implements this to bind the parameters and run the text inside ATransaction; the
  // FireDAC driver raises when ATransaction is null.
  virtual int ExecuteSQL(const std::string& ASQL, const TqevParamNames& AParamNames,
                         const TqevParamValues& AParamValues, TqevTransaction* ATransaction) = 0;
  // Returns the opened dataset; the FireDAC driver may return null for an empty result, depending
  // on FFreeExecSQLQueryIfEmpty.
  virtual std::unique_ptr<TqevDataSet> OpenQuery(const std::string& ASQL, const TqevParamNames& AParamNames,
                                                 const TqevParamValues& AParamValues,
                                                 TqevTransaction* ATransaction) = 0;
  virtual void PostDatabaseEvent(const std::string& AEventName, TqevTransaction* ATransaction) = 0;

  // Runs the work in a transaction of its own: committed after it, rolled back when it raises.
  template <typename F>
  auto ExecuteInTransaction(F AWork) {
    // Kind 0 asks for a default transaction, neither a wait nor a read-only one.
    std::unique_ptr<TqevTransaction> transaction = CreateTransaction(0);
    // Nested start is off, so a transaction that is already active would not be started a second
    // time.
    StartTransaction(transaction.get(), false);
    try {
      // The work's return type chooses the branch at compile time, so a void work and one
      // returning a value share this one wrapper.
      if constexpr (std::is_void_v<decltype(AWork(transaction.get()))>) {
        AWork(transaction.get());
        CommitTransaction(transaction.get(), true);
      } else {
        auto result = AWork(transaction.get());
        // The commit runs before the value is returned, so a result read inside the transaction is
        // only handed out once the commit succeeds.
        CommitTransaction(transaction.get(), true);
        return result;
      }
    } catch (...) {
      // A failing commit also lands here, because it runs inside the try, so the transaction is
      // rolled back before the exception goes on; the unique_ptr frees the transaction on both
      // paths.
      RollbackTransaction(transaction.get(), true);
      throw;
    }
  }

  // Protected so that derived drivers can read it directly in OpenQuery; it starts true.
  bool FFreeExecSQLQueryIfEmpty = true;

private:
  TqevConnection* FConnection = nullptr;
};

// Every controller of the process by its name in upper case.
class TqevDatabaseControllerManager {
public:
  void RegisterController(TqevDatabaseController* AController);
  void UnRegisterController(TqevDatabaseController* AController);
  bool IsRegistered(const std::string& AName) const;
  TqevDatabaseController* GetItemByName(const std::string& AName) const;
  TqevDatabaseController* GetItem(int Index) const;
  int ControllerCount() const noexcept { return static_cast<int>(FControllerList.size()); }
  TqevDatabaseController* MainController() const;
  TqevDatabaseController* GetControllerByConnection(const TqevConnection* AConnection) const;
  TqevDatabaseController* CheckController(TqevDatabaseController* AController) const;

private:
  // In registration order, so the first registered one is the main controller.
  std::vector<std::pair<std::string, TqevDatabaseController*>> FControllerList;
};

TqevDatabaseControllerManager& DatabaseControllerManager();
