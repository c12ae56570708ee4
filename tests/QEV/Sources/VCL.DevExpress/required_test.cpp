/*
 * Tests the required-field controller and IsEditValueModified against a fake data-bound edit. The
 * fake records borders, previous values, the modified flag and posts. Each test builds a
 * three-field data set with NEV and AKTIV required and MEGJEGYZES not. Scan walks a window's
 * widgets through layouts, group boxes and panels, marks edits bound to required fields and keeps
 * a list of them. The controller is freed after each test, so no list carries over.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform.sqlite.dataset.h"
#include "platform.sqlite.errors.h"
#include "qevvcl.devexpress.groupbox.h"
#include "qevvcl.devexpress.layout.h"
#include "qevvcl.devexpress.required.h"
#include "qt_test_app.h"

namespace {

using platform::rtti::Variant;
using platform::ui::TEditKind;
using platform::ui::TRequiredBorder;

// A data-bound editor that records what the toolkit did to it.
class TFakeEdit : public QWidget, public platform::ui::IDataBoundEdit {
public:
  TFakeEdit(QWidget* AParent, TEditKind AKind, std::string AField, platform::sqlite::TDataSet* ADataSet)
      : QWidget(AParent), Kind(AKind), Field(std::move(AField)), Data(ADataSet) {}

  TEditKind EditKind() const override { return Kind; }
  std::string DataField() const override { return Field; }
  platform::sqlite::TDataSet* DataSet() const override { return Data; }
  void SetRequiredBorder(const QColor& AColor, TRequiredBorder AStyle) override {
    Border = AColor;
    BorderStyle = AStyle;
  }
  void ClearRequiredBorder() override { Border = QColor(); }
  Variant EditValue() const override { return Value; }
  Variant PrevEditValue() const override { return Prev; }
  void SetPrevEditValue(const Variant& AValue) override { Prev = AValue; }
  bool ModifiedAfterEnter() const override { return Modified; }
  void SetModifiedAfterEnter(bool AValue) override { Modified = AValue; }
  void PostEditValue() override { ++Posts; }

  // Public fields let each test set what the toolkit reads and check what it wrote.
  TEditKind Kind;
  std::string Field;
  platform::sqlite::TDataSet* Data;
  QColor Border;
  // Starts as Edit, so a Container value can only come from SetRequiredBorder.
  TRequiredBorder BorderStyle = TRequiredBorder::Edit;
  Variant Value, Prev;
  bool Modified = false;
  int Posts = 0;
};

class RequiredTest : public testing::Test {
protected:
  void SetUp() override {
    TestApplication();
    // Each definition gives name, type, size and whether the field is required.
    data.FieldDefs = {{"NEV", platform::sqlite::TFieldType::ftString, 50, true},
                      {"MEGJEGYZES", platform::sqlite::TFieldType::ftString, 50, false},
                      {"AKTIV", platform::sqlite::TFieldType::ftBoolean, 0, true}};
    data.CreateDataSet();
  }
  void TearDown() override { FreeRequiredController(); }
  platform::sqlite::TDataSet data;
};

TEST_F(RequiredTest, ScanReachesEditsThroughNestedContainers) {
  QWidget window;
  auto* layout = new TqevLayout(&window);
  auto* group = new TqevGroupBox(layout);
  auto* panel = new QWidget(group);
  auto* name = new TFakeEdit(panel, TEditKind::Edit, "NEV", &data);
  auto* note = new TFakeEdit(panel, TEditKind::Edit, "MEGJEGYZES", &data);
  auto* active = new TFakeEdit(panel, TEditKind::CheckBox, "AKTIV", &data);
  // window.window() is the window itself, so this check list sits directly under the top level,
  // outside the nested containers.
  auto* list = new TFakeEdit(window.window(), TEditKind::CheckListBox, "AKTIV", &data);
  // Bound to a required field but with no data set, so it is never marked.
  auto* unbound = new TFakeEdit(panel, TEditKind::Edit, "NEV", nullptr);
  // A container child of an edit is not looked into: the edit is handled.
  auto* inner = new TFakeEdit(name, TEditKind::Edit, "NEV", &data);

  TQevdxRequiredController& controller = RequiredController();
  controller.Scan(&window);
  EXPECT_EQ(name->Border, QColor(Qt::red));
  EXPECT_EQ(name->BorderStyle, TRequiredBorder::Edit);
  EXPECT_FALSE(note->Border.isValid());
  EXPECT_FALSE(active->Border.isValid());  // a check box is never marked
  // A check list box gets the container border style rather than the edit one.
  EXPECT_EQ(list->BorderStyle, TRequiredBorder::Container);
  EXPECT_FALSE(unbound->Border.isValid());
  EXPECT_FALSE(inner->Border.isValid());
  // Only marked edits are listed, in scan order.
  EXPECT_EQ(controller.Controls(), (std::vector<QWidget*>{name, list}));

  // A field that stops being required loses its mark but stays in the list.
  data.FieldByName("NEV").SetRequired(false);
  // Rescanning clears name's mark but keeps both entries listed.
  controller.Scan(&window);
  EXPECT_FALSE(name->Border.isValid());
  EXPECT_EQ(controller.Controls().size(), 2u);

  // Destroying a listed widget drops it from the list without another scan.
  delete list;
  EXPECT_EQ(controller.Controls(), (std::vector<QWidget*>{name}));
}

TEST_F(RequiredTest, AFieldNameNotInTheDataSetFails) {
  QWidget window;
  new TFakeEdit(&window, TEditKind::Edit, "NINCS", &data);
  // An unknown field name raises the data set's error instead of being skipped.
  EXPECT_THROW(RequiredController().Scan(&window), platform::sqlite::EDatabaseError);
}

TEST_F(RequiredTest, IsEditValueModifiedReportsTheFlagOnce) {
  TFakeEdit edit(nullptr, TEditKind::Edit, "", nullptr);
  edit.Prev = Variant("régi");
  edit.Value = Variant("régi");  // the same value: the flag counts, not a comparison
  edit.Modified = true;
  Variant previous;
  // With the flag set, the call returns true, hands back the old previous value and posts once,
  // since an unbound edit has no data set state to check.
  EXPECT_TRUE(IsEditValueModified(&edit, previous));
  EXPECT_EQ(previous.AsString(), "régi");
  EXPECT_EQ(edit.Posts, 1);
  // The first call cleared the flag, so the second reports no change and leaves previous empty.
  EXPECT_FALSE(IsEditValueModified(&edit, previous));
  EXPECT_TRUE(previous.IsEmpty());

  // Bound to a data set that is only browsing, nothing is posted.
  TFakeEdit bound(nullptr, TEditKind::Edit, "NEV", &data);
  bound.Modified = true;
  bound.Value = Variant("új");
  EXPECT_TRUE(IsEditValueModified(&bound));
  EXPECT_EQ(bound.Posts, 0);
  // Even without a post, the new value becomes the previous one.
  EXPECT_EQ(bound.Prev.AsString(), "új");
  // Append takes the data set out of browsing, and then the post goes through.
  data.Append();
  IsEditValueModified(&bound);
  EXPECT_EQ(bound.Posts, 1);
  // A null edit reports no change.
  EXPECT_FALSE(IsEditValueModified(nullptr));
}

}  // namespace
