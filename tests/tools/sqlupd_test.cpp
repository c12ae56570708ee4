/*
 * Checks the sqlupd tool in four ways: the tool's output against a file from an independent writer
 * run under python3, that writer's file read back through TqevDatabaseMultiScript, LintScript's
 * fault counts on small scripts, and that a script failing the lint leaves no output. It covers
 * both BuildSqlUpdFile called directly and the built tool run as a child process. WriteScript and
 * RunProgram set up files and run programs for these tests.
 */
#include "sqlupd.builder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform.text.codepage.h"
#include "qev.database.multiscript.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

// Writes a script file into the folder and gives its name.
std::string WriteScript(const tly_test::TTempFolder& ADir, const std::string& AName,
                        const std::string& AText) {
  tly_test::WriteFileBytes(ADir.File(AName), AText);
  return ADir.File(AName);
}

// AArgs is taken by value because argv points into its strings' buffers, which must stay alive
// until execvp. The child exits with 127 if exec fails. The parent waits and returns the exit
// code, or -1 when the child did not exit normally, for example when a signal killed it.
int RunProgram(std::vector<std::string> AArgs) {
  std::vector<char*> argv;
  for (auto& a : AArgs) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Oracle() {
  return TLY_SQLUPD_ORACLE;
}

// Script4 is the clean case: its accented text fits Windows-1250, its COMMIT is followed by SET
// INTERNALVERSION, and its SET TERM ^ block is set back to ";".
const char* const Script3 =
    "CREATE TABLE TLY (DBVERSION VARCHAR(15), VERSIONTIME TIMESTAMP, UPDATING INTEGER);\r\n"
    "INSERT INTO TLY VALUES ('2024.3.0.0', NULL, 0);\r\n";
const char* const Script4 =
    "CREATE TABLE PARTNER (NEV VARCHAR(80), MEGJEGYZES VARCHAR(80));\r\n"
    "INSERT INTO PARTNER VALUES ('Árvíztűrő tükörfúrógép Kft.', 'őű');\r\n"
    "UPDATE TLY SET DBVERSION = '2024.4.0.1';\r\nCOMMIT;\r\nSET INTERNALVERSION '2024.4.0.1';\r\n"
    "SET TERM ^ ;\r\nCREATE TRIGGER PARTNER_AI AFTER INSERT ON PARTNER BEGIN SELECT 1; END^\r\nSET TERM ; "
    "^\r\n"
    "UPDATE TLY SET DBVERSION = '2024.4.0.0';\r\n";
// Script10 starts with a comment and has no trailing line break.
const char* const Script10 = "-- later\r\nUPDATE TLY SET DBVERSION = '2024.10.0.0';";

}  // namespace

// The tool's file equals, byte for byte, one written from the layout by Python's struct and zlib,
// with the scripts given out of order and a two-digit part that sorts above a one-digit one.
TEST(SqlUpdTool, FileIsByteIdenticalToAnIndependentlyBuiltOne) {
  tly_test::TTempFolder dir{"tly_sqlupd"};
  std::string s10 = WriteScript(dir, "2024.10.0.0.sql", Script10);
  std::string s3 = WriteScript(dir, "2024.3.0.0.sql", Script3);
  // "four.sql" carries no version in its name, so it is passed as 2024.4.0.0=. The other two
  // scripts get their versions from their file names.
  std::string s4 = WriteScript(dir, "four.sql", Script4);
  std::string ours = dir.File("ours.dat"), theirs = dir.File("theirs.dat");

  ASSERT_EQ(0, RunProgram({TLY_SQLUPD_TOOL, "-o", ours, s10, s3, "2024.4.0.0=" + s4}));
  ASSERT_EQ(0, RunProgram({"python3", Oracle(), theirs, "2024.10.0.0=" + s10, "2024.3.0.0=" + s3,
                           "2024.4.0.0=" + s4}));
  std::string a = tly_test::ReadFileBytes(ours), b = tly_test::ReadFileBytes(theirs);
  // Guards against two empty files comparing equal because the writer failed quietly.
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(a.size(), b.size());
  // Compared as a bool, so a mismatch does not print both binary files.
  EXPECT_TRUE(a == b);
  // The tool builds into "<output>.build" and renames it, so a leftover file means the rename step
  // went wrong.
  EXPECT_FALSE(fs::exists(ours + ".build"));
}

