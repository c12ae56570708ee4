#pragma once

// The download request of one run and one selected row of the preview grid.

#include <cstdint>
#include <string>

#include "noi.api.invoice.simpletypes.h"
#include "onlineszamlautils.h"
#include "platform.types.datetime.h"

struct TPreloadParams {
  platform::types::TDate BeginDate{platform::types::NoDateValue};
  platform::types::TDate EndDate{platform::types::NoDateValue};
  std::string FirmName;
  std::string FirmTaxNumber;
  bool AlanyiMentes = false;
  TInvoiceDirection Direction = idOutbound;
  TRestParams RestParams;

  void Clear();
  // The Hungarian messages of every rule that fails, CRLF between them; True when there are none.
  bool IsValid(std::string& AErrors) const;
};

// Field names equal the preview grid's column field names.
struct TSelectedInvoiceRecord {
  std::string SZAMLASZAM;
  std::string PADOSZAM;
  platform::types::TDateTime INSDATE;
  int32_t BATCHINDEX = 0;
};

// Describes TSelectedInvoiceRecord in the type registry, which fills it from the grid's columns; the
// System types must be registered first. Safe to call more than once.
void RegisterCommonTypes();
