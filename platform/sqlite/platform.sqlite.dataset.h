#pragma once

#include "platform.rtl.resourcestring.h"
#include "platform.sqlite.errors.h"
#include "platform.sqlite.value.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::sqlite {

// The data-access messages, which start-up may replace by the program's own texts.
inline platform::rtl::TResourceString SFieldRequired{"Field '%s' must have a value"};
inline platform::rtl::TResourceString SInvalidFloatValue{
    "'%s' is not a valid floating point value for field '%s'"};

enum class TFieldType {
  ftUnknown,
  ftString,
  ftFixedChar,
  ftWideString,
  ftFixedWideChar,
  ftSmallint,
  ftInteger,
  ftLargeint,
  ftAutoInc,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftTimeStamp,
  ftMemo,
  ftWideMemo,
  ftBlob
};
std::string FieldTypeName(TFieldType type);

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };

// What a field is, before the data set makes a field object of it.
struct TFieldDef {
  TFieldDef() = default;
  TFieldDef(std::string name, TFieldType type, int size = 0, bool required = false, bool readOnly = false,
            bool calculated = false)
      : Name(std::move(name)),
        DataType(type),
        Size(size),
        Required(required),
        ReadOnly(readOnly),
        Calculated(calculated) {}

  std::string Name;
  TFieldType DataType = TFieldType::ftUnknown;
  int Size = 0;
  bool Required = false;
  bool ReadOnly = false;
  bool Calculated = false;
  bool Key = false;
  std::string DisplayLabel;
};

class TDataSet;

// One column of a data set, reading and writing the data set's current record.
class TField {
public:
  TField(TDataSet& dataSet, const TFieldDef& def, int index);
  virtual ~TField() = default;
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  TDataSet& DataSet() const noexcept { return FDataSet; }
  int Index() const noexcept { return FIndex; }
  const std::string& FieldName() const noexcept { return FDef.Name; }
  TFieldType DataType() const noexcept { return FDef.DataType; }
  int Size() const noexcept { return FDef.Size; }
  std::string DisplayLabel() const { return FDef.DisplayLabel.empty() ? FDef.Name : FDef.DisplayLabel; }
  void SetDisplayLabel(std::string value) { FDef.DisplayLabel = std::move(value); }
  bool Required() const noexcept { return FDef.Required; }
  void SetRequired(bool value) noexcept { FDef.Required = value; }
  bool ReadOnly() const noexcept { return FDef.ReadOnly; }
  void SetReadOnly(bool value) noexcept { FDef.ReadOnly = value; }
  bool Calculated() const noexcept { return FDef.Calculated; }
  bool IsKey() const noexcept { return FDef.Key; }

  TValue Value() const;
  void SetValue(TValue value);
  bool IsNull() const { return Value().IsNull(); }
  void Clear() { SetValue(TValue()); }

  std::string AsString() const { return Value().AsText(); }
  // Every text assignment comes here, so a field class can shape the text before it is stored.
  // A floating-point field takes the text in the regional number form; the empty text is Null.
  virtual void SetAsString(const std::string& value);
  std::int64_t AsInteger() const { return Value().AsInteger(); }
  void SetAsInteger(std::int64_t value) { SetValue(value); }
  double AsFloat() const { return Value().AsFloat(); }
  void SetAsFloat(double value) { SetValue(value); }
  bool AsBoolean() const { return Value().AsInteger() != 0; }
  void SetAsBoolean(bool value) { SetValue(std::int64_t{value ? 1 : 0}); }

private:
  TDataSet& FDataSet;
  TFieldDef FDef;
  int FIndex;
};

// Makes the field object of a definition; a registered factory replaces the default class of a type.
using TFieldFactory = std::function<std::unique_ptr<TField>(TDataSet&, const TFieldDef&, int)>;
void RegisterFieldClass(TFieldType type, TFieldFactory factory);

// Hears of changes of a data set, for a view model over it.
class IDataSetObserver {
public:
  virtual ~IDataSetObserver() = default;
  virtual void DataSetReset() = 0;  // opened, closed or refreshed: read everything again
  virtual void RowInserted(int row) = 0;
  virtual void RowDeleted(int row) = 0;
  virtual void RowChanged(int row) = 0;
  virtual void CurrentRowChanged(int row) = 0;  // -1 when there is none
  virtual void StateChanged(TDataSetState state) = 0;
};

struct TLocateOptions {
  bool CaseInsensitive = false;
  bool PartialKey = false;
};

