/*
 * Tests TDataSet as an in-memory table with no database behind it. MemTable builds a four-column
 * set with two posted rows, alma (ID 1, QTY 3) and körte (ID 2, QTY 5), and leaves the cursor on
 * körte. Recorder logs what an observer is told. Editing goes through states: Append or Edit opens
 * a buffer and field writes go to it, while Post, Cancel, navigation or Delete close it. The
 * remaining tests check calculated fields, defaults, read-only fields, navigation, Locate,
 * observers, the field-class registry, closed data sets, sort order and field lookup.
 */
#include "platform.sqlite.dataset.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::sqlite;

namespace {

// A memory table (ID, NAME required, QTY, DOUBLE calculated) with two rows.
struct MemTable {
  TDataSet ds;
  MemTable() {
    ds.Name = "mt";
    // Each def gives name, type, size and required. DOUBLE's last flag marks it calculated, so
    // OnCalcFields fills it with twice QTY.
    ds.FieldDefs = {{"ID", TFieldType::ftInteger},
                    {"NAME", TFieldType::ftWideString, 20, true},
                    {"QTY", TFieldType::ftInteger},
                    {"DOUBLE", TFieldType::ftInteger, 0, false, false, true}};
    ds.OnCalcFields = [](TDataSet& d) {
      d.FieldByName("DOUBLE").SetValue(d.FieldByName("QTY").AsInteger() * 2);
    };
    ds.CreateDataSet();
    Add(1, "alma", 3);
    Add(2, "körte", 5);
  }
  // An empty name is left unset, so NAME stays NULL; IndexFieldNamesOrderTheRows relies on this.
  void Add(int id, const char* name, int qty) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(id);
    if (*name) ds.FieldByName("NAME").SetAsString(name);
    ds.FieldByName("QTY").SetAsInteger(qty);
    ds.Post();
  }
};

// Records each notice as text. CurrentRowChanged is dropped, so plain navigation leaves no trace.
struct Recorder : IDataSetObserver {
  std::vector<std::string> events;
  void DataSetReset() override { events.push_back("reset"); }
  void RowInserted(int row) override { events.push_back("inserted " + std::to_string(row)); }
  void RowDeleted(int row) override { events.push_back("deleted " + std::to_string(row)); }
  void RowChanged(int row) override { events.push_back("changed " + std::to_string(row)); }
  void CurrentRowChanged(int) override {}
  // The state is logged as its number. In the expected logs, 3 follows Append, 2 follows Edit and
  // 1 follows each Post.
  void StateChanged(TDataSetState state) override { events.push_back("state " + std::to_string(int(state))); }
};

}  // namespace

