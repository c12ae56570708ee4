/*
 * Keeps a data set's rows in memory together with a current row, an edit buffer and the field
 * objects built from FieldDefs. Fields read and write through the data set, which picks the cell
 * by state: the row under calculation, the edit buffer during edit or insert, or else the current
 * stored row. Edit or Append fills the buffer; Post checks it, hands it to the virtual Store
 * hooks, computes calculated fields and puts the row at its place in the IndexFieldNames order;
 * Cancel discards it. Navigation, sorting, Refresh and Locate first post a pending edit. Changes
 * of rows, state and current row are reported to the registered observers.
 */
#include "platform.sqlite.dataset.h"

#include "platform.text.casing.h"
#include "platform.text.formatsettings.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace platform::sqlite {

namespace {

// A function-local static is built on first use, so registrations made while other files
// initialize their statics find it ready.
std::map<TFieldType, TFieldFactory>& FieldClasses() {
  static std::map<TFieldType, TFieldFactory> classes;
  return classes;
}

// The parts of a ";"-separated list, blanks around each removed, empty parts left out.
std::vector<std::string> SplitFieldList(const std::string& names) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The "<=" lets the text after the last ";" be read: "A;;B " gives "A" and "B", and an empty
  // text gives nothing.
  while (start <= names.size()) {
    std::size_t end = names.find(';', start);
    if (end == std::string::npos) end = names.size();
    std::string part = names.substr(start, end - start);
    // Only spaces are trimmed, not tabs; a part of spaces alone is emptied, because
    // find_first_not_of yields npos and the whole part is erased.
    part.erase(0, part.find_first_not_of(' '));
    part.erase(part.find_last_not_of(' ') + 1);
    if (!part.empty()) parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

// With PartialKey, text matches when the cell starts with the wanted text: cell "Smithson" is cut
// to "Smith" and equals wanted "Smith"; a shorter cell is not cut and does not match.
bool LocateMatch(const TValue& cell, const TValue& wanted, TLocateOptions options) {
  if (wanted.Kind() == TValue::TKind::Text && cell.Kind() == TValue::TKind::Text) {
    std::string a = cell.AsText(), b = wanted.AsText();
    if (options.PartialKey && a.size() > b.size()) a.resize(b.size());
    return options.CaseInsensitive ? platform::text::SameText(a, b) : a == b;
  }
  return SameValue(cell, wanted);
}

}  // namespace

std::string FieldTypeName(TFieldType type) {
  // The enum value indexes this array directly, so the entries must stay in TFieldType order.
  static const char* const names[] = {
      "ftUnknown",  "ftString",   "ftFixedChar", "ftWideString", "ftFixedWideChar", "ftSmallint", "ftInteger",
      "ftLargeint", "ftAutoInc",  "ftBoolean",   "ftFloat",      "ftCurrency",      "ftBCD",      "ftDate",
      "ftTime",     "ftDateTime", "ftTimeStamp", "ftMemo",       "ftWideMemo",      "ftBlob"};
  return names[static_cast<int>(type)];
}

void RegisterFieldClass(TFieldType type, TFieldFactory factory) {
  // An empty factory removes the registration, so MakeFields goes back to plain TField for that
  // type.
  if (factory)
    FieldClasses()[type] = std::move(factory);
  else
    FieldClasses().erase(type);
}

// TField

TField::TField(TDataSet& dataSet, const TFieldDef& def, int index)
    : FDataSet(dataSet), FDef(def), FIndex(index) {}

TValue TField::Value() const {
  // Which cell this reads depends on the data set's state; with no current row outside edit or
  // insert it is Null.
  return FDataSet.ActiveCellConst(FIndex);
}

void TField::SetAsString(const std::string& value) {
  // Only floating-point types are parsed; any other type stores the text as given.
  const TFieldType type = DataType();
  if (type != TFieldType::ftFloat && type != TFieldType::ftCurrency && type != TFieldType::ftBCD) {
    SetValue(value);
    return;
  }
  std::string text = value;
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  if (text.empty()) {
    SetValue(TValue());
    return;
  }
  const char separator = platform::text::FormatSettings().DecimalSeparator;
  // With "," as regional separator, " 1,5 " is trimmed to "1,5", becomes "1.5" and stores 1.5;
  // "1.5" is refused below.
  std::replace(text.begin(), text.end(), separator, '.');
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // A "." is no decimal separator where the regional one is another character.
  const bool foreignPoint = separator != '.' && value.find('.') != std::string::npos;
  if (error != std::errc() || end != text.data() + text.size() || foreignPoint)
    throw EDatabaseError(platform::rtl::FormatResString(SInvalidFloatValue, {value, DisplayLabel()}));
  SetValue(number);
}

void TField::SetValue(TValue value) {
  // A calculated field may only be set inside OnCalcFields; any other field only during edit or
  // insert and only if not read-only.
  const TDataSetState state = FDataSet.State();
  if (Calculated()) {
    if (state != TDataSetState::dsCalcFields)
      throw EDatabaseError("Field '" + FieldName() + "' cannot be modified");
  } else {
    if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert)
      throw EDatabaseError("Dataset not in edit or insert mode");
    if (ReadOnly()) throw EDatabaseError("Field '" + FieldName() + "' cannot be modified");
    // These flags tell StoreInsert and StoreUpdate which cells were assigned; assigning a
    // calculated field never sets one.
    FDataSet.FChanged[FIndex] = true;
  }
  FDataSet.ActiveCell(FIndex) = std::move(value);
}

