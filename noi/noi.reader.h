#pragma once

// The base of the invoice data readers, their registry by data version and the value reading that
// all of them share. Readers are tolerant: a missing element gives an empty text, zero, False or the
// no-date value; a line that cannot be read is left out and reported.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "noi.core.types.h"
#include "noi.core.validation.h"
#include "noi.core.xml.h"
#include "noi.reader.invoice.h"
#include "platform.text.formatsettings.h"

class TCustomInvoiceReader;
// The class reference of a reader: makes an instance.
using TInvoiceReaderClass = std::unique_ptr<TCustomInvoiceReader> (*)();

class TCustomInvoiceReader {
public:
  virtual ~TCustomInvoiceReader() = default;

  // Adds or replaces the class of a version.
  static void RegisterReader(TNOIVersion AVersion, TInvoiceReaderClass AReaderClass);
  // A new reader of the version; nullptr when no class is registered for it.
  static std::unique_ptr<TCustomInvoiceReader> CreateReader(TNOIVersion AVersion);

  // Sets the invoice's version first (the exemption setters depend on it), then reads the document.
  void Read(TImportInvoice* AInvoice, TXMLDocument* AXMLDocument);

  TXMLDocument* XMLDocument() const { return FXMLDocument; }
  TImportInvoice* Invoice() const { return FInvoice; }
  TNOIVersion Version() const { return FVersion; }
  // One vaLog record for every line that could not be read and was left out.
  const TValidationRecords& Warnings() const { return FWarnings; }

  // The text at APath below ANode (from the document when ANode is the document's node), converted;
  // a missing element or text gives the type's empty value.
  template <typename T>
  T ReadNodeValue(TXMLNode ANode, std::string_view APath) const;

protected:
  TCustomInvoiceReader() = default;
  virtual void ReadInvoice() = 0;

  // The element at APath below ANode; nil below a nil node.
  TXMLNode Find(TXMLNode ANode, std::string_view APath) const;
  TXMLNode DocumentNode() const;

  // Fraction (0.27) to whole percent, ties to even.
  static int32_t RateToPercentage(Currency ARate);
  bool IsForintInvoice() const;
  // The amount times the exchange rate, rounded to whole forints (ties to even).
  Currency Converted(Currency AAmount) const;
  Currency ReadExchangeRate(TXMLNode ANode, std::string_view APath) const;

  // The text of taxpayerId, then "-" vatCode and "-" countyCode when they are not empty.
  std::string ReadTaxNumber(TXMLNode ATaxNumberNode) const;
  // TaxNumber, or the member number as TaxNumber and the group's as GroupTaxNumber.
  static void SetPartnerTaxNumbers(TImportInvoicePartner* APartner, const std::string& ATaxNumber,
                                   const std::string& AGroupMemberNumber);
  void ReadAddress(TImportInvoicePartner* APartner, TXMLNode AAddressNode) const;
  // Name, tax numbers, community VAT number and address as data versions 1 and 2 hold them
  // (and the supplier of version 3).
  void ReadPartner(TImportInvoicePartner* APartner, TXMLNode APartnerNode, std::string_view APrefix) const;
  // Each of the line elements in its own guard: a line that raises is freed, left out and reported.
  template <typename TReadLine>
  void ReadLines(std::span<const TXMLNode> ALineNodes, TReadLine AReadLine);

  // Versions 2 and 3: the invoice element of invoiceMain for the invoice's batch index, or nil.
  TXMLNode FindInvoiceElement() const;
  // Versions 2 and 3: number and issue date, then the invoice element and its original invoice number.
  TXMLNode ReadInvoiceStart();
  // Versions 2 and 3: the invoiceDetail element of the head.
  void ReadInvoiceDetail(TXMLNode ADetail);
  // Versions 2 and 3: description, advance flag, nature, unit, unit price and quantity.
  void ReadLineCommon(TImportInvoiceLine* ALine, TXMLNode ALineNode) const;
  // Versions 2 and 3: the amounts of a lineAmountsNormal element.
  void ReadLineAmountsNormal(TImportInvoiceLine* ALine, TXMLNode AAmounts) const;
  // Version 3: the VAT case codes and flags of a lineVatRate element (version 2: the texts).
  void ReadLineVatCase(TImportInvoiceLine* ALine, TXMLNode AVatRate) const;
  // Versions 2 and 3: the four amounts of summaryNormal, then the gross amounts as their sums.
  void ReadSummaryNormal(TXMLNode ASummaryNormal);
  // The VAT of every simplified summary (its own gross times its VAT content), and their gross sums.
  struct TSimplifiedTotals {
    Currency Gross;
    Currency GrossHUF;
    Currency Vat;
    Currency VatHUF;
    bool Found = false;
  };
  TSimplifiedTotals ReadSummariesSimplified(TXMLNode ASummary, std::string_view AContentPath) const;

  TNOIVersion FVersion = nv1;

private:
  void AddLineWarning(size_t AIndex, TXMLNode ALineNode, const std::string& AMessage);

  TXMLDocument* FXMLDocument = nullptr;
  TImportInvoice* FInvoice = nullptr;
  platform::text::TFormatSettings FFormatSettings = ReaderFormatSettings();
  TValidationRecords FWarnings;

  static platform::text::TFormatSettings ReaderFormatSettings();
};

template <>
std::string TCustomInvoiceReader::ReadNodeValue<std::string>(TXMLNode ANode, std::string_view APath) const;
template <>
TDate TCustomInvoiceReader::ReadNodeValue<TDate>(TXMLNode ANode, std::string_view APath) const;
template <>
Currency TCustomInvoiceReader::ReadNodeValue<Currency>(TXMLNode ANode, std::string_view APath) const;
// Empty gives False; "true"/"false" and numbers convert; any other text raises EConvertError.
template <>
bool TCustomInvoiceReader::ReadNodeValue<bool>(TXMLNode ANode, std::string_view APath) const;
// Empty gives 0; a text that is no integer raises EConvertError.
template <>
int32_t TCustomInvoiceReader::ReadNodeValue<int32_t>(TXMLNode ANode, std::string_view APath) const;

template <typename TReadLine>
void TCustomInvoiceReader::ReadLines(std::span<const TXMLNode> ALineNodes, TReadLine AReadLine) {
  for (size_t i = 0; i < ALineNodes.size(); ++i) {
    auto line = std::make_unique<TImportInvoiceLine>(FInvoice);
    try {
      AReadLine(line.get(), ALineNodes[i]);
    } catch (const std::exception& E) {
      AddLineWarning(i, ALineNodes[i], E.what());
      continue;
    }
    FInvoice->Lines()->Add(line.get());
    line.release();
  }
}

// Wire text to value for the readers' own enumerations: no match (also the empty text) gives the
// default shown.
TInvoiceCategory StrToEnumDef(std::string_view AText, TInvoiceCategory ADefault = icNormal);
TPaymentMethod StrToEnumDef(std::string_view AText, TPaymentMethod ADefault = pmCash);
TUnitOfMeasure StrToEnumDef(std::string_view AText, TUnitOfMeasure ADefault = umOwn);

// Frees the registry.
void FinalizeNOIReader();
