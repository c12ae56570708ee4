/*
 * Tests the account tree TFeladasConfig: its defaults, change marks, Assign, JSON Save and Load
 * through a data-set binding, and the module's two global trees. A fixture builds a fresh
 * in-memory table for each test, with an integer firm id and a memo field that holds the
 * serialized tree. Configurations are bound to that table by field name. AccountPaths lists the 19
 * accounts of DefaultText, each with a getter, a setter and a default, so tests can walk or
 * compare whole trees without naming each node. Load reads the bound field over the current
 * values, and Save writes the tree back only when it is marked changed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common.configdataset.h"
#include "common.feladas.h"
#include "failing_allocations.h"
#include "platform.sqlite.dataset.h"
#include "qev.serialization.helper.h"

using platform::sqlite::TDataSet;
using platform::sqlite::TDataSetState;
using platform::sqlite::TFieldType;

namespace {

// The stored text of the default chart of accounts.
const std::string DefaultText =
    R"({"TFeladasConfig":{"@id":"1","Partner":{"@id":"2","Vevo":{"@id":"3","Kulfoldi":{"@id":"4","HUF":"316","DEV":"317"},"Belfoldi":{"@id":"5","HUF":"311","DEV":"312"}},"Szallito":{"@id":"6","Kulfoldi":{"@id":"7","HUF":"454","DEV":"454"},"Belfoldi":{"@id":"8","HUF":"454","DEV":"454"}}},"Afa":{"@id":"9","Fizetendo":"467","Felszamitott":"466","Forditott":"368"},"Eloleg":{"@id":"10","Kapott":"453","Adott":"353"},"Termek":{"@id":"11","BelfoldiErtekesites":{"@id":"12","Szolgaltatas":"913","Termek":"911"},"ExportErtekesites":{"@id":"13","Szolgaltatas":"923","Termek":"921"},"Beszerzes":{"@id":"14","Szolgaltatas":"521","Termek":"511"}}}})";

// Every account of a configuration by its path, to compare whole trees.
struct TAccountPath {
  // Dotted path of the node chain and the account name; it serves as the failure message and as
  // the key for expected-value lookups.
  const char* Path;
  // Reads the account through the node accessors and returns a reference into the configuration,
  // so the configuration must outlive the result.
  std::function<const std::string&(const TFeladasConfig&)> Get;
  // Calls the setter the macro builds, which lets tests watch change marking and OnChange.
  std::function<void(TFeladasConfig&, const std::string&)> Set;
  // The value a new configuration holds for this account, the same one DefaultText stores.
  const char* Default;
};

// Builds one entry from a node accessor chain and an account name. The getter calls
// c.node->name(), and the setter pastes Set in front of the name, so ACCOUNT(..., Afa(),
// Fizetendo, ...) yields c.Afa()->Fizetendo() and c.Afa()->SetFizetendo(v).
#define ACCOUNT(path, node, name, def)                                                  \
  TAccountPath {                                                                        \
    path, [](const TFeladasConfig& c) -> const std::string& { return c.node->name(); }, \
        [](TFeladasConfig& c, const std::string& v) { c.node->Set##name(v); }, def      \
  }

// Built on the first call and shared by every test. The 19 entries match the 19 accounts in
// DefaultText, and the macro is undefined right after so it stays local to this list.
const std::vector<TAccountPath>& AccountPaths() {
  static const std::vector<TAccountPath> paths = {
      ACCOUNT("Partner.Vevo.Belfoldi.HUF", Partner()->Vevo()->Belfoldi(), HUF, "311"),
      ACCOUNT("Partner.Vevo.Belfoldi.DEV", Partner()->Vevo()->Belfoldi(), DEV, "312"),
      ACCOUNT("Partner.Vevo.Kulfoldi.HUF", Partner()->Vevo()->Kulfoldi(), HUF, "316"),
      ACCOUNT("Partner.Vevo.Kulfoldi.DEV", Partner()->Vevo()->Kulfoldi(), DEV, "317"),
      ACCOUNT("Partner.Szallito.Belfoldi.HUF", Partner()->Szallito()->Belfoldi(), HUF, "454"),
      ACCOUNT("Partner.Szallito.Belfoldi.DEV", Partner()->Szallito()->Belfoldi(), DEV, "454"),
      ACCOUNT("Partner.Szallito.Kulfoldi.HUF", Partner()->Szallito()->Kulfoldi(), HUF, "454"),
      ACCOUNT("Partner.Szallito.Kulfoldi.DEV", Partner()->Szallito()->Kulfoldi(), DEV, "454"),
      ACCOUNT("Afa.Fizetendo", Afa(), Fizetendo, "467"),
      ACCOUNT("Afa.Felszamitott", Afa(), Felszamitott, "466"),
      ACCOUNT("Afa.Forditott", Afa(), Forditott, "368"),
      ACCOUNT("Eloleg.Adott", Eloleg(), Adott, "353"),
      ACCOUNT("Eloleg.Kapott", Eloleg(), Kapott, "453"),
      ACCOUNT("Termek.BelfoldiErtekesites.Termek", Termek()->BelfoldiErtekesites(), Termek, "911"),
      ACCOUNT("Termek.BelfoldiErtekesites.Szolgaltatas", Termek()->BelfoldiErtekesites(), Szolgaltatas,
              "913"),
      ACCOUNT("Termek.ExportErtekesites.Termek", Termek()->ExportErtekesites(), Termek, "921"),
      ACCOUNT("Termek.ExportErtekesites.Szolgaltatas", Termek()->ExportErtekesites(), Szolgaltatas, "923"),
      ACCOUNT("Termek.Beszerzes.Termek", Termek()->Beszerzes(), Termek, "511"),
      ACCOUNT("Termek.Beszerzes.Szolgaltatas", Termek()->Beszerzes(), Szolgaltatas, "521"),
  };
  return paths;
}

#undef ACCOUNT

// A memory table with one record per firm, as the firm table holds its own accounts.
class FeladasTest : public ::testing::Test {
protected:
  // Runs once before the suite's first test, so the types are registered before any tree is
  // serialized or loaded.
  static void SetUpTestSuite() { RegisterFeladasConfigTypes(); }
  void SetUp() override {
    // A new table for each test: the integer key plus the memo field that the binding reads and
    // writes.
    FTable.FieldDefs = {{"FIRM_ID", TFieldType::ftInteger}, {"FIRM_ACCOUNT_CFG", TFieldType::ftMemo}};
    FTable.CreateDataSet();
  }
  void AppendFirm(const char* accounts) {
    FTable.Append();
    // Ids come from the record count while the new record is unposted, so the first firm gets 1,
    // the next 2.
    FTable.FieldByName("FIRM_ID").SetAsInteger(FTable.RecordCount() + 1);
    // A null text leaves the memo field NULL, which Load treats as nothing to read.
    if (accounts) FTable.FieldByName("FIRM_ACCOUNT_CFG").SetAsString(accounts);
    FTable.Post();
  }
  // Both the data set and the field name must be set before Load or Save can reach the record;
  // UnusableDataSetNeitherLoadsNorSaves clears each in turn.
  void Bind(TFeladasConfig& config) {
    config.SetDataSet(&FBinding);
    config.SetFieldName("FIRM_ACCOUNT_CFG");
  }

  TDataSet FTable;
  // Declared after FTable, so the table is already constructed when the binding is made from it.
  TConfigDataSetBinding FBinding{FTable};
};

// A new tree holds every default and starts marked changed, so a first Save writes it. UnChange
// clears the mark on the root and on nested nodes alike.
TEST_F(FeladasTest, NewConfigurationHoldsTheDefaultChartAndReportsItselfChanged) {
  TFeladasConfig config;
  for (const auto& a : AccountPaths()) EXPECT_EQ(a.Get(config), a.Default) << a.Path;
  EXPECT_TRUE(config.GetChanged());
  config.UnChange();
  EXPECT_FALSE(config.GetChanged());
  EXPECT_FALSE(config.Partner()->Vevo()->Belfoldi()->GetChanged());
}

TEST_F(FeladasTest, DefaultChartIsStoredAsTheKnownText) {
  TFeladasConfig config;
  // Serialized without the two flags, the tree gives exactly DefaultText, where the @id values
  // number the object nodes 1 to 14 in the order they are written.
  EXPECT_EQ(JSonSerialize(&config, false, false), DefaultText);

  // The record starts with a NULL field; Save starts an edit, writes the text and posts, so the
  // table is back in browse state.
  AppendFirm(nullptr);
  Bind(config);
  config.Save();
  EXPECT_EQ(FTable.State(), TDataSetState::dsBrowse) << "the save posts the edit it started";
  EXPECT_EQ(FTable.FieldByName("FIRM_ACCOUNT_CFG").AsString(), DefaultText);
}

// The work tree first takes the defaults by Assign, then Load overlays only the accounts found in
// the firm's text. Fizetendo becomes 4671 and Forditott becomes the empty text, the DEV change
// copied from defaults survives, and the other 16 accounts keep their defaults.
TEST_F(FeladasTest, FirmTextOverridesOnlyTheAccountsItHolds) {
  TFeladasConfig defaults;
  defaults.Partner()->Szallito()->Kulfoldi()->SetDEV("4541");  // the chart-of-accounts dialog's own change
  TFeladasConfig work;
  AppendFirm(R"({"TFeladasConfig":{"@id":"1","Afa":{"@id":"2","Fizetendo":"4671","Forditott":""}}})");
  Bind(work);
  int notified = 0;
  // Counts OnChange calls, which must stay at zero through both Assign and Load.
  work.SetOnChange([&](platform::rtti::TObject*) { ++notified; });

  work.Assign(defaults);
  EXPECT_EQ(notified, 0) << "Assign runs no OnChange";
  EXPECT_TRUE(work.Load());
  // Load leaves the tree unmarked, so a Save right after it would write nothing.
  EXPECT_FALSE(work.GetChanged());
  EXPECT_EQ(notified, 0);
  for (const auto& a : AccountPaths()) {
    const std::string path = a.Path;
    const std::string expected = path == "Afa.Fizetendo"                   ? "4671"
                                 : path == "Afa.Forditott"                 ? ""
                                 : path == "Partner.Szallito.Kulfoldi.DEV" ? "4541"
                                                                           : a.Default;
    EXPECT_EQ(a.Get(work), expected) << a.Path;
  }
}

// Each case leaves the field unreadable. Load must keep the value set before it (4670), clear the
// change mark and report why in LoadProblems. A NULL field returns false with no problem. Text
// that is not JSON, or that holds another root class, returns true with one problem.
TEST_F(FeladasTest, FieldWithoutTextOrNotJsonLeavesTheTree) {
  const struct {
    const char* Why;
    const char* Text;  // nullptr: the field is NULL
    bool Loaded;
    const char* Problem;  // the start of what Load reports, "" for nothing
  } cases[] = {
      {"NULL field", nullptr, false, ""},
      {"not JSON", "Fizetendo=4671", true, "The document is not JSON: "},
      {"another class", R"({"TAppConfig":{"@id":"1","Afa":{"@id":"2","Fizetendo":"4671"}}})", true,
       "The document holds no TFeladasConfig"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    // Rebuilding the table drops the previous case's record, so each case sees a single firm.
    FTable.Close();
    FTable.CreateDataSet();
    AppendFirm(c.Text);
    TFeladasConfig config;
    config.Afa()->SetFizetendo("4670");
    Bind(config);
    EXPECT_EQ(config.Load(), c.Loaded);
    EXPECT_EQ(config.Afa()->Fizetendo(), "4670");
    EXPECT_FALSE(config.GetChanged());
    // The caller learns why nothing was read, to tell the log.
    if (*c.Problem) {
      ASSERT_EQ(config.LoadProblems().size(), 1u);
      // rfind from position 0 is a starts-with check: only the prefix is fixed, and the rest of
      // the message may carry parser detail.
      EXPECT_EQ(config.LoadProblems()[0].rfind(c.Problem, 0), 0u) << config.LoadProblems()[0];
    } else {
      EXPECT_TRUE(config.LoadProblems().empty());
    }
  }
}

// A node whose constructor fails part way frees the nodes it made already.
TEST_F(FeladasTest, AFailedConstructionFreesWhatItMade) {
  { TFeladasConfig warm; }  // statics made on first use stay
  // As its use here shows, the helper reruns the construction with each allocation failing in turn
  // and sets failedAt to the allocation that leaked. The warm-up construction above keeps one-time
  // statics out of that count.
  int failedAt = 0;
  EXPECT_TRUE(tly_test::FreesAllOnEveryFailure([] { TFeladasConfig config; }, failedAt))
      << "allocation " << failedAt << " left memory behind";
  EXPECT_TRUE(tly_test::FreesAllOnEveryFailure([] { TFeladasPartner partner; }, failedAt))
      << "allocation " << failedAt << " left memory behind";
}

// Each source account gets its path plus "!", a value unlike any default, so an account that
// Assign skipped would show. Assign itself marks nothing, but a later setter deep in the tree
// marks the root.
TEST_F(FeladasTest, AssignCopiesEveryAccountOfTheTree) {
  TFeladasConfig source;
  for (const auto& a : AccountPaths()) a.Set(source, std::string(a.Path) + "!");
  TFeladasConfig target;
  // Cleared first, so the later check proves that Assign sets no mark of its own.
  target.UnChange();
  target.Assign(source);
  for (const auto& a : AccountPaths()) EXPECT_EQ(a.Get(target), std::string(a.Path) + "!");
  EXPECT_FALSE(target.GetChanged()) << "Assign marks no change";
  target.Termek()->Beszerzes()->SetTermek("5111");
  EXPECT_TRUE(target.GetChanged()) << "a change deep down reaches the root";
  target.UnChange();
  EXPECT_FALSE(target.Termek()->Beszerzes()->GetChanged());
}

// When the data set is already inserting, Save writes into that record without posting it. The
// table stays in insert state and the record count stays at 0.
TEST_F(FeladasTest, SaveIntoAnAppendedRecordLeavesItUnposted) {
  TFeladasConfig config;
  Bind(config);
  FTable.Append();
  config.Save();
  EXPECT_EQ(FTable.State(), TDataSetState::dsInsert);
  EXPECT_EQ(FTable.FieldByName("FIRM_ACCOUNT_CFG").AsString(), DefaultText);
  EXPECT_EQ(FTable.RecordCount(), 0);
}

// Four ways the binding is unusable: a closed table, an open table with no record, an empty field
// name, and no data set. In each, Load returns false and keeps the default 467, and Save neither
// throws nor writes 4672 into a record that exists.
TEST_F(FeladasTest, UnusableDataSetNeitherLoadsNorSaves) {
  const struct {
    const char* Why;
    std::function<void(TDataSet&, TFeladasConfig&)> Arrange;
  } cases[] = {
      {"closed", [](TDataSet& table, TFeladasConfig&) { table.Close(); }},
      {"empty",
       [](TDataSet& table, TFeladasConfig&) {
         table.Close();
         table.CreateDataSet();
       }},
      {"no field name", [](TDataSet&, TFeladasConfig& c) { c.SetFieldName(""); }},
      {"no data set", [](TDataSet&, TFeladasConfig& c) { c.SetDataSet(nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    FTable.Close();
    FTable.CreateDataSet();
    AppendFirm(R"({"TFeladasConfig":{"@id":"1","Afa":{"@id":"2","Fizetendo":"4671"}}})");
    TFeladasConfig config;
    Bind(config);
    c.Arrange(FTable, config);
    EXPECT_FALSE(config.Load());
    EXPECT_EQ(config.Afa()->Fizetendo(), "467");
    config.Afa()->SetFizetendo("4672");
    EXPECT_NO_THROW(config.Save());
    // The closed and empty cases have no record to inspect, so only the other two cases check the
    // field.
    if (FTable.Active() && !FTable.IsEmpty()) {
      EXPECT_EQ(FTable.FieldByName("FIRM_ACCOUNT_CFG").AsString().find("4672"), std::string::npos);
    }
  }
}

// For every account, setting the value it already holds marks nothing and fires no OnChange.
// Setting a different one, here the empty text, marks the root and fires exactly once with the
// root as sender.
TEST_F(FeladasTest, SettersMarkOnlyADifferentTextAndReachTheRoot) {
  for (const auto& a : AccountPaths()) {
    SCOPED_TRACE(a.Path);
    TFeladasConfig config;
    config.UnChange();
    std::vector<platform::rtti::TObject*> senders;
    config.SetOnChange([&](platform::rtti::TObject* sender) { senders.push_back(sender); });
    a.Set(config, a.Default);
    EXPECT_FALSE(config.GetChanged());
    EXPECT_TRUE(senders.empty());
    a.Set(config, "");  // any text, the empty one too, is stored
    EXPECT_EQ(a.Get(config), "");
    EXPECT_TRUE(config.GetChanged());
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], &config);
    config.UnChange();
    EXPECT_FALSE(config.GetChanged());
  }
}

// Save skips an unchanged tree, so the field keeps "untouched", which is not even JSON. After one
// setter, Save writes the whole tree, and the change marks stay set afterwards.
TEST_F(FeladasTest, SaveWritesOnlyAChangedConfiguration) {
  AppendFirm("untouched");
  TFeladasConfig config;
  Bind(config);
  config.UnChange();
  config.Save();
  EXPECT_EQ(FTable.FieldByName("FIRM_ACCOUNT_CFG").AsString(), "untouched");
  config.Eloleg()->SetKapott("4531");
  config.Save();
  EXPECT_NE(FTable.FieldByName("FIRM_ACCOUNT_CFG").AsString().find(R"("Kapott":"4531")"), std::string::npos);
  EXPECT_TRUE(config.GetChanged()) << "the save leaves the flags";
}

// Initialization makes two distinct global trees, and the defaults tree has no owner config.
// Finalization sets both pointers back to null.
TEST_F(FeladasTest, ModuleMakesTheTwoInstances) {
  InitializeFeladasConfig();
  ASSERT_NE(DefaultFeladasConfig, nullptr);
  ASSERT_NE(WorkFeladasConfig, nullptr);
  EXPECT_NE(DefaultFeladasConfig, WorkFeladasConfig);
  EXPECT_EQ(DefaultFeladasConfig->OwnerConfig(), nullptr);
  FinalizeFeladasConfig();
  EXPECT_EQ(DefaultFeladasConfig, nullptr);
  EXPECT_EQ(WorkFeladasConfig, nullptr);
}

}  // namespace
