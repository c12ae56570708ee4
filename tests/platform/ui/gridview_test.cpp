#include "platform.ui.gridview.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>

#include "ui_test_app.h"

namespace {

using platform::ui::GridView;
using platform::ui::RecordKey;

// G1 { A(1), G2 (collapsed) { B(2), C(3) } }, D(4): a group with a record and a nested collapsed group.
class GridViewTest : public testing::Test {
protected:
  static void SetUpTestSuite() { UiTestApplication(); }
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
    view.collapseAll();
  }
  static QList<QStandardItem*> Record(int AKey, const char* AName) {
    auto* key = new QStandardItem;
    key->setData(AKey, Qt::EditRole);
    return {key, new QStandardItem(AName)};
  }
  static RecordKey Key(int AKey) { return RecordKey{AKey}; }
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
  for (const QModelIndex& record : view.Records()) keys.push_back(view.KeyOf(record).value(0).toInt());
  EXPECT_EQ(keys, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(GridView::IsGroupRow(model.index(0, 0)));
  EXPECT_FALSE(GridView::IsGroupRow(model.index(1, 0)));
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
  model.sort(0, Qt::DescendingOrder);
  EXPECT_EQ(Selected(), (std::vector<int>{3, 4}));
  EXPECT_TRUE(view.IsSelected(Key(3)));
  EXPECT_FALSE(view.IsSelected(Key(2)));
}

TEST_F(GridViewTest, AllClearAndInvertActOnEveryRecord) {
  view.SetSelected(Key(2), true);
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
  view.ApplyToGroup(g1, 2);
  EXPECT_EQ(Selected(), (std::vector<int>{4, 1, 3}));
  EXPECT_TRUE(view.isExpanded(g2->index()));
  view.ApplyToGroup(g2->index(), 0);
  EXPECT_EQ(Selected(), (std::vector<int>{4, 1, 3, 2}));
  view.ApplyToGroup(g1, 1);
  EXPECT_EQ(Selected(), (std::vector<int>{4}));
}

TEST_F(GridViewTest, SingleSelectKeepsOneRecordAndIgnoresAllAndInvert) {
  view.SetMultiSelect(false);
  view.SetSelected(Key(1), true);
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

}  // namespace
