/*
 * Tests TqevDatabaseUpdate. It reads a version-indexed script file written through
 * TqevDatabaseMultiScript and compares its versions with the one stored in the TLY row. It then
 * asks the user through IqevUpdateUserInterface, raises the UPDATING flag, runs scripts from the
 * right starting point and reports a TqevUpdateResult. The fixture creates TLY at 2024.3.0.0 and
 * writes a file with three versions. Run returns the result, both versions handed back, the error
 * message and every command seen by OnBeforeCommand. Cases cover a full run, resuming at a marker
 * after a failure, refusals, errors, a stale flag and commands scripts may not run.
 */
#include "qev.database.update.h"

#include "qev.database.firedac.h"

#include "platform.text.codepage.h"

#include "database_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Runs only when no version is stored, since a database already at 2024.3.0.0 starts with the next
// entry.
const char* const BaseScript = R"(
create table FIRM (FIRM_ID integer primary key, FIRM_NAME varchar(80) not null);
update TLY set DBVERSION = '2024.3.0.0';
)";

// Two steps with a resume marker between them; the trigger body holds the separator, hence SET TERM.
const char* const Script2024_4 = R"(
/* 2024.4.0.0: customers */
create table CUSTOMER (CUSTOMER_ID integer primary key, CUST_NAME varchar(80) not null);
create table CUSTOMER_LOG (LOG_ID integer primary key, LOG_TEXT varchar(120));
update TLY set DBVERSION = '2024.3.0.1';
commit;
set internalversion '2024.3.0.1';
SET TERM ^ ;
create trigger CUSTOMER_AI after insert on CUSTOMER
begin
  insert into CUSTOMER_LOG (LOG_TEXT) values ('új: ' || new.CUST_NAME);
  update CUSTOMER_LOG set LOG_TEXT = LOG_TEXT || ';' where LOG_ID = last_insert_rowid();
end^
SET TERM ; ^
insert into CUSTOMER (CUST_NAME) values ('Árvíztűrő tükörfúrógép Kft.');
update TLY set DBVERSION = '2024.4.0.0';
)";

// One resume marker, 2024.4.0.1, after the first commit. The last statement sets the version the
// file lists for this entry, which the run checks once the scripts end.
const char* const Script2024_5 = R"(
alter table CUSTOMER add column CUST_TAXNUMBER char(13);
update TLY set DBVERSION = '2024.4.0.1';
commit;
set internalversion '2024.4.0.1';
insert into CUSTOMER (CUST_NAME, CUST_TAXNUMBER) values ('Őrség Bt.', '12345678-2-42');
update TLY set DBVERSION = '2024.5.0.0';
)";

// Names a table that does not exist, so SQLite fails with "no such table: CUSTOMERS".
const char* const FailingCommand = "insert into CUSTOMERS (CUST_NAME) values ('Őrség Bt.')";

// AFrom must occur in AText; otherwise find gives npos and replace throws std::out_of_range. Only
// the first occurrence is replaced.
std::string Replaced(std::string AText, const std::string& AFrom, const std::string& ATo) {
  AText.replace(AText.find(AFrom), AFrom.size(), ATo);
  return AText;
}

// Answers the question as told and writes down what it was asked and shown.
class TScriptedUser : public IqevUpdateUserInterface {
public:
  // Defaults to true; RefusalsGiveTheirResult resets the whole object before each row.
  bool Answer = true;
  std::vector<std::string> Questions;
  std::vector<std::string> Cursor;

  bool ConfirmUpdate(const std::string& AMessage) override {
    Questions.push_back(AMessage);
    return Answer;
  }
  void ShowWaitCursor() override { Cursor.push_back("wait"); }
  void RestoreCursor() override { Cursor.push_back("restore"); }
};

// A server database, where the update flag may belong to another running instance.
class TServerController : public TqevFireDACController {
public:
  // Reports a server kind while still using the fixture's SQLite connection, so only the handling
  // of a set flag changes.
  int GetDatabaseKind() const override { return dkFirebird; }
};

class TSharedController : public TqevFireDACController {
public:
  // Two connected users make the update refuse with urErrorUpdating_InUse, after the user was
  // asked.
  int GetConnectedUserCount() override { return 2; }
};

