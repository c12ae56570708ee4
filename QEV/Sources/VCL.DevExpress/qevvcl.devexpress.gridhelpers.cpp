/*
 * Switches grid views between single and multi-row selection, adds the three pop-up commands that
 * select all, clear or invert, and selects, reads and draws rows. A global state, made by
 * InitializeGridHelpers and freed by FinalizeGridHelpers, records each view's last selection
 * settings and which menu serves which view. Helpers that go through State throw before that state
 * exists, while the menu click handler just does nothing. Selecting by key values, centring the
 * focused row and copying selected cells into typed values all work through the view's record
 * keys.
 */
#include "qevvcl.devexpress.gridhelpers.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <map>
#include <memory>

#include "platform.text.casing.h"
#include "platform.ui.datasetmodel.h"

namespace {

// A menu created here gets this name, so switching off can tell it from a menu the view already
// had.
constexpr const char* kMenuName = "pm_MULTISELECT";
// Index 0 names the separator put before the items in a menu the view already had. IsHelperItem
// matches these names in any case, so only these items are removed later.
constexpr const char* kItemNames[] = {"mi_MS_SEPARATOR", "mi_MS_SELECTALL", "mi_MS_UNSELECTALL",
                                      "mi_MS_INVERTSELECT"};

struct TGridHelperState {
  std::map<QMenu*, TqevTableView*> MenuViews;
  std::map<const TqevTableView*, TqevMultiSelectDefinition> Definitions;
};
// MenuViews lets a clicked item find its view through its menu. Definitions keeps the settings
// last passed for each view.
std::unique_ptr<TGridHelperState> gState;

TGridHelperState& State() {
  if (!gState) throw EQEVGridHelperException("The grid helpers are not initialised");
  return *gState;
}

bool IsHelperItem(const QAction* AItem) {
  for (const char* name : kItemNames)
    if (platform::text::SameText(AItem->objectName().toStdString(), name)) return true;
  return false;
}

// The tag, stored as the action's data, picks the command in MultiSelectItemClick: 1 clears, 2
// inverts, and anything else selects all.
QAction* AddItem(QMenu* AMenu, const char* AName, const char* ACaption, int ATag) {
  QAction* item = AMenu->addAction(QString::fromUtf8(ACaption));
  item->setObjectName(AName);
  item->setData(ATag);
  QObject::connect(item, &QAction::triggered,
                   [item] { TqevTableViewSelectionHelper::MultiSelectItemClick(item); });
  return item;
}

}  // namespace

void InitializeGridHelpers() {
  // Replaces any earlier state, which drops its menu and definition maps.
  gState = std::make_unique<TGridHelperState>();
}

void FinalizeGridHelpers() {
  gState.reset();
}

void TqevTableViewSelectionHelper::ActivateMultiSelect(TqevTableView* ATableView) {
  ActivateMultiSelect(ATableView, TqevMultiSelectDefinition{});
}

void TqevTableViewSelectionHelper::ActivateMultiSelect(
    TqevTableView* ATableView, const TqevMultiSelectDefinition& AMultiSelectDefinition) {
  ApplyMultiSelect(ATableView, true, AMultiSelectDefinition);
}

void TqevTableViewSelectionHelper::DeActivateMultiSelect(
    TqevTableView* ATableView, const TqevMultiSelectDefinition& AOldSelectDefinition) {
  ApplyMultiSelect(ATableView, false, AOldSelectDefinition);
}

TqevMultiSelectDefinition TqevTableViewSelectionHelper::DefinitionOf(const TqevTableView* ATableView) {
  const auto found = State().Definitions.find(ATableView);
  return found == State().Definitions.end() ? TqevMultiSelectDefinition{} : found->second;
}

