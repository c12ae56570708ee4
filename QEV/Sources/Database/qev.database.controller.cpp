#include "qev.database.controller.h"

#include "platform.text.casing.h"
#include "platform.text.format.h"

#include <algorithm>

using platform::text::Format;
using platform::text::UpperCase;

TqevDatabaseController::TqevDatabaseController() : SQLFormatSettings(platform::text::FormatSettings()) {
  SQLFormatSettings.DateSeparator = '-';
  SQLFormatSettings.TimeSeparator = ':';
  SQLFormatSettings.ShortDateFormat = "yyyy-mm-dd";
  SQLFormatSettings.LongDateFormat = "yyyy-mm-dd hh:mm:ss";
  SQLFormatSettings.ShortTimeFormat = "hh:mm";
  SQLFormatSettings.LongTimeFormat = "hh:mm:ss";
  SQLFormatSettings.ThousandSeparator = " ";
  SQLFormatSettings.DecimalSeparator = '.';
}

TqevDatabaseController::~TqevDatabaseController() {
  TqevDatabaseControllerManager& manager = DatabaseControllerManager();
  if (manager.IsRegistered(Name) && manager.GetItemByName(Name) == this) manager.UnRegisterController(this);
}

void TqevDatabaseController::Loaded() { DatabaseControllerManager().RegisterController(this); }

void TqevDatabaseController::SetConnection(TqevConnection* AConnection) {
  if (AConnection == FConnection) return;
  if (AConnection != nullptr) {
    TqevDatabaseController* owner = DatabaseControllerManager().GetControllerByConnection(AConnection);
    if (owner != nullptr && owner != this)
      throw EQEVDatabaseControllerException(Format(SConnectionAlreadyOwned, {AConnection->Name}));
  }
  FConnection = AConnection;
}

void TqevDatabaseController::CommitTransaction(TqevTransaction* ATransaction, bool AClose) {
  StopTransaction(ATransaction, AClose ? teCommit : teCommitRetaining);
}

void TqevDatabaseController::RollbackTransaction(TqevTransaction* ATransaction, bool AClose) {
  StopTransaction(ATransaction, AClose ? teRollback : teRollbackRetaining);
}

// Manager

TqevDatabaseControllerManager& DatabaseControllerManager() {
  static TqevDatabaseControllerManager manager;
  return manager;
}

void TqevDatabaseControllerManager::RegisterController(TqevDatabaseController* AController) {
  const std::string key = UpperCase(AController->Name);
  for (auto& [name, controller] : FControllerList)
    if (name == key) {
      controller = AController;
      return;
    }
  FControllerList.emplace_back(key, AController);
}

void TqevDatabaseControllerManager::UnRegisterController(TqevDatabaseController* AController) {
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
  if (Index < 0 || Index >= ControllerCount()) throw EQEVDatabaseControllerManagerException("List index out of bounds");
  return FControllerList[static_cast<std::size_t>(Index)].second;
}

TqevDatabaseController* TqevDatabaseControllerManager::MainController() const {
  return FControllerList.empty() ? nullptr : FControllerList.front().second;
}

TqevDatabaseController* TqevDatabaseControllerManager::GetControllerByConnection(const TqevConnection* AConnection) const {
  if (AConnection == nullptr) return nullptr;
  for (const auto& entry : FControllerList)
    if (entry.second->Connection() == AConnection) return entry.second;
  return nullptr;
}

TqevDatabaseController* TqevDatabaseControllerManager::CheckController(TqevDatabaseController* AController) const {
  return AController != nullptr ? AController : MainController();
}