// Everything one Run hands back: result, the versions Execute fills, the error message and the
// commands.
struct TRun {
  TqevUpdateResult Result;
  std::string DBVersion;
  std::string ScriptVersion;
  std::string ErrorMsg;
  std::vector<std::string> Commands;  // each command given to OnBeforeCommand
};

// The data module in small: a database made at 2024.3.0.0 and the update over it.
class DatabaseUpdate : public DatabaseFileTest {
protected:
  // The version row starts at 2024.3.0.0 with the flag down. LeavesNoTransactionOpen uses
  // ACCOUNT_CFG.
  void SetUp() override {
    DatabaseFileTest::SetUp();
    scriptFile = (dir / "tly_sqlupd.dat").string();
    fc.SetConnection(&con);
    fc.SetConnectionActive(true);
    fc.ExecSQL(
        "create table TLY (TLY_ID integer primary key, DBVERSION varchar(15), VERSIONTIME DATETIME not null,"
        " UPDATING BOOLEAN not null, ACCOUNT_CFG memo);"
        "insert into TLY values (1, '2024.3.0.0', current_timestamp, 0, null)",
        {}, {});
  }
  // Each call adds one version to the same file. The script is converted from UTF-8 to the
  // platform's ANSI code page first, and the full run checks that the accented text reaches the
  // database whole.
  void AddVersion(const std::string& AVersion, const std::string& AUtf8Script) {
    TqevDatabaseMultiScript writer;
    writer.SetFileName(scriptFile);
    std::istringstream script(platform::text::Utf8ToAnsi(AUtf8Script));
    writer.AddScript(script, AVersion);
  }
  // Versions go in ascending order; a test can swap the 2024.5.0.0 script for a failing one.
  void AddAllVersions(const std::string& AScript2024_5 = Script2024_5) {
    AddVersion("2024.3.0.0", BaseScript);
    AddVersion("2024.4.0.0", Script2024_4);
    AddVersion("2024.5.0.0", AScript2024_5);
  }

  void Configure(TqevDatabaseUpdate& AUpdate) {
    // The table and the columns holding version, time and flag.
    AUpdate.VersionInfo() = {"TLY", "DBVERSION", "VERSIONTIME", "UPDATING"};
    AUpdate.MultiScript().SetFileName(scriptFile);
    // With AddCommit each version's script ends in a "Commit work" command, as the resumed run's
    // last command shows.
    AUpdate.MultiScript().SetAddCommit(true);
    AUpdate.SetUserInterface(&user);
  }

  // Each call builds a new update, so nothing carries over between runs; the controller defaults
  // to fc.
  TRun Run(TqevDatabaseController* AController = nullptr, bool ASupressInitMsg = false) {
    TqevDatabaseUpdate update(AController ? AController : &fc);
    Configure(update);
    TRun run;
    update.Scripter().SetOnBeforeCommand(
        [&](void*, const std::string& c, int) { run.Commands.push_back(c); });
    // Captures the flag as it stands when OnBeforeUpdate fires; the full run expects 1 here.
    update.OnBeforeUpdate = [&](void*) { flagDuringScripts = Scalar("select UPDATING as R from TLY"); };
    run.Result = update.Execute(run.DBVersion, run.ScriptVersion, ASupressInitMsg);
    run.ErrorMsg = update.ErrorMsg();
    return run;
  }

  // Every helper query names its column R.
  Variant Scalar(const std::string& ASQL) { return fc.ExecSQLResult(ASQL, "R", {}, {}); }
  std::string StoredVersion() { return platform::rtti::VarToStr(Scalar("select DBVERSION as R from TLY")); }
  int Flag() { return Scalar("select UPDATING as R from TLY").AsInteger(); }
  bool TableExists(const std::string& AName) {
    return Scalar("select count(*) as R from sqlite_master where name = '" + AName + "'").AsInteger() == 1;
  }
  // An empty version stores NULL, which the update treats as 0.0.0.0.
  void SetStored(const std::string& AVersion, int AFlag = 0) {
    fc.ExecSQL("update TLY set DBVERSION = :V, UPDATING = :F", {"V", "F"},
               {AVersion.empty() ? Variant::Null() : Variant(AVersion), AFlag});
  }

  std::string scriptFile;
  TqevFireDACController fc;
  TScriptedUser user;
  Variant flagDuringScripts;
};