// TDataSet

void TDataSet::MakeFields() {
  // Old field objects are destroyed here, so references to them from earlier calls must not be
  // used afterwards.
  FFields.clear();
  FFieldsByName.clear();
  FFieldsByUpperName.clear();
  for (int i = 0; i < static_cast<int>(FieldDefs.size()); ++i) {
    auto it = FieldClasses().find(FieldDefs[i].DataType);
    FFields.push_back(it != FieldClasses().end() ? it->second(*this, FieldDefs[i], i)
                                                 : std::make_unique<TField>(*this, FieldDefs[i], i));
    // The first of two fields of one name is the one found, as a walk over the fields would find it.
    TField* field = FFields.back().get();
    FFieldsByName.emplace(field->FieldName(), field);
    FFieldsByUpperName.emplace(platform::text::UpperCase(field->FieldName()), field);
  }
}

void TDataSet::CreateDataSet() {
  // Close acts only when active; rows and the current row are reset whatever the state was.
  Close();
  MakeFields();
  FRows.clear();
  SetState(TDataSetState::dsBrowse);
  SetCurrent(-1);
  Notify([](IDataSetObserver& o) { o.DataSetReset(); });
}

void TDataSet::Open() {
  if (Active()) return;
  // A data set without a row source opens as an empty memory table.
  if (!HasRows()) {
    CreateDataSet();
    return;
  }
  std::vector<TRow> rows;
  // LoadRows runs before MakeFields because it may fill FieldDefs.
  LoadRows(rows);
  MakeFields();
  SetRows(std::move(rows));
  SetState(TDataSetState::dsBrowse);
  First();
  Notify([](IDataSetObserver& o) { o.DataSetReset(); });
}

void TDataSet::Close() {
  if (!Active()) return;
  FRows.clear();
  FBuffer.clear();
  // FieldDefs stay, so a later Open or CreateDataSet builds the fields again.
  FFields.clear();
  FFieldsByName.clear();
  FFieldsByUpperName.clear();
  FRecNo = -1;
  FEof = FBof = true;
  SetState(TDataSetState::dsInactive);
  Notify([](IDataSetObserver& o) { o.DataSetReset(); });
}

void TDataSet::SetRows(std::vector<TRow> rows) {
  FRows = std::move(rows);
  for (TRow& row : FRows) {
    // Short rows are padded with Null and long rows cut to the field count.
    row.resize(FFields.size());
    CalcRow(row);
  }
  // Sorting comes after the calculations, so a calculated field can be an order key.
  SortRows();
}

void TDataSet::SetIndexFieldNames(const std::string& value) {
  FIndexFieldNames = value;
  // While inactive the order is only remembered and applied on the next load.
  if (!Active()) return;
  CheckBrowseMode();
  SortRows();
  Notify([](IDataSetObserver& o) { o.DataSetReset(); });
  // After a re-sort the current row becomes the first row.
  First();
}

