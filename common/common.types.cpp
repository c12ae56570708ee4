/*
 * Resets and validates the download request of a run, and registers TSelectedInvoiceRecord's
 * fields in the type registry once per process.
 */
#include "common.types.h"

#include <mutex>

#include "platform.rtti.registry.h"

using platform::types::IsNoDate;

void TPreloadParams::Clear() {
  BeginDate = platform::types::TDate{platform::types::NoDateValue};
  EndDate = platform::types::TDate{platform::types::NoDateValue};
  FirmName.clear();
  FirmTaxNumber.clear();
  Direction = idOutbound;
  RestParams.Clear();
}

// Messages accumulate in a fixed order: credential errors first, then the dates, then the firm.
bool TPreloadParams::IsValid(std::string& AErrors) const {
  AErrors.clear();
  auto add = [&](const std::string& AMessage) {
    if (!AErrors.empty()) AErrors += "\r\n";
    AErrors += AMessage;
  };
  std::string credentials;
  if (!RestParams.IsValid(credentials)) add(credentials);
  const bool noBegin = IsNoDate(BeginDate);
  const bool noEnd = IsNoDate(EndDate);
  if (noBegin) add("Nem adta meg az időszak kezdetét!");
  if (noEnd) add("Nem adta meg az időszak végét!");
  if (!noBegin && !noEnd) {
    // The length rule applies only when both dates are set and in the right order.
    if (BeginDate > EndDate)
      add("A kezdő dátumnak kisebbnek kell lennie, mint a vége dátumnak!");
    else if (EndDate > BeginDate + 34)
      add("A dátum intervallum nem lehet 35 napnál nagyobb!");
  }
  if (FirmName.empty()) add("Nem választott céget");
  return AErrors.empty();
}

void RegisterCommonTypes() {
  static std::once_flag once;
  // call_once makes repeated or concurrent calls register the record only once.
  std::call_once(once, [] {
    using R = TSelectedInvoiceRecord;
    using platform::rtti::mvPublic;
    platform::rtti::RegisterRecord<R>("common.types", "TSelectedInvoiceRecord")
        .Field("SZAMLASZAM", &R::SZAMLASZAM, mvPublic)
        .Field("PADOSZAM", &R::PADOSZAM, mvPublic)
        .Field("INSDATE", &R::INSDATE, mvPublic)
        .Field("BATCHINDEX", &R::BATCHINDEX, mvPublic);
  });
}
