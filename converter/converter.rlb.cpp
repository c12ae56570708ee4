/*
 * Writes the two RLB-60 imports. The DBF writer makes one KSZLAKET record per invoice from its
 * per-rate VAT summary. The CSV writer emits an invoice row followed by that invoice's line rows.
 * DoWrite passes the current partner to both row writers through FPartner. The two targets code
 * payment methods differently.
 */
#include "converter.rlb.h"

#include "converter.dbftable.h"

namespace {

using TField = TDbfTable::TFieldDef;
using TKind = TDbfTable::TFieldKind;

// The layout is twelve invoice and partner fields, then four groups of VAT code, net and VAT
// (AFAKOD1 to AFA4), then six closing fields: 30 fields in all.
std::vector<TField> KszlaketFields() {
  std::vector<TField> fields = {
      {"KONYVEL", TKind::Logical, 1},   {"KELT", TKind::Date, 8},          {"DATUM", TKind::Date, 8},
      {"FIZHAT", TKind::Date, 8},       {"BIZSZAM", TKind::Character, 30}, {"PARTKOD", TKind::Numeric, 9},
      {"CEGNEV", TKind::Character, 40}, {"IRSZAM", TKind::Character, 6},   {"VAROS", TKind::Character, 30},
      {"CIM", TKind::Character, 50},    {"SZOVEG", TKind::Character, 25},  {"FIZMOD", TKind::Numeric, 4},
  };
  for (int group = 1; group <= 4; ++group) {
    const std::string n = std::to_string(group);
    fields.push_back({"AFAKOD" + n, TKind::Numeric, 4});
    fields.push_back({"NETTO" + n, TKind::Numeric, 18});
    fields.push_back({"AFA" + n, TKind::Numeric, 18});
  }
  fields.insert(fields.end(), {{"KIEGY", TKind::Logical, 1},
                               {"PENZKOD", TKind::Character, 1},
                               {"KIEGYBIZ", TKind::Character, 15},
                               {"KIEGYDAT", TKind::Date, 8},
                               {"AFADAT", TKind::Date, 8},
                               {"ADOSZAM", TKind::Character, 13}});
  return fields;
}

// These are the payment codes of the DBF table, where an unknown method gets 3; the CSV uses its
// own codes in CSVPaymentCode.
int KszlaketPaymentCode(TPaymentMethod AMethod) {
  switch (AMethod) {
    case pmTransfer:
      return 2;
    case pmCash:
      return 1;
    case pmCard:
      return 7;
    case pmVoucher:
      return 4;
    default:
      return 3;
  }
}

std::string CSVPaymentCode(TPaymentMethod AMethod) {
  switch (AMethod) {
    case pmTransfer:
      return "1";
    case pmCash:
      return "2";
    case pmCard:
      return "7";
    case pmVoucher:
      return "3";
    default:
      return "4";
  }
}

// An empty currency code counts as forint, so an invoice is foreign only when its code is set and
// is not HUF.
bool IsForeignCurrency(const TImportInvoice& AInvoice) {
  return !AInvoice.CurrencyCode().empty() && AInvoice.CurrencyCode() != "HUF";
}

}  // namespace

// Maps the rates 0, 5, 7, 12, 15, 18 and 25 to their RLB codes; every other rate, 27 included,
// gives 11.
int GetRLBVatCode(int AVatPercentage) {
  switch (AVatPercentage) {
    case 0:
      return 4;
    case 5:
      return 3;
    case 7:
      return 7;
    case 12:
      return 6;
    case 15:
      return 2;
    case 18:
      return 10;
    case 25:
      return 1;
    default:
      return 11;
  }
}

// ---- KSZLAKET.DBF ----

