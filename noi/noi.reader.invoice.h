#pragma once

// The in-memory invoice that the readers fill, the account assignment edits and the converters read.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "noi.api.invoice.simpletypes.h"
#include "noi.core.types.h"
#include "platform.rtti.lists.h"
#include "platform.rtti.variant.h"
#include "platform.types.currency.h"
#include "platform.types.datetime.h"

using platform::rtti::Variant;
using platform::types::Currency;
using platform::types::TDate;
using platform::types::TDateTime;

// VAT kind of an invoice; the last three are never produced.
enum TImportAFATipus : int {
  atNormal,
  atEUKivulAFA,
  atEUAfa,
  atForditottAdozas,
  atHatarozott,
  atImport,
  atNincs
};

// One key part of a line group, in key order.
enum TLineGroupCode : int {
  gcVatPercentage,
  gcVatExemption,
  gcVatExemptionSimple,
  gcVatOutOfScope,
  gcVatDomesticReverseCharge,
  gcMarginsSchemeVAT,
  gcMarginsSchemeNoVAT,
  gcMarginScheme,
  gcAdvanceIndicator,
  gcAccountNumbers
};
using TLineGroupCodes = platform::rtti::TSet<TLineGroupCode>;
TLineGroupCodes AllLineGroupCodes();

// Totals of one VAT percentage, in the invoice currency.
struct TAfaSzazSummaryRecord {
  int32_t AfaSzaz = 0;
  Currency Netto;
  Currency Afa;
  Currency Brutto;

  TAfaSzazSummaryRecord() = default;
  explicit TAfaSzazSummaryRecord(int32_t AAfaSzaz) : AfaSzaz(AAfaSzaz) {}
  bool operator==(const TAfaSzazSummaryRecord&) const = default;
};

class TImportInvoice;

// An amount by the picture "#,##0.00 " followed by the currency code, under the user's regional settings.
std::string FormatAmount(Currency AValue, const std::string& ACurrencyCode);

// Accessors of a field F<Name> under the property name <Name>.
#define NOI_INVOICE_PROPERTY(Type, Name) \
  const Type& Name() const {             \
    return F##Name;                      \
  }                                      \
  void Set##Name(const Type& AValue) {   \
    F##Name = AValue;                    \
  }

// Amounts, VAT case and the four assignable ledger accounts of a line. Accounts are Null when not
// assigned, otherwise the account number as text.
class TCustomImportInvoiceLine : public platform::rtti::TObject {
public:
  // Made by the serializer: no invoice yet (TImportInvoice::AttachLines sets it).
  TCustomImportInvoiceLine() = default;
  explicit TCustomImportInvoiceLine(TImportInvoice* AInvoice) : FInvoice(AInvoice) {}

  // The line's postings, joined by " | ".
  std::string GetKontirStr() const;

