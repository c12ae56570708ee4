/*
 * Reads invoice XML into import invoices through readers chosen by version. A registry maps each
 * version to a factory. CreateReader builds a reader and stamps the version on it, and Read binds
 * the invoice and document, clears warnings, sets the invoice's version and calls ReadInvoice. The
 * ReadNodeValue specialisations turn missing or unreadable element text into empty, zero, false or
 * no-date values instead of failing. Shared helpers read partners, addresses, invoice detail,
 * lines and summaries, and branch where version 3 nests elements differently. Missing VAT and
 * gross amounts are derived through noi::amounts.
 */
#include "noi.reader.h"

#include <map>

#include "noi.core.wiretext.h"
#include "noi.reader.amounts.h"
#include "platform.rtti.strconv.h"
#include "platform.types.datetimeformat.h"
#include "qev.core.rtti.h"

namespace {

// A reference to the pointer is returned, so FinalizeNOIReader can delete the map and null it.
// Until the first registration, lookups see null.
std::map<TNOIVersion, TInvoiceReaderClass>*& Registry() {
  static std::map<TNOIVersion, TInvoiceReaderClass>* registry = nullptr;
  return registry;
}

}  // namespace

// Matching ignores case; unknown or empty text gives ADefault.
TInvoiceCategory StrToEnumDef(std::string_view AText, TInvoiceCategory ADefault) {
  return NOIWireTextValue(InvoiceCategoryTexts, AText, ADefault);
}

TPaymentMethod StrToEnumDef(std::string_view AText, TPaymentMethod ADefault) {
  return NOIWireTextValue(PaymentMethodTexts, AText, ADefault);
}

TUnitOfMeasure StrToEnumDef(std::string_view AText, TUnitOfMeasure ADefault) {
  return NOIWireTextValue(UnitOfMeasureTexts, AText, ADefault);
}

// After this, CreateReader returns null until a new registration creates the map again.
void FinalizeNOIReader() {
  delete Registry();
  Registry() = nullptr;
}

// ---- registry -------------------------------------------------------------------------------------

void TCustomInvoiceReader::RegisterReader(TNOIVersion AVersion, TInvoiceReaderClass AReaderClass) {
  // The map is created on first registration; registering the same version again replaces its
  // factory.
  if (!Registry()) Registry() = new std::map<TNOIVersion, TInvoiceReaderClass>();
  (*Registry())[AVersion] = AReaderClass;
}

std::unique_ptr<TCustomInvoiceReader> TCustomInvoiceReader::CreateReader(TNOIVersion AVersion) {
  if (!Registry()) return nullptr;
  auto it = Registry()->find(AVersion);
  // A registered but null factory is treated like a missing version.
  if (it == Registry()->end() || !it->second) return nullptr;
  std::unique_ptr<TCustomInvoiceReader> reader = it->second();
  // The version is stamped after construction, so a factory does not need to know which version it
  // serves.
  reader->FVersion = AVersion;
  return reader;
}

void TCustomInvoiceReader::Read(TImportInvoice* AInvoice, TXMLDocument* AXMLDocument) {
  if (!AInvoice) throw platform::rtl::EArgumentNilException("The invoice to read into is not assigned");
  TNOIXML::CheckXMLDocument(AXMLDocument);
  FInvoice = AInvoice;
  FXMLDocument = AXMLDocument;
  // Warnings are cleared on each Read, so a reused reader does not report a previous invoice's
  // lines.
  FWarnings.clear();
  FInvoice->SetNOVersion(FVersion);
  ReadInvoice();
}

// Builds settings for wire formats only: "." decimals, no thousands separator, dates as
// yyyy-mm-dd. Every locale name and currency text is cleared, so parsing depends on nothing but
// these fields.
platform::text::TFormatSettings TCustomInvoiceReader::ReaderFormatSettings() {
  platform::text::TFormatSettings settings;
  settings.DecimalSeparator = '.';
  settings.ThousandSeparator.clear();
  settings.DateSeparator = '-';
  settings.ShortDateFormat = "yyyy-mm-dd";
  settings.TimeSeparator = '\0';
  settings.LongDateFormat.clear();
  settings.ShortTimeFormat.clear();
  settings.LongTimeFormat.clear();
  settings.TimeAMString.clear();
  settings.TimePMString.clear();
  settings.CurrencyString.clear();
  settings.CurrencyFormat = 0;
  settings.NegCurrFormat = 0;
  settings.CurrencyDecimals = 0;
  settings.ListSeparator = '\0';
  for (auto* names : {&settings.ShortMonthNames, &settings.LongMonthNames}) names->fill({});
  for (auto* names : {&settings.ShortDayNames, &settings.LongDayNames}) names->fill({});
  return settings;
}