bool Contains(const std::vector<std::string>& AList, const std::string& AText) {
  return std::find(AList.begin(), AList.end(), AText) != AList.end();
}

}  // namespace

// DBVersion hands back the version before the run and ScriptVersion the file's highest, and the
// question names both. The cursor goes to wait and back once. The flag is 1 during the scripts and
// 0 after.
TEST_F(DatabaseUpdate, BringsTheDatabaseThroughTwoVersions) {
  AddAllVersions();
  TRun run = Run();
  ASSERT_EQ(run.Result, urUpdated) << run.ErrorMsg;
  EXPECT_EQ(run.DBVersion, "2024.3.0.0");
  EXPECT_EQ(run.ScriptVersion, "2024.5.0.0");
  EXPECT_EQ(run.ErrorMsg, "");
  EXPECT_EQ(
      user.Questions,
      std::vector<std::string>{
          "Az adatbázis frissítése szükséges 2024.3.0.0 verzióról 2024.5.0.0 verzióra! Léptesse ki "
          "a felhasználókat a programból, mielőtt végrehajta a frissítést!\r\n\nIndulhat a frissítés?"});
  EXPECT_EQ(user.Cursor, (std::vector<std::string>{"wait", "restore"}));
  EXPECT_EQ(flagDuringScripts.AsInteger(), 1);
  EXPECT_EQ(Flag(), 0);
  EXPECT_EQ(StoredVersion(), "2024.5.0.0");

  // The base version's script did not run again, each later one ended with its own commit.
  EXPECT_FALSE(TableExists("FIRM"));
  EXPECT_EQ(std::count(run.Commands.begin(), run.Commands.end(), "Commit work"), 2);
  // Under SET TERM ^ the trigger, inner semicolons included, reaches OnBeforeCommand as one
  // command. Its lines are joined with "\n" and the ^ is dropped.
  EXPECT_TRUE(Contains(
      run.Commands,
      "create trigger CUSTOMER_AI after insert on CUSTOMER\nbegin\n"
      "  insert into CUSTOMER_LOG (LOG_TEXT) values ('új: ' || new.CUST_NAME);\n"
      "  update CUSTOMER_LOG set LOG_TEXT = LOG_TEXT || ';' where LOG_ID = last_insert_rowid();\nend"));
  // The Hungarian texts went through the file's code page and came back whole, the trigger fired for both
  // rows.
  EXPECT_EQ(
      Scalar(
          "select group_concat(LOG_TEXT, '|') as R from (select LOG_TEXT from CUSTOMER_LOG order by LOG_ID)")
          .AsString(),
      "új: Árvíztűrő tükörfúrógép Kft.;|új: Őrség Bt.;");
  EXPECT_EQ(Scalar("select CUST_TAXNUMBER as R from CUSTOMER where CUST_NAME = 'Őrség Bt.'").AsString(),
            "12345678-2-42");

  // Up to date now: nothing is asked, nothing runs.
  user.Questions.clear();
  TRun again = Run();
  EXPECT_EQ(again.Result, urOK);
  EXPECT_TRUE(user.Questions.empty());
  EXPECT_TRUE(again.Commands.empty());
}

TEST_F(DatabaseUpdate, WithoutSomeoneToAskOnlyASuppressedQuestionGoesOn) {
  AddAllVersions();
  // false comes first and leaves the database at 2024.3.0.0, so the suppressed pass still has an
  // update to run. With no user interface, an unsuppressed question counts as declined.
  for (bool suppressed : {false, true}) {
    SCOPED_TRACE(suppressed);
    TqevDatabaseUpdate update(&fc);
    Configure(update);
    update.SetUserInterface(nullptr);
    std::string dbVersion, scriptVersion;
    EXPECT_EQ(update.Execute(dbVersion, scriptVersion, suppressed), suppressed ? urUpdated : urUserCancel);
    EXPECT_EQ(StoredVersion(), suppressed ? "2024.5.0.0" : "2024.3.0.0");
  }
}

