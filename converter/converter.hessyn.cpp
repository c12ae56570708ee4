/*
 * Writes the run's invoices as one Hessyn double-entry XML document: a FeladasInfo header, then
 * one Adatok element holding the partners, exchange rates and documents, each container made on
 * first use. Each invoice with data becomes a Bizonylat holding its debit/credit postings and a
 * VAT summary grouped by VAT type, rate and advance kind. Partners and rates are written once per
 * run, tracked in FPartnerek and FArfolyamok. The VAT grouping state is cleared at the start of
 * each invoice. Amounts use the regional decimal separator.
 */
#include "converter.hessyn.h"

#include "platform.text.casing.h"
#include "platform.text.formatsettings.h"
#include "platform.text.unicode.h"
#include "platform.types.datetimeformat.h"
#include "qev.encryption.md5.h"

namespace {

// Its raw value scales the product in ReverseChargeAmount.
const Currency ReverseChargeRate = Currency::Parse("0.27");

char DecimalSeparator() {
  // Read from the current format settings on every call.
  return platform::text::FormatSettings().DecimalSeparator;
}

// An empty date is written as an empty text.
std::string DateText(TDate ADate) {
  return platform::types::IsNoDate(ADate) ? std::string()
                                          : platform::types::FormatDateTime("yyyy-mm-dd", ADate);
}

// The pattern "0.00": two decimals, a half rounded away from zero.
std::string AmountText(const Currency& AValue) {
  const int64_t raw = AValue.Raw();  // 1/10000 units
  // Rounds the magnitude, so halves go away from zero: 12.345 is raw 123450, and (123450 + 50) /
  // 100 = 1235 gives "12.35"; -0.005 gives "-0.01".
  const int64_t cents = ((raw < 0 ? -raw : raw) + 50) / 100;
  return Currency::FromRaw((raw < 0 ? -cents : cents) * 100).ToStringFixed(2, DecimalSeparator());
}

// The general text of a money attribute: no trailing zeros, at most four decimals.
std::string SummaryAmountText(const Currency& AValue) {
  return AValue.ToString(DecimalSeparator());
}

std::string AccountText(const Variant& AAccount) {
  // A Null or empty account gives an empty attribute.
  return AAccount.IsNull() || AAccount.IsEmpty() ? std::string() : AAccount.AsString();
}

void AddTextElement(TXMLNode AParent, const char* AName, const std::string& AText) {
  AParent.AppendElement(AName).SetText(AText);
}

// 27 % of an amount in whole units, a half rounded away from zero; exact on integers.
Currency ReverseChargeAmount(const Currency& AAmount) {
  // Widened to 128 bits because the product of two raw values can overflow int64 for large
  // amounts.
  const __int128 scaled = static_cast<__int128>(AAmount.Raw()) * ReverseChargeRate.Raw();  // 1e-8 units
  constexpr __int128 unit = static_cast<__int128>(Currency::Scale) * Currency::Scale;
  // For 1001.5: raw 10015000 times 2700 is 27040500000; adding half a unit of 1e8 and dividing
  // gives 270, the rounded value of 270.405.
  const __int128 magnitude = ((scaled < 0 ? -scaled : scaled) + unit / 2) / unit;
  return Currency::FromInt64(static_cast<int64_t>(scaled < 0 ? -magnitude : magnitude));
}

int PaymentMethodCode(TPaymentMethod AMethod) {
  // Transfer, voucher and any other value fall through to 0.
  switch (AMethod) {
    case pmCash:
    case pmCard:
      return 1;
    case pmOther:
      return 7;
    case pmTransfer:
    case pmVoucher:
      break;
  }
  return 0;
}

}  // namespace

THessynXMLConverter::THessynXMLConverter(platform::rtti::TObject* AOwner,
                                         TCustomConverterParams* AConverterParams)
    : TXMLCollapsedConverter(AOwner, AConverterParams) {}

// Adatok and each container below it are created once, on first use, in the order the invoices
// first need them.
TXMLNode THessynXMLConverter::AdatokNode() {
  if (!FAdatokNode) FAdatokNode = FRoot.AppendElement("Adatok");
  return FAdatokNode;
}