// Adds a log record for a skipped line, using the line's own lineNumber element when it can be
// read. Read errors are swallowed, and an empty number falls back to the 1-based position, so
// index 2 becomes "3".
void TCustomInvoiceReader::AddLineWarning(size_t AIndex, TXMLNode ALineNode, const std::string& AMessage) {
  std::string line;
  try {
    line = ReadNodeValue<std::string>(ALineNode, "lineNumber");
  } catch (const std::exception&) {
  }
  if (line.empty()) line = std::to_string(AIndex + 1);
  TNOIValidation::Add(vaLog, Variant("FIGYELEM"), Variant("Hibás tétel"),
                      "A(z) " + FInvoice->InvoiceNumber() + " számú számla " + line +
                          ". tétele nem olvasható, ezért kimaradt: " + AMessage,
                      FWarnings);
}

// ---- node access ----------------------------------------------------------------------------------

TXMLNode TCustomInvoiceReader::DocumentNode() const {
  // Going through Document() activates an inactive document.
  return FXMLDocument->Document().AsNode();
}

TXMLNode TCustomInvoiceReader::Find(TXMLNode ANode, std::string_view APath) const {
  // A null start gives a null result, so chained reads under a missing parent yield empty values
  // instead of throwing.
  if (!ANode) return TXMLNode();
  return TNOIXML::FindNode(FXMLDocument, ANode, APath, false);
}

template <>
std::string TCustomInvoiceReader::ReadNodeValue<std::string>(TXMLNode ANode, std::string_view APath) const {
  TXMLNode node = Find(ANode, APath);
  if (!node) return {};
  // The value converter's reading of a text: "(empty)" stands for no value.
  std::string text = node.Text();
  // An element holding exactly "(empty)" reads as absent.
  return text == "(empty)" ? std::string() : text;
}

template <>
TDate TCustomInvoiceReader::ReadNodeValue<TDate>(TXMLNode ANode, std::string_view APath) const {
  TDate date{platform::types::NoDateValue};
  const std::string text = ReadNodeValue<std::string>(ANode, APath);
  // Missing or unparsable text reads as NoDateValue, with the date parsed by the reader's own
  // FFormatSettings.
  if (text.empty() || !platform::types::TryStrToDate(text, date, FFormatSettings)) {
    return TDate{platform::types::NoDateValue};
  }
  return date;
}

template <>
Currency TCustomInvoiceReader::ReadNodeValue<Currency>(TXMLNode ANode, std::string_view APath) const {
  Currency amount;
  // Failed or empty parsing gives a zero amount.
  if (!Currency::TryParse(ReadNodeValue<std::string>(ANode, APath), amount,
                          FFormatSettings.DecimalSeparator)) {
    return Currency();
  }
  return amount;
}

template <>
bool TCustomInvoiceReader::ReadNodeValue<bool>(TXMLNode ANode, std::string_view APath) const {
  const std::string text = ReadNodeValue<std::string>(ANode, APath);
  return !text.empty() && platform::rtti::StrToBool(text);
}

template <>
int32_t TCustomInvoiceReader::ReadNodeValue<int32_t>(TXMLNode ANode, std::string_view APath) const {
  const std::string text = ReadNodeValue<std::string>(ANode, APath);
  // Only non-empty text reaches StrToInt; a missing element reads as 0.
  return text.empty() ? 0 : platform::rtti::StrToInt(text);
}

// ---- amounts --------------------------------------------------------------------------------------

int32_t TCustomInvoiceReader::RateToPercentage(Currency ARate) {
  // A fractional rate becomes a whole percentage rounded half-even. For example, 0.27 gives 27,
  // 0.275 gives 27.5 and then 28, and 0.265 gives 26.5 and then 26.
  return static_cast<int32_t>(
      noi::amounts::RoundRatio(ARate.Raw() * 100, Currency::Scale, 0, noi::amounts::rmEven).Round());
}

