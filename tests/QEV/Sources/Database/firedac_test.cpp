/*
 * Tests the FireDAC-style database controller over an SQLite file. The fixture connects con_MAIN
 * to a new main.db, binds the controller fc_MAIN to it, and creates FIRM with three rows, so each
 * test starts from IDs 1 to 3. The tests cover transactions, named parameter binding, statement
 * counts and results, SQL literals, unsupported functions, driver kinds, index field names,
 * metadata, controller-made queries, in-memory lookups, connection keywords, controller
 * registration and the event alerter. MessageOf captures the message of the expected exception
 * type.
 */
#include "qev.database.firedac.h"

#include "platform.sqlite.query.h"
#include "platform.types.datetime.h"

#include "database_fixture.h"
#include "test_exceptions.h"

#include <filesystem>
#include <fstream>

using platform::sqlite::ESQLiteError;
using platform::sqlite::TDataSet;
using platform::sqlite::TDataSetState;

namespace {

using tly_test::MessageOf;

// The data module in small: the connection con_MAIN on a new file and the controller fc_MAIN.
class FireDACController : public DatabaseFileTest {
protected:
  // The base SetUp must run first, because it sets the Database and Create parameters the
  // activation below needs.
  void SetUp() override {
    DatabaseFileTest::SetUp();
    con.Name = "con_MAIN";
    fc.Name = "fc_MAIN";
    fc.SetConnection(&con);
    fc.Loaded();
    fc.SetConnectionActive(true);
    // The unique index on NAME supplies the constraint that later tests break on purpose, and
    // Gamma has a null TAX.
    fc.ExecSQL(
        "create table FIRM (ID integer primary key, NAME varchar(40) not null, TAX text, DATA blob);"
        "create unique index FIRM_NAME on FIRM (NAME);"
        "insert into FIRM (NAME, TAX) values ('Alfa', '1'), ('Béta', '2'), ('Gamma', null)",
        {}, {});
  }
  // Scalar returns column R of the first row of a statement that takes no parameters.
  Variant Scalar(const std::string& sql) { return fc.ExecSQLResult(sql, "R", {}, {}); }

  TqevFireDACController fc;
};

}  // namespace

TEST_F(FireDACController, TransactionsTable) {
  // Each case runs its steps on one transaction, then checks the Start results, whether the
  // transaction is still active, and the row count once the transaction object is gone.
  enum Op { Start, StartNested, Insert, Commit, CommitKeep, Rollback, RollbackKeep };
  struct Case {
    const char* name;
    std::vector<Op> ops;
    std::vector<bool> startResults;  // of each Start / StartNested in order
    bool activeAfter;
    std::int64_t firms;  // after the transaction is gone
  } cases[] = {
      {"commit", {Start, Insert, Commit}, {true}, false, 4},
      {"rollback", {Start, Insert, Rollback}, {true}, false, 3},
      {"second start without nesting starts nothing",
       {Start, Start, Insert, Commit},
       {true, false},
       false,
       4},
      {"nested start opens a level", {Start, StartNested, Insert, Rollback}, {true, false}, true, 3},
      {"commit retaining stays active", {Start, Insert, CommitKeep}, {true}, true, 4},
      {"rollback retaining stays active", {Start, Insert, RollbackKeep, Insert, Commit}, {true}, false, 4},
      {"ends on an inactive transaction do nothing",
       {Commit, Rollback, CommitKeep, RollbackKeep},
       {},
       false,
       3},
  };
  // A second Start without nesting returns false and starts nothing, so one Commit ends the
  // transaction. A nested Start also returns false but opens a level, so Rollback undoes the
  // insert yet leaves the transaction active. The keep variants leave it active. After a
  // RollbackKeep, only the later insert survives the Commit, giving 4 rows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows above ID 3 from the previous case are removed so each count starts from 3.
    fc.ExecSQL("delete from FIRM where ID > 3", {}, {});
    std::vector<bool> results;
    {
      // Kind 0 makes the plain transaction; kind 1, the waiting transaction, is checked in later
      // tests.
      auto t = fc.CreateTransaction(0);
      int n = 0;
      for (Op op : c.ops) switch (op) {
          case Start:
            results.push_back(fc.StartTransaction(t.get(), false));
            break;
          case StartNested:
            results.push_back(fc.StartTransaction(t.get(), true));
            break;
          case Insert:
            // The counter gives each insert a distinct name (x0, x1, ...), so the unique index is
            // not violated within a case.
            fc.ExecSQL("insert into FIRM (NAME) values (:N)", {"N"}, {"x" + std::to_string(n++)}, t.get());
            break;
          case Commit:
            fc.CommitTransaction(t.get(), true);
            break;
          case CommitKeep:
            fc.CommitTransaction(t.get(), false);
            break;
          case Rollback:
            fc.RollbackTransaction(t.get(), true);
            break;
          case RollbackKeep:
            fc.RollbackTransaction(t.get(), false);
            break;
        }
      EXPECT_EQ(results, c.startResults);
      EXPECT_EQ(fc.IsTransactionActive(t.get()), c.activeAfter);
    }
    // Leaving the block destroyed t, so the count shows only what survived the transaction's end.
    EXPECT_EQ(Scalar("select count(*) as R from FIRM"), Variant(c.firms));
  }
}

