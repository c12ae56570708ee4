/*
 * Tests GridView, a tree-style view that keeps its own selection of records, each identified by a
 * RecordKey built from its key columns. The fixture builds groups and leaf records, turns on
 * multi-select and collapses everything. The tests then drive the selection through direct calls,
 * group commands, check boxes in an indicator strip or in the first column, and the mouse and
 * keyboard. They check the order of the selected keys and the painted highlight.
 */
#include "platform.ui.gridview.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTest>

#include "ui_test_app.h"

namespace {

using platform::ui::GridSelectionLook;
using platform::ui::GridView;
using platform::ui::RecordKey;

// G1 { A(1), G2 (collapsed) { B(2), C(3) } }, D(4): a group with a record and a nested collapsed group.
class GridViewTest : public testing::Test {
protected:
  static void SetUpTestSuite() { UiTestApplication(); }
  // Group rows carry an empty second cell, while each record row puts its int key in the first
  // column's EditRole.
  void SetUp() override {
    model.setHorizontalHeaderLabels({"Kulcs", "Név"});
    auto* g1 = new QStandardItem("G1");
    g1->appendRow(Record(1, "A"));
    g2 = new QStandardItem("G2");
    g2->appendRow(Record(2, "B"));
    g2->appendRow(Record(3, "C"));
    g1->appendRow({g2, new QStandardItem});
    model.appendRow({g1, new QStandardItem});
    model.appendRow(Record(4, "D"));
    view.setModel(&model);
    view.SetMultiSelect(true);
    // Everything is collapsed after the model is set, so each test must still reach the records
    // inside collapsed groups.
    view.collapseAll();
  }
  static QList<QStandardItem*> Record(int AKey, const char* AName) {
    auto* key = new QStandardItem;
    key->setData(AKey, Qt::EditRole);
    return {key, new QStandardItem(AName)};
  }
  static RecordKey Key(int AKey) { return RecordKey{AKey}; }
  // SelectedKeys lists keys in the order they were selected; this helper reads the first value of
  // each key as an int.
  std::vector<int> Selected() const {
    std::vector<int> keys;
    for (const RecordKey& key : view.SelectedKeys()) keys.push_back(key.value(0).toInt());
    return keys;
  }

