/*
 * Writes the Kulcs-Soft import as three CSV files: the invoice file through the inherited writer,
 * line rows into ".001" and partner rows into ".002". DoWrite opens both side writers, then for
 * each invoice starts a head row, adds a partner row when one is due, and writes one line row per
 * collapsed line. It finishes the head row only after the lines, because the lines build its
 * remark. The per-invoice counter ties each line row to its head row, and FLineID numbers the line
 * rows across all invoices.
 */
#include "converter.kulcssoft.h"

#include <cmath>

#include "converter.kontirutil.h"

using platform::types::IsNoDate;

namespace {

// Returns an empty cell if either date is missing. Otherwise it takes the absolute difference of
// the two values and truncates it: values 100.0 and 108.5 give "8".
std::string WholeDaysBetween(platform::types::TDate AFrom, platform::types::TDate ATo) {
  if (IsNoDate(AFrom) || IsNoDate(ATo)) return {};
  return std::to_string(static_cast<int64_t>(std::trunc(std::fabs(ATo.Value - AFrom.Value))));
}

}  // namespace

void TKulcsSoftConverter::DoWrite() {
  const std::string& target = ConverterParams()->FileNameOrPath();
  FLines = CreateCSVWriter(ReplaceFileExtension(target, ".001"), 18);
  FPartner = CreateCSVWriter(ReplaceFileExtension(target, ".002"), 10);
  TCSVWriter& csv = *CSVWriter();
  // Line numbering restarts at 1 on every DoWrite.
  FLineID = 1;
  int invoiceCounter = 0;
  for (TImportInvoice* invoice : *Invoices()) {
    if (invoice->NoData()) continue;
    ShowInfo(invoice->InvoiceNumber());
    const bool issued = invoice->Direction() == idOutbound;
    const bool original = invoice->InvoiceOperation() == ioCreate;
    const TImportInvoicePartner& partner = *GetInvoicePartner(*invoice);
    int partnerID = 0;
    // A partner row is written only when this call returns true, which keeps one row per partner
    // ID in ".002".
    const bool newPartner = GetInvoiceVirtualPartnerID(*invoice, partnerID);

    // The row stays open while the lines are written to the other file, and is written out only
    // after column 27 is set.
    csv.AddRow();
    csv.AddValue(0, issued ? "1" : "2");
    csv.AddValue(1, partner.Name());
    csv.AddValue(2, CSVAccount(invoice->GrossAccountNumber()));
    csv.AddValue(3, std::to_string(invoiceCounter));
    if (!issued) csv.AddValue(4, invoice->InvoiceNumber());
    csv.AddValue(5, invoice->InvoiceNumber());
    csv.AddValue(6, std::string(PaymentMethodTexts.at(static_cast<size_t>(invoice->PaymentMethod()))));
    csv.AddValue(7, CSVLocaleDate(invoice->InvoiceDeliveryDate()));
    csv.AddValue(8, CSVLocaleDate(invoice->InvoiceIssueDate()));
    csv.AddValue(9, CSVLocaleDate(invoice->PaymentDate()));
    if (!IsNoDate(invoice->InvoiceDeliveryPeriodEnd()))
      csv.AddValue(10, CSVLocaleDate(invoice->PaymentDate()));
    csv.AddValue(11, CSVAmount(invoice->InvoiceGrossAmount()));
    csv.AddValue(12, invoice->CurrencyCode());
    csv.AddValue(13, CSVAmount(invoice->ExchangeRate()));
    csv.AddValue(16, issued ? "K" : "B");
    csv.AddValue(17, WholeDaysBetween(invoice->InvoiceIssueDate(), invoice->PaymentDate()));
    // "1" whenever the invoice carries any VAT amount, "0" when it is zero.
    csv.AddValue(18, invoice->InvoiceVatAmount() == Currency() ? "0" : "1");
    csv.AddValue(19, std::to_string(RoundedHUF(invoice->InvoiceNetAmount(), invoice->ExchangeRate())));
    csv.AddValue(20, std::to_string(RoundedHUF(invoice->InvoiceGrossAmount(), invoice->ExchangeRate())));
    csv.AddValue(21, "0");
    csv.AddValue(22, original ? "0" : "1");
    if (!original) csv.AddValue(23, invoice->OriginalInvoiceNumber());
    csv.AddValue(24, "0");
    csv.AddValue(25, std::to_string(partnerID));
    csv.AddValue(28, "0");
    csv.AddValue(29, invoice->CashAccounting() ? "1" : "0");

    if (newPartner) WritePartner(partner, partnerID);

    std::string remark;
    // CollapsedLines is asked only when raw lines exist. An invoice without lines gets a warning
    // and a head row with an empty remark.
    const std::vector<TCustomImportInvoiceLine*> lines =
        invoice->Lines()->Count() > 0 ? CollapsedLines(*invoice) : std::vector<TCustomImportInvoiceLine*>{};
    if (lines.empty()) WarnInvoiceWithoutRows(*invoice);
    for (size_t i = 0; i < lines.size(); ++i) {
      WriteLine(*invoice, *lines[i], invoiceCounter);
      if (lines[i]->AdvanceIndicator()) remark += "|Tétel (" + std::to_string(i + 1) + ") Előleg!!";
    }
    csv.AddValue(27, remark);
    csv.WriteRow();
    // Invoices skipped for NoData do not advance the counter, so written invoices are numbered 0,
    // 1, 2 without gaps.
    ++invoiceCounter;
  }
  // The side writers are closed and released so that a later run opens new ones.
  FPartner->Close();
  FLines->Close();
  FPartner.reset();
  FLines.reset();
}