TEST_F(FireDACController, NamedParameterBindingTable) {
  const std::string file = (dir / "logo.bin").string();
  // The file holds three bytes, one of them zero, so its hex form must come back whole as 0100FF.
  std::ofstream(file, std::ios::binary) << std::string("\x01\x00\xff", 3);
  // Names match regardless of case, and unknown names are skipped. A parameter without a value
  // binds null. Booleans bind as integer 1 or 0. A TqevFileBlob binds the file's bytes, while
  // "%FILE%:" text stays text. NoDateValue binds null, and date-times bind as "YYYY-MM-DD
  // HH:MM:SS" text.
  struct Case {
    const char* name;
    TqevParamNames names;
    TqevParamValues values;
    const char* sql;
    Variant expected;
  } cases[] = {
      {"letter case", {"firm_id"}, {2}, "select NAME as R from FIRM where ID = :FIRM_ID", "Béta"},
      {"unknown name skipped", {"NOPE", "ID"}, {9, 1}, "select NAME as R from FIRM where ID = :ID", "Alfa"},
      {"missing value is null", {}, {}, "select :X is null as R", Variant(int64_t{1})},
      {"true as 1", {"B"}, {true}, "select typeof(:B) || :B as R", "integer1"},
      {"false as 0", {"B"}, {false}, "select :B as R", Variant(int64_t{0})},
      {"file blob", {"F"}, {TqevFileBlob{file}}, "select hex(:F) as R", "0100FF"},
      {"file prefix in text is text", {"F"}, {"%FILE%:" + file}, "select typeof(:F) as R", "text"},
      {"no-date value is null",
       {"D"},
       {platform::types::TDateTime(platform::types::NoDateValue)},
       "select :D is null as R",
       Variant(int64_t{1})},
      {"date-time as text",
       {"D"},
       {platform::types::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0)},
       "select :D as R",
       "2024-03-05 14:07:09"},
      {"float", {"F"}, {1.5}, "select :F * 2 as R", Variant(3.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fc.ExecSQLResult(c.sql, "R", c.names, c.values), c.expected);
  }
  // More names than values throws, and a blob file that cannot be opened raises EFOpenError.
  EXPECT_THROW(fc.ExecSQL("select 1", {"A", "B"}, {1}), EQEVDatabaseException);
  EXPECT_THROW(fc.ExecSQL("select :F", {"F"}, {TqevFileBlob{(dir / "none").string()}}),
               platform::rtl::EFOpenError);
}