void TRLBConverterKSZLAKET::DoWrite() {
  // The target is a folder and the table goes into it under a fixed name; a slash is added when
  // the path lacks one.
  std::string folder = ConverterParams()->FileNameOrPath();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  IByteSink& file = OpenFile(folder + "KSZLAKET.DBF");
  TDbfTable table(KszlaketFields(), 200, platform::types::Date());
  for (TImportInvoice* invoice : *Invoices()) {
    if (invoice->NoData()) continue;
    const TImportInvoicePartner& partner = *invoice->GetPartner(false);
    std::string address;
    // With false, the address holds the street part without the city, which VAROS holds.
    GetPartnerAddress(partner, false, address);
    table.Append();
    table.SetBoolean("KONYVEL", true);
    table.SetDate("KELT", invoice->InvoiceIssueDate());
    table.SetDate("DATUM", invoice->InvoiceDeliveryDate());
    table.SetDate("FIZHAT", invoice->PaymentDate());
    table.SetString("BIZSZAM", invoice->InvoiceNumber());
    table.SetInteger("PARTKOD", 0);
    table.SetString("CEGNEV", partner.Name());
    table.SetString("IRSZAM", partner.PostalCode());
    table.SetString("VAROS", partner.City());
    table.SetString("CIM", address);
    table.SetString("SZOVEG", invoice->Direction() == idInBound ? "Szolgáltalás/termék vásárlás"
                                                                : "Értékesítés árbevétele");
    table.SetInteger("FIZMOD", KszlaketPaymentCode(invoice->PaymentMethod()));
    table.SetBoolean("KIEGY", false);
    // Cash-accounting invoices leave the VAT date empty; the others take the delivery date.
    if (!invoice->CashAccounting()) table.SetDate("AFADAT", invoice->InvoiceDeliveryDate());
    table.SetString("ADOSZAM", partner.TaxNumber());
    // Groups are filled in summary order, one per VAT rate, with amounts rounded to whole units.
    // For example, an invoice with 27 and 5 percent lines fills groups 1 and 2.
    int group = 0;
    for (const TAfaSzazSummaryRecord& summary : invoice->SummaryByAFASzaz()) {
      const std::string n = std::to_string(++group);
      table.SetInteger("AFAKOD" + n, GetRLBVatCode(summary.AfaSzaz));
      table.SetInteger("NETTO" + n, summary.Netto.Round());
      table.SetInteger("AFA" + n, summary.Afa.Round());
    }
    // The table has no currency: the sums stand in the invoice's currency as if they were forints.
    if (IsForeignCurrency(*invoice))
      AddWarning("FIGYELEM", "Devizás számla",
                 "A(z) " + invoice->InvoiceNumber() + " számú számla devizás (" + invoice->CurrencyCode() +
                     "): a KSZLAKET.DBF az összegeit forintként kapja, ellenőrizze!");
  }
  // Close produces the whole table, which is then written in one piece after the last record.
  file.Write(table.Close());
}

// ---- RLB CSV ----

void TRLBCSVConverter::DoWrite() {
  // Resetting the flag lets a repeated run write the version again on its first row.
  FIsFirstRow = true;
  WriteHeaderRow({"Verzio",    "Naplo",   "KeltAkod", "Teljbevsor", "AfadNetto", "Fhatafa",  "FmodBrt",
                  "BizNettod", "MszAfad", "PnevBrtd", "PirszNfok",  "PvarNtk",   "PcimAfok", "AdoszAtk",
                  "MegjBfok",  "DnemBtk", "arfolyam", "kadomsz",    "evaonyt",   "okodonys", "kiegybiz"});
  for (TImportInvoice* invoice : *Invoices()) {
    if (invoice->NoData()) continue;
    ShowInfo(invoice->InvoiceNumber());
    // FPartner must be set before the row writers run, because both of them dereference it.
    FPartner = invoice->GetPartner(false);
    WriteInvoiceRow(*invoice);
    for (const TCustomImportInvoiceLine* line : CollapsedLines(*invoice)) WriteLineRow(*invoice, *line);
  }
  FPartner = nullptr;
}

