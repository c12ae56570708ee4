#pragma once

#include <QColor>
#include <QModelIndex>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QStyleOptionViewItem>
#include <QVariant>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "Qev.Core.h"
#include "platform.rtti.registry.h"
#include "platform.ui.gridview.h"
#include "qev.core.rtti.h"

class QAction;
class QMenu;

TLY_DECLARE_EXCEPTION(EQEVGridHelperException, EQEVException);

// Put on a record field: the grid column the field is filled from.
class GridColumnNameAttribute : public platform::rtti::TCustomAttribute {
public:
  explicit GridColumnNameAttribute(std::string AName) : Name(std::move(AName)) {}
  std::string Name;
};

// Put on a record field: the field is never filled from the grid.
class NonGridColumnAttribute : public platform::rtti::TCustomAttribute {};

enum TcxMultiSelectMode : std::uint8_t { msmStandard, msmPersistent };
enum TcxCheckBoxPosition : std::uint8_t { cbpFirstColumn, cbpIndicator };
enum TcxCheckBoxVisibility : std::uint8_t { cbvDataRow, cbvGroupRow, cbvColumnHeader };
// A set of TcxCheckBoxVisibility, one bit each.
using TcxCheckBoxVisibilities = std::uint8_t;
constexpr TcxCheckBoxVisibilities CheckBoxVisibilityBit(TcxCheckBoxVisibility AValue) {
  return static_cast<TcxCheckBoxVisibilities>(1u << AValue);
}

struct TqevMultiSelectDefinition {
  bool Indicator = true;
  TcxMultiSelectMode MultiSelectMode = msmPersistent;
  TcxCheckBoxPosition CheckBoxPosition = cbpIndicator;
  TcxCheckBoxVisibilities CheckBoxVisiblity = CheckBoxVisibilityBit(cbvDataRow);

  static TqevMultiSelectDefinition Create(bool AIndicator, TcxMultiSelectMode AMultiSelectMode,
                                          TcxCheckBoxPosition ACheckBoxPosition,
                                          TcxCheckBoxVisibilities ACheckBoxVisiblity) {
    return {AIndicator, AMultiSelectMode, ACheckBoxPosition, ACheckBoxVisiblity};
  }
};

using TqevTableView = platform::ui::GridView;

// Multi-row selection of a grid, its three pop-up commands, and selection by key values.
class TqevTableViewSelectionHelper {
public:
  static void ActivateMultiSelect(TqevTableView* ATableView);
  static void ActivateMultiSelect(TqevTableView* ATableView,
                                  const TqevMultiSelectDefinition& AMultiSelectDefinition);
  static void DeActivateMultiSelect(TqevTableView* ATableView,
                                    const TqevMultiSelectDefinition& AOldSelectDefinition);
  // The settings the view was given last (the default before any).
  static TqevMultiSelectDefinition DefinitionOf(const TqevTableView* ATableView);

  static void SelectAll(TqevTableView* ATableView);
  static void ClearSelection(TqevTableView* ATableView);
  static void InvertSelection(TqevTableView* ATableView);
  static void SelectCurrent(TqevTableView* ATableView);
  static bool HasSelection(const TqevTableView* ATableView);
  // Rows by key values (a QVariantList per row for several key columns); an empty list does nothing.
  static void Select(TqevTableView* ATableView, const QVariantList& ASelectData);
  static void Select(TqevTableView* ATableView, const QVariant& ASelectData);

  // The handler of the three pop-up items.
  static void MultiSelectItemClick(QAction* AItem);
  static void CenterFocusedRecord(TqevTableView* ATableView);

  // The first column whose field name (its header's Qt::UserRole data, else its header text) equals
  // AName in any case; -1 when none.
  static int FindColumnByFieldName(const TqevTableView* ATableView, const std::string& AName);
  // The column's value in the record of the j-th selected row; an invalid QVariant (Null) when the view,
  // the column or the row is missing.
  static QVariant GetSelectedRowValue(const TqevTableView* ATableView, int AColumn, int ARow);

  // Copies the selected rows, in selection order, into a record, a value, or a std::vector of records or
  // of values (a value from the column whose field name is AColumnName). A selected key whose row is
  // gone, or is a group, is skipped and a vector shrinks by it. False, the values unchanged, when
  // nothing is selected. Records are described by the type registry; their fields are matched to
  // columns by GridColumnNameAttribute or by their own names.
  template <typename T>
  static bool GetSelectedValues(TqevTableView* ATableView, const std::string& AColumnName, T& AValues);