  QStandardItemModel model;
  GridView view;
  QStandardItem* g2 = nullptr;
};

TEST_F(GridViewTest, RecordsAreTheLeavesInOrderCollapsedGroupsIncluded) {
  std::vector<int> keys;
  // Records lists leaves depth-first, including B and C inside the collapsed G2; the group rows G1
  // and G2 are not records.
  for (const QModelIndex& record : view.Records()) keys.push_back(view.KeyOf(record).value(0).toInt());
  EXPECT_EQ(keys, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(GridView::IsGroupRow(model.index(0, 0)));
  EXPECT_FALSE(GridView::IsGroupRow(model.index(1, 0)));
  // FindRecord returns an invalid index when no record has the key.
  EXPECT_FALSE(view.FindRecord(Key(9)).isValid());
  EXPECT_EQ(view.FindRecord(Key(3)).data(Qt::EditRole).toInt(), 3);
}

TEST_F(GridViewTest, TheSelectionKeepsTheOrderOfSelectingAndSurvivesSorting) {
  view.SetSelected(Key(3), true);
  view.SetSelected(Key(1), true);
  view.SetSelected(Key(4), true);
  view.SetSelected(Key(1), true);  // already selected: stays in its place
  EXPECT_EQ(Selected(), (std::vector<int>{3, 1, 4}));
  view.SetSelected(Key(1), false);
  // Sorting the model reorders rows, but the selection is held by key, so the selected keys and
  // their order survive.
  model.sort(0, Qt::DescendingOrder);
  EXPECT_EQ(Selected(), (std::vector<int>{3, 4}));
  EXPECT_TRUE(view.IsSelected(Key(3)));
  EXPECT_FALSE(view.IsSelected(Key(2)));
}

TEST_F(GridViewTest, AllClearAndInvertActOnEveryRecord) {
  view.SetSelected(Key(2), true);
  // Inverting {2} gives the other records in tree order, {1, 3, 4}. SelectAll then appends the
  // missing 2 at the end and leaves the earlier keys in place.
  view.InvertRecordSelection();
  EXPECT_EQ(Selected(), (std::vector<int>{1, 3, 4}));
  view.SelectAllRecords();
  EXPECT_EQ(Selected(), (std::vector<int>{1, 3, 4, 2}));
  view.ClearRecordSelection();
  EXPECT_TRUE(Selected().empty());
}

TEST_F(GridViewTest, AGroupCommandCoversItsNestedCollapsedGroupAndLeavesTheRest) {
  const QModelIndex g1 = model.index(0, 0);
  view.SetSelected(Key(2), true);
  view.SetSelected(Key(4), true);
  // Starting from {2, 4}, this call on G1 drops 2, adds 1 and 3, and keeps 4, which lies outside
  // G1. It also expands the nested G2 that it covered.
  view.ApplyToGroup(g1, 2);
  EXPECT_EQ(Selected(), (std::vector<int>{4, 1, 3}));
  EXPECT_TRUE(view.isExpanded(g2->index()));
  // On G2 the call with 0 adds the missing 2; the later call with 1 on G1 removes all of G1's
  // records and keeps only 4.
  view.ApplyToGroup(g2->index(), 0);
  EXPECT_EQ(Selected(), (std::vector<int>{4, 1, 3, 2}));
  view.ApplyToGroup(g1, 1);
  EXPECT_EQ(Selected(), (std::vector<int>{4}));
}

TEST_F(GridViewTest, SingleSelectKeepsOneRecordAndIgnoresAllAndInvert) {
  view.SetMultiSelect(false);
  view.SetSelected(Key(1), true);
  // In single-select, a second record replaces the first, while select-all and invert change
  // nothing. Switching back to multi-select empties the selection.
  view.SetSelected(Key(3), true);
  EXPECT_EQ(Selected(), (std::vector<int>{3}));
  view.SelectAllRecords();
  view.InvertRecordSelection();
  EXPECT_EQ(Selected(), (std::vector<int>{3}));
  view.SetMultiSelect(true);
  EXPECT_TRUE(Selected().empty());
}

TEST_F(GridViewTest, SeveralKeyColumnsMakeOneKey) {
  view.SetKeyColumns({0, 1});
  EXPECT_EQ(view.KeyOf(view.FindRecord(RecordKey{2, "B"})), (RecordKey{2, "B"}));
  EXPECT_FALSE(view.FindRecord(RecordKey{2, "C"}).isValid());
}

// The look of the default multi-select: a check box per record in the indicator, and one above them.
GridSelectionLook IndicatorBoxes(bool APersistent) {
  GridSelectionLook look;
  look.Indicator = true;
  look.Persistent = APersistent;
  look.CheckBoxesInIndicator = true;
  look.DataRowCheckBoxes = true;
  look.HeaderCheckBox = true;
  return look;
}

TEST_F(GridViewTest, CheckBoxesShowTheSelectionAndClicksOnThemToggleIt) {
  // GroupRowCheckBoxes adds boxes to group rows as well, so ToggleRowCheck can be used on G1.
  GridSelectionLook look = IndicatorBoxes(true);
  look.GroupRowCheckBoxes = true;
  view.SetSelectionLook(look);
  view.resize(300, 200);
  view.expandAll();
  QWidget* indicator = view.findChild<QWidget*>("GridIndicator");
  const QModelIndex g1 = model.index(0, 0);
  const QModelIndex a = view.FindRecord(Key(1));
  ASSERT_FALSE(view.CheckBoxRect(a).isEmpty());
  // The indicator strip is 20 pixels wide, and the viewport starts after the frame plus that
  // width, so the strip sits to the left of the rows.
  EXPECT_EQ(view.IndicatorWidth(), 20);
  EXPECT_EQ(view.viewport()->geometry().left(), view.frameWidth() + 20);
  // A record's box toggles it; a group's selects its records, or clears them when all were selected.
  view.ToggleRowCheck(a);
  EXPECT_EQ(Selected(), std::vector<int>{1});
  // G1 is partly checked because only A of its three records is selected, while G2 has no selected
  // records.
  EXPECT_EQ(view.RowCheckState(g1), Qt::PartiallyChecked);
  EXPECT_EQ(view.RowCheckState(g2->index()), Qt::Unchecked);
  view.ToggleRowCheck(g1);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(view.RowCheckState(g1), Qt::Checked);
  // The all-state is partial because D, outside G1, is still unselected.
  EXPECT_EQ(view.AllCheckState(), Qt::PartiallyChecked);
  view.ToggleRowCheck(g1);
  EXPECT_TRUE(Selected().empty());
  // ToggleAllCheck on an empty selection selects every record, and a second call clears them all.
  view.ToggleAllCheck();
  EXPECT_EQ(view.AllCheckState(), Qt::Checked);
  view.ToggleAllCheck();
  EXPECT_TRUE(Selected().empty());
  // The mouse on the indicator's boxes.
  if (indicator) {
    QTest::mouseClick(indicator, Qt::LeftButton, {}, view.CheckBoxRect(view.FindRecord(Key(4))).center());
    EXPECT_EQ(Selected(), std::vector<int>{4});
    QTest::mouseClick(indicator, Qt::LeftButton, {}, QPoint(10, 2));  // the header's box
    EXPECT_EQ(view.AllCheckState(), Qt::Checked);
  } else {
    ADD_FAILURE() << "no indicator";
  }
  // Without multi-select no row has a box.
  view.SetMultiSelect(false);
  // Without multi-select, CheckBoxRect returns an empty rectangle.
  EXPECT_TRUE(view.CheckBoxRect(a).isEmpty());
}

TEST_F(GridViewTest, ClicksOnRowsFollowTheSelectionMode) {
  view.resize(300, 200);
  view.expandAll();
  // Clicks land at the centre of the record's second column, away from any box in the first
  // column.
  auto click = [this](int AKey, Qt::KeyboardModifiers AModifiers = {}) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, AModifiers,
                      view.visualRect(view.FindRecord(Key(AKey)).siblingAtColumn(1)).center());
  };
  view.SetSelectionLook(IndicatorBoxes(true));  // persistent: every click toggles
  click(4);
  click(1);
  EXPECT_EQ(Selected(), (std::vector<int>{4, 1}));
  click(4);
  EXPECT_EQ(Selected(), std::vector<int>{1});
  view.SetSelectionLook(IndicatorBoxes(false));  // standard: a click replaces, Ctrl toggles
  click(2);
  EXPECT_EQ(Selected(), std::vector<int>{2});
  click(3, Qt::ControlModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 3}));
  QTest::keyClick(&view, Qt::Key_Space);  // the focused record, 3
  EXPECT_EQ(Selected(), std::vector<int>{2});
  // First-column boxes sit left of the cell's text and take the click.
  GridSelectionLook first;
  first.DataRowCheckBoxes = true;
  view.SetSelectionLook(first);
  // With no indicator, the box lies inside the first column's cell.
  const QRect box = view.CheckBoxRect(view.FindRecord(Key(4)));
  ASSERT_FALSE(box.isEmpty());
  EXPECT_TRUE(view.visualRect(view.FindRecord(Key(4))).contains(box));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, box.center());
  // The click on the box adds 4 without replacing 2, even though this look is not persistent.
  EXPECT_EQ(Selected(), (std::vector<int>{2, 4}));
}

TEST_F(GridViewTest, SelectedRecordsArePaintedAsSelected) {
  view.resize(300, 200);
  view.expandAll();
  view.SetSelected(Key(4), true);
  // Grabs the viewport as an image and samples it two pixels in from the right edge of the name
  // cell at mid-height, where the text does not reach.
  const QImage image = view.viewport()->grab().toImage();
  auto colourAt = [&](int AKey) {
    const QRect cell = view.visualRect(view.FindRecord(Key(AKey)).siblingAtColumn(1));
    return image.pixelColor(cell.right() - 2, cell.center().y());
  };
  EXPECT_EQ(colourAt(4), view.palette().color(QPalette::Active, QPalette::Highlight));
  // An unselected record must not be painted in the highlight colour.
  EXPECT_NE(colourAt(1), view.palette().color(QPalette::Active, QPalette::Highlight));
}

}  // namespace
