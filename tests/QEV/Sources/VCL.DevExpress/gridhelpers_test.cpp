/*
 * Tests the grid helpers on TqevTableView: the multi-select popup menu, selecting, inverting and
 * reading records by key in selection order, reading selected rows into registered record types,
 * centring the focused record, and painting icons and empty cells. The fixture builds a two-level
 * model. Column 0 holds an integer key in the edit role, column 1 holds a name with field name
 * PARTNER_NEV, and group rows have no key. SetUp initializes the helpers and TearDown finalizes
 * them, and the tests that activate multi-select deactivate it before they end.
 */
#include "qevvcl.devexpress.gridhelpers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QStandardItemModel>
#include <mutex>

#include "platform.ui.datasetmodel.h"
#include "qt_test_app.h"

namespace {

using platform::rtti::Attr;
using platform::rtti::mvPublic;

// G1 { A(1), G2 (collapsed) { B(2), C(3) } }, D(4).
class GridHelpersTest : public testing::Test {
protected:
  static void SetUpTestSuite() { TestApplication(); }
  void SetUp() override {
    InitializeGridHelpers();
    model.setHorizontalHeaderLabels({"Kulcs", "Név"});
    // The UserRole header data gives column 1 its field name. Column 0 is found by its header
    // text, matched without regard to case ("kulcs" below).
    model.setHeaderData(1, Qt::Horizontal, "PARTNER_NEV", Qt::UserRole);
    auto* g1 = new QStandardItem("G1");
    g1->appendRow(Record(1, "A"));
    g2 = new QStandardItem("G2");
    g2->appendRow(Record(2, "B"));
    g2->appendRow(Record(3, nullptr));
    // G2 sits inside G1 with an empty second cell, so the row keeps both columns.
    g1->appendRow({g2, new QStandardItem});
    model.appendRow({g1, new QStandardItem});
    model.appendRow(Record(4, "D"));
    view.setModel(&model);
    // All groups start collapsed; the invert test expects the group it acts on to be expanded.
    view.collapseAll();
  }
  void TearDown() override { FinalizeGridHelpers(); }
  // The key goes into the edit role; a null name gives an item with no data, which reads back as
  // Null.
  static QList<QStandardItem*> Record(int AKey, const char* AName) {
    auto* key = new QStandardItem;
    key->setData(AKey, Qt::EditRole);
    return {key, AName ? new QStandardItem(AName) : new QStandardItem};
  }
  // Returns the first key value of each selected record, in the order the records were selected.
  std::vector<int> Selected() const {
    std::vector<int> keys;
    for (const auto& key : view.SelectedKeys()) keys.push_back(key.value(0).toInt());
    return keys;
  }
  // Finds a menu item by object name among the popup menu's children.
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
  // The default check-box visibility is data rows only, with no group-row boxes.
  EXPECT_EQ(definition.CheckBoxVisiblity, CheckBoxVisibilityBit(cbvDataRow));
  // The view shows it: an indicator with a box for each record.
  EXPECT_TRUE(view.SelectionLook().Indicator);
  EXPECT_TRUE(view.SelectionLook().Persistent);
  EXPECT_TRUE(view.SelectionLook().CheckBoxesInIndicator);
  EXPECT_TRUE(view.SelectionLook().DataRowCheckBoxes);
  EXPECT_FALSE(view.SelectionLook().GroupRowCheckBoxes);
  // Deactivating with a definition applies it, so the indicator is turned off.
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
  // Deactivating removes exactly the separator and the three items that were added, and leaves the
  // view's own menu in place.
  TqevTableViewSelectionHelper::DeActivateMultiSelect(&view, {});
  EXPECT_EQ(view.PopupMenu(), &own);
  EXPECT_EQ(ItemNames(), QStringList{"mi_OWN"});
}

TEST_F(GridHelpersTest, InvertWithAGroupFocusedTogglesThatGroupOnly) {
  TqevTableViewSelectionHelper::ActivateMultiSelect(&view);
  // Keys 2 and 4 are selected, and focus is on G1, the group that holds records 1, 2 and 3.
  view.SetSelected({2}, true);
  view.SetSelected({4}, true);
  view.setCurrentIndex(model.index(0, 0));
  Item("mi_MS_INVERTSELECT")->trigger();
  // Invert toggles only G1's records: 1 and 3 become selected and 2 deselected. Key 4, outside the
  // group, keeps its first place, and newly selected keys go to the end.
  EXPECT_EQ(Selected(), (std::vector<int>{4, 1, 3}));
  // The nested group G2 was collapsed before the invert and is expanded after it.
  EXPECT_TRUE(view.isExpanded(g2->index()));
  view.setCurrentIndex(model.index(1, 0));  // a record: the commands act on the whole view
  Item("mi_MS_SELECTALL")->trigger();
  // Select all adds only the missing key 2, at the end.
  EXPECT_EQ(Selected(), (std::vector<int>{4, 1, 3, 2}));
  Item("mi_MS_UNSELECTALL")->trigger();
  EXPECT_FALSE(TqevTableViewSelectionHelper::HasSelection(&view));
  TqevTableViewSelectionHelper::DeActivateMultiSelect(&view, {});
}

TEST_F(GridHelpersTest, SelectByKeysSelectsOnMultiSelectAndTogglesOnSingleSelect) {
  TqevTableViewSelectionHelper::ActivateMultiSelect(&view);
  // Key 9 has no row and the second 3 is a duplicate, so only 3 and 1 are selected, in the given
  // order.
  TqevTableViewSelectionHelper::Select(&view, QVariantList{3, 9, 1, 3});
  EXPECT_EQ(Selected(), (std::vector<int>{3, 1}));
  // An empty key list changes nothing.
  TqevTableViewSelectionHelper::Select(&view, QVariantList{});
  EXPECT_EQ(Selected(), (std::vector<int>{3, 1}));
  TqevTableViewSelectionHelper::DeActivateMultiSelect(&view, {});
  TqevTableViewSelectionHelper::Select(&view, QVariantList{4, 1});  // single-select: the first key only
  EXPECT_EQ(Selected(), (std::vector<int>{4}));
  // A single key replaces the selection and also makes that record current.
  TqevTableViewSelectionHelper::Select(&view, QVariant(2));
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  EXPECT_EQ(view.currentIndex().data(Qt::EditRole).toInt(), 2);
}

TEST_F(GridHelpersTest, SelectedRowValuesComeByFieldNameInSelectionOrder) {
  TqevTableViewSelectionHelper::ActivateMultiSelect(&view);
  TqevTableViewSelectionHelper::Select(&view, QVariantList{4, 3});
  // Field names match regardless of case, and an unknown name gives -1.
  const int column = TqevTableViewSelectionHelper::FindColumnByFieldName(&view, "partner_nev");
  EXPECT_EQ(column, 1);
  EXPECT_EQ(TqevTableViewSelectionHelper::FindColumnByFieldName(&view, "kulcs"), 0);
  EXPECT_EQ(TqevTableViewSelectionHelper::FindColumnByFieldName(&view, "nincs"), -1);
  // The last argument is a position in selection order: 0 is key 4 ("D"), and 1 is key 3, whose
  // name is Null.
  EXPECT_EQ(TqevTableViewSelectionHelper::GetSelectedRowValue(&view, column, 0).toString(), "D");
  EXPECT_FALSE(TqevTableViewSelectionHelper::GetSelectedRowValue(&view, column, 1).isValid());  // Null
  // Column -1 and a null view both give an invalid value instead of throwing.
  EXPECT_FALSE(TqevTableViewSelectionHelper::GetSelectedRowValue(&view, -1, 0).isValid());
  EXPECT_FALSE(TqevTableViewSelectionHelper::GetSelectedRowValue(nullptr, column, 0).isValid());
  view.setCurrentIndex(view.FindRecord({3}));
  // These read the focused record, key 3, whose name is Null.
  EXPECT_TRUE(TcxGridValueHelper::Isnull(&view, 1));
  EXPECT_EQ(TcxGridValueHelper::Value(&view, 0).toInt(), 3);
  TqevTableViewSelectionHelper::DeActivateMultiSelect(&view, {});
}

// Fields matched to the small model's columns "Kulcs" and "Név" (field name PARTNER_NEV).
struct TPickedRow {
  // Filled from column 0 by field name; the default of -1 shows when it was not filled.
  int32_t KULCS = -1;
  std::string Partner = "unset";     // filled from PARTNER_NEV, named in any case
  std::string PARTNER_NEV = "kept";  // named like the column, but marked off
  std::string Missing = "kept";      // no such column
};

void RegisterPickedRow() {
  // Registration is process-wide, so call_once keeps a second call from registering the record
  // again.
  static std::once_flag once;
  std::call_once(once, [] {
    platform::rtti::RegisterSystemTypes();
    platform::rtti::RegisterRecord<TPickedRow>("tests.gridhelpers", "TPickedRow")
        .Field("KULCS", &TPickedRow::KULCS, mvPublic)
        .Field("Partner", &TPickedRow::Partner, mvPublic, {Attr<GridColumnNameAttribute>("partner_nev")})
        .Field("PARTNER_NEV", &TPickedRow::PARTNER_NEV, mvPublic, {Attr<NonGridColumnAttribute>()})
        .Field("Missing", &TPickedRow::Missing, mvPublic);
  });
}

TEST_F(GridHelpersTest, SelectedRowsAreReadIntoRecordsAndValuesInSelectionOrder) {
  RegisterPickedRow();
  TqevTableViewSelectionHelper::ActivateMultiSelect(&view);
  std::vector<TPickedRow> rows(1);
  std::vector<std::string> names{"unchanged"};
  // With nothing selected, the call returns false and leaves the vector as it was, with size 1.
  EXPECT_FALSE(TqevTableViewSelectionHelper::GetSelectedValues(&view, "", rows));  // nothing selected
  EXPECT_EQ(rows.size(), 1u);
  TqevTableViewSelectionHelper::Select(&view, QVariantList{4, 3, 1});
  view.SetSelected({9}, true);  // a key whose row is gone is skipped like a group row
  // The vector is replaced by one record per selected row, in selection order 4, 3, 1.
  ASSERT_TRUE(TqevTableViewSelectionHelper::GetSelectedValues(&view, "", rows));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].KULCS, 4);
  EXPECT_EQ(rows[0].Partner, "D");
  EXPECT_EQ(rows[1].KULCS, 3);
  EXPECT_EQ(rows[1].Partner, "");  // Null gives the empty text
  EXPECT_EQ(rows[2].KULCS, 1);
  EXPECT_EQ(rows[2].Partner, "A");
  EXPECT_EQ(rows[2].PARTNER_NEV, "kept");
  EXPECT_EQ(rows[2].Missing, "kept");

  // With a column name, only that column is read into plain values: D, the empty text for Null,
  // and A.
  ASSERT_TRUE(TqevTableViewSelectionHelper::GetSelectedValues(&view, "PARTNER_NEV", names));
  EXPECT_EQ(names, (std::vector<std::string>{"D", "", "A"}));
  std::vector<int32_t> keys;
  ASSERT_TRUE(TqevTableViewSelectionHelper::GetSelectedValues(&view, "kulcs", keys));
  EXPECT_EQ(keys, (std::vector<int32_t>{4, 3, 1}));
  // Starts with a 7 to show that the vector is rebuilt with one default value per row, not kept.
  std::vector<int32_t> none{7};
  ASSERT_TRUE(TqevTableViewSelectionHelper::GetSelectedValues(&view, "nincs", none));
  EXPECT_EQ(none, (std::vector<int32_t>{0, 0, 0}));  // no such column: left empty
  // Reading into plain values without a column name throws before the vector is touched.
  EXPECT_THROW(
      {
        try {
          TqevTableViewSelectionHelper::GetSelectedValues(&view, "", names);
        } catch (const EQEVGridHelperException& error) {
          EXPECT_STREQ(error.what(), "AColumnName parameter is required for GetSelectedValues");
          throw;
        }
      },
      EQEVGridHelperException);
  EXPECT_EQ(names, (std::vector<std::string>{"D", "", "A"}));  // nothing changed

  // One value or one record: the first selected row.
  TPickedRow first;
  std::string name;
  // A single record or value receives the first selected row, key 4; the column name again matches
  // regardless of case.
  ASSERT_TRUE(TqevTableViewSelectionHelper::GetSelectedValues(&view, "", first));
  EXPECT_EQ(first.KULCS, 4);
  ASSERT_TRUE(TqevTableViewSelectionHelper::GetSelectedValues(&view, "Partner_Nev", name));
  EXPECT_EQ(name, "D");
  TqevTableViewSelectionHelper::DeActivateMultiSelect(&view, {});
}

