/*
 * Writes the Ten-Soft double-entry import. feladas.txt gets one fixed-width posting record per
 * invoice, and ugyfel.txt gets one record per new partner. PostingRecord sums the lines per
 * Ten-Soft VAT code and first builds the record without a partner to check that every amount fits.
 * Only then does it call GetPartnerCode, which finds the partner among known or already exported
 * partners or makes a hashed code and queues a PartnerRecord. DoWrite resets this per-run state
 * and sets the version flag before any record is built.
 */
#include "converter.tensoft.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include "converter.kontirutil.h"
#include "converter.lookup3.h"
#include "converter.tensoft.tables.h"
#include "platform.text.casing.h"
#include "platform.text.codepage.h"
#include "platform.text.format.h"
#include "platform.text.unicode.h"
#include "qev.core.str.h"
#include "qev.core.version.h"

using platform::text::CharCount;
using platform::text::LeftChars;

namespace {

// Ten-Soft VAT codes index arrays of 13 slots, and GetTenSoftVatCode returns at most 11.
constexpr int VatCodeCount = 13;
// The posting record has room for ten line accounts and amounts.
constexpr int GroupLinesInRecord = 10;

std::string WithoutHyphens(const std::string& AText) {
  std::string result;
  for (const char c : AText)
    if (c != '-') result += c;
  return result;
}

// The amount with ADecimals decimals ("." and no grouping), an exact half rounded away from zero.
std::string AmountText(Currency AValue, int ADecimals) {
  const bool negative = AValue.Raw() < 0;
  // Negating raw+1 and then adding 1 keeps the smallest int64 from overflowing. Raw has four
  // decimals: for -1.2345 (raw -12345) at two decimals, scaled becomes (12345 + 50) / 100 = 123,
  // which gives "-1.23".
  uint64_t magnitude =
      negative ? static_cast<uint64_t>(-(AValue.Raw() + 1)) + 1 : static_cast<uint64_t>(AValue.Raw());
  // 128 bits leave room when more than four decimals scale the value up, as the six decimals of
  // the exchange rate do.
  unsigned __int128 scaled = magnitude;
  for (int d = 4; d < ADecimals; ++d) scaled *= 10;
  if (ADecimals < 4) {
    uint64_t divisor = 1;
    for (int d = ADecimals; d < 4; ++d) divisor *= 10;
    scaled = (scaled + divisor / 2) / divisor;
  }
  unsigned __int128 unit = 1;
  for (int d = 0; d < ADecimals; ++d) unit *= 10;
  auto digits = [](unsigned __int128 AValue, size_t AMinLength) {
    std::string text;
    do {
      text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(AValue % 10)));
      AValue /= 10;
    } while (AValue != 0);
    if (text.size() < AMinLength) text.insert(0, AMinLength - text.size(), '0');
    return text;
  };
  // An amount that rounds to nothing has no sign.
  std::string text = negative && scaled != 0 ? "-" : "";
  // The whole part has at least one digit and the fraction is zero-padded, so raw 3850000 at six
  // decimals gives "385.000000".
  text += digits(scaled / unit, 1);
  if (ADecimals > 0) text += "." + digits(scaled % unit, static_cast<size_t>(ADecimals));
  return text;
}

// To cents, an exact half away from zero, on the exact decimal amount: a binary copy of x.xx5 may
// fall just below the half.
Currency RoundUp2(Currency AValue) {
  const int64_t raw = AValue.Raw();
  // Adding 50 to the magnitude and dividing by 100 rounds to cents: raw 12350 becomes 124 cents,
  // and raw -12349 becomes -123 cents.
  const int64_t cents = (raw < 0 ? -raw + 50 : raw + 50) / 100;
  return Currency::FromRaw((raw < 0 ? -cents : cents) * 100);
}

