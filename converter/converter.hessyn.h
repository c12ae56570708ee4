#pragma once

// The double-entry posting file of the Hessyn accounting program: the transfer header, the
// partners, the exchange rates and one voucher per invoice with its posting and VAT summary rows.

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "converter.xml.h"

struct TAfaTetelRecord {
  int16_t Afatipus = 0;
  int16_t Afakulcs = 0;
  int16_t ElolegTipus = 0;
  Currency DEVNetto;
  Currency DEVAfa;
  Currency HUFNetto;
  Currency HUFAFA;
};

class THessynXMLConverter : public TXMLCollapsedConverter {
public:
  THessynXMLConverter(platform::rtti::TObject* AOwner, TCustomConverterParams* AConverterParams);

  // The nodes under the root, each made at its first use.
  TXMLNode AdatokNode();
  TXMLNode PartnerekNode();
  TXMLNode BizonylatokNode();
  TXMLNode ArfolyamokNode();

  // The first 8 characters of the tax number; without one, the MD5 (of the UTF-16LE bytes, upper-case
  // hexadecimal) of the upper-cased name and address with city.
  std::string PartnerID(const TImportInvoicePartner& APartner) const;
  // The Hessyn VAT type code of a line.
  static int16_t AfaTipus(const TImportInvoice& AInvoice, const TCustomImportInvoiceLine& ALine);

protected:
  void DoWrite() override;

private:
  void WriteBizonylat(TImportInvoice& AInvoice);
  std::string WritePartner(const TImportInvoice& AInvoice);
  void WriteArfolyam(const TImportInvoice& AInvoice);
  void WriteBizonylatTetelek(TXMLNode ATetelekNode, const TImportInvoice& AInvoice,
                             const TCustomImportInvoiceLine& ALine);
  void AddBizonylatTetel(TXMLNode ATetelekNode, const TCustomImportInvoiceLine& ALine,
                         const Variant& ATartozik, const Variant& AKovetel, const Currency& ADevOsszeg,
                         const Currency& AHufOsszeg, const Currency& AArfolyam, const std::string& ASzoveg);

  TXMLNode FRoot;
  TXMLNode FAdatokNode;
  TXMLNode FPartnerekNode;
  TXMLNode FBizonylatokNode;
  TXMLNode FArfolyamokNode;
  std::set<std::string> FPartnerek;
  std::set<std::string> FArfolyamok;
  // The summary keeps the order in which its keys first came, so a file reads the same every run.
  std::unordered_map<std::string, size_t> FAfaTetelek;
  std::vector<TAfaTetelRecord> FAfaTetelRecords;
};

// Registers the writer under HESSXML.
void RegisterHessynConverter();
