/*
 * Tests how the script parser splits text into commands and what it asks of the database for each
 * one. The cases cover separators hidden in quotes and comments, SET TERM, SET NAMES, the client
 * commands, the counting pass, resuming behind an internal-version marker, rollback on failure,
 * disconnected runs, stream decoding and word splitting. TRecordingDatabase implements the script
 * database interface and logs every call as one text line. RunScript connects a fresh parser to
 * it, records each OnBeforeCommand callback and returns the log, the command count and the final
 * separator.
 */
#include "qev.database.scriptparser.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "platform.text.codepage.h"

namespace {

// Writes down what the parser asks of the database, one line per call.
class TRecordingDatabase : public IqevScriptDatabase {
public:
  std::vector<std::string> Log;
  bool Connected = true;
  bool InTransaction = false;
  std::string FailOn;  // an SQL text that raises

  bool IsConnectionActive() override { return Connected; }
  bool IsTransactionActive() override { return InTransaction; }
  // Reports true only when it opened a new transaction; it returns false when one was already
  // active.
  bool StartTransaction(bool) override {
    Log.push_back("START");
    bool started = !InTransaction;
    InTransaction = true;
    return started;
  }
  // With AClose false the transaction stays open, matching the retaining forms.
  void CommitTransaction(bool AClose) override {
    Log.push_back(AClose ? "COMMIT" : "COMMIT RETAINING");
    InTransaction = !AClose;
  }
  void RollbackTransaction(bool AClose) override {
    Log.push_back(AClose ? "ROLLBACK" : "ROLLBACK RETAINING");
    InTransaction = !AClose;
  }
  void ExecSQL(const std::string& ASQL) override {
    // Throws before logging, so a failed command never appears in Log.
    if (ASQL == FailOn) throw std::runtime_error("table exists");
    Log.push_back("SQL " + ASQL);
  }
  void CreateDatabase(const std::vector<std::string>& AParams) override {
    Log.push_back("CREATE" + Joined(AParams));
  }
  void DropDatabase(const std::vector<std::string>& AParams) override {
    Log.push_back("DROP" + Joined(AParams));
  }
  void ConnectDatabase(const std::vector<std::string>& AParams) override {
    Log.push_back("CONNECT" + Joined(AParams));
  }
  void SetCharset(const std::string& ACharset) override { Log.push_back("CHARSET " + ACharset); }

private:
  // Prefixes each word with "|", so CREATE plus {DATABASE, 'x.db'} logs as CREATE|DATABASE|'x.db'.
  static std::string Joined(const std::vector<std::string>& AWords) {
    std::string s;
    for (const auto& w : AWords) s += "|" + w;
    return s;
  }
};

struct TScriptRun {
  std::vector<std::string> Log;
  std::vector<std::string> Before;
  int Count = 0;
  std::string Separator;
};

TScriptRun RunScript(const std::string& AScript, const std::string& AInternalVersion = {}) {
  TRecordingDatabase db;
  TqevDatabaseScriptParser parser;
  parser.SetDatabaseController(&db);
  parser.SetInternalVersion(AInternalVersion);
  TScriptRun run;
  parser.SetOnBeforeCommand(
      [&](void*, const std::string& c, int i) { run.Before.push_back(std::to_string(i) + ":" + c); });
  parser.Execute(AScript);
  run.Log = db.Log;
  run.Count = parser.CommandCount();
  run.Separator = parser.CommandSeparator();
  return run;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(ScriptParser, SplitsCommands) {
  struct Case {
    const char* Name;
    const char* Script;
    Lines Sql;  // what reaches the database between START and the final COMMIT
  };
  const Case cases[] = {
      {"final command needs no separator", "select 1;\r\n  select 2  ", {"SQL select 1", "SQL select 2"}},
      {"separators in strings and comments",
       "insert into a values ('x;y', \"p;q\"); /* c; */ select 2 -- d;\n;",
       {"SQL insert into a values ('x;y', \"p;q\")", "SQL /* c; */ select 2 -- d;"}},
      {"apostrophe inside a double-quoted string",
       "select \"it's\"; select 'b'",
       {"SQL select \"it's\"", "SQL select 'b'"}},
      {"quote inside a comment is text",
       "-- it's\nselect 1; /* don't */ select 2",
       {"SQL -- it's\nselect 1", "SQL /* don't */ select 2"}},
      {"comment-only command is neither counted nor run",
       "select 1; /* only */ ; -- nothing\n; select 2",
       {"SQL select 1", "SQL select 2"}},
      {"SET TERM in any case, trigger split by ^",
       "set term ^ ;\ncreate trigger t begin select 1; end^\nSet Term ; ^\nselect 2;",
       {"SQL create trigger t begin select 1; end", "SQL select 2"}},
      {"lower-case terminator becomes upper case", "set term ! ;\nselect 1! SET TERM ; !", {"SQL select 1"}},
      {"two blanks make word 2 empty: ordinary statement",
       "SET  TERM ^;\nselect 1",
       {"SQL SET  TERM ^", "SQL select 1"}},
      {"other SET forms are statements", "SET GENERATOR G TO 5;", {"SQL SET GENERATOR G TO 5"}},
      {"SET NAMES goes to the connection",
       "SET NAMES win1250; select 1",
       {"CHARSET WIN1250", "SQL select 1"}},
      {"client commands",
       "CREATE DATABASE 'x.db' USER 'a';\nconnect 'x.db';\ncommit;\ndrop database 'x.db'",
       {"CREATE|DATABASE|'x.db'|USER|'a'", "START", "CONNECT|connect|'x.db'", "START", "COMMIT RETAINING",
        "DROP|database|'x.db'"}},
      {"Hungarian text passes through",
       "insert into p values ('Árvíztűrő tükörfúrógép')",
       {"SQL insert into p values ('Árvíztűrő tükörfúrógép')"}},
  };
  for (const Case& c : cases) {
    TScriptRun run = RunScript(c.Script);
    // With the default auto-commit on end, every run is wrapped in one START and a final closing
    // COMMIT.
    Lines expected{"START"};
    // SET NAMES is applied in the counting pass as well.
    if (std::string(c.Name).find("SET NAMES") != std::string::npos)
      expected.insert(expected.begin(), "CHARSET WIN1250");
    expected.insert(expected.end(), c.Sql.begin(), c.Sql.end());
    expected.push_back("COMMIT");
    EXPECT_EQ(expected, run.Log) << c.Name;
  }
}

TEST(ScriptParser, CountsCommandsBeforeRunning) {
  TScriptRun run = RunScript(
      "select 1; /* none */; SET TERM ^ ;\nselect 2^ commit^ SET INTERNALVERSION '1.0.0.1'^ SET TERM ; ^");
  // Only select 1, select 2 and commit count; the comment-only command, SET TERM and SET
  // INTERNALVERSION do not.
  EXPECT_EQ(3, run.Count);
  EXPECT_EQ((Lines{"1:select 1", "2:select 2", "3:commit"}), run.Before);
}

// The counting pass leaves the separator it ended with; the executing pass starts with it.
TEST(ScriptParser, ExecutingPassStartsWithTheLastSeparator) {
  TScriptRun run = RunScript("select 1^ select 2; SET TERM ^ ;");
  // The executing pass starts with "^" and so splits at every caret: "select 1", then "select 2;
  // SET TERM", then " ;" runs as its own statement.
  EXPECT_EQ((Lines{"START", "SQL select 1", "SQL select 2; SET TERM", "SQL ;", "COMMIT"}), run.Log);
  EXPECT_EQ("^", run.Separator);
}

TEST(ScriptParser, ResumesBehindTheMarker) {
  const char* script =
      "create table a (x int);\nupdate tly set dbversion = '2024.4.0.1';\ncommit;\n"
      "SET INTERNALVERSION '2024.4.0.1';\ncreate table b (x int);";
  // Everything up to and including the marker is skipped, and only the one command after it is
  // counted.
  TScriptRun run = RunScript(script, "2024.4.0.1");
  EXPECT_EQ((Lines{"START", "SQL create table b (x int)", "COMMIT"}), run.Log);
  EXPECT_EQ(1, run.Count);
  // A marker that is not there skips everything.
  run = RunScript(script, "2024.4.0.2");
  EXPECT_EQ((Lines{"START", "COMMIT"}), run.Log);

  TRecordingDatabase db;
  TqevDatabaseScriptParser parser;
  parser.SetDatabaseController(&db);
  parser.SetInternalVersion("2024.4.0.2");
  parser.Execute(script);
  EXPECT_TRUE(parser.IsFindInternalVersion());  // still searching: the caller tells an unfinished resume
  parser.SetInternalVersion("2024.4.0.1");
  parser.Execute(script);
  EXPECT_FALSE(parser.IsFindInternalVersion());
}

TEST(ScriptParser, FailingCommandRollsBackAndRaises) {
  TRecordingDatabase db;
  db.FailOn = "create table b (x int)";
  TqevDatabaseScriptParser parser;
  parser.SetDatabaseController(&db);
  std::string last;
  parser.SetOnBeforeCommand([&](void*, const std::string& c, int) { last = c; });
  // The database's own exception reaches the caller unchanged.
  EXPECT_THROW(parser.Execute("create table a (x int);\ncreate table b (x int);\nselect 3"),
               std::runtime_error);
  EXPECT_EQ("create table b (x int)", last);
  // The failing command is not logged, the rollback closes the transaction, and select 3 never
  // runs.
  EXPECT_EQ((Lines{"START", "SQL create table a (x int)", "ROLLBACK"}), db.Log);
  EXPECT_EQ(psExecute, parser.State());
}

TEST(ScriptParser, NoTransactionWorkWhileDisconnected) {
  TRecordingDatabase db;
  db.Connected = false;
  TqevDatabaseScriptParser parser;
  parser.SetDatabaseController(&db);
  parser.Execute("select 1");
  // With no connection there is no START and no COMMIT; the command still goes through ExecSQL.
  EXPECT_EQ((Lines{"SQL select 1"}), db.Log);
}

TEST(ScriptParser, StreamIsReadInTheAnsiCodePage) {
  TRecordingDatabase db;
  TqevDatabaseScriptParser parser;
  parser.SetDatabaseController(&db);
  parser.SetAutoCommitOnEnd(false);
  // The script is converted to the ANSI code page; the log still shows the original text, so the
  // parser decodes it back when reading the stream.
  std::istringstream in(platform::text::Utf8ToAnsi("insert into p values ('őű')"));
  in.get();  // read from the start whatever the position
  parser.Execute(in);
  EXPECT_EQ((Lines{"START", "SQL insert into p values ('őű')"}), db.Log);
}

TEST(ScriptParser, CommandWords) {
  // Words are counted from 1 and split on any whitespace, including CR/LF; two blanks in a row
  // give an empty word between them, so "SET  TERM" has 3 words and a word past the end is empty.
  EXPECT_EQ("TERM", TqevDatabaseScriptParser::GetCommandParam("SET\r\nTERM ^", 2));
  EXPECT_EQ("", TqevDatabaseScriptParser::GetCommandParam("SET  TERM", 2));
  EXPECT_EQ("", TqevDatabaseScriptParser::GetCommandParam("SET", 4));
  EXPECT_EQ(3, TqevDatabaseScriptParser::GetCommandParamCount("SET  TERM"));
  TqevDatabaseScriptParser parser;
  // Block and line comments are removed, but "--" inside a quoted string is kept as text.
  EXPECT_EQ("select 'a--b' from x", parser.CommentlessCommand("select /* c */'a--b' -- d\nfrom x"));
}
