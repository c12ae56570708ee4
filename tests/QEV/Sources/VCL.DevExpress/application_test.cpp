/*
 * Runs the application probe as a child process through TqevExec, collecting its standard output
 * line by line. It checks from outside what TqevApplication::Terminate and Restart do: the exit
 * code, the dialog line the probe prints for a message, and the arguments a restarted process
 * receives. RestartArguments is also tested directly. The restart test passes the output path in
 * TLY_PROBE_OUT, which the child inherits.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "qev.core.exec.h"
#include "qevvcl.application.h"
#include "test_files.h"

namespace {

struct TRun {
  int ExitCode = -1;
  std::string Output;
};

TRun RunProbe(const std::string& AProgram, const std::vector<std::string>& AArguments) {
  TRun run;
  TqevExec::ExecuteAndCaptureProcess(run.ExitCode, AProgram, AArguments, "",
                                     [&run](const std::string& ALine) { run.Output += ALine + "\n"; });
  return run;
}

TEST(TqevApplication, TerminateShowsItsMessageAndEndsWithTheExitCode) {
  struct Row {
    std::vector<std::string> Arguments;
    int ExitCode;
    std::string Output;
  };
  // An empty or missing message shows no dialog. A message is printed as dialog type 2 before the
  // exit.
  const Row rows[] = {
      {{"terminate", "2"}, 2, ""},
      {{"terminate", "1", "Az adatbázis zárolt"}, 1, "dialog 2: Az adatbázis zárolt\n"},
      {{"terminate", "0", ""}, 0, ""},
  };
  for (const Row& row : rows) {
    const TRun run = RunProbe(TLY_APPLICATION_PROBE, row.Arguments);
    EXPECT_EQ(run.ExitCode, row.ExitCode);
    EXPECT_EQ(run.Output, row.Output);
  }
}

TEST(TqevApplication, RestartArgumentsPutTheExtraTextFirst) {
  EXPECT_EQ(TqevApplication::RestartArguments("x", {"/a", "/b"}),
            (std::vector<std::string>{"x", "/a", "/b"}));
  EXPECT_TRUE(TqevApplication::RestartArguments("", {}).empty());
  // The extra text is split at unquoted spaces, with quotes removed and a doubled space giving no
  // empty argument. It goes before the existing arguments.
  EXPECT_EQ(TqevApplication::RestartArguments("/update  \"C:\\a b\"", {"c d"}),
            (std::vector<std::string>{"/update", "C:\\a b", "c d"}));
}

TEST(TqevApplication, RestartStartsTheProgramAgainWithItsArguments) {
  tly_test::TTempFolder folder;
  const std::string out = folder.File("arguments.txt");
  setenv("TLY_PROBE_OUT", out.c_str(), 1);
  // The extra text becomes the first two arguments of the restarted probe. All of the probe's own
  // arguments follow, the mode included.
  const TRun run = RunProbe(TLY_APPLICATION_PROBE, {"restart", "x \"y z\"", "/a b", "/c"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Output, "");
  // Nobody waits for the restarted probe: its last line tells that it has written them all.
  std::string written;
  // Polls for up to 500 times 10 ms, about five seconds.
  for (int k = 0; k < 500; ++k) {
    written = tly_test::ReadFileBytes(out);
    if (written.find("/c\n") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(written, "x\ny z\nrestart\nx \"y z\"\n/a b\n/c\n");
  unsetenv("TLY_PROBE_OUT");
}

TEST(TqevApplication, AFailedRestartIsReportedAndEndsWithExitCode1) {
  tly_test::TTempFolder folder;
  const std::string copy = folder.File("probe copy");
  std::filesystem::copy_file(TLY_APPLICATION_PROBE, copy);
  // The copy is made executable. The probe deletes this copy, not the shared build output, before
  // it restarts.
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  const TRun run = RunProbe(copy, {"restart-deleted", "x"});
  EXPECT_EQ(run.ExitCode, 1);
  // Dialog type 1 carries the restart failure text.
  EXPECT_NE(run.Output.find("dialog 1: A program újraindítása nem sikerült: "), std::string::npos)
      << run.Output;
}

}  // namespace
