/*
 * Builds and fills the parts of an invoice tree, each created with the owning invoice's pointer in
 * one of three ways: once on first request through Lazy, appended to an owned list through Append,
 * or replaced outright by the New... methods that hold a single child. Amount setters read the
 * invoice currency at call time, so the currency should be set before any amount.
 * TNOIInvoiceSummary::Add groups line amounts by the VAT rate's KeyText and only ever adds, so
 * Clear must come before a rebuild or lines are counted twice.
 */
#include "noi.api.invoice.types.h"

#include "noi.core.wiretext.h"
#include "platform.text.casing.h"

using platform::rtti::Variant;

namespace {

// Hands a newly built T to the list and returns a raw pointer to it; the pointer survives vector
// growth, since only the unique_ptr moves, and lasts until the list is cleared or its owner
// destroyed.
template <typename T, typename... Args>
T* Append(TNOIOwnedList<T>& AList, Args&&... AArgs) {
  AList.push_back(std::make_unique<T>(std::forward<Args>(AArgs)...));
  return AList.back().get();
}

// Builds the part on the first call only; later calls return the same object with its earlier
// contents, and the matching Find... accessors return null until then.
template <typename T>
T* Lazy(std::unique_ptr<T>& APart, TNOIInvoice* AInvoice) {
  if (!APart) APart = std::make_unique<T>(AInvoice);
  return APart.get();
}

}  // namespace

// A part without an invoice counts as non-forint; the comparison is exact, so "huf" does not
// qualify.
bool TNOICustomInvoice::IsForintInvoice() const {
  return FInvoice && FInvoice->CurrencyCode() == "HUF";
}

// On a forint invoice a value of 1000 also sets HUF to 1000; on any other currency HUF keeps its
// old value and is set separately with SetHUF.
void TNOICustomInvoice::SetValue(TAmount& AAmount, TNOIMoney AValue) const {
  AAmount.Value = AValue;
  if (IsForintInvoice()) AAmount.HUF = AValue;
}

// Ignored on a forint invoice so the twin cannot drift from the value. Because the check runs at
// call time, an amount set while the currency was still the default "HUF" keeps its mirrored twin
// after a later currency change until this is called.
void TNOICustomInvoice::SetHUF(TAmount& AAmount, TNOIMoney AValue) const {
  if (!IsForintInvoice()) AAmount.HUF = AValue;
}

// CountryCode is not checked; as it defaults to "HU", counting it would make every fresh address
// look filled.
bool TNOISimpleAddress::IsSet() const {
  return !Region.empty() || !PostalCode.empty() || !City.empty() || !AdditionalAddressDetail.empty();
}

TNOICustomPartner::TNOICustomPartner(TNOIInvoice* AInvoice)
    : TNOICustomInvoice(AInvoice), FAddress(std::make_unique<TNOISimpleAddress>(AInvoice)) {}

void TNOIAdditionalData::SetDataName(const std::string& AValue) {
  FDataName = platform::text::UpperCase(AValue);
}

// With a percentage of 27 this is 27 / 127, about 0.2126, so a gross of 127 holds 27 of VAT. Zero
// returns at once without dividing.
TNOIMoney TNOIVATRate::VatContent() const {
  if (VatPercentage == TNOIMoney()) return TNOIMoney();
  return VatPercentage / (VatPercentage + TNOIMoney(100));
}

// Joins the raw percentage, the wire texts of the three enumerations and the reverse-charge flag
// with ";". VatAmountMismatch is left out, so rates differing only there share one summary entry,
// which keeps the mismatch value of the first line seen.
std::string TNOIVATRate::KeyText() const {
  return std::to_string(VatPercentage.Raw()) + ";" +
         std::string(NOIWireText(VatExemptionTexts, VatExemption)) + ";" +
         std::string(NOIWireText(VatOutOfScopeTexts, VatOutOfScope)) + ";" +
         std::string(NOIWireText(MarginSchemeIndicatorTexts, MarginSchemeIndicator)) + ";" +
         (VatDomesticReverseCharge ? "true" : "false");
}