std::function<bool(const TDataSet::TRow&, const TDataSet::TRow&)> TDataSet::RowOrder() const {
  // "NAME:D;ID" gives the keys NAME descending then ID ascending; without fields (inactive) there
  // is no order.
  if (FIndexFieldNames.empty() || FFields.empty()) return {};
  struct TKey {
    int field;
    bool descending;
  };
  std::vector<TKey> keys;
  for (std::string part : SplitFieldList(FIndexFieldNames)) {
    bool descending = false;
    const std::size_t colon = part.find(':');
    if (colon != std::string::npos) {
      // Any "D" or "d" after the colon makes the key descending.
      descending = part.find_first_of("Dd", colon) != std::string::npos;
      part.resize(colon);
    }
    // An unknown field name throws here, each time an order is built.
    keys.push_back({FieldByName(part).Index(), descending});
  }
  return [keys = std::move(keys)](const TRow& x, const TRow& y) {
    for (const TKey& k : keys) {
      const int order = CompareValues(x[k.field], y[k.field]);
      if (order != 0) return k.descending ? order > 0 : order < 0;
    }
    // Rows equal on every key compare as not before, so the stable sort keeps their loaded order.
    return false;
  };
}

void TDataSet::SortRows() {
  if (const auto order = RowOrder()) std::stable_sort(FRows.begin(), FRows.end(), order);
}

// Where a new row goes: after the rows it does not come before, at the end without an order.
int TDataSet::OrderedPosition(const TRow& row) const {
  const auto order = RowOrder();
  if (!order) return RecordCount();
  // Assumes FRows already sorted by this order; upper_bound puts a new row after rows equal to it.
  return static_cast<int>(std::upper_bound(FRows.begin(), FRows.end(), row, order) - FRows.begin());
}

void TDataSet::CalcRow(TRow& row) {
  if (!OnCalcFields) return;
  // Nothing is done when there is no handler or no calculated field.
  if (std::none_of(FFields.begin(), FFields.end(), [](const auto& f) { return f->Calculated(); })) return;
  const TDataSetState saved = FState;
  // The state is set directly, not through SetState, so observers hear nothing; meanwhile field
  // reads and writes reach this row.
  FState = TDataSetState::dsCalcFields;
  FCalcRow = &row;
  try {
    OnCalcFields(*this);
  } catch (...) {
    FState = saved;
    FCalcRow = nullptr;
    throw;
  }
  FState = saved;
  FCalcRow = nullptr;
}

TField& TDataSet::Fields(int index) const {
  if (index < 0 || index >= FieldCount()) throw EDatabaseError("Field index out of range");
  return *FFields[index];
}

TField* TDataSet::FindField(const std::string& name) const {
  // Field "Name" looked up as "NAME" misses the exact map and is found under its upper-cased form.
  if (auto it = FFieldsByName.find(name); it != FFieldsByName.end()) return it->second;
  auto it = FFieldsByUpperName.find(platform::text::UpperCase(name));
  return it == FFieldsByUpperName.end() ? nullptr : it->second;
}

TField& TDataSet::FieldByName(const std::string& name) const {
  TField* f = FindField(name);
  if (f == nullptr) throw EDatabaseError(Name + ": Field '" + name + "' not found");
  return *f;
}

std::vector<int> TDataSet::FieldIndexes(const std::string& names) const {
  std::vector<int> result;
  for (const std::string& name : SplitFieldList(names)) result.push_back(FieldByName(name).Index());
  return result;
}

void TDataSet::CheckActive() const {
  if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

const TValue& TDataSet::ActiveCellConst(int field) const {
  static const TValue null;
  // A row under calculation takes precedence over the edit buffer, which takes precedence over the
  // stored current row.
  if (FState == TDataSetState::dsCalcFields && FCalcRow) return (*FCalcRow)[field];
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) return FBuffer[field];
  if (FRecNo < 0) return null;
  return FRows[FRecNo][field];
}

TValue& TDataSet::ActiveCell(int field) {
  // Callers check the state first, so outside a calculation the buffer sized by Edit or Append is
  // written.
  if (FState == TDataSetState::dsCalcFields && FCalcRow) return (*FCalcRow)[field];
  return FBuffer[field];
}

const TValue& TDataSet::RowValue(int row, int field) const {
  // Reads stored rows only; an unposted edit is not visible here.
  if (row < 0 || row >= RecordCount() || field < 0 || field >= FieldCount())
    throw EDatabaseError("Row or field index out of range");
  return FRows[row][field];
}

void TDataSet::SetState(TDataSetState state) {
  // Observers hear only real changes of state.
  if (FState == state) return;
  FState = state;
  Notify([state](IDataSetObserver& o) { o.StateChanged(state); });
}

void TDataSet::SetCurrent(int row) {
  FRecNo = row;
  // Notifies even when the index is unchanged; DeleteRow uses this to report the row now at that
  // index.
  Notify([row](IDataSetObserver& o) { o.CurrentRowChanged(row); });
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  // Moving posts a pending edit, so navigation can throw what Post throws.
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) Post();
}

