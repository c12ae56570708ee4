/*
 * Builds the Ten-Soft run parameters, each with its own empty partner dictionary, and checks them
 * before a run. The check collects the base class's messages, a missing firm code and a folder
 * without Ten-Soft's version table.
 */
#include "converter.tensoft.params.h"

#include "converter.tensoft.tables.h"

TTensoftConverterParams::TTensoftConverterParams(const std::string& AFirmName,
                                                 const std::string& AFirmTaxNumber, bool AAlanyiMentes,
                                                 TInvoiceDirection ADirection,
                                                 platform::types::TDate ABeginDate,
                                                 platform::types::TDate AEndDate)
    : TCustomConverterParams(AFirmName, AFirmTaxNumber, AAlanyiMentes, ADirection, ABeginDate, AEndDate),
      FPartnerDictionary(std::make_unique<TTenSoftPartnerDictionary>()) {}

bool TTensoftConverterParams::IsParametersValid(std::string& AErrorMessages) const {
  std::string messages;
  std::string baseMessages;
  if (!TCustomConverterParams::IsParametersValid(baseMessages)) messages += "\r\n" + baseMessages;
  if (FFirmCode.empty())
    messages += "\r\nNem választotta ki, hogy melyik cégbe szeretné importálni az adatokat!";
  if (FindTenSoftTable(FileNameOrPath(), TenSoftVersionTable).empty())
    messages += "\r\nA könyvtár nem a TEN-SOFT könyvelő program könyvtára!";
  // Each message is added behind a CRLF, so only the leading pair is cut; when just the firm is
  // missing, AErrorMessages holds that one sentence and nothing before it.
  AErrorMessages = messages.starts_with("\r\n") ? messages.substr(2) : messages;
  return messages.empty();
}