TEST_F(FireDACController, ExecSQLCountsRowsOfEveryStatement) {
  // Changed rows are summed over all statements: the update hits IDs 1 and 2, and the delete hits
  // ID 3, giving 3. A select changes nothing.
  EXPECT_EQ(
      fc.ExecSQL("update FIRM set TAX = 'x' where ID < :ID; delete from FIRM where ID = :ID", {"ID"}, {3}),
      3);
  EXPECT_EQ(fc.ExecSQL("select * from FIRM", {}, {}), 0);
}

TEST_F(FireDACController, UniqueViolationReachesTheCallerAndRollsBack) {
  // The Delta insert from the first statement must be undone when the second fails, so the count
  // stays 3 and no transaction level remains open.
  try {
    fc.ExecSQL("insert into FIRM (NAME) values ('Delta'); insert into FIRM (NAME) values (:N)", {"N"},
               {"Alfa"});
    FAIL();
  } catch (const ESQLiteError& e) {
    // SQLite's extended result code and the engine's message reach the caller unchanged.
    EXPECT_EQ(e.ExtendedCode(), 2067);
    EXPECT_EQ(e.Message(), "UNIQUE constraint failed: FIRM.NAME");
  }
  EXPECT_EQ(Scalar("select count(*) as R from FIRM"), Variant(int64_t{3}));
  EXPECT_EQ(con.TransactionLevel(), 0);
}

TEST_F(FireDACController, FailureLeavesTheGivenTransactionActive) {
  // With a transaction given by the caller, a failing statement leaves it active and rolls nothing
  // back, so the earlier Delta is committed afterwards and the count becomes 4. A null transaction
  // is refused.
  auto t = fc.CreateTransaction(0);
  fc.ExecSQL("insert into FIRM (NAME) values ('Delta')", {}, {}, t.get());
  EXPECT_THROW(fc.ExecSQL("insert into FIRM (NAME) values ('Alfa')", {}, {}, t.get()), ESQLiteError);
  EXPECT_TRUE(t->Active());
  fc.CommitTransaction(t.get(), true);
  EXPECT_EQ(Scalar("select count(*) as R from FIRM"), Variant(int64_t{4}));
  EXPECT_EQ(MessageOf<EQEVDatabaseException>([&] { fc.ExecSQL("select 1", {}, {}, nullptr); }),
            "A tranzakció komponenst meg kell adni!");
}

TEST_F(FireDACController, EmptyResultsTable) {
  const std::string sql = "select NAME as R from FIRM where ID = 99";
  // By default an empty result comes back as nullptr. Inside NoFreeExecSQLQueryIfEmpty the empty
  // data set is kept open, and FreeExecSQLQueryIfEmpty reads true again afterwards.
  EXPECT_EQ(fc.ExecSQLResult(sql, {}, {}), nullptr);
  std::unique_ptr<TDataSet> kept;
  fc.NoFreeExecSQLQueryIfEmpty([&] { kept = fc.ExecSQLResult(sql, {}, {}); });
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->Active());
  EXPECT_TRUE(kept->IsEmpty());
  EXPECT_TRUE(fc.FreeExecSQLQueryIfEmpty());
  int calls = 0;
  // The callback form skips the callback for an empty result unless the result is being kept, as
  // the next call shows.
  fc.ExecSQLResult(sql, {}, {}, [&](TDataSet&) { ++calls; });
  EXPECT_EQ(calls, 0);
  fc.NoFreeExecSQLQueryIfEmpty([&] { fc.ExecSQLResult(sql, {}, {}, [&](TDataSet&) { ++calls; }); });
  EXPECT_EQ(calls, 1);
  // For an empty result, the scalar form gives a null Variant and the detached-result form leaves
  // nullptr. An empty callback object is refused.
  EXPECT_TRUE(fc.ExecSQLResult(sql, "R", {}, {}).IsNull());
  std::unique_ptr<IqevSQLResult> detached;
  fc.ExecSQLResult(sql, {}, {}, detached);
  EXPECT_EQ(detached, nullptr);
  EXPECT_EQ(MessageOf<EQEVDatabaseException>([&] { fc.ExecSQLResult(sql, {}, {}, TqevExecSQLResult()); }),
            "A visszatérési eljárás nem lehet nil");
  // The keep setting is restored even when the wrapped function throws.
  EXPECT_THROW(fc.NoFreeExecSQLQueryIfEmpty([] { throw std::runtime_error("x"); }), std::runtime_error);
  EXPECT_TRUE(fc.FreeExecSQLQueryIfEmpty());
}