TXMLNode THessynXMLConverter::PartnerekNode() {
  if (!FPartnerekNode) FPartnerekNode = AdatokNode().AppendElement("Partnerek");
  return FPartnerekNode;
}

TXMLNode THessynXMLConverter::BizonylatokNode() {
  if (!FBizonylatokNode) FBizonylatokNode = AdatokNode().AppendElement("Bizonylatok");
  return FBizonylatokNode;
}

TXMLNode THessynXMLConverter::ArfolyamokNode() {
  if (!FArfolyamokNode) FArfolyamokNode = AdatokNode().AppendElement("Arfolyamok");
  return FArfolyamokNode;
}

void THessynXMLConverter::DoWrite() {
  // The containers are appended only when an invoice needs them, so a run whose invoices all have
  // NoData holds just FeladasInfo.
  FRoot = XMLDocument()->Document().AsNode().AppendElement("Root");
  TXMLNode info = FRoot.AppendElement("FeladasInfo");
  AddTextElement(info, "FeladasIdopont",
                 platform::types::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", platform::types::Now()));
  AddTextElement(info, "ForrasProgramName", "TLY");
  AddTextElement(info, "CelProgramAzonosito", "HessynKettos");
  AddTextElement(info, "Cegnev", ConverterParams()->FirmName());
  AddTextElement(info, "Adoszam", ConverterParams()->FirmTaxNumber());
  for (TImportInvoice* invoice : *Invoices()) {
    // An invoice flagged NoData gives no Bizonylat and no partner entry.
    if (!invoice->NoData()) WriteBizonylat(*invoice);
  }
}

void THessynXMLConverter::WriteBizonylat(TImportInvoice& AInvoice) {
  // The VAT grouping starts empty for each invoice, so its summary covers only its own lines.
  FAfaTetelek.clear();
  FAfaTetelRecords.clear();
  // Written before the Bizonylat, so the partner and rate entries it refers to exist.
  const std::string partnerID = WritePartner(AInvoice);
  if (AInvoice.IsDevizas()) WriteArfolyam(AInvoice);
  BizonylatokNode().SetAttribute("NaploTipus", AInvoice.Direction() == idOutbound ? "Vevo" : "Szallito");

  TXMLNode bizonylat = BizonylatokNode().AppendElement("Bizonylat");
  bizonylat.SetAttribute("EredetiBizonylatszam", AInvoice.InvoiceNumber());
  bizonylat.SetAttribute("BizonylatKelte", DateText(AInvoice.InvoiceIssueDate()));
  bizonylat.SetAttribute("TeljesitesDatuma", DateText(AInvoice.InvoiceDeliveryDate()));
  TDate paymentDate = AInvoice.PaymentDate();
  // A cash invoice without a payment date falls back on its issue date.
  if (platform::types::IsNoDate(paymentDate) && AInvoice.PaymentMethod() == pmCash)
    paymentDate = AInvoice.InvoiceIssueDate();
  // A date that is still missing raises a warning and leaves the attribute empty; the invoice is
  // still written.
  if (platform::types::IsNoDate(paymentDate))
    AddWarning("FIGYELEM", "Nincs adat",
               "A(z) " + AInvoice.InvoiceNumber() +
                   " számú számla fizetési határideje üres, kérem pótolja az adatot az importálás előtt!");
  bizonylat.SetAttribute("FizetesiHatarido", DateText(paymentDate));
  bizonylat.SetAttribute("AfaDatum", DateText(AInvoice.InvoiceDeliveryDate()));
  bizonylat.SetAttribute("FizetesiMod", std::to_string(PaymentMethodCode(AInvoice.PaymentMethod())));
  bizonylat.SetAttribute("AutomatikusAfaKontirozas", "0");
  bizonylat.SetAttribute("Penzforgalmis", AInvoice.CashAccounting() ? "1" : "0");
  bizonylat.SetAttribute("Kisadozos", AInvoice.SmallBusiness() ? "1" : "0");
  bizonylat.SetAttribute("FolyamatosTeljesites",
                         platform::types::IsNoDate(AInvoice.InvoiceDeliveryPeriodStart()) ? "0" : "1");
  bizonylat.SetAttribute("Devizanem", AInvoice.CurrencyCode());
  // A storno names the invoice it cancels; any other invoice with an original number names the one
  // it corrects; otherwise neither attribute appears.
  if (AInvoice.IsStorno())
    bizonylat.SetAttribute("StornozottBizonylatszam", AInvoice.OriginalInvoiceNumber());
  else if (!AInvoice.OriginalInvoiceNumber().empty())
    bizonylat.SetAttribute("HelyesbitettBizonylatszam", AInvoice.OriginalInvoiceNumber());
  bizonylat.SetAttribute("PartnerEgyediXmlAzonosito", partnerID);

  TXMLNode tetelek = bizonylat.AppendElement("BizonylatTetelek");
  // Each line adds to the VAT summary and appends its postings; the lines are the merged group
  // lines when the collapsed parameters ask for them.
  for (const TCustomImportInvoiceLine* line : AInvoice.GetLines(ConverterParams()->CollapsedItems()))
    WriteBizonylatTetelek(tetelek, AInvoice, *line);

  // An invoice without lines gets no AfaTetelek element.
  if (FAfaTetelRecords.empty()) return;
  TXMLNode afaTetelek = bizonylat.AppendElement("AfaTetelek");
  for (const TAfaTetelRecord& record : FAfaTetelRecords) {
    TXMLNode afaTetel = afaTetelek.AppendElement("AfaTetel");
    afaTetel.SetAttribute("AfaTipus", std::to_string(record.Afatipus));
    afaTetel.SetAttribute("AfaKulcs", std::to_string(record.Afakulcs));
    afaTetel.SetAttribute("DevNetto", SummaryAmountText(record.DEVNetto));
    afaTetel.SetAttribute("DevAfa", SummaryAmountText(record.DEVAfa));
    afaTetel.SetAttribute("HufNetto", SummaryAmountText(record.HUFNetto));
    afaTetel.SetAttribute("HufAfa", SummaryAmountText(record.HUFAFA));
    afaTetel.SetAttribute("ElolegTipus", std::to_string(record.ElolegTipus));
  }
}

std::string THessynXMLConverter::PartnerID(const TImportInvoicePartner& APartner) const {
  // Only the first eight characters count: "12345678-2-41" gives "12345678", so partners sharing
  // those characters share one entry.
  if (!APartner.TaxNumber().empty()) return platform::text::LeftChars(APartner.TaxNumber(), 8);
  std::string address;
  GetPartnerAddress(APartner, true, address);
  // Without a tax number, the ID is the MD5 hex of the upper-cased name plus the full address with
  // city, so names that differ only in case get the same ID.
  return CreateMD5()
      ->ComputeHash(std::string_view(platform::text::UpperCase(APartner.Name() + address)))
      .ToHexString();
}

std::string THessynXMLConverter::WritePartner(const TImportInvoice& AInvoice) {
  const TImportInvoicePartner& partner = *AInvoice.GetPartner(false);
  const std::string id = PartnerID(partner);
  // A repeated partner returns its ID only; the data from its first invoice stays in the file.
  if (FPartnerek.contains(id)) return id;
  TXMLNode node = PartnerekNode().AppendElement("Partner");
  node.SetAttribute("PartnerEgyediXmlAzonosito", id);
  node.SetAttribute("Jelleg", "2");
  node.SetAttribute("PartnerNev", partner.Name());
  node.SetAttribute("HosszuNev", partner.Name());
  node.SetAttribute("Adoszam", partner.TaxNumber());
  if (!partner.GroupTaxNumber().empty()) node.SetAttribute("CsoportosAdoszam", partner.GroupTaxNumber());
  if (!partner.EUTaxNumber().empty()) node.SetAttribute("KozossegiAdoszam", partner.EUTaxNumber());
  if (!partner.CountryCode().empty()) node.SetAttribute("SzekhelyOrszagKod", partner.CountryCode());
  node.SetAttribute("SzekhelyIranyitoszam", partner.PostalCode());
  node.SetAttribute("SzekhelyVaros", partner.City());
  std::string street;
  GetPartnerAddress(partner, false, street);
  node.SetAttribute("SzekhelyCim", street);
  FPartnerek.insert(id);
  return id;
}

void THessynXMLConverter::WriteArfolyam(const TImportInvoice& AInvoice) {
  // One rate entry per currency and issue date: a second invoice in the same currency on the same
  // day reuses the first entry, even if its rate differs.
  const std::string key = AInvoice.CurrencyCode() + "|" + DateText(AInvoice.InvoiceIssueDate());
  if (FArfolyamok.contains(key)) return;
  TXMLNode node = ArfolyamokNode().AppendElement("Arfolyam");
  node.SetAttribute("DevizaJel", AInvoice.CurrencyCode());
  node.SetAttribute("AtvaltasiMennyiseg", "1");
  // Both rates are written with two decimals, rounded by AmountText.
  node.SetAttribute("MnbArfolyam", AmountText(AInvoice.ExchangeRate()));
  node.SetAttribute("ErtekelesiArfolyam", AmountText(AInvoice.ExchangeRate()));
  node.SetAttribute("Datum", DateText(AInvoice.InvoiceIssueDate()));
  FArfolyamok.insert(key);
}

int16_t THessynXMLConverter::AfaTipus(const TImportInvoice& AInvoice, const TCustomImportInvoiceLine& ALine) {
  // These five rates choose the type on their own, whatever the direction; any other rate goes by
  // direction, advance and reverse charge.
  switch (ALine.VatPercentage()) {
    case 0:
      return 599;
    case 5:
      return 545;
    case 7:
      return 636;
    case 12:
      return 637;
    case 18:
      return 547;
    default:
      break;
  }
  // Inbound lines give 619 with reverse charge, else 601. On outbound lines an IsElolegSzamla
  // invoice gives 503 before reverse charge is checked; otherwise reverse charge gives 508 and the
  // rest 501.
  if (AInvoice.Direction() == idInBound) return ALine.VatDomesticReverseCharge() ? 619 : 601;
  if (AInvoice.IsElolegSzamla()) return 503;
  return ALine.VatDomesticReverseCharge() ? 508 : 501;
}

void THessynXMLConverter::WriteBizonylatTetelek(TXMLNode ATetelekNode, const TImportInvoice& AInvoice,
                                                const TCustomImportInvoiceLine& ALine) {
  TAfaTetelRecord record;
  // 0 without the advance indicator; with it, 2 on an IsElolegVegSzamla invoice, else 1.
  record.ElolegTipus = !ALine.AdvanceIndicator() ? 0 : AInvoice.IsElolegVegSzamla() ? 2 : 1;
  record.Afatipus = AfaTipus(AInvoice, ALine);
  record.Afakulcs = static_cast<int16_t>(ALine.VatPercentage());
  record.DEVNetto = ALine.LineNetAmount();
  record.DEVAfa = ALine.LineVatAmount();
  record.HUFNetto = ALine.LineNetAmountHUF();
  record.HUFAFA = ALine.LineVatAmountHUF();
  // Lines with equal type, rate and advance kind add into the first record of that key; the vector
  // keeps the order of first appearance and the map holds each key's index in it.
  const std::string key = std::to_string(record.Afatipus) + "|" + std::to_string(record.Afakulcs) + "|" +
                          std::to_string(record.ElolegTipus);
  if (auto found = FAfaTetelek.find(key); found != FAfaTetelek.end()) {
    TAfaTetelRecord& sum = FAfaTetelRecords[found->second];
    sum.DEVNetto += record.DEVNetto;
    sum.DEVAfa += record.DEVAfa;
    sum.HUFNetto += record.HUFNetto;
    sum.HUFAFA += record.HUFAFA;
  } else {
    FAfaTetelek.emplace(key, FAfaTetelRecords.size());
    FAfaTetelRecords.push_back(record);
  }

  // Invoices that are not in foreign currency post at rate 1.
  const Currency rate = AInvoice.IsDevizas() ? AInvoice.ExchangeRate() : Currency(1);
  const Variant& gross = AInvoice.GrossAccountNumber();
  const std::string& desc = ALine.LineDescription();
  // Whether a VAT posting is made depends on the HUF VAT amount alone.
  const bool hasVat = ALine.LineVatAmountHUF() != Currency();
  // Outbound: the gross account is debited and the net and payable VAT accounts credited; the
  // return keeps the inbound postings from running.
  if (AInvoice.Direction() == idOutbound) {
    AddBizonylatTetel(ATetelekNode, ALine, gross, ALine.LineNetAccountNumber(), ALine.LineNetAmount(),
                      ALine.LineNetAmountHUF(), rate, "Bevétel " + desc);
    if (hasVat)
      AddBizonylatTetel(ATetelekNode, ALine, gross, ALine.LineVatAccountNumberPayable(),
                        ALine.LineVatAmount(), ALine.LineVatAmountHUF(), rate, "ÁFA " + desc);
    return;
  }
  // Inbound mirrors this: the net account is debited and the gross account credited.
  AddBizonylatTetel(ATetelekNode, ALine, ALine.LineNetAccountNumber(), gross, ALine.LineNetAmount(),
                    ALine.LineNetAmountHUF(), rate, "Kiadás " + desc);
  if (hasVat) {
    AddBizonylatTetel(ATetelekNode, ALine, ALine.LineVatAccountNumberReclaimable(), gross,
                      ALine.LineVatAmount(), ALine.LineVatAmountHUF(), rate, "ÁFA " + desc);
  } else if (ALine.VatDomesticReverseCharge()) {
    // Reverse charge without VAT posts 27 % of the net amount twice, computed separately for the
    // currency and HUF amounts. The first posting is reverse to payable, the second reclaimable to
    // reverse, so the reverse account nets to zero; a net of 1000 gives 270 on each.
    const Currency reverse = ReverseChargeAmount(ALine.LineNetAmount());
    const Currency reverseHUF = ReverseChargeAmount(ALine.LineNetAmountHUF());
    AddBizonylatTetel(ATetelekNode, ALine, ALine.LineVatAccountNumberReverse(),
                      ALine.LineVatAccountNumberPayable(), reverse, reverseHUF, rate, "FAD " + desc);
    AddBizonylatTetel(ATetelekNode, ALine, ALine.LineVatAccountNumberReclaimable(),
                      ALine.LineVatAccountNumberReverse(), reverse, reverseHUF, rate, "FAD " + desc);
  }
}

void THessynXMLConverter::AddBizonylatTetel(TXMLNode ATetelekNode, const TCustomImportInvoiceLine& ALine,
                                            const Variant& ATartozik, const Variant& AKovetel,
                                            const Currency& ADevOsszeg, const Currency& AHufOsszeg,
                                            const Currency& AArfolyam, const std::string& ASzoveg) {
  // A negative line posts its absolute amounts on the opposite sides.
  const bool swap = ALine.LineGrossAmount() < Currency();
  TXMLNode node = ATetelekNode.AppendElement("BizonylatTetel");
  node.SetAttribute("Tartozik", AccountText(swap ? AKovetel : ATartozik));
  node.SetAttribute("Kovetel", AccountText(swap ? ATartozik : AKovetel));
  // Amounts are written without sign: a line of -500 debiting A and crediting B is written as
  // debit B, credit A, amount 500.00.
  node.SetAttribute("DevOsszeg", AmountText(ADevOsszeg < Currency() ? -ADevOsszeg : ADevOsszeg));
  node.SetAttribute("HufOsszeg", AmountText(AHufOsszeg < Currency() ? -AHufOsszeg : AHufOsszeg));
  // The rate is also cut to two decimals, rounded half away from zero.
  node.SetAttribute("Arfolyam", AmountText(AArfolyam));
  node.SetAttribute("Szoveg", ASzoveg);
}

void RegisterHessynConverter() {
  // Registered under HESSXML with the collapsed parameters, the xml extension and a file target
  // rather than a folder.
  TCustomConverter::RegisterCollapsedWriter("HESSXML", "Hessyn kettős (XML)", "xml", false,
                                            CreateWriter<THessynXMLConverter>);
}
