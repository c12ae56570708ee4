#pragma once

// The parameters of a Ten-Soft run: the Ten-Soft firm to import into, its partners and the program
// version, all read from the Ten-Soft data folder by the settings panel.

#include <memory>
#include <string>

#include "converter.h"
#include "converter.params.h"
#include "qev.core.multikeydictionary.h"

// The firm's partners by tax-number key and by name-and-address key.
using TTenSoftPartnerDictionary = TqevMultiKeyDictionary<std::string, std::string, TPartnerRecord>;

class TTensoftConverterParams : public TCustomConverterParams {
public:
  TTensoftConverterParams(const std::string& AFirmName, const std::string& AFirmTaxNumber, bool AAlanyiMentes,
                          TInvoiceDirection ADirection, platform::types::TDate ABeginDate,
                          platform::types::TDate AEndDate);

  // Also needs a chosen firm and a folder holding Ten-Soft's version table.
  bool IsParametersValid(std::string& AErrorMessages) const override;

  const std::string& FirmCode() const { return FFirmCode; }
  void SetFirmCode(const std::string& AValue) { FFirmCode = AValue; }
  TTenSoftPartnerDictionary& PartnerDictionary() const { return *FPartnerDictionary; }
  const std::string& Version() const { return FVersion; }
  void SetVersion(const std::string& AValue) { FVersion = AValue; }

private:
  std::string FFirmCode;
  std::unique_ptr<TTenSoftPartnerDictionary> FPartnerDictionary;
  std::string FVersion;
};