void TKulcsSoftConverter::WritePartner(const TImportInvoicePartner& APartner, int APartnerID) {
  std::string address;
  GetPartnerAddress(APartner, true, address);
  FPartner->AddRow();
  FPartner->AddValue(0, std::to_string(APartnerID));
  FPartner->AddValue(1, APartner.TaxNumber());
  FPartner->AddValue(2, address);
  FPartner->AddValue(7, APartner.EUTaxNumber());
  FPartner->AddValue(8, APartner.CountryCode());
  FPartner->WriteRow();
}

// The post-increment gives this row the current FLineID and leaves the next number for the
// following line.
void TKulcsSoftConverter::WriteLine(const TImportInvoice& AInvoice, const TCustomImportInvoiceLine& ALine,
                                    int AInvoiceCounter) {
  const bool issued = AInvoice.Direction() == idOutbound;
  FLines->AddRow();
  FLines->AddValue(0, std::to_string(FLineID++));
  FLines->AddValue(1, CSVAccount(ALine.LineNetAccountNumber()));
  FLines->AddValue(2, CSVAmount(ALine.LineNetAmount()));
  FLines->AddValue(3, std::to_string(ALine.VatPercentage()));
  FLines->AddValue(4, std::to_string(AInvoiceCounter));
  // Issued invoices take the payable VAT account, received ones the reclaimable account.
  FLines->AddValue(
      5, CSVAccount(issued ? ALine.LineVatAccountNumberPayable() : ALine.LineVatAccountNumberReclaimable()));
  FLines->AddValue(6, "AKO");
  FLines->AddValue(7, "ANE");
  FLines->AddValue(8, AInvoice.InvoiceOperation() == ioCreate ? "0" : "1");
  FLines->AddValue(10, ALine.LineDescription());
  FLines->AddValue(14, ALine.VatDomesticReverseCharge() ? "1" : "0");
  FLines->WriteRow();
}

// Both codes write with the same class. KS registers as a collapsed writer and KSQBL as a plain
// one.
void RegisterKulcsSoftConverters() {
  TCustomConverter::RegisterCollapsedWriter("KS", "Kulcs-Soft főkönyv", "csv", false,
                                            &CreateWriter<TKulcsSoftConverter>);
  TCustomConverter::RegisterWriter("KSQBL", "Kulcs-Soft főkönyv (Quibill)", "csv", false,
                                   &CreateWriter<TKulcsSoftConverter>);
}
