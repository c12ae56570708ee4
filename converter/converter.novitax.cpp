/*
 * Writes the NOVITAX import: one main CSV row per collapsed line, plus a "_partner.csv" side file
 * with 22 columns. A partner row is added when GetVirtualPartnerID reports a new ID. Invoice-level
 * cells are computed once and repeated on each line row. ShortenInvoiceNumber fits the invoice
 * number into the 10-character column.
 */
#include "converter.novitax.h"

#include <charconv>
#include <optional>
#include <vector>

#include "converter.kontirutil.h"
#include "platform.text.casing.h"
#include "platform.text.unicode.h"

using platform::text::CharCount;
using platform::text::LeftChars;

namespace {

// The limit counts Unicode characters, not UTF-8 bytes.
constexpr size_t ShortNumberLength = 10;

// One maximal stretch of characters that are either all numeric or all not.
struct TRun {
  std::u32string Text;
  bool Numeric = false;
};

// Only ASCII 0–9 are accepted. Any other numeric character, an empty run, or a value past int32
// gives nullopt, and the run then stays as text. Example: "000123" gives 123.
std::optional<int32_t> RunValue(const std::u32string& ARun) {
  std::string digits;
  for (const char32_t c : ARun) {
    if (c < U'0' || c > U'9') return std::nullopt;
    digits += static_cast<char>(c);
  }
  int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Skips by characters after decoding: "HU12345678" with ASkip 2 gives "12345678". A skip covering
// the whole text gives an empty result.
std::string FromCharsAfter(const std::string& AText, size_t ASkip) {
  const std::u32string chars = platform::text::DecodeUtf8(AText);
  return ASkip >= chars.size() ? std::string() : platform::text::EncodeUtf8(chars.substr(ASkip));
}

}  // namespace

// Texts of 10 characters or fewer come back unchanged. Example with year 2024: "INV-000045/2024"
// splits into runs INV, -, 000045, /, 2024. The last run is the year and becomes "24", 000045
// becomes 45, and the result is "INV-45/24". A year in a middle run is not shortened.
std::string ShortenInvoiceNumber(const std::string& AText, int AYear) {
  if (CharCount(AText) <= ShortNumberLength) return AText;
  std::vector<TRun> runs;
  for (const char32_t c : platform::text::DecodeUtf8(AText)) {
    const bool numeric = platform::text::IsNumber(c);
    if (runs.empty() || runs.back().Numeric != numeric) runs.push_back({{}, numeric});
    runs.back().Text += c;
  }
  auto isYear = [&](const TRun& ARun) { return ARun.Numeric && RunValue(ARun.Text) == AYear; };
  auto shortenYear = [](TRun& ARun) { ARun.Text = ARun.Text.substr(2, 2); };
  // At least two runs are needed, so a number made only of digits is never cut to a two-digit
  // year.
  if (runs.size() >= 2) {
    if (isYear(runs.back()))
      shortenYear(runs.back());
    else if (isYear(runs.front()))
      shortenYear(runs.front());
  }
  std::string result;
  for (const TRun& run : runs) {
    // Numeric runs are rewritten without leading zeros. Example: "SZLA-2024-000123" becomes
    // "SZLA-2024-123", which is then cut to "SZLA-2024-".
    const std::optional<int32_t> value = run.Numeric ? RunValue(run.Text) : std::nullopt;
    result += value ? std::to_string(*value) : platform::text::EncodeUtf8(run.Text);
  }
  return LeftChars(result, ShortNumberLength);
}

void TNovitaxConverter::DoWrite() {
  // The side file takes the target's name with its extension replaced by "_partner.csv".
  FPartnerCSV =
      CreateCSVWriter(ReplaceFileExtension(ConverterParams()->FileNameOrPath(), "_partner.csv"), 22);
  TCSVWriter& csv = *CSVWriter();
  for (TImportInvoice* invoice : *Invoices()) {
    if (invoice->NoData()) continue;
    const bool issued = invoice->Direction() == idOutbound;
    const TImportInvoicePartner& partner = *GetInvoicePartner(*invoice);
    int partnerID = 0;
    if (GetVirtualPartnerID(partner, partnerID)) WritePartner(partner, partnerID);
    // Any currency code other than "HUF" fills the foreign-amount cells 12, 13, 37 and 39.
    const bool foreign = invoice->CurrencyCode() != "HUF";
    const std::string grossAccount = CSVAccount(invoice->GrossAccountNumber());
    const bool hasIssueDate = !platform::types::IsNoDate(invoice->InvoiceIssueDate());
    // The issue year feeds the shortening and the issue month fills column 8, both only when an
    // issue date exists.
    const platform::types::TDateParts issue = hasIssueDate
                                                  ? platform::types::DecodeDate(invoice->InvoiceIssueDate())
                                                  : platform::types::TDateParts{};
    // The invoice's own cells are the same on each of its rows.
    const std::string shortNumber = ShortenInvoiceNumber(invoice->InvoiceNumber(), issue.Year);
    const std::string issueDate = CSVLocaleDate(invoice->InvoiceIssueDate());
    const std::string deliveryDate = CSVLocaleDate(invoice->InvoiceDeliveryDate());
    const std::string paymentDate = CSVLocaleDate(invoice->PaymentDate());
    const std::string netHUF = CSVAmount(invoice->InvoiceNetAmountHUF());
    const std::string vatHUF = CSVAmount(invoice->InvoiceVatAmountHUF());
    const std::string net = CSVAmount(invoice->InvoiceNetAmount());
    const std::string vat = CSVAmount(invoice->InvoiceVatAmount());
    const bool advanceInvoice = invoice->IsElolegSzamla();
    const std::vector<TCustomImportInvoiceLine*> lines = CollapsedLines(*invoice);
    if (lines.empty()) WarnInvoiceWithoutRows(*invoice);
    for (const TCustomImportInvoiceLine* line : lines) {
      const std::string netAccount = CSVAccount(line->LineNetAccountNumber());
      csv.AddRow();
      csv.AddValue(0, issued ? "KI" : "BE");
      csv.AddValue(1, issued ? "KI" : "BE");
      csv.AddValue(2, shortNumber);
      csv.AddValue(3, issueDate);
      csv.AddValue(4, deliveryDate);
      csv.AddValue(5, paymentDate);
      if (hasIssueDate) csv.AddValue(8, std::to_string(issue.Month));
      csv.AddValue(9, std::to_string(partnerID));
      csv.AddValue(10, netHUF);
      csv.AddValue(11, vatHUF);
      if (foreign) {
        csv.AddValue(12, net);
        csv.AddValue(13, vat);
      }
      csv.AddValue(15, invoice->InvoiceNumber());
      // "+" when there is no original invoice number, "-" for an invoice that refers to one.
      csv.AddValue(17, invoice->OriginalInvoiceNumber().empty() ? "+" : "-");
      // The gross account and the line's net account swap sides between issued and received
      // invoices.
      csv.AddValue(18, issued ? grossAccount : netAccount);
      csv.AddValue(19, issued ? netAccount : grossAccount);
      // Lines with zero or negative VAT percentage get an exemption code instead of a rate. Kinds
      // 0 and 1 fill column 20, kinds 2 to 5 fill column 21, and any other kind leaves both cells
      // empty.
      if (line->VatPercentage() <= 0) {
        switch (GetVatExemptionKind(*line)) {
          case 0:
            csv.AddValue(20, issued ? "119" : "18");
            break;
          case 1:
            csv.AddValue(20, "39");
            break;
          case 2:
          case 5:
            csv.AddValue(21, "ME");
            break;
          case 3:
            csv.AddValue(21, "AM");
            break;
          case 4:
            csv.AddValue(21, "TM");
            break;
          default:
            break;
        }
      } else {
        csv.AddValue(21, std::to_string(line->VatPercentage()));
      }
      csv.AddValue(22, CSVAmount(line->LineNetAmountHUF()));
      csv.AddValue(24, line->LineDescription());
      // Every row of an advance invoice carries "T".
      if (advanceInvoice) csv.AddValue(32, "T");
      if (foreign) {
        csv.AddValue(37, invoice->CurrencyCode());
        csv.AddValue(39, CSVAmount(line->LineNetAmount()));
      }
      // Cash-accounting invoices mark each row with "T".
      if (invoice->CashAccounting()) csv.AddValue(57, "T");
      csv.WriteRow();
    }
  }
  // The main CSV is not closed here; only the partner side file is closed and released.
  FPartnerCSV->Close();
  FPartnerCSV.reset();
}

void TNovitaxConverter::WritePartner(const TImportInvoicePartner& APartner, int APartnerID) {
  FPartnerCSV->AddRow();
  FPartnerCSV->AddValue(0, std::to_string(APartnerID));
  FPartnerCSV->AddValue(1, APartner.Name());
  FPartnerCSV->AddValue(2, APartner.PostalCode());
  FPartnerCSV->AddValue(3, APartner.City());
  FPartnerCSV->AddValue(4, APartner.StreetName());
  FPartnerCSV->AddValue(7, APartner.TaxNumber());
  // The EU tax number is split by characters: "HU12345678" puts "HU" in column 11 and "12345678"
  // in column 12.
  FPartnerCSV->AddValue(11, LeftChars(APartner.EUTaxNumber(), 2));
  FPartnerCSV->AddValue(12, FromCharsAfter(APartner.EUTaxNumber(), 2));
  FPartnerCSV->AddValue(15, APartner.PublicPlaceCategory());
  FPartnerCSV->AddValue(16, APartner.Number());
  FPartnerCSV->AddValue(17, APartner.Building());
  FPartnerCSV->AddValue(18, APartner.Staircase());
  FPartnerCSV->AddValue(19, APartner.Floor());
  FPartnerCSV->AddValue(20, APartner.Door());
  FPartnerCSV->AddValue(21, APartner.CountryCode());
  FPartnerCSV->WriteRow();
}

// NTAX registers as a collapsed writer, so DoWrite's CollapsedLines calls apply to it.
void RegisterNovitaxConverter() {
  TCustomConverter::RegisterCollapsedWriter("NTAX", "NOVITAX", "csv", false,
                                            &CreateWriter<TNovitaxConverter>);
}