// The preview's case: a data-bound grid read into records with a date-time and an integer.
struct TPreviewRow {
  std::string SZAMLASZAM;
  std::string PADOSZAM;
  platform::types::TDateTime INSDATE;
  int32_t BATCHINDEX = 0;
};

TEST(GridHelpersOverADataSet, SelectedInvoicesComeInSelectionOrderWithTheirTypes) {
  TestApplication();
  InitializeGridHelpers();
  // The registration is global, so call_once makes it happen only once per process.
  static std::once_flag once;
  std::call_once(once, [] {
    platform::rtti::RegisterSystemTypes();
    platform::rtti::RegisterRecord<TPreviewRow>("tests.gridhelpers", "TPreviewRow")
        .Field("SZAMLASZAM", &TPreviewRow::SZAMLASZAM, mvPublic)
        .Field("PADOSZAM", &TPreviewRow::PADOSZAM, mvPublic)
        .Field("INSDATE", &TPreviewRow::INSDATE, mvPublic)
        .Field("BATCHINDEX", &TPreviewRow::BATCHINDEX, mvPublic);
  });
  using platform::sqlite::TFieldType;
  platform::sqlite::TDataSet table;
  // The struct's fields are matched to dataset fields by name; PARTNERNEV has no field in
  // TPreviewRow and is not read.
  table.FieldDefs = {{"SZAMLASZAM", TFieldType::ftString, 30},
                     {"PARTNERNEV", TFieldType::ftString, 80},
                     {"PADOSZAM", TFieldType::ftString, 13},
                     {"INSDATE", TFieldType::ftDateTime},
                     {"BATCHINDEX", TFieldType::ftInteger}};
  table.CreateDataSet();
  // The second invoice has a null tax number, the third the tax number "3".
  const struct {
    const char* Number;
    platform::sqlite::TValue TaxNumber;
    double Inserted;
    int Batch;
  } invoices[] = {
      {"A/1", "11111111-2-42", 45720.5, 0}, {"A/2", nullptr, 45721.25, 3}, {"A/3", "3", 45722, 1}};
  for (const auto& invoice : invoices) {
    table.Append();
    table.Fields(0).SetValue(invoice.Number);
    table.Fields(2).SetValue(invoice.TaxNumber);
    table.Fields(3).SetValue(invoice.Inserted);
    table.Fields(4).SetValue(invoice.Batch);
    table.Post();
  }
  platform::ui::DataSetModel model(&table);
  model.SetReadOnly(true);
  TqevTableView view;
  view.setModel(&model);
  view.hideColumn(3);  // hidden columns are read as well
  TqevTableViewSelectionHelper::ActivateMultiSelect(&view);
  // Selected in the order A/3, A/1, A/2, which differs from both the insertion order and the
  // descending sort below.
  TqevTableViewSelectionHelper::Select(&view, QVariantList{"A/3", "A/1", "A/2"});
  model.sort(0, Qt::DescendingOrder);  // the order of selecting holds, not the order shown
  std::vector<TPreviewRow> rows;
  ASSERT_TRUE(TqevTableViewSelectionHelper::GetSelectedValues(&view, "", rows));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].SZAMLASZAM, "A/3");
  EXPECT_EQ(rows[0].PADOSZAM, "3");
  // The date-time field arrives with its numeric value unchanged.
  EXPECT_EQ(rows[0].INSDATE.Value, 45722.0);
  EXPECT_EQ(rows[0].BATCHINDEX, 1);
  EXPECT_EQ(rows[1].SZAMLASZAM, "A/1");
  EXPECT_EQ(rows[1].INSDATE.Value, 45720.5);
  EXPECT_EQ(rows[2].SZAMLASZAM, "A/2");
  EXPECT_EQ(rows[2].PADOSZAM, "");  // Null
  EXPECT_EQ(rows[2].INSDATE.Value, 45721.25);
  EXPECT_EQ(rows[2].BATCHINDEX, 3);
  TqevTableViewSelectionHelper::DeActivateMultiSelect(&view, {});
  FinalizeGridHelpers();
}