TEST(SQLiteDataSet, StateMachineTable) {
  using Step = std::function<void(TDataSet&)>;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    TDataSetState state;
    int records;
    const char* currentName;  // NAME of the current record as the data set shows it
    bool raises;              // the last step raises
  } cases[] = {
      {"append and post",
       {[](TDataSet& d) { d.Append(); }, [](TDataSet& d) { d.FieldByName("NAME").SetAsString("szilva"); },
        [](TDataSet& d) { d.Post(); }},
       TDataSetState::dsBrowse,
       3,
       "szilva",
       false},
      {"append and cancel",
       {[](TDataSet& d) { d.Append(); }, [](TDataSet& d) { d.FieldByName("NAME").SetAsString("x"); },
        [](TDataSet& d) { d.Cancel(); }},
       TDataSetState::dsBrowse,
       2,
       "körte",
       false},
      {"edit and post",
       {[](TDataSet& d) { d.First(); }, [](TDataSet& d) { d.Edit(); },
        [](TDataSet& d) { d.FieldByName("NAME").SetAsString("birs"); }, [](TDataSet& d) { d.Post(); }},
       TDataSetState::dsBrowse,
       2,
       "birs",
       false},
      {"edit shows the buffer",
       {[](TDataSet& d) { d.Edit(); }, [](TDataSet& d) { d.FieldByName("NAME").SetAsString("új"); }},
       TDataSetState::dsEdit,
       2,
       "új",
       false},
      {"edit and cancel",
       {[](TDataSet& d) { d.Edit(); }, [](TDataSet& d) { d.FieldByName("NAME").SetAsString("x"); },
        [](TDataSet& d) { d.Cancel(); }},
       TDataSetState::dsBrowse,
       2,
       "körte",
       false},
      {"required NULL refuses the post",
       {[](TDataSet& d) { d.Append(); }, [](TDataSet& d) { d.Post(); }},
       TDataSetState::dsInsert,
       2,
       "",
       true},
      {"cleared required field refuses the post",
       {[](TDataSet& d) { d.Edit(); }, [](TDataSet& d) { d.FieldByName("NAME").Clear(); },
        [](TDataSet& d) { d.Post(); }},
       TDataSetState::dsEdit,
       2,
       "",
       true},
      {"write outside edit",
       {[](TDataSet& d) { d.FieldByName("NAME").SetAsString("x"); }},
       TDataSetState::dsBrowse,
       2,
       "körte",
       true},
      {"write to a calculated field",
       {[](TDataSet& d) { d.Edit(); }, [](TDataSet& d) { d.FieldByName("DOUBLE").SetValue(1); }},
       TDataSetState::dsEdit,
       2,
       "körte",
       true},
      {"navigation posts",
       {[](TDataSet& d) { d.Edit(); }, [](TDataSet& d) { d.FieldByName("NAME").SetAsString("x"); },
        [](TDataSet& d) { d.First(); }, [](TDataSet& d) { d.Last(); }},
       TDataSetState::dsBrowse,
       2,
       "x",
       false},
      {"delete in edit cancels first",
       {[](TDataSet& d) { d.Edit(); }, [](TDataSet& d) { d.Delete(); }},
       TDataSetState::dsBrowse,
       1,
       "alma",
       false},
      // The new row was never stored: only it goes, not the row current before the insert.
      {"delete in insert cancels only the insert",
       {[](TDataSet& d) { d.First(); }, [](TDataSet& d) { d.Append(); },
        [](TDataSet& d) { d.FieldByName("NAME").SetAsString("x"); }, [](TDataSet& d) { d.Delete(); }},
       TDataSetState::dsBrowse,
       2,
       "alma",
       false},
      {"delete all then edit",
       {[](TDataSet& d) { d.Delete(); }, [](TDataSet& d) { d.Delete(); }, [](TDataSet& d) { d.Edit(); }},
       TDataSetState::dsBrowse,
       0,
       "",
       true},
      {"BeforePost raising keeps the insert",
       {[](TDataSet& d) { d.BeforePost = [](TDataSet&) { throw EDatabaseError("no"); }; },
        [](TDataSet& d) { d.Append(); }, [](TDataSet& d) { d.FieldByName("NAME").SetAsString("x"); },
        [](TDataSet& d) { d.Post(); }},
       TDataSetState::dsInsert,
       2,
       "x",
       true},
  };
  // Each case gets a fresh MemTable with the cursor on körte, and a raising step must be the last.
  // A refused Post keeps the insert or edit buffer open, so NAME reads from the buffer: "" for the
  // new row, "x" when BeforePost throws. Navigating posts a pending edit, while Delete first
  // cancels it. In insert mode only the unsaved row goes; in edit mode the edited row itself is
  // deleted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemTable m;
    bool raised = false;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      try {
        c.steps[i](m.ds);
      } catch (const EDatabaseError&) {
        raised = true;
        EXPECT_EQ(i, c.steps.size() - 1) << "an earlier step raised";
      }
    }
    EXPECT_EQ(raised, c.raises);
    EXPECT_EQ(m.ds.State(), c.state);
    EXPECT_EQ(m.ds.RecordCount(), c.records);
    EXPECT_EQ(m.ds.FieldByName("NAME").AsString(), c.currentName);
  }
}

TEST(SQLiteDataSet, CalculatedFieldsFollowPosts) {
  MemTable m;
  m.ds.First();
  // alma has QTY 3, so DOUBLE is 6. After QTY becomes 10 and is posted, DOUBLE is 20.
  EXPECT_EQ(m.ds.FieldByName("DOUBLE").AsInteger(), 6);
  m.ds.Edit();
  m.ds.FieldByName("QTY").SetAsInteger(10);
  m.ds.Post();
  EXPECT_EQ(m.ds.FieldByName("DOUBLE").AsInteger(), 20);
  // Row 1 is körte, whose stored DOUBLE is 5 times 2, which is 10.
  EXPECT_EQ(m.ds.RowValue(1, 3), TValue(10));
}

TEST(SQLiteDataSet, OnNewRecordFillsDefaults) {
  MemTable m;
  // OnNewRecord runs on Append, so QTY starts at 1 while fields it leaves alone stay NULL.
  m.ds.OnNewRecord = [](TDataSet& d) { d.FieldByName("QTY").SetAsInteger(1); };
  m.ds.Append();
  EXPECT_EQ(m.ds.FieldByName("QTY").AsInteger(), 1);
  EXPECT_TRUE(m.ds.FieldByName("ID").IsNull());
}