TEST_F(FireDACController, ResultStaysCompleteAfterItsTransaction) {
  // The statement's own transaction has ended (level 0), yet all three rows are still readable.
  auto rows = fc.ExecSQLResult("select NAME from FIRM order by ID", {}, {});
  EXPECT_EQ(con.TransactionLevel(), 0);
  ASSERT_EQ(rows->RecordCount(), 3);
  fc.ExecSQLResult("select NAME from FIRM", {}, {}, [](TDataSet& ds) { EXPECT_EQ(ds.RecordCount(), 3); });
}

TEST_F(FireDACController, DetachedResultCursor) {
  // The detached cursor matches field names regardless of case. After three Next calls it sits on
  // Gamma with EOF set. First returns to Alfa while EOF still reads true, and Prior from the first
  // row sets BOF.
  std::unique_ptr<IqevSQLResult> r;
  fc.ExecSQLResult("select ID, NAME from FIRM order by ID", {}, {}, r);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->GetBOF());
  EXPECT_FALSE(r->GetEOF());
  EXPECT_EQ(r->FieldValue("name"), Variant("Alfa"));
  r->Next();
  r->Next();
  r->Next();
  EXPECT_EQ(r->FieldValue("NAME"), Variant("Gamma"));
  EXPECT_TRUE(r->GetEOF());
  r->First();
  EXPECT_EQ(r->FieldValue("Name"), Variant("Alfa"));
  EXPECT_TRUE(r->GetEOF());
  r->Prior();
  EXPECT_TRUE(r->GetBOF());
  r->Last();
  EXPECT_EQ(r->FieldValue("ID"), Variant(int64_t{3}));
  EXPECT_EQ(MessageOf<EQEVDatabaseControllerManagerException>([&] { r->FieldValue("Nope"); }),
            "A mező \"Nope\" nem létezik!");
  // A result with column A and no rows throws on FieldValue, reports both BOF and EOF, and gives
  // RecNo -1.
  TqevSQLResult empty({"A"});
  empty.Rewind();
  EXPECT_EQ(MessageOf<EQEVDatabaseControllerManagerException>([&] { empty.FieldValue("A"); }),
            "A lekérdezés nem tartalmaz adatokat!");
  EXPECT_TRUE(empty.GetBOF() && empty.GetEOF());
  EXPECT_EQ(empty.RecNo(), -1);
}