  // Fills the fields of a registered record from the j-th selected row; a field without a column
  // keeps its value.
  static void FillRecordFromSelectedRow(const TqevTableView* ATableView, int ARow,
                                        const platform::rtti::TRttiType* ARecordType, void* ARecord);
  template <typename R>
  static void FillRecordFromSelectedRow(const TqevTableView* ATableView, int ARow, R& ARecord) {
    FillRecordFromSelectedRow(ATableView, ARow, platform::rtti::TypeOf<R>(), &ARecord);
  }
  // A cell's value for the conversion to a field: Null is the empty value, which converts to the field
  // type's empty value; anything else keeps its own type.
  static platform::rtti::TValue VariantToValue(const QVariant& AValue);

private:
  // Whether the j-th selected key still names a record of the view.
  static bool IsSelectedRecord(const TqevTableView* ATableView, int ARow);
  template <typename V>
  static V CellAs(const TqevTableView* ATableView, int AColumn, int ARow) {
    return ConvertValue(VariantToValue(GetSelectedRowValue(ATableView, AColumn, ARow)),
                        platform::rtti::TypeOf<V>())
        .template AsType<V>();
  }
  template <typename V>
  static bool IsRecordType() {
    return platform::rtti::TypeOf<V>()->Kind() == platform::rtti::tkRecord;
  }
  static void ApplyMultiSelect(TqevTableView* ATableView, bool AOn,
                               const TqevMultiSelectDefinition& ADefinition);
};

template <typename T>
bool TqevTableViewSelectionHelper::GetSelectedValues(TqevTableView* ATableView,
                                                     const std::string& AColumnName, T& AValues) {
  const int count = ATableView ? static_cast<int>(ATableView->SelectedKeys().size()) : 0;
  if (count == 0) return false;
  if constexpr (platform::rtti::detail::IsVector<T>::value) {
    using E = typename T::value_type;
    const bool records = IsRecordType<E>();
    if (!records && AColumnName.empty())
      throw EQEVGridHelperException("AColumnName parameter is required for GetSelectedValues");
    const int column = records ? -1 : FindColumnByFieldName(ATableView, AColumnName);
    T result(static_cast<std::size_t>(count));
    int skipped = 0;
    for (int j = 0; j < count; ++j) {
      if (!IsSelectedRecord(ATableView, j)) {
        ++skipped;
        continue;
      }
      E& element = result[static_cast<std::size_t>(j - skipped)];
      if (records)
        FillRecordFromSelectedRow(ATableView, j, platform::rtti::TypeOf<E>(), &element);
      else if (column >= 0)
        element = CellAs<E>(ATableView, column, j);
    }
    if (skipped == count) return false;
    result.resize(static_cast<std::size_t>(count - skipped));
    AValues = std::move(result);
  } else {
    int first = 0;
    while (first < count && !IsSelectedRecord(ATableView, first)) ++first;
    if (first == count) return false;
    if (IsRecordType<T>()) {
      T result = AValues;
      FillRecordFromSelectedRow(ATableView, first, platform::rtti::TypeOf<T>(), &result);
      AValues = std::move(result);
    } else if (const int column = FindColumnByFieldName(ATableView, AColumnName); column >= 0) {
      AValues = CellAs<T>(ATableView, column, first);
    }
  }
  return true;
}

enum TIconPosition : std::uint8_t { ipLeft, ipRight };

class TqevTableViewDrawHelper {
public:
  // The cell's text beside a row of icons at its left or right edge, from a list of equal-sized images;
  // an index outside the list leaves its place empty.
  static void DrawIconsCell(QPainter& ACanvas, const QStyleOptionViewItem& AViewInfo,
                            const QList<QPixmap>& AImageList, const std::vector<int>& AImageIndexes,
                            TIconPosition AIconPosition);
  // A cell that must be filled in: a grey forward-diagonal hatch over its background.
  static void DrawEmptyCell(QPainter& ACanvas, const QRect& ABounds, const QColor& ABackground);
};

// Cell values of a grid; Null is an invalid QVariant.
class TcxGridValueHelper {
public:
  static QVariant Value(const QModelIndex& ACell) { return ACell.data(Qt::EditRole); }
  static bool Isnull(const QModelIndex& ACell) { return !Value(ACell).isValid() || Value(ACell).isNull(); }
  static QVariant Value(const QModelIndex& ARecord, int AItem) {
    return Value(ARecord.siblingAtColumn(AItem));
  }
  static bool Isnull(const QModelIndex& ARecord, int AItem) { return Isnull(ARecord.siblingAtColumn(AItem)); }
  static QVariant Value(const TqevTableView* ATableView, int AItem);
  static bool Isnull(const TqevTableView* ATableView, int AItem) {
    return !Value(ATableView, AItem).isValid();
  }
};

// The table from the pop-up menus to the views they serve; created at start-up, freed at shutdown.
void InitializeGridHelpers();
void FinalizeGridHelpers();
