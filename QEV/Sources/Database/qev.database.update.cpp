/*
 * Brings a database up to the version of an update script file. Execute runs RunUpdate, turns any
 * std::exception into urErrorUpdating and keeps its message in FErrorMsg, then ends the update's
 * transaction. RunUpdate first takes the write lock on the version row, then checks the update
 * flag, compares the database version with the script's last version, asks the user and refuses
 * when other users are connected. Only then does it set the flag and run the scripts. The scripts
 * run inside a TScriptFence, may resume behind a marker, and must leave the database at exactly
 * the script's version.
 */
#include "qev.database.update.h"

#include <filesystem>
#include <sstream>

#include "platform.text.format.h"
#include "qev.core.version.h"
#include "qev.database.firedac.h"

using platform::text::Format;

namespace {

// The wait cursor from construction to destruction.
class TWaitCursor {
public:
  // Both calls are skipped when there is no user interface; the destructor restores the cursor
  // also when the scope is left by return or by exception.
  explicit TWaitCursor(IqevUpdateUserInterface* AUserInterface) : FUserInterface(AUserInterface) {
    if (FUserInterface) FUserInterface->ShowWaitCursor();
  }
  ~TWaitCursor() {
    if (FUserInterface) FUserInterface->RestoreCursor();
  }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
  IqevUpdateUserInterface* FUserInterface;
};

// Scripts come from a file outside the program: while they run, no statement may reach another database
// file or end the update's transaction (the script's own COMMIT command goes through the controller).
class TScriptFence {
public:
  // Only a SQLite controller yields a connection here; for any other kind the fence does nothing.
  explicit TScriptFence(TqevDatabaseController& AController)
      : FConnection(AController.GetDatabaseKind() == dkSQLite ? AController.Connection() : nullptr) {
    if (!FConnection) return;
    // The previous settings are saved, so the destructor puts back exactly those, also after a
    // script error.
    FAttachWasAllowed = FConnection->AttachAllowed();
    FControlWasAllowed = FConnection->TransactionControlAllowed();
    FConnection->SetAttachAllowed(false);
    FConnection->SetTransactionControlAllowed(false);
  }
  ~TScriptFence() {
    if (!FConnection) return;
    FConnection->SetAttachAllowed(FAttachWasAllowed);
    FConnection->SetTransactionControlAllowed(FControlWasAllowed);
  }
  TScriptFence(const TScriptFence&) = delete;
  TScriptFence& operator=(const TScriptFence&) = delete;

private:
  TqevConnection* FConnection;
  bool FAttachWasAllowed = true;
  bool FControlWasAllowed = true;
};

// The SQLite connection holds its file alone from its first write on: while we hold the version row, no
// other instance can be running an update.
bool HoldsDatabaseAlone(TqevDatabaseController& AController) {
  // Only the database kind is checked; RunUpdate takes the lock itself.
  return AController.GetDatabaseKind() == dkSQLite;
}

bool FileExists(const std::string& AFileName) {
  std::error_code error;
  // The error_code overload does not throw: an unreadable path counts as missing, and so does an
  // empty name.
  return !AFileName.empty() && std::filesystem::is_regular_file(AFileName, error);
}

}  // namespace

TqevDatabaseUpdate::TqevDatabaseUpdate(TqevDatabaseController* AController)
    : FScriptDatabase(AController), FDatabaseController(AController) {
  // The scripter goes through FScriptDatabase, so its statements share the update's controller and
  // transaction.
  FScripter.SetDatabaseController(&FScriptDatabase);
}

void TqevDatabaseUpdate::SetDatabaseController(TqevDatabaseController* AValue) {
  FDatabaseController = AValue;
  // Both must change together; otherwise version reads and scripts would use different
  // controllers.
  FScriptDatabase.SetDatabaseController(AValue);
}

std::string TqevDatabaseUpdate::DBVersion() {
  // Read inside the update's transaction, so it sees a version the scripts wrote; the value passes
  // through TVersionString before it is compared.
  const Variant value = FScriptDatabase.Controller().ExecSQLResult(
      Format("select %s from %s", {FVersionInfo.VersionFieldName, FVersionInfo.TableName}),
      FVersionInfo.VersionFieldName, {}, {}, FScriptDatabase.Transaction());
  return TVersionString::FromText(platform::rtti::VarToStr(value)).ToText();
}

