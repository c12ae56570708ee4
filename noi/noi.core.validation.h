#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform.rtti.variant.h"

class INOIInterface;

enum TValidationType : int { vaException, vaGeneralError, vaTechnical, vaBusiness, vaLog };

// One warning or error: ResultCode is Null, an integer or a text; ErrorCode Null or a text.
struct TValidationRecord {
  TValidationType ValidationType = vaException;
  platform::rtti::Variant ResultCode;
  platform::rtti::Variant ErrorCode;
  std::string Message;

  static TValidationRecord Create(TValidationType AValidationType, const platform::rtti::Variant& AResultCode,
                                  const platform::rtti::Variant& AErrorCode, const std::string& AMessage);
};

// An empty list means no problems.
using TValidationRecords = std::vector<TValidationRecord>;

class TNOIValidation {
public:
  TNOIValidation() = delete;

  static void Add(TValidationType AValidationType, const platform::rtti::Variant& AResultCode,
                  const platform::rtti::Variant& AErrorCode, const std::string& AMessage,
                  TValidationRecords& AValidations);
  static void Add(const TValidationRecords& AFromValidations, TValidationRecords& AValidations);
  static std::string ValidationTypeToStr(TValidationType AValidationType);

  // The records of an answer object; true when there are none (a nil answer included).
  static bool IsResponseValid(const std::shared_ptr<INOIInterface>& AIntf, TValidationRecords& AValidations);
  // As above; AResponse is the answer seen as T when it is valid (nil when it is no T).
  template <typename T>
  static bool IsResponseValid(const std::shared_ptr<INOIInterface>& AIntf, std::shared_ptr<T>& AResponse,
                              TValidationRecords& AValidations) {
    AResponse = nullptr;
    if (!IsResponseValid(AIntf, AValidations)) return false;
    AResponse = std::dynamic_pointer_cast<T>(AIntf);
    return true;
  }
};
