/*
 * Tests TqevSQLGroupedStore as a structure, without a database. The areas covered are path
 * resolution to SQL text, name uniqueness within a collection, default names, flat listing and
 * lookup, Assign, and text search with positions. Store builds Main with CreateDB and LockProbe,
 * then Firm with Delete, and tests reach items by these positions. StoreError turns an
 * EQEVSQLStoreException into its message, so tables can hold expected errors as text.
 */
#include "qev.database.sqlstore.h"

#include <gtest/gtest.h>

namespace {

// The store of the data module in small: Main with CreateDB and LockProbe, Firm with Delete.
struct Store {
  TqevSQLGroupedStore store;
  Store() {
    TqevSQLCategoryItem* main = store.SQLCategories().Add();
    main->SetName("Main");
    TqevSQLItem* create = main->SQLItems().Add();
    create->SetName("CreateDB");
    // The text GetItemSQL returns drops the blank first line and the trailing empty lines. It ends
    // each kept line with "\r\n".
    create->SetSQL("  \r\ncreate table A (ID integer);\r\ncreate table B (ID integer);\r\n\r\n");
    TqevSQLItem* probe = main->SQLItems().Add();
    probe->SetName("LockProbe");
    probe->SetSQL("select 1");
    TqevSQLCategoryItem* firm = store.SQLCategories().Add();
    firm->SetName("Firm");
    firm->SQLItems().Add()->SetName("Delete");
    firm->SQLItems().Items(0)->SetSQL(
        "delete from A where ID = :ID;\r\ndelete from B\r\nwhere ID = :ID and ID = :ID");
  }
};

// Gives "" when the call does not throw; exceptions of other types pass through.
template <typename F>
std::string StoreError(F call) {
  try {
    call();
  } catch (const EQEVSQLStoreException& e) {
    return e.Message();
  }
  return "";
}

}  // namespace

