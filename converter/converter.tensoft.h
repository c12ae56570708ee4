#pragma once

// The Ten-Soft double-entry import: feladas.txt (one posting record per invoice) and ugyfel.txt
// (one record per partner Ten-Soft does not know yet), fixed-width lines in code page 852.

#include <memory>
#include <string>
#include <unordered_map>

#include "converter.h"
#include "converter.tensoft.params.h"
#include "qev.core.multikeydictionary.h"

inline constexpr const char* TenSoftConverterSettingsFrame = "Tframe_TENSOFTCONVERTERSETTINGS";

// Ten-Soft's VAT code of a line: 0 to 11.
int GetTenSoftVatCode(const TCustomImportInvoiceLine& ALine);

// The keys an invoice partner is looked up by in Ten-Soft's partner table.
struct TPartnerKey {
  std::string AdoszamKey;  // the first 8 characters of the tax number
  std::string NevCimKey;   // name and address, each cut to its Ten-Soft width, joined by "|"
};
TPartnerKey GetPartnerKey(const TImportInvoicePartner& APartner);

// The code a partner new to Ten-Soft gets: the same partner data always gives the same code.
std::string GetNewPartnerCode(const TPartnerKey& AKey);

class TTenSoftConverter : public TCustomConverter {
public:
  TTenSoftConverter(platform::rtti::TObject* AOwner, TCustomConverterParams* AConverterParams);

  TTensoftConverterParams* ConverterParams() const;

protected:
  void DoWrite() override;

private:
  struct TPartnerCode {
    std::string Code;  // Ten-Soft's code of a known partner, else the new code
    bool IsNew = false;
  };
  TPartnerCode GetPartnerCode(const TImportInvoice& AInvoice);
  // Empty, with a warning, when an amount does not fit its field.
  std::string PostingRecord(TImportInvoice& AInvoice);
  std::string PartnerRecord(const TImportInvoice& AInvoice, const std::string& ANewCode) const;

  std::string FPartnerLines;
  // The names of the run's new partners by their codes, for telling two partners with one code apart.
  std::unordered_map<std::string, std::string> FNewPartnerNames;
  bool FWithVersionFlag = false;
  // The run's new partners: tax-number key and name-and-address key to the new code.
  std::unique_ptr<TqevMultiKeyDictionary<std::string, std::string, std::string>> FExportedNewPartner;
};

void RegisterTenSoftConverter();