bool TCustomInvoiceReader::IsForintInvoice() const {
  // The comparison is case-sensitive, so only the exact code "HUF" counts.
  return FInvoice->CurrencyCode() == "HUF";
}

Currency TCustomInvoiceReader::Converted(Currency AAmount) const {
  // The amount times the invoice's exchange rate, rounded to whole units, half-even.
  return noi::amounts::Multiply(AAmount, FInvoice->ExchangeRate(), 0, noi::amounts::rmEven);
}

Currency TCustomInvoiceReader::ReadExchangeRate(TXMLNode ANode, std::string_view APath) const {
  const Currency rate = ReadNodeValue<Currency>(ANode, APath);
  // A rate below 1 becomes 1, and so does a missing or unparsable rate, which reads as 0.
  return rate < Currency(1) ? Currency(1) : rate;
}

// ---- partners -------------------------------------------------------------------------------------

std::string TCustomInvoiceReader::ReadTaxNumber(TXMLNode ATaxNumberNode) const {
  if (!ATaxNumberNode) return {};
  std::string number = ReadNodeValue<std::string>(ATaxNumberNode, "taxpayerId");
  // Each part is appended with "-" only when present. For example, "12345678", "2" and "41" give
  // "12345678-2-41", and without a vatCode the result is "12345678-41".
  for (std::string_view part : {"vatCode", "countyCode"}) {
    const std::string text = ReadNodeValue<std::string>(ATaxNumberNode, part);
    if (!text.empty()) number += "-" + text;
  }
  return number;
}

void TCustomInvoiceReader::SetPartnerTaxNumbers(TImportInvoicePartner* APartner,
                                                const std::string& ATaxNumber,
                                                const std::string& AGroupMemberNumber) {
  // For a group member, the member's number becomes the partner's tax number and the read number
  // becomes the group tax number.
  if (AGroupMemberNumber.empty()) {
    APartner->SetTaxNumber(ATaxNumber);
    return;
  }
  APartner->SetTaxNumber(AGroupMemberNumber);
  APartner->SetGroupTaxNumber(ATaxNumber);
}

void TCustomInvoiceReader::ReadAddress(TImportInvoicePartner* APartner, TXMLNode AAddressNode) const {
  using P = TImportInvoicePartner;
  struct TAddressField {
    const char* Name;
    void (P::*Set)(const std::string&);
  };
  // A simple address wins when present. Its free-text detail goes into the street name, and the
  // detailed-only fields are left untouched.
  if (TXMLNode simple = Find(AAddressNode, "simpleAddress")) {
    static constexpr TAddressField fields[] = {{"countryCode", &P::SetCountryCode},
                                               {"postalCode", &P::SetPostalCode},
                                               {"city", &P::SetCity},
                                               {"additionalAddressDetail", &P::SetStreetName}};
    for (const TAddressField& field : fields)
      (APartner->*field.Set)(ReadNodeValue<std::string>(simple, field.Name));
    return;
  }
  static constexpr TAddressField fields[] = {{"countryCode", &P::SetCountryCode},
                                             {"postalCode", &P::SetPostalCode},
                                             {"city", &P::SetCity},
                                             {"streetName", &P::SetStreetName},
                                             {"publicPlaceCategory", &P::SetPublicPlaceCategory},
                                             {"number", &P::SetNumber},
                                             {"building", &P::SetBuilding},
                                             {"staircase", &P::SetStaircase},
                                             {"floor", &P::SetFloor},
                                             {"door", &P::SetDoor},
                                             {"lotNumber", &P::SetLotNumber}};
  // When neither form is present, detailed is null and every field is set to the empty text.
  TXMLNode detailed = Find(AAddressNode, "detailedAddress");
  for (const TAddressField& field : fields)
    (APartner->*field.Set)(ReadNodeValue<std::string>(detailed, field.Name));
}

