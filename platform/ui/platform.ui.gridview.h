#pragma once

#include <QMenu>
#include <QPointer>
#include <QTreeView>
#include <QVariantList>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::ui {

// The values of a record's key columns.
using RecordKey = QVariantList;

// How the selection shows and answers the mouse.
struct GridSelectionLook {
  bool Indicator = false;              // a row indicator column at the left edge
  bool Persistent = false;             // a click toggles a record and leaves the others selected
  bool CheckBoxesInIndicator = false;  // the check boxes stand in the indicator, else in the first column
  bool DataRowCheckBoxes = false;
  bool GroupRowCheckBoxes = false;
  bool HeaderCheckBox = false;  // in the indicator above the rows: every record at once
};

// A grid over a model whose rows are records or groups (rows with children). Its selection is a set of
// record keys kept in the order the records were selected, so it survives sorting, regrouping and
// collapsed groups, and callers read the records back in that order.
class GridView : public QTreeView {
public:
  explicit GridView(QWidget* AParent = nullptr);

  void setModel(QAbstractItemModel* AModel) override;

  void SetKeyColumns(std::vector<int> AColumns);
  const std::vector<int>& KeyColumns() const noexcept { return FKeyColumns; }
  bool MultiSelect() const noexcept { return FMultiSelect; }
  // Switching clears the selection.
  void SetMultiSelect(bool AValue);

  const GridSelectionLook& SelectionLook() const noexcept { return FLook; }
  void SetSelectionLook(const GridSelectionLook& ALook);
  // The indicator's width, 0 without one.
  int IndicatorWidth() const;
  // A record is checked when selected; a group when all its records are, partly when some are.
  Qt::CheckState RowCheckState(const QModelIndex& ARow) const;
  Qt::CheckState AllCheckState() const;
  // A click on a row's check box: a record toggles; a group selects its records, or clears them
  // when all were selected. The header's box does the same for every record.
  void ToggleRowCheck(const QModelIndex& ARow);
  void ToggleAllCheck();
  // Where a row's check box is painted, in viewport coordinates for the first column and in the
  // indicator's own for the indicator; empty when the row shows none.
  QRect CheckBoxRect(const QModelIndex& ARow) const;

  static bool IsGroupRow(const QModelIndex& ARow);
  // The records under AParent (all of them for the root), subgroups taken in order, collapsed or not.
  std::vector<QModelIndex> Records(const QModelIndex& AParent = {}) const;
  RecordKey KeyOf(const QModelIndex& ARow) const;
  // The record with that key, or an invalid index. Keys equal as QVariant compares them (numbers by
  // value whatever their type).
  QModelIndex FindRecord(const RecordKey& AKey) const;

  const std::vector<RecordKey>& SelectedKeys() const noexcept { return FSelected; }
  bool IsSelected(const RecordKey& AKey) const;
  // Without multi-select a selected record replaces the one selected before.
  void SetSelected(const RecordKey& AKey, bool ASelected);
  void ToggleSelected(const RecordKey& AKey) { SetSelected(AKey, !IsSelected(AKey)); }
  void SelectAllRecords();
  void ClearRecordSelection();
  void InvertRecordSelection();
  // Select (0), clear (1) or invert (2) the records of a group and of its subgroups; each gets a row.
  void ApplyToGroup(const QModelIndex& AGroup, int ACommand);

  // The menu a right click shows, or none; the view does not own it.
  QMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(QMenu* AMenu) { FPopupMenu = AMenu; }

protected:
  void contextMenuEvent(QContextMenuEvent* AEvent) override;
  void drawRow(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override;
  void updateGeometries() override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void scrollContentsBy(int ADx, int ADy) override;

private:
  void Changed();
  bool ShowsCheckBox(const QModelIndex& ARow) const;
  // A click on a record with the mouse or the space bar, by the selection's rules.
  void ClickRecord(const QModelIndex& ARecord, Qt::KeyboardModifiers AModifiers);
  // The records by key, built when first needed after the model changed.
  void ForgetRecords() { FRecordsByKey.clear(); }

  GridSelectionLook FLook;
  QWidget* FIndicator = nullptr;
  bool FLayingOut = false;
  std::vector<int> FKeyColumns{0};
  bool FMultiSelect = false;
  std::vector<RecordKey> FSelected;
  std::unordered_set<std::string> FSelectedKeys;
  mutable std::unordered_map<std::string, QModelIndex> FRecordsByKey;
  QPointer<QMenu> FPopupMenu;
};

}  // namespace platform::ui
