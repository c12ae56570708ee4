/*
 * Keeps lists of validation records, where an empty list means no problems. Add appends either one
 * record or a whole list. IsResponseValid clears the list, then turns each finding of an answer
 * object into a record, mapping the finding's kind to a validation type. ValidationTypeToStr gives
 * the type's text from a table laid out in enumeration order.
 */
#include "noi.core.validation.h"

#include "noi.api.validation.h"

#include <array>
#include <string_view>

#include "noi.core.wiretext.h"

namespace {

// Indexed by TValidationType value, so the order must match the enumeration, vaException through
// vaLog; a value outside 0..4 gives the empty text.
const std::array<std::string_view, 5> ValidationTypeTexts = {
    "Exception", "General error", "Technical validation", "Business validation", "Log"};

}  // namespace

TValidationRecord TValidationRecord::Create(TValidationType AValidationType,
                                            const platform::rtti::Variant& AResultCode,
                                            const platform::rtti::Variant& AErrorCode,
                                            const std::string& AMessage) {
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

bool TNOIValidation::IsResponseValid(const std::shared_ptr<INOIInterface>& AIntf,
                                     TValidationRecords& AValidations) {
  // Maps finding.Kind to a type by position: 0 general error, 1 technical, 2 business, 3
  // exception. Kind is used as the index directly, so it must lie in 0..3.
  static constexpr TValidationType Types[] = {vaGeneralError, vaTechnical, vaBusiness, vaException};
  // Cleared first, so the list holds only this answer's records and anything the caller had in it
  // is lost.
  AValidations.clear();
  for (const TNOIResponseFinding& finding : NOIResponseFindings(AIntf)) {
    using platform::rtti::Variant;
    // A missing result code becomes Null and a present one is stored as a 32-bit integer; a
    // missing error code also becomes Null.
    Add(Types[finding.Kind],
        finding.ResultCode ? Variant(static_cast<int32_t>(*finding.ResultCode)) : Variant::Null(),
        finding.ErrorCode ? Variant(*finding.ErrorCode) : Variant::Null(), finding.Message, AValidations);
  }
  return AValidations.empty();
}
