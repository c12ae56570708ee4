#pragma once

#include "converter.params.h"

// Parameters of the writers that can merge an invoice's lines into its group lines.
class TCollapsedConverterParams : public TCustomConverterParams {
public:
  // CollapsedItems starts as the user's last choice (AppConfig).
  TCollapsedConverterParams(const std::string& AFirmName, const std::string& AFirmTaxNumber,
                            bool AAlanyiMentes, TInvoiceDirection ADirection,
                            platform::types::TDate ABeginDate, platform::types::TDate AEndDate);

  bool CollapsedItems() const { return FCollapsedItems; }
  void SetCollapsedItems(bool AValue) { FCollapsedItems = AValue; }

private:
  bool FCollapsedItems = false;
};
