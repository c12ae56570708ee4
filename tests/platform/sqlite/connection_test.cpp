/*
 * Covers TSQLiteConnection and TSQLiteTransaction on the fixture's database file. The tests check
 * opening without creating, the exclusive lock a connection keeps, the switches that refuse ATTACH
 * or transaction-control statements, and the engine's codes and messages in ESQLiteError.
 * Transactions nest as levels on the connection: one object may start several, and several objects
 * may share one connection. Levels end innermost first only, and a transaction that goes out of
 * scope rolls back what it still holds. The last test drives a connection through its named
 * parameters instead of Open.
 */
#include "platform.sqlite.command.h"
#include "platform.sqlite.transaction.h"
#include "sqlite_fixture.h"

#include <sqlite3.h>

using namespace platform::sqlite;

namespace {

// The table name is pasted into the SQL, so it may be schema-qualified, as o.u is.
std::int64_t Count(TSQLiteConnection& c, const std::string& table = "t") {
  auto q = OpenQuery(c, "select count(*) as N from " + table);
  return q->FieldByName("N").AsInteger();
}

}  // namespace

using SQLiteConnection = SQLiteFileTest;

TEST_F(SQLiteConnection, OpenNeverCreatesAMissingFile) {
  TSQLiteConnection other;
  try {
    // Open without a mode must not create the file. The failure leaves the connection closed and
    // no file behind.
    other.Open((FDir / "missing.db").string());
    FAIL() << "opened a missing file";
  } catch (const ESQLiteError& e) {
    EXPECT_EQ(e.PrimaryCode(), SQLITE_CANTOPEN);
  }
  EXPECT_FALSE(other.Connected());
  EXPECT_FALSE(std::filesystem::exists(FDir / "missing.db"));
}

TEST_F(SQLiteConnection, LockingModeIsExclusive) {
  auto q = OpenQuery(db, "PRAGMA locking_mode");
  // The fixture's connection holds the file in exclusive locking mode.
  EXPECT_EQ(q->Fields(0).AsString(), "exclusive");
}

// The locked-database case of start-up: another process holds the file.
TEST_F(SQLiteConnection, SecondConnectionsFirstWriteFailsWhileTheFirstHoldsTheFile) {
  db.ExecuteDirect("create table t (id integer primary key, name text); insert into t (name) values ('a')");
  TSQLiteConnection second;
  // A short busy timeout keeps the expected failure quick.
  second.SetBusyTimeout(50);
  // Opening succeeds; the lock shows only when the second connection writes.
  second.Open(FFile);
  try {
    // db wrote first, and in exclusive mode it keeps its lock until it closes.
    second.ExecuteDirect("insert into t (name) values ('b')");
    FAIL() << "the second connection could write";
  } catch (const ESQLiteError& e) {
    EXPECT_EQ(e.PrimaryCode(), SQLITE_BUSY);
    EXPECT_EQ(e.Message(), "database is locked");
  }
  // Closing db frees the file for the second connection.
  db.Close();
  second.ExecuteDirect("insert into t (name) values ('b')");
  EXPECT_EQ(Count(second), 2);
}

// A schema script must not reach other files through ATTACH while the update runs.
TEST_F(SQLiteConnection, AttachCanBeDeniedAcrossAReconnect) {
  const std::string other = (FDir / "other.db").string();
  {
    TSQLiteConnection made;
    // made closes at the end of its block, before db attaches the file.
    made.Open(other, TOpenMode::omCreate);
    made.ExecuteDirect("create table u (a int)");
  }
  const std::string attach = "attach database '" + other + "' as o";
  // The switch is set before Close and Open, and the refusal below shows it holds for the new
  // session.
  db.SetAttachAllowed(false);
  db.Close();
  db.Open(FFile);
  try {
    db.ExecuteDirect(attach);
    FAIL() << "ATTACH ran";
  } catch (const ESQLiteError& e) {
    // The refusal comes as an authorization error.
    EXPECT_EQ(e.PrimaryCode(), SQLITE_AUTH);
  }
  // Ordinary statements still run while ATTACH is refused.
  db.ExecuteDirect("create table t (a int); insert into t values (1)");
  db.SetAttachAllowed(true);
  db.ExecuteDirect(attach);
  // The attached table is reachable under its schema name and is empty.
  EXPECT_EQ(Count(db, "o.u"), 0);
}