std::string TqevDatabaseUpdate::ScriptVersion() {
  // An empty result is how CheckVersion learns that no script file exists.
  if (!FileExists(FMultiScript.FileName())) return {};
  const bool wasOpen = FMultiScript.Active();
  // The file is opened only to read the last version, and it is closed again if it was closed
  // before.
  FMultiScript.OpenMultiScript(false);
  std::string version = FMultiScript.LastVersion();
  if (!wasOpen) FMultiScript.CloseMultiScript();
  return version;
}

TqevCheckState TqevDatabaseUpdate::CheckVersion(std::string& ADBVersion, std::string& AScriptVersion) {
  ADBVersion = DBVersion();
  AScriptVersion = ScriptVersion();
  // Both out versions are already set for the caller, even in this case.
  if (AScriptVersion.empty()) return csScriptNotExists;
  // A result of 1 maps to csDBUpper, 2 maps to csDBLower and any other value maps to csOk.
  switch (CompareVersionStrings(ADBVersion, AScriptVersion)) {
    case 1:
      return csDBUpper;
    case 2:
      return csDBLower;
    default:
      return csOk;
  }
}

bool TqevDatabaseUpdate::UpdateFlagSet() {
  const Variant value = FScriptDatabase.Controller().ExecSQLResult(
      Format("select %s from %s", {FVersionInfo.UpdateFlagFieldName, FVersionInfo.TableName}),
      FVersionInfo.UpdateFlagFieldName, {}, {}, FScriptDatabase.Transaction());
  // A null or empty field counts as not set.
  return !platform::rtti::VarIsNullOrEmpty(value) && value.AsBoolean();
}

void TqevDatabaseUpdate::SetUpdateFlag(bool AValue) {
  TqevDatabaseController& controller = FScriptDatabase.Controller();
  TqevTransaction* transaction = FScriptDatabase.Transaction();
  // The statement has no where clause, so it sets the flag on every row of the table; the commit
  // follows at once.
  controller.ExecSQL(
      Format("update %s set %s = :LOCKFLAG", {FVersionInfo.TableName, FVersionInfo.UpdateFlagFieldName}),
      {"LOCKFLAG"}, {AValue ? 1 : 0}, transaction);
  controller.CommitTransaction(transaction, false);
}

TqevUpdateResult TqevDatabaseUpdate::Execute(std::string& ADBVersion, std::string& ASCRVersion,
                                             bool ASupressInitMsg) {
  // Cleared, so a message from an earlier run is not reported again.
  FErrorMsg.clear();
  TqevUpdateResult result;
  try {
    result = RunUpdate(ADBVersion, ASCRVersion, ASupressInitMsg);
  } catch (const std::exception& e) {
    FErrorMsg = e.what();
    result = urErrorUpdating;
  }
  // Runs on success and on failure alike.
  EndTransaction(result);
  return result;
}

// Everything worth keeping is committed by now. Left open, the transaction would hold every later
// transaction of the connection inside it (SQLite nests them as save points).
void TqevDatabaseUpdate::EndTransaction(TqevUpdateResult& AResult) {
  try {
    // Unlike RunUpdate, which uses Controller(), this uses FindController, and a missing
    // controller simply ends the method.
    TqevDatabaseController* controller = FScriptDatabase.FindController();
    if (controller == nullptr) return;
    TqevTransaction* transaction = FScriptDatabase.Transaction();
    // Only a transaction that is still active is rolled back.
    if (controller->IsTransactionActive(transaction)) controller->RollbackTransaction(transaction, true);
  } catch (const std::exception& e) {
    // An earlier message is kept, but the result still becomes urErrorUpdating.
    if (FErrorMsg.empty()) FErrorMsg = e.what();
    AResult = urErrorUpdating;
  }
}

