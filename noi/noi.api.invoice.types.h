/*
 * Declares the invoice as an ownership tree: the invoice holds its parts through unique_ptr
 * members and TNOIOwnedList vectors, and each part holds its own children the same way. A single
 * child follows one of three patterns: built in the constructor with a plain accessor that never
 * returns null, built on first call by an accessor paired with a Find... twin that returns null
 * until then, or replaced by a New... method. Money is kept as TAmount pairs whose setters route
 * through the base class, so the forint twin follows the currency. Line amounts come in a normal
 * and a simplified kind, and the summary types add them up grouped by VAT rate.
 */
#pragma once

// An outgoing invoice in the tax authority's invoice data format 3.0. Every part knows the invoice it
// belongs to and takes the invoice currency from there, so several invoices can be built side by side.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "noi.api.invoice.simpletypes.h"
#include "platform.rtti.variant.h"
#include "platform.types.currency.h"
#include "platform.types.datetime.h"

using TNOIMoney = platform::types::Currency;
using TNOIDate = platform::types::TDateTime;

enum TNOIInvoiceType : int { nitDomestic, nitEU, nitExport };

class TNOIInvoice;

// Owning vector of parts; each element sits behind a unique_ptr, so the raw pointers handed out by
// the New... methods stay valid while the vector grows.
template <typename T>
using TNOIOwnedList = std::vector<std::unique_ptr<T>>;

// The base of every part of an invoice.
class TNOICustomInvoice {
public:
  // Stores AInvoice without owning it; it may be null, in which case the part counts as
  // non-forint.
  explicit TNOICustomInvoice(TNOIInvoice* AInvoice) : FInvoice(AInvoice) {}
  virtual ~TNOICustomInvoice() = default;
  // Copying is deleted for every part; TNOIVATRate::Assign is the explicit copy for rate data.
  TNOICustomInvoice(const TNOICustomInvoice&) = delete;
  TNOICustomInvoice& operator=(const TNOICustomInvoice&) = delete;

  TNOIInvoice* Invoice() const { return FInvoice; }

protected:
  // True when the invoice's currency is exactly "HUF": amounts are then their own forint twins.
  bool IsForintInvoice() const;
  // An amount in the invoice currency and its forint twin.
  struct TAmount {
    TNOIMoney Value;
    TNOIMoney HUF;
  };
  // Every amount setter in the derived types goes through these two: SetValue mirrors into HUF on
  // a forint invoice, and SetHUF is ignored there.
  void SetValue(TAmount& AAmount, TNOIMoney AValue) const;
  void SetHUF(TAmount& AAmount, TNOIMoney AValue) const;

private:
  // Non-owning back-pointer; TNOIInvoice points it at itself.
  TNOIInvoice* FInvoice;
};

class TNOIInvoiceReference : public TNOICustomInvoice {
public:
  using TNOICustomInvoice::TNOICustomInvoice;
  std::string OriginalInvoiceNumber;
  bool ModifyWithoutMaster = false;
  // Held in 16 bits, so 0 to 65535.
  uint16_t ModificationIndex = 0;
};

class TNOICustomAddress : public TNOICustomInvoice {
public:
  using TNOICustomInvoice::TNOICustomInvoice;
  // Defaults to "HU", which TNOISimpleAddress::IsSet ignores.
  std::string CountryCode = "HU";
  std::string Region;
  std::string PostalCode;
  std::string City;
};

class TNOISimpleAddress : public TNOICustomAddress {
public:
  using TNOICustomAddress::TNOICustomAddress;
  std::string AdditionalAddressDetail;
  // True when anything beyond the country is filled.
  bool IsSet() const;
};

class TNOICustomPartner : public TNOICustomInvoice {
public:
  // Builds the address at once, so Address() is never null; the partner owns it.
  explicit TNOICustomPartner(TNOIInvoice* AInvoice);
  std::string TaxNumber;
  std::string Name;
  std::string BankAccountNumber;
  TNOISimpleAddress* Address() const { return FAddress.get(); }

private:
  std::unique_ptr<TNOISimpleAddress> FAddress;
};

class TNOIInvoicePartner : public TNOICustomPartner {
public:
  using TNOICustomPartner::TNOICustomPartner;
  std::string CommunityVatNumber;
  std::string GroupTaxNumber;
};