// Refused statements would end the transaction levels under the caller; the levels themselves still run.
TEST_F(SQLiteConnection, TransactionControlCanBeRefusedWhileTheLevelsRun) {
  db.ExecuteDirect("create table t (a int)");
  db.SetTransactionControlAllowed(false);
  db.Close();
  db.Open(FFile);
  // Both transactions share db: outer holds level 1 and inner holds level 2.
  TSQLiteTransaction outer(&db), inner(&db);
  outer.StartTransaction();
  inner.StartTransaction();
  db.ExecuteDirect("insert into t values (1)");
  const struct {
    const char* sql;
    const char* refused;
  } cases[] = {
      {"rollback", "ROLLBACK"},
      {"commit", "COMMIT"},
      {"end transaction", "COMMIT"},
      {"begin", "BEGIN"},
      {"savepoint s", "SAVEPOINT s"},
      {"release tly_level_1", "RELEASE tly_level_1"},
      {"rollback to tly_level_1", "ROLLBACK TO tly_level_1"},
  };
  // Each refused statement is reported by its kind: END TRANSACTION as COMMIT, and RELEASE or
  // ROLLBACK TO with whatever savepoint it names. Both levels survive every refusal.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    try {
      db.ExecuteDirect(c.sql);
      FAIL() << "ran";
    } catch (const ESQLiteError& e) {
      EXPECT_EQ(e.PrimaryCode(), SQLITE_AUTH);
      EXPECT_EQ(e.Message(), std::string("Transaction control is not allowed here: ") + c.refused);
    }
    EXPECT_EQ(db.TransactionLevel(), 2);
  }
  // Rolling back the inner level undoes only the first insert. The second insert then commits with
  // outer, leaving 1 row.
  inner.Rollback();
  db.ExecuteDirect("insert into t values (2)");
  outer.Commit();
  EXPECT_EQ(Count(db), 1);
  db.SetTransactionControlAllowed(true);
  // With the switch back on, a BEGIN and COMMIT written in the SQL run, and the count goes from 1
  // to 2.
  db.ExecuteDirect("begin; insert into t values (3); commit");
  EXPECT_EQ(Count(db), 2);
}

TEST_F(SQLiteConnection, ExecuteDirectRunsEveryStatementAndSumsRows) {
  // Rows add up across statements: 0 for the create, 1 and 2 for the inserts, then 3 for the
  // update. The trailing SQL comment runs nothing.
  EXPECT_EQ(db.ExecuteDirect("create table t (a int); insert into t values (1); insert into t values (2),(3);"
                             " update t set a = a + 1; -- done"),
            6);
  EXPECT_EQ(Count(db), 3);
}

TEST_F(SQLiteConnection, UniqueIndexViolationKeepsCodeAndMessage) {
  db.ExecuteDirect(
      "create table t (name text); create unique index t_name on t (name); insert into t values ('x')");
  try {
    // The parameter :N binds from "n" because names ignore case.
    Execute(db, "insert into t values (:N)", {{"n", "x"}});
    FAIL();
  } catch (const ESQLiteError& e) {
    EXPECT_EQ(e.ExtendedCode(), 2067);
    EXPECT_EQ(e.Message(), "UNIQUE constraint failed: t.name");
  }
}

