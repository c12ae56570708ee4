/*
 * A tree view that treats rows with children as groups and the rows under them as records, and
 * keeps its own selection as a list of record keys instead of Qt's selection model. Each key is
 * the EditRole values of the key columns, and KeyText turns it into one string for the hash set
 * and the lookup map. Mouse clicks, the space bar and the check boxes all go through SetSelected,
 * SelectAllRecords, ClearRecordSelection or ApplyToGroup, and each of these ends in Changed to
 * repaint. GridIndicator is an optional left margin widget that is placed by updateGeometries; it
 * paints the row check boxes or the current-row arrow and forwards its clicks to the view.
 */
#include "platform.ui.gridview.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// Walks depth-first in model order: a row with children is descended into and is not itself added,
// and each leaf is added as its column-0 index, whether or not its group is expanded.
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
  // For example, the key {3, "ab"} becomes "n3", the 0x1F separator, then the type name, a colon
  // and ab.
  QString text;
  for (const QVariant& value : AKey) {
    if (!text.isEmpty()) text += QChar(0x1F);
    switch (value.metaType().id()) {
      // All integer types share the prefix "n", so int 3 and qlonglong 3 give the same text.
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
        // A whole double below 9e15 (under 2^53, so the cast is exact) is written as an integer,
        // so 3.0 matches int 3 as "n3". NaN and infinities fail this test and take the 17-digit
        // form.
        if (number == std::trunc(number) && std::fabs(number) < 9.0e15)
          text += 'n' + QString::number(static_cast<qlonglong>(number));
        else
          text += 'n' + QString::number(number, 'g', 17);
        break;
      }
      default:
        // Other types are prefixed with their type name, so the string "3" never matches the
        // number 3.
        text += QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "") + ':' +
                value.toString();
    }
  }
  return text.toStdString();
}

// The indicator's width in pixels; CheckBoxRect and updateGeometries use the same value.
constexpr int kIndicatorWidth = 20;
// The gap between the cell's left edge and the box, and also between the box and the shifted cell
// content.
constexpr int kCheckBoxMargin = 3;

QSize CheckBoxSize(const QWidget* AWidget) {
  const QStyle* style = AWidget->style();
  return {style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, AWidget),
          style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, AWidget)};
}

QRect CenteredBox(const QRect& ACell, const QSize& ABox) {
  // Integer halving: a 20-pixel cell with a 13-pixel box starts the box 3 pixels in.
  return {ACell.left() + (ACell.width() - ABox.width()) / 2,
          ACell.top() + (ACell.height() - ABox.height()) / 2, ABox.width(), ABox.height()};
}

void PaintCheckBox(QPainter& APainter, const QWidget* AWidget, const QRect& ABox, Qt::CheckState AState) {
  QStyleOptionButton option;
  option.initFrom(AWidget);
  option.rect = ABox;
  // Maps the tri-state to style states, so a partly selected group draws the style's no-change
  // mark.
  option.state |= AState == Qt::Checked            ? QStyle::State_On
                  : AState == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                   : QStyle::State_Off;
  AWidget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &APainter, AWidget);
}

// Paints the first column's check boxes left of the cell's own content.
class GridCheckDelegate : public QStyledItemDelegate {
public:
  explicit GridCheckDelegate(GridView* AView) : QStyledItemDelegate(AView), FView(AView) {}
  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
             const QModelIndex& AIndex) const override {
    const QRect box = FView->CheckBoxRect(AIndex);
    // Cells without a box, and cells outside the first shown column, paint as usual.
    if (box.isEmpty() || AIndex.column() != FirstColumn())
      return QStyledItemDelegate::paint(APainter, AOption, AIndex);
    QStyleOptionViewItem option = AOption;
    // Narrows the content rect so the text starts past the box and its margin; the box is then
    // drawn into the space that is left.
    option.rect.setLeft(box.right() + 1 + kCheckBoxMargin);
    QStyledItemDelegate::paint(APainter, option, AIndex);
    PaintCheckBox(*APainter, FView, box, FView->RowCheckState(AIndex));
  }

private:
  // The logical index of the column that is shown first, so the box follows the column when
  // headers are dragged.
  int FirstColumn() const { return FView->header()->logicalIndex(0); }
  GridView* FView;
};

}  // namespace

// The row indicator in the view's left margin: a box per row (and one above them) or the focus mark.
class GridIndicator : public QWidget {
public:
  explicit GridIndicator(GridView* AView) : QWidget(AView), FView(AView) { setObjectName("GridIndicator"); }

