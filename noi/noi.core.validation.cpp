#include "noi.core.validation.h"

#include <array>
#include <string_view>

#include "noi.core.wiretext.h"

namespace {

const std::array<std::string_view, 5> ValidationTypeTexts = {"Exception", "General error", "Technical validation",
                                                             "Business validation", "Log"};

}  // namespace

TValidationRecord TValidationRecord::Create(TValidationType AValidationType,
                                            const platform::rtti::Variant& AResultCode,
                                            const platform::rtti::Variant& AErrorCode, const std::string& AMessage) {
  return TValidationRecord{AValidationType, AResultCode, AErrorCode, AMessage};
}

void TNOIValidation::Add(TValidationType AValidationType, const platform::rtti::Variant& AResultCode,
                         const platform::rtti::Variant& AErrorCode, const std::string& AMessage,
                         TValidationRecords& AValidations) {
  AValidations.push_back(TValidationRecord::Create(AValidationType, AResultCode, AErrorCode, AMessage));
}

void TNOIValidation::Add(const TValidationRecords& AFromValidations, TValidationRecords& AValidations) {
  if (&AFromValidations == &AValidations) {
    // Appending a list to itself doubles it; copy first so the source does not grow underneath.
    TValidationRecords copy = AFromValidations;
    AValidations.insert(AValidations.end(), copy.begin(), copy.end());
    return;
  }
  AValidations.insert(AValidations.end(), AFromValidations.begin(), AFromValidations.end());
}

std::string TNOIValidation::ValidationTypeToStr(TValidationType AValidationType) {
  return std::string(NOIWireText(ValidationTypeTexts, AValidationType));
}