TEST(GridHelpersCentering, TheFocusedRecordComesToTheMiddleOfALongGridOnly) {
  TestApplication();
  QStandardItemModel model;
  for (int key = 0; key < 100; ++key) model.appendRow(new QStandardItem(QString::number(key)));
  TqevTableView view;
  view.setModel(&model);
  view.resize(200, 220);
  // The number of whole rows the viewport fits; it predicts the centred top row, so with 10
  // visible rows the top row becomes 50 − 5 = 45.
  const int visible = view.viewport()->height() / view.sizeHintForRow(0);
  view.setCurrentIndex(model.index(50, 0));
  TqevTableViewSelectionHelper::CenterFocusedRecord(&view);
  EXPECT_EQ(view.indexAt(QPoint(0, 0)).row(), 50 - visible / 2);
  EXPECT_EQ(view.currentIndex().row(), 50);
  // A grid that shows all its records keeps its top row.
  QStandardItemModel few;
  // Exactly as many rows as fit, so nothing can scroll, and centring the last row must leave row 0
  // on top.
  for (int key = 0; key < visible; ++key) few.appendRow(new QStandardItem(QString::number(key)));
  TqevTableView short_view;
  short_view.setModel(&few);
  short_view.resize(200, 220);
  short_view.setCurrentIndex(few.index(visible - 1, 0));
  TqevTableViewSelectionHelper::CenterFocusedRecord(&short_view);
  EXPECT_EQ(short_view.indexAt(QPoint(0, 0)).row(), 0);
}