// Whatever the update leaves open on the connection would hold the program's later work inside it.
TEST_F(DatabaseUpdate, LeavesNoTransactionOpen) {
  AddAllVersions();
  // The first pass updates and the second finds nothing to do; both must leave transaction level
  // 0.
  for (TqevUpdateResult expected : {urUpdated, urOK}) {
    SCOPED_TRACE(expected);
    {
      TqevDatabaseUpdate update(&fc);
      Configure(update);
      std::string dbVersion, scriptVersion;
      ASSERT_EQ(update.Execute(dbVersion, scriptVersion, false), expected) << update.ErrorMsg();
      EXPECT_EQ(con.TransactionLevel(), 0);
      // Written while the update still exists and read after it is gone, so the write must stand
      // without anything the update opened.
      fc.ExecSQL("update TLY set ACCOUNT_CFG = '{}'", {}, {});
    }
    EXPECT_EQ(Scalar("select ACCOUNT_CFG as R from TLY").AsString(), "{}");
    // Clears the column for the next pass.
    fc.ExecSQL("update TLY set ACCOUNT_CFG = null", {}, {});
  }
}

TEST_F(DatabaseUpdate, FailingScriptStopsAndTheFixedFileResumesBehindTheLastMarker) {
  // 2024.4.0.0 runs whole. The 2024.5.0.0 script commits its marker version 2024.4.0.1 before the
  // failing insert.
  AddAllVersions(Replaced(
      Script2024_5, "insert into CUSTOMER (CUST_NAME, CUST_TAXNUMBER) values ('Őrség Bt.', '12345678-2-42')",
      FailingCommand));
  TRun failed = Run();
  ASSERT_EQ(failed.Result, urErrorUpdating);
  EXPECT_EQ(failed.DBVersion, "2024.3.0.0");
  EXPECT_EQ(failed.ScriptVersion, "2024.5.0.0");
  EXPECT_EQ(failed.ErrorMsg, "no such table: CUSTOMERS");
  ASSERT_FALSE(failed.Commands.empty());
  EXPECT_EQ(failed.Commands.back(), FailingCommand);
  // What was committed before the failure stays; the flag is down so the next start can retry.
  EXPECT_EQ(StoredVersion(), "2024.4.0.1");
  EXPECT_EQ(Flag(), 0);

  // The corrected file resumes behind set internalversion '2024.4.0.1', so only the last three
  // commands run. CUSTOMER ends with one row from each version.
  std::filesystem::remove(scriptFile);
  AddAllVersions();
  TRun resumed = Run();
  ASSERT_EQ(resumed.Result, urUpdated) << resumed.ErrorMsg;
  EXPECT_EQ(resumed.DBVersion, "2024.4.0.1");
  EXPECT_EQ(resumed.ErrorMsg, "");
  EXPECT_EQ(resumed.Commands,
            (std::vector<std::string>{
                "insert into CUSTOMER (CUST_NAME, CUST_TAXNUMBER) values ('Őrség Bt.', '12345678-2-42')",
                "update TLY set DBVERSION = '2024.5.0.0'", "Commit work"}));
  EXPECT_EQ(StoredVersion(), "2024.5.0.0");
  EXPECT_EQ(Scalar("select count(*) as R from CUSTOMER").AsInteger(), 2);
}

// A stored NULL runs from the base script, and a stored file version starts with the next entry,
// whose first command carries its leading comment. A marker version resumes right after the
// marker. 2024.3.5.0, between entries, starts at 2024.4.0.0.
TEST_F(DatabaseUpdate, WhereTheScriptsStart) {
  struct Case {
    const char* Name;
    const char* Stored;  // nullptr: Null
    const char* FirstCommand;
  };
  const Case cases[] = {
      {"no version is 0.0.0.0 and gets every script", nullptr,
       "create table FIRM (FIRM_ID integer primary key, FIRM_NAME varchar(80) not null)"},
      {"a stored version goes on with the next one", "2024.3.0.0",
       "/* 2024.4.0.0: customers */\ncreate table CUSTOMER (CUSTOMER_ID integer primary key, CUST_NAME "
       "varchar(80) not null)"},
      {"an intermediate version resumes behind its marker", "2024.3.0.1",
       "create trigger CUSTOMER_AI after insert on CUSTOMER\nbegin"},
      {"a version between entries starts at the first one above it", "2024.3.5.0",
       "/* 2024.4.0.0: customers */\ncreate table CUSTOMER (CUSTOMER_ID integer primary key, CUST_NAME "
       "varchar(80) not null)"},
  };
  AddAllVersions();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Dropped so each row's scripts can create the tables again.
    fc.ExecSQL("drop table if exists FIRM; drop table if exists CUSTOMER_LOG; drop table if exists CUSTOMER",
               {}, {});
    // Resuming skips the create table commands, so the tables the trigger and later inserts need
    // are made here.
    if (std::string(c.Name).find("resumes") != std::string::npos)
      fc.ExecSQL(
          "create table CUSTOMER (CUSTOMER_ID integer primary key, CUST_NAME varchar(80) not null);"
          "create table CUSTOMER_LOG (LOG_ID integer primary key, LOG_TEXT varchar(120))",
          {}, {});
    SetStored(c.Stored ? c.Stored : "");
    TRun run = Run();
    ASSERT_EQ(run.Result, urUpdated) << run.ErrorMsg;
    ASSERT_FALSE(run.Commands.empty());
    // Only the start of the first command is compared.
    EXPECT_EQ(run.Commands.front().substr(0, std::string(c.FirstCommand).size()), c.FirstCommand);
    EXPECT_EQ(StoredVersion(), "2024.5.0.0");
  }
}