TEST_F(FireDACController, SQLLiteralsTable) {
  using enum TFieldType;
  using platform::types::EncodeDateTime;
  // Null and unassigned values become null, and text is quoted with doubled single quotes.
  // Booleans become 1 and 0. A date-time with zero time prints the date only, while ftDate and
  // ftTime keep only their part. NoDateValue becomes null. Memo text that is empty, or only
  // whitespace and control characters, becomes null; other memo text keeps its spaces.
  struct Case {
    Variant value;
    TFieldType type;
    const char* literal;
  } cases[] = {
      {Variant::Null(), ftString, "null"},
      {Variant(), ftInteger, "null"},
      {"O'Brien", ftString, "'O''Brien'"},
      {"ő", ftWideString, "'ő'"},
      {int32_t{42}, ftInteger, "42"},
      {int64_t{-9000000000}, ftLargeint, "-9000000000"},
      {true, ftBoolean, "1"},
      {false, ftBoolean, "0"},
      {1.5, ftFloat, "1.5"},
      {1234567.25, ftCurrency, "1234567.25"},
      {EncodeDateTime(2024, 3, 5, 0, 0, 0, 0), ftDateTime, "'2024-03-05'"},
      {EncodeDateTime(2024, 3, 5, 14, 7, 9, 0), ftDateTime, "'2024-03-05 14:07:09'"},
      {EncodeDateTime(2024, 3, 5, 14, 7, 9, 0), ftDate, "'2024-03-05'"},
      {EncodeDateTime(2024, 3, 5, 14, 7, 9, 0), ftTime, "'14:07:09'"},
      {platform::types::TDateTime(platform::types::NoDateValue), ftDate, "null"},
      {"", ftMemo, "null"},
      {" \r\n\b ", ftWideMemo, "null"},
      {" a'b ", ftMemo, "' a''b '"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    EXPECT_EQ(fc.VarToSQLString(c.value, c.type), c.literal);
  }
  // Blob values have no literal form, and the message names the field type.
  EXPECT_EQ(MessageOf<EQEVDatabaseControllerException>([&] { fc.VarToSQLString(1, ftBlob); }),
            "Nem támogatott mezőtípus ftBlob!");
}

TEST_F(FireDACController, NotDefinedForSQLiteTable) {
  struct Case {
    const char* message;
    std::function<void()> call;
  } cases[] = {
      {"This functions SendEvent is not defined in current driver (SQLite)!", [&] { fc.SendEvent("X"); }},
      {"This functions CreateDatabase is not defined in current driver (SQLite)!",
       [&] { fc.CreateDatabase({}); }},
      {"This functions InternalGetGeneratorValue is not defined in current driver (SQLite)!",
       [&] { fc.GetGeneratorValue("G"); }},
      {"This functions InternalGetGeneratorValue is not defined in current driver (SQLite)!",
       [&] { fc.GetNextGeneratorValue("G"); }},
      {"This functions GetServerDate is not defined in current driver (SQLite)!",
       [&] { fc.GetServerDate(); }},
      {"This functions GetServerTime is not defined in current driver (SQLite)!",
       [&] { fc.GetServerTime(); }},
      {"This functions GetServerTimeStamp is not defined in current driver (SQLite)!",
       [&] { fc.GetServerTimeStamp(); }},
  };
  // Every call reports the SQLite driver name, and both generator calls report
  // InternalGetGeneratorValue.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(MessageOf<EQEVDatabaseException>(c.call), c.message);
  }
  // SQLite reports one connected user, and its waiting transaction (kind 1) gets no parameters.
  EXPECT_EQ(fc.GetConnectedUserCount(), 1);
  auto t = fc.CreateTransaction(1);
  EXPECT_TRUE(t->Params.empty());
}

TEST_F(FireDACController, DriverKindsTable) {
  struct Case {
    const char* driverID;
    int kind;
  } cases[] = {{"SQLite", 14}, {"sqlite", 14}, {"FB", 12}, {"Ora", 7}, {"Mongo", 19}, {"", 0}, {"Oracle", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driverID);
    fc.SetConnectionParam("DriverID", c.driverID);
    EXPECT_EQ(fc.GetDatabaseKind(), c.kind);
  }
  // With an unknown driver, user count and the waiting transaction fail with empty parentheses.
  // Under FB, the waiting transaction carries five parameters ending in lock_timeout=10.
  fc.SetConnectionParam("DriverID", "Unknown");
  EXPECT_EQ(MessageOf<EQEVDatabaseException>([&] { fc.GetConnectedUserCount(); }),
            "This functions GetConnectedUserCount is not defined in current driver ()!");
  EXPECT_EQ(MessageOf<EQEVDatabaseException>([&] { fc.CreateTransaction(1); }),
            "This functions DefineWaitTransaction is not defined in current driver ()!");
  fc.SetConnectionParam("DriverID", "FB");
  EXPECT_EQ(fc.CreateTransaction(1)->Params,
            (std::vector<std::string>{"write", "read_committed", "rec_version", "wait", "lock_timeout=10"}));
}

