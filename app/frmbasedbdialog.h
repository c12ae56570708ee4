#pragma once
// The base of the dialogs that edit the current record of one data set: "Mentés" posts it after the
// descendant's checks and the required-field check; Execute commits or rolls back the write transaction.
#include <functional>
#include <memory>

#include "frmbasedialog.h"
#include "platform.sqlite.dataset.h"

class Tfrm_BASEDBDIALOG : public Tfrm_BASEDIALOG {
public:
  // ADataSet is the data set being edited, not owned; the caller has put it into insert or edit state.
  explicit Tfrm_BASEDBDIALOG(platform::sqlite::TDataSet* ADataSet, QWidget* AOwner = nullptr);

  QAction* a_POST;
  QPushButton* btn_OK;

  platform::sqlite::TDataSet* FDataSet;

  // Cancels the pending changes of the data set, then closes.
  void CancelDialog() override;
  // Descendants validate and prepare the record here.
  virtual void BeforePost() {}
  virtual void AfterPost() {}

  // Every data-bound edit of the data set writes (and validates) its pending value; the focus goes to an
  // edit that refuses its value.
  void PostEditValues();
  // The edits' pending values, BeforePost, the required-field check, Post, AfterPost, modal result OK. An
  // exception leaves the dialog open with the record still being edited.
  void oe_POST();
  // The first required data field that is NULL gets the focus and raises ETLYException.
  void CheckRequiredFields();

protected:
  using TDialogFactory = std::function<std::unique_ptr<Tfrm_BASEDBDIALOG>(platform::sqlite::TDataSet*)>;
  // Shows the dialog made by ACreate modally; true when it closed with OK. Afterwards the data set is
  // cancelled unless it was saved, and the data module's write transaction is committed after OK and
  // rolled back otherwise.
  static bool ExecuteDialog(platform::sqlite::TDataSet* ADataSet, const TDialogFactory& ACreate);
  // What each descendant's Execute(ADataSet) calls with its own class.
  template <class TDialog>
  static bool ExecuteDialog(platform::sqlite::TDataSet* ADataSet) {
    return ExecuteDialog(ADataSet, [](platform::sqlite::TDataSet* ADataSetOfDialog) {
      return std::unique_ptr<Tfrm_BASEDBDIALOG>(std::make_unique<TDialog>(ADataSetOfDialog));
    });
  }

  // The data-bound edit of a field of the edited data set among the dialog's children, or nullptr.
  QWidget* EditOfField(const std::string& AFieldName) const;
};
