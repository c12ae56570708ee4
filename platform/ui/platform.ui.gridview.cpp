#include "platform.ui.gridview.h"

#include <QContextMenuEvent>
#include <algorithm>
#include <cmath>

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

// One text per key, equal where QVariant finds the keys equal: numbers by value, other values by type.
std::string KeyText(const RecordKey& AKey) {
  QString text;
  for (const QVariant& value : AKey) {
    if (!text.isEmpty()) text += QChar(0x1F);
    switch (value.metaType().id()) {
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::Long:
      case QMetaType::ULong:
        text += 'n' + value.toString();
        break;
      case QMetaType::Double:
      case QMetaType::Float: {
        const double number = value.toDouble();
        if (number == std::trunc(number) && std::fabs(number) < 9.0e15)
          text += 'n' + QString::number(static_cast<qlonglong>(number));
        else
          text += 'n' + QString::number(number, 'g', 17);
        break;
      }
      default:
        text += QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "") + ':' +
                value.toString();
    }
  }
  return text.toStdString();
}

}  // namespace

GridView::GridView(QWidget* AParent) : QTreeView(AParent) {
  setUniformRowHeights(true);
}

void GridView::setModel(QAbstractItemModel* AModel) {
  if (model()) model()->disconnect(this);
  QTreeView::setModel(AModel);
  ForgetRecords();
  if (!AModel) return;
  const auto forget = [this] { ForgetRecords(); };
  connect(AModel, &QAbstractItemModel::rowsInserted, this, forget);
  connect(AModel, &QAbstractItemModel::rowsRemoved, this, forget);
  connect(AModel, &QAbstractItemModel::rowsMoved, this, forget);
  connect(AModel, &QAbstractItemModel::modelReset, this, forget);
  connect(AModel, &QAbstractItemModel::layoutChanged, this, forget);
  connect(AModel, &QAbstractItemModel::dataChanged, this, forget);
}

void GridView::SetKeyColumns(std::vector<int> AColumns) {
  FKeyColumns = std::move(AColumns);
  ForgetRecords();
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
  if (FRecordsByKey.empty())
    for (const QModelIndex& record : Records()) FRecordsByKey.emplace(KeyText(KeyOf(record)), record);
  const auto found = FRecordsByKey.find(KeyText(AKey));
  return found == FRecordsByKey.end() ? QModelIndex() : found->second;
}

bool GridView::IsSelected(const RecordKey& AKey) const {
  return FSelectedKeys.count(KeyText(AKey)) != 0;
}

void GridView::SetSelected(const RecordKey& AKey, bool ASelected) {
  std::string text = KeyText(AKey);
  if (ASelected == (FSelectedKeys.count(text) != 0)) return;
  if (!ASelected) {
    FSelectedKeys.erase(text);
    FSelected.erase(std::find_if(FSelected.begin(), FSelected.end(),
                                 [&text](const RecordKey& key) { return KeyText(key) == text; }));
  } else {
    if (!FMultiSelect) {
      FSelected.clear();
      FSelectedKeys.clear();
    }
    FSelected.push_back(AKey);
    FSelectedKeys.insert(std::move(text));
  }
  Changed();
}

void GridView::SelectAllRecords() {
  if (!FMultiSelect) return;
  for (const QModelIndex& record : Records()) {
    RecordKey key = KeyOf(record);
    if (FSelectedKeys.insert(KeyText(key)).second) FSelected.push_back(std::move(key));
  }
  Changed();
}

void GridView::ClearRecordSelection() {
  FSelected.clear();
  FSelectedKeys.clear();
  Changed();
}

void GridView::InvertRecordSelection() {
  if (!FMultiSelect) return;
  std::unordered_set<std::string> unselected;
  for (const QModelIndex& record : Records()) {
    RecordKey key = KeyOf(record);
    std::string text = KeyText(key);
    if (FSelectedKeys.erase(text) != 0)
      unselected.insert(std::move(text));
    else if (unselected.count(text) == 0) {
      FSelected.push_back(std::move(key));
      FSelectedKeys.insert(std::move(text));
    }
  }
  std::erase_if(FSelected,
                [&unselected](const RecordKey& key) { return unselected.count(KeyText(key)) != 0; });
  Changed();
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