TEST_F(SQLiteConnection, TransactionsTable) {
  db.ExecuteDirect("create table t (a int)");
  enum Op { Start, Insert, Commit, Rollback, CommitRet, RollbackRet, Destroy };
  struct Case {
    const char* name;
    std::vector<Op> ops;
    std::int64_t rowsAfter;  // seen after the transaction object is gone
    int activeNesting;       // nesting just before it goes
  } cases[] = {
      {"commit", {Start, Insert, Commit}, 1, 0},
      {"rollback", {Start, Insert, Rollback}, 0, 0},
      {"nested rollback keeps outer", {Start, Insert, Start, Insert, Rollback, Commit}, 1, 0},
      {"nested commit then outer rollback", {Start, Insert, Start, Insert, Commit, Rollback}, 0, 0},
      {"commit retaining stays active", {Start, Insert, CommitRet, Insert}, 1, 1},
      {"rollback retaining stays active", {Start, Insert, RollbackRet, Insert, Commit}, 1, 0},
      {"destructor rolls back", {Start, Insert, Start, Insert}, 0, 2},
  };
  // Each case starts from an empty table, and the delete runs with no transaction open. Starting
  // twice on one object nests it to Nesting 2. CommitRetaining and RollbackRetaining end the work
  // but leave the transaction open. In the retaining-commit case, the second insert is still open
  // when t goes, so it is rolled back and 1 row remains. Destroying t rolls back every level it
  // still holds.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db.ExecuteDirect("delete from t");
    {
      TSQLiteTransaction t(&db);
      for (Op op : c.ops) switch (op) {
          case Start:
            t.StartTransaction();
            break;
          case Insert:
            db.ExecuteDirect("insert into t values (1)");
            break;
          case Commit:
            t.Commit();
            break;
          case Rollback:
            t.Rollback();
            break;
          case CommitRet:
            t.CommitRetaining();
            break;
          case RollbackRet:
            t.RollbackRetaining();
            break;
          case Destroy:
            break;
        }
      // Nesting and the connection's level agree while t is still alive.
      EXPECT_EQ(t.Nesting(), c.activeNesting);
      EXPECT_EQ(db.TransactionLevel(), c.activeNesting);
    }
    // Once t is gone, no level remains open.
    EXPECT_EQ(db.TransactionLevel(), 0);
    EXPECT_EQ(Count(db), c.rowsAfter);
  }
}

TEST_F(SQLiteConnection, TransactionsEndInLifoOrder) {
  db.ExecuteDirect("create table t (a int)");
  TSQLiteTransaction outer(&db), inner(&db);
  outer.StartTransaction();
  inner.StartTransaction();  // a savepoint on the connection's transaction
  db.ExecuteDirect("insert into t values (1)");
  // outer cannot end while inner's level sits above it, and the refused commit leaves outer
  // active.
  EXPECT_THROW(outer.Commit(), EDatabaseError);
  EXPECT_TRUE(outer.Active());
  inner.Commit();
  // Ending innermost first works. inner's commit only merges into outer, so outer's rollback
  // removes the row.
  outer.Rollback();
  EXPECT_EQ(Count(db), 0);
  // A transaction that has ended cannot commit again.
  EXPECT_THROW(outer.Commit(), EDatabaseError);
}

TEST_F(SQLiteConnection, DestroyingAnOuterTransactionTakesTheLevelsAboveIt) {
  db.ExecuteDirect("create table t (a int)");
  // inner is declared first, so it outlives outer.
  TSQLiteTransaction inner(&db);
  {
    TSQLiteTransaction outer(&db);
    outer.StartTransaction();
    inner.StartTransaction();
    db.ExecuteDirect("insert into t values (1)");
  }
  // outer's destruction rolled back inner's level too, so inner is no longer active.
  EXPECT_FALSE(inner.Active());
  EXPECT_EQ(db.TransactionLevel(), 0);
  EXPECT_EQ(Count(db), 0);
}

TEST_F(SQLiteConnection, ConnectingByParameters) {
  TSQLiteConnection c;
  // A new connection starts with the driver id SQLite.
  EXPECT_EQ(c.Param("driverid"), "SQLite");
  const std::string file = (FDir / "by-params.db").string();
  // Parameter names are case-insensitive: Database, openmode and OPENMODE all reach the same
  // settings.
  c.SetParam("Database", file);
  EXPECT_THROW(c.SetConnected(true), ESQLiteError);  // OpenMode is not Create
  c.SetParam("openmode", "Create");
  c.SetConnected(true);
  EXPECT_TRUE(c.Connected());
  EXPECT_EQ(c.Param("OPENMODE"), "Create");
  c.SetConnected(false);
  EXPECT_TRUE(std::filesystem::exists(file));
  // With DropDatabase set, connecting deletes the file and leaves the connection closed.
  c.SetParam("DropDatabase", "Yes");
  c.SetConnected(true);
  EXPECT_FALSE(c.Connected());
  EXPECT_FALSE(std::filesystem::exists(file));
}