  // The indicator starts at the header's top, so the distance down to the viewport is the header
  // height; both geometries are in the view's coordinates.
  int HeaderHeight() const { return FView->viewport()->geometry().top() - geometry().top(); }
  QModelIndex RowAt(int AY) const {
    // Shifts the indicator's y into viewport coordinates and picks the row there, whatever its
    // column.
    const QModelIndex row = FView->indexAt(QPoint(0, AY - HeaderHeight()));
    return row.isValid() ? row.siblingAtColumn(0) : row;
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.setPen(palette().mid().color());
    painter.drawLine(width() - 1, 0, width() - 1, height());
    const int top = HeaderHeight();
    if (top > 0) painter.drawLine(0, top - 1, width(), top - 1);
    const GridSelectionLook& look = FView->SelectionLook();
    if (look.HeaderCheckBox && look.CheckBoxesInIndicator && top > 0)
      PaintCheckBox(painter, this, CenteredBox(QRect(0, 0, width(), top), CheckBoxSize(this)),
                    FView->AllCheckState());
    const QModelIndex current = FView->currentIndex().siblingAtColumn(0);
    // The clip keeps rows that are partly scrolled above the viewport from painting over the
    // header strip.
    painter.setClipRect(QRect(0, top, width(), height() - top));
    // Starts at the first visible row and follows indexBelow, which skips the children of
    // collapsed groups, until a row starts below the widget.
    for (QModelIndex row = RowAt(top); row.isValid(); row = FView->indexBelow(row)) {
      const QRect cell = FView->visualRect(row).translated(0, top);
      if (cell.top() > height()) break;
      const QRect line(0, cell.top(), width(), cell.height());
      painter.setPen(palette().mid().color());
      painter.drawLine(line.bottomLeft(), line.bottomRight());
      const QRect box = FView->CheckBoxRect(row);
      if (!box.isEmpty())
        PaintCheckBox(painter, this, box, FView->RowCheckState(row));
      else if (row == current) {
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = CenteredBox(line, QSize(8, 8));
        style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &arrow, &painter, this);
      }
    }
  }
  void mousePressEvent(QMouseEvent* AEvent) override {
    const QPoint at = AEvent->position().toPoint();
    const GridSelectionLook& look = FView->SelectionLook();
    // A press in the header strip toggles all records only when the header box is shown; otherwise
    // it does nothing.
    if (at.y() < HeaderHeight()) {
      if (look.HeaderCheckBox && look.CheckBoxesInIndicator) FView->ToggleAllCheck();
      return;
    }
    const QModelIndex row = RowAt(at.y());
    if (!row.isValid()) return;
    FView->setCurrentIndex(row);
    // Any press in a row that has a box toggles it, not only a press inside the box itself.
    if (FView->CheckBoxRect(row).isValid()) FView->ToggleRowCheck(row);
  }

private:
  GridView* FView;
};

