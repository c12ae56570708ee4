#pragma once

#include <QColor>
#include <QModelIndex>
#include <QPainter>
#include <QRect>
#include <QVariant>
#include <cstdint>
#include <string>
#include <vector>

#include "Qev.Core.h"
#include "platform.ui.gridview.h"

class QAction;
class QMenu;

TLY_DECLARE_EXCEPTION(EQEVGridHelperException, EQEVException);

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

private:
  static void ApplyMultiSelect(TqevTableView* ATableView, bool AOn,
                               const TqevMultiSelectDefinition& ADefinition);
};

class TqevTableViewDrawHelper {
public:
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
