/*
 * Builds the parameters of the writers that can merge lines, taking the starting merge choice from
 * the application settings.
 */
#include "converter.params.collapsed.h"

#include "common.appconfig.h"

// Without an AppConfig object the merge option starts off; SetCollapsedItems can still change it
// afterwards.
TCollapsedConverterParams::TCollapsedConverterParams(const std::string& AFirmName,
                                                     const std::string& AFirmTaxNumber, bool AAlanyiMentes,
                                                     TInvoiceDirection ADirection,
                                                     platform::types::TDate ABeginDate,
                                                     platform::types::TDate AEndDate)
    : TCustomConverterParams(AFirmName, AFirmTaxNumber, AAlanyiMentes, ADirection, ABeginDate, AEndDate),
      FCollapsedItems(AppConfig ? AppConfig->CollapsedItems() : false) {}