void TCustomInvoiceReader::ReadPartner(TImportInvoicePartner* APartner, TXMLNode APartnerNode,
                                       std::string_view APrefix) const {
  // A prefix P reads PName, PTaxNumber and PAddress, while groupMemberTaxNumber and
  // communityVatNumber are read without the prefix.
  const std::string prefix(APrefix);
  APartner->SetName(ReadNodeValue<std::string>(APartnerNode, prefix + "Name"));
  SetPartnerTaxNumbers(APartner, ReadTaxNumber(Find(APartnerNode, prefix + "TaxNumber")),
                       ReadTaxNumber(Find(APartnerNode, "groupMemberTaxNumber")));
  APartner->SetEUTaxNumber(ReadNodeValue<std::string>(APartnerNode, "communityVatNumber"));
  ReadAddress(APartner, Find(APartnerNode, prefix + "Address"));
}

// ---- versions 2 and 3 -----------------------------------------------------------------------------

TXMLNode TCustomInvoiceReader::FindInvoiceElement() const {
  TXMLNode main = Find(DocumentNode(), "InvoiceData\\invoiceMain");
  if (!main) return TXMLNode();
  // Batch index 0 takes invoiceMain's own invoice child. Otherwise the children are scanned for a
  // matching batchIndex, and a child lacking one reads as 0, so it never matches.
  if (FInvoice->BatchIndex() == 0) return Find(main, "invoice");
  for (TXMLNode child : main.ChildElements()) {
    if (ReadNodeValue<int32_t>(child, "batchIndex") == FInvoice->BatchIndex()) return Find(child, "invoice");
  }
  return TXMLNode();
}

TXMLNode TCustomInvoiceReader::ReadInvoiceStart() {
  // Number and date come from the document root before the invoice element is sought. When no
  // element is found, the original invoice number is left unset.
  FInvoice->SetInvoiceNumber(ReadNodeValue<std::string>(DocumentNode(), "InvoiceData\\invoiceNumber"));
  FInvoice->SetInvoiceIssueDate(ReadNodeValue<TDate>(DocumentNode(), "InvoiceData\\invoiceIssueDate"));
  TXMLNode element = FindInvoiceElement();
  if (element) {
    FInvoice->SetOriginalInvoiceNumber(
        ReadNodeValue<std::string>(element, "invoiceReference\\originalInvoiceNumber"));
  }
  return element;
}

void TCustomInvoiceReader::ReadInvoiceDetail(TXMLNode ADetail) {
  if (!ADetail) return;
  TImportInvoice* invoice = FInvoice;
  invoice->SetInvoiceCategory(StrToEnumDef(ReadNodeValue<std::string>(ADetail, "invoiceCategory"), icNormal));
  invoice->SetInvoiceDeliveryDate(ReadNodeValue<TDate>(ADetail, "invoiceDeliveryDate"));
  invoice->SetInvoiceDeliveryPeriodStart(ReadNodeValue<TDate>(ADetail, "invoiceDeliveryPeriodStart"));
  invoice->SetInvoiceDeliveryPeriodEnd(ReadNodeValue<TDate>(ADetail, "invoiceDeliveryPeriodEnd"));
  invoice->SetPaymentDate(ReadNodeValue<TDate>(ADetail, "paymentDate"));
  // Unknown or missing methods become pmCash, but the invalid flag is set only when the element is
  // absent, not when its text is unknown.
  invoice->SetPaymentMethod(StrToEnumDef(ReadNodeValue<std::string>(ADetail, "paymentMethod"), pmCash));
  invoice->SetPaymentMethodInvalid(!Find(ADetail, "paymentMethod"));
  // This also applies to a method defaulted to cash: with no payment date, the issue date is used.
  if (invoice->PaymentMethod() == pmCash && invoice->PaymentDate() == TDate{platform::types::NoDateValue}) {
    invoice->SetPaymentDate(invoice->InvoiceIssueDate());
  }
  invoice->SetCurrencyCode(ReadNodeValue<std::string>(ADetail, "currencyCode"));
  invoice->SetExchangeRate(ReadExchangeRate(ADetail, "exchangeRate"));
  invoice->SetSmallBusiness(ReadNodeValue<bool>(ADetail, "smallBusinessIndicator"));
  invoice->SetSelfBilling(ReadNodeValue<bool>(ADetail, "selfBillingIndicator"));
  invoice->SetCashAccounting(ReadNodeValue<bool>(ADetail, "cashAccountingIndicator"));
}

