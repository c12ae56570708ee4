#pragma once

// Invoices for the account-assignment tests: a 27 % sale, a 0 % sale of a service, a reverse-charge
// purchase, a purchase with two 27 % lines and a 0 % line, an invoice without lines and one without data.

#include <memory>

#include "../converter/invoice_fixture.h"
#include "common.feladas.h"
#include "converter.h"

namespace tly_test {

enum TKontirFixtureInvoice { kfSale27, kfSale0, kfPurchaseFAD, kfPurchase27, kfNoLines, kfNoData };

inline TImportInvoice& AddKontirInvoice(TImportInvoiceList& AList, const char* ANumber,
                                        TInvoiceDirection ADirection, const char* APartner) {
  auto* invoice = new TImportInvoice();
  invoice->SetInvoiceNumber(ANumber);
  invoice->SetDirection(ADirection);
  invoice->Customer()->SetName(ADirection == idOutbound ? APartner : "Saját Kft.");
  invoice->Supplier()->SetName(ADirection == idOutbound ? "Saját Kft." : APartner);
  invoice->SetInvoiceIssueDate(Day(2026, 11, 2));
  invoice->SetInvoiceDeliveryDate(Day(2026, 11, 2));
  invoice->SetPaymentDate(Day(2026, 11, 17));
  invoice->SetPaymentMethod(pmTransfer);
  AList.Add(invoice);
  return *invoice;
}

// Both parties with EU tax numbers: an invoice without VAT between them is an EU invoice.
inline void GiveEUTaxNumbers(TImportInvoice& AInvoice) {
  AInvoice.Customer()->SetEUTaxNumber("DE123456789");
  AInvoice.Supplier()->SetEUTaxNumber("HU12345678");
}

inline std::unique_ptr<TImportInvoiceList> KontirInvoices() {
  auto list = std::make_unique<TImportInvoiceList>();
  TImportInvoice& sale27 = AddKontirInvoice(*list, "S-27", idOutbound, "Vevő Kft.");
  AddLine(sale27, "Termék 27%", 27, "10000", "2700", "10000", "2700");
  SumLines(sale27);

  TImportInvoice& sale0 = AddKontirInvoice(*list, "S-0", idOutbound, "Árpád Bt.");
  AddLine(sale0, "Tanácsadás 0%", 0, "5000", "0", "5000", "0").SetLineNatureIndicator(lniService);
  SumLines(sale0);

  TImportInvoice& fad = AddKontirInvoice(*list, "P-FAD", idInBound, "Építő Zrt.");
  AddLine(fad, "Építési munka", 0, "200000", "0", "200000", "0").SetVatDomesticReverseCharge(true);
  SumLines(fad);

  TImportInvoice& purchase = AddKontirInvoice(*list, "P-27", idInBound, "Szállító Kft.");
  AddLine(purchase, "Irodaszer", 27, "1000", "270", "1000", "270");
  AddLine(purchase, "Nyomtató", 27, "40000", "10800", "40000", "10800");
  AddLine(purchase, "Könyv", 0, "3000", "0", "3000", "0");
  SumLines(purchase);

  TImportInvoice& noLines = AddKontirInvoice(*list, "X-1", idInBound, "Ismeretlen Kft.");
  noLines.SetInvoiceGrossAmount(Amount("1270"));

  TImportInvoice& noData = AddKontirInvoice(*list, "X-2", idInBound, "Nincs Adat Kft.");
  noData.SetNoData(true);
  noData.SetPaymentDate(TDate(platform::types::NoDateValue));
  return list;
}

// The posting configuration of a firm without overrides, for the life of a test.
struct TDefaultPostingConfig {
  TDefaultPostingConfig() { InitializeFeladasConfig(); }
  ~TDefaultPostingConfig() { FinalizeFeladasConfig(); }
  TDefaultPostingConfig(const TDefaultPostingConfig&) = delete;
  TDefaultPostingConfig& operator=(const TDefaultPostingConfig&) = delete;
};

}  // namespace tly_test
