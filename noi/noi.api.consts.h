/*
 * Declares the tax authority's enumerations, their wire texts, and the static class TNOI that
 * converts between the two. The enums give no explicit values, so their members run 0, 1, 2 and
 * on, and each text table lists its texts in that same order. TNOI's readers and writers match a
 * text to a member by position alone.
 */
#pragma once

#include <array>
#include <string>
#include <string_view>

// The tax authority's enumerations. A text that matches none of a table is read as -1.
enum TNOIFunctionCodeType : int { fcOk, fcError };
enum TNOISoftwareOperationType : int { soLocal, soOnlineService };
enum TNOITechnicalResultCodeType : int { trCritical, trError };
enum TNOIBusinessResultCodeType : int { brError, brWarn, brInfo };
enum TNOIAnnulmentVerificationStatusType : int { avsNotVerifiable, avsPending, avsDone, avsRejected };
// Five statuses against the five texts below: isABorted is 4 and goes with "ABORTED".
enum TNOIInvoiceStatusType : int { isReceived, isProcessing, isSaved, isDone, isABorted };

// Each table's size is fixed in its type, so a table and its enum are kept in step only by hand: a
// new enum member needs its text at the same position.
inline constexpr std::array<std::string_view, 2> NOIFunctionCodeTypeTexts = {"OK", "ERROR"};
inline constexpr std::array<std::string_view, 2> NOISoftwareOperationTypeTexts = {"LOCAL_SOFTWARE",
                                                                                  "ONLINE_SERVICE"};
inline constexpr std::array<std::string_view, 2> NOITechnicalResultCodeTypeTexts = {"CRITICAL", "ERROR"};
inline constexpr std::array<std::string_view, 3> NOIBusinessResultCodeTypeTexts = {"ERROR", "WARN", "INFO"};
inline constexpr std::array<std::string_view, 4> NOIAnnulmentVerificationStatusTypeTexts = {
    "NOT_VERIFIABLE", "VERIFICATION_PENDING", "VERIFICATION_DONE", "VERIFICATION_REJECTED"};
inline constexpr std::array<std::string_view, 5> NOIInvoiceStatusTypeTexts = {"RECEIVED", "PROCESSING",
                                                                              "SAVED", "DONE", "ABORTED"};
// Indexed by a bool turned into 0 or 1, so "false" must stay first.
inline constexpr std::array<std::string_view, 2> NOIBooleanTexts = {"false", "true"};

class TNOI {
public:
  // Deleted so that TNOI is used only through its static members.
  TNOI() = delete;

  static TNOIFunctionCodeType NOIFunctionCodeType(std::string_view AValue);
  static TNOISoftwareOperationType NOISoftwareOperationType(std::string_view AValue);
  static TNOITechnicalResultCodeType NOITechnicalResultCodeType(std::string_view AValue);
  static TNOIBusinessResultCodeType NOIBusinessResultCodeType(std::string_view AValue);
  static TNOIAnnulmentVerificationStatusType NOIAnnulmentVerificationStatusType(std::string_view AValue);
  static TNOIInvoiceStatusType NOIInvoiceStatusType(std::string_view AValue);

  static std::string NOIFunctionCodeTypeToStr(TNOIFunctionCodeType AValue);
  static std::string NOISoftwareOperationTypeToStr(TNOISoftwareOperationType AValue);
  static std::string NOITechnicalResultCodeTypeToStr(TNOITechnicalResultCodeType AValue);
  static std::string NOIBusinessResultCodeTypeToStr(TNOIBusinessResultCodeType AValue);
  static std::string NOIInvoiceStatusTypeToStr(TNOIInvoiceStatusType AValue);
  static std::string BoolToStr(bool AValue);
};