TEST(SQLiteDataSet, ReadOnlyFieldRefusesWrites) {
  MemTable m;
  m.ds.FieldByName("ID").SetReadOnly(true);
  m.ds.Edit();
  // Read-only holds even in edit state.
  EXPECT_THROW(m.ds.FieldByName("ID").SetAsInteger(9), EDatabaseError);
}

TEST(SQLiteDataSet, NavigationFlags) {
  MemTable m;
  m.ds.First();
  EXPECT_TRUE(m.ds.Bof());
  EXPECT_FALSE(m.ds.Eof());
  m.ds.Next();
  EXPECT_EQ(m.ds.RecNo(), 1);
  m.ds.Next();
  // Next past the last row sets Eof but keeps the cursor on that row, index 1. Prior past the
  // first row sets Bof the same way.
  EXPECT_TRUE(m.ds.Eof());
  EXPECT_EQ(m.ds.RecNo(), 1);
  m.ds.Prior();
  m.ds.Prior();
  EXPECT_TRUE(m.ds.Bof());
  EXPECT_EQ(m.ds.RecNo(), 0);
}

TEST(SQLiteDataSet, LocateTable) {
  struct Case {
    const char* fields;
    std::vector<TValue> values;
    TLocateOptions options;
    int found;  // -1: not found
  } cases[] = {
      {"NAME", {"körte"}, {}, 1},         {"name", {"KÖRTE"}, {}, -1}, {"NAME", {"KÖRTE"}, {true, false}, 1},
      {"NAME", {"kö"}, {false, true}, 1}, {"NAME", {"kö"}, {}, -1},    {"ID;QTY", {1, 3}, {}, 0},
      {"ID; QTY", {1, 5}, {}, -1},        {"QTY", {5.0}, {}, 1},
  };
  // Each search starts at the last row. The first option flag lets case differ, accented letters
  // included, and the second accepts a prefix. Several fields are split on ';' with spaces
  // allowed, and 5.0 equals the integer 5. A miss leaves the cursor where it was, on row 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    MemTable m;
    m.ds.Last();
    EXPECT_EQ(m.ds.Locate(c.fields, c.values, c.options), c.found >= 0);
    EXPECT_EQ(m.ds.RecNo(), c.found >= 0 ? c.found : 1);
  }
  MemTable m;
  // An unknown field name is an error, not a miss.
  EXPECT_THROW(m.ds.Locate("NOPE", {1}), EDatabaseError);
}

TEST(SQLiteDataSet, ObserverHearsEveryChange) {
  MemTable m;
  Recorder r;
  m.ds.AddObserver(&r);
  m.Add(3, "szilva", 1);
  m.ds.First();
  m.ds.Edit();
  m.ds.FieldByName("QTY").SetAsInteger(4);
  m.ds.Post();
  m.ds.Delete();
  m.ds.RemoveObserver(&r);
  m.ds.Close();
  // Adding a row logs insert state, then browse, then the new row at index 2. Edit and Post log
  // edit state, browse and "changed 0". Delete gives "deleted 0" with no state change logged. The
  // observer is removed before Close, so closing adds nothing.
  EXPECT_EQ(r.events, (std::vector<std::string>{"state 3", "state 1", "inserted 2", "state 2", "state 1",
                                                "changed 0", "deleted 0"}));
}

// Wraps whatever string is set in angle brackets, so the test can tell which class made a field.
class TUpperField : public TField {
public:
  using TField::TField;
  void SetAsString(const std::string& value) override { SetValue("<" + value + ">"); }
};

TEST(SQLiteDataSet, RegisteredFieldClassIsMadeForItsType) {
  // Registration is global: from here on every ftFixedChar field is a TUpperField. B, an ftString,
  // keeps the default class.
  RegisterFieldClass(TFieldType::ftFixedChar, [](TDataSet& ds, const TFieldDef& def, int index) {
    return std::make_unique<TUpperField>(ds, def, index);
  });
  TDataSet ds;
  ds.FieldDefs = {{"A", TFieldType::ftFixedChar, 3}, {"B", TFieldType::ftString, 3}};
  ds.CreateDataSet();
  ds.Append();
  ds.FieldByName("A").SetAsString("x");
  ds.FieldByName("B").SetAsString("x");
  EXPECT_EQ(ds.FieldByName("A").AsString(), "<x>");
  EXPECT_EQ(ds.FieldByName("B").AsString(), "x");
  // Passing nullptr removes the registration, so later data sets get the default class again.
  RegisterFieldClass(TFieldType::ftFixedChar, nullptr);
}

TEST(SQLiteDataSet, ClosedDataSetRefusesWork) {
  TDataSet ds;
  EXPECT_THROW(ds.Append(), EDatabaseError);
  EXPECT_THROW(ds.First(), EDatabaseError);
  // Lookup on a closed data set answers nullptr instead of throwing.
  EXPECT_EQ(ds.FindField("X"), nullptr);
}