TqevUpdateResult TqevDatabaseUpdate::RunUpdate(std::string& ADBVersion, std::string& ASCRVersion,
                                               bool ASupressInitMsg) {
  TqevDatabaseController& controller = FScriptDatabase.Controller();
  TqevTransaction* transaction = FScriptDatabase.Transaction();
  controller.DefineWaitTransaction(transaction);
  {
    TWaitCursor cursor(FUserInterface);
    // The statement writes the version field back unchanged, and the write is what takes the lock.
    // If it fails, the result is urLockWait, and the wait cursor is restored as the scope ends.
    try {
      // Holds the version row's write lock from here on.
      controller.ExecSQL(
          Format("update %0:s set %1:s = %1:s", {FVersionInfo.TableName, FVersionInfo.VersionFieldName}), {},
          {}, transaction);
    } catch (const std::exception&) {
      return urLockWait;
    }
  }

  // A set flag on any kind but SQLite ends the run as urUpdating after a rollback.
  if (UpdateFlagSet()) {
    if (!HoldsDatabaseAlone(controller)) {
      controller.RollbackTransaction(transaction, false);
      return urUpdating;
    }
    // Nobody else can be updating: the flag is left over from a run that was interrupted. Go on with it.
    SetUpdateFlag(false);
  }

  // The versions are kept for the update message and for the resume logic in RunResumableScripts.
  const TqevCheckState state = CheckVersion(ADBVersion, ASCRVersion);
  FFromVersion = ADBVersion;
  FToVersion = ASCRVersion;
  // Only a database older than the script goes on. Every other state rolls back and maps
  // csScriptNotExists to urSCriptNotExists, csDBUpper to urDBUpper and csOk to urOK.
  if (state != csDBLower) {
    controller.RollbackTransaction(transaction, false);
    switch (state) {
      case csScriptNotExists:
        return urSCriptNotExists;
      case csDBUpper:
        return urDBUpper;
      default:
        return urOK;
    }
  }

  // ASupressInitMsg skips the question; otherwise a missing user interface counts as a refusal and
  // gives urUserCancel.
  if (!ASupressInitMsg && !(FUserInterface && FUserInterface->ConfirmUpdate(
                                                  Format(SUpdateQuestion, {FFromVersion, FToVersion})))) {
    controller.RollbackTransaction(transaction, false);
    return urUserCancel;
  }

  // Two or more connected users, as the controller counts them, stop the run with
  // urErrorUpdating_InUse.
  if (controller.GetConnectedUserCount() >= 2) {
    controller.RollbackTransaction(transaction, false);
    return urErrorUpdating_InUse;
  }

  // The flag is set and committed before any script runs, so an interrupted run leaves it behind
  // for the next run to find.
  SetUpdateFlag(true);
  TqevUpdateResult result;
  try {
    if (OnBeforeUpdate) OnBeforeUpdate(this);
    // OnAfterUpdate is called whether the scripts succeeded or not.
    if (RunScripts()) {
      result = urUpdated;
    } else {
      controller.RollbackTransaction(transaction, false);
      result = urErrorUpdating;
    }
    if (OnAfterUpdate) OnAfterUpdate(this);
  } catch (...) {
    try {
      controller.RollbackTransaction(transaction, false);
      SetUpdateFlag(false);
    } catch (const std::exception&) {
      // The first error is the one to report.
    }
    throw;
  }
  // The flag is cleared after both normal outcomes.
  SetUpdateFlag(false);
  return result;
}

bool TqevDatabaseUpdate::RunScripts() {
  // Remembered, so the script file is closed afterwards only when this method opened it.
  const bool wasOpen = FMultiScript.Active();
  bool done = true;
  try {
    RunResumableScripts();
  } catch (const std::exception& e) {
    FScriptDatabase.Controller().RollbackTransaction(FScriptDatabase.Transaction(), false);
    FErrorMsg = e.what();
    done = false;
  }
  // The resume marker is reset every time, so it cannot affect a later run.
  FScripter.SetInternalVersion({});
  if (!wasOpen) FMultiScript.CloseMultiScript();
  return done;
}

void TqevDatabaseUpdate::RunResumableScripts() {
  FMultiScript.OpenMultiScript(false);
  // A stored version with a fourth part stopped inside the next version's script, behind its marker.
  TqevVersion stored;
  stored.Parse(FFromVersion);
  std::string from = FFromVersion;
  if (stored.Build != 0) {
    FScripter.SetInternalVersion(FFromVersion);
    from = Format("%d.%d.%d.%d", {stored.Major, stored.Minor, stored.Release, 0});
  } else {
    FScripter.SetInternalVersion({});
  }
  std::stringstream scripts;
  // An empty start version extracts from the beginning of the file up to FToVersion.
  FMultiScript.ExtractScript(scripts, from.empty() ? std::string() : FMultiScript.GetNextVersion(from),
                             FToVersion);
  {
    // The fence covers only the script run, so DBVersion below runs with the connection's previous
    // settings.
    TScriptFence fence(FScriptDatabase.Controller());
    FScripter.Execute(scripts);
  }
  // If the scripter still reports IsFindInternalVersion after the run, the resume marker never
  // appeared in the extracted scripts.
  if (FScripter.IsFindInternalVersion())
    throw EQEVDatabaseException(Format(SResumeMarkerNotFound, {FScripter.InternalVersion()}));
  // The database must report exactly the target version; any other value fails the update.
  const std::string reached = DBVersion();
  if (CompareVersionStrings(reached, FToVersion) != 0)
    throw EQEVDatabaseException(Format(SVersionNotReached, {reached, FToVersion}));
}