// The definition is stored even when switching off, so DefinitionOf then returns the one handed to
// DeActivateMultiSelect.
void TqevTableViewSelectionHelper::ApplyMultiSelect(TqevTableView* ATableView, bool AOn,
                                                    const TqevMultiSelectDefinition& ADefinition) {
  TGridHelperState& state = State();
  ATableView->SetMultiSelect(AOn);
  state.Definitions[ATableView] = ADefinition;
  platform::ui::GridSelectionLook look;
  look.Indicator = ADefinition.Indicator;
  look.Persistent = ADefinition.MultiSelectMode == msmPersistent;
  look.CheckBoxesInIndicator = ADefinition.CheckBoxPosition == cbpIndicator;
  // Each visibility is one bit: data row 1, group row 2, header 4. For example, CheckBoxVisiblity
  // 5 gives data-row and header check boxes, but none on group rows.
  look.DataRowCheckBoxes = ADefinition.CheckBoxVisiblity & CheckBoxVisibilityBit(cbvDataRow);
  look.GroupRowCheckBoxes = ADefinition.CheckBoxVisiblity & CheckBoxVisibilityBit(cbvGroupRow);
  look.HeaderCheckBox = ADefinition.CheckBoxVisiblity & CheckBoxVisibilityBit(cbvColumnHeader);
  ATableView->SetSelectionLook(look);
  QMenu* menu = ATableView->PopupMenu();
  // Switching off deletes a menu this helper created and detaches it from the view. A menu the
  // view already had keeps its own items and loses only the helper items, including the separator;
  // actions() returns a copy, so removing items inside the loop leaves the iteration intact.
  if (!AOn) {
    if (!menu) return;
    state.MenuViews.erase(menu);
    if (menu->objectName() == kMenuName) {
      ATableView->SetPopupMenu(nullptr);
      delete menu;
      return;
    }
    for (QAction* item : menu->actions())
      if (IsHelperItem(item)) {
        menu->removeAction(item);
        delete item;
      }
    return;
  }
  // The separator is named like a helper item so that switching off removes it too.
  if (menu) {
    menu->addSeparator()->setObjectName(kItemNames[0]);
  } else {
    menu = new QMenu(ATableView);
    menu->setObjectName(kMenuName);
    ATableView->SetPopupMenu(menu);
  }
  AddItem(menu, kItemNames[1], "Összes sort kijelöli", 0);
  AddItem(menu, kItemNames[2], "Összes kijelölést visszavonja", 1);
  AddItem(menu, kItemNames[3], "Kijelölést megfordítja", 2);
  state.MenuViews[menu] = ATableView;
}

// QMenu::addAction parents the new action to the menu, so the item's parent leads back through
// MenuViews to its view.
void TqevTableViewSelectionHelper::MultiSelectItemClick(QAction* AItem) {
  auto* menu = qobject_cast<QMenu*>(AItem->parent());
  if (!menu || !gState) return;
  const auto found = gState->MenuViews.find(menu);
  if (found == gState->MenuViews.end()) return;
  TqevTableView* view = found->second;
  const int tag = AItem->data().toInt();
  const QModelIndex focused = view->currentIndex();
  // On a focused group row, the command covers only that group: tag 1 or 2 passes through
  // unchanged, and any other tag becomes 0.
  if (TqevTableView::IsGroupRow(focused)) {
    view->ApplyToGroup(focused, tag == 1 || tag == 2 ? tag : 0);
    return;
  }
  if (tag == 1)
    ClearSelection(view);
  else if (tag == 2)
    InvertSelection(view);
  else
    SelectAll(view);
}

void TqevTableViewSelectionHelper::SelectAll(TqevTableView* ATableView) {
  ATableView->SelectAllRecords();
}

void TqevTableViewSelectionHelper::ClearSelection(TqevTableView* ATableView) {
  ATableView->ClearRecordSelection();
}

void TqevTableViewSelectionHelper::InvertSelection(TqevTableView* ATableView) {
  ATableView->InvertRecordSelection();
}

// With no focused row, or a focused group row, nothing is selected. The key comes from the row's
// column 0.
void TqevTableViewSelectionHelper::SelectCurrent(TqevTableView* ATableView) {
  const QModelIndex focused = ATableView->currentIndex();
  if (focused.isValid() && !TqevTableView::IsGroupRow(focused))
    ATableView->SetSelected(ATableView->KeyOf(focused.siblingAtColumn(0)), true);
}

bool TqevTableViewSelectionHelper::HasSelection(const TqevTableView* ATableView) {
  return !ATableView->SelectedKeys().empty();
}

