/*
 * Binds a line edit to one named field of a data set's current record. As an observer it reloads
 * the text when the data set resets, moves to another record or changes state. While the data set
 * is in edit or insert state and the text passes the mask, each user change goes to the field at
 * once. PostEditValue validates and writes any remaining difference.
 */
#include "platform.ui.dbedit.h"

namespace platform::ui {

using platform::rtti::Variant;
using platform::sqlite::TDataSetState;

TDBTextEdit::TDBTextEdit(QWidget* AParent) : QLineEdit(AParent) {
  // textEdited fires only for user changes and not for setText, so loading a field does not count
  // as a modification.
  connect(this, &QLineEdit::textEdited, this, [this] { UserEdited(); });
}

TDBTextEdit::~TDBTextEdit() {
  if (FDataSet != nullptr) FDataSet->RemoveObserver(this);
}

void TDBTextEdit::SetDataBinding(platform::sqlite::TDataSet* ADataSet, std::string AField) {
  if (FDataSet != nullptr) FDataSet->RemoveObserver(this);
  FDataSet = ADataSet;
  FField = std::move(AField);
  if (FDataSet != nullptr) FDataSet->AddObserver(this);
  FModifiedAfterEnter = false;
  LoadFromField();
}

platform::sqlite::TField* TDBTextEdit::Field() const {
  if (FDataSet == nullptr || FField.empty() || !FDataSet->Active()) return nullptr;
  // An empty data set has no record to read, unless one is being inserted.
  if (FDataSet->IsEmpty() && FDataSet->State() != TDataSetState::dsInsert) return nullptr;
  return &FDataSet->FieldByName(FField);
}

bool TDBTextEdit::IsEditing() const {
  return FDataSet != nullptr &&
         (FDataSet->State() == TDataSetState::dsEdit || FDataSet->State() == TDataSetState::dsInsert);
}

void TDBTextEdit::LoadFromField() {
  if (FDataSet == nullptr || FField.empty()) return;
  platform::sqlite::TField* field = Field();
  const QString text = field != nullptr ? QString::fromStdString(field->AsString()) : QString();
  // An unchanged text returns early, which leaves the cursor and the remembered previous value
  // alone.
  if (text == this->text()) return;
  FLoading = true;
  setText(text);
  FLoading = false;
  // The loaded value becomes the baseline that PrevEditValue reports.
  FPrevValue = EditValue();
}

void TDBTextEdit::UserEdited() {
  FModifiedAfterEnter = true;
  if (FDataSet != nullptr && IsEditing() && IsValidText()) {
    // The record follows the user at once, so the value is there when the dialog posts it.
    if (platform::sqlite::TField* field = Field()) field->SetAsString(text().toStdString());
  }
  if (OnChange) OnChange(this);
}

Variant TDBTextEdit::EditValue() const {
  // An empty text stands for Null.
  if (text().isEmpty()) return Variant::Null();
  return Variant(text().toStdString());
}

bool TDBTextEdit::IsValidText() const {
  if (FProperties.EditMask.empty() || text().isEmpty()) return true;
  // The pattern is anchored, so [0-9]{3} accepts 123 but not 1234. An invalid pattern rejects
  // every non-empty text.
  const QRegularExpression mask(
      QRegularExpression::anchoredPattern(QString::fromStdString(FProperties.EditMask)));
  return mask.isValid() && mask.match(text()).hasMatch();
}

void TDBTextEdit::ValidateEdit() {
  if (IsValidText()) return;
  std::string display = text().toStdString();
  std::string errorText = "Invalid input value";
  bool error = true;
  if (FProperties.OnValidate) FProperties.OnValidate(this, display, errorText, error);
  if (error) throw EcxEditValidationError(errorText);
}

void TDBTextEdit::PostEditValue() {
  ValidateEdit();
  // Validation runs, and may throw, even when the data set is not editing. The field is written
  // only while it is editing, and only when its text differs.
  if (!IsEditing()) return;
  platform::sqlite::TField* field = Field();
  if (field != nullptr && field->AsString() != text().toStdString()) field->SetAsString(text().toStdString());
}

void TDBTextEdit::SetRequiredBorder(const QColor& AColor, TRequiredBorder) {
  setStyleSheet(QString("QLineEdit { border: 1px solid %1; padding: 1px; }").arg(AColor.name()));
}

void TDBTextEdit::ClearRequiredBorder() {
  setStyleSheet(QString());
}

}  // namespace platform::ui