class TNOISupplierInfo : public TNOIInvoicePartner {
public:
  using TNOIInvoicePartner::TNOIInvoicePartner;
  // Empty means not stated, which is distinct from an explicit false; the other optional flags in
  // this header follow the same rule.
  std::optional<bool> IndividualExemption;
  std::string ExciseLicenceNum;
};

class TNOICustomerInfo : public TNOIInvoicePartner {
public:
  using TNOIInvoicePartner::TNOIInvoicePartner;
  std::string ThirdStateTaxId;
  TCustomerVatStatus CustomerVatStatus = cvsDomestic;
};

// Built only on demand by TNOIInvoice::FiscalRepresentativeInfo; FindFiscalRepresentativeInfo
// returns null before that.
class TNOIFiscalRepresentativeInfo : public TNOICustomPartner {
public:
  using TNOICustomPartner::TNOICustomPartner;
};

class TNOIAdditionalData : public TNOICustomInvoice {
public:
  using TNOICustomInvoice::TNOICustomInvoice;
  const std::string& DataName() const { return FDataName; }
  // Stored upper-cased.
  void SetDataName(const std::string& AValue);
  std::string DataDescription;
  std::string DataValue;

private:
  // Holds the upper-cased form set by SetDataName, its only writer.
  std::string FDataName;
};

class TNOIVATRate : public TNOICustomInvoice {
public:
  using TNOICustomInvoice::TNOICustomInvoice;
  // In percent: 27 means 27 %.
  TNOIMoney VatPercentage;
  // Percentage / (percentage + 100), four decimals; 0 for a percentage of 0.
  TNOIMoney VatContent() const;
  TVatExemption VatExemption = veNONE;
  TVatOutOfScope VatOutOfScope = vosNONE;
  bool VatDomesticReverseCharge = false;
  TMarginSchemeIndicator MarginSchemeIndicator = miNone;
  TVatAmountMismatch VatAmountMismatch = vamNONE;

  // Equal rates have equal keys: percentage, exemption, out of scope, margin scheme, reverse charge.
  std::string KeyText() const;
  // Copies every rate field except the owning invoice, VatAmountMismatch included even though
  // KeyText leaves it out.
  void Assign(const TNOIVATRate& ASource);
};

class TNOICustomLineAmounts : public TNOICustomInvoice {
public:
  // Builds the line's own VAT rate, so LineVatRate() is never null when the summaries key on it.
  explicit TNOICustomLineAmounts(TNOIInvoice* AInvoice);
  TNOIVATRate* LineVatRate() const { return FLineVatRate.get(); }

private:
  std::unique_ptr<TNOIVATRate> FLineVatRate;
};

class TNOILineAmountsNormal : public TNOICustomLineAmounts {
public:
  using TNOICustomLineAmounts::TNOICustomLineAmounts;
  // Each amount has a value and a HUF getter and setter over one TAmount. On a forint invoice,
  // SetLineNetAmount(1000) makes LineNetAmountHUF 1000 too, and SetLineNetAmountHUF is ignored.
  TNOIMoney LineNetAmount() const { return FNet.Value; }
  void SetLineNetAmount(TNOIMoney AValue) { SetValue(FNet, AValue); }
  TNOIMoney LineNetAmountHUF() const { return FNet.HUF; }
  void SetLineNetAmountHUF(TNOIMoney AValue) { SetHUF(FNet, AValue); }
  TNOIMoney LineVatAmount() const { return FVat.Value; }
  void SetLineVatAmount(TNOIMoney AValue) { SetValue(FVat, AValue); }
  TNOIMoney LineVatAmountHUF() const { return FVat.HUF; }
  void SetLineVatAmountHUF(TNOIMoney AValue) { SetHUF(FVat, AValue); }
  TNOIMoney LineGrossAmountNormal() const { return FGross.Value; }
  void SetLineGrossAmountNormal(TNOIMoney AValue) { SetValue(FGross, AValue); }
  TNOIMoney LineGrossAmountNormalHUF() const { return FGross.HUF; }
  void SetLineGrossAmountNormalHUF(TNOIMoney AValue) { SetHUF(FGross, AValue); }

private:
  // Stored as given: gross is not derived from net and VAT.
  TAmount FNet, FVat, FGross;
};

