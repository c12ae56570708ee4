/*
 * Adapts a database controller to the script runner. Each call looks the controller up again
 * through FindController or Controller, and passes the transaction from Transaction(), so all
 * commands share that one transaction. Without a controller the two queries answer false and every
 * other call raises.
 */
#include "qev.database.scriptdatabase.h"

#include "qev.database.firedac.h"

TqevControllerScriptDatabase::TqevControllerScriptDatabase(TqevDatabaseController* AController)
    : FDatabaseController(AController) {}

TqevDatabaseController* TqevControllerScriptDatabase::FindController() const {
  return DatabaseControllerManager().CheckController(FDatabaseController);
}

TqevDatabaseController& TqevControllerScriptDatabase::Controller() const {
  TqevDatabaseController* controller = FindController();
  if (controller == nullptr) throw EQEVDatabaseControllerException(SNoDatabaseController);
  return *controller;
}

// A transaction given from outside always wins. The own one is made on first use. It is made again
// only when the controller in use has changed and the old one is not active, so an active one is
// kept even across a controller change. Replacing the pointer frees the previous transaction.
TqevTransaction* TqevControllerScriptDatabase::Transaction() {
  if (FTransaction) return FTransaction;
  TqevDatabaseController& controller = Controller();
  if (!FOwnTransaction || (FOwnTransactionController != &controller && !FOwnTransaction->Active())) {
    FOwnTransaction = controller.CreateTransaction(0);
    FOwnTransactionController = &controller;
  }
  return FOwnTransaction.get();
}

bool TqevControllerScriptDatabase::IsConnectionActive() {
  // The lookup does not raise, so a missing controller gives false rather than an exception.
  TqevDatabaseController* controller = FindController();
  return controller && controller->IsConnectionActive(Transaction());
}

bool TqevControllerScriptDatabase::IsTransactionActive() {
  TqevDatabaseController* controller = FindController();
  return controller && controller->IsTransactionActive(Transaction());
}

bool TqevControllerScriptDatabase::StartTransaction(bool AEnabledNested) {
  return Controller().StartTransaction(Transaction(), AEnabledNested);
}

void TqevControllerScriptDatabase::CommitTransaction(bool AClose) {
  Controller().CommitTransaction(Transaction(), AClose);
}

void TqevControllerScriptDatabase::RollbackTransaction(bool AClose) {
  Controller().RollbackTransaction(Transaction(), AClose);
}

void TqevControllerScriptDatabase::ExecSQL(const std::string& ASQL) {
  Controller().ExecSQL(ASQL, {}, {}, Transaction());
}

void TqevControllerScriptDatabase::CreateDatabase(const std::vector<std::string>& AParams) {
  Controller().CreateDatabase(AParams);
}

void TqevControllerScriptDatabase::DropDatabase(const std::vector<std::string>& AParams) {
  TqevDatabaseController& controller = Controller();
  if (controller.GetDatabaseKind() == dkSQLite) RaiseNotDefinedInDriver("DropDatabase", dkSQLite);
  controller.DropDatabase(AParams);
}

void TqevControllerScriptDatabase::ConnectDatabase(const std::vector<std::string>& AParams) {
  TqevDatabaseController& controller = Controller();
  if (controller.GetDatabaseKind() == dkSQLite) RaiseNotDefinedInDriver("ConnectDatabase", dkSQLite);
  controller.ConnectDatabase(AParams);
}

void TqevControllerScriptDatabase::SetCharset(const std::string& ACharset) {
  TqevDatabaseController& controller = Controller();
  // SQLite keeps its text in UTF-8 whatever a script asks for.
  if (controller.GetDatabaseKind() == dkSQLite) return;
  // Changing the charset parameter takes a reconnect. The connection is dropped, the parameter is
  // set, and the connection comes back only if it was up before, so a closed connection stays
  // closed.
  const bool connected = controller.IsConnectionActive();
  controller.SetConnectionActive(false);
  controller.SetConnectionParam("CHARSET", ACharset);
  controller.SetConnectionActive(connected);
}