void TRLBCSVConverter::WriteInvoiceRow(const TImportInvoice& AInvoice) {
  TCSVWriter& csv = *CSVWriter();
  std::string address;
  GetPartnerAddress(*FPartner, false, address);
  csv.AddRow();
  // Only the first row of the run carries the version "V1.1" in column 0.
  if (FIsFirstRow) csv.AddValue(0, "V1.1");
  FIsFirstRow = false;
  // VF marks issued invoices and SF received ones; columns 3 and 4 both take the delivery date.
  csv.AddValue(1, AInvoice.Direction() == idOutbound ? "VF" : "SF");
  csv.AddValue(2, CSVFixedDate(AInvoice.InvoiceIssueDate()));
  csv.AddValue(3, CSVFixedDate(AInvoice.InvoiceDeliveryDate()));
  csv.AddValue(4, CSVFixedDate(AInvoice.InvoiceDeliveryDate()));
  csv.AddValue(5, CSVFixedDate(AInvoice.PaymentDate()));
  csv.AddValue(6, CSVPaymentCode(AInvoice.PaymentMethod()));
  csv.AddValue(7, AInvoice.InvoiceNumber());
  csv.AddValue(9, FPartner->Name());
  csv.AddValue(10, FPartner->PostalCode());
  csv.AddValue(11, FPartner->City());
  csv.AddValue(12, address);
  csv.AddValue(13, FPartner->TaxNumber());
  // The currency, the rate and the EU tax number are written only for foreign-currency invoices.
  if (IsForeignCurrency(AInvoice)) {
    csv.AddValue(15, AInvoice.CurrencyCode());
    csv.AddValue(16, CSVAmount(AInvoice.ExchangeRate()));
    const std::string& community = FPartner->EUTaxNumber();
    if (!community.empty()) {
      // The EU number is split after its two-letter prefix: "HU12345678" puts "12345678" in column
      // 17 and "HU" in column 19. A number of two characters or fewer leaves column 17 empty.
      csv.AddValue(17, community.size() > 2 ? community.substr(2) : std::string());
      csv.AddValue(19, community.substr(0, 2));
    }
  }
  csv.WriteRow();
}

void TRLBCSVConverter::WriteLineRow(const TImportInvoice& AInvoice, const TCustomImportInvoiceLine& ALine) {
  TCSVWriter& csv = *CSVWriter();
  const bool issued = AInvoice.Direction() == idOutbound;
  // An advance deducted on the final invoice is written with its sign turned.
  const int64_t sign = ALine.AdvanceIndicator() && AInvoice.IsElolegVegSzamla() ? -1 : 1;
  const std::string vatAccount =
      CSVAccount(issued ? ALine.LineVatAccountNumberPayable() : ALine.LineVatAccountNumberReclaimable());
  csv.AddRow();
  csv.AddValue(1, issued ? "VT" : "ST");
  // Column 2 gets a VAT code only for a positive rate, so zero-rate lines leave it empty.
  if (ALine.VatPercentage() > 0) csv.AddValue(2, std::to_string(GetRLBVatCode(ALine.VatPercentage())));
  // Forint amounts always go to columns 4 to 6; invoice-currency amounts go to columns 7 to 9 only
  // for foreign invoices.
  csv.AddValue(4, CSVAmount(ALine.LineNetAmountHUF() * sign));
  csv.AddValue(5, CSVAmount(ALine.LineVatAmountHUF() * sign));
  csv.AddValue(6, CSVAmount(ALine.LineGrossAmountHUF() * sign));
  if (IsForeignCurrency(AInvoice)) {
    csv.AddValue(7, CSVAmount(ALine.LineNetAmount() * sign));
    csv.AddValue(8, CSVAmount(ALine.LineVatAmount() * sign));
    csv.AddValue(9, CSVAmount(ALine.LineGrossAmount() * sign));
  }
  csv.AddValue(10, CSVAccount(ALine.LineNetAccountNumber()));
  // Each account gets its side mark only when the account is set. On issued invoices net and VAT
  // are marked K and gross T; received invoices swap the marks.
  if (!ALine.LineNetAccountNumber().IsNull()) csv.AddValue(11, issued ? "K" : "T");
  csv.AddValue(12, vatAccount);
  if (!vatAccount.empty()) csv.AddValue(13, issued ? "K" : "T");
  csv.AddValue(14, CSVAccount(AInvoice.GrossAccountNumber()));
  if (!AInvoice.GrossAccountNumber().IsNull()) csv.AddValue(15, issued ? "T" : "K");
  csv.AddValue(17, ALine.LineDescription());
  // Column 19 is marked T when the partner's country code is not HU.
  if (FPartner->CountryCode() != "HU") csv.AddValue(19, "T");
  csv.WriteRow();
}

void RegisterRLBConverters() {
  // RLBKSZ is registered with true, like TENTXT, and both of these writers treat FileNameOrPath as
  // a folder. RLBCSV goes through the collapsed registration.
  TCustomConverter::RegisterWriter("RLBKSZ", "RLB-60 (KSZLAKET)", "KSZLAKET.DBF", true,
                                   &CreateWriter<TRLBConverterKSZLAKET>);
  TCustomConverter::RegisterCollapsedWriter("RLBCSV", "RLB-60 (CSV)", "csv", false,
                                            &CreateWriter<TRLBCSVConverter>);
}