// Rows held in memory with a current record and an edit buffer. On its own it is a memory table:
// CreateDataSet makes the fields of FieldDefs and starts empty. Subclasses load and store rows.
class TDataSet {
public:
  using TEvent = std::function<void(TDataSet&)>;
  using TRow = std::vector<TValue>;

  TDataSet() = default;
  virtual ~TDataSet() = default;
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  std::string Name;
  std::vector<TFieldDef> FieldDefs;
  TEvent OnNewRecord, OnCalcFields, BeforePost, AfterPost;

  void CreateDataSet();  // memory table: fields from FieldDefs, no rows
  void Open();
  void Close();
  bool Active() const noexcept { return FState != TDataSetState::dsInactive; }
  TDataSetState State() const noexcept { return FState; }

  int FieldCount() const noexcept { return static_cast<int>(FFields.size()); }
  TField& Fields(int index) const;
  // By name without regard to case, through an index of the names: cheap enough for every cell.
  TField* FindField(const std::string& name) const;
  TField& FieldByName(const std::string& name) const;

  // Key fields separated by ";" (the update options' key fields).
  const std::string& KeyFields() const noexcept { return FKeyFields; }
  void SetKeyFields(std::string value) { FKeyFields = std::move(value); }

  // Orders the rows by fields "NAME:D;ID" (":D" descending, ":A" or nothing ascending); a posted row
  // takes its place in that order.
  const std::string& IndexFieldNames() const noexcept { return FIndexFieldNames; }
  void SetIndexFieldNames(const std::string& value);

  int RecordCount() const noexcept { return static_cast<int>(FRows.size()); }
  int RecNo() const noexcept { return FRecNo; }  // 0-based, -1 when empty
  bool IsEmpty() const noexcept { return FRows.empty(); }
  bool Eof() const noexcept { return FEof; }
  bool Bof() const noexcept { return FBof; }
  void First();
  void Last();
  void Next();
  void Prior();
  void SetRecNo(int row);

  void Append();
  void Edit();
  void Post();
  void Cancel();
  // Deletes the current row; during an insert it only cancels the new row.
  void Delete();
  void Refresh();
  // Moves to the first row whose key fields (";"-separated) hold the values.
  bool Locate(const std::string& fieldNames, const std::vector<TValue>& values, TLocateOptions options = {});

  // Any stored row's value, for a view that shows many rows at once.
  const TValue& RowValue(int row, int field) const;
  const std::vector<TRow>& Rows() const noexcept { return FRows; }
  // Removes a row from memory only, as the row view of a memory table does.
  void DeleteRow(int row);

  void AddObserver(IDataSetObserver* observer);
  void RemoveObserver(IDataSetObserver* observer);

protected:
  // Loads the rows (and may fill FieldDefs) when the data set opens or refreshes.
  virtual void LoadRows(std::vector<TRow>& rows);
  virtual bool HasRows() const { return false; }
  // Store a posted or deleted row; an exception leaves the data set as it was.
  virtual void StoreInsert(TRow& row, const std::vector<bool>& changed);
  virtual void StoreUpdate(const TRow& oldRow, TRow& row, const std::vector<bool>& changed);
  virtual void StoreDelete(const TRow& row);

  void SetRows(std::vector<TRow> rows);

private:
  friend class TField;
  TValue& ActiveCell(int field);
  const TValue& ActiveCellConst(int field) const;
  void CheckActive() const;
  void CheckBrowseMode();
  void CalcRow(TRow& row);
  void MakeFields();
  void SetState(TDataSetState state);
  void SetCurrent(int row);
  std::vector<int> FieldIndexes(const std::string& names) const;
  template <typename F>
  void Notify(F f) {
    for (IDataSetObserver* o : FObservers) f(*o);
  }

  std::vector<std::unique_ptr<TField>> FFields;
  std::unordered_map<std::string, TField*> FFieldsByName;       // as named
  std::unordered_map<std::string, TField*> FFieldsByUpperName;  // upper-cased, for any other case
  std::vector<TRow> FRows;
  TRow FBuffer;
  std::vector<bool> FChanged;
  TRow* FCalcRow = nullptr;
  int FRecNo = -1;
  bool FEof = true, FBof = true;
  TDataSetState FState = TDataSetState::dsInactive;
  std::string FKeyFields;
  std::string FIndexFieldNames;
  // Whether a row comes before another in the IndexFieldNames order; empty without an order.
  std::function<bool(const TRow&, const TRow&)> RowOrder() const;
  void SortRows();
  int OrderedPosition(const TRow& row) const;
  std::vector<IDataSetObserver*> FObservers;
};

}  // namespace platform::sqlite
