// The base dialogs: cancelling, saving with the required-field check, and Execute's end of the edit.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "app_test_support.h"
#include "common.tly.h"
#include "frmbasedbdialog.h"
#include "platform.ui.databound.h"
#include "qev.core.dialogs.h"

namespace {

using platform::rtti::Variant;
using platform::sqlite::TDataSetState;
using platform::sqlite::TFieldType;

// Just enough of a data-bound edit for the dialog to find the control of a field.
class TFieldEdit : public QWidget, public platform::ui::IDataBoundEdit {
public:
  // Supplies only what the dialog needs to match a control to a field, the field name and data
  // set; the other IDataBoundEdit members are empty stubs.
  TFieldEdit(QWidget* AParent, std::string AField, platform::sqlite::TDataSet* ADataSet)
      : QWidget(AParent), Field(std::move(AField)), Data(ADataSet) {
    // StrongFocus lets the edit take focus, which the save test checks when the dialog moves focus
    // to a missing field.
    setFocusPolicy(Qt::StrongFocus);
  }
  platform::ui::TEditKind EditKind() const override { return platform::ui::TEditKind::Edit; }
  std::string DataField() const override { return Field; }
  platform::sqlite::TDataSet* DataSet() const override { return Data; }
  void SetRequiredBorder(const QColor&, platform::ui::TRequiredBorder) override {}
  void ClearRequiredBorder() override {}
  Variant EditValue() const override { return {}; }
  Variant PrevEditValue() const override { return {}; }
  void SetPrevEditValue(const Variant&) override {}
  bool ModifiedAfterEnter() const override { return false; }
  void SetModifiedAfterEnter(bool) override {}
  void PostEditValue() override {}

  std::string Field;
  platform::sqlite::TDataSet* Data;
};

// A dialog with an edit per field and a check of its own before the post.
class TTestDialog : public Tfrm_BASEDBDIALOG {
public:
  // One edit per field in field order, so Edits[i] is the control of field i.
  explicit TTestDialog(platform::sqlite::TDataSet* ADataSet) : Tfrm_BASEDBDIALOG(ADataSet) {
    for (int i = 0; i < ADataSet->FieldCount(); ++i)
      Edits.push_back(new TFieldEdit(ClientArea(), ADataSet->Fields(i).FieldName(), ADataSet));
  }
  static bool Execute(platform::sqlite::TDataSet* ADataSet) { return ExecuteDialog<TTestDialog>(ADataSet); }

  // Counts every attempted post, including ones the required-field check later stops; throwing
  // here aborts the post before that check runs.
  void BeforePost() override {
    ++BeforePosts;
    if (RefuseInBeforePost) throw ETLYException("refused");
  }
  void AfterPost() override { ++AfterPosts; }