  NOI_INVOICE_PROPERTY(std::string, LineDescription)
  NOI_INVOICE_PROPERTY(bool, AdvanceIndicator)
  NOI_INVOICE_PROPERTY(int32_t, VatPercentage)
  const std::string& VatExemption() const { return FVatExemption; }
  void SetVatExemption(const std::string& AValue);
  TVatExemption VatExemption_Case() const { return FVatExemption_Case; }
  const std::string& VatOutOfScope() const { return FVatOutOfScope; }
  void SetVatOutOfScope(const std::string& AValue);
  TVatOutOfScope VatOutofScope_Case() const { return FVatOutOfScope_Case; }
  void SetVatOutofScope_Case(const TVatOutOfScope& AValue) { FVatOutOfScope_Case = AValue; }
  NOI_INVOICE_PROPERTY(bool, VatDomesticReverseCharge)
  const bool& MarginsSchemeVAT() const { return FMarginSchemeVAT; }
  void SetMarginsSchemeVAT(const bool& AValue) { FMarginSchemeVAT = AValue; }
  const bool& MarginsSchemeNoVAT() const { return FMarginSchemeNoVAT; }
  void SetMarginsSchemeNoVAT(const bool& AValue) { FMarginSchemeNoVAT = AValue; }
  NOI_INVOICE_PROPERTY(Currency, LineNetAmount)
  NOI_INVOICE_PROPERTY(Currency, LineNetAmountHUF)
  NOI_INVOICE_PROPERTY(Currency, LineVatAmount)
  NOI_INVOICE_PROPERTY(Currency, LineVatAmountHUF)
  NOI_INVOICE_PROPERTY(Currency, LineGrossAmount)
  NOI_INVOICE_PROPERTY(Currency, LineGrossAmountHUF)
  NOI_INVOICE_PROPERTY(Variant, LineNetAccountNumber)
  NOI_INVOICE_PROPERTY(Variant, LineVatAccountNumberPayable)
  NOI_INVOICE_PROPERTY(Variant, LineVatAccountNumberReclaimable)
  NOI_INVOICE_PROPERTY(Variant, LineVatAccountNumberReverse)
  const TMarginSchemeIndicator& MarginSchemeIndicator() const { return FMarginSchemeIndicator; }
  void SetMarginSchemeIndicator(const TMarginSchemeIndicator& AValue) { FMarginSchemeIndicator = AValue; }

protected:
  // Raises EInvalidOpException for a line that was never attached to an invoice.
  const TImportInvoice& Invoice() const;
  TImportInvoice* FInvoice = nullptr;

private:
  friend class TImportInvoice;
  friend void RegisterReaderInvoiceTypes();
  std::string FLineDescription;
  bool FAdvanceIndicator = false;
  int32_t FVatPercentage = 0;
  std::string FVatExemption;
  TVatExemption FVatExemption_Case = veNONE;
  std::string FVatOutOfScope;
  TVatOutOfScope FVatOutOfScope_Case = vosNONE;
  bool FVatDomesticReverseCharge = false;
  bool FMarginSchemeVAT = false;
  bool FMarginSchemeNoVAT = false;
  Currency FLineNetAmount;
  Currency FLineNetAmountHUF;
  Currency FLineVatAmount;
  Currency FLineVatAmountHUF;
  Currency FLineGrossAmount;
  Currency FLineGrossAmountHUF;
  Variant FLineNetAccountNumber = Variant::Null();
  Variant FLineVatAccountNumberPayable = Variant::Null();
  Variant FLineVatAccountNumberReclaimable = Variant::Null();
  Variant FLineVatAccountNumberReverse = Variant::Null();
  TMarginSchemeIndicator FMarginSchemeIndicator = miNone;
};

// A line of the invoice document.
class TImportInvoiceLine : public TCustomImportInvoiceLine {
public:
  TImportInvoiceLine() = default;
  explicit TImportInvoiceLine(TImportInvoice* AInvoice) : TCustomImportInvoiceLine(AInvoice) {}

  // The MD5 key (32 upper-case hexadecimal digits) of the line's group; "" for no codes.
  std::string GetGroupCode(TLineGroupCodes ALineGroupCodes) const;
  // The key text before hashing, without the leading "|".
  std::string GetGroupKeyText(TLineGroupCodes ALineGroupCodes) const;
  // The readable description of the same group.
  std::string GetGroupDesc(TLineGroupCodes ALineGroupCodes) const;

  NOI_INVOICE_PROPERTY(TLineNatureIndicator, LineNatureIndicator)
  NOI_INVOICE_PROPERTY(Currency, Quantity)
  NOI_INVOICE_PROPERTY(TUnitOfMeasure, UnitOfMeasure)
  // The own unit text, else the Hungarian abbreviation of UnitOfMeasure.
  std::string UnitOfMeasureStr() const;
  void SetUnitOfMeasureStr(const std::string& AValue) { FUnitOfMeasureStr = AValue; }
  NOI_INVOICE_PROPERTY(Currency, UnitPrice)

private:
  friend void RegisterReaderInvoiceTypes();
  TLineNatureIndicator FLineNatureIndicator = lniProduct;
  Currency FQuantity;
  TUnitOfMeasure FUnitOfMeasure = umPiece;
  std::string FUnitOfMeasureStr;
  Currency FUnitPrice;
};

