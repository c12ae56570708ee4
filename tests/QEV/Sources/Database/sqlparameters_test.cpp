/*
 * Table-driven tests for SQL parameter support. SQLUsesParameter decides whether a :name occurs in
 * SQL text, and IsValidParamName screens names before that search. TqevSQLParameters keeps named
 * items, tells registered controllers of changes and can extend its list with a master's. Each
 * notification case builds fresh parameters with FIRM_ID and YEAR, registers one recording
 * Listener and runs its steps in order. The expected call list is therefore the whole sequence
 * heard.
 */
#include "qev.database.sqlparameters.h"

#include <gtest/gtest.h>

// Matching ignores case on both sides. It needs a colon right before the name and a non-word
// character or the end of text after it. ":APPVER)" and ":APPVER\r\n" count, and "::APPVER" counts
// through its second colon. ":APPVERSION" does not, because S continues the word; ":XAPPVER" does
// not, because X starts it; ": APPVER" does not, because of the space. Naming the bare column, as
// in "select FIRM_ID", is not a use.
TEST(QevSQLParameters, ParameterFindingTable) {
  struct Case {
    const char* sql;
    const char* name;
    bool used;
  } cases[] = {
      {"select * from firm where FIRM_ID = :FIRM_ID", "FIRM_ID", true},
      {"select * from firm where FIRM_ID = :firm_id", "FIRM_ID", true},
      {"select * from firm where FIRM_ID = :FIRM_ID", "firm_Id", true},
      {"select FIRM_ID from firm", "FIRM_ID", false},
      {"where APPVERSION = :APPVERSION", "APPVER", false},
      {"where X = :APPVER and Y = 1", "APPVER", true},
      {"where X = :APPVER\r\n", "APPVER", true},
      {"where X=:APPVER)", "APPVER", true},
      {"where X = : APPVER", "APPVER", false},
      {"where X = :XAPPVER", "APPVER", false},
      {"where X = ::APPVER", "APPVER", true},
      {"where X = :NÉV", "N", true},  // an accented letter is no word character
      {"", "A", false},
  };
  for (const Case& c : cases) {
    // A failure then names the SQL and parameter of its row.
    SCOPED_TRACE(std::string(c.sql) + " / " + c.name);
    EXPECT_EQ(SQLUsesParameter(c.sql, c.name), c.used);
  }
}

// A valid name is a letter or underscore, then letters, digits or underscores. An empty name, a
// leading digit, a space, pattern characters and an accented letter are all refused.
TEST(QevSQLParameters, NameMustBeAnIdentifierBeforeItEntersThePattern) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {{"A", true},    {"_x1", true},  {"FIRM_ID", true}, {"", false},      {"1A", false},
               {"A B", false}, {"A|B", false}, {".*", false},     {"A)(?=", false}, {"NÉV", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsValidParamName(c.name), c.valid);
    if (!c.valid) {
      // The SQL holds :A, which a name such as "A|B" could reach through its first letter.
      // Expecting EQEVDatabaseException instead of a result shows the name is refused before any
      // search.
      EXPECT_THROW(SQLUsesParameter("select :A", c.name), EQEVDatabaseException);
    }
  }
}

namespace {

// Records each callback as a word, in the order heard, so a case compares whole sequences rather
// than counts.
struct Listener : IqevSQLParameterController {
  std::vector<std::string> calls;
  void ParamValuesChanged() override { calls.push_back("values"); }
  void ParamConditionsChanged() override { calls.push_back("conditions"); }
  void ParameterServerDestroyed() override { calls.push_back("destroyed"); }
};

}  // namespace