TEST_F(FireDACController, IndexFieldNamesTable) {
  struct Case {
    const char* text;
    const char* index;
  } cases[] = {{"name desc,id", "NAME:D;ID"},
               {"a ASC, b DESCENDING", "A:A; B:D"},
               {"a ascending", "A:A"},
               {"id", "ID"}};
  // IndexFieldNamesOf upper-cases names and turns desc or descending into :D and asc or ascending
  // into :A. A comma becomes a semicolon with any following space kept, as in "A:A; B:D". A name
  // without a direction gets no suffix.
  for (const Case& c : cases) EXPECT_EQ(IndexFieldNamesOf(c.text), c.index);
  auto q = fc.ExecSQLResult("select ID, NAME from FIRM", {}, {});
  // Applying "name desc" reorders the open result, so its first row is Gamma.
  fc.SetIndexFieldNames(q.get(), "name desc");
  q->First();
  EXPECT_EQ(q->FieldByName("NAME").AsString(), "Gamma");
}

TEST_F(FireDACController, MetadataAndCheckSQL) {
  std::vector<std::string> names;
  // GetObjectNames replaces the list's contents, so the views call leaves it empty.
  fc.GetObjectNames(dcTables, names);
  EXPECT_EQ(names, (std::vector<std::string>{"FIRM"}));
  fc.GetObjectNames(dcViews, names);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(fc.GetFieldNames("FIRM"), (std::vector<std::string>{"ID", "NAME", "TAX", "DATA"}));
  EXPECT_EQ(fc.GetFieldNames("\"FIRM\""), (std::vector<std::string>{"ID", "NAME", "TAX", "DATA"}));
  // Text that is not a table name, even one shaped like a statement, gives no field names, and the
  // next line shows FIRM still has its four columns.
  EXPECT_TRUE(fc.GetFieldNames("FIRM); drop table FIRM; --").empty());
  EXPECT_EQ(fc.GetFieldNames("FIRM").size(), 4u);
  std::string error;
  // On failure, CheckSQL puts the engine's error message into error.
  EXPECT_TRUE(fc.CheckSQL("select * from FIRM", error));
  EXPECT_FALSE(fc.CheckSQL("select * from NOPE", error));
  EXPECT_EQ(error, "no such table: NOPE");
}

TEST_F(FireDACController, QueriesMadeByTheController) {
  auto t = fc.CreateTransaction(0);
  auto q = fc.CreateQuery(t.get());
  fc.SetSQL(q.get(), stSelect, "select NAME from FIRM where ID = :ID");
  // Without an update object only the select SQL is kept, so the insert SQL reads back empty.
  fc.SetSQL(q.get(), stInsert, "ignored without an update object");
  EXPECT_EQ(fc.GetSQL(q.get(), stSelect), "select NAME from FIRM where ID = :ID");
  EXPECT_EQ(fc.GetSQL(q.get(), stInsert), "");
  std::unique_ptr<IqevParameters> params;
  // The query's parameters are listed with null values until set, and SetParamValue finds a
  // parameter regardless of case.
  EXPECT_TRUE(fc.GetParamNamesAndValues(q.get(), params));
  ASSERT_EQ(params->GetParameterCount(), 1);
  EXPECT_EQ(params->GetParamName(0), "ID");
  EXPECT_TRUE(params->GetParamValue(0).IsNull());
  fc.SetParamValue(q.get(), "id", 2);
  EXPECT_EQ(fc.GetParamValue(q.get(), "ID"), Variant(int64_t{2}));
  q->Open();
  EXPECT_EQ(q->FieldByName("NAME").AsString(), "Béta");
  EXPECT_EQ(fc.GetTransaction(q.get(), true), t.get());
  EXPECT_EQ(fc.GetQueryConnection(q.get()), &con);
  fc.ExecSQL("update FIRM set NAME = 'Béta Kft' where ID = 2", {}, {});
  // RefreshRecord re-reads the current row, so the change made through a separate statement shows
  // up.
  fc.RefreshRecord(q.get());
  EXPECT_EQ(q->FieldByName("NAME").AsString(), "Béta Kft");
  TDataSet plain;
  // A plain data set not made by the controller gives empty SQL and no transaction.
  // GetParamNamesAndValues returns false for it and resets params to null.
  EXPECT_EQ(fc.GetSQL(&plain, stSelect), "");
  EXPECT_EQ(fc.GetTransaction(&plain, false), nullptr);
  EXPECT_FALSE(fc.GetParamNamesAndValues(&plain, params));
  EXPECT_EQ(params, nullptr);
}

