/*
 * Tests DataSetModel, a Qt item model over an in-memory TDataSet. Each test fills a fixture table
 * of eight typed fields. It then checks the model's headers, its display and edit values, and how
 * it follows appends, edits, deletes, reordering and closing through Qt signals. It also checks
 * that the model's own sort stays apart from the data set's row order and that edits are written
 * back into the data set. DateTimeOfDays and DaysOfDateTime, which convert between a day count and
 * a QDateTime, are checked at the end.
 */
#include "platform.ui.datasetmodel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTreeView>

#include "ui_test_app.h"

namespace {

using platform::sqlite::TDataSet;
using platform::sqlite::TFieldDef;
using platform::sqlite::TFieldType;
using platform::sqlite::TValue;
using platform::ui::DataSetModel;

// Column positions follow the order of FieldDefs in SetUp, and cCount equals the number of fields.
enum Column { cNumber, cIssued, cNet, cInserted, cBatch, cPaid, cRate, cAt, cCount };

// Builds a field definition whose display label stays empty unless one is given; with an empty
// label the model's header falls back to the field name.
TFieldDef Field(const char* AName, TFieldType AType, const char* ALabel = "", bool ARequired = false) {
  TFieldDef def(AName, AType, 0, ARequired);
  def.DisplayLabel = ALabel;
  return def;
}

// A memory table like the preview's: text, date, currency, date-time, integer, Boolean, float, time.
class DataSetModelTest : public testing::Test {
protected:
  // Every test shares one QApplication, which must exist before any Qt model or widget is built.
  static void SetUpTestSuite() { UiTestApplication(); }
  // Only SZAMLASZAM is required; the edit test relies on this when it tries to clear that field.
  void SetUp() override {
    table.FieldDefs = {Field("SZAMLASZAM", TFieldType::ftString, "Számlaszám", true),
                       Field("KELTE", TFieldType::ftDate, "Kelte"),
                       Field("NETTO", TFieldType::ftCurrency, "Nettó"),
                       Field("INSDATE", TFieldType::ftDateTime),
                       Field("BATCHINDEX", TFieldType::ftInteger),
                       Field("PAID", TFieldType::ftBoolean),
                       Field("RATE", TFieldType::ftFloat),
                       Field("AT", TFieldType::ftTime)};
    // Each test starts from an empty table that accepts Append straight away.
    table.CreateDataSet();
  }
  // Sets the given values on the first fields in order, so fields past the list stay null, as with
  // Add({"B"}). Post completes the insert, so the model sees a posted row.
  void Add(std::vector<TValue> AValues) {
    table.Append();
    for (int i = 0; i < static_cast<int>(AValues.size()); ++i) table.Fields(i).SetValue(AValues[i]);
    table.Post();
  }
  // Reads the cNumber column in model row order, which differs from data set order once the model
  // is sorted.
  QStringList Numbers(const DataSetModel& AModel) const {
    QStringList numbers;
    for (int row = 0; row < AModel.rowCount(); ++row) numbers << AModel.index(row, cNumber).data().toString();
    return numbers;
  }

