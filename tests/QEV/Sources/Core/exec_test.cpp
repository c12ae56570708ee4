/*
 * Tests TqevExec by running a copy of the exec probe program from a scratch folder whose path
 * contains quotes, $(...), backquotes and semicolons. Any shell handling of paths or arguments
 * would show up as stray files or changed lines. Capture collects the probe's output lines through
 * ExecuteAndCaptureProcess. The tests cover arguments and working folders, exit codes, start
 * failures, line splitting, the environment, the message pump, creation flags and the pkexec
 * route.
 */
#include "qev.core.exec.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// TLY_EXEC_PROBE is a macro that gives the probe program's path.
const std::string kProbe = TLY_EXEC_PROBE;

struct TCaptured {
  bool ok = false;
  // Starts at -99 so a value left unwritten would show; the start-failure cases expect 0, so it is
  // written even then.
  int exitCode = -99;
  std::vector<std::string> lines;
};

// When env is given, the child sees only that list: with just TLY_PROBE given, HOME shows as
// unset.
TCaptured Capture(const std::string& program, const std::vector<std::string>& args,
                  const std::string& dir = "",
                  const std::optional<std::vector<std::string>>& env = std::nullopt) {
  TCaptured c;
  c.ok = TqevExec::ExecuteAndCaptureProcess(
      c.exitCode, program, args, dir, [&](const std::string& line) { c.lines.push_back(line); }, {}, env);
  return c;
}

// A scratch folder whose name holds what a shell would act on.
class ExecTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps the folders of separate test processes apart.
    FRoot = fs::temp_directory_path() /
            ("tly exec 'q' \"dq\" $(touch pwned) `id` ;x " + std::to_string(getpid()));
    fs::create_directories(FRoot);
    FProgram = FRoot / "probe with blanks";
    fs::copy_file(kProbe, FProgram, fs::copy_options::overwrite_existing);
  }
  void TearDown() override { fs::remove_all(FRoot); }
  fs::path FRoot, FProgram;
};

}  // namespace

// Each argument, including an empty one, must arrive as a single argv entry. The one with a line
// break shows as two captured lines only because the output is split at line ends.
TEST_F(ExecTest, ArgumentsAndFoldersReachTheChildUnchanged) {
  const std::vector<std::string> hostile = {
      "/a",          "two words", "\"quoted\"", "'single'", "$(touch " + (FRoot / "made").string() + ")",
      "`touch x`",   "a;b|c&d",   "",           "*",        "\\back\\slash",
      "line\nbreak",
  };
  std::vector<std::string> args = {"args"};
  args.insert(args.end(), hostile.begin(), hostile.end());
  args.push_back("cwd");
  const TCaptured c = Capture(FProgram.string(), args, FRoot.string());
  ASSERT_TRUE(c.ok);
  std::vector<std::string> expected = {"arg=" + FProgram.string(), "arg=args"};
  for (const auto& h : hostile) {
    if (h == "line\nbreak")
      expected.insert(expected.end(), {"arg=line", "break"});
    else
      expected.push_back("arg=" + h);
  }
  expected.push_back("arg=cwd");
  expected.push_back("cwd=" + FRoot.string());
  EXPECT_EQ(expected, c.lines);
  EXPECT_FALSE(fs::exists(FRoot / "made"));  // nothing was run but the program
  EXPECT_FALSE(fs::exists(FRoot / "pwned"));
  EXPECT_FALSE(fs::exists(FRoot / "x"));
}

// Blanks around the program name are ignored. When the call does not wait, the exit code is not
// read and stays 0.
TEST_F(ExecTest, ExecuteProcessWaitsForTheExitCode) {
  struct Case {
    std::vector<std::string> args;
    bool wait;
    int exitCode;
  } cases[] = {{{"exit:7"}, true, 7}, {{"exit:0"}, true, 0}, {{"exit:7"}, false, 0}};
  for (const auto& c : cases) {
    int exitCode = -1;
    EXPECT_TRUE(
        TqevExec::ExecuteProcess(exitCode, "  " + FProgram.string() + " ", c.args, FRoot.string(), c.wait));
    EXPECT_EQ(c.exitCode, exitCode) << c.args[0] << " wait " << c.wait;
  }
  // The program may also come first in the command line, found on the search path.
  int exitCode = -1;
  // With an empty program, the first argument is the program and is searched for on the search
  // path.
  EXPECT_TRUE(TqevExec::ExecuteProcess(exitCode, "", {"true"}, "", true));
  EXPECT_EQ(0, exitCode);
}

// Both calls must return false and set the exit code to 0: a missing file, an empty program with
// no arguments or with an empty first argument, a working folder that does not exist, and a bare
// name given as the program.
TEST_F(ExecTest, StartFailuresReturnFalse) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string dir;
  } cases[] = {
      {(FRoot / "missing").string(), {}, ""},
      {"", {}, ""},
      {"", {""}, ""},
      {FProgram.string(), {}, (FRoot / "no such folder").string()},
      {"probe with blanks", {}, ""},  // a bare name is not searched when the program is given
  };
  for (const auto& c : cases) {
    int exitCode = -1;
    EXPECT_FALSE(TqevExec::ExecuteProcess(exitCode, c.program, c.args, c.dir, true)) << c.program;
    EXPECT_EQ(0, exitCode);
    TCaptured captured = Capture(c.program, c.args, c.dir);
    EXPECT_FALSE(captured.ok);
    EXPECT_EQ(0, captured.exitCode);
  }
}

