/*
 * Builds the invoices that the writer cases post: a date from its parts, a Currency from text, a
 * partner's name, tax number and address, a line with its amounts in the invoice currency and in
 * forints, and invoice totals summed from the lines.
 */
#pragma once

// Invoices built in code for the writer tests.

#include <memory>
#include <string>

#include "noi.reader.invoice.h"
#include "platform.rtti.lists.h"
#include "platform.types.datetime.h"

namespace tly_test {

inline platform::types::TDate Day(int AYear, int AMonth, int ADay) {
  return platform::types::EncodeDate(AYear, AMonth, ADay);
}

// Amounts are given as text so decimals such as "10543.5" reach Currency::Parse as written.
inline Currency Amount(const char* AText) {
  return Currency::Parse(AText);
}

// A partner with a tax number and a street address.
inline void FillPartner(TImportInvoicePartner& APartner, const std::string& AName,
                        const std::string& ATaxNumber, const std::string& APostalCode,
                        const std::string& ACity, const std::string& AStreet, const std::string& APlace,
                        const std::string& ANumber) {
  // An empty ATaxNumber is set as given; the writer cases use it for partners without a tax
  // number.
  APartner.SetName(AName);
  APartner.SetTaxNumber(ATaxNumber);
  APartner.SetPostalCode(APostalCode);
  APartner.SetCity(ACity);
  APartner.SetStreetName(AStreet);
  APartner.SetPublicPlaceCategory(APlace);
  APartner.SetNumber(ANumber);
}

// A line with its amounts in the invoice currency and in forints.
inline TImportInvoiceLine& AddLine(TImportInvoice& AInvoice, const std::string& ADescription,
                                   int AVatPercentage, const char* ANet, const char* AVat,
                                   const char* ANetHUF, const char* AVatHUF) {
  // The line is created with its invoice and appended to that invoice's Lines. Gross amounts are
  // net plus VAT in both currencies, so a caller gives four numbers: "100", "27" gives gross 127.
  auto* line = new TImportInvoiceLine(&AInvoice);
  line->SetLineDescription(ADescription);
  line->SetVatPercentage(AVatPercentage);
  line->SetLineNetAmount(Amount(ANet));
  line->SetLineVatAmount(Amount(AVat));
  line->SetLineGrossAmount(Amount(ANet) + Amount(AVat));
  line->SetLineNetAmountHUF(Amount(ANetHUF));
  line->SetLineVatAmountHUF(Amount(AVatHUF));
  line->SetLineGrossAmountHUF(Amount(ANetHUF) + Amount(AVatHUF));
  AInvoice.Lines()->Add(line);
  return *line;
}

// Totals from the lines.
inline void SumLines(TImportInvoice& AInvoice) {
  Currency net, vat, netHUF, vatHUF;
  for (TImportInvoiceLine* line : *AInvoice.Lines()) {
    net += line->LineNetAmount();
    vat += line->LineVatAmount();
    netHUF += line->LineNetAmountHUF();
    vatHUF += line->LineVatAmountHUF();
  }
  AInvoice.SetInvoiceNetAmount(net);
  AInvoice.SetInvoiceVatAmount(vat);
  AInvoice.SetInvoiceGrossAmount(net + vat);
  AInvoice.SetInvoiceNetAmountHUF(netHUF);
  AInvoice.SetInvoiceVatAmountHUF(vatHUF);
  AInvoice.SetInvoiceGrossAmountHUF(netHUF + vatHUF);
}

}  // namespace tly_test
