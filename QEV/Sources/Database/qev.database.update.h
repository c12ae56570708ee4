#pragma once

#include <functional>
#include <string>

#include "qev.database.controller.h"
#include "qev.database.multiscript.h"
#include "qev.database.scriptdatabase.h"
#include "qev.database.scriptparser.h"

inline constexpr const char* SUpdateQuestion =
    "Az adatbázis frissítése szükséges %s verzióról %s verzióra! Léptesse ki a felhasználókat a programból, "
    "mielőtt végrehajta a frissítést!\r\n\nIndulhat a frissítés?";
inline constexpr const char* SResumeMarkerNotFound =
    "A(z) %s verzió folytatási pontja (SET INTERNALVERSION) nem található a frissítő scriptekben!";
inline constexpr const char* SVersionNotReached =
    "A frissítés után az adatbázis verziója %s, nem a frissítő állomány verziója %s!";

enum TqevCheckState { csOk = 0, csScriptNotExists = 1, csDBLower = 2, csDBUpper = 3 };

enum TqevUpdateResult {
  urOK = 0,
  urSCriptNotExists = 1,
  urUpdating = 2,
  urUpdated = 3,
  urDBUpper = 4,
  urErrorUpdating = 5,
  urErrorUpdating_InUse = 6,
  urUserCancel = 7,
  urLockWait = 8
};

// The one-row version table and its columns; the update never touches the time stamp itself.
struct TqevUpdateVersionInfo {
  std::string TableName;
  std::string VersionFieldName;
  std::string TimeStampFieldName;
  std::string UpdateFlagFieldName;
};

// What the update needs of the user: the question before it starts and the wait cursor while it waits for
// the version row. The program answers with its dialogs, a test with a script.
class IqevUpdateUserInterface {
public:
  virtual ~IqevUpdateUserInterface() = default;
  // The confirmation with the buttons Yes and No; true for Yes.
  virtual bool ConfirmUpdate(const std::string& AMessage) = 0;
  virtual void ShowWaitCursor() = 0;
  virtual void RestoreCursor() = 0;
};

// Its own name: the configuration layer has a TNotifyEvent of its own, and both meet in the program.
using TqevUpdateNotifyEvent = std::function<void(void* Sender)>;

// Brings the database to the newest version of the multi-script file: the version row is the lock between
// program instances, its update flag says a run is under way, and a run that stopped half way resumes at
// the SET INTERNALVERSION marker of the intermediate version it had stored.
class TqevDatabaseUpdate {
public:
  explicit TqevDatabaseUpdate(TqevDatabaseController* AController = nullptr);
  TqevDatabaseUpdate(const TqevDatabaseUpdate&) = delete;
  TqevDatabaseUpdate& operator=(const TqevDatabaseUpdate&) = delete;

  // Without one, the manager's main controller; the scripts run through the same one.
  TqevDatabaseController* DatabaseController() const noexcept { return FDatabaseController; }
  void SetDatabaseController(TqevDatabaseController* AValue);
  const std::string& ErrorMsg() const noexcept { return FErrorMsg; }
  TqevDatabaseMultiScript& MultiScript() noexcept { return FMultiScript; }
  TqevDatabaseScriptParser& Scripter() noexcept { return FScripter; }
  // The scripter's database; its transaction is the one the whole update runs in.
  TqevControllerScriptDatabase& ScriptDatabase() noexcept { return FScriptDatabase; }
  TqevUpdateVersionInfo& VersionInfo() noexcept { return FVersionInfo; }
  IqevUpdateUserInterface* UserInterface() const noexcept { return FUserInterface; }
  void SetUserInterface(IqevUpdateUserInterface* AValue) noexcept { FUserInterface = AValue; }
  TqevUpdateNotifyEvent OnBeforeUpdate;
  TqevUpdateNotifyEvent OnAfterUpdate;

  // The stored version, at most 15 characters; empty when Null.
  std::string DBVersion();
  // The file's newest version; empty when the file does not exist.
  std::string ScriptVersion();
  const std::string& FormVersion() const noexcept { return FFromVersion; }
  const std::string& ToVersion() const noexcept { return FToVersion; }

  // The whole update. The versions are handed back once they were compared. No exception leaves it: an error
  // gives urErrorUpdating with its message in ErrorMsg.
  TqevUpdateResult Execute(std::string& ADBVersion, std::string& ASCRVersion, bool ASupressInitMsg);
  TqevCheckState CheckVersion(std::string& ADBVersion, std::string& AScriptVersion);

private:
  TqevUpdateResult RunUpdate(std::string& ADBVersion, std::string& ASCRVersion, bool ASupressInitMsg);
  bool RunScripts();
  void RunResumableScripts();
  bool UpdateFlagSet();
  void SetUpdateFlag(bool AValue);
  void EndTransaction(TqevUpdateResult& AResult);

  TqevDatabaseMultiScript FMultiScript;
  TqevDatabaseScriptParser FScripter;
  TqevControllerScriptDatabase FScriptDatabase;
  TqevUpdateVersionInfo FVersionInfo;
  std::string FErrorMsg;
  std::string FToVersion;
  std::string FFromVersion;
  TqevDatabaseController* FDatabaseController = nullptr;
  IqevUpdateUserInterface* FUserInterface = nullptr;
};
