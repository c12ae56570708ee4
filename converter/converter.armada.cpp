/*
 * Writes the Armada general-ledger CSV. Each invoice with data gives one row per collapsed line,
 * and the debit and credit account columns are swapped according to the invoice's direction. An
 * invoice without lines gives no rows and adds a warning instead.
 */
#include "converter.armada.h"

#include "converter.kontirutil.h"

void TArmadaConverter::DoWrite() {
  TCSVWriter& csv = *CSVWriter();
  for (TImportInvoice* invoice : *Invoices()) {
    // Invoices flagged as having no data produce neither rows nor a warning.
    if (invoice->NoData()) continue;
    // Outbound means issued; this flag chooses the document code and which side each account goes
    // on.
    const bool issued = invoice->Direction() == idOutbound;
    const TImportInvoicePartner& partner = *GetInvoicePartner(*invoice);
    const std::string grossAccount = CSVAccount(invoice->GrossAccountNumber());
    // The invoice's own cells are the same on each of its rows.
    const std::string issueDate = CSVFixedDate(invoice->InvoiceIssueDate());
    const std::string paymentDate = CSVFixedDate(invoice->PaymentDate());
    const std::string deliveryDate = CSVFixedDate(invoice->InvoiceDeliveryDate());
    const std::string exchangeRate = CSVAmount(invoice->ExchangeRate());
    const std::vector<TCustomImportInvoiceLine*> lines = CollapsedLines(*invoice);
    if (lines.empty()) WarnInvoiceWithoutRows(*invoice);
    for (const TCustomImportInvoiceLine* line : lines) {
      ShowInfo(invoice->InvoiceNumber());
      const std::string netAccount = CSVAccount(line->LineNetAccountNumber());
      csv.AddRow();
      csv.AddValue(0, issueDate);
      csv.AddValue(1, invoice->InvoiceNumber());
      // An issued invoice gets document code 4 and a received one gets 3.
      csv.AddValue(4, issued ? "4" : "3");
      // Issued invoices put the gross account in column 5 and the net account in 6; received
      // invoices swap the two.
      csv.AddValue(5, issued ? grossAccount : netAccount);
      csv.AddValue(6, issued ? netAccount : grossAccount);
      // The VAT account columns are filled only when the line's VAT differs from a
      // default-constructed Currency.
      if (line->LineVatAmount() != Currency()) {
        csv.AddValue(7, issued ? grossAccount : CSVAccount(line->LineVatAccountNumberReclaimable()));
        csv.AddValue(8, issued ? CSVAccount(line->LineVatAccountNumberPayable()) : grossAccount);
      }
      csv.AddValue(9, "1");
      csv.AddValue(10, issued ? "1" : "2");
      csv.AddValue(11, invoice->PaymentMethod() == pmCash ? "1" : "2");
      csv.AddValue(12, issueDate);
      csv.AddValue(13, paymentDate);
      csv.AddValue(14, deliveryDate);
      csv.AddValue(15, deliveryDate);
      csv.AddValue(17, line->LineDescription());
      csv.AddValue(18, CSVAmount(line->LineNetAmountHUF()));
      csv.AddValue(19, CSVAmount(line->LineGrossAmountHUF()));
      // For example, a line at 27 percent writes 27; at 0 percent with exemption kind 3 it writes
      // -1; at 0 percent with any other kind it writes 0.
      const int vat = line->VatPercentage() >= 1        ? line->VatPercentage()
                      : GetVatExemptionKind(*line) == 3 ? -1
                                                        : 0;
      csv.AddValue(20, std::to_string(vat));
      csv.AddValue(21, partner.Name());
      csv.AddValue(22, partner.PostalCode());
      csv.AddValue(24, partner.City());
      csv.AddValue(25, partner.StreetName());
      csv.AddValue(27, partner.TaxNumber());
      csv.AddValue(28, CSVAmount(line->LineGrossAmount()));
      csv.AddValue(29, invoice->CurrencyCode());
      csv.AddValue(30, exchangeRate);
      csv.AddValue(43, invoice->OriginalInvoiceNumber());
      csv.AddValue(44, invoice->CashAccounting() ? "I" : "N");
      csv.AddValue(45, partner.PublicPlaceCategory());
      csv.AddValue(46, partner.Number());
      csv.AddValue(47, partner.Building());
      csv.AddValue(48, partner.Staircase());
      csv.AddValue(49, partner.Floor());
      csv.AddValue(50, partner.Door());
      csv.WriteRow();
    }
  }
}

void RegisterArmadaConverter() {
  // Registered as a collapsed writer, so it gets the collapsed settings frame and parameters.
  TCustomConverter::RegisterCollapsedWriter("ARM", "Armada főkönyv", "csv", false,
                                            &CreateWriter<TArmadaConverter>);
}
