/*
 * Tracks data-bound edits whose field is required and marks them with a border. Scan walks a
 * widget tree, and CheckControl decides per edit whether to add or remove it. Freed controls drop
 * out of FControls through the free notification. A single controller is created lazily by
 * RequiredController and destroyed by FreeRequiredController; IsEditValueModified reports and
 * resets an edit's modified-after-enter state.
 */
#include "qevvcl.devexpress.required.h"

#include <algorithm>
#include <memory>

using platform::ui::IDataBoundEdit;

namespace {

std::unique_ptr<TQevdxRequiredController> gController;

}  // namespace

TQevdxRequiredController::TQevdxRequiredController() {
  FNotification.OnFreeNotification = [this](QObject* AComponent) {
    // Removes a destroyed control from the list so that no freed pointer stays in it.
    std::erase_if(FControls, [AComponent](QWidget* control) { return control == AComponent; });
  };
}

bool TQevdxRequiredController::CheckControl(QWidget* AControl) {
  auto* edit = dynamic_cast<IDataBoundEdit*>(AControl);
  // Returning true means the control was handled, so Scan does not descend into its children.
  // Non-edits, unbound edits and check boxes return false.
  if (!edit || edit->DataField().empty() || !edit->DataSet() ||
      edit->EditKind() == platform::ui::TEditKind::CheckBox)
    return false;
  if (edit->DataSet()->FieldByName(edit->DataField()).Required())
    AddRequiredControl(AControl);
  else
    RemoveRequiredControl(AControl);
  return true;
}

void TQevdxRequiredController::Scan(QWidget* AControl) {
  if (!AControl || CheckControl(AControl)) return;
  for (QWidget* child : AControl->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) Scan(child);
}

void TQevdxRequiredController::AddRequiredControl(QWidget* AControl) {
  if (!AControl) return;
  // A control is never listed twice, but its border is reapplied on every call.
  if (std::find(FControls.begin(), FControls.end(), AControl) == FControls.end()) {
    FControls.push_back(AControl);
    FNotification.FreeNotification(AControl);
  }
  if (auto* edit = dynamic_cast<IDataBoundEdit*>(AControl))
    edit->SetRequiredBorder(platform::ui::ColorFromTColor(FColor),
                            edit->EditKind() == platform::ui::TEditKind::CheckListBox
                                ? platform::ui::TRequiredBorder::Container
                                : platform::ui::TRequiredBorder::Edit);
}

void TQevdxRequiredController::RemoveRequiredControl(QWidget* AControl) {
  // Controls that were never listed keep whatever border they have.
  if (std::find(FControls.begin(), FControls.end(), AControl) == FControls.end()) return;
  if (auto* edit = dynamic_cast<IDataBoundEdit*>(AControl)) edit->ClearRequiredBorder();
}

TQevdxRequiredController& RequiredController() {
  if (!gController) gController = std::make_unique<TQevdxRequiredController>();
  return *gController;
}

void FreeRequiredController() {
  gController.reset();
}

bool IsEditValueModified(QWidget* AEdit, platform::rtti::Variant& APrevValue, bool APost) {
  APrevValue = platform::rtti::Variant::Unassigned();
  auto* edit = dynamic_cast<IDataBoundEdit*>(AEdit);
  if (!edit) return false;
  if (APost) {
    const platform::sqlite::TDataSet* dataSet = edit->DataField().empty() ? nullptr : edit->DataSet();
    // Example: a bound dataset in dsEdit or dsInsert gets the value posted, and one in any other
    // state skips posting; an edit with no field or no dataset always posts.
    const bool browsing = dataSet && dataSet->State() != platform::sqlite::TDataSetState::dsEdit &&
                          dataSet->State() != platform::sqlite::TDataSetState::dsInsert;
    if (!browsing) edit->PostEditValue();
  }
  const bool modified = edit->ModifiedAfterEnter();
  // After a change, the old value goes to APrevValue and the current value becomes the new
  // baseline with the flag cleared, so a second call returns false until the next edit.
  if (modified) {
    APrevValue = edit->PrevEditValue();
    edit->SetPrevEditValue(edit->EditValue());
    edit->SetModifiedAfterEnter(false);
  }
  return modified;
}

bool IsEditValueModified(QWidget* AEdit, bool APost) {
  platform::rtti::Variant previous;
  return IsEditValueModified(AEdit, previous, APost);
}