TEST(GridHelpersCentering, ADataBoundGridWithoutKeyColumnsIsAnError) {
  TestApplication();
  using platform::sqlite::TFieldType;
  platform::sqlite::TDataSet table;
  table.FieldDefs = {{"SZAMLASZAM", TFieldType::ftString, 30}};
  table.CreateDataSet();
  for (int i = 0; i < 100; ++i) {
    table.Append();
    table.Fields(0).SetValue(std::to_string(i));
    table.Post();
  }
  platform::ui::DataSetModel model(&table);
  TqevTableView view;
  view.setModel(&model);
  view.resize(200, 220);
  // With the key columns cleared on a data-bound view, centring throws instead of scrolling.
  view.SetKeyColumns({});
  view.setCurrentIndex(model.index(50, 0));
  try {
    TqevTableViewSelectionHelper::CenterFocusedRecord(&view);
    ADD_FAILURE() << "no error";
  } catch (const EQEVGridHelperException& error) {
    EXPECT_STREQ(error.what(), "Tableview \"platform.ui.GridView\" KeyFieldNames is not not set!");
  }
}

TEST(GridHelpersDrawing, IconsStandAtTheChosenEdgeOnePixelApartAndTheTextMovesAside) {
  TestApplication();
  QPixmap red(8, 8), blue(8, 8);
  red.fill(Qt::red);
  blue.fill(Qt::blue);
  const QList<QPixmap> images{red, blue};
  struct Case {
    TIconPosition Position;
    int FirstX;  // of the first icon, in a 60-pixel cell at x 0; three indexes take 3 × (8 + 1)
  };
  // Left: the first icon starts 1 pixel in. Right: 60 − 3 × 9 − 2 + 1 evaluates to 32.
  for (const Case& c : {Case{ipLeft, 1}, Case{ipRight, 60 - 3 * 9 - 2 + 1}}) {
    QImage image(60, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 60, 12);
    option.text = "x";
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.palette.setColor(QPalette::Text, Qt::black);
    {
      QPainter painter(&image);
      // Image indexes 1, 0 and 7 are drawn in that order; only two images exist.
      TqevTableViewDrawHelper::DrawIconsCell(painter, option, images, {1, 0, 7}, c.Position);
    }
    SCOPED_TRACE(c.FirstX);
    // Icon 1 (blue), then icon 0 (red) w + 1 further; index 7 is not in the list and leaves its place.
    EXPECT_EQ(image.pixelColor(c.FirstX, 1), QColor(Qt::blue));
    // Blue covers 8 pixels, from x = FirstX through FirstX + 7 and down to y = 8.
    EXPECT_EQ(image.pixelColor(c.FirstX + 7, 8), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(c.FirstX + 9, 1), QColor(Qt::red));
    // The third slot, 18 pixels on, stays without red.
    EXPECT_NE(image.pixelColor(c.FirstX + 18, 1), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(c.FirstX, 0), QColor(Qt::blue));  // one pixel below the top
  }
}

TEST_F(GridHelpersTest, AnEmptyCellIsHatchedGreyOverItsBackground) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    // Draws over a black image; the white background must cover all of it.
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
  // Every one of the 256 pixels is either grey or white, so no black is left and the hatch is not
  // blended with the background.
  EXPECT_EQ(grey + white, 256);
}

}  // namespace
