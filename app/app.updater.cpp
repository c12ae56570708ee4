/*
 * Runs the updater program and turns its result into an outcome and a message for the user.
 * OfferUpdate shows the update window and, when that succeeds, calls InstallUpdate. InstallUpdate
 * runs the updater through RunUpdater, maps the started flag and exit code with UpdaterOutcome and
 * reports the result. Only uoRestart makes OfferUpdate return true.
 */
#include "app.updater.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "frmwebupdate.h"
#include "platform.rtl.folders.h"
#include "qev.core.dialogs.h"
#include "qev.core.exec.h"

TUpdaterOutcome UpdaterOutcome(bool AStarted, int AExitCode) {
  // A process that did not start counts as failed whatever its exit code; 0 means restart, 1, 2
  // and 5 mean cancelled, and every other code means failed.
  if (!AStarted) return TUpdaterOutcome::uoFailed;
  switch (AExitCode) {
    case 0:
      return TUpdaterOutcome::uoRestart;
    case 1:
    case 2:
    case 5:
      return TUpdaterOutcome::uoCancelled;
    default:
      return TUpdaterOutcome::uoFailed;
  }
}

std::vector<std::string> UpdaterArguments(const std::string& AProgramFolder) {
  // The folder is passed in quotes and without its trailing delimiter.
  return {"/directpath=\"" + platform::rtl::ExcludeTrailingPathDelimiter(AProgramFolder) + "\""};
}

bool RunUpdater(const std::string& AUpdaterFile, const std::string& AProgramFolder, int& AExitCode) {
  const std::string folder = std::filesystem::path(AUpdaterFile).parent_path().string();
  const std::vector<std::string> arguments = UpdaterArguments(AProgramFolder);
  std::atomic<bool> ended{false};
  bool started = false;
  int exitCode = 0;
  std::thread waiter([&] {
    // started and exitCode are written only here and read after join, which orders those writes
    // before the reads.
    started = TqevExec::ExecuteProcess(exitCode, AUpdaterFile, arguments, folder, true);
    ended = true;
  });
  // The wait runs on its own thread so that the windows keep painting; input waits until it is over.
  while (!ended) {
    // Repaints for at most 50 ms per pass without delivering input; without an application the
    // loop only sleeps.
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  waiter.join();
  AExitCode = exitCode;
  return started;
}

TUpdaterOutcome InstallUpdate(const std::string& AUpdaterFile, const std::string& AProgramFolder) {
  int exitCode = 0;
  const bool started = RunUpdater(AUpdaterFile, AProgramFolder, exitCode);
  const TUpdaterOutcome outcome = UpdaterOutcome(started, exitCode);
  switch (outcome) {
    case TUpdaterOutcome::uoRestart:
      ShowMessageOfType(SUpdateSucceeded, mtInformation);
      break;
    case TUpdaterOutcome::uoCancelled:
      ShowMessageOfType(SUpdateCancelled, mtError);
      break;
    case TUpdaterOutcome::uoFailed:
      ShowMessageOfType(SUpdateFailed, mtError);
      break;
  }
  return outcome;
}

std::string LocalUpdaterFileName(const std::string& AAppDataDir) {
  return platform::rtl::IncludeTrailingPathDelimiter(AAppDataDir) + "update_tly.exe";
}

bool OfferUpdate(TqevWEBUpdate2& AUpdate, bool AExists, const std::string& AWebFilePath,
                 const std::string& ADescription, const std::string& AAppDataDir,
                 const std::string& AProgramFolder) {
  if (!AExists) return false;
  const std::string updater = LocalUpdaterFileName(AAppDataDir);
  // If the update window is declined or fails, nothing is installed.
  if (!Tfrm_WEBUPDATE::Execute(&AUpdate, AWebFilePath, ADescription, updater)) return false;
  return InstallUpdate(updater, AProgramFolder) == TUpdaterOutcome::uoRestart;
}
