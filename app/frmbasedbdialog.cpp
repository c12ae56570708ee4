/*
 * Implements the data-set dialog base. A save action's button sits just left of cancel. Saving
 * pushes each bound edit's pending value, runs the descendant's BeforePost, checks required
 * fields, posts and runs AfterPost. A static runner shows a dialog and then settles the data set
 * and the data module's write transaction. Edits are found by scanning this dialog's child widgets
 * for data-bound edits of the same data set, so a field is matched only when its edit is a child
 * of this dialog.
 */
#include "frmbasedbdialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

#include "common.tly.h"
#include "dmmain.h"
#include "platform.rtl.resourcestring.h"
#include "platform.text.casing.h"
#include "platform.ui.databound.h"
#include "qev.core.dialogs.h"

using platform::sqlite::TDataSet;
using platform::sqlite::TDataSetState;

namespace {

// Insert and edit are the states with a pending record; Cancel is called only in these, so a data
// set in browse state is left alone.
bool IsEditing(const TDataSet& ADataSet) {
  return ADataSet.State() == TDataSetState::dsEdit || ADataSet.State() == TDataSetState::dsInsert;
}

// With no data module or no active write transaction there is nothing to end and the call does
// nothing, so ExecuteDialog may call it whether or not the dialog wrote anything.
void EndWriteTransaction(bool ACommit) {
  if (dm_MAIN == nullptr || !dm_MAIN->tr_WRITE.Active()) return;
  if (ACommit)
    dm_MAIN->tr_WRITE.Commit();
  else
    dm_MAIN->tr_WRITE.Rollback();
}

}  // namespace

Tfrm_BASEDBDIALOG::Tfrm_BASEDBDIALOG(TDataSet* ADataSet, QWidget* AOwner)
    : Tfrm_BASEDIALOG(AOwner), FDataSet(ADataSet) {
  a_POST = new QAction(QString::fromUtf8("Mentés"), al_DIALOG);
  a_POST->setToolTip(QString::fromUtf8("Adatok mentése"));
  a_POST->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  connect(a_POST, &QAction::triggered, this, [this] { oe_POST(); });
  btn_OK = ActionButton(a_POST);
  // The index of the cancel button is read before inserting, so save lands directly left of cancel
  // and after the bar's stretch.
  ButtonLayout()->insertWidget(ButtonLayout()->indexOf(btn_CANCEL), btn_OK);
}

void Tfrm_BASEDBDIALOG::CancelDialog() {
  // The base only closes; the pending record is cancelled first, so the data set leaves the dialog
  // out of edit and insert state.
  if (FDataSet != nullptr && IsEditing(*FDataSet)) FDataSet->Cancel();
  Tfrm_BASEDIALOG::CancelDialog();
}

void Tfrm_BASEDBDIALOG::PostEditValues() {
  for (QWidget* child : findChildren<QWidget*>()) {
    auto* edit = dynamic_cast<platform::ui::IDataBoundEdit*>(child);
    // Edits of another data set, or with no field, are skipped because they have nothing to write
    // into this record.
    if (edit == nullptr || edit->DataSet() != FDataSet || edit->DataField().empty()) continue;
    try {
      edit->PostEditValue();
    } catch (...) {
      // The refusing edit gets the focus and the exception goes on unchanged, so oe_POST stops
      // before BeforePost with the record still in edit state.
      child->setFocus();
      throw;
    }
  }
}

void Tfrm_BASEDBDIALOG::oe_POST() {
  // Values are written first so BeforePost and the required check see what the user typed; any
  // throw leaves done unreached and the dialog open.
  PostEditValues();
  BeforePost();
  CheckRequiredFields();
  FDataSet->Post();
  AfterPost();
  done(mrOk);
}

QWidget* Tfrm_BASEDBDIALOG::EditOfField(const std::string& AFieldName) const {
  for (QWidget* child : findChildren<QWidget*>()) {
    const auto* edit = dynamic_cast<const platform::ui::IDataBoundEdit*>(child);
    if (edit != nullptr && edit->DataSet() == FDataSet &&
        platform::text::SameText(edit->DataField(), AFieldName))
      return child;
  }
  // The first matching child wins; without one the caller gets nullptr.
  return nullptr;
}

void Tfrm_BASEDBDIALOG::CheckRequiredFields() {
  for (int i = 0; i < FDataSet->FieldCount(); ++i) {
    const platform::sqlite::TField& field = FDataSet->Fields(i);
    // Only required, writable, non-calculated fields that are NULL fail; the others are skipped.
    if (!field.Required() || field.ReadOnly() || field.Calculated() || !field.IsNull()) continue;
    // Only the first failing field is reported; its edit gets the focus when the dialog has one,
    // and the throw happens either way.
    if (QWidget* edit = EditOfField(field.FieldName())) edit->setFocus();
    throw ETLYException(
        platform::rtl::FormatResString(platform::sqlite::SFieldRequired, {field.DisplayLabel()}));
  }
}

bool Tfrm_BASEDBDIALOG::ExecuteDialog(TDataSet* ADataSet, const TDialogFactory& ACreate) {
  bool saved = false;
  try {
    // The dialog is destroyed when it leaves scope, whether exec returns or throws.
    std::unique_ptr<Tfrm_BASEDBDIALOG> dialog = ACreate(ADataSet);
    saved = dialog->exec() == mrOk;
    // A dialog closed any way but OK is cancelled and its write rolled back; after OK the record
    // was posted and the write is committed.
    if (!saved && ADataSet != nullptr && IsEditing(*ADataSet)) ADataSet->Cancel();
    EndWriteTransaction(saved);
  } catch (...) {
    // A dialog that fails to open or close leaves neither a pending record nor an open write.
    if (ADataSet != nullptr && IsEditing(*ADataSet)) ADataSet->Cancel();
    EndWriteTransaction(false);
    throw;
  }
  return saved;
}