void TCustomInvoiceReader::ReadLineCommon(TImportInvoiceLine* ALine, TXMLNode ALineNode) const {
  ALine->SetLineDescription(ReadNodeValue<std::string>(ALineNode, "lineDescription"));
  // Version 3 nests the advance indicator under advanceData and leaves it unset when that element
  // is absent; other versions read it from the line.
  if (FVersion == nv3) {
    if (TXMLNode advance = Find(ALineNode, "advanceData")) {
      ALine->SetAdvanceIndicator(ReadNodeValue<bool>(advance, "advanceIndicator"));
    }
  } else {
    ALine->SetAdvanceIndicator(ReadNodeValue<bool>(ALineNode, "advanceIndicator"));
  }
  ALine->SetLineNatureIndicator(
      StrToLineNatureIndicator(ReadNodeValue<std::string>(ALineNode, "lineNatureIndicator")));
  // An unknown unit becomes umOwn, and the own-unit text is read regardless.
  ALine->SetUnitOfMeasure(StrToEnumDef(ReadNodeValue<std::string>(ALineNode, "unitOfMeasure"), umOwn));
  ALine->SetUnitOfMeasureStr(ReadNodeValue<std::string>(ALineNode, "unitOfMeasureOwn"));
  ALine->SetUnitPrice(ReadNodeValue<Currency>(ALineNode, "unitPrice"));
  ALine->SetQuantity(ReadNodeValue<Currency>(ALineNode, "quantity"));
}

void TCustomInvoiceReader::ReadLineVatCase(TImportInvoiceLine* ALine, TXMLNode AVatRate) const {
  // Version 3 keeps the case text in a child "case" element; other versions hold the text
  // directly.
  if (FVersion == nv3) {
    if (TXMLNode exemption = Find(AVatRate, "vatExemption")) {
      ALine->SetVatExemption(ReadNodeValue<std::string>(exemption, "case"));
    }
    if (TXMLNode outOfScope = Find(AVatRate, "vatOutOfScope")) {
      ALine->SetVatOutOfScope(ReadNodeValue<std::string>(outOfScope, "case"));
    }
  } else {
    ALine->SetVatExemption(ReadNodeValue<std::string>(AVatRate, "vatExemption"));
    ALine->SetVatOutOfScope(ReadNodeValue<std::string>(AVatRate, "vatOutOfScope"));
  }
  ALine->SetVatDomesticReverseCharge(ReadNodeValue<bool>(AVatRate, "vatDomesticReverseCharge"));
  ALine->SetMarginsSchemeVAT(ReadNodeValue<bool>(AVatRate, "marginSchemeVat"));
  ALine->SetMarginsSchemeNoVAT(ReadNodeValue<bool>(AVatRate, "marginSchemeNoVat"));
  if (FVersion == nv3) {
    ALine->SetMarginSchemeIndicator(
        StrToMarginSchemeIndicator(ReadNodeValue<std::string>(AVatRate, "marginSchemeIndicator")));
  }
}