// One fixed-width line, its widths counted in characters; code page 852 only when it is finished.
class TFixedRecord {
public:
  void Raw(const std::string& AText) { FText += AText; }
  void Text(const std::string& AText, size_t AWidth, bool ARightAligned = false) {
    // The text is cut before padding, so the padding is never negative; an over-long text simply
    // fills the whole width.
    const std::string cut = LeftChars(AText, AWidth);
    const std::string padding(AWidth - CharCount(cut), ' ');
    FText += ARightAligned ? padding + cut : cut + padding;
  }
  void Blank(size_t AWidth) { FText.append(AWidth, ' '); }
  void Blanks(std::initializer_list<size_t> AWidths) {
    for (const size_t width : AWidths) Blank(width);
  }
  // A zero amount is blank; one that does not fit is left blank and kept in TooWide.
  void Amount(Currency AValue, size_t AWidth, int ADecimals = 2) {
    if (AValue == Currency()) return Blank(AWidth);
    const std::string text = AmountText(AValue, ADecimals);
    if (text.size() > AWidth) {
      // Only the first amount that did not fit is kept.
      if (FTooWide.empty()) FTooWide = text;
      return Blank(AWidth);
    }
    Text(text, AWidth, true);
  }
  void Date(platform::types::TDate ADate) {
    if (platform::types::IsNoDate(ADate)) return Blank(8);
    const platform::types::TDateParts parts = platform::types::DecodeDate(ADate);
    char text[16];
    // A date is written as eight digits YYYYMMDD, and a missing date as eight blanks.
    std::snprintf(text, sizeof text, "%04d%02d%02d", parts.Year % 10000, parts.Month, parts.Day);
    FText += text;
  }
  void Flag(bool AValue) { FText += AValue ? "I" : "N"; }

  const std::string& TooWide() const { return FTooWide; }
  std::string Line() const {
    return platform::text::EncodeCodePage(FText + "\r\n", platform::text::CodePage::Cp852);
  }

private:
  std::string FText;
  std::string FTooWide;
};

std::string PartnerKind(const TImportInvoice& AInvoice) {
  return AInvoice.Direction() == idOutbound ? "V" : "S";
}

// A missing line gives an empty account, which pads the unused line slots.
std::string NetAccount(const TCustomImportInvoiceLine* ALine) {
  return ALine ? platform::rtti::VarToStr(ALine->LineNetAccountNumber()) : std::string();
}

// The checks run in this order, so an advance invoice that is also a cancellation still gives E; a
// plain invoice gives a blank.
char InvoiceKind(const TImportInvoice& AInvoice) {
  if (AInvoice.IsElolegSzamla()) return 'E';
  if (AInvoice.IsStorno()) return 'S';
  if (AInvoice.IsElolegVegSzamla()) return 'V';
  if (AInvoice.InvoiceCategory() == icAggregate) return 'G';
  return ' ';
}

char TradeFlag(const TImportInvoice& AInvoice) {
  if (AInvoice.Direction() == idInBound &&
      (AInvoice.GetAfaTipus() == atEUKivulAFA || AInvoice.GetAfaTipus() == atEUAfa))
    return 'I';
  if (AInvoice.Direction() == idOutbound && AInvoice.VanForditottafaTetel()) return 'O';
  return ' ';
}

}  // namespace

int GetTenSoftVatCode(const TCustomImportInvoiceLine& ALine) {
  // Exemption wins over out-of-scope, which wins over reverse charge. A 27 percent domestic line
  // gives 9, a 27 percent reverse-charge line falls to 11, and an unlisted rate without reverse
  // charge gives 0.
  if (!ALine.VatExemption().empty() || ALine.VatExemption_Case() != veNONE) return 1;
  if (ALine.VatOutofScope_Case() != vosNONE) return 7;
  const int percentage = ALine.VatPercentage();
  if (ALine.VatDomesticReverseCharge()) {
    switch (percentage) {
      case 5:
        return 3;
      case 18:
        return 5;
      case 25:
        return 10;
      default:
        return 11;
    }
  }
  switch (percentage) {
    case 5:
      return 2;
    case 18:
      return 4;
    case 25:
      return 6;
    case 27:
      return 9;
    default:
      return 0;
  }
}

TPartnerKey GetPartnerKey(const TImportInvoicePartner& APartner) {
  // Builds two keys: the first eight characters of the tax number, and the name and address parts
  // joined by "|". Each part is trimmed, upper-cased and cut to the width PartnerRecord writes, so
  // partners that differ only beyond those widths share a key.
  auto part = [](const std::string& AText, size_t AWidth) {
    return LeftChars(platform::text::UpperCase(Trim(AText)), AWidth);
  };
  TPartnerKey key;
  key.AdoszamKey = LeftChars(APartner.TaxNumber(), 8);
  key.NevCimKey = part(APartner.Name(), 45) + "|" + part(APartner.PostalCode(), 10) + "|" +
                  part(APartner.City(), 38) + "|" + part(APartner.StreetName(), 40) + "|" +
                  part(APartner.PublicPlaceCategory(), 30) + "|" + part(APartner.Number(), 15) + "|" +
                  part(APartner.Building(), 6) + "|" + part(APartner.Staircase(), 6) + "|" +
                  part(APartner.Floor(), 6) + "|" + part(APartner.Door(), 6);
  return key;
}