TEST(SQLiteDataSet, IndexFieldNamesOrderTheRows) {
  struct Case {
    const char* index;
    std::vector<std::int64_t> ids;
  } cases[] = {{"NAME", {4, 1, 3, 2}},
               {"NAME:D", {2, 3, 1, 4}},
               {"QTY;ID:D", {4, 1, 3, 2}},
               {"qty:a;name:d", {4, 1, 2, 3}},
               {"", {1, 2, 3, 4}}};
  // Rows are 1 alma 3, 2 körte 5, 3 Bálint 5 and 4 NULL 0. NULL sorts first, and alma comes before
  // Bálint, so the comparison is not by raw bytes, where capital B would lead. :D reverses a field
  // and puts NULL last. In QTY;ID:D, QTY 5 ties between 2 and 3, and ID descending puts 3 first,
  // giving 4, 1, 3, 2. Names and the :a/:d suffixes ignore case, and an empty index gives
  // insertion order.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    MemTable m;
    m.Add(3, "Bálint", 5);
    // NAME is required in MemTable, so row 4 needs it optional to post a NULL.
    m.ds.FieldByName("NAME").SetRequired(false);
    m.Add(4, "", 0);  // NULL sorts first
    m.ds.SetIndexFieldNames(c.index);
    std::vector<std::int64_t> ids;
    for (m.ds.First(); !m.ds.Eof(); m.ds.Next()) ids.push_back(m.ds.FieldByName("ID").AsInteger());
    EXPECT_EQ(ids, c.ids);
  }
}

// A posted row takes its place in the order, and a row whose key changed moves there.
TEST(SQLiteDataSet, PostKeepsTheIndexOrder) {
  MemTable m;
  m.ds.SetIndexFieldNames("NAME");  // alma, körte
  Recorder r;
  m.ds.AddObserver(&r);
  m.Add(3, "banán", 1);
  // banán posts between alma and körte, at index 1; zeller posts last, at index 3.
  EXPECT_EQ(m.ds.RecNo(), 1);
  m.Add(4, "zeller", 1);
  EXPECT_EQ(m.ds.RecNo(), 3);
  m.ds.First();
  m.ds.Edit();
  m.ds.FieldByName("QTY").SetAsInteger(9);  // not a key: stays
  m.ds.Post();
  m.ds.Edit();
  // The order is alma, banán, körte, zeller. szilva moves alma's row after körte, to index 2.
  m.ds.FieldByName("NAME").SetAsString("szilva");  // alma becomes szilva: after körte
  m.ds.Post();
  EXPECT_EQ(m.ds.FieldByName("ID").AsInteger(), 1);
  EXPECT_EQ(m.ds.RecNo(), 2);
  std::vector<std::string> names;
  for (m.ds.First(); !m.ds.Eof(); m.ds.Next()) names.push_back(m.ds.FieldByName("NAME").AsString());
  EXPECT_EQ(names, (std::vector<std::string>{"banán", "körte", "szilva", "zeller"}));
  // A view over the rows hears each move as one row going and one coming.
  EXPECT_EQ(r.events, (std::vector<std::string>{"state 3", "state 1", "inserted 1", "state 3", "state 1",
                                                "inserted 3", "state 2", "state 1", "changed 0", "state 2",
                                                "state 1", "deleted 0", "inserted 2"}));
  m.ds.RemoveObserver(&r);
}

TEST(SQLiteDataSet, FieldLookupByNameIgnoresCase) {
  MemTable m;
  const struct {
    const char* name;
    int index;  // -1: none
  } cases[] = {{"NAME", 1}, {"name", 1}, {"Qty", 2}, {"DOUBLE", 3}, {"NAMES", -1}, {"", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TField* f = m.ds.FindField(c.name);
    // Indexes count from 0. Lookup matches whole names only, so NAMES and the empty name find
    // nothing.
    EXPECT_EQ(f ? f->Index() : -1, c.index);
  }
  // FieldByName throws where FindField returns nullptr.
  EXPECT_THROW(m.ds.FieldByName("NAMES"), EDatabaseError);
  TDataSet accented;
  accented.FieldDefs = {{"ÉRTÉK", TFieldType::ftInteger}};
  accented.CreateDataSet();
  // Case folding reaches accented letters too.
  ASSERT_NE(accented.FindField("érték"), nullptr);
  accented.Close();
  // Fields exist only while the data set is open, so after Close even the exact name finds
  // nothing.
  EXPECT_EQ(accented.FindField("ÉRTÉK"), nullptr);
}
