/*
 * Runs statements and queries through the command helpers against the SQLite file that
 * SQLiteFileTest opens as db. The tests cover how named parameters bind, how multi-statement text
 * runs and counts rows, and how engine errors surface as ESQLiteError. They also check how result
 * columns get field types, and that a query's rows are read when it is opened.
 */
#include "platform.sqlite.command.h"
#include "platform.sqlite.dataset.h"
#include "sqlite_fixture.h"

#include <sqlite3.h>

using namespace platform::sqlite;

using SQLiteCommand = SQLiteFileTest;

TEST_F(SQLiteCommand, NamedParameterBindingTable) {
  struct Case {
    const char* name;
    const char* sql;
    TParams params;
    TValue expected;
  } cases[] = {
      {"exact name", "select :A as R", {{"A", 1}}, TValue(1)},
      {"other letter case", "select :firm_Id as R", {{"FIRM_ID", "x"}}, TValue("x")},
      {"@ and $ prefixes", "select @v || $w as R", {{"V", "a"}, {"w", "b"}}, TValue("ab")},
      {"unknown name is ignored", "select :A as R", {{"B", 5}, {"A", 2}}, TValue(2)},
      {"unbound parameter stays null", "select :A as R", {}, TValue()},
      {"one value for each use", "select :A + :a as R", {{"a", 2}}, TValue(4)},
      {"first of two equal names wins", "select :A as R", {{"A", 1}, {"a", 2}}, TValue(1)},
      {"float", "select :F as R", {{"F", 2.25}}, TValue(2.25)},
      {"null", "select :N is null as R", {{"N", TValue()}}, TValue(1)},
      {"blob", "select :B as R", {{"B", TBlob{0, 255}}}, TValue(TBlob{0, 255})},
      {"accented text", "select :T as R", {{"T", "árvíztűrő"}}, TValue("árvíztűrő")},
  };
  // Each query yields one row with column R, fetched as "r" because field lookup ignores case.
  // Binding matches names case-insensitively across :, @ and $. A name used twice takes one value
  // (:A + :a with a=2 gives 4), and of two equal names in the list the first wins.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto q = OpenQuery(db, c.sql, c.params);
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("r").Value(), c.expected);
  }
}

TEST_F(SQLiteCommand, MultiStatementTextRunsWholeWithParameters) {
  const int rows = Execute(db,
                           "create table t (a int, b text);\n"
                           "insert into t values (:A, :B);\n"
                           "insert into t values (:a + 1, :b);\n"
                           "update t set b = b || '!' where a > :A",
                           {{"a", 10}, {"b", "x"}});
  // The create counts 0 and each insert 1. The update counts 1, because only the second row has a
  // = 11 > 10. The total is 3.
  EXPECT_EQ(rows, 3);
  auto q = OpenQuery(db, "select b from t order by a");
  ASSERT_EQ(q->RecordCount(), 2);
  // Ordered by a, row 1 is the updated row, "x!".
  EXPECT_EQ(q->RowValue(1, 0), TValue("x!"));
}

TEST_F(SQLiteCommand, ParamNamesInOrderOfFirstUse) {
  db.ExecuteDirect("create table t (a int, b int)");
  // Names repeat across statements up to case. :b repeats :B, so the first spelling stays and the
  // list is B, a, C.
  EXPECT_EQ(ParamNames(db, "select * from t where a = :B and b = :a; delete from t where a = :b or :C"),
            (std::vector<std::string>{"B", "a", "C"}));
}

TEST_F(SQLiteCommand, PrepareReportsTheEnginesError) {
  try {
    Prepare(db, "selec 1");
    FAIL();
  } catch (const ESQLiteError& e) {
    EXPECT_EQ(e.ExtendedCode(), SQLITE_ERROR);
    // The engine's own message comes through unchanged.
    EXPECT_EQ(e.Message(), "near \"selec\": syntax error");
  }
  EXPECT_NO_THROW(Prepare(db, "select 1"));
}

TEST_F(SQLiteCommand, QueryFieldTypesFromDeclarationsAndValues) {
  db.ExecuteDirect(
      "create table t (id integer primary key, name varchar(40), code char(3), note text, amount real,"
      " flag boolean, day date, stamp datetime, data blob, big bigint);"
      "insert into t (name) values ('a')");
  // Only name is filled, so every other column of the row is NULL.
  auto q = OpenQuery(db, "select t.*, 1 + 1 as two, 'x' as ex, null as nix from t");
  struct Case {
    const char* field;
    TFieldType type;
    int size;
  } cases[] = {
      {"id", TFieldType::ftInteger, 0},         {"name", TFieldType::ftWideString, 40},
      {"code", TFieldType::ftFixedWideChar, 3}, {"note", TFieldType::ftWideMemo, 0},
      {"amount", TFieldType::ftFloat, 0},       {"flag", TFieldType::ftBoolean, 0},
      {"day", TFieldType::ftDate, 0},           {"stamp", TFieldType::ftDateTime, 0},
      {"data", TFieldType::ftBlob, 0},          {"big", TFieldType::ftLargeint, 0},
      {"two", TFieldType::ftLargeint, 0},       {"ex", TFieldType::ftWideMemo, 0},
      {"nix", TFieldType::ftWideMemo, 0},
  };
  // A declared type decides the field type, with the declared length as Size. The computed columns
  // have no declaration: 1 + 1 becomes ftLargeint, while the text and NULL columns become
  // ftWideMemo.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(q->FieldByName(c.field).DataType(), c.type);
    EXPECT_EQ(q->FieldByName(c.field).Size(), c.size);
  }
}

TEST_F(SQLiteCommand, QueryErrorsRaiseAndTheRowsAreFetchedAtOnce) {
  EXPECT_THROW(OpenQuery(db, "select * from missing"), ESQLiteError);
  db.ExecuteDirect("create table t (a int); insert into t values (1), (2), (3)");
  auto q = OpenQuery(db, "select a from t order by a");
  // The delete does not reach q, because its three rows were all read when it opened. Only Refresh
  // runs the query again.
  db.ExecuteDirect("delete from t");
  EXPECT_EQ(q->RecordCount(), 3);
  q->Refresh();
  EXPECT_EQ(q->RecordCount(), 0);
}