TEST_F(FireDACController, ValueInMemTable) {
  TDataSet mt;
  mt.Name = "mt_ACCOUNTS";
  mt.FieldDefs = {{"ID", TFieldType::ftInteger}, {"CODE", TFieldType::ftWideString, 10}};
  mt.CreateDataSet();
  // The lookup requires key fields on the table, and the message names the table.
  EXPECT_EQ(
      MessageOf<EQEVDatabaseControllerException>([&] { fc.CheckValueIsExistsInMemTable(&mt, "CODE", "1"); }),
      "KeyFields is not set in UpdateUptions mt_ACCOUNTS");
  mt.SetKeyFields("ID");
  for (int i = 1; i <= 2; ++i) {
    mt.Append();
    mt.FieldByName("ID").SetAsInteger(i);
    mt.FieldByName("CODE").SetAsString("38" + std::to_string(i));
    mt.Post();
  }
  EXPECT_TRUE(fc.CheckValueIsExistsInMemTable(&mt, "CODE", "381"));
  EXPECT_FALSE(fc.CheckValueIsExistsInMemTable(&mt, "CODE", "383"));
  mt.First();
  mt.Edit();
  // While a row is being edited, that row is left out of the search, so 381 is not found. A 2.0
  // double still matches the integer 2.
  EXPECT_FALSE(fc.CheckValueIsExistsInMemTable(&mt, "CODE", "381"));  // the record being edited
  EXPECT_TRUE(fc.CheckValueIsExistsInMemTable(&mt, "CODE", "382"));
  EXPECT_TRUE(fc.CheckValueIsExistsInMemTable(&mt, "ID", 2.0));
}

