/*
 * Turns an answer object into a flat list of findings by testing its runtime interface in a fixed
 * order and taking the first branch that matches. General error and exception answers give one
 * finding each, and a general error answer may add its technical messages. Validation result lists
 * give one finding per item. Each branch returns at once, so an object that matches two casts is
 * reported only by the earlier one.
 */
#include "noi.api.validation.h"

namespace {

template <typename L, typename F>
void ForEachItem(const TNOIIntf<L>& AList, F AEach) {
  // Count is read again on each pass, and the findings follow the item order of the list.
  for (int i = 0; i < AList->Count(); ++i) AEach(AList->GetItem(i));
}

void AddTechnical(std::vector<TNOIResponseFinding>& AFindings,
                  const TNOIIntf<INOITechnicalValidationResultTypeList>& AList) {
  ForEachItem(AList, [&](const TNOIIntf<INOITechnicalValidationResultType>& item) {
    AFindings.push_back({rfTechnical, static_cast<int>(item->GetValidationResultCode()),
                         item->GetValidationErrorCode(), item->GetMessage()});
  });
}

}  // namespace

std::vector<TNOIResponseFinding> NOIResponseFindings(const TNOIIntf<INOIInterface>& AIntf) {
  std::vector<TNOIResponseFinding> findings;
  if (!AIntf) return findings;
  // An exception response whose function code is not fcError is not reported here and drops
  // through to the later casts.
  if (auto exception = std::dynamic_pointer_cast<INOIGeneralExceptionResponse>(AIntf);
      exception && exception->GetFuncCode() == fcError) {
    findings.push_back({rfGeneralError, std::nullopt, exception->GetErrorCode(), exception->GetMessage()});
    return findings;
  }
  if (auto error = std::dynamic_pointer_cast<INOIGeneralErrorResponse>(AIntf)) {
    if (auto result = error->GetResult(); result && result->GetFuncCode() == fcError)
      findings.push_back({rfGeneralError, std::nullopt, result->GetErrorCode(), result->GetMessage()});
    if (auto messages = error->GetTechnicalValidationMessages()) AddTechnical(findings, messages);
    return findings;
  }
  if (auto exception = std::dynamic_pointer_cast<INOIException>(AIntf)) {
    findings.push_back(
        {rfException, std::nullopt, exception->GetExceptionClassName(), exception->GetMessage()});
    return findings;
  }
  if (auto answer = std::dynamic_pointer_cast<INOIBasicResponseType>(AIntf)) {
    if (auto result = answer->GetResult(); result && result->GetFuncCode() == fcError) {
      std::optional<std::string> code;
      // An empty error code becomes an absent ErrorCode here, while the other branches pass the
      // text as it is.
      if (!result->GetErrorCode().empty()) code = result->GetErrorCode();
      findings.push_back({rfException, std::nullopt, code, result->GetMessage()});
    }
    return findings;
  }
  if (auto list = std::dynamic_pointer_cast<INOITechnicalValidationResultTypeList>(AIntf)) {
    AddTechnical(findings, list);
  } else if (auto business = std::dynamic_pointer_cast<INOIBusinessValidationResultTypeList>(AIntf)) {
    ForEachItem(business, [&](const TNOIIntf<INOIBusinessValidationResultType>& item) {
      std::string message = item->GetMessage();
      if (auto pointer = item->GetPointer()) {
        if (!pointer->GetTag().empty()) message += "\r\nPointer tag: " + pointer->GetTag();
        message += "\r\nPointer line: " + std::to_string(pointer->GetLine());
        if (!pointer->GetValue().empty()) message += "\r\nPointer value: " + pointer->GetValue();
      }
      findings.push_back({rfBusiness, static_cast<int>(item->GetValidationResultCode()),
                          item->GetValidationErrorCode(), message});
    });
  }
  return findings;
}
