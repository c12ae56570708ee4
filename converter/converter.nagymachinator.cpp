/*
 * Writes the Nagy Machinátor CSV: a title row, then one row per raw invoice line. The invoice and
 * partner cells are repeated on every row of the invoice. Quoting is switched on in BeginWrite,
 * before DoWrite writes anything. Columns 3, 8, 11, 21–23 and 32–37 are never assigned.
 */
#include "converter.nagymachinator.h"

#include "converter.kontirutil.h"

namespace {

// The position in this list is the column index, and the 38 titles match TargetColumnCount.
const std::initializer_list<std::string> NagyMachinatorTitles = {
    "Számlaszám",
    "Számla típus",
    "Hivatkozási számlaszám",
    "Hivatkozási számla típus",
    "Számla kelte",
    "Telj. időpontja",
    "Fiz. határidő",
    "Fizetés módja",
    "Rendelésszám",
    "Nyelv",
    "Devizanem",
    "Árfolyam bank",
    "Árfolyam",
    "Partner neve",
    "Partner irsz.",
    "Partner város",
    "Partner utca",
    "Partner adószám",
    "Nettó összesen",
    "Áfa összesen",
    "Bruttó összesen",
    "Főkönyv vevő",
    "Főkönyv vevő azonosító",
    "Főkönyvi dátum",
    "Termék, szolgáltatás",
    "Mennyiség",
    "Mennyiségi egység",
    "Nettó egységár",
    "Áfakulcs",
    "Tétel nettó érték",
    "Tétel áfa érték",
    "Tétel bruttó érték",
    "Tétel árbevétel főkönyv",
    "Tétel árbevétel áfa",
    "Tétel gazdasági esemény",
    "Tétel áfa gazdasági esemény",
    "Tétel megjegyzés",
    "Tétel árrés áfaalap",
};

}  // namespace

void TNagyMachintaorQuibillConverter::BeginWrite() {
  TQuibillConverter::BeginWrite();
  // Set after the base setup, so the title row and all data rows are written with quoting.
  CSVWriter()->SetAllDataQuoted(true);
}

void TNagyMachintaorQuibillConverter::DoWrite() {
  WriteHeaderRow(NagyMachinatorTitles);
  TCSVWriter& csv = *CSVWriter();
  for (TImportInvoice* invoice : *Invoices()) {
    if (invoice->NoData()) continue;
    const TImportInvoicePartner& partner = *GetInvoicePartner(*invoice);
    std::string paymentMethod;
    // The payment text is looked up once per invoice, not once per line.
    GetPaymentMethodText(invoice->PaymentMethod(), paymentMethod);
    // The warning is all such an invoice produces: the loop below writes no row for it.
    if (invoice->Lines()->Count() == 0) WarnInvoiceWithoutRows(*invoice);
    // Raw lines are used here, not collapsed ones, so each source line gets its own row.
    for (const TImportInvoiceLine* line : *invoice->Lines()) {
      ShowInfo(invoice->InvoiceNumber());
      csv.AddRow();
      csv.AddValue(0, invoice->InvoiceNumber());
      csv.AddValue(1, GetInvoiceTypeCode(*invoice));
      csv.AddValue(2, invoice->OriginalInvoiceNumber());
      csv.AddValue(4, CSVLocaleDate(invoice->InvoiceIssueDate()));
      csv.AddValue(5, CSVLocaleDate(invoice->InvoiceDeliveryDate()));
      csv.AddValue(6, CSVLocaleDate(invoice->PaymentDate()));
      csv.AddValue(7, paymentMethod);
      // The language cell is always "hu".
      csv.AddValue(9, "hu");
      csv.AddValue(10, invoice->CurrencyCode());
      csv.AddValue(12, CSVAmount(invoice->ExchangeRate()));
      csv.AddValue(13, partner.Name());
      csv.AddValue(14, partner.PostalCode());
      csv.AddValue(15, partner.City());
      csv.AddValue(16, StreetAddress(partner));
      csv.AddValue(17, partner.TaxNumber());
      csv.AddValue(18, CSVAmount(invoice->InvoiceNetAmount()));
      csv.AddValue(19, CSVAmount(invoice->InvoiceVatAmount()));
      csv.AddValue(20, CSVAmount(invoice->InvoiceGrossAmount()));
      csv.AddValue(24, line->LineDescription());
      csv.AddValue(25, CSVAmount(line->Quantity()));
      csv.AddValue(26, line->UnitOfMeasureStr());
      csv.AddValue(27, CSVAmount(line->UnitPrice()));
      csv.AddValue(28, GetVatColumn(*line));
      csv.AddValue(29, CSVAmount(line->LineNetAmount()));
      csv.AddValue(30, CSVAmount(line->LineVatAmount()));
      csv.AddValue(31, CSVAmount(line->LineGrossAmount()));
      csv.WriteRow();
    }
  }
}

void RegisterNagyMachinatorConverter() {
  TCustomConverter::RegisterWriter("NMQBL", "Nagy Machinátor (Quibill)", "csv", false,
                                   &CreateWriter<TNagyMachintaorQuibillConverter>);
}