GridView::GridView(QWidget* AParent) : QTreeView(AParent) {
  setUniformRowHeights(true);
  // The records' selection is ours, kept by key; Qt's own would be lost by sorting and regrouping.
  setSelectionMode(QAbstractItemView::NoSelection);
  // Row behaviour still applies to the current index and keyboard moves, though nothing is
  // selected through Qt.
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setItemDelegate(new GridCheckDelegate(this));
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void GridView::SetSelectionLook(const GridSelectionLook& ALook) {
  FLook = ALook;
  // The indicator is created on first use and is only hidden afterwards, never deleted.
  if (FLook.Indicator && !FIndicator) FIndicator = new GridIndicator(this);
  if (FIndicator) FIndicator->setVisible(FLook.Indicator);
  // Relayout reserves or drops the left margin for the indicator.
  updateGeometries();
  Changed();
}

int GridView::IndicatorWidth() const {
  return FLook.Indicator ? kIndicatorWidth : 0;
}

bool GridView::ShowsCheckBox(const QModelIndex& ARow) const {
  // Check boxes appear only in multi-select. Boxes meant for the indicator are not shown at all
  // while the indicator is hidden.
  if (!FMultiSelect || !ARow.isValid()) return false;
  if (FLook.CheckBoxesInIndicator && !FLook.Indicator) return false;
  return IsGroupRow(ARow) ? FLook.GroupRowCheckBoxes : FLook.DataRowCheckBoxes;
}

QRect GridView::CheckBoxRect(const QModelIndex& ARow) const {
  if (!ShowsCheckBox(ARow)) return {};
  if (FLook.CheckBoxesInIndicator) {
    // In the indicator the box takes the row's viewport top plus the header height, and is centred
    // in the 20-pixel strip.
    const QRect cell = visualRect(ARow.siblingAtColumn(0));
    const int top = FIndicator ? static_cast<GridIndicator*>(FIndicator)->HeaderHeight() : 0;
    return CenteredBox(QRect(0, cell.top() + top, kIndicatorWidth, cell.height()), CheckBoxSize(this));
  }
  // In the first shown column the box sits at the left after the margin and is centred vertically.
  const QRect cell = visualRect(ARow.siblingAtColumn(header()->logicalIndex(0)));
  const QSize box = CheckBoxSize(this);
  return {cell.left() + kCheckBoxMargin, cell.top() + (cell.height() - box.height()) / 2, box.width(),
          box.height()};
}

Qt::CheckState GridView::RowCheckState(const QModelIndex& ARow) const {
  if (!IsGroupRow(ARow)) return IsSelected(KeyOf(ARow.siblingAtColumn(0))) ? Qt::Checked : Qt::Unchecked;
  std::size_t selected = 0;
  // Counts the selected records under the group; an empty group gives 0 and so Unchecked. For
  // example, 2 of 3 selected gives PartiallyChecked.
  const std::vector<QModelIndex> records = Records(ARow);
  for (const QModelIndex& record : records) selected += IsSelected(KeyOf(record)) ? 1 : 0;
  return selected == 0 ? Qt::Unchecked : selected == records.size() ? Qt::Checked : Qt::PartiallyChecked;
}

Qt::CheckState GridView::AllCheckState() const {
  // Selected keys with no record in the model do not count against Checked; with no records at
  // all, any selection reads as Checked.
  if (FSelected.empty()) return Qt::Unchecked;
  const std::vector<QModelIndex> records = Records();
  for (const QModelIndex& record : records)
    if (!IsSelected(KeyOf(record))) return Qt::PartiallyChecked;
  return Qt::Checked;
}

void GridView::ToggleRowCheck(const QModelIndex& ARow) {
  if (IsGroupRow(ARow))
    ApplyToGroup(ARow, RowCheckState(ARow) == Qt::Checked ? 1 : 0);
  else
    ToggleSelected(KeyOf(ARow.siblingAtColumn(0)));
}

void GridView::ToggleAllCheck() {
  if (AllCheckState() == Qt::Checked)
    ClearRecordSelection();
  else
    SelectAllRecords();
}

void GridView::ClickRecord(const QModelIndex& ARecord, Qt::KeyboardModifiers AModifiers) {
  const RecordKey key = KeyOf(ARecord.siblingAtColumn(0));
  // A persistent look or Ctrl toggles only this record and leaves the others selected. A plain
  // click in multi-select clears everything first, so only this record is left selected.
  if (FMultiSelect && (FLook.Persistent || (AModifiers & Qt::ControlModifier))) {
    ToggleSelected(key);
    return;
  }
  if (FMultiSelect) ClearRecordSelection();
  SetSelected(key, true);
}

void GridView::drawRow(QPainter* APainter, const QStyleOptionViewItem& AOption,
                       const QModelIndex& AIndex) const {
  QStyleOptionViewItem option = AOption;
  // Because Qt selects nothing, the selected look is set from the key set here; group rows are
  // never drawn as selected.
  if (!IsGroupRow(AIndex) && IsSelected(KeyOf(AIndex.siblingAtColumn(0))))
    option.state |= QStyle::State_Selected;
  else
    option.state &= ~QStyle::State_Selected;
  QTreeView::drawRow(APainter, option, AIndex);
}

void GridView::updateGeometries() {
  // The flag stops the calls below from re-entering this layout while it runs.
  if (FLayingOut) return;
  FLayingOut = true;
  QTreeView::updateGeometries();
  if (FLook.Indicator) {
    // The tree keeps the header's height as the top margin; the indicator takes a left one beside it.
    const int top = viewportMargins().top();
    // Keeps the top margin and adds the indicator's width on the left.
    setViewportMargins(kIndicatorWidth, top, 0, 0);
    const QRect area = viewport()->geometry();
    // The header starts at the viewport's left, so it does not cover the indicator's corner.
    if (!header()->isHidden()) header()->setGeometry(area.left(), area.top() - top, area.width(), top);
    // The indicator spans the header strip and the whole viewport height.
    FIndicator->setGeometry(area.left() - kIndicatorWidth, area.top() - top, kIndicatorWidth,
                            area.height() + top);
    // The tree measured the columns against the wider viewport.
    horizontalScrollBar()->setRange(0, std::max(0, header()->length() - area.width()));
    // For example, headers 800 pixels long in a 600-pixel viewport give a range of 0 to 200.
    horizontalScrollBar()->setPageStep(area.width());
  }
  FLayingOut = false;
}

void GridView::mousePressEvent(QMouseEvent* AEvent) {
  const QModelIndex cell = indexAt(AEvent->position().toPoint());
  const QModelIndex row = cell.isValid() ? cell.siblingAtColumn(0) : cell;
  // A press on a first-column box toggles it and is not passed to the tree, so it neither selects
  // nor expands. Presses in the indicator arrive through GridIndicator instead.
  if (row.isValid() && !FLook.CheckBoxesInIndicator &&
      CheckBoxRect(row).contains(AEvent->position().toPoint())) {
    setCurrentIndex(cell);
    ToggleRowCheck(row);
    return;
  }
  QTreeView::mousePressEvent(AEvent);
  // Presses on group rows are left to the tree. Only a left press on a record changes the
  // selection.
  if (row.isValid() && !IsGroupRow(row) && AEvent->button() == Qt::LeftButton)
    ClickRecord(row, AEvent->modifiers());
}

void GridView::keyPressEvent(QKeyEvent* AEvent) {
  const QModelIndex row = currentIndex().isValid() ? currentIndex().siblingAtColumn(0) : QModelIndex();
  if (AEvent->key() == Qt::Key_Space && row.isValid()) {
    if (IsGroupRow(row))
      ToggleRowCheck(row);
    else
      ClickRecord(row, FMultiSelect ? Qt::ControlModifier : Qt::NoModifier);
    return;
  }
  QTreeView::keyPressEvent(AEvent);
}

void GridView::scrollContentsBy(int ADx, int ADy) {
  QTreeView::scrollContentsBy(ADx, ADy);
  // The indicator paints rows from the view's positions, so it must repaint whenever the view
  // scrolls.
  if (FIndicator) FIndicator->update();
}

void GridView::setModel(QAbstractItemModel* AModel) {
  // Drops every connection from the old model to this view before switching.
  if (model()) model()->disconnect(this);
  QTreeView::setModel(AModel);
  ForgetRecords();
  if (!AModel) return;
  // Any change to rows or data empties the key map, so FindRecord rebuilds it. The selected keys
  // are kept.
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
  // The map was keyed by the old columns and has to be built again.
  ForgetRecords();
}

void GridView::SetMultiSelect(bool AValue) {
  FMultiSelect = AValue;
  ClearRecordSelection();
}

bool GridView::IsGroupRow(const QModelIndex& ARow) {
  // Children hang off column 0, so a row of any column is tested through its column-0 sibling; an
  // invalid index is not a group.
  return ARow.isValid() && ARow.model()->hasChildren(ARow.siblingAtColumn(0));
}

std::vector<QModelIndex> GridView::Records(const QModelIndex& AParent) const {
  std::vector<QModelIndex> records;
  // A parent given in any column is moved to column 0 so that its children are found.
  if (model()) CollectRecords(*model(), AParent.isValid() ? AParent.siblingAtColumn(0) : AParent, records);
  return records;
}

RecordKey GridView::KeyOf(const QModelIndex& ARow) const {
  RecordKey key;
  if (!ARow.isValid()) return key;
  // Values come in FKeyColumns order, column 0 alone by default; an invalid row gives an empty
  // key.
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
  // No change means no repaint. FSelected keeps the order of selection, and FSelectedKeys is the
  // hash set of the same keys; both must always hold the same set.
  if (ASelected == (FSelectedKeys.count(text) != 0)) return;
  if (!ASelected) {
    FSelectedKeys.erase(text);
    // The key is in the set, so the matching entry in FSelected exists.
    FSelected.erase(std::find_if(FSelected.begin(), FSelected.end(),
                                 [&text](const RecordKey& key) { return KeyText(key) == text; }));
  } else {
    // Single select replaces the previous key instead of adding to it.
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
    // New keys are appended after the ones already selected, in model order; records whose keys
    // are already selected are skipped.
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
    // A key that was selected is dropped and remembered, so a later record with the same key is
    // not selected again. For example, {A} with records A and B becomes {B}. Keys with no record
    // stay selected.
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
    // Opens each ancestor so that every affected record gets a visible row.
    for (QModelIndex parent = record.parent(); parent.isValid(); parent = parent.parent()) expand(parent);
    const RecordKey key = KeyOf(record);
    // Any command other than 0 or 1 inverts. Each record goes through SetSelected, which repaints
    // once per changed record.
    SetSelected(key, ACommand == 0 ? true : ACommand == 1 ? false : !IsSelected(key));
  }
}

void GridView::contextMenuEvent(QContextMenuEvent* AEvent) {
  // QPointer reads as null once the menu is destroyed, and the tree's own handling then applies.
  if (!FPopupMenu) return QTreeView::contextMenuEvent(AEvent);
  FPopupMenu->popup(AEvent->globalPos());
}

void GridView::Changed() {
  // Both the viewport and the indicator paint check states, so both are refreshed together.
  viewport()->update();
  if (FIndicator) FIndicator->update();
}

}  // namespace platform::ui