// Lookup by name ignores case, so "firm_id" finds FIRM_ID, and writing an unchanged value is not
// reported again. Writes between BeginUpdate and EndUpdate give one report at the end, and a
// condition change in that update makes it "conditions" alone. SetParamConditionActive on an item
// without ParamCondition reports nothing. An unknown name is ignored without throwing, and
// Designing silences reports.
TEST(QevSQLParameters, NotificationTable) {
  using Step = std::function<void(TqevSQLParameters&)>;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> calls;
  } cases[] = {
      {"one write", {[](TqevSQLParameters& p) { p.ParamByName("firm_id")->SetValue(7); }}, {"values"}},
      {"the same value twice notifies once",
       {[](TqevSQLParameters& p) { p.SetParamValues("FIRM_ID", 7); },
        [](TqevSQLParameters& p) { p.SetParamValues("FIRM_ID", 7); }},
       {"values"}},
      {"inside an update one notification",
       {[](TqevSQLParameters& p) { p.BeginUpdate(); },
        [](TqevSQLParameters& p) { p.SetParamValues("FIRM_ID", 1); },
        [](TqevSQLParameters& p) { p.SetParamValues("YEAR", 2024); },
        [](TqevSQLParameters& p) { p.EndUpdate(); }},
       {"values"}},
      {"a condition change wins",
       {[](TqevSQLParameters& p) { p.BeginUpdate(); },
        [](TqevSQLParameters& p) { p.SetParamValues("FIRM_ID", 1); },
        [](TqevSQLParameters& p) { p.ParamByName("YEAR")->SetParamConditionActive(true); },
        [](TqevSQLParameters& p) { p.EndUpdate(); }},
       {"conditions"}},
      {"condition only when ParamCondition",
       {[](TqevSQLParameters& p) { p.ParamByName("FIRM_ID")->SetParamConditionActive(true); }},
       {}},
      {"unknown name does nothing", {[](TqevSQLParameters& p) { p.SetParamValues("NOPE", 1); }}, {}},
      {"designing notifies nobody",
       {[](TqevSQLParameters& p) { p.Designing = true; },
        [](TqevSQLParameters& p) { p.SetParamValues("FIRM_ID", 3); }},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Listener listener;  // outlives the parameters, which tell it of their end
    TqevSQLParameters params;
    TqevSQLParamItem* firm = params.Parameters().Add();
    firm->SetName("FIRM_ID");
    TqevSQLParamItem* year = params.Parameters().Add();
    year->SetName("YEAR");
    // YEAR is the only item with ParamCondition, which the condition cases rely on.
    year->SetParamCondition(true);
    params.RegisterParameterController(&listener);
    params.RegisterParameterController(&listener);  // a second registration is ignored
    for (const Step& step : c.steps) step(params);
    EXPECT_EQ(listener.calls, c.calls);
  }
}

// The detail counts its own items first and the master's after, 1 + 1 = 2, so Params(1) is the
// master's APPVER. Name lookups fall through to the master ignoring case, and an unknown name
// gives a null Variant.
TEST(QevSQLParameters, MasterChain) {
  Listener listener;
  auto master = std::make_unique<TqevSQLParameters>();
  master->Parameters().Add()->SetName("APPVER");
  master->Parameters().Items(0)->SetValue("1.0");
  TqevSQLParameters detail;
  detail.Parameters().Add()->SetName("FIRM_ID");
  detail.SetMasterParameters(master.get());
  detail.RegisterParameterController(&listener);
  EXPECT_EQ(detail.ParameterCount(), 2);
  EXPECT_EQ(detail.Params(1)->Name(), "APPVER");
  EXPECT_EQ(detail.ParamValues("appver"), platform::rtti::Variant("1.0"));
  EXPECT_TRUE(detail.ParamValues("nope").IsNull());
  master->SetParamValues("APPVER", "2.0");  // travels down to the detail's controllers
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"values"}));
  // The handler supplies the value the detail reads, in place of the stored "2.0".
  master->Parameters().Items(0)->GetParamValue = [](TqevSQLParamItem&, platform::rtti::Variant& v) {
    v = "from handler";
  };
  EXPECT_EQ(detail.ParamValues("APPVER"), platform::rtti::Variant("from handler"));
  // Destroying the master clears the detail's link, and the count drops back to the detail's one
  // item.
  master.reset();
  EXPECT_EQ(detail.MasterParameters(), nullptr);
  EXPECT_EQ(detail.ParameterCount(), 1);
  detail.UnregisterParameterController(&listener);
}