// Customer or supplier.
class TImportInvoicePartner : public platform::rtti::TObject {
public:
  NOI_INVOICE_PROPERTY(std::string, Name)
  NOI_INVOICE_PROPERTY(std::string, TaxNumber)
  NOI_INVOICE_PROPERTY(std::string, GroupTaxNumber)
  NOI_INVOICE_PROPERTY(std::string, EUTaxNumber)
  NOI_INVOICE_PROPERTY(std::string, ThirdStateTaxNumber)
  NOI_INVOICE_PROPERTY(TCustomerVatStatus, CustomerVatStatus)
  NOI_INVOICE_PROPERTY(std::string, CountryCode)
  NOI_INVOICE_PROPERTY(std::string, PostalCode)
  NOI_INVOICE_PROPERTY(std::string, City)
  NOI_INVOICE_PROPERTY(std::string, StreetName)
  NOI_INVOICE_PROPERTY(std::string, PublicPlaceCategory)
  NOI_INVOICE_PROPERTY(std::string, Number)
  NOI_INVOICE_PROPERTY(std::string, Building)
  NOI_INVOICE_PROPERTY(std::string, Staircase)
  NOI_INVOICE_PROPERTY(std::string, Floor)
  NOI_INVOICE_PROPERTY(std::string, Door)
  NOI_INVOICE_PROPERTY(std::string, LotNumber)

private:
  friend void RegisterReaderInvoiceTypes();
  std::string FName = "<Ismeretlen>";
  std::string FTaxNumber;
  std::string FGroupTaxNumber;
  std::string FEUTaxNumber;
  std::string FThirdStateTaxNumber;
  TCustomerVatStatus FCustomerVatStatus = cvsDomestic;
  std::string FCountryCode;
  std::string FPostalCode;
  std::string FCity;
  std::string FStreetName;
  std::string FPublicPlaceCategory;
  std::string FNumber;
  std::string FBuilding;
  std::string FStaircase;
  std::string FFloor;
  std::string FDoor;
  std::string FLotNumber;
};

// The group lines of an invoice under their keys; owns them and enumerates them in the order in
// which their keys were added, so that collapsed outputs come out the same on every run.
class TImportInvoiceGroupLines {
public:
  TCustomImportInvoiceLine* Find(const std::string& AKey) const;  // nullptr when absent
  void Add(const std::string& AKey, std::unique_ptr<TCustomImportInvoiceLine> ALine);
  void Clear();
  int Count() const { return static_cast<int>(FLines.size()); }
  const std::vector<std::string>& Keys() const { return FKeys; }
  std::vector<TCustomImportInvoiceLine*> Values() const;

private:
  std::vector<std::string> FKeys;
  std::vector<std::unique_ptr<TCustomImportInvoiceLine>> FLines;
  std::unordered_map<std::string, size_t> FIndex;
};

using TImportInvoiceLines = platform::rtti::TObjectList<TImportInvoiceLine>;

class TImportInvoice : public platform::rtti::TObject {
public:
  TImportInvoice();
  ~TImportInvoice() override;
  TImportInvoice(const TImportInvoice&) = delete;
  TImportInvoice& operator=(const TImportInvoice&) = delete;

  // Rebuilds GroupLines: the lines with a gross amount, summed per group key.
  virtual void CreateGroupLines(TLineGroupCodes ALineGroupCodes);
  // The lines in document order, or the group lines over all ten codes.
  std::vector<TCustomImportInvoiceLine*> GetLines(bool ACollapsedItems);
  // The own firm (AMain) or the other party.
  TImportInvoicePartner* GetPartner(bool AMain) const;
  TImportAFATipus GetAfaTipus() const;
  bool IsBelfoldiPartner() const;
  bool IsDevizas() const;
  bool IsElolegSzamla() const;
  bool IsElolegVegSzamla() const;
  bool IsEU() const;
  bool IsExport() const;
  bool IsKP() const;
  bool IsStorno() const;
  std::vector<TAfaSzazSummaryRecord> SummaryByAFASzaz() const;
  bool VanForditottafaTetel() const;
  // Points every line back to this invoice: the serializer makes lines without their invoice.
  void AttachLines();