class TNOILineAmountsSimplified : public TNOICustomLineAmounts {
public:
  using TNOICustomLineAmounts::TNOICustomLineAmounts;
  // A simplified line carries only a gross amount, with the same twin rules as the normal kind.
  TNOIMoney LineGrossAmountSimplified() const { return FGross.Value; }
  void SetLineGrossAmountSimplified(TNOIMoney AValue) { SetValue(FGross, AValue); }
  TNOIMoney LineGrossAmountSimplifiedHUF() const { return FGross.HUF; }
  void SetLineGrossAmountSimplifiedHUF(TNOIMoney AValue) { SetHUF(FGross, AValue); }

private:
  TAmount FGross;
};

class TNOILineModificationReference : public TNOICustomInvoice {
public:
  using TNOICustomInvoice::TNOICustomInvoice;
  int LineNumberReference = 0;
  TLineOperation LineOperation = loCreate;
};

class TNOIReferencesToOtherLine : public TNOICustomInvoice {
public:
  using TNOICustomInvoice::TNOICustomInvoice;
  int ReferenceToOtherLine = 0;
};

class TNOIProductCode : public TNOICustomInvoice {
public:
  using TNOICustomInvoice::TNOICustomInvoice;
  TProductCodeCategory ProductCodeCategory = pcVTSZ;
  // The code; for pcOWN the own value.
  std::string ProductCode;
};

class TNOIDiscountData : public TNOICustomInvoice {
public:
  using TNOICustomInvoice::TNOICustomInvoice;
  std::string DiscountDescription;
  std::optional<TNOIMoney> DiscountValue;
  std::optional<TNOIMoney> DiscountRate;
};

class TNOIAggregateInvoiceLineData : public TNOICustomInvoice {
public:
  using TNOICustomInvoice::TNOICustomInvoice;
  std::optional<TNOIMoney> LineExchangeRate;
  // NoDate marks a date not given; every TNOIDate field in this header defaults to it.
  TNOIDate LineDeliveryDate = platform::types::NoDate;
};

class TNOIAdvanceData : public TNOICustomInvoice {
public:
  using TNOICustomInvoice::TNOICustomInvoice;
  bool AdvanceIndicator = false;
  // The payment data is written when the original invoice is given.
  std::string AdvanceOriginalInvoice;
  TNOIDate AdvancePaymentDate = platform::types::NoDate;
  TNOIMoney AdvanceExchangeRate;
};

class TNOICustomTransport : public TNOICustomInvoice {
public:
  using TNOICustomInvoice::TNOICustomInvoice;
  // Each concrete subtype reports its own kind, which tells a reader of Transport() which subtype
  // it holds.
  virtual TTransport Kind() const = 0;
};

class TNOIVehicle : public TNOICustomTransport {
public:
  using TNOICustomTransport::TNOICustomTransport;
  TTransport Kind() const override { return tVehicle; }
  TNOIMoney EngineCapacity;
  TNOIMoney EnginePower;
  TNOIMoney KMS;
};

class TNOIVessel : public TNOICustomTransport {
public:
  using TNOICustomTransport::TNOICustomTransport;
  TTransport Kind() const override { return tVessel; }
  TNOIMoney Length;
  bool ActivityReffered = false;
  TNOIMoney SailedHours;
};

class TNOIAirCraft : public TNOICustomTransport {
public:
  using TNOICustomTransport::TNOICustomTransport;
  TTransport Kind() const override { return tAirCraft; }
  TNOIMoney TakeOffWeight;
  bool AirCargo = false;
  TNOIMoney OperationHours;
};

class TNOINewTransportMean : public TNOICustomInvoice {
public:
  // Builds the transport subtype for AKind at once, so Transport() is never null; a different kind
  // needs a fresh object from TNOIInvoiceLine::NewNewTransportMean.
  TNOINewTransportMean(TNOIInvoice* AInvoice, TTransport AKind);
  std::string Brand;
  std::string SerialNum;
  std::string EngineNum;
  TNOIDate FirstEntryIntoService = platform::types::NoDate;
  TNOICustomTransport* Transport() const { return FTransport.get(); }

private:
  std::unique_ptr<TNOICustomTransport> FTransport;
};

class TNOIDiselOilPurchase : public TNOICustomInvoice {
public:
  // Builds the purchase location at once, so PurchaseLocation() is never null.
  explicit TNOIDiselOilPurchase(TNOIInvoice* AInvoice);
  TNOISimpleAddress* PurchaseLocation() const { return FPurchaseLocation.get(); }
  TNOIDate PurchaseDate = platform::types::NoDate;
  std::string VehicleRegistrationNumber;
  std::optional<TNOIMoney> DieselOilQuantity;

private:
  std::unique_ptr<TNOISimpleAddress> FPurchaseLocation;
};