// The code is the 32-bit HashLittle, with seed 0, of both keys joined by "|" and taken as UTF-16LE
// bytes, written as eight upper-case hex digits. Equal keys always give equal codes.
std::string GetNewPartnerCode(const TPartnerKey& AKey) {
  const std::vector<uint8_t> bytes =
      platform::text::Utf8ToUtf16LEBytes(AKey.AdoszamKey + "|" + AKey.NevCimKey);
  const uint32_t hash =
      HashLittle(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0);
  char text[9];
  std::snprintf(text, sizeof text, "%08X", hash);
  return text;
}

TTenSoftConverter::TTenSoftConverter(platform::rtti::TObject* AOwner,
                                     TCustomConverterParams* AConverterParams)
    : TCustomConverter(AOwner, AConverterParams) {}

TTensoftConverterParams* TTenSoftConverter::ConverterParams() const {
  // The cast relies on the registration below, which creates TTensoftConverterParams for this
  // writer.
  return static_cast<TTensoftConverterParams*>(TCustomConverter::ConverterParams());
}

TTenSoftConverter::TPartnerCode TTenSoftConverter::GetPartnerCode(const TImportInvoice& AInvoice) {
  const TImportInvoicePartner& partner = *GetInvoicePartner(AInvoice);
  const TPartnerKey key = GetPartnerKey(partner);
  const bool hasTaxNumber = !partner.TaxNumber().empty();
  const TTenSoftPartnerDictionary& known = ConverterParams()->PartnerDictionary();
  TPartnerRecord record;
  // Known partners are matched by the tax-number key first, when a tax number exists, then by name
  // and address. Their ID is used and no partner record is written.
  if ((hasTaxNumber && known.TryGetValue1(key.AdoszamKey, record)) ||
      known.TryGetValue2(key.NevCimKey, record))
    return {record.ID, false};
  std::string code;
  // A partner already given a new code in this run gets the same code again, so its record is
  // queued only once.
  if ((hasTaxNumber && FExportedNewPartner->TryGetValue1(key.AdoszamKey, code)) ||
      FExportedNewPartner->TryGetValue2(key.NevCimKey, code))
    return {code, true};
  code = GetNewPartnerCode(key);
  // When two different partners hash to one code they are only warned about; both keep the code
  // and both get a record.
  const auto [earlier, fresh] = FNewPartnerNames.emplace(code, partner.Name());
  if (!fresh)
    AddWarning(
        "FIGYELEM", "Azonos ügyfélkód",
        platform::text::Format("A(z) %s és a(z) %s új ügyfél ugyanazt a kódot (%s) kapta, a TEN-SOFT-ban "
                               "ellenőrizze őket!",
                               {earlier->second, partner.Name(), code}));
  // A partner without a tax number is found by name and address only.
  const std::string key1 =
      hasTaxNumber ? key.AdoszamKey : "^" + std::to_string(FExportedNewPartner->Count() + 1);
  // The placeholder first key is numbered from the count, so each partner without a tax number
  // gets its own entry. The partner record is queued before the posting refers to its code.
  FExportedNewPartner->Add(key1, key.NevCimKey, code);
  FPartnerLines += PartnerRecord(AInvoice, code);
  return {code, true};
}

