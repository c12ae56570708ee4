#pragma once
// A text edit that shows and edits one field of a data set's current record, or an unbound text, with an
// optional regular-expression mask that the whole text must match.
#include <QLineEdit>
#include <QRegularExpression>
#include <functional>
#include <string>

#include "platform.rtl.exceptions.h"
#include "platform.ui.databound.h"

namespace platform::ui {

// The error of an edit whose text does not match its mask.
TLY_DECLARE_EXCEPTION(EcxEditValidationError, platform::rtl::Exception);

enum TcxEditMaskKind { emkStandard, emkRegExpr, emkRegExprEx };

// Called when the edit finds its text invalid (AError true): the handler may change the error text or
// accept the value by clearing AError.
using TcxEditValidateEvent =
    std::function<void(QWidget* ASender, std::string& ADisplayValue, std::string& AErrorText, bool& AError)>;

// The mask settings of an edit.
struct TcxMaskEditProperties {
  TcxEditMaskKind MaskKind = emkStandard;
  std::string EditMask;
  TcxEditValidateEvent OnValidate;
};

class TDBTextEdit : public QLineEdit, public IDataBoundEdit, private platform::sqlite::IDataSetObserver {
public:
  explicit TDBTextEdit(QWidget* AParent = nullptr);
  ~TDBTextEdit() override;

  // The field of ADataSet the edit shows; a null data set leaves the edit unbound.
  void SetDataBinding(platform::sqlite::TDataSet* ADataSet, std::string AField);
  // The mask and its handler; an empty mask accepts every text.
  TcxMaskEditProperties& Properties() noexcept { return FProperties; }

  // Called after each change of the text by the user.
  std::function<void(TDBTextEdit*)> OnChange;

  // True when the text is empty or matches the mask as a whole.
  bool IsValidText() const;
  // EcxEditValidationError with the handler's text unless the text is valid.
  void ValidateEdit();

  TEditKind EditKind() const override { return TEditKind::Edit; }
  std::string DataField() const override { return FField; }
  platform::sqlite::TDataSet* DataSet() const override { return FDataSet; }
  void SetRequiredBorder(const QColor& AColor, TRequiredBorder AStyle) override;
  void ClearRequiredBorder() override;
  platform::rtti::Variant EditValue() const override;
  platform::rtti::Variant PrevEditValue() const override { return FPrevValue; }
  void SetPrevEditValue(const platform::rtti::Variant& AValue) override { FPrevValue = AValue; }
  bool ModifiedAfterEnter() const override { return FModifiedAfterEnter; }
  void SetModifiedAfterEnter(bool AValue) override { FModifiedAfterEnter = AValue; }
  // Validates the text and writes it to the bound field while the data set is being edited.
  void PostEditValue() override;

private:
  void DataSetReset() override { LoadFromField(); }
  void RowInserted(int) override {}
  void RowDeleted(int) override {}
  void RowChanged(int) override {}
  void CurrentRowChanged(int) override { LoadFromField(); }
  void StateChanged(platform::sqlite::TDataSetState) override { LoadFromField(); }

  // The field's text, unless the user's change is still pending.
  void LoadFromField();
  void UserEdited();
  bool IsEditing() const;
  platform::sqlite::TField* Field() const;

  platform::sqlite::TDataSet* FDataSet = nullptr;
  std::string FField;
  TcxMaskEditProperties FProperties;
  platform::rtti::Variant FPrevValue;
  bool FModifiedAfterEnter = false;
  bool FLoading = false;
};

}  // namespace platform::ui
