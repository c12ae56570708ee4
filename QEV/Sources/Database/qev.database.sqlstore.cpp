/*
 * Keeps named SQL texts in categories and runs them through a database controller. A
 * TqevSQLGroupedStore owns categories, and each category owns its SQL items; at both levels names
 * are unique without regard to case, and a new item gets a generated name. An execution takes a
 * path "category\item" and looks up the text through GetSQLText. It puts first the defaults of the
 * attached parameter set that the text uses and the caller leaves out, then hands text and
 * parameters to the controller. SearchText walks the same items and turns each hit's character
 * position into a line and a column.
 */
#include "qev.database.sqlstore.h"

#include "platform.text.casing.h"
#include "platform.text.format.h"
#include "qev.database.fields.h"

#include <algorithm>

using platform::text::Format;
using platform::text::SameText;

namespace {

// Splits at "\r\n", a lone "\r" and a lone "\n", dropping the breaks: "a\r\nb\nc" gives
// ["a","b","c"], a trailing break gives a last empty line, and an empty text gives no lines at
// all.
std::vector<std::string> SplitLines(const std::string& AText) {
  std::vector<std::string> lines;
  if (AText.empty()) return lines;
  std::string line;
  for (std::size_t i = 0; i < AText.size(); ++i) {
    const char c = AText[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // Skips the "\n" of a "\r\n" pair, so the pair ends one line and does not add an empty one.
      if (c == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

// Characters (code points) of a UTF-8 text up to a byte offset.
int CharsBefore(const std::string& AText, std::size_t AByteEnd) {
  // Counts every byte that is not a continuation byte (10xxxxxx), so a two-byte "é" counts once; a
  // limit past the end stops at the text's size.
  int n = 0;
  for (std::size_t i = 0; i < AByteEnd && i < AText.size(); ++i)
    if ((static_cast<unsigned char>(AText[i]) & 0xC0) != 0x80) ++n;
  return n;
}

// The byte offset of the 1-based character position.
std::size_t ByteOfChar(const std::string& AText, int ACharPos) {
  // Returns the index of the lead byte of the ACharPos-th character: for "aéb", position 3 gives
  // byte 3. A position below 1 or past the last character yields the text's size.
  int n = 0;
  for (std::size_t i = 0; i < AText.size(); ++i)
    if ((static_cast<unsigned char>(AText[i]) & 0xC0) != 0x80 && ++n == ACharPos) return i;
  return AText.size();
}

}  // namespace

// TqevSQLNamedItem

void TqevSQLNamedItem::SetName(const std::string& AValue) {
  // The name is trimmed before any check, so " Foo " and "Foo" are the same name. The current name
  // is compared first, so setting the same name again neither throws nor scans the collection.
  const std::string name = TrimFieldText(AValue, toTrim);
  if (name == FName) return;
  if (name.empty()) throw EQEVSQLStoreException(SNamePropertyEmpty);
  // Each item of the owning collection is compared with SameText, so "Orders" is refused when
  // "ORDERS" exists. An item outside any collection skips this check.
  if (Collection() != nullptr)
    for (int i = 0; i < Collection()->Count(); ++i)
      if (SameText(static_cast<TqevSQLNamedItem*>(Collection()->GetItem(i))->Name(), name))
        throw EQEVSQLStoreException(Format(SNameExists, {name}));
  FName = name;
}

// Goes through SetName, so the copied name is trimmed and must be free in this item's own
// collection; otherwise an EQEVSQLStoreException leaves the target's name unchanged.
void TqevSQLNamedItem::Assign(const TqevSQLNamedItem& ASource) {
  SetName(ASource.Name());
}

// A linear search with SameText; the callers in this file take nullptr as not found.
template <typename T, typename TOwner>
T* TqevSQLNamedCollection<T, TOwner>::GetName(const std::string& AName) const {
  return this->GetItemByFunc([&](T* AItem) { return SameText(AItem->Name(), AName); });
}

// Tries the stem plus a number, counting up from the item's index, until GetName finds no match. A
// third category (index 2) becomes "qevSQLCategoryItem2", or "qevSQLCategoryItem3" when that name
// is taken.
template <typename T, typename TOwner>
void TqevSQLNamedCollection<T, TOwner>::ItemAdded(T* AItem) {
  const std::string stem = AItem->NameStem();
  for (int n = AItem->Index();; ++n) {
    const std::string name = stem + std::to_string(n);
    if (GetName(name) == nullptr) {
      AItem->SetName(name);
      return;
    }
  }
}

// The template's members are defined in this file, so other files can link only against these two
// instantiations.
template class TqevSQLNamedCollection<TqevSQLItem, TqevSQLCategoryItem>;
template class TqevSQLNamedCollection<TqevSQLCategoryItem, TqevSQLGroupedStore>;

// TqevSQLItem

void TqevSQLItem::SetSQL(const std::string& AValue) {
  // Stored as lines without their breaks; GetSQLText rebuilds the text with "\r\n", so a "\n" in
  // the input comes back as "\r\n".
  FSQL = SplitLines(TrimFieldText(AValue, toTrim));
}

// The name is copied from any named item; cache settings and SQL lines are copied only when the
// source is itself a TqevSQLItem.
void TqevSQLItem::Assign(const TqevSQLNamedItem& ASource) {
  TqevSQLNamedItem::Assign(ASource);
  if (const auto* source = dynamic_cast<const TqevSQLItem*>(&ASource)) {
    EnableCache = source->EnableCache;
    MaxCacheItemCount = source->MaxCacheItemCount;
    CacheTimeout = source->CacheTimeout;
    FSQL = source->FSQL;
  }
}

// Climbs from the item collection to its owning category, then to that category's store, and gives
// nullptr at the first missing link. The static_cast relies on the item living in a
// TqevSQLItemCollection.
TqevSQLGroupedStore* TqevSQLItem::SQLStore() const {
  const auto* items = static_cast<const TqevSQLItemCollection*>(Collection());
  return items && items->Owner() ? items->Owner()->SQLStore() : nullptr;
}

// TqevSQLCategoryItem

TqevSQLCategoryItem::TqevSQLCategoryItem(TCollection* ACollection)
    : TqevSQLNamedItem(ACollection), FSQLItems(this) {}

// Clears the items before copying, so the result holds exactly the source's items in their order;
// each added item then takes its source item's name and content through Assign.
void TqevSQLCategoryItem::Assign(const TqevSQLNamedItem& ASource) {
  TqevSQLNamedItem::Assign(ASource);
  if (const auto* source = dynamic_cast<const TqevSQLCategoryItem*>(&ASource)) {
    FSQLItems.Clear();
    for (TqevSQLItem* item : source->FSQLItems) FSQLItems.Add()->Assign(*item);
  }
}

// The owner of the category collection is the store itself, or nullptr when the category is in no
// collection.
TqevSQLGroupedStore* TqevSQLCategoryItem::SQLStore() const {
  const auto* categories = static_cast<const TqevSQLCategoryCollection*>(Collection());
  return categories ? categories->Owner() : nullptr;
}

// Stores

std::vector<std::string> SplitItemPath(const std::string& AItemPath) {
  // Starts with one empty part and opens a new part at each separator, so "" gives [""],
  // "Cat\Item" gives ["Cat","Item"] and "Cat/Sub:Item" gives three parts.
  std::vector<std::string> parts(1);
  for (char c : AItemPath) {
    if (c == '\\' || c == '/' || c == ':')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

std::string TqevCustomSQLGroupedStore::GetItemSQL(const std::string& AItemPath) const {
  const std::vector<std::string> parts = SplitItemPath(AItemPath);
  // Only exactly two parts are accepted: "Cat" and "Cat\Item\X" both raise the path error before
  // any lookup.
  if (parts.size() != 2) throw EQEVSQLStoreException(Format(SSQLPathError, {AItemPath}));
  return GetSQLText(parts[0], parts[1]);
}

bool TqevCustomSQLGroupedStore::SearchText(const std::string& AText, const TqevSearchOptions& AOptions,
                                           std::vector<TqevGroupedStoreSearchRecord>& ASearchResult) const {
  // Cleared first, so the result holds only this call's hits.
  ASearchResult.clear();
  std::vector<TqevSQLItemRecord> items;
  GetItems(items);
  for (const TqevSQLItemRecord& item : items) {
    // Directory records stand for categories; only SQL item records carry text to search.
    if (item.ItemType != itSQLItem) continue;
    // For an SQL item record, Path is the name of its category, so this rebuilds the path that
    // GetItemSQL expects.
    const std::string sql = GetItemSQL(item.Path + "\\" + item.ItemName);
    std::vector<int> positions;
    FindTextPositions(AText, sql, 1, positions, AOptions);
    for (int p : positions) {
      // Each position is used as a 1-based character position, the form ByteOfChar takes.
      const std::size_t byte = ByteOfChar(sql, p);
      const std::string before = sql.substr(0, byte);
      // Counting "\r" works because GetSQLText ends every line with "\r\n". On "ab\r\ncd\r\n" with
      // p = 6 ('d'), the byte is 5 and before is "ab\r\nc", which holds one "\r", so the line is
      // 2. The last "\r\n" starts at byte 2, and 5 characters before the hit minus 4 before the
      // line start, plus 1, gives column 2.
      const int lineNumber = static_cast<int>(std::count(before.begin(), before.end(), '\r')) + 1;
      const std::size_t lineStart = before.rfind("\r\n");
      const int linePos =
          (lineStart == std::string::npos ? CharsBefore(sql, byte)
                                          : CharsBefore(sql, byte) - CharsBefore(sql, lineStart + 2)) +
          1;
      // StringPos keeps the raw character position within the whole text.
      ASearchResult.push_back({item.Path, item.ItemName, lineNumber, linePos, p});
    }
  }
  return !ASearchResult.empty();
}

TqevSQLGroupedStore::TqevSQLGroupedStore() : FSQLCategories(this) {}

TqevSQLCategoryItem* TqevSQLGroupedStore::GetCategoryItem(const std::string& AName) const {
  return FSQLCategories.GetName(AName);
}

std::string TqevSQLGroupedStore::GetSQLText(const std::string& ACategoryName,
                                            const std::string& AItemName) const {
  // Both lookups ignore case; a missing category or item raises an exception that names what was
  // not found.
  const TqevSQLCategoryItem* category = GetCategoryItem(ACategoryName);
  if (category == nullptr) throw EQEVSQLStoreException(Format(SSQLCategoryNotFound, {ACategoryName}));
  const TqevSQLItem* item = category->SQLItems().GetName(AItemName);
  if (item == nullptr) throw EQEVSQLStoreException(Format(SSQLItemNotFound, {AItemName, ACategoryName}));
  std::string text;
  // Every line, the last one included, ends with "\r\n"; an item with no lines gives an empty
  // string.
  for (const std::string& line : item->SQL()) text += line + "\r\n";
  return text;
}

void TqevSQLGroupedStore::GetItems(std::vector<TqevSQLItemRecord>& AItems) const {
  AItems.clear();
  // Each category comes as a directory record with an empty path, followed by its items with the
  // category's name as their path, in collection order.
  for (TqevSQLCategoryItem* category : FSQLCategories) {
    AItems.push_back({"", category->Name(), itDir});
    for (TqevSQLItem* item : category->SQLItems())
      AItems.push_back({category->Name(), item->Name(), itSQLItem});
  }
}

bool TqevSQLGroupedStore::GetCategoryAndSQLItem(const std::string& ANamePath,
                                                TqevSQLCategoryItem*& ACategoryItem,
                                                TqevSQLItem*& ASQLItem) const {
  const std::vector<std::string> parts = SplitItemPath(ANamePath);
  // SplitItemPath never returns an empty list, so parts[0] can always be read. Parts past the
  // second are ignored.
  ACategoryItem = GetCategoryItem(parts[0]);
  ASQLItem = nullptr;
  // Returns true only when the item is found, yet ACategoryItem may still be set: "Cat" alone
  // finds the category and returns false.
  if (ACategoryItem != nullptr && parts.size() > 1) ASQLItem = ACategoryItem->SQLItems().GetName(parts[1]);
  return ASQLItem != nullptr;
}

// Execution

TqevDatabaseController* TqevCustomSQLGroupedStore::DatabaseController() const {
  // While designing, the assigned pointer comes back as it is, even when it is nullptr; otherwise
  // the manager's CheckController decides what is returned.
  if (Designing) return FDatabaseController;
  return DatabaseControllerManager().CheckController(FDatabaseController);
}

void TqevCustomSQLGroupedStore::MergeParameters(const std::string& ASQL, const TqevParamNames& AParamNames,
                                                const TqevParamValues& AParamValues,
                                                TqevParamNames& AMergedNames,
                                                TqevParamValues& AMergedValues) const {
  AMergedNames.clear();
  AMergedValues.clear();
  // Defaults come in the parameter set's order and only for names the text uses as ":name"; a
  // caller's name matches without regard to case. With defaults A and B both used by the text and
  // a caller giving "b" = 5, the result is names [A, b] and values [A's value, 5].
  if (FSQLParameters != nullptr)
    for (int i = 0; i < FSQLParameters->ParameterCount(); ++i) {
      TqevSQLParamItem* param = FSQLParameters->Params(i);
      const bool given = std::any_of(AParamNames.begin(), AParamNames.end(),
                                     [&](const std::string& name) { return SameText(name, param->Name()); });
      // SQLUsesParameter raises EQEVDatabaseException for a default whose name is not an
      // identifier.
      if (given || !SQLUsesParameter(ASQL, param->Name())) continue;
      AMergedNames.push_back(param->Name());
      AMergedValues.push_back(param->Value());
    }
  // The caller's names and values follow unchanged, so the merged lists stay parallel only when
  // the caller's two lists have equal length.
  AMergedNames.insert(AMergedNames.end(), AParamNames.begin(), AParamNames.end());
  AMergedValues.insert(AMergedValues.end(), AParamValues.begin(), AParamValues.end());
}

template <typename F>
auto TqevCustomSQLGroupedStore::Run(const std::string& AItemPath, const TqevParamNames& AParamNames,
                                    const TqevParamValues& AParamValues, F AWork) {
  // The path is resolved before the controller is fetched, so a wrong path fails with the path or
  // lookup error even when no controller is set.
  const std::string sql = GetItemSQL(AItemPath);
  TqevParamNames names;
  TqevParamValues values;
  MergeParameters(sql, AParamNames, AParamValues, names, values);
  TqevDatabaseController* controller = DatabaseController();
  // Name is the store's own Name field and appears in the message.
  if (controller == nullptr) throw EQEVSQLStoreException("No database controller for the SQL store " + Name);
  return AWork(*controller, sql, names, values);
}

int TqevCustomSQLGroupedStore::ExecSQL(const std::string& AItemPath, const TqevParamNames& AParamNames,
                                       const TqevParamValues& AParamValues) {
  // Each overload below differs only in the controller call its lambda makes; the lambdas capture
  // by reference, and Run calls them before it returns.
  return Run(AItemPath, AParamNames, AParamValues,
             [](TqevDatabaseController& c, const std::string& s, const TqevParamNames& n,
                const TqevParamValues& v) { return c.ExecSQL(s, n, v); });
}

int TqevCustomSQLGroupedStore::ExecSQL(const std::string& AItemPath, const TqevParamNames& AParamNames,
                                       const TqevParamValues& AParamValues, TqevTransaction* ATransaction) {
  return Run(AItemPath, AParamNames, AParamValues,
             [&](TqevDatabaseController& c, const std::string& s, const TqevParamNames& n,
                 const TqevParamValues& v) { return c.ExecSQL(s, n, v, ATransaction); });
}

std::unique_ptr<TqevDataSet> TqevCustomSQLGroupedStore::ExecSQLResult(const std::string& AItemPath,
                                                                      const TqevParamNames& AParamNames,
                                                                      const TqevParamValues& AParamValues) {
  return Run(AItemPath, AParamNames, AParamValues,
             [](TqevDatabaseController& c, const std::string& s, const TqevParamNames& n,
                const TqevParamValues& v) { return c.ExecSQLResult(s, n, v); });
}

std::unique_ptr<TqevDataSet> TqevCustomSQLGroupedStore::ExecSQLResult(const std::string& AItemPath,
                                                                      const TqevParamNames& AParamNames,
                                                                      const TqevParamValues& AParamValues,
                                                                      TqevTransaction* ATransaction) {
  return Run(AItemPath, AParamNames, AParamValues,
             [&](TqevDatabaseController& c, const std::string& s, const TqevParamNames& n,
                 const TqevParamValues& v) { return c.ExecSQLResult(s, n, v, ATransaction); });
}

void TqevCustomSQLGroupedStore::ExecSQLResult(const std::string& AItemPath, const TqevParamNames& AParamNames,
                                              const TqevParamValues& AParamValues,
                                              const TqevExecSQLResult& AExecSQLResult) {
  Run(AItemPath, AParamNames, AParamValues,
      [&](TqevDatabaseController& c, const std::string& s, const TqevParamNames& n,
          const TqevParamValues& v) { c.ExecSQLResult(s, n, v, AExecSQLResult); });
}

void TqevCustomSQLGroupedStore::ExecSQLResult(const std::string& AItemPath, const TqevParamNames& AParamNames,
                                              const TqevParamValues& AParamValues,
                                              TqevTransaction* ATransaction,
                                              const TqevExecSQLResult& AExecSQLResult) {
  Run(AItemPath, AParamNames, AParamValues,
      [&](TqevDatabaseController& c, const std::string& s, const TqevParamNames& n,
          const TqevParamValues& v) { c.ExecSQLResult(s, n, v, ATransaction, AExecSQLResult); });
}

void TqevCustomSQLGroupedStore::ExecSQLResult(const std::string& AItemPath, const TqevParamNames& AParamNames,
                                              const TqevParamValues& AParamValues,
                                              std::unique_ptr<IqevSQLResult>& AResult) {
  Run(AItemPath, AParamNames, AParamValues,
      [&](TqevDatabaseController& c, const std::string& s, const TqevParamNames& n,
          const TqevParamValues& v) { c.ExecSQLResult(s, n, v, AResult); });
}

void TqevCustomSQLGroupedStore::ExecSQLResult(const std::string& AItemPath, const TqevParamNames& AParamNames,
                                              const TqevParamValues& AParamValues,
                                              TqevTransaction* ATransaction,
                                              std::unique_ptr<IqevSQLResult>& AResult) {
  Run(AItemPath, AParamNames, AParamValues,
      [&](TqevDatabaseController& c, const std::string& s, const TqevParamNames& n,
          const TqevParamValues& v) { c.ExecSQLResult(s, n, v, ATransaction, AResult); });
}

Variant TqevCustomSQLGroupedStore::ExecSQLResult(const std::string& AItemPath,
                                                 const std::string& AResultFieldName,
                                                 const TqevParamNames& AParamNames,
                                                 const TqevParamValues& AParamValues) {
  return Run(AItemPath, AParamNames, AParamValues,
             [&](TqevDatabaseController& c, const std::string& s, const TqevParamNames& n,
                 const TqevParamValues& v) { return c.ExecSQLResult(s, AResultFieldName, n, v); });
}

Variant TqevCustomSQLGroupedStore::ExecSQLResult(const std::string& AItemPath,
                                                 const std::string& AResultFieldName,
                                                 const TqevParamNames& AParamNames,
                                                 const TqevParamValues& AParamValues,
                                                 TqevTransaction* ATransaction) {
  return Run(
      AItemPath, AParamNames, AParamValues,
      [&](TqevDatabaseController& c, const std::string& s, const TqevParamNames& n,
          const TqevParamValues& v) { return c.ExecSQLResult(s, AResultFieldName, n, v, ATransaction); });
}