// In every row the run executes no command, leaves ErrorMsg empty, and shows and restores the wait
// cursor. Both versions come back empty when the version row cannot be read (TLY gone or held
// elsewhere) and when the flag is up on a server. A missing or empty file gives urSCriptNotExists
// with no script version. Only the declining user and the shared database involve a question.
TEST_F(DatabaseUpdate, RefusalsGiveTheirResult) {
  TServerController server;
  server.SetConnection(&con);
  TSharedController shared;
  shared.SetConnection(&con);
  TqevConnection holder;  // another instance that holds the file

  struct Case {
    const char* Name;
    std::function<void()> Arrange;
    TqevDatabaseController* Controller;
    TqevUpdateResult Expected;
    bool Asked;
    const char* DBVersion;  // as handed back
    const char* ScriptVersion;
  };
  const Case cases[] = {
      {"up to date", [&] { SetStored("2024.5.0.0"); }, &fc, urOK, false, "2024.5.0.0", "2024.5.0.0"},
      {"update file missing", [&] { std::filesystem::remove(scriptFile); }, &fc, urSCriptNotExists, false,
       "2024.3.0.0", ""},
      {"update file without versions",
       [&] {
         std::filesystem::remove(scriptFile);
         // Creates an empty file.
         std::ofstream(scriptFile, std::ios::binary);
       },
       &fc, urSCriptNotExists, false, "2024.3.0.0", ""},
      {"newer database", [&] { SetStored("2024.6.0.0"); }, &fc, urDBUpper, false, "2024.6.0.0", "2024.5.0.0"},
      {"user declines", [&] { user.Answer = false; }, &fc, urUserCancel, true, "2024.3.0.0", "2024.5.0.0"},
      {"other users connected", [] {}, &shared, urErrorUpdating_InUse, true, "2024.3.0.0", "2024.5.0.0"},
      {"flag set on a server", [&] { SetStored("2024.3.0.0", 1); }, &server, urUpdating, false, "", ""},
      {"no version table", [&] { fc.ExecSQL("drop table TLY", {}, {}); }, &fc, urLockWait, false, "", ""},
      {"version row locked by another instance",
       [&] {
         con.Close();
         holder.Open(dbFile);
         holder.ExecuteDirect("update TLY set DBVERSION = DBVERSION");
         // A short busy timeout makes con give up on the held file quickly.
         con.SetBusyTimeout(50);
         con.SetConnected(true);
       },
       &fc, urLockWait, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    holder.Close();
    con.SetConnected(true);
    std::filesystem::remove(scriptFile);
    AddAllVersions();
    // Rebuilt per row, since one row drops it.
    fc.ExecSQL(
        "drop table if exists TLY; create table TLY (TLY_ID integer primary key, DBVERSION varchar(15),"
        " VERSIONTIME DATETIME, UPDATING BOOLEAN); insert into TLY values (1, '2024.3.0.0', "
        "current_timestamp, 0)",
        {}, {});
    // Restores Answer to true and empties the records.
    user = TScriptedUser();
    c.Arrange();
    // With TLY gone or the file held, the stored version cannot be read beforehand, so the later
    // check is skipped.
    const std::string storedBefore = holder.Connected() || !TableExists("TLY") ? "" : StoredVersion();
    TRun run = Run(c.Controller);
    EXPECT_EQ(run.Result, c.Expected) << run.ErrorMsg;
    EXPECT_EQ(run.ErrorMsg, "");
    EXPECT_EQ(!user.Questions.empty(), c.Asked);
    EXPECT_EQ(user.Cursor, (std::vector<std::string>{"wait", "restore"}));
    EXPECT_EQ(run.DBVersion, c.DBVersion);
    EXPECT_EQ(run.ScriptVersion, c.ScriptVersion);
    EXPECT_TRUE(run.Commands.empty());
    // Releases the file before the stored version is read again.
    holder.Close();
    if (storedBefore.empty()) continue;
    EXPECT_EQ(StoredVersion(), storedBefore);
    EXPECT_FALSE(TableExists("CUSTOMER"));
  }
}

TEST_F(DatabaseUpdate, ErrorsBecomeTheErrorResult) {
  auto overwrite = [&](int64_t AOffset, const std::string& ABytes) {
    // Opened for reading and writing, the file keeps its length and only the given bytes change.
    std::fstream file(scriptFile, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(AOffset);
    file.write(ABytes.data(), static_cast<std::streamsize>(ABytes.size()));
  };
  // Reads the file's headers to find where a version's script starts. Index 1 is 2024.4.0.0, the
  // version the damaged-chunk message names.
  auto chunkOf = [&](int AIndex) {
    TqevDatabaseMultiScript reader;
    reader.SetFileName(scriptFile);
    reader.OpenMultiScript(false);
    return reader.VersionHeaders()[size_t(AIndex)].ScriptPos;
  };
  struct Case {
    const char* Name;
    std::function<void()> Arrange;
    std::string ErrorMsg;  // empty: the platform's own message
    const char* StoredAfter;
  };
  const Case cases[] = {
      {"a resume marker that never appears", [&] { SetStored("2024.3.0.7"); },
       "A(z) 2024.3.0.7 verzió folytatási pontja (SET INTERNALVERSION) nem található a frissítő scriptekben!",
       "2024.3.0.7"},
      {"scripts that leave another version",
       [&] {
         std::filesystem::remove(scriptFile);
         AddVersion("2024.4.0.0", Script2024_4);
         // This script leaves DBVERSION untouched, so the database stays at 2024.4.0.0.
         AddVersion("2024.5.0.0", "create table LATER (A integer);");
       },
       "A frissítés után az adatbázis verziója 2024.4.0.0, nem a frissítő állomány verziója 2024.5.0.0!",
       "2024.4.0.0"},
      {"a stored version that is no version", [&] { SetStored("2024.x"); }, "", "2024.x"},
      {"a damaged table", [&] { overwrite(11, std::string("\x00\x00\x00\x7f", 4)); },
       "A(z) " + scriptFile + " script fájl hibás: hibás verziószám!", "2024.3.0.0"},
      {"a damaged chunk", [&] { overwrite(chunkOf(1) + 2, "\xff\xff\xff\xff"); },
       "A(z) " + scriptFile + " script fájl hibás: sérült vagy túl nagy script (2024.4.0.0)!", "2024.3.0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(scriptFile);
    AddAllVersions();
    SetStored("2024.3.0.0");
    c.Arrange();
    TRun run = Run();
    EXPECT_EQ(run.Result, urErrorUpdating);
    if (c.ErrorMsg.empty())
      EXPECT_FALSE(run.ErrorMsg.empty());
    else
      EXPECT_EQ(run.ErrorMsg, c.ErrorMsg);
    EXPECT_EQ(StoredVersion(), c.StoredAfter);
    EXPECT_EQ(Flag(), 0);
  }
}

// Only this connection can write the file, so a flag found set is left over from an interrupted run.
TEST_F(DatabaseUpdate, StaleFlagOnTheHeldFileIsCleared) {
  AddAllVersions();
  struct Case {
    const char* Name;
    const char* Stored;
    TqevUpdateResult Expected;
  };
  // Both rows start with the flag up, and it is cleared whether the run resumes from 2024.4.0.1 or
  // finds 2024.5.0.0 already reached. The server case instead refuses with urUpdating.
  const Case cases[] = {
      {"stopped inside a script: resumes", "2024.4.0.1", urUpdated},
      {"stopped after the scripts: nothing to do", "2024.5.0.0", urOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // CUSTOMER is recreated with CUST_TAXNUMBER, because resuming from 2024.4.0.1 begins at the
    // insert that fills it.
    fc.ExecSQL(
        "drop table if exists CUSTOMER_LOG; drop table if exists CUSTOMER;"
        "create table CUSTOMER (CUSTOMER_ID integer primary key, CUST_NAME varchar(80) not null, "
        "CUST_TAXNUMBER char(13))",
        {}, {});
    SetStored(c.Stored, 1);
    TRun run = Run();
    EXPECT_EQ(run.Result, c.Expected) << run.ErrorMsg;
    EXPECT_EQ(StoredVersion(), "2024.5.0.0");
    EXPECT_EQ(Flag(), 0);
  }
}

// Each row puts one command between two create table statements of the 2024.4.0.0 script. SET
// NAMES and the script's commit run through. Connecting, dropping the database, attaching and
// SQLite transaction statements fail, and the failure takes EARLY back too. After each row the
// connection still holds KEEP, con allows attaching and transaction control, other.db was never
// made and a second connection cannot write.
TEST_F(DatabaseUpdate, ScriptsCannotLetGoOfTheFile) {
  const std::string other = (dir / "other.db").string();
  struct Case {
    const char* Name;
    std::string Command;
    std::string ErrorMsg;  // empty: runs
  };
  // "end transaction" is reported as COMMIT, while the script's own "commit work" is accepted.
  const Case cases[] = {
      {"SET NAMES changes nothing", "SET NAMES WIN1250", ""},
      {"CONNECT is refused", "CONNECT '" + other + "'",
       "This functions ConnectDatabase is not defined in current driver (SQLite)!"},
      {"DROP DATABASE is refused", "DROP DATABASE",
       "This functions DropDatabase is not defined in current driver (SQLite)!"},
      {"ATTACH is denied", "attach database '" + other + "' as O", "not authorized"},
      {"the script's COMMIT command commits", "commit work", ""},
      {"ROLLBACK is refused", "rollback", "Transaction control is not allowed here: ROLLBACK"},
      {"END is refused", "end transaction", "Transaction control is not allowed here: COMMIT"},
      {"BEGIN is refused", "begin", "Transaction control is not allowed here: BEGIN"},
      {"SAVEPOINT is refused", "savepoint S", "Transaction control is not allowed here: SAVEPOINT S"},
      {"RELEASE is refused", "release tly_level_1",
       "Transaction control is not allowed here: RELEASE tly_level_1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(scriptFile);
    SetStored("2024.3.0.0");
    fc.ExecSQL("drop table if exists EARLY; drop table if exists LATER", {}, {});
    AddVersion("2024.3.0.0", BaseScript);
    AddVersion("2024.4.0.0",
               "create table EARLY (A integer);\n" + c.Command +
                   ";\ncreate table LATER (A integer);\nupdate TLY set DBVERSION = '2024.4.0.0';");
    // A temporary table lives as long as the connection.
    fc.ExecSQL("create temp table if not exists KEEP (A integer)", {}, {});
    TRun run = Run();
    EXPECT_EQ(Scalar("select count(*) as R from temp.sqlite_master where name = 'KEEP'").AsInteger(), 1);
    EXPECT_TRUE(con.AttachAllowed());
    EXPECT_TRUE(con.TransactionControlAllowed());
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(dbFile));
    if (c.ErrorMsg.empty()) {
      EXPECT_EQ(run.Result, urUpdated) << run.ErrorMsg;
      EXPECT_EQ(StoredVersion(), "2024.4.0.0");
    } else {
      EXPECT_EQ(run.Result, urErrorUpdating);
      EXPECT_EQ(run.ErrorMsg, c.ErrorMsg);
      EXPECT_EQ(StoredVersion(), "2024.3.0.0");
      EXPECT_FALSE(TableExists("EARLY"));
      EXPECT_FALSE(TableExists("LATER"));
    }
    // The file is still ours alone.
    TqevConnection second;
    // A short busy timeout so the refused write fails quickly.
    second.SetBusyTimeout(20);
    second.Open(dbFile);
    EXPECT_THROW(second.ExecuteDirect("update TLY set UPDATING = 0"), platform::sqlite::ESQLiteError);
  }
}