std::string TTenSoftConverter::PostingRecord(TImportInvoice& AInvoice) {
  // These lines feed both the per-code sums and the ten line slots; lines past the tenth count
  // only in the sums.
  const std::vector<TCustomImportInvoiceLine*> lines = AInvoice.GetLines(true);
  std::array<Currency, VatCodeCount> net{};
  std::array<Currency, VatCodeCount> vat{};
  Currency gross;
  for (const TCustomImportInvoiceLine* line : lines) {
    const int code = GetTenSoftVatCode(*line);
    net[code] += line->LineNetAmount();
    vat[code] += line->LineVatAmount();
    // Gross is the sum of each line's net and VAT rounded to cents, not of the per-code totals.
    gross += RoundUp2(line->LineNetAmount()) + RoundUp2(line->LineVatAmount());
  }
  auto lineAt = [&](size_t AIndex) { return AIndex < lines.size() ? lines[AIndex] : nullptr; };
  const bool issued = AInvoice.Direction() == idOutbound;
  const bool received = !issued;
  const bool foreign = AInvoice.IsDevizas();
  const bool modification = AInvoice.InvoiceOperation() == ioModify;

  auto build = [&](const TPartnerCode& APartner) {
    TFixedRecord r;
    r.Raw(ConverterParams()->FirmCode());
    r.Raw(PartnerKind(AInvoice));
    // A known partner's ID goes into this 5-character field. A new partner leaves it blank and
    // puts its code in the 20-character field further on.
    r.Text(APartner.IsNew ? std::string() : APartner.Code, 5, true);
    r.Text(AInvoice.InvoiceNumber(), 16, true);
    r.Text(AInvoice.InvoiceNumber(), 16, true);
    r.Date(AInvoice.InvoiceDeliveryDate());
    r.Date(AInvoice.InvoiceIssueDate());
    r.Date(AInvoice.PaymentDate());
    // By VAT code, the amount fields are: code 1 net; codes 2 and 4 net and VAT; code 5 net. After
    // the first line account come code 0 net, code 6 net and VAT, and code 7 net. Later come code
    // 9 net and VAT, then net only for codes 10 and 11.
    r.Amount(gross, 13);
    r.Amount(net[1], 13);
    r.Amount(net[2], 13);
    r.Amount(vat[2], 13);
    r.Amount(net[4], 13);
    r.Amount(vat[4], 13);
    r.Amount(net[5], 13);
    r.Blank(13);
    r.Text(NetAccount(lineAt(0)), 10);
    r.Raw(std::string(1, TradeFlag(AInvoice)));
    r.Amount(net[0], 13);
    r.Amount(net[6], 13);
    r.Amount(vat[6], 13);
    r.Amount(net[7], 13);
    r.Blank(1);
    r.Text(foreign ? AInvoice.CurrencyCode() : std::string(), 3);
    // The exchange rate takes six decimals in 11 characters and is blank for forint invoices.
    if (foreign)
      r.Amount(AInvoice.ExchangeRate(), 11, 6);
    else
      r.Blank(11);
    r.Blanks({13, 13, 13});
    r.Flag(!platform::types::IsNoDate(AInvoice.InvoiceDeliveryPeriodStart()) &&
           !platform::types::IsNoDate(AInvoice.InvoiceDeliveryPeriodEnd()) &&
           AInvoice.InvoiceDeliveryPeriodStart() != AInvoice.InvoiceDeliveryPeriodEnd());
    r.Date(AInvoice.InvoiceDeliveryDate());
    r.Blank(11);
    r.Amount(net[9], 13);
    r.Amount(vat[9], 13);
    r.Amount(net[10], 13);
    r.Blanks({13, 13, 13, 13, 13, 13});
    r.Date(AInvoice.InvoiceDeliveryPeriodEnd());
    r.Amount(net[11], 13);
    r.Blanks({13, 13, 13, 13, 13, 13});
    r.Raw(std::string(1, InvoiceKind(AInvoice)));
    // Each slot holds a line's net amount followed by the next line's account. So the first line's
    // account sits before the trade flag, and the tenth slot has no account after it.
    for (size_t i = 0; i < GroupLinesInRecord; ++i) {
      r.Blanks({35, 10, 30});
      const TCustomImportInvoiceLine* line = lineAt(i);
      r.Amount(line ? line->LineNetAmount() : Currency(), 14);
      if (i + 1 < GroupLinesInRecord) r.Text(NetAccount(lineAt(i + 1)), 10);
    }
    r.Blank(13);
    r.Flag(modification);
    r.Text(modification ? AInvoice.OriginalInvoiceNumber() : std::string(), 16, true);
    r.Blanks({8, 8, 13, 13});
    r.Flag(received && AInvoice.CashAccounting());
    r.Flag(received && AInvoice.SmallBusiness());
    r.Blanks({3, 3});
    r.Raw(AInvoice.PaymentMethod() == pmCash ? "P" : AInvoice.PaymentMethod() == pmTransfer ? "B" : " ");
    r.Text(APartner.IsNew ? APartner.Code : std::string(), 20, true);
    r.Blanks({13, 13, 13});
    for (int i = 0; i < 10; ++i) r.Blank(40);
    r.Text("Bruttó összeg", 40);
    r.Text("Afa összeg", 40);
    return r;
  };

  // Amounts do not depend on the partner: a record that cannot be written must not leave a new
  // partner behind either.
  const std::string tooWide = build(TPartnerCode{}).TooWide();
  if (!tooWide.empty()) {
    AddWarning("HIBA", "Túl nagy összeg",
               platform::text::Format("A(z) %s számú számla egyik összege (%s) nem fér el a TEN-SOFT feladás "
                                      "mezőjében, ezért a számla nem került az import fájlba!",
                                      {AInvoice.InvoiceNumber(), tooWide}));
    // An empty string is returned, so the invoice adds nothing to feladas.txt and no partner is
    // queued for it.
    return {};
  }
  // Codes 3, 8 and 12 have no field in the record, so any amount under them is only reported for
  // manual posting.
  for (const int code : {3, 8, 12}) {
    if (net[code] != Currency() || vat[code] != Currency())
      AddWarning("FIGYELEM", "Kézi könyvelés",
                 platform::text::Format(
                     "A(z) %s számú számla %d. TEN-SOFT ÁFA-kódú összegeinek (nettó %s, ÁFA %s) "
                     "nincs helye a feladás rekordjában, ezeket kézzel kell könyvelni!",
                     {AInvoice.InvoiceNumber(), code, AmountText(net[code], 2), AmountText(vat[code], 2)}));
  }
  // GetPartnerCode runs only here, after the size check.
  return build(GetPartnerCode(AInvoice)).Line();
}