void TCustomInvoiceReader::ReadLineAmountsNormal(TImportInvoiceLine* ALine, TXMLNode AAmounts) const {
  using namespace noi::amounts;
  TXMLNode net = Find(AAmounts, "lineNetAmountData");
  ALine->SetLineNetAmount(ReadNodeValue<Currency>(net, "lineNetAmount"));
  ALine->SetLineNetAmountHUF(ReadNodeValue<Currency>(net, "lineNetAmountHUF"));

  TXMLNode rate = Find(AAmounts, "lineVatRate");
  // Version 3 sets the percentage only when the element exists and otherwise keeps the line's
  // current value; other versions always set it, reading 0 when it is missing.
  if (FVersion != nv3 || Find(rate, "vatPercentage")) {
    ALine->SetVatPercentage(RateToPercentage(ReadNodeValue<Currency>(rate, "vatPercentage")));
  }
  ReadLineVatCase(ALine, rate);

  TXMLNode vat = Find(AAmounts, "lineVatData");
  ALine->SetLineVatAmount(ReadNodeValue<Currency>(vat, "lineVatAmount"));
  ALine->SetLineVatAmountHUF(ReadNodeValue<Currency>(vat, "lineVatAmountHUF"));
  TXMLNode gross = Find(AAmounts, "lineGrossAmountData");
  ALine->SetLineGrossAmount(ReadNodeValue<Currency>(gross, "lineGrossAmountNormal"));
  ALine->SetLineGrossAmountHUF(ReadNodeValue<Currency>(gross, "lineGrossAmountNormalHUF"));

  // VAT is derived only when it reads zero and the percentage is positive. A non-zero gross gives
  // gross minus net in both currencies. Otherwise it is net times the percentage, rounded away
  // from zero to the invoice's digits. For example, net 1000 at 27% and 0 digits gives 270, and at
  // rate 380.5 the HUF amount is 102735.
  if (ALine->LineVatAmount() == Currency() && ALine->VatPercentage() > 0) {
    if (ALine->LineGrossAmount() != Currency()) {
      ALine->SetLineVatAmount(ALine->LineGrossAmount() - ALine->LineNetAmount());
      ALine->SetLineVatAmountHUF(ALine->LineGrossAmountHUF() - ALine->LineNetAmountHUF());
    } else {
      const int digits = FInvoice->RoundDigit();
      ALine->SetLineVatAmount(
          Percent(ALine->LineNetAmount(), ALine->VatPercentage(), digits, rmAwayFromZero));
      ALine->SetLineVatAmountHUF(
          IsForintInvoice()
              ? ALine->LineVatAmount()
              : Multiply(ALine->LineVatAmount(), FInvoice->ExchangeRate(), digits, rmAwayFromZero));
    }
  }
  // A zero gross is rebuilt as net plus VAT, using the VAT derived above when there was one.
  if (ALine->LineGrossAmount() == Currency()) {
    ALine->SetLineGrossAmount(ALine->LineNetAmount() + ALine->LineVatAmount());
    ALine->SetLineGrossAmountHUF(ALine->LineNetAmountHUF() + ALine->LineVatAmountHUF());
  }
}

void TCustomInvoiceReader::ReadSummaryNormal(TXMLNode ASummaryNormal) {
  FInvoice->SetInvoiceNetAmount(ReadNodeValue<Currency>(ASummaryNormal, "invoiceNetAmount"));
  FInvoice->SetInvoiceNetAmountHUF(ReadNodeValue<Currency>(ASummaryNormal, "invoiceNetAmountHUF"));
  FInvoice->SetInvoiceVatAmount(ReadNodeValue<Currency>(ASummaryNormal, "invoiceVatAmount"));
  FInvoice->SetInvoiceVatAmountHUF(ReadNodeValue<Currency>(ASummaryNormal, "invoiceVatAmountHUF"));
  // Gross totals are computed from net plus VAT rather than read from the summary.
  FInvoice->SetInvoiceGrossAmount(FInvoice->InvoiceNetAmount() + FInvoice->InvoiceVatAmount());
  FInvoice->SetInvoiceGrossAmountHUF(FInvoice->InvoiceNetAmountHUF() + FInvoice->InvoiceVatAmountHUF());
}

TCustomInvoiceReader::TSimplifiedTotals TCustomInvoiceReader::ReadSummariesSimplified(
    TXMLNode ASummary, std::string_view AContentPath) const {
  using namespace noi::amounts;
  TSimplifiedTotals totals;
  if (!ASummary) return totals;
  for (TXMLNode simplified : ASummary.ChildElements()) {
    // Only children whose local name is summarySimplified count, and Found turns true even when
    // their amounts are missing.
    if (simplified.LocalName() != "summarySimplified") continue;
    totals.Found = true;
    const Currency content = ReadNodeValue<Currency>(simplified, AContentPath);
    const Currency gross = ReadNodeValue<Currency>(simplified, "vatContentGrossAmount");
    const Currency grossHUF = ReadNodeValue<Currency>(simplified, "vatContentGrossAmountHUF");
    totals.Gross += gross;
    totals.GrossHUF += grossHUF;
    // VAT is gross times the content rate, rounded per entry before summing. For example, 1270
    // times 0.2126 is 270.002, which gives 270 at 0 digits. The HUF side always rounds to whole
    // units.
    totals.Vat += Multiply(gross, content, FInvoice->RoundDigit(), rmEven);
    totals.VatHUF += Multiply(grossHUF, content, 0, rmEven);
  }
  return totals;
}