// A path is a category, one separator ("\\", "/" or ":") and an item, matched ignoring case. No
// separator, a third part or a doubled separator raises the path error. "Main\\" splits into an
// empty item name and raises item-not-found instead.
TEST(QevSQLStore, ItemPathTable) {
  Store s;
  const std::string createSQL = "create table A (ID integer);\r\ncreate table B (ID integer);\r\n";
  struct Case {
    const char* path;
    std::string sql;    // "" when it raises
    const char* error;  // the message when it raises
  } cases[] = {
      {"Main\\CreateDB", createSQL, ""},
      {"Main/CreateDB", createSQL, ""},
      {"main:createdb", createSQL, ""},
      {"MAIN/createdb", createSQL, ""},
      {"Main\\LockProbe", "select 1\r\n", ""},
      {"Main", "", "SQL Path \"Main\" error!"},
      {"Main\\CreateDB\\x", "", "SQL Path \"Main\\CreateDB\\x\" error!"},
      {"Main\\\\CreateDB", "", "SQL Path \"Main\\\\CreateDB\" error!"},
      {"Other\\CreateDB", "", "SQL category \"Other\" not found in SQL Store"},
      {"Main\\Nope", "", "SQL item \"Nope\" not found in \"Main\" category"},
      {"Main\\", "", "SQL item \"\" not found in \"Main\" category"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // An empty expected SQL marks the rows that raise.
    if (c.sql.empty())
      EXPECT_EQ(StoreError([&] { s.store.GetItemSQL(c.path); }), c.error);
    else
      EXPECT_EQ(s.store.GetItemSQL(c.path), c.sql);
  }
}

// Each row renames CreateDB, Main's first item. Names are compared ignoring case against the whole
// collection, the item itself included, so its exact name passes but "CREATEDB" is refused. Names
// are trimmed, a blank one is refused, and a refused name keeps the old one.
TEST(QevSQLStore, ItemNamesTable) {
  struct Case {
    const char* newName;
    const char* error;  // "" when accepted
    const char* after;
  } cases[] = {
      {"LockProbe", "Name \"LockProbe\" is exists!", "CreateDB"},
      {"lockprobe", "Name \"lockprobe\" is exists!", "CreateDB"},
      {"CreateDB", "", "CreateDB"},
      {"CREATEDB", "Name \"CREATEDB\" is exists!", "CreateDB"},  // the item finds itself
      {"  Other  ", "", "Other"},
      {"   ", "Name property not be empty!", "CreateDB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newName);
    // A fresh store per row, since an accepted rename would change the next row's starting point.
    Store s;
    TqevSQLItem* item = s.store.SQLCategories().Items(0)->SQLItems().Items(0);
    EXPECT_EQ(StoreError([&] { item->SetName(c.newName); }), c.error);
    EXPECT_EQ(item->Name(), c.after);
  }
}

// A new item is named from its class without the leading T, plus a number. A fresh item has empty
// SQL and caching off with zero limits, and items and categories reach their store.
TEST(QevSQLStore, NewItemsAreNamedAfterTheirClassAndIndex) {
  TqevSQLGroupedStore store;
  TqevSQLCategoryItem* category = store.SQLCategories().Add();
  EXPECT_EQ(category->Name(), "qevSQLCategoryItem0");
  TqevSQLItem* first = category->SQLItems().Add();
  EXPECT_EQ(first->Name(), "qevSQLItem0");
  first->SetName("qevSQLItem1");
  // qevSQLItem1 is held by the renamed first item, so the second item gets qevSQLItem2.
  EXPECT_EQ(category->SQLItems().Add()->Name(), "qevSQLItem2");
  TqevSQLItem* fresh = category->SQLItems().Add();
  EXPECT_TRUE(fresh->SQL().empty());
  EXPECT_FALSE(fresh->EnableCache);
  EXPECT_EQ(fresh->MaxCacheItemCount, 0);
  EXPECT_EQ(fresh->CacheTimeout, 0u);
  EXPECT_EQ(fresh->SQLStore(), &store);
  EXPECT_EQ(category->SQLStore(), &store);
}

TEST(QevSQLStore, ItemListAndLookups) {
  Store s;
  std::vector<TqevSQLItemRecord> items;
  // Each category appears as an itDir row with an empty parent, followed by its items with the
  // category as parent, in collection order.
  s.store.GetItems(items);
  EXPECT_EQ(items, (std::vector<TqevSQLItemRecord>{{"", "Main", itDir},
                                                   {"Main", "CreateDB", itSQLItem},
                                                   {"Main", "LockProbe", itSQLItem},
                                                   {"", "Firm", itDir},
                                                   {"Firm", "Delete", itSQLItem}}));
  // The lookup returns true only when it finds the item, but sets the category whenever the
  // category matches. Unlike GetItemSQL it accepts a third part: "Main:LockProbe:x" finds
  // LockProbe.
  struct Case {
    const char* path;
    const char* category;  // nullptr: none
    const char* item;
  } cases[] = {{"firm/delete", "Firm", "Delete"},
               {"Firm", "Firm", nullptr},
               {"Firm\\Nope", "Firm", nullptr},
               {"Nope\\Delete", nullptr, nullptr},
               {"Main:LockProbe:x", "Main", "LockProbe"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Reset before each call so a row never sees the previous row's results.
    TqevSQLCategoryItem* category = nullptr;
    TqevSQLItem* item = nullptr;
    EXPECT_EQ(s.store.GetCategoryAndSQLItem(c.path, category, item), c.item != nullptr);
    EXPECT_EQ(category ? category->Name() : "", c.category ? c.category : "");
    EXPECT_EQ(item ? item->Name() : "", c.item ? c.item : "");
  }
}

TEST(QevSQLStore, AssignCopiesNameSQLAndCacheSettings) {
  Store s;
  TqevSQLCategoryItem* copy = s.store.SQLCategories().Add();
  // the name goes through its setter, so a name taken in the collection is refused
  EXPECT_EQ(StoreError([&] { copy->Assign(*s.store.SQLCategories().Items(1)); }), "Name \"Firm\" is exists!");
  // The refused Assign leaves the third category its default name.
  EXPECT_EQ(copy->Name(), "qevSQLCategoryItem2");
  TqevSQLGroupedStore other;
  // In another store the name Main is free, so this Assign succeeds.
  TqevSQLCategoryItem* target = other.SQLCategories().Add();
  TqevSQLItem* source = s.store.SQLCategories().Items(0)->SQLItems().Items(1);
  source->EnableCache = true;
  source->MaxCacheItemCount = 5;
  source->CacheTimeout = 60;
  // The items come along with their names, SQL lines and cache settings, which the path lookup in
  // the other store confirms.
  target->Assign(*s.store.SQLCategories().Items(0));
  EXPECT_EQ(target->Name(), "Main");
  ASSERT_EQ(target->SQLItems().Count(), 2);
  const TqevSQLItem* copied = target->SQLItems().Items(1);
  EXPECT_EQ(copied->Name(), "LockProbe");
  EXPECT_EQ(copied->SQL(), (std::vector<std::string>{"select 1"}));
  EXPECT_TRUE(copied->EnableCache);
  EXPECT_EQ(copied->MaxCacheItemCount, 5);
  EXPECT_EQ(copied->CacheTimeout, 60u);
  EXPECT_EQ(other.GetItemSQL("main\\lockprobe"), "select 1\r\n");
}

TEST(QevSQLStore, SearchTextTable) {
  Store s;
  // A third Main item, named Third below, adds a line with a non-ASCII letter.
  s.store.SQLCategories().Items(0)->SQLItems().Add()->SetSQL(
      "select\r\n1 kettő\r\nwhere ID = :ID and ID > 0");
  s.store.SQLCategories().Items(0)->SQLItems().Items(2)->SetName("Third");
  struct Case {
    const char* text;
    TqevSearchOptions options;
    std::vector<TqevGroupedStoreSearchRecord> found;
  } cases[] = {
      {"nothing here", {}, {}},
      {"ID",
       {},
       {{"Main", "CreateDB", 1, 17, 17},
        {"Main", "CreateDB", 2, 17, 47},
        {"Firm", "Delete", 1, 21, 21},
        {"Firm", "Delete", 1, 27, 27},
        {"Firm", "Delete", 3, 7, 53},
        {"Firm", "Delete", 3, 13, 59},
        {"Firm", "Delete", 3, 20, 66},
        {"Firm", "Delete", 3, 26, 72},
        {"Main", "Third", 3, 7, 24},
        {"Main", "Third", 3, 13, 30},
        {"Main", "Third", 3, 20, 37}}},
      {"Kettő", {soCaseInSensitive}, {{"Main", "Third", 2, 3, 11}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<TqevGroupedStoreSearchRecord> found;
    // SearchText returns true exactly when it found something.
    EXPECT_EQ(s.store.SearchText(c.text, c.options, found), !c.found.empty());
    // the store lists Main's items before Firm's
    std::vector<TqevGroupedStoreSearchRecord> expected;
    for (const char* cat : {"Main", "Firm"})
      for (const auto& r : c.found)
        if (r.CategoryName == cat) expected.push_back(r);
    EXPECT_EQ(found, expected);
  }
}