TEST_F(FireDACController, ConnectionKeywordsTable) {
  struct Case {
    std::vector<std::string> words;
    const char* keyword;
    const char* value;
    bool found;
  } cases[] = {
      {{"CONNECT", "'c:\\db\\main.fdb'", "USER", "'SYSDBA'"}, "CONNECT", "c:\\db\\main.fdb", true},
      {{"connect", "'it''s'"}, "CONNECT", "it's", true},
      {{"CONNECT", "x", "USER"}, "USER", "", true},
      {{"CONNECT", "x"}, "PASSWORD", "", false},
      {{"create", "database", "'a.fdb'"}, "DATABASE", "a.fdb", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    bool found = false;
    EXPECT_EQ(KeywordValue(c.words, c.keyword, &found), c.value);
    EXPECT_EQ(found, c.found);
  }
  const std::string other = (dir / "other.db").string();
  platform::sqlite::TSQLiteConnection(/*create it*/).Open(other, platform::sqlite::TOpenMode::omCreate);
  // ConnectDatabase opens the file named after CONNECT and sets SQLDialect to 3. DropDatabase
  // deletes the file and leaves DropDatabase set to No. CloneConnection copies the Database
  // parameter but is not connected.
  fc.ConnectDatabase({"CONNECT", "'" + other + "'", "USER", "'SYSDBA'", "PASSWORD", "'secret'"});
  EXPECT_TRUE(fc.IsConnectionActive());
  EXPECT_EQ(con.FileName(), other);
  EXPECT_EQ(con.Param("SQLDialect"), "3");
  fc.DropDatabase({"DROP", "DATABASE", "'" + other + "'"});
  EXPECT_FALSE(std::filesystem::exists(other));
  EXPECT_EQ(con.Param("DropDatabase"), "No");
  auto clone = fc.CloneConnection(con);
  EXPECT_EQ(clone->Param("Database"), other);
  EXPECT_FALSE(clone->Connected());
}

TEST_F(FireDACController, ManagerTable) {
  // Name lookups ignore letter case. CheckController(nullptr) falls back to the main controller,
  // and a connection maps back to its controller.
  EXPECT_EQ(DatabaseControllerManager().GetItemByName("FC_main"), &fc);
  EXPECT_EQ(DatabaseControllerManager().CheckController(nullptr), &fc);
  EXPECT_EQ(DatabaseControllerManager().GetControllerByConnection(&con), &fc);
  EXPECT_EQ(DatabaseControllerManager().GetControllerByConnection(nullptr), nullptr);
  {
    TqevFireDACController second;
    second.Name = "fc_SECOND";
    second.Loaded();
    // A connection can belong to only one controller. The refused SetConnection leaves second
    // without a connection and fc as the main controller.
    EXPECT_EQ(MessageOf<EQEVDatabaseControllerException>([&] { second.SetConnection(&con); }),
              "Ehhez a connectionhoz \"con_MAIN\", már tartozik adatbázis vezérlő!");
    EXPECT_EQ(second.Connection(), nullptr);
    EXPECT_EQ(DatabaseControllerManager().MainController(), &fc);
    EXPECT_EQ(DatabaseControllerManager().CheckController(&second), &second);
  }
  // Leaving the scope unregistered second, so looking it up by name now throws.
  EXPECT_EQ(MessageOf<EQEVDatabaseControllerManagerException>(
                [&] { DatabaseControllerManager().GetItemByName("fc_SECOND"); }),
            "Ilyen néven \"fc_SECOND\" nincs adatbázis vezérlő beregisztrálva!!");
  TqevFireDACController loose;
  loose.Name = "fc_LOOSE";
  // loose never had Loaded called, so unregistering it reports that it is not registered.
  EXPECT_EQ(MessageOf<EQEVDatabaseControllerManagerException>(
                [&] { DatabaseControllerManager().UnRegisterController(&loose); }),
            "Ez az adatbázis vezérlő \"fc_LOOSE\" nincs beregisztrálva!");
}

TEST(FireDACControllerConnection, FreedConnectionIsCleared) {
  TqevFireDACController fc;
  auto first = std::make_unique<TqevConnection>();
  TqevConnection second;
  fc.SetConnection(first.get());
  // The controller notices its connection being destroyed and clears its pointer. After it
  // switches to another connection, destroying the newest one clears the pointer again.
  first.reset();
  EXPECT_EQ(fc.Connection(), nullptr);
  EXPECT_FALSE(fc.IsConnectionActive());
  fc.SetConnection(&second);
  auto third = std::make_unique<TqevConnection>();
  fc.SetConnection(third.get());
  third.reset();
  EXPECT_EQ(fc.Connection(), nullptr);
}

TEST(FireDACControllerManager, NoControllerGivesNil) {
  // With no controller alive, both lookups give nullptr, so no controller from the fixture tests
  // may still be registered.
  EXPECT_EQ(DatabaseControllerManager().CheckController(nullptr), nullptr);
  EXPECT_EQ(DatabaseControllerManager().MainController(), nullptr);
}

TEST_F(FireDACController, EventAlerterKeepsItsSettings) {
  // The alerter made by the controller keeps the events and active state it is given and points
  // back to this controller.
  auto alerter = fc.CreateAllerter();
  alerter->SetEvents({"FIRM_CHANGED"});
  alerter->SetActive(true);
  EXPECT_TRUE(alerter->Active());
  EXPECT_EQ(alerter->Events(), (std::vector<std::string>{"FIRM_CHANGED"}));
  EXPECT_EQ(alerter->Controller(), &fc);
}
