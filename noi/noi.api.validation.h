#pragma once

#include <optional>
#include <string>
#include <vector>

#include "noi.api.intf.h"

// What an answer object reports as errors, in the order the validation records take them.
enum TNOIResponseFindingKind : int { rfGeneralError, rfTechnical, rfBusiness, rfException };

struct TNOIResponseFinding {
  TNOIResponseFindingKind Kind = rfException;
  std::optional<int> ResultCode;
  std::optional<std::string> ErrorCode;
  std::string Message;
};

// Empty for a nil answer and for an answer without error.
std::vector<TNOIResponseFinding> NOIResponseFindings(const TNOIIntf<INOIInterface>& AIntf);