  TDataSet table;
};

// On a horizontal header, UserRole gives the field name even when DisplayRole shows the label.
TEST_F(DataSetModelTest, HeadersAreTheLabelsAndTheFieldNamesStandBehindThem) {
  DataSetModel model(&table);
  ASSERT_EQ(model.columnCount(), cCount);
  EXPECT_EQ(model.headerData(cNumber, Qt::Horizontal).toString(), "Számlaszám");
  EXPECT_EQ(model.headerData(cNet, Qt::Horizontal).toString(), "Nettó");
  EXPECT_EQ(model.headerData(cInserted, Qt::Horizontal).toString(), "INSDATE");  // no label: the name
  EXPECT_EQ(model.headerData(cNumber, Qt::Horizontal, Qt::UserRole).toString(), "SZAMLASZAM");
  EXPECT_EQ(model.headerData(cBatch, Qt::Horizontal, Qt::UserRole).toString(), "BATCHINDEX");
}

TEST_F(DataSetModelTest, EachTypeShowsItsRegionalTextAndGivesItsTypedValue) {
  // 45720.4375 is 2025-03-04 10:30.
  Add({"A/1", 45720.0, 12345.5, 45720.4375, 3, 1, 0.125, 0.5});
  // The second row gives its date and date-time as ISO texts, leaves the other fields null with a
  // default TValue, and puts 0 in PAID, which leaves its box unchecked.
  Add({"A/2", "2025-03-05", TValue(), "2025-03-05 08:15:00", TValue(), 0, TValue(), TValue()});
  DataSetModel model(&table);
  struct Case {
    int Row, Column;
    QVariant Display, Edit;
  };
  // Display texts follow regional rules: a no-break space groups thousands, a comma separates
  // decimals, and currency shows two decimals, so 12345.5 reads "12 345,50". Edit values are
  // typed: QDate, a UTC QDateTime, qlonglong, or double.
  const Case cases[] = {
      {0, cNumber, "A/1", "A/1"},
      {0, cIssued, "2025. 03. 04.", QDate(2025, 3, 4)},
      {0, cNet, "12\u00A0345,50", 12345.5},
      {0, cInserted, "2025. 03. 04. 10:30:00", QDateTime(QDate(2025, 3, 4), QTime(10, 30), Qt::UTC)},
      {0, cBatch, "3", qlonglong{3}},
      {0, cRate, "0,125", 0.125},
      {0, cAt, "12:00:00", QTime(12, 0)},
      // Dates read back from SQLite are texts.
      {1, cIssued, "2025. 03. 05.", QDate(2025, 3, 5)},
      {1, cInserted, "2025. 03. 05. 8:15:00", QDateTime(QDate(2025, 3, 5), QTime(8, 15), Qt::UTC)},
      // Null is an invalid QVariant in both roles.
      {1, cNet, QVariant(), QVariant()},
      {1, cBatch, QVariant(), QVariant()},
      {1, cRate, QVariant(), QVariant()},
      {1, cAt, QVariant(), QVariant()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.Row << " column " << c.Column);
    const QModelIndex cell = model.index(c.Row, c.Column);
    EXPECT_EQ(cell.data(Qt::DisplayRole), c.Display);
    EXPECT_EQ(cell.data(Qt::EditRole), c.Edit);
    // Comparing the metatypes separately catches an edit value that compares equal but has the
    // wrong type, such as an int where qlonglong is expected.
    EXPECT_EQ(cell.data(Qt::EditRole).metaType(), c.Edit.metaType());
  }
  // A Boolean is a check box.
  EXPECT_EQ(model.index(0, cPaid).data(Qt::CheckStateRole), QVariant(Qt::Checked));
  EXPECT_EQ(model.index(1, cPaid).data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
  EXPECT_EQ(model.index(0, cPaid).data(Qt::EditRole), QVariant(true));
  // A Boolean cell gives no display text; its state comes only through CheckStateRole and
  // EditRole.
  EXPECT_FALSE(model.index(0, cPaid).data(Qt::DisplayRole).isValid());
  EXPECT_EQ(model.index(0, cNet).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
}

TEST_F(DataSetModelTest, RowsFollowTheDataSetAsItAppendsPostsDeletesAndCloses) {
  DataSetModel model(&table);
  // Each spy counts the model signals emitted while the data set changes underneath it.
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  Add({"B"});
  Add({"A"});
  // Each posted append emits rowsInserted once, and with no index on the table the rows keep their
  // append order.
  EXPECT_EQ(inserted.count(), 2);
  EXPECT_EQ(Numbers(model), (QStringList{"B", "A"}));
  table.First();
  table.Edit();
  table.Fields(cNumber).SetValue("C");
  table.Post();
  // Editing and posting an existing row emits a single dataChanged rather than a removal and an
  // insertion.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(Numbers(model), (QStringList{"C", "A"}));
  table.Delete();
  EXPECT_EQ(Numbers(model), QStringList{"A"});
  // The data set's own order moves a posted row; the model follows.
  table.SetIndexFieldNames("SZAMLASZAM");
  Add({"0"});
  EXPECT_EQ(Numbers(model), (QStringList{"0", "A"}));
  table.Close();
  // Closing empties both dimensions. Only a lower bound on resets is checked, so extra resets
  // caused by the reordering do no harm.
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
  EXPECT_GE(reset.count(), 2);
}

TEST_F(DataSetModelTest, SortingOrdersTheModelOnlyAndNewRowsTakeTheirPlace) {
  for (const char* number : {"b", "C", "a"}) Add({number});
  DataSetModel model(&table);
  QTreeView view;
  view.setModel(&model);
  view.setCurrentIndex(model.index(2, cNumber));  // "a"
  // The sort ignores case, so "C" follows "b".
  model.sort(cNumber);
  EXPECT_EQ(Numbers(model), (QStringList{"a", "b", "C"}));  // without regard to case
  EXPECT_EQ(view.currentIndex().row(), 0);                  // the focused cell moved with its row
  EXPECT_EQ(table.RowValue(0, cNumber), TValue("b"));       // the data set keeps its order
  // DataSetRow maps a model row to a data set row and ModelRow does the reverse: "a" is data set
  // row 2 and model row 0.
  EXPECT_EQ(model.DataSetRow(0), 2);
  EXPECT_EQ(model.ModelRow(2), 0);
  // A new row takes its sorted place instead of going to the end; "B" equals "b" when case is
  // ignored and comes after it.
  Add({"B"});
  EXPECT_EQ(Numbers(model), (QStringList{"a", "b", "B", "C"}));
  // SetRecNo takes a data set row, so the model row is translated first. Renaming "a" to "D" then
  // moves that row to the end of the sorted model.
  table.SetRecNo(model.DataSetRow(0));  // "a" becomes "D"
  table.Edit();
  table.Fields(cNumber).SetValue("D");
  table.Post();
  EXPECT_EQ(Numbers(model), (QStringList{"b", "B", "C", "D"}));
  // Model row 1 is "B" at this point, so "B" is the row deleted.
  table.SetRecNo(model.DataSetRow(1));
  table.Delete();
  EXPECT_EQ(Numbers(model), (QStringList{"b", "C", "D"}));
  model.sort(cNumber, Qt::DescendingOrder);
  EXPECT_EQ(Numbers(model), (QStringList{"D", "C", "b"}));
  // A negative column drops the model's sort and shows data set order again: "b", "C", then "a"
  // renamed to "D", with "B" deleted.
  model.sort(-1);
  EXPECT_EQ(Numbers(model), (QStringList{"b", "C", "D"}));
}

TEST_F(DataSetModelTest, EditsPostIntoTheDataSetAndARefusedOneLeavesItBrowsing) {
  Add({"A/1", TValue(), 10.0});
  DataSetModel model(&table);
  // setData parses text in the regional number form, so "12,5" becomes 12.5, while "1.5" is
  // refused further down.
  EXPECT_TRUE(model.setData(model.index(0, cNet), "12,5"));  // a text in the regional number form
  EXPECT_EQ(table.RowValue(0, cNet), TValue(12.5));
  EXPECT_TRUE(model.setData(model.index(0, cIssued), QDate(2025, 3, 4)));
  // A QDate is stored as a day count: 45720 for 2025-03-04, matching the day part of the earlier
  // 45720.4375.
  EXPECT_EQ(table.RowValue(0, cIssued), TValue(45720.0));
  // Checking a box through CheckStateRole stores 1 in the Boolean field.
  EXPECT_TRUE(model.setData(model.index(0, cPaid), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(table.RowValue(0, cPaid), TValue(1));
  // An invalid QVariant writes null into a field that is not required.
  EXPECT_TRUE(model.setData(model.index(0, cNet), QVariant()));
  EXPECT_TRUE(table.RowValue(0, cNet).IsNull());
  // The invoice number is required.
  EXPECT_FALSE(model.setData(model.index(0, cNumber), QVariant()));
  // The refusal message names the field by its display label. The data set then ends in browse
  // state with the old value, so the failed post leaves no pending edit.
  EXPECT_EQ(model.LastError(), "Field 'Számlaszám' must have a value");
  EXPECT_EQ(table.State(), platform::sqlite::TDataSetState::dsBrowse);
  EXPECT_EQ(table.RowValue(0, cNumber), TValue("A/1"));
  EXPECT_FALSE(model.setData(model.index(0, cNet), "1.5"));  // "." is no decimal separator here
  EXPECT_TRUE(model.flags(model.index(0, cNet)) & Qt::ItemIsEditable);
  // SetReadOnly removes ItemIsEditable and makes setData refuse, so the earlier null stays in
  // place.
  model.SetReadOnly(true);
  EXPECT_FALSE(model.flags(model.index(0, cNet)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.setData(model.index(0, cNet), 3.0));
  EXPECT_TRUE(table.RowValue(0, cNet).IsNull());
}

TEST(DateTimeOfDays, DaysAndTimesOfDayConvertBothWays) {
  struct Case {
    double Days;
    QDateTime Moment;
  };
  const Case cases[] = {
      {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)},
      {45720.75, QDateTime(QDate(2025, 3, 4), QTime(18, 0), Qt::UTC)},
      {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC)},  // the time counts from midnight
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ui::DateTimeOfDays(c.Days), c.Moment) << c.Days;
    // Converting each moment back must give the same day count, so the two functions agree in both
    // directions, including for negative values.
    EXPECT_DOUBLE_EQ(platform::ui::DaysOfDateTime(c.Moment), c.Days);
  }
}

}  // namespace
