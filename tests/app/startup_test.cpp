// The start-up as its own process (the probe beside a tly_sqlupd.dat in a folder of the test): a second
// instance, the update results and the fatal starts, each with its messages and exit code.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "frmsqlupdate.h"
#include "platform.text.codepage.h"
#include "platform.text.format.h"
#include "qev.database.multiscript.h"
#include "test_files.h"

// environ is the POSIX process environment. Each probe gets a copy of it with the test's own
// entries appended, so whatever the test process has also reaches the probe.
extern char** environ;

using tly_app_test::RawExec;
using tly_app_test::RawQuery;
using tly_app_test::TRows;

namespace {

// This is the probe's printed form of the locked-database dialog, with its own line ending. One
// test compares it against a whole output, and another searches for it in an output.
const std::string Locked =
    "dialog 2: Az adatbázis zárolva van! Lehet, hogy több példányban próbálta meg elindítani a "
    "programot.\r\n";

// ExitCode keeps -1 only in a default TRun. Wait fills it from the probe's exit status.
struct TRun {
  int ExitCode = -1;
  std::string Output;
};

// One probe process with its standard input and output on pipes.
class TProbe {
public:
  // Starts AProgram through posix_spawn. Its standard input comes from a pipe the test writes, and
  // its standard output goes into a pipe the test reads. AEnv entries are added after the
  // inherited environment.
  TProbe(const std::string& AProgram, const std::vector<std::string>& AArguments,
         const std::vector<std::string>& AEnv) {
    int in[2], out[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the pipe ends land on descriptors 0 and 1. Closing in[1] there means the
    // probe's stdin reaches end-of-file as soon as the test closes FIn.
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // argv[0] is the program path, then the arguments. The char pointers point into args, which
    // lives until the spawn call returns.
    std::vector<std::string> args{AProgram};
    args.insert(args.end(), AArguments.begin(), AArguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.insert(env.end(), AEnv.begin(), AEnv.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // A spawn failure is only recorded as a failed expectation, not thrown, so the object is still
    // built.
    EXPECT_EQ(posix_spawn(&FPid, AProgram.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends. Without closing out[1] here, reads from FOut would never
    // see end-of-file after the probe exits.
    close(in[0]);
    close(out[1]);
    FIn = in[1];
    FOut = out[0];
  }
  // The destructor closes the input first, so a probe blocked on stdin in hold mode can finish. It
  // then waits only if Wait has not already reaped the process.
  ~TProbe() {
    if (FIn >= 0) close(FIn);
    if (FPid > 0) Wait();
    close(FOut);
  }
  // Reads the output up to and with the next line that holds AText; false when the output ends first.
  bool ReadUntil(const std::string& AText) {
    char c;
    // The search covers everything gathered so far, so text already read returns true at once.
    // Reading one byte at a time stops right after the match, without waiting for output the probe
    // has not written yet.
    while (FOutput.find(AText) == std::string::npos) {
      if (read(FOut, &c, 1) != 1) return false;
      FOutput += c;
    }
    return true;
  }
  void CloseInput() {
    close(FIn);
    FIn = -1;
  }
  // Wait closes the input, drains stdout until end-of-file, then reaps the child. The returned
  // Output also holds what ReadUntil gathered earlier.
  TRun Wait() {
    CloseInput();
    char buffer[4096];
    ssize_t n;
    while ((n = read(FOut, buffer, sizeof buffer)) > 0) FOutput.append(buffer, n);
    int status = 0;
    waitpid(FPid, &status, 0);
    FPid = -1;
    // A normal exit gives its status, and a death by signal gives 128 plus the signal number. For
    // example, SIGKILL (9) gives 137.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), FOutput};
  }

private:
  pid_t FPid = -1;
  int FIn = -1, FOut = -1;
  std::string FOutput;
};

// Each test gets a temporary folder holding the probe, the update file tly_sqlupd.dat and the
// database tly.db. The probe finds them beside itself.
class StartUp : public ::testing::Test {
protected:
  void SetUp() override {
    // data is handed to the probe as its XDG data home, and the TLY folder and its crash reports
    // appear there.
    std::filesystem::create_directories(folder.Path() / "data");
    std::error_code ec;
    // A hard link is tried first. If linking fails, for example across file systems, the binary is
    // copied.
    std::filesystem::create_hard_link(TLY_STARTUP_PROBE, program, ec);
    if (ec) std::filesystem::copy_file(TLY_STARTUP_PROBE, program);
    // Every test starts with the base schema script stored in the update file under 2024.3.0.0. A
    // fresh start applies it to build the database.
    AddVersion("2024.3.0.0", tly_test::ReadFileBytes(tly_test::SourceDir() + "/app/sql/2024.3.0.0.sql"));
  }
  // Appends one version's script to the multi-script update file. The UTF-8 text is converted to
  // the ANSI code page first, so the file holds that encoding.
  void AddVersion(const std::string& AVersion, const std::string& AUtf8Script) {
    TqevDatabaseMultiScript writer;
    writer.SetFileName(updateFile);
    std::istringstream script(platform::text::Utf8ToAnsi(AUtf8Script));
    writer.AddScript(script, AVersion);
  }
  // Runs the probe to its end with its input closed at once. AAnswer becomes TLY_PROBE_ANSWER,
  // which decides every confirmation.
  TRun Run(const std::vector<std::string>& AArguments, const std::string& AAnswer = "yes") {
    return TProbe(program, AArguments, Env(AAnswer)).Wait();
  }
  std::vector<std::string> Env(const std::string& AAnswer = "yes") const {
    return {"XDG_DATA_HOME=" + folder.File("data"), "TLY_PROBE_ANSWER=" + AAnswer};
  }
  // Reads the version straight from the database file. '?' means anything other than exactly one
  // row.
  std::string StoredVersion() const {
    TRows rows = RawQuery(dbFile, "SELECT DBVERSION FROM TLY");
    return rows.size() == 1 ? rows[0][0] : "?";
  }

  // folder is declared before the paths built from it, so it already exists when program,
  // updateFile and dbFile are initialised.
  tly_test::TTempFolder folder{"tly_start"};
  std::string program = folder.File("startup_probe");
  std::string updateFile = folder.File("tly_sqlupd.dat");
  std::string dbFile = folder.File("tly.db");
};

}  // namespace

// A fresh start prints only 'started' and builds the database at version 2024.3.0.0. It also
// creates the TLY folder under the data home.
TEST_F(StartUp, FreshStartCreatesTheDatabaseBesideTheProgram) {
  const TRun run = Run({"start"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Output, "started\n");
  EXPECT_EQ(StoredVersion(), "2024.3.0.0");
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "data" / "TLY"));
}

// The first probe in hold mode keeps the database open and waits on stdin, so the second start
// finds it locked. Afterwards the first probe still writes and commits its firm.
TEST_F(StartUp, SecondInstanceGetsTheLockedMessageAndTheFirstRunsOn) {
  TProbe first(program, {"hold"}, Env());
  ASSERT_TRUE(first.ReadUntil("started\n"));

  const TRun second = Run({"start"});
  EXPECT_EQ(second.ExitCode, 1);
  EXPECT_EQ(second.Output, Locked);
  // The refused start left the file as it was and never removed it.
  EXPECT_TRUE(std::filesystem::exists(dbFile));

  // End of input also ends the probe's getline, after which it appends the firm and prints
  // 'written'.
  first.CloseInput();
  const TRun end = first.Wait();
  EXPECT_EQ(end.ExitCode, 0);
  EXPECT_EQ(end.Output, "started\nwritten\n");
  EXPECT_EQ(RawQuery(dbFile, "SELECT FIRM_NAME FROM FIRM"), (TRows{{"Első Kft."}}));
}

// Result mode calls HandleResult alone. Results that come back print 'returned' with the
// NEEDUPDATE flag and exit 0. Results that end the program exit with 1 before anything is
// returned.
TEST_F(StartUp, EachUpdateResultHasItsMessageAndExitCode) {
  using platform::text::Format;
  const std::string file = "/opt/tly/tly_sqlupd.dat";
  struct TCase {
    TqevUpdateResult Result;
    std::string Output;
    int ExitCode;
  } cases[] = {
      {urOK, "returned 0\n", 0},
      {urSCriptNotExists, "dialog 2: " + Format(SScriptNotExists, {file}) + "\n", 1},
      {urUpdating, std::string("dialog 2: ") + SDatabaseUpdating + "\n", 1},
      {urUpdated, "dialog 2: Az adatbázis frissítése befejeződött a(z) 2024.4.0.0 verzióra!\nreturned 0\n",
       0},
      {urDBUpper,
       "dialog 2: Az adatbázis verziója 2024.3.0.0 magasabb, mint a frissítő állományban lévő verzió "
       "2024.4.0.0 "
       "!\r\nFrissítse a programot és lépjen be újra!\n",
       1},
      {urErrorUpdating, "error window: 2024.3.0.0 | 2024.4.0.0 | no such table: X | drop table X\n", 1},
      {urErrorUpdating_InUse, std::string("dialog 2: ") + SDatabaseInUse + "\n", 1},
      {urUserCancel, std::string("dialog 2: ") + SUpdateUserCancel + "\n", 1},
      {urLockWait, std::string("dialog 2: ") + SUpdateLockWait + "\n", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Result);
    // The SQL argument has a leading CRLF and a trailing CRLF and backspace. In the error-window
    // case it therefore shows trimmed to 'drop table X'.
    const TRun run = Run({"result", std::to_string(c.Result), "2024.3.0.0", "2024.4.0.0", file,
                          "\r\n  drop table X\r\n\b", "no such table: X"});
    EXPECT_EQ(run.Output, c.Output);
    EXPECT_EQ(run.ExitCode, c.ExitCode);
  }
}

// A declined confirmation ends the start with 1 and leaves the stored version unchanged. An
// accepted one prints the question, runs the added script, reports the new version and lets the
// start go on.
TEST_F(StartUp, UpdateRunsAfterTheQuestionAndTheStartGoesOn) {
  ASSERT_EQ(Run({"start"}).ExitCode, 0);
  AddVersion("2024.4.0.0",
             "ALTER TABLE FIRM ADD COLUMN FIRM_NOTE varchar(200);\n"
             "UPDATE TLY SET DBVERSION = '2024.4.0.0';\n");

  const TRun declined = Run({"start"}, "no");
  EXPECT_EQ(declined.ExitCode, 1);
  // find is used rather than equality because only the cancel message is pinned. The question
  // printed before it is not checked here.
  EXPECT_NE(declined.Output.find(std::string("dialog 2: ") + SUpdateUserCancel + "\n"), std::string::npos)
      << declined.Output;
  EXPECT_EQ(StoredVersion(), "2024.3.0.0");

  const TRun run = Run({"start"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(
      run.Output,
      "dialog 3: Az adatbázis frissítése szükséges 2024.3.0.0 verzióról 2024.4.0.0 verzióra! Léptesse ki a "
      "felhasználókat a programból, mielőtt végrehajta a frissítést!\r\n\nIndulhat a frissítés?\n"
      "dialog 2: Az adatbázis frissítése befejeződött a(z) 2024.4.0.0 verzióra!\n"
      "started\n");
  EXPECT_EQ(StoredVersion(), "2024.4.0.0");
  EXPECT_EQ(RawQuery(dbFile, "SELECT COUNT(*) FROM pragma_table_info('FIRM') WHERE name = 'FIRM_NOTE'"),
            (TRows{{"1"}}));

  // Up to date: nothing is asked or shown.
  EXPECT_EQ(Run({"start"}).Output, "started\n");
}

// The added script inserts into a table that does not exist. The error window shows both versions,
// SQLite's message and the failing statement without its semicolon. The start stops before
// 'started' and the version stays 2024.3.0.0.
TEST_F(StartUp, FailedUpdateShowsTheErrorWindowAndEnds) {
  ASSERT_EQ(Run({"start"}).ExitCode, 0);
  AddVersion("2024.4.0.0",
             "INSERT INTO CUSTOMERS (CUST_NAME) VALUES ('Őrség Bt.');\n"
             "UPDATE TLY SET DBVERSION = '2024.4.0.0';\n");
  const TRun run = Run({"start"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Output.find("error window: 2024.3.0.0 | 2024.4.0.0 | no such table: CUSTOMERS | "
                            "INSERT INTO CUSTOMERS (CUST_NAME) VALUES ('Őrség Bt.')\n"),
            std::string::npos)
      << run.Output;
  EXPECT_EQ(run.Output.find("started"), std::string::npos);
  EXPECT_EQ(StoredVersion(), "2024.3.0.0");
}

// Without the update file, the start ends by naming the file's path. With a file whose newest
// version is below the stored one, the start ends with the version message instead.
TEST_F(StartUp, MissingOrOlderUpdateFileEndsTheProgram) {
  ASSERT_EQ(Run({"start"}).ExitCode, 0);
  std::filesystem::remove(updateFile);
  const TRun missing = Run({"start"});
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_EQ(missing.Output, "dialog 2: Nem található az adatbázis frissítő fájl " + updateFile +
                                ", ezért a program futtatása nem lehetséges!\n");

  // The update file is rebuilt with only the base script, and the stored version is raised past
  // it.
  AddVersion("2024.3.0.0", tly_test::ReadFileBytes(tly_test::SourceDir() + "/app/sql/2024.3.0.0.sql"));
  RawExec(dbFile, "UPDATE TLY SET DBVERSION = '2025.1.0.0'");
  const TRun newer = Run({"start"});
  EXPECT_EQ(newer.ExitCode, 1);
  EXPECT_EQ(newer.Output,
            "dialog 2: Az adatbázis verziója 2025.1.0.0 magasabb, mint a frissítő állományban lévő verzió "
            "2024.3.0.0 "
            "!\r\nFrissítse a programot és lépjen be újra!\n");
}

// Mended: a new database whose creation failed stayed behind, and the next start reported it as locked.
TEST_F(StartUp, NewDatabaseWhoseCreationFailsIsRemovedAndSaysWhy) {
  // The journal cannot be made where a folder stands in its way: the schema script fails.
  std::filesystem::create_directories(dbFile + "-journal/blocked");
  // A folder at the journal path makes the schema script fail. The start must then report the open
  // failure, not the locked message, and leave no database file behind.
  const TRun failed = Run({"start"});
  EXPECT_EQ(failed.ExitCode, 1);
  EXPECT_EQ(failed.Output.find(Locked), std::string::npos) << failed.Output;
  // rfind at position 0 checks only that the output begins with this text, so the cause after the
  // CRLF is left free.
  EXPECT_EQ(failed.Output.rfind("dialog 2: Az adatbázis (" + dbFile + ") nem nyitható meg:\r\n", 0), 0u)
      << failed.Output;
  EXPECT_FALSE(std::filesystem::exists(dbFile));

  // With the obstacle gone, the next start builds the database from scratch.
  std::filesystem::remove_all(dbFile + "-journal");
  const TRun next = Run({"start"});
  EXPECT_EQ(next.ExitCode, 0);
  EXPECT_EQ(next.Output, "started\n");
  EXPECT_EQ(StoredVersion(), "2024.3.0.0");
}

// Mended: every open failure said "locked", also for a file that is no database at all.
TEST_F(StartUp, DamagedDatabaseSaysItsCauseAndIsKept) {
  // 4096 bytes of 'x' do not form a database. The message must name the path and SQLite's own
  // cause, and the file must stay byte for byte as it was.
  tly_test::WriteFileBytes(dbFile, std::string(4096, 'x'));
  const TRun run = Run({"start"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Output,
            "dialog 2: Az adatbázis (" + dbFile + ") nem nyitható meg:\r\nfile is not a database\r\n");
  EXPECT_EQ(tly_test::ReadFileBytes(dbFile), std::string(4096, 'x'));
}

// Mended: a failure after the database was open left the program running on closed tables.
TEST_F(StartUp, FailureLateInTheDataModuleEndsWithItsMessageAndAReport) {
  // Dropping FIRM after a good start makes the data module fail after the database opened. Exactly
  // one crash report appears under the data home's TLY/crash folder, and the single dialog names
  // its path.
  ASSERT_EQ(Run({"start"}).ExitCode, 0);
  RawExec(dbFile, "DROP TABLE FIRM");
  const TRun run = Run({"start"});
  EXPECT_EQ(run.ExitCode, 1);
  std::vector<std::filesystem::path> reports;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / "data" / "TLY" / "crash"))
    reports.push_back(entry.path());
  ASSERT_EQ(reports.size(), 1u);
  // One message, naming the report; the start went no further.
  EXPECT_EQ(run.Output,
            "dialog 2: Váratlan hiba történt:\r\nno such table: FIRM\r\n\r\nA hibajelentés helye: " +
                reports[0].string() + "\n");
  const std::string report = tly_test::ReadFileBytes(reports[0]);
  // The report holds the exception class together with SQLite's message.
  EXPECT_NE(report.find("Exception: ESQLiteError: no such table: FIRM"), std::string::npos) << report;
}
