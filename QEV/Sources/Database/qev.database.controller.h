#pragma once

#include "platform.sqlite.connection.h"
#include "platform.sqlite.dataset.h"
#include "platform.sqlite.transaction.h"
#include "platform.text.formatsettings.h"
#include "platform.types.datetime.h"
#include "qev.database.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

TLY_DECLARE_EXCEPTION(EQEVDatabaseControllerException, EQEVException);
TLY_DECLARE_EXCEPTION(EQEVDatabaseControllerManagerException, EQEVException);

inline constexpr const char* SConnectionAlreadyOwned = "Ehhez a connectionhoz \"%s\", már tartozik adatbázis vezérlő!";
inline constexpr const char* SControllerNotRegistered = "Ez az adatbázis vezérlő \"%s\" nincs beregisztrálva!";
inline constexpr const char* SControllerNameNotFound = "Ilyen néven \"%s\" nincs adatbázis vezérlő beregisztrálva!!";
inline constexpr const char* SUnsupportedFieldType = "Nem támogatott mezőtípus %s!";
inline constexpr const char* SResultIsEmpty = "A lekérdezés nem tartalmaz adatokat!";
inline constexpr const char* SResultFieldNotFound = "A mező \"%s\" nem létezik!";

using TqevConnection = platform::sqlite::TSQLiteConnection;
using TqevTransaction = platform::sqlite::TSQLiteTransaction;
using TqevDataSet = platform::sqlite::TDataSet;

// The framework's door to the database: transactions, statements, metadata and the connection.
class TqevDatabaseController {
public:
  TqevDatabaseController();
  virtual ~TqevDatabaseController();
  TqevDatabaseController(const TqevDatabaseController&) = delete;
  TqevDatabaseController& operator=(const TqevDatabaseController&) = delete;

  std::string Name;
  // After the owner has set it up: makes the controller findable by name.
  void Loaded();

  TqevConnection* Connection() const noexcept { return FConnection; }
  void SetConnection(TqevConnection* AConnection);
  platform::text::TFormatSettings SQLFormatSettings;
  bool FreeExecSQLQueryIfEmpty() const noexcept { return FFreeExecSQLQueryIfEmpty; }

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
  virtual bool StartTransaction(TqevTransaction* ATransaction, bool AEnabledNested) = 0;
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

  void CommitTransaction(TqevTransaction* ATransaction, bool AClose);
  void RollbackTransaction(TqevTransaction* ATransaction, bool AClose);

protected:
  // Runs the work in a transaction of its own: committed after it, rolled back when it raises.
  template <typename F>
  auto ExecuteInTransaction(F AWork) {
    std::unique_ptr<TqevTransaction> transaction = CreateTransaction(0);
    StartTransaction(transaction.get(), false);
    try {
      if constexpr (std::is_void_v<decltype(AWork(transaction.get()))>) {
        AWork(transaction.get());
        CommitTransaction(transaction.get(), true);
      } else {
        auto result = AWork(transaction.get());
        CommitTransaction(transaction.get(), true);
        return result;
      }
    } catch (...) {
      RollbackTransaction(transaction.get(), true);
      throw;
    }
  }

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