void TNOIVATRate::Assign(const TNOIVATRate& ASource) {
  VatPercentage = ASource.VatPercentage;
  VatExemption = ASource.VatExemption;
  VatOutOfScope = ASource.VatOutOfScope;
  VatDomesticReverseCharge = ASource.VatDomesticReverseCharge;
  MarginSchemeIndicator = ASource.MarginSchemeIndicator;
  VatAmountMismatch = ASource.VatAmountMismatch;
}

TNOICustomLineAmounts::TNOICustomLineAmounts(TNOIInvoice* AInvoice)
    : TNOICustomInvoice(AInvoice), FLineVatRate(std::make_unique<TNOIVATRate>(AInvoice)) {}

// Any kind other than tVessel or tAirCraft, tVehicle included, yields a vehicle.
TNOINewTransportMean::TNOINewTransportMean(TNOIInvoice* AInvoice, TTransport AKind)
    : TNOICustomInvoice(AInvoice) {
  switch (AKind) {
    case tVessel:
      FTransport = std::make_unique<TNOIVessel>(AInvoice);
      break;
    case tAirCraft:
      FTransport = std::make_unique<TNOIAirCraft>(AInvoice);
      break;
    default:
      FTransport = std::make_unique<TNOIVehicle>(AInvoice);
      break;
  }
}

TNOIDiselOilPurchase::TNOIDiselOilPurchase(TNOIInvoice* AInvoice)
    : TNOICustomInvoice(AInvoice), FPurchaseLocation(std::make_unique<TNOISimpleAddress>(AInvoice)) {}

TNOIProductFeeData::TNOIProductFeeData(TNOIInvoice* AInvoice)
    : TNOICustomInvoice(AInvoice), FProductFeeCode(std::make_unique<TNOIProductCode>(AInvoice)) {}

TNOIPaymentEvidenceDocumentData::TNOIPaymentEvidenceDocumentData(TNOIInvoice* AInvoice)
    : TNOICustomInvoice(AInvoice), FObligatedAddress(std::make_unique<TNOISimpleAddress>(AInvoice)) {}

TNOIProductFeeData* TNOIProductFeeSummary::NewProductFeeData() {
  return Append(FProductFeeData, Invoice());
}

TNOIPaymentEvidenceDocumentData* TNOIProductFeeSummary::PaymentEvidenceDocumentData() {
  return Lazy(FEvidence, Invoice());
}

// Wraps the value in the list's own item subtype; the index is not checked, so AList must be one
// of the fourteen enumerators.
template <typename T>
void TNOIConventionalInvoiceInfo::Add(TNOIConventionalList AList, Variant AValue) {
  FLists[AList].push_back(std::make_unique<T>(Invoice(), std::move(AValue)));
}

