#include "qevvcl.devexpress.gridhelpers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QStandardItemModel>

#include "qt_test_app.h"

namespace {

// G1 { A(1), G2 (collapsed) { B(2), C(3) } }, D(4).
class GridHelpersTest : public testing::Test {
protected:
  static void SetUpTestSuite() { TestApplication(); }
  void SetUp() override {
    InitializeGridHelpers();
    model.setHorizontalHeaderLabels({"Kulcs", "Név"});
    model.setHeaderData(1, Qt::Horizontal, "PARTNER_NEV", Qt::UserRole);
    auto* g1 = new QStandardItem("G1");
    g1->appendRow(Record(1, "A"));
    g2 = new QStandardItem("G2");
    g2->appendRow(Record(2, "B"));
    g2->appendRow(Record(3, nullptr));
    g1->appendRow({g2, new QStandardItem});
    model.appendRow({g1, new QStandardItem});
    model.appendRow(Record(4, "D"));
    view.setModel(&model);
    view.collapseAll();
  }
  void TearDown() override { FinalizeGridHelpers(); }
  static QList<QStandardItem*> Record(int AKey, const char* AName) {
    auto* key = new QStandardItem;
    key->setData(AKey, Qt::EditRole);
    return {key, AName ? new QStandardItem(AName) : new QStandardItem};
  }
  std::vector<int> Selected() const {
    std::vector<int> keys;
    for (const auto& key : view.SelectedKeys()) keys.push_back(key.value(0).toInt());
    return keys;
  }
  QAction* Item(const char* AName) const { return view.PopupMenu()->findChild<QAction*>(AName); }
  QStringList ItemNames() const {
    QStringList names;
    for (QAction* item : view.PopupMenu()->actions()) names << item->objectName();
    return names;
  }