// Either the takeover of the product fee (when a takeover reason is set) or the customer's declaration.
class TNOIProductFeeClause : public TNOICustomInvoice {
public:
  using TNOICustomInvoice::TNOICustomInvoice;
  std::optional<TTakeover> TakeoverReason;
  std::optional<TNOIMoney> TakeoverAmount;
  TProductStream ProductStream = psBattery;
  std::optional<TNOIMoney> ProductFeeWeight;
};

class TNOIProductFeeData : public TNOICustomInvoice {
public:
  // Builds the fee code at once, so ProductFeeCode() is never null.
  explicit TNOIProductFeeData(TNOIInvoice* AInvoice);
  TNOIProductCode* ProductFeeCode() const { return FProductFeeCode.get(); }
  TNOIMoney ProductFeeQuantity;
  TProductFeeMeasuringUnit ProductFeeMeasuringUnit = pfmDarab;
  TNOIMoney ProductFeeRate;
  TNOIMoney ProductFeeAmount;

private:
  std::unique_ptr<TNOIProductCode> FProductFeeCode;
};

class TNOIPaymentEvidenceDocumentData : public TNOICustomInvoice {
public:
  // Builds the obligated address at once, so ObligatedAddress() is never null.
  explicit TNOIPaymentEvidenceDocumentData(TNOIInvoice* AInvoice);
  std::string EvidenceDocumentNo;
  TNOIDate EvidenceDocumentDate = platform::types::NoDate;
  std::string ObligatedName;
  TNOISimpleAddress* ObligatedAddress() const { return FObligatedAddress.get(); }
  std::string ObligatedTaxNumber;

private:
  std::unique_ptr<TNOISimpleAddress> FObligatedAddress;
};

class TNOIProductFeeSummary : public TNOICustomInvoice {
public:
  using TNOICustomInvoice::TNOICustomInvoice;
  TProductFeeOperation ProductFeeOperation = pfoRefund;
  const TNOIOwnedList<TNOIProductFeeData>& ProductFeeData() const { return FProductFeeData; }
  TNOIProductFeeData* NewProductFeeData();
  TNOIMoney ProductChargeSum;
  // Created on first use.
  TNOIPaymentEvidenceDocumentData* PaymentEvidenceDocumentData();
  // Null until PaymentEvidenceDocumentData() has run once.
  TNOIPaymentEvidenceDocumentData* FindPaymentEvidenceDocumentData() const { return FEvidence.get(); }

private:
  TNOIOwnedList<TNOIProductFeeData> FProductFeeData;
  std::unique_ptr<TNOIPaymentEvidenceDocumentData> FEvidence;
};

// One value of a conventional list: a text, or a date for the shipping date.
class TNOISimpleListitem : public TNOICustomInvoice {
public:
  // The value is moved in. TNOIConventionalInvoiceInfo stores a TNOIDate for the shipping date and
  // a string for every other list.
  TNOISimpleListitem(TNOIInvoice* AInvoice, platform::rtti::Variant AValue)
      : TNOICustomInvoice(AInvoice), Value(std::move(AValue)) {}
  platform::rtti::Variant Value;
};

// Declares a list-item subtype that only inherits the constructor, so each list has its own item
// type while TNOIConventionalInvoiceInfo stores them all through the base.
#define TLY_NOI_LIST_ITEM(Name)                   \
  class Name : public TNOISimpleListitem {        \
  public:                                         \
    using TNOISimpleListitem::TNOISimpleListitem; \
  }
TLY_NOI_LIST_ITEM(TNOIOrderNumber);
TLY_NOI_LIST_ITEM(TNOIDeliveryNote);
TLY_NOI_LIST_ITEM(TNOIShippingDate);
TLY_NOI_LIST_ITEM(TNOIContractNumber);
TLY_NOI_LIST_ITEM(TNOISupplierCompanyCode);
TLY_NOI_LIST_ITEM(TNOICustomerCompanyCode);
TLY_NOI_LIST_ITEM(TNOIDealerCode);
TLY_NOI_LIST_ITEM(TNOICostCenter);
TLY_NOI_LIST_ITEM(TNOIProjectNumber);
TLY_NOI_LIST_ITEM(TNOIGeneralLedgerAccountNumber);
TLY_NOI_LIST_ITEM(TNOIGlnNumber);
TLY_NOI_LIST_ITEM(TNOIMaterialNumber);
TLY_NOI_LIST_ITEM(TNOIItemNumber);
TLY_NOI_LIST_ITEM(TNOIEkaerId);
#undef TLY_NOI_LIST_ITEM

