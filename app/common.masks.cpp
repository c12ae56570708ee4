/*
 * Keeps one TEditValidator for the whole program, linking mask edits to a built-in validator kind
 * or a custom message. Registering an edit sets its regular-expression mask and routes its
 * validate event to DoValidateControl. That method looks the sender up in the map and writes the
 * error text. The free notification removes a destroyed edit from the map.
 */
#include "common.masks.h"

#include "platform.rtl.exceptions.h"
#include "platform.text.format.h"
#include "platform.ui.dbedit.h"

namespace {

std::unique_ptr<TEditValidator> Validator;

// Both tax number kinds share one mask and differ only in their messages; vtCUSTOM has no built-in
// mask and gives "".
const char* MaskOf(TValidatorType AType) {
  switch (AType) {
    case vtEMAIL:
      return EmailMask;
    case vtADOSZAM:
    case vtCSOPORTOSADOSZAM:
      return AdoszamMask;
    case vtCUSTOM:
      break;
  }
  return "";
}

// The texts are loaded from the resource strings on each call.
std::string MessageOf(TValidatorType AType) {
  switch (AType) {
    case vtEMAIL:
      return platform::rtl::LoadResString(SEmailError);
    case vtADOSZAM:
      return platform::rtl::LoadResString(SAdoszamError);
    case vtCSOPORTOSADOSZAM:
      return platform::rtl::LoadResString(SCsoportosAdoszamError);
    case vtCUSTOM:
      break;
  }
  return "";
}

}  // namespace

TEditValidator::TEditValidator() {
  // Erasing on a component's destruction keeps FComponents from holding pointers to freed edits.
  FFreeNotification.OnFreeNotification = [this](QObject* AComponent) { FComponents.erase(AComponent); };
}

void TEditValidator::Add(QWidget* AComponent, TValidatorType AValidatorType) {
  // The record's message stays empty; built-in kinds get their text from MessageOf when validation
  // fails.
  Register(AComponent, {"", AValidatorType}, MaskOf(AValidatorType));
}

void TEditValidator::Add(QWidget* AComponent, const std::string& AEditMask,
                         const std::string& AErrorMessage) {
  Register(AComponent, {AErrorMessage, vtCUSTOM}, AEditMask);
}

void TEditValidator::Register(QWidget* AComponent, const TValidatorRecord& ARecord,
                              const std::string& AEditMask) {
  auto* edit = dynamic_cast<platform::ui::TDBTextEdit*>(AComponent);
  if (edit == nullptr) throw platform::rtl::EArgumentException("The validator needs a mask edit");
  // Registering the same edit again overwrites its record.
  FComponents[AComponent] = ARecord;
  FFreeNotification.FreeNotification(AComponent);
  platform::ui::TcxMaskEditProperties& properties = edit->Properties();
  properties.MaskKind = platform::ui::emkRegExprEx;
  properties.EditMask = AEditMask;
  properties.OnValidate = [this](QWidget* ASender, std::string& ADisplayValue, std::string& AErrorText,
                                 bool& AError) {
    DoValidateControl(ASender, ADisplayValue, AErrorText, AError);
  };
}

void TEditValidator::DoValidateControl(QObject* Sender, std::string& DisplayValue, std::string& ErrorText,
                                       bool& Error) {
  // Acts only when the edit already judged the value invalid; a valid value leaves ErrorText
  // untouched.
  if (!Error) return;
  const auto found = FComponents.find(Sender);
  if (found == FComponents.end()) return;
  const TValidatorRecord& record = found->second;
  const std::string message =
      record.ValidatorType == vtCUSTOM ? record.ErrorMessage : MessageOf(record.ValidatorType);
  // The rejected text fills "%s"; e.g. "1234" under vtADOSZAM gives the tax number message quoting
  // "1234".
  ErrorText = platform::text::Format(message, {DisplayValue});
}

TEditValidator& EditValidator() {
  // Created lazily; after FreeEditValidator the next call makes a new, empty validator.
  if (!Validator) Validator = std::make_unique<TEditValidator>();
  return *Validator;
}

void FreeEditValidator() {
  Validator.reset();
}