std::string TTenSoftConverter::PartnerRecord(const TImportInvoice& AInvoice,
                                             const std::string& ANewCode) const {
  // Builds a new partner's record: its code goes into the 20-character field near the end, and the
  // tax numbers lose their hyphens. Received invoices carry the small-business and cash-accounting
  // flags.
  const TImportInvoicePartner& partner = *GetInvoicePartner(AInvoice);
  const bool received = AInvoice.Direction() == idInBound;
  std::string account;
  GetPartnerAccount(AInvoice, account);
  TFixedRecord r;
  r.Raw(ConverterParams()->FirmCode());
  r.Raw(PartnerKind(AInvoice));
  r.Blank(5);
  r.Text(partner.Name(), 45);
  r.Text(partner.PostalCode(), 10);
  r.Text(partner.City(), 38);
  r.Blank(38);
  r.Text(WithoutHyphens(partner.TaxNumber()), 11);
  r.Blanks({30, 26});
  r.Text(account, 10);
  r.Blank(20);
  r.Flag(false);
  r.Blanks({18, 10, 7});
  r.Raw("B");
  r.Blank(28);
  r.Text(WithoutHyphens(partner.EUTaxNumber()), 14);
  r.Text(partner.CountryCode(), 2);
  r.Blanks({30, 30, 20, 8, 1, 9, 8, 10});
  r.Flag(false);
  r.Blanks({1, 35});
  r.Text(partner.StreetName(), 40);
  r.Text(partner.PublicPlaceCategory(), 30);
  r.Text(partner.Number(), 15);
  r.Text(partner.Building(), 6);
  r.Text(partner.Staircase(), 6);
  r.Text(partner.Floor(), 6);
  r.Text(partner.Door(), 6);
  r.Text(WithoutHyphens(partner.GroupTaxNumber()), 11);
  r.Blanks({11, 8, 1});
  r.Text(ANewCode, 20, true);
  r.Blank(5);
  r.Flag(received && AInvoice.SmallBusiness());
  r.Flag(received && AInvoice.CashAccounting());
  // This depends on FWithVersionFlag, which DoWrite sets before any record is built.
  if (FWithVersionFlag) r.Flag(false);
  return r.Line();
}

void TTenSoftConverter::DoWrite() {
  // Per-run state is reset here, so partners exported by an earlier run are coded afresh.
  FExportedNewPartner = std::make_unique<TqevMultiKeyDictionary<std::string, std::string, std::string>>();
  FNewPartnerNames.clear();
  FPartnerLines.clear();
  // At least 29.50: Ten-Soft reads one more flag at the end of the partner record.
  FWithVersionFlag = CompareVersionStrings(ConverterParams()->Version(), "29.50") != 2;
  std::string folder = ConverterParams()->FileNameOrPath();
  if (!folder.ends_with('/')) folder += '/';
  IByteSink& feladas = OpenFile(folder + "feladas.txt");
  for (TImportInvoice* invoice : *Invoices()) {
    if (invoice->NoData()) continue;
    ShowInfo(invoice->InvoiceNumber());
    feladas.Write(PostingRecord(*invoice));
  }
  // Ten-Soft takes the partners first, so they exist when the postings refer to them.
  if (!FPartnerLines.empty()) OpenFile(folder + "ugyfel.txt").Write(FPartnerLines + "\x1A");
  feladas.Write("\x1A");
}

void RegisterTenSoftConverter() {
  // TENTXT has no extension, its own settings frame, and TTensoftConverterParams as its parameters
  // class.
  TCustomConverter::RegisterWriter("TENTXT", "TenSoft kettős könyvvitel (TXT)", "", true,
                                   &CreateWriter<TTenSoftConverter>, TenSoftConverterSettingsFrame,
                                   &CreateConverterParams<TTensoftConverterParams>);
}