// The earlier selection is always cleared first. A single-select view uses only the first entry,
// and it is centred afterwards.
void TqevTableViewSelectionHelper::Select(TqevTableView* ATableView, const QVariantList& ASelectData) {
  if (!ATableView || ASelectData.isEmpty()) return;
  ATableView->ClearRecordSelection();
  const bool multi = ATableView->MultiSelect();
  const qsizetype count = multi ? ASelectData.size() : 1;
  for (qsizetype i = 0; i < count; ++i) {
    const QVariant& data = ASelectData[i];
    const platform::ui::RecordKey key =
        data.metaType().id() == QMetaType::QVariantList ? data.toList() : platform::ui::RecordKey{data};
    const QModelIndex record = ATableView->FindRecord(key);
    if (!record.isValid()) continue;
    ATableView->setCurrentIndex(record);
    // Every query here fetches all rows: a found record is selected with multi-select; a single-select
    // view toggles it, so a key given twice leaves it unselected.
    if (multi)
      ATableView->SetSelected(key, true);
    else
      ATableView->ToggleSelected(key);
  }
  if (!multi) CenterFocusedRecord(ATableView);
}

void TqevTableViewSelectionHelper::Select(TqevTableView* ATableView, const QVariant& ASelectData) {
  Select(ATableView, QVariantList{ASelectData});
}

// Returns without scrolling when any top-level row has children (the view is grouped), or when
// every row fits in the viewport.
void TqevTableViewSelectionHelper::CenterFocusedRecord(TqevTableView* ATableView) {
  const QAbstractItemModel* model = ATableView->model();
  if (!model) return;
  const int records = model->rowCount();
  for (int row = 0; row < records; ++row)
    if (model->hasChildren(model->index(row, 0))) return;  // grouped
  const int rowHeight = ATableView->sizeHintForRow(0);
  // Example: a 300-pixel viewport with 20-pixel rows shows 15 rows, so half is 7, and a focused
  // row 40 is scrolled to put row 33 at the top. A zero row height counts every row as visible,
  // which returns just below.
  const int visible = rowHeight > 0 ? ATableView->viewport()->height() / rowHeight : records;
  if (records <= visible) return;
  // Refocusing after the scroll finds the record by its key, so a dataset model needs key columns.
  if (dynamic_cast<const platform::ui::DataSetModel*>(model) && ATableView->KeyColumns().empty())
    throw EQEVGridHelperException("Tableview \"platform.ui.GridView\" KeyFieldNames is not not set!");
  const QModelIndex focused = ATableView->currentIndex();
  if (!focused.isValid()) return;
  const int half = visible / 2;
  const int top = ATableView->indexAt(QPoint(0, 0)).row();
  if (top + half == focused.row()) return;
  const platform::ui::RecordKey key = ATableView->KeyOf(focused.siblingAtColumn(0));
  ATableView->scrollTo(model->index(std::max(focused.row() - half, 0), 0), QAbstractItemView::PositionAtTop);
  // Moving the top row may move the focus with it; the focused record is found again by its key.
  if (ATableView->KeyOf(ATableView->currentIndex().siblingAtColumn(0)) != key)
    ATableView->setCurrentIndex(ATableView->FindRecord(key));
}

int TqevTableViewSelectionHelper::FindColumnByFieldName(const TqevTableView* ATableView,
                                                        const std::string& AName) {
  const QAbstractItemModel* model = ATableView ? ATableView->model() : nullptr;
  if (!model) return -1;
  for (int column = 0; column < model->columnCount(); ++column) {
    QVariant name = model->headerData(column, Qt::Horizontal, Qt::UserRole);
    if (!name.isValid()) name = model->headerData(column, Qt::Horizontal, Qt::DisplayRole);
    if (platform::text::SameText(name.toString().toStdString(), AName)) return column;
  }
  return -1;
}

// ARow counts selected keys in selection order, not view rows. A key whose record is no longer
// found gives an invalid QVariant.
QVariant TqevTableViewSelectionHelper::GetSelectedRowValue(const TqevTableView* ATableView, int AColumn,
                                                           int ARow) {
  if (!ATableView || AColumn < 0 || ARow < 0 || ARow >= static_cast<int>(ATableView->SelectedKeys().size()))
    return {};
  const QModelIndex record =
      ATableView->FindRecord(ATableView->SelectedKeys()[static_cast<std::size_t>(ARow)]);
  return record.isValid() ? TcxGridValueHelper::Value(record, AColumn) : QVariant();
}

// ARow must be below the count of selected keys; GetSelectedValues passes only such rows.
bool TqevTableViewSelectionHelper::IsSelectedRecord(const TqevTableView* ATableView, int ARow) {
  const QModelIndex record =
      ATableView->FindRecord(ATableView->SelectedKeys()[static_cast<std::size_t>(ARow)]);
  return record.isValid() && !TqevTableView::IsGroupRow(record);
}

