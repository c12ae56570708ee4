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

private:
  void Changed();
  // The records by key, built when first needed after the model changed.
  void ForgetRecords() { FRecordsByKey.clear(); }

  std::vector<int> FKeyColumns{0};
  bool FMultiSelect = false;
  std::vector<RecordKey> FSelected;
  std::unordered_set<std::string> FSelectedKeys;
  mutable std::unordered_map<std::string, QModelIndex> FRecordsByKey;
  QPointer<QMenu> FPopupMenu;
};

}  // namespace platform::ui