void TNOIConventionalInvoiceInfo::AddOrderNumber(const std::string& AValue) {
  Add<TNOIOrderNumber>(clOrderNumber, AValue);
}
void TNOIConventionalInvoiceInfo::AddDeliveryNote(const std::string& AValue) {
  Add<TNOIDeliveryNote>(clDeliveryNote, AValue);
}
// The only adder that stores a date in the variant; the others store strings.
void TNOIConventionalInvoiceInfo::AddShippingDate(TNOIDate AValue) {
  Add<TNOIShippingDate>(clShippingDate, AValue);
}
void TNOIConventionalInvoiceInfo::AddContractNumber(const std::string& AValue) {
  Add<TNOIContractNumber>(clContractNumber, AValue);
}
void TNOIConventionalInvoiceInfo::AddSupplierCompanyCode(const std::string& AValue) {
  Add<TNOISupplierCompanyCode>(clSupplierCompanyCode, AValue);
}
void TNOIConventionalInvoiceInfo::AddCustomerCompanyCode(const std::string& AValue) {
  Add<TNOICustomerCompanyCode>(clCustomerCompanyCode, AValue);
}
void TNOIConventionalInvoiceInfo::AddDealerCode(const std::string& AValue) {
  Add<TNOIDealerCode>(clDealerCode, AValue);
}
void TNOIConventionalInvoiceInfo::AddCostCenter(const std::string& AValue) {
  Add<TNOICostCenter>(clCostCenter, AValue);
}
void TNOIConventionalInvoiceInfo::AddProjectNumber(const std::string& AValue) {
  Add<TNOIProjectNumber>(clProjectNumber, AValue);
}
void TNOIConventionalInvoiceInfo::AddGeneralLedgerAccountNumber(const std::string& AValue) {
  Add<TNOIGeneralLedgerAccountNumber>(clGeneralLedgerAccountNumber, AValue);
}
void TNOIConventionalInvoiceInfo::AddGlnNumber(const std::string& AValue) {
  Add<TNOIGlnNumber>(clGlnNumber, AValue);
}
void TNOIConventionalInvoiceInfo::AddMaterialNumber(const std::string& AValue) {
  Add<TNOIMaterialNumber>(clMaterialNumber, AValue);
}
void TNOIConventionalInvoiceInfo::AddItemNumber(const std::string& AValue) {
  Add<TNOIItemNumber>(clItemNumber, AValue);
}
void TNOIConventionalInvoiceInfo::AddEkaerId(const std::string& AValue) {
  Add<TNOIEkaerId>(clEkaerId, AValue);
}

bool TNOIConventionalInvoiceInfo::Exists() const {
  for (const auto& list : FLists)
    if (!list.empty()) return true;
  return false;
}

const TNOIOwnedList<TNOISimpleListitem>& TNOIConventionalInvoiceInfo::Items(
    TNOIConventionalList AList) const {
  return FLists[AList];
}

// The category is read once here: a simplified invoice gives simplified amounts, and any other
// category or a null invoice gives normal ones.
TNOIInvoiceLine::TNOIInvoiceLine(TNOIInvoice* AInvoice)
    : TNOICustomInvoice(AInvoice),
      FConventionalLineInfo(std::make_unique<TNOIConventionalInvoiceInfo>(AInvoice)) {
  if (AInvoice && AInvoice->InvoiceCategory() == icSimplified)
    FLineAmounts = std::make_unique<TNOILineAmountsSimplified>(AInvoice);
  else
    FLineAmounts = std::make_unique<TNOILineAmountsNormal>(AInvoice);
}

TNOILineModificationReference* TNOIInvoiceLine::LineModificationReference() {
  return Lazy(FModificationReference, Invoice());
}

TNOIReferencesToOtherLine* TNOIInvoiceLine::NewReferencesToOtherLines() {
  return Append(FReferences, Invoice());
}

// Destroys any earlier advance data, so pointers from a previous call no longer refer to a live
// object.
TNOIAdvanceData* TNOIInvoiceLine::NewAdvaceData() {
  FAdvanceData = std::make_unique<TNOIAdvanceData>(Invoice());
  return FAdvanceData.get();
}

TNOIProductCode* TNOIInvoiceLine::NewProductCode() {
  return Append(FProductCodes, Invoice());
}

// On a forint invoice one call fills both optionals, e.g. 250 gives UnitPriceHUF 250 as well.
void TNOIInvoiceLine::SetUnitPrice(TNOIMoney AValue) {
  FUnitPrice = AValue;
  if (IsForintInvoice()) FUnitPriceHUF = AValue;
}

void TNOIInvoiceLine::SetUnitPriceHUF(TNOIMoney AValue) {
  if (!IsForintInvoice()) FUnitPriceHUF = AValue;
}

TNOIDiscountData* TNOIInvoiceLine::LineDiscountData() {
  return Lazy(FDiscountData, Invoice());
}

TNOILineAmountsNormal* TNOIInvoiceLine::LineAmountsNormal() const {
  return dynamic_cast<TNOILineAmountsNormal*>(FLineAmounts.get());
}