// Fields marked NonGridColumnAttribute, and fields whose column is not found, keep their values.
// The others are converted from the cell to the field's type.
void TqevTableViewSelectionHelper::FillRecordFromSelectedRow(const TqevTableView* ATableView, int ARow,
                                                             const platform::rtti::TRttiType* ARecordType,
                                                             void* ARecord) {
  for (const platform::rtti::TRttiField* field : ARecordType->GetFields()) {
    if (platform::rtti::FindAttribute<NonGridColumnAttribute>(field->GetAttributes())) continue;
    const auto* named = platform::rtti::FindAttribute<GridColumnNameAttribute>(field->GetAttributes());
    const int column = FindColumnByFieldName(ATableView, named ? named->Name : field->Name());
    if (column < 0) continue;
    field->SetValue(ARecord, ConvertValue(VariantToValue(GetSelectedRowValue(ATableView, column, ARow)),
                                          field->FieldType()));
  }
}

// The date test comes before the type switch, so a date cell becomes a TDateTime. Listed integer
// types widen to int64, while ULongLong and other unlisted types arrive as strings.
platform::rtti::TValue TqevTableViewSelectionHelper::VariantToValue(const QVariant& AValue) {
  using platform::rtti::TValue;
  if (!AValue.isValid() || AValue.isNull()) return {};
  if (double days = 0; platform::ui::TryDaysOfVariant(AValue, days))
    return TValue::From(platform::types::TDateTime(days));
  switch (AValue.metaType().id()) {
    case QMetaType::Bool:
      return TValue::From<bool>(AValue.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return TValue::From<std::int64_t>(AValue.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double:
      return TValue::From<double>(AValue.toDouble());
    default:
      return TValue::From<std::string>(AValue.toString().toStdString());
  }
}

// The icon width comes from the first image, plus a 1-pixel gap per icon. For example, 3 indexes
// of 16-pixel images reserve 51 pixels: on the left, the text starts 51 pixels in; on the right,
// it ends 53 pixels in and the icons start there.
void TqevTableViewDrawHelper::DrawIconsCell(QPainter& ACanvas, const QStyleOptionViewItem& AViewInfo,
                                            const QList<QPixmap>& AImageList,
                                            const std::vector<int>& AImageIndexes,
                                            TIconPosition AIconPosition) {
  const int count = static_cast<int>(AImageIndexes.size());
  const int width = AImageList.isEmpty() ? 0 : AImageList.front().width();
  const int icons = count * (width + 1);
  QStyleOptionViewItem text = AViewInfo;
  if (AIconPosition == ipLeft)
    text.rect.setLeft(text.rect.left() + icons);
  else
    text.rect.setRight(text.rect.right() - icons - 2);
  const QWidget* widget = AViewInfo.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // The background covers the whole cell first, the text is drawn in the narrowed rectangle, and
  // the icons go on top last.
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &AViewInfo, &ACanvas, widget);
  style->drawControl(QStyle::CE_ItemViewItem, &text, &ACanvas, widget);
  int x = AIconPosition == ipLeft ? AViewInfo.rect.left() : AViewInfo.rect.right() + 1 - icons - 2;
  for (int index : AImageIndexes) {
    if (index >= 0 && index < AImageList.size())
      ACanvas.drawPixmap(x + 1, AViewInfo.rect.top() + 1, AImageList[index]);
    x += width + 1;
  }
}

void TqevTableViewDrawHelper::DrawEmptyCell(QPainter& ACanvas, const QRect& ABounds,
                                            const QColor& ABackground) {
  // save and restore keep the caller's brush and other painter settings unchanged.
  ACanvas.save();
  ACanvas.fillRect(ABounds, ABackground);
  ACanvas.fillRect(ABounds, QBrush(QColor(0x80, 0x80, 0x80), Qt::FDiagPattern));
  ACanvas.restore();
}

// The focused row's cell in column AItem. When nothing is focused, the result is an invalid
// QVariant, which Isnull treats as Null.
QVariant TcxGridValueHelper::Value(const TqevTableView* ATableView, int AItem) {
  if (!ATableView) return {};
  const QModelIndex focused = ATableView->currentIndex();
  return focused.isValid() ? Value(focused, AItem) : QVariant();
}
