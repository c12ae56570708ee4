/*
 * Converts between the tax authority's wire texts and the enum values of noi.api.consts.h. Each
 * reader passes a table and a text to NOIWireTextIndex and casts the position it finds to the
 * enum; each ToStr passes the table and the enum to NOIWireText. A table's positions and its
 * enum's values must therefore stay in the same order.
 */
#include "noi.api.consts.h"

#include "noi.core.wiretext.h"

TNOIFunctionCodeType TNOI::NOIFunctionCodeType(std::string_view AValue) {
  return static_cast<TNOIFunctionCodeType>(NOIWireTextIndex(NOIFunctionCodeTypeTexts, AValue));
}

TNOISoftwareOperationType TNOI::NOISoftwareOperationType(std::string_view AValue) {
  return static_cast<TNOISoftwareOperationType>(NOIWireTextIndex(NOISoftwareOperationTypeTexts, AValue));
}

TNOITechnicalResultCodeType TNOI::NOITechnicalResultCodeType(std::string_view AValue) {
  // The same text can read as different values depending on the table: "ERROR" is position 1 here,
  // giving trError, but position 0 in the business table, giving brError.
  return static_cast<TNOITechnicalResultCodeType>(NOIWireTextIndex(NOITechnicalResultCodeTypeTexts, AValue));
}

TNOIBusinessResultCodeType TNOI::NOIBusinessResultCodeType(std::string_view AValue) {
  return static_cast<TNOIBusinessResultCodeType>(NOIWireTextIndex(NOIBusinessResultCodeTypeTexts, AValue));
}

TNOIAnnulmentVerificationStatusType TNOI::NOIAnnulmentVerificationStatusType(std::string_view AValue) {
  return static_cast<TNOIAnnulmentVerificationStatusType>(
      NOIWireTextIndex(NOIAnnulmentVerificationStatusTypeTexts, AValue));
}

TNOIInvoiceStatusType TNOI::NOIInvoiceStatusType(std::string_view AValue) {
  return static_cast<TNOIInvoiceStatusType>(NOIWireTextIndex(NOIInvoiceStatusTypeTexts, AValue));
}

std::string TNOI::NOIFunctionCodeTypeToStr(TNOIFunctionCodeType AValue) {
  return std::string(NOIWireText(NOIFunctionCodeTypeTexts, AValue));
}

std::string TNOI::NOISoftwareOperationTypeToStr(TNOISoftwareOperationType AValue) {
  return std::string(NOIWireText(NOISoftwareOperationTypeTexts, AValue));
}

std::string TNOI::NOITechnicalResultCodeTypeToStr(TNOITechnicalResultCodeType AValue) {
  return std::string(NOIWireText(NOITechnicalResultCodeTypeTexts, AValue));
}

std::string TNOI::NOIBusinessResultCodeTypeToStr(TNOIBusinessResultCodeType AValue) {
  return std::string(NOIWireText(NOIBusinessResultCodeTypeTexts, AValue));
}

std::string TNOI::NOIInvoiceStatusTypeToStr(TNOIInvoiceStatusType AValue) {
  return std::string(NOIWireText(NOIInvoiceStatusTypeTexts, AValue));
}

// true picks position 1 and false picks position 0 of NOIBooleanTexts, giving the lower-case
// "true" and "false".
std::string TNOI::BoolToStr(bool AValue) {
  return std::string(NOIBooleanTexts[AValue ? 1 : 0]);
}