void TDataSet::First() {
  CheckBrowseMode();
  // On an empty data set there is no current row and Bof and Eof are both true.
  SetCurrent(FRows.empty() ? -1 : 0);
  FBof = true;
  FEof = FRows.empty();
}

void TDataSet::Last() {
  CheckBrowseMode();
  // On an empty data set this sets -1.
  SetCurrent(RecordCount() - 1);
  FEof = true;
  FBof = FRows.empty();
}

void TDataSet::Next() {
  CheckBrowseMode();
  FBof = false;
  // At the last row Next does not move and only sets Eof; a loop of First, then Next until Eof,
  // visits each row once.
  if (FRecNo + 1 < RecordCount())
    SetCurrent(FRecNo + 1);
  else
    FEof = true;
}

void TDataSet::Prior() {
  CheckBrowseMode();
  FEof = false;
  if (FRecNo > 0)
    SetCurrent(FRecNo - 1);
  else
    FBof = true;
}

void TDataSet::SetRecNo(int row) {
  CheckBrowseMode();
  if (row < 0 || row >= RecordCount()) throw EDatabaseError("Record index out of range");
  SetCurrent(row);
  FBof = FEof = false;
}

void TDataSet::Append() {
  CheckBrowseMode();
  // The new row starts all Null with no cell marked changed; the current row stays until Post.
  FBuffer.assign(FFields.size(), TValue());
  FChanged.assign(FFields.size(), false);
  SetState(TDataSetState::dsInsert);
  // Values OnNewRecord assigns count as changed, since it runs in insert state.
  if (OnNewRecord) {
    try {
      OnNewRecord(*this);
    } catch (...) {
      // A failing handler leaves the data set browsing, as before Append.
      Cancel();
      throw;
    }
  }
}

void TDataSet::Edit() {
  CheckActive();
  // Calling Edit again keeps the buffer as it is.
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) return;
  if (FRecNo < 0) throw EDatabaseError("Cannot perform this operation on an empty dataset");
  FBuffer = FRows[FRecNo];
  FChanged.assign(FFields.size(), false);
  SetState(TDataSetState::dsEdit);
}

void TDataSet::Post() {
  CheckActive();
  if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
    throw EDatabaseError("Dataset not in edit or insert mode");
  // BeforePost may still change the buffer or throw to stop the post.
  if (BeforePost) BeforePost(*this);
  // Required is checked after BeforePost, so values it fills count; calculated fields are never
  // checked.
  for (const auto& f : FFields)
    if (f->Required() && !f->Calculated() && FBuffer[f->Index()].IsNull())
      throw EDatabaseError(platform::rtl::FormatResString(SFieldRequired, {f->DisplayLabel()}));
  TRow row = FBuffer;
  if (FState == TDataSetState::dsInsert) {
    // StoreInsert may change the row before it is kept; if it throws, the data set stays in insert
    // with its buffer.
    StoreInsert(row, FChanged);
    CalcRow(row);
    const int index = OrderedPosition(row);
    FRows.insert(FRows.begin() + index, std::move(row));
    SetState(TDataSetState::dsBrowse);
    Notify([index](IDataSetObserver& o) { o.RowInserted(index); });
    SetCurrent(index);
  } else {
    // StoreUpdate gets the stored row and the new one; if it throws, the stored row and the edit
    // state remain.
    StoreUpdate(FRows[FRecNo], row, FChanged);
    CalcRow(row);
    const int old = FRecNo;
    FRows[old] = std::move(row);
    SetState(TDataSetState::dsBrowse);
    // A row whose order keys changed moves to its place; one still in order stays where it is.
    const auto order = RowOrder();
    // The row is in order when it comes neither before its predecessor nor after its successor:
    // with ID ascending over 1, 3, 5, changing 3 to 4 stays; changing it to 6 moves.
    const bool inOrder = !order || ((old == 0 || !order(FRows[old], FRows[old - 1])) &&
                                    (old + 1 == RecordCount() || !order(FRows[old + 1], FRows[old])));
    if (inOrder) {
      Notify([old](IDataSetObserver& o) { o.RowChanged(old); });
    } else {
      // For the 6 above: row 1 is removed (RowDeleted 1), the rows are 1, 5, its place is 2
      // (RowInserted 2) and the current row becomes 2.
      TRow moved = std::move(FRows[old]);
      FRows.erase(FRows.begin() + old);
      Notify([old](IDataSetObserver& o) { o.RowDeleted(old); });
      const int index = OrderedPosition(moved);
      FRows.insert(FRows.begin() + index, std::move(moved));
      Notify([index](IDataSetObserver& o) { o.RowInserted(index); });
      SetCurrent(index);
    }
  }
  FBof = FEof = false;
  if (AfterPost) AfterPost(*this);
}