  QStandardItemModel model;
  TqevTableView view;
  QStandardItem* g2 = nullptr;
};

TEST_F(GridHelpersTest, MultiSelectBringsItsOwnMenuAndTakesItAway) {
  TqevTableViewSelectionHelper::ActivateMultiSelect(&view);
  ASSERT_NE(view.PopupMenu(), nullptr);
  EXPECT_EQ(view.PopupMenu()->objectName(), "pm_MULTISELECT");
  EXPECT_EQ(ItemNames(), (QStringList{"mi_MS_SELECTALL", "mi_MS_UNSELECTALL", "mi_MS_INVERTSELECT"}));
  EXPECT_EQ(Item("mi_MS_SELECTALL")->text(), "Összes sort kijelöli");
  EXPECT_EQ(Item("mi_MS_UNSELECTALL")->text(), "Összes kijelölést visszavonja");
  EXPECT_EQ(Item("mi_MS_INVERTSELECT")->data().toInt(), 2);
  EXPECT_TRUE(view.MultiSelect());
  const auto definition = TqevTableViewSelectionHelper::DefinitionOf(&view);
  EXPECT_TRUE(definition.Indicator);
  EXPECT_EQ(definition.MultiSelectMode, msmPersistent);
  EXPECT_EQ(definition.CheckBoxPosition, cbpIndicator);
  EXPECT_EQ(definition.CheckBoxVisiblity, CheckBoxVisibilityBit(cbvDataRow));
  TqevTableViewSelectionHelper::DeActivateMultiSelect(
      &view, TqevMultiSelectDefinition::Create(false, msmStandard, cbpFirstColumn, 0));
  EXPECT_EQ(view.PopupMenu(), nullptr);
  EXPECT_FALSE(view.MultiSelect());
  EXPECT_FALSE(TqevTableViewSelectionHelper::DefinitionOf(&view).Indicator);
}

TEST_F(GridHelpersTest, AViewsOwnMenuGetsFourItemsAndLosesExactlyThose) {
  QMenu own;
  own.addAction("Saját")->setObjectName("mi_OWN");
  view.SetPopupMenu(&own);
  TqevTableViewSelectionHelper::ActivateMultiSelect(&view);
  EXPECT_EQ(ItemNames(), (QStringList{"mi_OWN", "mi_MS_SEPARATOR", "mi_MS_SELECTALL", "mi_MS_UNSELECTALL",
                                      "mi_MS_INVERTSELECT"}));
  TqevTableViewSelectionHelper::DeActivateMultiSelect(&view, {});
  EXPECT_EQ(view.PopupMenu(), &own);
  EXPECT_EQ(ItemNames(), QStringList{"mi_OWN"});
}

TEST_F(GridHelpersTest, InvertWithAGroupFocusedTogglesThatGroupOnly) {
  TqevTableViewSelectionHelper::ActivateMultiSelect(&view);
  view.SetSelected({2}, true);
  view.SetSelected({4}, true);
  view.setCurrentIndex(model.index(0, 0));
  Item("mi_MS_INVERTSELECT")->trigger();
  EXPECT_EQ(Selected(), (std::vector<int>{4, 1, 3}));
  EXPECT_TRUE(view.isExpanded(g2->index()));
  view.setCurrentIndex(model.index(1, 0));  // a record: the commands act on the whole view
  Item("mi_MS_SELECTALL")->trigger();
  EXPECT_EQ(Selected(), (std::vector<int>{4, 1, 3, 2}));
  Item("mi_MS_UNSELECTALL")->trigger();
  EXPECT_FALSE(TqevTableViewSelectionHelper::HasSelection(&view));
  TqevTableViewSelectionHelper::DeActivateMultiSelect(&view, {});
}

TEST_F(GridHelpersTest, SelectByKeysSelectsOnMultiSelectAndTogglesOnSingleSelect) {
  TqevTableViewSelectionHelper::ActivateMultiSelect(&view);
  TqevTableViewSelectionHelper::Select(&view, QVariantList{3, 9, 1, 3});
  EXPECT_EQ(Selected(), (std::vector<int>{3, 1}));
  TqevTableViewSelectionHelper::Select(&view, QVariantList{});
  EXPECT_EQ(Selected(), (std::vector<int>{3, 1}));
  TqevTableViewSelectionHelper::DeActivateMultiSelect(&view, {});
  TqevTableViewSelectionHelper::Select(&view, QVariantList{4, 1});  // single-select: the first key only
  EXPECT_EQ(Selected(), (std::vector<int>{4}));
  TqevTableViewSelectionHelper::Select(&view, QVariant(2));
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  EXPECT_EQ(view.currentIndex().data(Qt::EditRole).toInt(), 2);
}

TEST_F(GridHelpersTest, SelectedRowValuesComeByFieldNameInSelectionOrder) {
  TqevTableViewSelectionHelper::ActivateMultiSelect(&view);
  TqevTableViewSelectionHelper::Select(&view, QVariantList{4, 3});
  const int column = TqevTableViewSelectionHelper::FindColumnByFieldName(&view, "partner_nev");
  EXPECT_EQ(column, 1);
  EXPECT_EQ(TqevTableViewSelectionHelper::FindColumnByFieldName(&view, "kulcs"), 0);
  EXPECT_EQ(TqevTableViewSelectionHelper::FindColumnByFieldName(&view, "nincs"), -1);
  EXPECT_EQ(TqevTableViewSelectionHelper::GetSelectedRowValue(&view, column, 0).toString(), "D");
  EXPECT_FALSE(TqevTableViewSelectionHelper::GetSelectedRowValue(&view, column, 1).isValid());  // Null
  EXPECT_FALSE(TqevTableViewSelectionHelper::GetSelectedRowValue(&view, -1, 0).isValid());
  EXPECT_FALSE(TqevTableViewSelectionHelper::GetSelectedRowValue(nullptr, column, 0).isValid());
  view.setCurrentIndex(view.FindRecord({3}));
  EXPECT_TRUE(TcxGridValueHelper::Isnull(&view, 1));
  EXPECT_EQ(TcxGridValueHelper::Value(&view, 0).toInt(), 3);
  TqevTableViewSelectionHelper::DeActivateMultiSelect(&view, {});
}

TEST_F(GridHelpersTest, AnEmptyCellIsHatchedGreyOverItsBackground) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    TqevTableViewDrawHelper::DrawEmptyCell(painter, QRect(0, 0, 16, 16), Qt::white);
  }
  int grey = 0, white = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const QRgb pixel = image.pixel(x, y);
      grey += pixel == qRgb(0x80, 0x80, 0x80);
      white += pixel == qRgb(0xFF, 0xFF, 0xFF);
    }
  EXPECT_GT(grey, 0);
  EXPECT_GT(white, grey);
  EXPECT_EQ(grey + white, 256);
}

}  // namespace