  NOI_INVOICE_PROPERTY(TDateTime, InsDate)
  NOI_INVOICE_PROPERTY(TInvoiceCategory, InvoiceCategory)
  NOI_INVOICE_PROPERTY(std::string, InvoiceNumber)
  NOI_INVOICE_PROPERTY(std::string, OriginalInvoiceNumber)
  NOI_INVOICE_PROPERTY(TInvoiceDirection, Direction)
  NOI_INVOICE_PROPERTY(TInvoiceOperation, InvoiceOperation)
  NOI_INVOICE_PROPERTY(TDate, PaymentDate)
  NOI_INVOICE_PROPERTY(TDate, InvoiceDeliveryDate)
  NOI_INVOICE_PROPERTY(TDate, InvoiceDeliveryPeriodStart)
  NOI_INVOICE_PROPERTY(TDate, InvoiceIssueDate)
  NOI_INVOICE_PROPERTY(TDate, InvoiceDeliveryPeriodEnd)
  NOI_INVOICE_PROPERTY(TPaymentMethod, PaymentMethod)
  NOI_INVOICE_PROPERTY(bool, PaymentMethodInvalid)
  const std::string& CurrencyCode() const { return FCurrencyCode; }
  void SetCurrencyCode(const std::string& AValue);
  NOI_INVOICE_PROPERTY(Currency, ExchangeRate)
  NOI_INVOICE_PROPERTY(bool, SmallBusiness)
  NOI_INVOICE_PROPERTY(bool, CashAccounting)
  NOI_INVOICE_PROPERTY(bool, SelfBilling)
  TImportInvoicePartner* Customer() const { return FCustomer.get(); }
  TImportInvoicePartner* Supplier() const { return FSupplier.get(); }
  TImportInvoiceLines* Lines() const { return FLines.get(); }
  NOI_INVOICE_PROPERTY(Currency, InvoiceNetAmount)
  NOI_INVOICE_PROPERTY(Currency, InvoiceNetAmountHUF)
  NOI_INVOICE_PROPERTY(Currency, InvoiceVatAmount)
  NOI_INVOICE_PROPERTY(Currency, InvoiceVatAmountHUF)
  NOI_INVOICE_PROPERTY(Currency, InvoiceGrossAmount)
  NOI_INVOICE_PROPERTY(Currency, InvoiceGrossAmountHUF)
  const TNOIVersion& NOVersion() const { return FNOIVersion; }
  void SetNOVersion(const TNOIVersion& AValue) { FNOIVersion = AValue; }
  NOI_INVOICE_PROPERTY(int32_t, BatchIndex)
  NOI_INVOICE_PROPERTY(bool, NoData)
  uint8_t RoundDigit() const { return FRoundDigit; }
  NOI_INVOICE_PROPERTY(Variant, GrossAccountNumber)
  // nullptr until the first CreateGroupLines.
  TImportInvoiceGroupLines* GroupLines() const { return FGroupLines.get(); }

protected:
  std::unique_ptr<TImportInvoiceGroupLines> FGroupLines;

private:
  friend void RegisterReaderInvoiceTypes();
  const TImportInvoiceLine* FirstAdvanceLine() const;

  TDateTime FInsDate;
  TInvoiceCategory FInvoiceCategory = icNormal;
  std::string FInvoiceNumber;
  std::string FOriginalInvoiceNumber;
  TInvoiceDirection FDirection = idOutbound;
  TInvoiceOperation FInvoiceOperation = ioCreate;
  TDate FPaymentDate{platform::types::NoDateValue};
  TDate FInvoiceDeliveryDate{platform::types::NoDateValue};
  TDate FInvoiceDeliveryPeriodStart{platform::types::NoDateValue};
  TDate FInvoiceIssueDate{platform::types::NoDateValue};
  TDate FInvoiceDeliveryPeriodEnd{platform::types::NoDateValue};
  TPaymentMethod FPaymentMethod = pmCash;
  bool FPaymentMethodInvalid = false;
  std::string FCurrencyCode = "HUF";
  Currency FExchangeRate{1};
  bool FSmallBusiness = false;
  bool FCashAccounting = false;
  bool FSelfBilling = false;
  std::unique_ptr<TImportInvoicePartner> FCustomer;
  std::unique_ptr<TImportInvoicePartner> FSupplier;
  std::unique_ptr<TImportInvoiceLines> FLines;
  Currency FInvoiceNetAmount;
  Currency FInvoiceNetAmountHUF;
  Currency FInvoiceVatAmount;
  Currency FInvoiceVatAmountHUF;
  Currency FInvoiceGrossAmount;
  Currency FInvoiceGrossAmountHUF;
  TNOIVersion FNOIVersion = nv1;
  int32_t FBatchIndex = 0;
  bool FNoData = false;
  uint8_t FRoundDigit = 0;
  Variant FGrossAccountNumber = Variant::Null();
};

#undef NOI_INVOICE_PROPERTY

// The picture "#,##0.00 " followed by the currency code, under the user's regional settings.
std::string FormatInvoiceAmount(Currency AValue, const std::string& ACurrencyCode);

// Describes the unit's types (and the wire enumerations they use) to the type registry: fields with
// their document names (ElementAttribute) or NonSerialized, and the properties. Safe to call more
// than once.
void RegisterReaderInvoiceTypes();
