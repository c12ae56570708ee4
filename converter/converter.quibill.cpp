/*
 * Writes the general invoice CSV: a fixed title row, then one row per line for each invoice that
 * has data. The invoice and partner fields are repeated on every row, and columns not set stay
 * empty. The small helpers above DoWrite derive the type code, the VAT column and the street
 * address.
 */
#include "converter.quibill.h"

#include "converter.kontirutil.h"

namespace {

// The 44 titles are in column order, and DoWrite fills columns by index into this list, so
// inserting a title shifts every later column.
const std::initializer_list<std::string> QuibillTitles = {
    "Számlaszám",
    "Számla típus",
    "Hivatkozási számlaszám",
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
    "Partner azonosító",
    "Partner országa",
    "Partner irsz.",
    "Partner város",
    "Partner utca",
    "Partner adószám",
    "Partner adószám EU",
    "Nettó összesen",
    "Áfa összesen",
    "Bruttó összesen",
    "Kifizetett összeg",
    "Kifizetés dátuma",
    "Főkönyv vevő",
    "Főkönyv vevő azonosító",
    "Főkönyvi dátum",
    "Futár cég",
    "Termék, szolgáltatás",
    "Termék, szolgáltatás azonosító",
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

std::string GetVatKindText(int AKind) {
  static const char* const texts[] = {"F.AFA", "ÁKK", "K.AFA", "AAM", "TAM", "MAA"};
  // A kind outside 0 to 5 falls back to the last text, so the index stays inside the six-entry
  // table.
  return AKind >= 0 && AKind < 6 ? texts[AKind] : texts[5];
}

std::string TQuibillConverter::GetInvoiceTypeCode(const TImportInvoice& AInvoice) {
  // Modification and cancellation are checked first, so a cancelled advance invoice still gets
  // "SS".
  if (AInvoice.InvoiceOperation() == ioModify) return "HS";
  if (AInvoice.InvoiceOperation() == ioStorno) return "SS";
  if (AInvoice.IsElolegSzamla()) return "ES";
  if (AInvoice.IsElolegVegSzamla()) return "VS";
  return "SZ";
}

std::string TQuibillConverter::GetVatColumn(const TCustomImportInvoiceLine& ALine) const {
  // A 27 percent line gives "27"; anything below 1 is written as the text of its exemption kind.
  if (ALine.VatPercentage() >= 1) return std::to_string(ALine.VatPercentage());
  return GetVatKindText(GetVatExemptionKind(ALine));
}

std::string TQuibillConverter::StreetAddress(const TImportInvoicePartner& APartner) const {
  std::string address;
  GetPartnerAddress(APartner, false, address);
  return address;
}

void TQuibillConverter::DoWrite() {
  WriteHeaderRow(QuibillTitles);
  TCSVWriter& csv = *CSVWriter();
  for (TImportInvoice* invoice : *Invoices()) {
    if (invoice->NoData()) continue;
    const TImportInvoicePartner& partner = *GetInvoicePartner(*invoice);
    // The payment method text and the partner account are the same for every line, so they are
    // computed once per invoice.
    std::string paymentMethod;
    GetPaymentMethodText(invoice->PaymentMethod(), paymentMethod);
    std::string partnerAccount;
    GetPartnerAccount(*invoice, partnerAccount);
    const bool issued = invoice->Direction() == idOutbound;
    // An invoice without lines only produces this warning, because the row loop below writes
    // nothing for it.
    if (invoice->Lines()->Count() == 0) WarnInvoiceWithoutRows(*invoice);
    for (const TImportInvoiceLine* line : *invoice->Lines()) {
      ShowInfo(invoice->InvoiceNumber());
      csv.AddRow();
      csv.AddValue(0, invoice->InvoiceNumber());
      csv.AddValue(1, GetInvoiceTypeCode(*invoice));
      csv.AddValue(2, invoice->OriginalInvoiceNumber());
      csv.AddValue(3, CSVLocaleDate(invoice->InvoiceIssueDate()));
      csv.AddValue(4, CSVLocaleDate(invoice->InvoiceDeliveryDate()));
      csv.AddValue(5, CSVLocaleDate(invoice->PaymentDate()));
      csv.AddValue(6, paymentMethod);
      csv.AddValue(9, invoice->CurrencyCode());
      csv.AddValue(11, CSVAmount(invoice->ExchangeRate()));
      csv.AddValue(12, partner.Name());
      csv.AddValue(14, partner.CountryCode());
      csv.AddValue(15, partner.PostalCode());
      csv.AddValue(16, partner.City());
      csv.AddValue(17, StreetAddress(partner));
      csv.AddValue(18, partner.TaxNumber());
      csv.AddValue(19, partner.EUTaxNumber());
      csv.AddValue(20, CSVAmount(invoice->InvoiceNetAmount()));
      csv.AddValue(21, CSVAmount(invoice->InvoiceVatAmount()));
      csv.AddValue(22, CSVAmount(invoice->InvoiceGrossAmount()));
      csv.AddValue(25, partnerAccount);
      // Among the line columns, 30, 32 and 33 are left empty.
      csv.AddValue(29, line->LineDescription());
      csv.AddValue(31, CSVAmount(line->Quantity()));
      csv.AddValue(34, GetVatColumn(*line));
      csv.AddValue(35, CSVAmount(line->LineNetAmount()));
      csv.AddValue(36, CSVAmount(line->LineVatAmount()));
      csv.AddValue(37, CSVAmount(line->LineGrossAmount()));
      csv.AddValue(38, CSVAccount(line->LineNetAccountNumber()));
      // The VAT account follows the direction: the payable account for issued invoices, the
      // reclaimable one for received invoices.
      csv.AddValue(39, CSVAccount(issued ? line->LineVatAccountNumberPayable()
                                         : line->LineVatAccountNumberReclaimable()));
      csv.WriteRow();
    }
  }
}

void RegisterQuibillConverter() {
  // Registered under the code QBA with the csv extension.
  TCustomConverter::RegisterWriter("QBA", "Quibill (Átalános)", "csv", false,
                                   &CreateWriter<TQuibillConverter>);
}