TNOILineAmountsSimplified* TNOIInvoiceLine::LineAmountsSimplified() const {
  return dynamic_cast<TNOILineAmountsSimplified*>(FLineAmounts.get());
}

TNOIAggregateInvoiceLineData* TNOIInvoiceLine::AggregateInvoiceLineData() {
  return Lazy(FAggregateData, Invoice());
}

TNOINewTransportMean* TNOIInvoiceLine::NewNewTransportMean(TTransport AKind) {
  FNewTransportMean = std::make_unique<TNOINewTransportMean>(Invoice(), AKind);
  return FNewTransportMean.get();
}

TNOIDiselOilPurchase* TNOIInvoiceLine::DieselOilPurchase() {
  return Lazy(FDieselOilPurchase, Invoice());
}

TNOIProductFeeClause* TNOIInvoiceLine::ProductFeeClause() {
  return Lazy(FProductFeeClause, Invoice());
}

TNOIProductFeeData* TNOIInvoiceLine::LineProductFeeContent() {
  return Lazy(FProductFeeContent, Invoice());
}

TNOIAdditionalData* TNOIInvoiceLine::NewAdditionalLineData() {
  return Append(FAdditionalLineData, Invoice());
}

TNOISummaryByVatRate::TNOISummaryByVatRate(TNOIInvoice* AInvoice)
    : TNOICustomInvoice(AInvoice), FVatRate(std::make_unique<TNOIVATRate>(AInvoice)) {}

// Adds both twins straight into the totals, bypassing SetValue and SetHUF; on a forint invoice
// they stay equal only because each line's twins are equal.
void TNOISummaryByVatRate::Add(const TNOILineAmountsNormal& AAmounts) {
  FNet.Value += AAmounts.LineNetAmount();
  FNet.HUF += AAmounts.LineNetAmountHUF();
  FVat.Value += AAmounts.LineVatAmount();
  FVat.HUF += AAmounts.LineVatAmountHUF();
  FGross.Value += AAmounts.LineGrossAmountNormal();
  FGross.HUF += AAmounts.LineGrossAmountNormalHUF();
}

// Linear search by KeyText; when nothing matches, a new entry is appended and its rate copied from
// this line. Lines at 27 %, 5 % and 27 % give two entries in that order, the first holding both 27
// % lines. Only net and VAT totals are kept here; the invoice gross is kept by TNOIInvoiceSummary.
void TNOISummaryNormal::Add(const TNOILineAmountsNormal& AAmounts) {
  const std::string key = AAmounts.LineVatRate()->KeyText();
  TNOISummaryByVatRate* entry = nullptr;
  for (const auto& candidate : FByRate)
    if (candidate->VatRate()->KeyText() == key) entry = candidate.get();
  if (!entry) {
    entry = Append(FByRate, Invoice());
    entry->VatRate()->Assign(*AAmounts.LineVatRate());
  }
  entry->Add(AAmounts);
  FNet.Value += AAmounts.LineNetAmount();
  FNet.HUF += AAmounts.LineNetAmountHUF();
  FVat.Value += AAmounts.LineVatAmount();
  FVat.HUF += AAmounts.LineVatAmountHUF();
}

void TNOISummaryNormal::Clear() {
  FByRate.clear();
  FNet = {};
  FVat = {};
}

TNOISummarySimplified::TNOISummarySimplified(TNOIInvoice* AInvoice)
    : TNOICustomSummary(AInvoice), FVatRate(std::make_unique<TNOIVATRate>(AInvoice)) {}

void TNOISummarySimplified::Add(const TNOILineAmountsSimplified& AAmounts) {
  FGross.Value += AAmounts.LineGrossAmountSimplified();
  FGross.HUF += AAmounts.LineGrossAmountSimplifiedHUF();
}

