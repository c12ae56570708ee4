/*
 * Tests TqevSQLGroupedStore running its stored statements through a TqevFireDACController on the
 * fixture's database file. The fixture wires connection, controller and a store whose one category
 * Main holds table creation, two inserts and a query. It runs CreateDB before each test, so FIRM
 * and HIST start empty. The tests cover merging defaults from an attached TqevSQLParameters with
 * the caller's values, execution by path with results in several forms and inside a transaction,
 * and where the store gets its controller.
 */
#include "qev.database.firedac.h"
#include "qev.database.sqlstore.h"

#include "database_fixture.h"

namespace {

// The data module in small: con_MAIN, fc_MAIN and the store gs_MAIN with its statements.
class StoreExecution : public DatabaseFileTest {
protected:
  // The controller gets its connection and is made active before the store runs CreateDB. The
  // store is never assigned a controller here yet still finds fc, as the last test confirms.
  void SetUp() override {
    DatabaseFileTest::SetUp();
    con.Name = "con_MAIN";
    fc.Name = "fc_MAIN";
    fc.SetConnection(&con);
    fc.Loaded();
    fc.SetConnectionActive(true);
    TqevSQLCategoryItem* main = gs.SQLCategories().Add();
    main->SetName("Main");
    Add(main, "CreateDB",
        "create table FIRM (FIRM_ID integer, NAME text, APPVER text);\r\n"
        "create table HIST (APPVERSION text)");
    Add(main, "Insert", "insert into FIRM values (:FIRM_ID, :NAME, :APPVER)");
    Add(main, "History", "insert into HIST values (:APPVERSION)");
    Add(main, "Names", "select NAME from FIRM where FIRM_ID = :FIRM_ID order by NAME");
    // The path is in other case with a backslash, and both statements of CreateDB run.
    gs.ExecSQL("main\\createdb", {}, {});
  }
  static void Add(TqevSQLCategoryItem* c, const char* name, const char* sql) {
    TqevSQLItem* item = c->SQLItems().Add();
    item->SetName(name);
    item->SetSQL(sql);
  }

  TqevFireDACController fc;
  TqevSQLGroupedStore gs;
};

}  // namespace

// Only defaults the SQL uses as whole words are merged, and they come before the caller's names. A
// caller name equal to a default up to case replaces it, keeping the caller's spelling at the end,
// as "firm_id" does. UNUSED never passes, and :APPVERSION does not pull in APPVER. With no
// parameter component, the caller's list passes as given.
TEST_F(StoreExecution, MergingParametersTable) {
  TqevSQLParameters defaults;
  auto add = [&](const char* name, platform::rtti::Variant value) {
    TqevSQLParamItem* p = defaults.Parameters().Add();
    p->SetName(name);
    p->SetValue(value);
  };
  add("FIRM_ID", 1);
  add("APPVER", "3.1");
  add("UNUSED", 0);
  struct Case {
    const char* name;
    bool withDefaults;
    std::string sql;
    TqevParamNames names;
    std::vector<std::string> mergedNames;
  } cases[] = {
      {"caller overrides a default",
       true,
       "where FIRM_ID = :FIRM_ID and APPVER = :APPVER",
       {"firm_id"},
       {"APPVER", "firm_id"}},
      {"defaults come first", true, "values (:NAME, :FIRM_ID)", {"NAME"}, {"FIRM_ID", "NAME"}},
      {"unused default not passed", true, "select :NAME", {"NAME"}, {"NAME"}},
      {"whole word only", true, "values (:APPVERSION)", {}, {}},
      {"without a parameter component only the caller's",
       false,
       "where FIRM_ID = :FIRM_ID",
       {"A", "B"},
       {"A", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gs.SetSQLParameters(c.withDefaults ? &defaults : nullptr);
    TqevParamNames names;
    TqevParamValues values;
    // One caller value "x" for each caller name.
    gs.MergeParameters(c.sql, c.names, TqevParamValues(c.names.size(), "x"), names, values);
    EXPECT_EQ(names, c.mergedNames);
    EXPECT_EQ(values.size(), names.size());
  }
  // defaults is local to this test while gs lives in the fixture, so the store is detached from it
  // first.
  gs.SetSQLParameters(nullptr);
}

// The first insert takes FIRM_ID 1 and APPVER 3.1 from the defaults, and the second overrides
// FIRM_ID with 2. "/", ":" and "\\" all separate category from item.
TEST_F(StoreExecution, RunsByPathWithDefaults) {
  TqevSQLParameters defaults;
  TqevSQLParamItem* firm = defaults.Parameters().Add();
  firm->SetName("FIRM_ID");
  firm->SetValue(1);
  TqevSQLParamItem* appver = defaults.Parameters().Add();
  appver->SetName("APPVER");
  appver->SetValue("3.1");
  gs.SetSQLParameters(&defaults);
  EXPECT_EQ(gs.ExecSQL("Main/Insert", {"NAME"}, {"Alfa"}), 1);
  EXPECT_EQ(gs.ExecSQL("Main/Insert", {"NAME", "FIRM_ID"}, {"Béta", 2}), 1);
  // History's :APPVERSION is no whole-word use of APPVER, so it gets no default and stores null,
  // which the count finds once.
  gs.ExecSQL("Main:History", {}, {});
  EXPECT_EQ(fc.ExecSQLResult("select count(*) as N from HIST where APPVERSION is null", "N", {}, {}),
            platform::rtti::Variant(int64_t{1}));
  EXPECT_EQ(gs.ExecSQLResult("main\\names", "NAME", {}, {}), platform::rtti::Variant("Alfa"));
  EXPECT_EQ(gs.ExecSQLResult("main\\names", "NAME", {"FIRM_ID"}, {2}), platform::rtti::Variant("Béta"));
  // No row for FIRM_ID 9 gives a null result pointer.
  EXPECT_EQ(gs.ExecSQLResult("main\\names", {"FIRM_ID"}, {9}), nullptr);
  std::unique_ptr<IqevSQLResult> detached;
  // This overload hands the result to the caller through the unique_ptr.
  gs.ExecSQLResult("main\\names", {}, {}, detached);
  ASSERT_NE(detached, nullptr);
  int rows = 0;
  // This overload passes the dataset to a callback.
  gs.ExecSQLResult("main\\names", {}, {}, [&](TqevDataSet& ds) { rows = ds.RecordCount(); });
  EXPECT_EQ(rows, 1);
  // The insert made in t is visible to a query in t (2 rows), and the rollback leaves 1.
  auto t = fc.CreateTransaction(0);
  gs.ExecSQL("Main/Insert", {"NAME"}, {"Gamma"}, t.get());
  EXPECT_EQ(gs.ExecSQLResult("main\\names", {}, {}, t.get())->RecordCount(), 2);
  fc.RollbackTransaction(t.get(), true);
  EXPECT_EQ(gs.ExecSQLResult("main\\names", {}, {})->RecordCount(), 1);
  gs.SetSQLParameters(nullptr);
}

// Without an assignment the store reports fc and in design mode none; an explicit assignment
// replaces both.
TEST_F(StoreExecution, ControllerComesFromTheManagerUnlessAssigned) {
  EXPECT_EQ(gs.DatabaseController(), &fc);
  gs.Designing = true;
  EXPECT_EQ(gs.DatabaseController(), nullptr);
  gs.Designing = false;
  TqevFireDACController other;
  gs.SetDatabaseController(&other);
  EXPECT_EQ(gs.DatabaseController(), &other);
}