void TDataSet::Cancel() {
  CheckActive();
  // Cancelling while browsing does nothing; after an insert the previous current row stays
  // current.
  if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert) return;
  FBuffer.clear();
  SetState(TDataSetState::dsBrowse);
}

void TDataSet::Delete() {
  CheckActive();
  // The new row is not stored yet: deleting it is cancelling it, and the row current before stays.
  if (FState == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  // A pending edit is discarded, not posted, before the current row is deleted.
  Cancel();
  if (FRecNo < 0) throw EDatabaseError("Cannot perform this operation on an empty dataset");
  // The store hook runs first, so if it throws the row stays in memory.
  StoreDelete(FRows[FRecNo]);
  DeleteRow(FRecNo);
}

void TDataSet::DeleteRow(int row) {
  if (row < 0 || row >= RecordCount()) throw EDatabaseError("Record index out of range");
  FRows.erase(FRows.begin() + row);
  Notify([row](IDataSetObserver& o) { o.RowDeleted(row); });
  // Deleting the last row while on it moves to the new last row (-1 when none); deleting the
  // current row elsewhere keeps the index, which now holds the next row.
  if (FRecNo >= RecordCount())
    SetCurrent(RecordCount() - 1);
  else if (FRecNo == row)
    SetCurrent(FRecNo);
  FEof = FRows.empty();
  FBof = FRows.empty();
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  // A memory table has nothing to reload.
  if (!HasRows()) return;
  // Key indexes and the current row are taken before reloading, to find that row again.
  std::vector<int> keys = FieldIndexes(FKeyFields);
  TRow current = FRecNo >= 0 ? FRows[FRecNo] : TRow();
  std::vector<TRow> rows;
  LoadRows(rows);
  SetRows(std::move(rows));
  // Without a key match the index is clamped: current 7 with 5 reloaded rows gives 4, and -1 with
  // rows gives 0.
  int found = FRows.empty() ? -1 : std::min(std::max(FRecNo, 0), RecordCount() - 1);
  // The first reloaded row whose key cells equal the old row's becomes current.
  if (!keys.empty() && !current.empty()) {
    for (int r = 0; r < RecordCount(); ++r)
      if (std::all_of(keys.begin(), keys.end(), [&](int k) { return FRows[r][k] == current[k]; })) {
        found = r;
        break;
      }
  }
  Notify([](IDataSetObserver& o) { o.DataSetReset(); });
  SetCurrent(found);
  // Bof and Eof are true only when no rows were loaded.
  FBof = FEof = FRows.empty();
}

bool TDataSet::Locate(const std::string& fieldNames, const std::vector<TValue>& values,
                      TLocateOptions options) {
  CheckBrowseMode();
  const std::vector<int> fields = FieldIndexes(fieldNames);
  // Each field in the list needs exactly one value, in the same order.
  if (fields.size() != values.size()) throw EDatabaseError("Locate needs one value per field");
  for (int r = 0; r < RecordCount(); ++r) {
    bool match = true;
    for (std::size_t i = 0; i < fields.size() && match; ++i)
      match = LocateMatch(FRows[r][fields[i]], values[i], options);
    if (match) {
      SetCurrent(r);
      FBof = FEof = false;
      return true;
    }
  }
  // Without a match the current row and the Eof and Bof flags stay as they were.
  return false;
}

void TDataSet::AddObserver(IDataSetObserver* observer) {
  // An observer is added once and not owned; it must be removed before it is destroyed.
  if (std::find(FObservers.begin(), FObservers.end(), observer) == FObservers.end())
    FObservers.push_back(observer);
}

void TDataSet::RemoveObserver(IDataSetObserver* observer) {
  // Removing an observer that was never added does nothing.
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), observer), FObservers.end());
}

// The base hooks load and store nothing, so a memory table keeps posted rows only in FRows.
void TDataSet::LoadRows(std::vector<TRow>&) {}
void TDataSet::StoreInsert(TRow&, const std::vector<bool>&) {}
void TDataSet::StoreUpdate(const TRow&, TRow&, const std::vector<bool>&) {}
void TDataSet::StoreDelete(const TRow&) {}

}  // namespace platform::sqlite