TNOIInvoiceSummary::TNOIInvoiceSummary(TNOIInvoice* AInvoice)
    : TNOICustomInvoice(AInvoice), FNormal(std::make_unique<TNOISummaryNormal>(AInvoice)) {}

// Normal amounts go to the normal summary, and simplified ones to a per-rate entry found or
// appended by KeyText as in TNOISummaryNormal::Add. Both kinds add to the gross, and any other
// type is ignored.
void TNOIInvoiceSummary::Add(const TNOICustomLineAmounts& ALineAmount) {
  if (auto normal = dynamic_cast<const TNOILineAmountsNormal*>(&ALineAmount)) {
    FNormal->Add(*normal);
    FGross.Value += normal->LineGrossAmountNormal();
    FGross.HUF += normal->LineGrossAmountNormalHUF();
    return;
  }
  auto simplified = dynamic_cast<const TNOILineAmountsSimplified*>(&ALineAmount);
  if (!simplified) return;
  const std::string key = simplified->LineVatRate()->KeyText();
  TNOISummarySimplified* entry = nullptr;
  for (const auto& candidate : FSimplified)
    if (candidate->VatRate()->KeyText() == key) entry = candidate.get();
  if (!entry) {
    entry = Append(FSimplified, Invoice());
    entry->VatRate()->Assign(*simplified->LineVatRate());
  }
  entry->Add(*simplified);
  FGross.Value += simplified->LineGrossAmountSimplified();
  FGross.HUF += simplified->LineGrossAmountSimplifiedHUF();
}

// Add only accumulates, so a rebuild after editing lines must start here or every amount is
// counted again.
void TNOIInvoiceSummary::Clear() {
  FNormal->Clear();
  FSimplified.clear();
  FGross = {};
}

// The invoice is its own owning invoice, so IsForintInvoice works on it too. Supplier, customer,
// summary and conventional info exist from the start; the reference and fiscal representative
// exist only on demand.
TNOIInvoice::TNOIInvoice(TInvoiceCategory AInvoiceCategory)
    : TNOICustomInvoice(this),
      FSupplierInfo(std::make_unique<TNOISupplierInfo>(this)),
      FCustomerInfo(std::make_unique<TNOICustomerInfo>(this)),
      FInvoiceCategory(AInvoiceCategory),
      FInvoiceSummary(std::make_unique<TNOIInvoiceSummary>(this)),
      FConventionalInvoiceInfo(std::make_unique<TNOIConventionalInvoiceInfo>(this)) {}

TNOIInvoice::~TNOIInvoice() = default;

TNOIInvoiceReference* TNOIInvoice::InvoiceReference() {
  return Lazy(FInvoiceReference, this);
}

TNOIFiscalRepresentativeInfo* TNOIInvoice::FiscalRepresentativeInfo() {
  return Lazy(FFiscalRepresentative, this);
}

// Switching away from "HUF" keeps the current rate, which is still 1 when coming from the default,
// until SetExchangeRate runs.
void TNOIInvoice::SetCurrencyCode(const std::string& AValue) {
  FCurrencyCode = AValue;
  if (FCurrencyCode == "HUF") FExchangeRate = TNOIMoney(1);
}

// Set the rate after the currency: SetExchangeRate(390) followed by SetCurrencyCode("EUR") leaves
// the rate at 1.
void TNOIInvoice::SetExchangeRate(TNOIMoney AValue) {
  FExchangeRate = FCurrencyCode == "HUF" ? TNOIMoney(1) : AValue;
}

TNOIAdditionalData* TNOIInvoice::NewAdditionalData() {
  return Append(FAdditionalInvoiceData, this);
}

// The new line reads the invoice category to choose its amount kind. It is not added to the
// summary, which is filled only through TNOIInvoiceSummary::Add.
TNOIInvoiceLine* TNOIInvoice::NewInvoiceLine() {
  return Append(FInvoiceLines, this);
}

TNOIProductFeeSummary* TNOIInvoice::NewProductFeeSummary() {
  return Append(FProductFeeSummary, this);
}