// The fourteen lists in the order the invoice data writes them.
enum TNOIConventionalList : int {
  clOrderNumber,
  clDeliveryNote,
  clShippingDate,
  clContractNumber,
  clSupplierCompanyCode,
  clCustomerCompanyCode,
  clDealerCode,
  clCostCenter,
  clProjectNumber,
  clGeneralLedgerAccountNumber,
  clGlnNumber,
  clMaterialNumber,
  clItemNumber,
  clEkaerId
};
// Taken from the last enumerator, 13 + 1 = 14. An enumerator added after clEkaerId needs this line
// changed, and one added in between shifts the indices of those after it.
inline constexpr int NOIConventionalListCount = clEkaerId + 1;

class TNOIConventionalInvoiceInfo : public TNOICustomInvoice {
public:
  using TNOICustomInvoice::TNOICustomInvoice;
  void AddOrderNumber(const std::string& AValue);
  void AddDeliveryNote(const std::string& AValue);
  void AddShippingDate(TNOIDate AValue);
  void AddContractNumber(const std::string& AValue);
  void AddSupplierCompanyCode(const std::string& AValue);
  void AddCustomerCompanyCode(const std::string& AValue);
  void AddDealerCode(const std::string& AValue);
  void AddCostCenter(const std::string& AValue);
  void AddProjectNumber(const std::string& AValue);
  void AddGeneralLedgerAccountNumber(const std::string& AValue);
  void AddGlnNumber(const std::string& AValue);
  void AddMaterialNumber(const std::string& AValue);
  void AddItemNumber(const std::string& AValue);
  void AddEkaerId(const std::string& AValue);
  // True when any list holds an item.
  bool Exists() const;
  // Returns the stored list by reference, so later additions show through it; AList is used as an
  // unchecked index.
  const TNOIOwnedList<TNOISimpleListitem>& Items(TNOIConventionalList AList) const;

private:
  template <typename T>
  void Add(TNOIConventionalList AList, platform::rtti::Variant AValue);
  // One owned list per enumerator, at the index of its value.
  std::array<TNOIOwnedList<TNOISimpleListitem>, NOIConventionalListCount> FLists;
};

class TNOIInvoiceLine : public TNOICustomInvoice {
public:
  // The line's amounts are of the invoice category's kind: simplified for a simplified invoice.
  explicit TNOIInvoiceLine(TNOIInvoice* AInvoice);

