/*
 * Tests the adapter that lets the script parser run commands through a database controller. It
 * checks four things: a parser given no database falls back to the main controller, parsed
 * commands stay inside the adapter's single transaction, a character-set change on a server
 * database reconnects and leaves the connection state as it was, and a missing controller raises.
 * The fixture connects the shared connection con before each test. TServerController only reports
 * the Firebird kind, so the adapter treats it as a server.
 */
#include "qev.database.scriptdatabase.h"

#include "qev.database.firedac.h"

#include "database_fixture.h"

namespace {

class TServerController : public TqevFireDACController {
public:
  int GetDatabaseKind() const override { return dkFirebird; }
};

class ControllerScriptDatabase : public DatabaseFileTest {
protected:
  void SetUp() override {
    DatabaseFileTest::SetUp();
    con.SetConnected(true);
  }
  int64_t Rows(TqevDatabaseController& AController, const std::string& ATable) {
    return AController.ExecSQLResult("select count(*) as R from " + ATable, "R", {}, {}).AsInteger();
  }
};

}  // namespace

TEST_F(ControllerScriptDatabase, ParserWithoutDatabaseUsesTheMainController) {
  TqevFireDACController fc;
  fc.Name = "fc_SCRIPT";
  fc.SetConnection(&con);
  fc.Loaded();
  // Loading the controller is expected to make it the registered main controller, which is what
  // the parser falls back to.
  ASSERT_EQ(DatabaseControllerManager().MainController(), &fc);
  TqevDatabaseScriptParser parser;
  // The final insert has no separator and no commit of its own, yet both rows exist and no
  // transaction is left open, so the parser commits when the script ends.
  parser.Execute("create table T (A integer);\ninsert into T values (1);\ncommit;\ninsert into T values (2)");
  EXPECT_EQ(Rows(fc, "T"), 2);
  EXPECT_EQ(con.TransactionLevel(), 0);
}

TEST_F(ControllerScriptDatabase, CommandsRunInItsOneTransaction) {
  TqevFireDACController fc;
  fc.SetConnection(&con);
  TqevControllerScriptDatabase database(&fc);
  TqevDatabaseScriptParser parser;
  parser.SetDatabaseController(&database);
  parser.SetAutoCommitOnEnd(false);
  parser.Execute("create table T (A integer); insert into T values (1)");
  EXPECT_TRUE(fc.IsTransactionActive(database.Transaction()));
  database.RollbackTransaction(true);
  // The create table is rolled back with the rest of the transaction, so the table does not show
  // up in the catalogue.
  EXPECT_EQ(
      fc.ExecSQLResult("select count(*) as R from sqlite_master where name = 'T'", "R", {}, {}).AsInteger(),
      0);
}

// A server database takes the character set as a connection parameter, so the connection goes round once.
TEST_F(ControllerScriptDatabase, SetNamesOnAServerReconnectsAsItWas) {
  TServerController server;
  server.SetConnection(&con);
  TqevControllerScriptDatabase database(&server);
  for (bool connected : {true, false}) {
    SCOPED_TRACE(connected);
    // Runs once connected and once disconnected: the charset must land as a connection parameter
    // either way, and the original connected state must be restored.
    con.SetConnected(connected);
    database.SetCharset("WIN1250");
    EXPECT_EQ(con.Param("CHARSET"), "WIN1250");
    EXPECT_EQ(con.Connected(), connected);
  }
}

TEST_F(ControllerScriptDatabase, NoControllerAtAll) {
  TqevControllerScriptDatabase database;
  ASSERT_EQ(database.FindController(), nullptr);
  EXPECT_FALSE(database.IsConnectionActive());
  try {
    database.ExecSQL("select 1");
    FAIL() << "ran without a controller";
  } catch (const EQEVDatabaseControllerException& e) {
    EXPECT_EQ(e.Message(), "Nincs megadva adatbázis vezérlő!");
  }
}