// A file written by the independent writer reads back through our reader: versions and texts.
TEST(SqlUpdTool, IndependentFileReadsBack) {
  tly_test::TTempFolder dir{"tly_sqlupd"};
  std::string s3 = WriteScript(dir, "a.sql", Script3), s4 = WriteScript(dir, "b.sql", Script4);
  std::string theirs = dir.File("theirs.dat");
  // The writer is given 2024.4.0.0 before 2024.3.0.0, yet the reader reports 2024.3.0.0 as the
  // first version.
  ASSERT_EQ(0, RunProgram({"python3", Oracle(), theirs, "2024.4.0.0=" + s4, "2024.3.0.0=" + s3}));

  TqevDatabaseMultiScript file;
  file.SetFileName(theirs);
  file.OpenMultiScript(false);
  EXPECT_EQ(2, file.Count());
  EXPECT_EQ("2024.3.0.0", file.FirstVersion());
  EXPECT_EQ("2024.4.0.0", file.LastVersion());
  std::ostringstream text;
  file.ExtractScript(text, "2024.4.0.0", "");
  // The extracted text is in the ANSI code page, and it ends with one CRLF more than the script
  // itself.
  EXPECT_EQ(std::string(Script4) + "\r\n", platform::text::AnsiToUtf8(text.str()));
}

TEST(SqlUpdTool, LintFindsTheFaultsThatBreakAnUpdate) {
  struct Case {
    const char* Name;
    const char* Script;
    size_t Faults;
  };
  const Case cases[] = {
      {"clean script with a trigger and a resume point", Script4, 0},
      {"separator left at ^", "SET TERM ^ ;\nCREATE TRIGGER T BEGIN END^", 1},
      {"lower-case terminator left in force", "set term ! ;\nselect 1!", 1},
      {"commit without a resume point", "UPDATE A SET B = 1;\nCOMMIT;\nUPDATE A SET B = 2;", 1},
      {"commit as the last command", "UPDATE A SET B = 1;\nCOMMIT;", 1},
      {"commit in a comment is no commit", "UPDATE A SET B = 1; /* COMMIT; */", 0},
      {"text outside Windows-1250", "INSERT INTO A VALUES ('€ ok, ☃ not');", 1},
  };
  // Only the number of faults is checked. c.Name marks which case failed. The lower-case case
  // shows that SET TERM is matched whatever its case. A COMMIT with no next command counts as a
  // fault.
  for (const Case& c : cases) EXPECT_EQ(c.Faults, LintScript(c.Script).size()) << c.Name;
}

// A script that fails the lint stops the build: the tool says which file and writes nothing.
TEST(SqlUpdTool, FailedLintWritesNothing) {
  tly_test::TTempFolder dir{"tly_sqlupd"};
  std::string bad = WriteScript(dir, "2024.5.0.0.sql", "SET TERM ^ ;\nSELECT 1^");
  std::string out = dir.File("out.dat");
  // The script ends with "^" as separator, which gives one fault, and its message names the script
  // file.
  std::vector<std::string> faults = BuildSqlUpdFile(out, {{"2024.5.0.0", bad}});
  ASSERT_EQ(1u, faults.size());
  EXPECT_NE(std::string::npos, faults[0].find("2024.5.0.0.sql"));
  EXPECT_FALSE(fs::exists(out));
  // The tool takes the version from the file name and exits with 1 when there are faults.
  EXPECT_EQ(1, RunProgram({TLY_SQLUPD_TOOL, "-o", out, bad}));
  EXPECT_FALSE(fs::exists(out));
}