  int LineNumber = 0;
  // Built on first call and kept; FindLineModificationReference returns null until then. The other
  // accessor and Find... pairs of this class follow the same rule.
  TNOILineModificationReference* LineModificationReference();
  TNOILineModificationReference* FindLineModificationReference() const {
    return FModificationReference.get();
  }
  const TNOIOwnedList<TNOIReferencesToOtherLine>& ReferencesToOtherLines() const { return FReferences; }
  // Appends to the owned list; the other list-valued New... methods of this class work the same
  // way.
  TNOIReferencesToOtherLine* NewReferencesToOtherLines();
  TNOIAdvanceData* AdvanceData() const { return FAdvanceData.get(); }
  // Unlike the list adders, this replaces and destroys any earlier advance data; AdvanceData()
  // stays null until it runs.
  TNOIAdvanceData* NewAdvaceData();
  const TNOIOwnedList<TNOIProductCode>& ProductCodes() const { return FProductCodes; }
  TNOIProductCode* NewProductCode();
  bool LineExpressionIndicator = false;
  TLineNatureIndicator LineNatureIndicator = lniProduct;
  std::string LineDescription;
  std::optional<TNOIMoney> Quantity;
  std::optional<TUnitOfMeasure> UnitOfMeasure;
  std::string UnitOfMeasureOwn;
  std::optional<TNOIMoney> UnitPrice() const { return FUnitPrice; }
  // Sets the forint twin too on a forint invoice.
  void SetUnitPrice(TNOIMoney AValue);
  std::optional<TNOIMoney> UnitPriceHUF() const { return FUnitPriceHUF; }
  // Ignored on a forint invoice.
  void SetUnitPriceHUF(TNOIMoney AValue);
  TNOIDiscountData* LineDiscountData();
  TNOIDiscountData* FindLineDiscountData() const { return FDiscountData.get(); }
  // Owned through the base type; the kind is fixed by the constructor, and the pointer is never
  // null.
  TNOICustomLineAmounts* LineAmounts() const { return FLineAmounts.get(); }
  // The line's amounts as their kind; nil for the other kind.
  TNOILineAmountsNormal* LineAmountsNormal() const;
  TNOILineAmountsSimplified* LineAmountsSimplified() const;
  std::optional<bool> IntermediatedService;
  TNOIAggregateInvoiceLineData* AggregateInvoiceLineData();
  TNOIAggregateInvoiceLineData* FindAggregateInvoiceLineData() const { return FAggregateData.get(); }
  TNOINewTransportMean* NewTransportMean() const { return FNewTransportMean.get(); }
  // Replaces and destroys any earlier transport mean together with its transport subtype.
  TNOINewTransportMean* NewNewTransportMean(TTransport AKind);
  std::optional<bool> DepositIndicator;
  std::optional<bool> ObligatedForProductFee;
  std::optional<TNOIMoney> GPCExcise;
  TNOIDiselOilPurchase* DieselOilPurchase();
  TNOIDiselOilPurchase* FindDieselOilPurchase() const { return FDieselOilPurchase.get(); }
  std::optional<bool> NetaDeclaration;
  TNOIProductFeeClause* ProductFeeClause();
  TNOIProductFeeClause* FindProductFeeClause() const { return FProductFeeClause.get(); }
  TNOIProductFeeData* LineProductFeeContent();
  TNOIProductFeeData* FindLineProductFeeContent() const { return FProductFeeContent.get(); }
  // Built in the constructor, so never null.
  TNOIConventionalInvoiceInfo* ConventionalLineInfo() const { return FConventionalLineInfo.get(); }
  const TNOIOwnedList<TNOIAdditionalData>& AdditionalLineData() const { return FAdditionalLineData; }
  TNOIAdditionalData* NewAdditionalLineData();

private:
  std::unique_ptr<TNOILineModificationReference> FModificationReference;
  TNOIOwnedList<TNOIReferencesToOtherLine> FReferences;
  std::unique_ptr<TNOIAdvanceData> FAdvanceData;
  TNOIOwnedList<TNOIProductCode> FProductCodes;
  std::optional<TNOIMoney> FUnitPrice;
  // Both start empty; on a forint invoice FUnitPriceHUF changes only through SetUnitPrice.
  std::optional<TNOIMoney> FUnitPriceHUF;
  std::unique_ptr<TNOIDiscountData> FDiscountData;
  std::unique_ptr<TNOICustomLineAmounts> FLineAmounts;
  std::unique_ptr<TNOIAggregateInvoiceLineData> FAggregateData;
  std::unique_ptr<TNOINewTransportMean> FNewTransportMean;
  std::unique_ptr<TNOIDiselOilPurchase> FDieselOilPurchase;
  std::unique_ptr<TNOIProductFeeClause> FProductFeeClause;
  std::unique_ptr<TNOIProductFeeData> FProductFeeContent;
  std::unique_ptr<TNOIConventionalInvoiceInfo> FConventionalLineInfo;
  TNOIOwnedList<TNOIAdditionalData> FAdditionalLineData;
};

class TNOISummaryByVatRate : public TNOICustomInvoice {
public:
  // Builds its VAT rate at once; TNOISummaryNormal::Add copies the first matching line's rate into
  // it.
  explicit TNOISummaryByVatRate(TNOIInvoice* AInvoice);
  TNOIVATRate* VatRate() const { return FVatRate.get(); }
  TNOIMoney VatRateNetAmount() const { return FNet.Value; }
  void SetVatRateNetAmount(TNOIMoney AValue) { SetValue(FNet, AValue); }
  TNOIMoney VatRateNetAmountHUF() const { return FNet.HUF; }
  void SetVatRateNetAmountHUF(TNOIMoney AValue) { SetHUF(FNet, AValue); }
  TNOIMoney VatRateVatAmount() const { return FVat.Value; }
  void SetVatRateVatAmount(TNOIMoney AValue) { SetValue(FVat, AValue); }
  TNOIMoney VatRateVatAmountHUF() const { return FVat.HUF; }
  void SetVatRateVatAmountHUF(TNOIMoney AValue) { SetHUF(FVat, AValue); }
  TNOIMoney VatRateGrossAmount() const { return FGross.Value; }
  void SetVatRateGrossAmount(TNOIMoney AValue) { SetValue(FGross, AValue); }
  TNOIMoney VatRateGrossAmountHUF() const { return FGross.HUF; }
  void SetVatRateGrossAmountHUF(TNOIMoney AValue) { SetHUF(FGross, AValue); }
  // Adds both twins of net, VAT and gross directly, so sums accumulate on every currency; the
  // setters above overwrite instead of adding.
  void Add(const TNOILineAmountsNormal& AAmounts);

private:
  std::unique_ptr<TNOIVATRate> FVatRate;
  TAmount FNet, FVat, FGross;
};

