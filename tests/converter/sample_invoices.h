/*
 * Builds the fixed invoice list that the converter tests write and compare against expected files.
 * NewInvoice creates each invoice with shared defaults and appends it to the list. SetAccounts and
 * FillAlfa fill line accounts and the recurring Alfa partner. BuildSampleInvoices adds eight
 * invoices in a fixed order, and the expected files and callback lists in the tests depend on that
 * order and on every amount and text.
 */
#pragma once

// The invoices behind the expected files in expected/ (make_expected.py lays out the same data):
// a domestic sale at two rates, a euro sale, exempt lines, an advance, a reverse-charge purchase, a
// partner without a tax number, an invoice without data and one without lines.

#include "invoice_fixture.h"

namespace tly_test {

// The invoice is allocated here and handed to AList.Add, and the returned reference is used while
// the list holds it. Our firm fills the supplier side of outbound invoices and the customer side
// of inbound ones, leaving the other side for the caller. Every invoice starts with transfer
// payment.
inline TImportInvoice& NewInvoice(TImportInvoiceList& AList, const std::string& ANumber,
                                  TInvoiceDirection ADirection, platform::types::TDate AIssue,
                                  platform::types::TDate ADelivery, platform::types::TDate APayment) {
  auto* invoice = new TImportInvoice;
  invoice->SetNOVersion(nv3);
  invoice->SetInvoiceNumber(ANumber);
  invoice->SetDirection(ADirection);
  invoice->SetInvoiceIssueDate(AIssue);
  invoice->SetInvoiceDeliveryDate(ADelivery);
  invoice->SetPaymentDate(APayment);
  invoice->SetPaymentMethod(pmTransfer);
  FillPartner(ADirection == idOutbound ? *invoice->Supplier() : *invoice->Customer(), "Minta Kft.",
              "12345678-2-41", "1000", "Budapest", "Minta", "tér", "1.");
  AList.Add(invoice);
  return *invoice;
}

inline void SetAccounts(TCustomImportInvoiceLine& ALine, const char* ANet) {
  // The net account comes from the caller; every line gets the same VAT accounts, 467 payable and
  // 466 reclaimable.
  ALine.SetLineNetAccountNumber(Variant(std::string(ANet)));
  ALine.SetLineVatAccountNumberPayable(Variant(std::string("467")));
  ALine.SetLineVatAccountNumberReclaimable(Variant(std::string("466")));
}

inline void FillAlfa(TImportInvoicePartner& APartner) {
  // Alfa is the customer of 2024/000123, D-4 and H-8, so all three share one partner.
  FillPartner(APartner, "Alfa Kft.", "11111111-2-41", "1111", "Budapest", "Fő", "utca", "1.");
  APartner.SetCountryCode("HU");
}

inline void BuildSampleInvoices(TImportInvoiceList& AList) {
  TImportInvoice& a =
      NewInvoice(AList, "2024/000123", idOutbound, Day(2024, 3, 5), Day(2024, 3, 4), Day(2024, 3, 20));
  FillAlfa(*a.Customer());
  a.SetGrossAccountNumber(Variant(std::string("311")));
  // Two rates on one invoice, 27 % and 5 %, so writers with per-rate columns fill two groups.
  SetAccounts(AddLine(a, "Szoftver licenc", 27, "10000", "2700", "10000", "2700"), "911");
  // The description holds a double quote and a ";" (the CSV separator), which tests how the CSV
  // writers handle quoting.
  SetAccounts(AddLine(a, "Könyv \"Gyakorlat\"; 2 db", 5, "2000", "100", "2000", "100"), "911");
  SumLines(a);

  TImportInvoice& b =
      NewInvoice(AList, "EU-7", idOutbound, Day(2024, 3, 6), Day(2024, 3, 6), Day(2024, 4, 5));
  FillPartner(*b.Customer(), "Beta GmbH", "", "10115", "Berlin", "Hauptstraße", "", "5");
  b.Customer()->SetEUTaxNumber("DE123456789");
  b.Customer()->SetCountryCode("DE");
  b.SetCurrencyCode("EUR");
  // The line amounts in forints follow from this rate: 101 × 390.5 = 39440.5 and 27.27 × 390.5 =
  // 10648.935, rounded to 10648.94.
  b.SetExchangeRate(Amount("390.5"));
  b.SetGrossAccountNumber(Variant(std::string("317")));
  // The partner has an EU tax number but no domestic one, so writers that need a domestic tax
  // number write none for EU-7.
  SetAccounts(AddLine(b, "Tanácsadás", 27, "101", "27.27", "39440.5", "10648.94"), "923");
  SumLines(b);

  TImportInvoice& c =
      NewInvoice(AList, "C-3", idOutbound, Day(2024, 3, 7), Day(2024, 3, 7), Day(2024, 3, 15));
  FillPartner(*c.Customer(), "Gamma Bt.", "22222222-1-13", "6720", "Szeged", "Kossuth Lajos", "sugárút",
              "10");
  c.Customer()->SetBuilding("B");
  c.Customer()->SetStaircase("2");
  c.Customer()->SetFloor("3");
  c.Customer()->SetDoor("12");
  c.Customer()->SetCountryCode("HU");
  c.SetGrossAccountNumber(Variant(std::string("311")));
  TImportInvoiceLine& objective = AddLine(c, "Oktatás", 0, "50000", "0", "50000", "0");
  // Both lines are 0 %; only the exemption codes TAM and AAM differ, which lets writers tell the
  // two exemption kinds apart.
  objective.SetVatExemption("TAM");
  SetAccounts(objective, "913");
  TImportInvoiceLine& subjective = AddLine(c, "Terembérlet", 0, "20000", "0", "20000", "0");
  subjective.SetVatExemption("AAM");
  SetAccounts(subjective, "913");
  SumLines(c);

  TImportInvoice& d = NewInvoice(AList, "D-4", idOutbound, Day(2024, 3, 8), Day(2024, 3, 8), Day(2024, 3, 8));
  FillAlfa(*d.Customer());
  d.SetInvoiceDeliveryPeriodEnd(Day(2024, 3, 31));
  d.SetGrossAccountNumber(Variant(std::string("311")));
  SetAccounts(AddLine(d, "Anyag", 27, "1000", "270", "1000", "270"), "911");
  // The 27 % advance line sits next to an ordinary 27 % line on account 453; KSZLAKET sums the two
  // into one group.
  TImportInvoiceLine& advance = AddLine(d, "Előleg", 27, "5000", "1350", "5000", "1350");
  advance.SetAdvanceIndicator(true);
  SetAccounts(advance, "453");
  SumLines(d);

  TImportInvoice& e =
      NewInvoice(AList, "E-55", idInBound, Day(2024, 3, 11), Day(2024, 3, 10), Day(2024, 3, 25));
  FillPartner(*e.Supplier(), "Delta Zrt.", "33333333-2-44", "9021", "Győr", "Baross Gábor", "út", "7.");
  e.Supplier()->SetCountryCode("HU");
  // E-55 is an inbound modification of E-50. Its partner is the supplier, and its single 0 % line
  // is a domestic reverse charge.
  e.SetInvoiceOperation(ioModify);
  e.SetOriginalInvoiceNumber("E-50");
  e.SetGrossAccountNumber(Variant(std::string("454")));
  TImportInvoiceLine& reverse = AddLine(e, "Építési munka", 0, "80000", "0", "80000", "0");
  reverse.SetVatDomesticReverseCharge(true);
  SetAccounts(reverse, "521");
  SumLines(e);

  TImportInvoice& f =
      NewInvoice(AList, "SZLA-2024-0042", idOutbound, Day(2024, 3, 12), Day(2024, 3, 12), Day(2024, 3, 12));
  FillPartner(*f.Customer(), "Kiss Anna", "", "4025", "Debrecen", "Piac", "utca", "3.");
  f.Customer()->SetCountryCode("HU");
  f.SetPaymentMethod(pmCash);
  // Cash payment with cash accounting, to a private partner without a tax number.
  f.SetCashAccounting(true);
  f.SetGrossAccountNumber(Variant(std::string("311")));
  SetAccounts(AddLine(f, "Javítás", 27, "3000", "810", "3000", "810"), "913");
  SumLines(f);

  TImportInvoice& g =
      NewInvoice(AList, "G-7", idOutbound, Day(2024, 3, 12), Day(2024, 3, 12), Day(2024, 3, 12));
  FillPartner(*g.Customer(), "Omega Kft.", "44444444-2-42", "1111", "Budapest", "Fő", "utca", "9.");
  // G-7 has a partner but no lines, no gross account and the no-data flag; the writers leave it
  // out entirely.
  g.SetNoData(true);

  TImportInvoice& h =
      NewInvoice(AList, "H-8", idOutbound, Day(2024, 3, 13), Day(2024, 3, 13), Day(2024, 3, 28));
  FillAlfa(*h.Customer());
  // H-8 has a partner and a gross account but no lines and no summing; it produces the "no lines"
  // warning in the Quibill-family writers.
  h.SetGrossAccountNumber(Variant(std::string("311")));
}

}  // namespace tly_test
