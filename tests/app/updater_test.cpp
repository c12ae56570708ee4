/*
 * Tests the launch of the external updater. UpdaterOutcome maps whether the updater started, plus
 * its exit code, to restart, cancel or failure. UpdaterArguments builds the single quoted
 * /directpath argument. InstallUpdate runs the updater in its own folder while the event loop
 * keeps turning, then shows one dialog for the outcome. A shell script written by WriteUpdater
 * takes the updater's place and records its arguments and working folder in files.
 */
#include "app.updater.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTimer>
#include <filesystem>

#include "app_test_support.h"
#include "qev.core.dialogs.h"
#include "test_files.h"

namespace {

// A stand-in updater: records its arguments and working folder, sleeps a little, ends with the code.
std::string WriteUpdater(const tly_test::TTempFolder& AFolder, int AExitCode) {
  // The script writes args.txt and cwd.txt relative to its working folder, so they land beside it
  // only when InstallUpdate starts it there. Its 0.3 second sleep outlasts the test's 50 ms timer.
  const std::string file = AFolder.File("update_tly.exe");
  tly_test::WriteFileBytes(file,
                           "#!/bin/sh\nprintf '%s\\n' \"$@\" > args.txt\npwd > cwd.txt\nsleep 0.3\nexit " +
                               std::to_string(AExitCode) + "\n");
  ::chmod(file.c_str(), 0700);
  return file;
}

}  // namespace

// Exit code 0 means restart, and 1, 2 and 5 mean cancel. Every other code tried is a failure, as
// is an updater that did not start, even with 0.
TEST(Updater, ExitCodesGiveRestartCancelOrFailure) {
  struct Case {
    bool started;
    int code;
    TUpdaterOutcome outcome;
  } cases[] = {
      {true, 0, TUpdaterOutcome::uoRestart},   {true, 1, TUpdaterOutcome::uoCancelled},
      {true, 2, TUpdaterOutcome::uoCancelled}, {true, 5, TUpdaterOutcome::uoCancelled},
      {true, 3, TUpdaterOutcome::uoFailed},    {true, 4, TUpdaterOutcome::uoFailed},
      {true, -1, TUpdaterOutcome::uoFailed},   {true, 255, TUpdaterOutcome::uoFailed},
      {false, 0, TUpdaterOutcome::uoFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.started) + "/" + std::to_string(c.code));
    EXPECT_EQ(UpdaterOutcome(c.started, c.code), c.outcome);
  }
  // A trailing slash is dropped and the whole path is quoted, so a space stays inside the one
  // argument.
  EXPECT_EQ(UpdaterArguments("/opt/Tallyra/"), std::vector<std::string>{"/directpath=\"/opt/Tallyra\""});
  EXPECT_EQ(UpdaterArguments("/opt/Mappa szóközzel"),
            std::vector<std::string>{"/directpath=\"/opt/Mappa szóközzel\""});
}

TEST(Updater, AScriptUpdaterRunsInItsFolderAndItsExitCodeDecides) {
  tly_app_test::StartedProgram();
  struct Case {
    int code;
    TUpdaterOutcome outcome;
    TMsgDlgType type;
    const char* text;
  } cases[] = {
      {0, TUpdaterOutcome::uoRestart, mtInformation, SUpdateSucceeded},
      {1, TUpdaterOutcome::uoCancelled, mtError, SUpdateCancelled},
      {5, TUpdaterOutcome::uoCancelled, mtError, SUpdateCancelled},
      {3, TUpdaterOutcome::uoFailed, mtError, SUpdateFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    tly_test::TTempFolder folder;
    const std::string updater = WriteUpdater(folder, c.code);
    auto dialogs = std::make_shared<TqevScriptedDialogService>();
    SetDialogService(dialogs);
    // The window keeps working while the updater runs: a timer of the event loop fires meanwhile.
    bool ticked = false;
    // The timer can only fire if InstallUpdate keeps processing events while it waits on the 0.3
    // second script.
    QTimer::singleShot(50, [&] { ticked = true; });
    EXPECT_EQ(InstallUpdate(updater, "/opt/Tallyra program/"), c.outcome);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(tly_test::ReadFileBytes(folder.File("args.txt")), "/directpath=\"/opt/Tallyra program\"\n");
    EXPECT_EQ(tly_test::ReadFileBytes(folder.File("cwd.txt")),
              std::filesystem::canonical(folder.Path()).string() + "\n");
    // Each run shows exactly one dialog: information for a restart, an error otherwise.
    const auto requests = dialogs->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Text, c.text);
    EXPECT_EQ(requests[0].DlgType, c.type);
    // Resetting the service keeps the scripted one from collecting dialogs of later cases or
    // tests.
    SetDialogService(nullptr);
  }
}

// A missing file and a file without execute permission both count as not started. Each ends in
// uoFailed with the failure dialog.
TEST(Updater, AnUpdaterThatDoesNotStartIsAFailure) {
  tly_app_test::StartedProgram();
  tly_test::TTempFolder folder;
  auto dialogs = std::make_shared<TqevScriptedDialogService>();
  SetDialogService(dialogs);
  EXPECT_EQ(InstallUpdate(folder.File("update_tly.exe"), "/opt/Tallyra"), TUpdaterOutcome::uoFailed);
  tly_test::WriteFileBytes(folder.File("update_tly.exe"), "#!/bin/sh\nexit 0\n");  // not executable
  EXPECT_EQ(InstallUpdate(folder.File("update_tly.exe"), "/opt/Tallyra"), TUpdaterOutcome::uoFailed);
  const auto requests = dialogs->Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].Text, SUpdateFailed);
  SetDialogService(nullptr);
}
