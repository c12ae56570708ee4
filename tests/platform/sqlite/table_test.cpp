/*
 * Exercises the table dataset against a real database file that the fixture creates fresh for each
 * test. Each test opens the seeded firm table, moves through it or edits it, then checks both the
 * dataset's own fields and state and what a separate query reads back from the file. Writes made
 * directly through the connection between Open and a post show which columns and rows the dataset
 * actually touches.
 */
#include "platform.sqlite.command.h"
#include "platform.sqlite.table.h"
#include "sqlite_fixture.h"

using namespace platform::sqlite;

namespace {

class SQLiteTable : public SQLiteFileTest {
protected:
  // Runs the base SetUp first, so the connection is open before the schema is created; the unique
  // index on name and the two seeded rows (ids 1 and 2) are what the insert, duplicate and delete
  // tests rely on.
  void SetUp() override {
    SQLiteFileTest::SetUp();
    db.ExecuteDirect(
        "create table firm (id integer primary key autoincrement, name varchar(40) not null,"
        " city text default 'Pécs', tax text);"
        "create unique index firm_name on firm (name);"
        "insert into firm (name, tax) values ('Alfa', '1'), ('Béta', '2')");
  }
  // Returns the first field of the first row the query gives, so results are checked in the file
  // independently of the table under test.
  TValue Cell(const std::string& sql) { return OpenQuery(db, sql)->Fields(0).Value(); }
};

}  // namespace

TEST_F(SQLiteTable, FieldsFromTheTable) {
  TSQLiteTable t(db, "firm");
  t.Open();
  EXPECT_EQ(t.KeyFields(), "id");
  EXPECT_EQ(t.RecordCount(), 2);
  struct Case {
    const char* name;
    TFieldType type;
    bool required, key;
  } cases[] = {{"id", TFieldType::ftAutoInc, false, true},
               {"name", TFieldType::ftWideString, true, false},
               {"city", TFieldType::ftWideMemo, false, false},
               {"tax", TFieldType::ftWideMemo, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(t.FieldByName(c.name).DataType(), c.type);
    EXPECT_EQ(t.FieldByName(c.name).Required(), c.required);
    EXPECT_EQ(t.FieldByName(c.name).IsKey(), c.key);
  }
  // Opening a table that the database lacks fails at Open, not at construction.
  EXPECT_THROW(TSQLiteTable(db, "nope").Open(), EDatabaseError);
}

TEST_F(SQLiteTable, InsertReadsBackTheKeyAndDefaults) {
  TSQLiteTable t(db, "firm");
  t.Open();
  t.Append();
  t.FieldByName("name").SetAsString("Gamma");
  t.Post();
  // The seeded rows took ids 1 and 2, so the autoincrement gives 3; city was never set and comes
  // from the column default, so the post reads the stored row back.
  EXPECT_EQ(t.FieldByName("id").AsInteger(), 3);
  EXPECT_EQ(t.FieldByName("city").AsString(), "Pécs");
  EXPECT_EQ(Cell("select name from firm where id = 3"), TValue("Gamma"));
}

TEST_F(SQLiteTable, UpdateWritesOnlyTheChangedColumns) {
  TSQLiteTable t(db, "firm");
  t.Open();
  // Changes tax behind the dataset's back after it loaded the old value '2'.
  db.ExecuteDirect("update firm set tax = 'changed elsewhere' where id = 1");
  t.First();
  t.Edit();
  t.FieldByName("name").SetAsString("Alfa Kft");
  t.Post();
  // Tax keeps the outside change, so the update set only name rather than rewriting every column
  // from the loaded values.
  EXPECT_EQ(Cell("select name || '/' || tax from firm where id = 1"), TValue("Alfa Kft/changed elsewhere"));
}

TEST_F(SQLiteTable, DeleteByKey) {
  TSQLiteTable t(db, "firm");
  t.Open();
  t.Last();
  t.Delete();
  EXPECT_EQ(Cell("select group_concat(name) from firm"), TValue("Alfa"));
  EXPECT_EQ(t.RecordCount(), 1);
  // Removes all rows behind the dataset, so its current record, Alfa, no longer exists in the
  // file.
  db.ExecuteDirect("delete from firm");
  // Deleting by a key that matches no row raises, and the dataset keeps its record.
  EXPECT_THROW(t.Delete(), EDatabaseError);
  EXPECT_EQ(t.RecordCount(), 1);
}

TEST_F(SQLiteTable, FailedPostKeepsTheStateAndTheValues) {
  TSQLiteTable t(db, "firm");
  t.Open();
  t.Append();
  t.FieldByName("name").SetAsString("Alfa");
  try {
    t.Post();
    FAIL();
  } catch (const ESQLiteError& e) {
    // The error carries SQLite's extended result code and message for the unique index on name.
    EXPECT_EQ(e.ExtendedCode(), 2067);
    EXPECT_EQ(e.Message(), "UNIQUE constraint failed: firm.name");
  }
  // A failed post leaves the record in insert mode with its edited values and no transaction open,
  // so the name can be corrected and posted again.
  EXPECT_EQ(t.State(), TDataSetState::dsInsert);
  EXPECT_EQ(t.FieldByName("name").AsString(), "Alfa");
  EXPECT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(db.TransactionLevel(), 0);
  t.FieldByName("name").SetAsString("Delta");
  t.Post();
  EXPECT_EQ(Cell("select count(*) from firm"), TValue(3));
}

TEST_F(SQLiteTable, PostsRunInTheUpdateTransaction) {
  // Declared before the table, so it outlives the table that holds a pointer to it.
  TSQLiteTransaction tr(&db);
  TSQLiteTable t(db, "firm");
  t.UpdateTransaction = &tr;
  t.Open();
  t.Append();
  t.FieldByName("name").SetAsString("Gamma");
  t.Post();
  // The post ran inside tr and left it open rather than committing on its own, so the rollback
  // undoes the insert.
  EXPECT_TRUE(tr.Active());
  tr.Rollback();
  EXPECT_EQ(Cell("select count(*) from firm"), TValue(2));
}

TEST_F(SQLiteTable, RefreshKeepsTheCurrentRecordByKey) {
  TSQLiteTable t(db, "firm");
  t.Open();
  t.Last();
  // A row with a key below both existing ones appears behind the dataset.
  db.ExecuteDirect("insert into firm (id, name) values (0, 'Első')");
  t.Refresh();
  EXPECT_EQ(t.RecordCount(), 3);
  // After Refresh the current record is still Béta, found again by its key although the record set
  // grew.
  EXPECT_EQ(t.FieldByName("name").AsString(), "Béta");
}