// Standard output and standard error go to the same lines, "\r\n" ends a line like "\n", a last
// line without a line end is still delivered, and no output gives no lines.
TEST_F(ExecTest, CaptureSplitsLinesAndPassesTheLastOneWithoutLineEnd) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  } cases[] = {
      {{"out:a\nb"}, {"a", "b"}},
      {{"out:a\n"}, {"a"}},
      {{"out:one\r\ntwo\r\n"}, {"one", "two"}},
      {{"out:\n\n"}, {"", ""}},
      {{"out:x", "err:y\n", "out:z"}, {"xy", "z"}},  // standard error goes to the same lines
      {{}, {}},
  };
  for (const auto& c : cases) {
    const TCaptured got = Capture(FProgram.string(), c.args);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(c.lines, got.lines);
  }
}

TEST_F(ExecTest, CaptureOfLongOutputKeepsEveryLine) {
  // Far more than one read, so lines are cut across reads.
  const TCaptured c = Capture(FProgram.string(), {"lines:20000"});
  ASSERT_TRUE(c.ok);
  ASSERT_EQ(20000u, c.lines.size());
  // A step of 997 samples lines across the whole range.
  for (int i = 0; i < 20000; i += 997) EXPECT_EQ("line " + std::to_string(i), c.lines[i]);
  EXPECT_EQ("line 19999", c.lines.back());
}

// ok is false for a nonzero exit code. Standard input reaches the child empty, so the probe counts
// 0 bytes.
TEST_F(ExecTest, CaptureExitCodeStandardInputAndEnvironment) {
  TCaptured c = Capture(FProgram.string(), {"stdin", "out:last", "exit:3"});
  EXPECT_FALSE(c.ok);  // ran, but not with exit code 0
  EXPECT_EQ(3, c.exitCode);
  EXPECT_EQ((std::vector<std::string>{"stdin=0", "last"}), c.lines);

  c = Capture(FProgram.string(), {"env:TLY_PROBE", "env:HOME"}, "",
              std::vector<std::string>{"TLY_PROBE=a b $(x)"});
  EXPECT_EQ((std::vector<std::string>{"TLY_PROBE=a b $(x)", "HOME unset"}), c.lines);

  // Without an env list, the child inherits the parent's environment.
  setenv("TLY_PROBE_INHERITED", "yes", 1);
  c = Capture(FProgram.string(), {"env:TLY_PROBE_INHERITED"});
  EXPECT_EQ((std::vector<std::string>{"TLY_PROBE_INHERITED=yes"}), c.lines);
  unsetenv("TLY_PROBE_INHERITED");
}

TEST_F(ExecTest, CaptureCallsTheMessagePumpWhileWaiting) {
  static int calls = 0;
  calls = 0;
  // The counter is static so that the lambda can count without capturing anything.
  TqevExec::SetProcessMessages([] { ++calls; });
  int exitCode = -1;
  // The line handler is null, and sleeping 0.3 seconds gives the wait enough time for the pump to
  // be called at least twice.
  EXPECT_TRUE(TqevExec::ExecuteAndCaptureProcess(exitCode, "", {"sleep", "0.3"}, "", nullptr));
  TqevExec::SetProcessMessages(nullptr);
  EXPECT_GE(calls, 2);
}

TEST(ExecFlags, EmptySetMeansTheDefault) {
  // An empty set gives the default flags, naming flags gives exactly those, and Without removes
  // one flag from the effective set.
  EXPECT_EQ(0x220u, TExecCreationFlags{}.Effective().Value());
  EXPECT_EQ(0x8000040u, (TExecCreationFlags{ecfIdlePriorityCLass, ecfNoWindow}.Effective().Value()));
  EXPECT_EQ(0x20u, TExecCreationFlags{}.Effective().Without(ecfNewProcessGroup).Value());
}

// A stand-in pkexec on the search path: the probe, which ignores the program name it is given
// and carries out the parameters.
TEST_F(ExecTest, ExecuteAsAdminGoesThroughPkexec) {
  const fs::path bin = FRoot / "bin";
  fs::create_directories(bin);
  fs::copy_file(kProbe, bin / "pkexec");
  const std::string savedPath = getenv("PATH");
  setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
  struct Case {
    std::vector<std::string> parameters;
    bool wait;
    bool started;
  } cases[] = {
      {{"exit:0"}, true, true},
      {{"exit:1"}, true, true},     // the program ran and failed: the start itself succeeded
      {{"exit:126"}, true, false},  // the user refused the elevation
      {{"exit:127"}, true, false},
      {{"exit:126"}, false, true},
  };
  // When waiting, exit codes 126 and 127 count as a failed start. Without waiting, the code is
  // never seen, so the start counts as successful.
  for (const auto& c : cases)
    EXPECT_EQ(c.started, TqevExec::ExecuteAsAdmin(FProgram.string(), c.wait, c.parameters, nullptr))
        << c.parameters[0] << " wait " << c.wait;
  // A program name made of blanks only does not start.
  EXPECT_FALSE(TqevExec::ExecuteAsAdmin("  ", true, {}, nullptr));
  setenv("PATH", savedPath.c_str(), 1);
}