// Common base of the two summary kinds; it adds nothing to TNOICustomInvoice.
class TNOICustomSummary : public TNOICustomInvoice {
public:
  using TNOICustomInvoice::TNOICustomInvoice;
};

class TNOISummaryNormal : public TNOICustomSummary {
public:
  using TNOICustomSummary::TNOICustomSummary;
  const TNOIOwnedList<TNOISummaryByVatRate>& SummaryByVatRate() const { return FByRate; }
  TNOIMoney InvoiceNetAmount() const { return FNet.Value; }
  void SetInvoiceNetAmount(TNOIMoney AValue) { SetValue(FNet, AValue); }
  TNOIMoney InvoiceNetAmountHUF() const { return FNet.HUF; }
  void SetInvoiceNetAmountHUF(TNOIMoney AValue) { SetHUF(FNet, AValue); }
  TNOIMoney InvoiceVatAmount() const { return FVat.Value; }
  void SetInvoiceVatAmount(TNOIMoney AValue) { SetValue(FVat, AValue); }
  TNOIMoney InvoiceVatAmountHUF() const { return FVat.HUF; }
  void SetInvoiceVatAmountHUF(TNOIMoney AValue) { SetHUF(FVat, AValue); }
  // Adds to the entry of an equal rate (made at the end when none is equal) and to the totals.
  void Add(const TNOILineAmountsNormal& AAmounts);
  // Drops every per-rate entry and zeroes both twins of net and VAT.
  void Clear();

private:
  // Entries in the order their rate keys were first seen.
  TNOIOwnedList<TNOISummaryByVatRate> FByRate;
  // No gross here; the invoice gross lives in TNOIInvoiceSummary.
  TAmount FNet, FVat;
};

class TNOISummarySimplified : public TNOICustomSummary {
public:
  // Builds its VAT rate at once. Its Add sums the gross only; TNOIInvoiceSummary::Add copies the
  // rate when it makes the entry.
  explicit TNOISummarySimplified(TNOIInvoice* AInvoice);
  TNOIVATRate* VatRate() const { return FVatRate.get(); }
  TNOIMoney VatContentGrossAmount() const { return FGross.Value; }
  void SetVatContentGrossAmount(TNOIMoney AValue) { SetValue(FGross, AValue); }
  TNOIMoney VatContentGrossAmountHUF() const { return FGross.HUF; }
  void SetVatContentGrossAmountHUF(TNOIMoney AValue) { SetHUF(FGross, AValue); }
  void Add(const TNOILineAmountsSimplified& AAmounts);

private:
  std::unique_ptr<TNOIVATRate> FVatRate;
  TAmount FGross;
};

class TNOIInvoiceSummary : public TNOICustomInvoice {
public:
  explicit TNOIInvoiceSummary(TNOIInvoice* AInvoice);
  // The summary of a normal or aggregate invoice.
  TNOISummaryNormal* SummaryNormal() const { return FNormal.get(); }
  // The summaries of a simplified invoice, one per rate.
  const TNOIOwnedList<TNOISummarySimplified>& SummarySimplified() const { return FSimplified; }
  TNOIMoney InvoiceGrossAmount() const { return FGross.Value; }
  void SetInvoiceGrossAmount(TNOIMoney AValue) { SetValue(FGross, AValue); }
  TNOIMoney InvoiceGrossAmountHUF() const { return FGross.HUF; }
  void SetInvoiceGrossAmountHUF(TNOIMoney AValue) { SetHUF(FGross, AValue); }
  // Routes normal amounts to SummaryNormal and simplified ones to a per-rate entry, adding the
  // gross to this object's total either way; amounts of any other type are ignored.
  void Add(const TNOICustomLineAmounts& ALineAmount);
  // Add only accumulates, so call this before adding all lines again.
  void Clear();

private:
  // Built in the constructor, so present even on a simplified invoice.
  std::unique_ptr<TNOISummaryNormal> FNormal;
  TNOIOwnedList<TNOISummarySimplified> FSimplified;
  TAmount FGross;
};

