#pragma once

#include <memory>
#include <string>
#include <vector>

#include "qev.database.controller.h"
#include "qev.database.scriptparser.h"

inline constexpr const char* SNoDatabaseController = "Nincs megadva adatbázis vezérlő!";

// The script runner's database over a database controller: every command runs in one transaction of that
// controller. Without a controller of its own it uses the manager's main controller.
// An SQLite connection holds its file alone from the first write on, and reconnecting would let that lock
// go: there SET NAMES changes nothing, and CONNECT and DROP DATABASE are refused.
class TqevControllerScriptDatabase : public IqevScriptDatabase {
public:
  explicit TqevControllerScriptDatabase(TqevDatabaseController* AController = nullptr);
  TqevControllerScriptDatabase(const TqevControllerScriptDatabase&) = delete;
  TqevControllerScriptDatabase& operator=(const TqevControllerScriptDatabase&) = delete;

  TqevDatabaseController* DatabaseController() const noexcept { return FDatabaseController; }
  void SetDatabaseController(TqevDatabaseController* AValue) { FDatabaseController = AValue; }
  // The controller in use: the one given, else the manager's main one; nullptr when there is none.
  TqevDatabaseController* FindController() const;
  // The same, raising EQEVDatabaseControllerException when there is none.
  TqevDatabaseController& Controller() const;

  // The transaction of the commands: the one given, else one of its own made by the controller in use.
  TqevTransaction* Transaction();
  void SetTransaction(TqevTransaction* AValue) { FTransaction = AValue; }

  bool IsConnectionActive() override;
  bool IsTransactionActive() override;
  bool StartTransaction(bool AEnabledNested) override;
  void CommitTransaction(bool AClose) override;
  void RollbackTransaction(bool AClose) override;
  void ExecSQL(const std::string& ASQL) override;
  void CreateDatabase(const std::vector<std::string>& AParams) override;
  void DropDatabase(const std::vector<std::string>& AParams) override;
  void ConnectDatabase(const std::vector<std::string>& AParams) override;
  void SetCharset(const std::string& ACharset) override;

private:
  TqevDatabaseController* FDatabaseController = nullptr;
  TqevTransaction* FTransaction = nullptr;
  std::unique_ptr<TqevTransaction> FOwnTransaction;
  TqevDatabaseController* FOwnTransactionController = nullptr;
};
