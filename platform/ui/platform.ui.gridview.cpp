#include "platform.ui.gridview.h"

#include <QContextMenuEvent>
#include <algorithm>

namespace platform::ui {

namespace {

void CollectRecords(const QAbstractItemModel& AModel, const QModelIndex& AParent,
                    std::vector<QModelIndex>& ARecords) {
  const int rows = AModel.rowCount(AParent);
  for (int row = 0; row < rows; ++row) {
    const QModelIndex index = AModel.index(row, 0, AParent);
    if (AModel.hasChildren(index))
      CollectRecords(AModel, index, ARecords);
    else
      ARecords.push_back(index);
  }
}

}  // namespace

GridView::GridView(QWidget* AParent) : QTreeView(AParent) {
  setUniformRowHeights(true);
}

void GridView::SetMultiSelect(bool AValue) {
  FMultiSelect = AValue;
  ClearRecordSelection();
}

bool GridView::IsGroupRow(const QModelIndex& ARow) {
  return ARow.isValid() && ARow.model()->hasChildren(ARow.siblingAtColumn(0));
}

std::vector<QModelIndex> GridView::Records(const QModelIndex& AParent) const {
  std::vector<QModelIndex> records;
  if (model()) CollectRecords(*model(), AParent.isValid() ? AParent.siblingAtColumn(0) : AParent, records);
  return records;
}

RecordKey GridView::KeyOf(const QModelIndex& ARow) const {
  RecordKey key;
  if (!ARow.isValid()) return key;
  for (int column : FKeyColumns) key << ARow.siblingAtColumn(column).data(Qt::EditRole);
  return key;
}

QModelIndex GridView::FindRecord(const RecordKey& AKey) const {
  for (const QModelIndex& record : Records())
    if (KeyOf(record) == AKey) return record;
  return {};
}

bool GridView::IsSelected(const RecordKey& AKey) const {
  return std::find(FSelected.begin(), FSelected.end(), AKey) != FSelected.end();
}

void GridView::SetSelected(const RecordKey& AKey, bool ASelected) {
  const auto found = std::find(FSelected.begin(), FSelected.end(), AKey);
  if (ASelected == (found != FSelected.end())) return;
  if (!ASelected)
    FSelected.erase(found);
  else {
    if (!FMultiSelect) FSelected.clear();
    FSelected.push_back(AKey);
  }
  Changed();
}

void GridView::SelectAllRecords() {
  if (!FMultiSelect) return;
  for (const QModelIndex& record : Records())
    if (!IsSelected(KeyOf(record))) FSelected.push_back(KeyOf(record));
  Changed();
}

void GridView::ClearRecordSelection() {
  FSelected.clear();
  Changed();
}

void GridView::InvertRecordSelection() {
  if (!FMultiSelect) return;
  for (const QModelIndex& record : Records()) ToggleSelected(KeyOf(record));
}

void GridView::ApplyToGroup(const QModelIndex& AGroup, int ACommand) {
  for (const QModelIndex& record : Records(AGroup)) {
    for (QModelIndex parent = record.parent(); parent.isValid(); parent = parent.parent()) expand(parent);
    const RecordKey key = KeyOf(record);
    SetSelected(key, ACommand == 0 ? true : ACommand == 1 ? false : !IsSelected(key));
  }
}

void GridView::contextMenuEvent(QContextMenuEvent* AEvent) {
  if (!FPopupMenu) return QTreeView::contextMenuEvent(AEvent);
  FPopupMenu->popup(AEvent->globalPos());
}

void GridView::Changed() {
  viewport()->update();
}

}  // namespace platform::ui