  std::vector<TFieldEdit*> Edits;
  // Static, so SetUp resets these before each test.
  inline static bool RefuseInBeforePost = false;
  inline static int BeforePosts = 0, AfterPosts = 0;
};

class BaseDialog : public testing::Test {
protected:
  void SetUp() override {
    tly_app_test::StartedProgram();
    // As the save test relies on, NAME and CODE are the required fields, ID is read-only and CALC
    // calculated; NAME's label "Név" is what the required-field message quotes.
    data.FieldDefs = {{"ID", TFieldType::ftInteger, 0, false, true},
                      {"CALC", TFieldType::ftString, 20, true, false, true},
                      {"NAME", TFieldType::ftString, 50, true},
                      {"NOTE", TFieldType::ftString, 50, false},
                      {"CODE", TFieldType::ftString, 10, true}};
    data.CreateDataSet();
    data.FieldByName("NAME").SetDisplayLabel("Név");
    // Leaves one saved row, NAME "first" and CODE "A1", with the data set in browse state.
    data.Append();
    data.FieldByName("NAME").SetAsString("first");
    data.FieldByName("CODE").SetAsString("A1");
    data.Post();
    TTestDialog::RefuseInBeforePost = false;
    TTestDialog::BeforePosts = TTestDialog::AfterPosts = 0;
  }
  // Runs AWork on the dialog once it is shown modally.
  static void WhenShown(std::function<void(TTestDialog&)> AWork) {
    // A zero-delay shot runs once the modal loop of exec or Execute has started, so the active
    // modal widget is the dialog.
    QTimer::singleShot(0, [AWork] {
      auto* dialog = dynamic_cast<TTestDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      AWork(*dialog);
      if (dialog->isVisible()) dialog->done(mrAbort);  // a test that left it open must not hang
    });
  }
  platform::sqlite::TDataSet data;
};

TEST_F(BaseDialog, ButtonBarHasSaveLeftOfCancel) {
  TTestDialog dialog(&data);
  EXPECT_EQ(dialog.btn_OK->text().toStdString(), "Mentés");
  EXPECT_EQ(dialog.btn_OK->toolTip().toStdString(), "Adatok mentése");
  EXPECT_EQ(dialog.btn_CANCEL->text().toStdString(), "Mégsem");
  dialog.show();
  EXPECT_LT(dialog.btn_OK->x(), dialog.btn_CANCEL->x());
  // Cancel ends within 10 pixels of the dialog's right edge.
  EXPECT_GT(dialog.btn_CANCEL->x() + dialog.btn_CANCEL->width(), dialog.width() - 10);
}

TEST_F(BaseDialog, CancelEndsTheEditAndClosesWithResultEight) {
  struct TCase {
    const char* Name;
    std::function<void(TTestDialog&)> Close;
  } cases[] = {
      {"button", [](TTestDialog& d) { d.btn_CANCEL->click(); }},
      {"escape", [](TTestDialog& d) { d.reject(); }},
      {"close box", [](TTestDialog& d) { d.close(); }},
  };
  // Every closing path (button, reject, close box) must cancel the pending edit: the data set
  // returns to browse, NAME reverts to "first", and exec answers mrClose.
  for (const TCase& c : cases) {
    data.First();
    data.Edit();
    data.FieldByName("NAME").SetAsString("changed");
    TTestDialog dialog(&data);
    WhenShown([&c](TTestDialog& d) { c.Close(d); });
    EXPECT_EQ(dialog.exec(), mrClose) << c.Name;
    EXPECT_EQ(data.State(), TDataSetState::dsBrowse) << c.Name;
    EXPECT_EQ(data.FieldByName("NAME").AsString(), "first") << c.Name;
  }
}

TEST_F(BaseDialog, SaveChecksRequiredFieldsInFieldOrderAndKeepsTheDialogOpen) {
  data.Append();  // NAME and CODE both empty; ID is read-only and CALC calculated: not asked for
  TTestDialog dialog(&data);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  try {
    // NAME is the first empty required field, so the error quotes its label "Név" and focus moves
    // to Edits[2].
    dialog.oe_POST();
    ADD_FAILURE() << "no error";
  } catch (const ETLYException& e) {
    EXPECT_STREQ(e.what(), "A(z) 'Név' adatot kötelező kitölteni!");
  }
  EXPECT_EQ(QApplication::focusWidget(), dialog.Edits[2]);
  EXPECT_EQ(data.State(), TDataSetState::dsInsert);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(TTestDialog::AfterPosts, 0);

  data.FieldByName("NAME").SetAsString("second");
  // With NAME filled, the next empty required field in field order is CODE, field 4.
  EXPECT_THROW(dialog.oe_POST(), ETLYException);  // now CODE
  EXPECT_EQ(QApplication::focusWidget(), dialog.Edits[4]);

  data.FieldByName("CODE").SetAsString("B2");
  dialog.oe_POST();
  EXPECT_EQ(dialog.result(), mrOk);
  EXPECT_EQ(data.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(data.RecordCount(), 2);
  // Three oe_POST calls mean three BeforePost runs, but only the successful one reaches AfterPost.
  EXPECT_EQ(TTestDialog::BeforePosts, 3);
  EXPECT_EQ(TTestDialog::AfterPosts, 1);
}

TEST_F(BaseDialog, BeforePostRunsFirstAndItsErrorLeavesTheRecordBeingEdited) {
  data.Append();  // required fields empty, but the descendant's check comes first
  TTestDialog::RefuseInBeforePost = true;
  TTestDialog dialog(&data);
  try {
    dialog.oe_POST();
    ADD_FAILURE() << "no error";
  } catch (const ETLYException& e) {
    EXPECT_STREQ(e.what(), "refused");
  }
  // The BeforePost exception passes through unchanged before any required-field check, leaving the
  // record in insert state and the result unset.
  EXPECT_EQ(data.State(), TDataSetState::dsInsert);
  EXPECT_EQ(dialog.result(), mrNone);
}

TEST_F(BaseDialog, ExecuteAnswersWhetherTheRecordWasSaved) {
  data.Append();
  WhenShown([](TTestDialog& d) {
    d.FDataSet->FieldByName("NAME").SetAsString("saved");
    d.FDataSet->FieldByName("CODE").SetAsString("S");
    d.btn_OK->click();
  });
  // Execute answers true once OK saved the record, which adds a second row.
  EXPECT_TRUE(TTestDialog::Execute(&data));
  EXPECT_EQ(data.RecordCount(), 2);

  // Closed some other way than OK or cancel: the new row still goes.
  data.Append();
  data.FieldByName("NAME").SetAsString("dropped");
  // Closing with mrAbort makes Execute answer false and cancel the appended row, so the count
  // stays 2 and the data set is back in browse.
  WhenShown([](TTestDialog& d) { d.done(mrAbort); });
  EXPECT_FALSE(TTestDialog::Execute(&data));
  EXPECT_EQ(data.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(data.RecordCount(), 2);
}

}  // namespace