class TNOIInvoice : public TNOICustomInvoice {
public:
  // The category is fixed here with no setter, and each line reads it when made.
  explicit TNOIInvoice(TInvoiceCategory AInvoiceCategory);
  ~TNOIInvoice() override;

  std::string InvoiceNumber;
  TNOIDate InvoiceIssueDate = platform::types::NoDate;
  TNOIInvoiceReference* InvoiceReference();
  TNOIInvoiceReference* FindInvoiceReference() const { return FInvoiceReference.get(); }
  TNOISupplierInfo* SupplierInfo() const { return FSupplierInfo.get(); }
  TNOICustomerInfo* CustomerInfo() const { return FCustomerInfo.get(); }
  TNOIFiscalRepresentativeInfo* FiscalRepresentativeInfo();
  TNOIFiscalRepresentativeInfo* FindFiscalRepresentativeInfo() const { return FFiscalRepresentative.get(); }
  TInvoiceCategory InvoiceCategory() const { return FInvoiceCategory; }
  TNOIDate InvoiceDeliveryDate = platform::types::NoDate;
  TNOIDate InvoiceDeliveryPeriodStart = platform::types::NoDate;
  TNOIDate InvoiceDeliveryPeriodEnd = platform::types::NoDate;
  TNOIDate InvoiceAccountingDeliveryDate = platform::types::NoDate;
  std::optional<bool> PeriodicalSettlement;
  std::optional<bool> SmallBusinessIndicator;
  const std::string& CurrencyCode() const { return FCurrencyCode; }
  // "HUF" resets the exchange rate to 1.
  void SetCurrencyCode(const std::string& AValue);
  TNOIMoney ExchangeRate() const { return FExchangeRate; }
  // A forint invoice keeps the rate 1.
  void SetExchangeRate(TNOIMoney AValue);
  std::optional<bool> SelfBillingIndicator;
  TPaymentMethod PaymentMethod = pmCash;
  TNOIDate PaymentDate = platform::types::NoDate;
  std::optional<bool> CashAccountingIndicator;
  TInvoiceAppearance InvoiceAppearance = iaPaper;
  const TNOIOwnedList<TNOIAdditionalData>& AdditionalInvoiceData() const { return FAdditionalInvoiceData; }
  TNOIAdditionalData* NewAdditionalData();
  const TNOIOwnedList<TNOIInvoiceLine>& InvoiceLines() const { return FInvoiceLines; }
  TNOIInvoiceLine* NewInvoiceLine();
  TNOIInvoiceSummary* InvoiceSummary() const { return FInvoiceSummary.get(); }
  const TNOIOwnedList<TNOIProductFeeSummary>& ProductFeeSummary() const { return FProductFeeSummary; }
  TNOIProductFeeSummary* NewProductFeeSummary();
  TInvoiceOperation InvoiceOperation = ioCreate;
  TNOIConventionalInvoiceInfo* ConventionalInvoiceInfo() const { return FConventionalInvoiceInfo.get(); }
  std::optional<bool> UtilitySettlementIndicator;
  TNOIInvoiceType InvoiceType = nitDomestic;

private:
  std::unique_ptr<TNOIInvoiceReference> FInvoiceReference;
  std::unique_ptr<TNOISupplierInfo> FSupplierInfo;
  std::unique_ptr<TNOICustomerInfo> FCustomerInfo;
  std::unique_ptr<TNOIFiscalRepresentativeInfo> FFiscalRepresentative;
  TInvoiceCategory FInvoiceCategory;
  // A new invoice is a forint invoice with rate 1, so amounts set before SetCurrencyCode changes
  // this get forint twins mirrored from their values.
  std::string FCurrencyCode = "HUF";
  TNOIMoney FExchangeRate = TNOIMoney(1);
  TNOIOwnedList<TNOIAdditionalData> FAdditionalInvoiceData;
  // Lines in the order NewInvoiceLine made them; nothing here sets LineNumber.
  TNOIOwnedList<TNOIInvoiceLine> FInvoiceLines;
  std::unique_ptr<TNOIInvoiceSummary> FInvoiceSummary;
  TNOIOwnedList<TNOIProductFeeSummary> FProductFeeSummary;
  std::unique_ptr<TNOIConventionalInvoiceInfo> FConventionalInvoiceInfo;
};
