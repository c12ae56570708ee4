/*
 * Turns a TNOIInvoice into the tax authority's invoice data XML. CreateXML makes a new document,
 * and a TInvoiceWriter walks the invoice once in the schema's element order. Every element goes
 * through TNOIXML::AddNode, and every value is formatted by ValueToXMLText according to a TKind.
 * Writing also fills the invoice's own summary: Write empties it, each written line adds its
 * amounts, and Summary reads it last, so invoiceSummary reflects the lines just written. Optional
 * parts are left out when absent or empty, while a missing required date throws
 * ENAVXMLInvoiceFormatException.
 */
#include "noi.api.invoice.generator.h"

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "noi.core.utils.h"
#include "noi.core.wiretext.h"
#include "platform.text.format.h"

using platform::rtti::Variant;

namespace {

// Declared on the root as the xsi prefix, which the schemaLocation attribute needs.
constexpr std::string_view XsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// The value kinds of ValueToXMLText.
enum TKind : int {
  // These numbers are passed to ValueToXMLText as they stand, so each one must keep the value that
  // routine expects; no name here is given to 4.
  kText = 0,
  kInteger = 1,
  kBoolean = 2,
  kDate = 3,
  kQuantity = 5,
  kMoney = 6,
  kExchange = 7,
  kRate = 8,
  kPaymentMethod = 9,
  kPostalCode = 10,
  kAlphanumeric = 11
};

// Writes one invoice element by element, in the order of the invoice data schema.
class TInvoiceWriter {
public:
  // FSimplified is fixed at construction from the invoice category. It chooses vatContent over
  // vatPercentage, the simplified summary over the normal one, and the kind of the placeholder
  // amounts.
  TInvoiceWriter(TXMLDocument* ADocument, TNOIInvoice& AInvoice)
      : FDoc(ADocument), FInvoice(AInvoice), FSimplified(AInvoice.InvoiceCategory() == icSimplified) {}

  void Write();

private:
  // An element with no text, in the data namespace unless told otherwise. Parts from the base
  // schema, such as tax numbers and address parts, pass NOIBaseNamespace.
  TXMLNode Element(TXMLNode AParent, std::string_view AName, std::string_view ANamespace = NOIDataNamespace) {
    return TNOIXML::AddNode(FDoc, AParent, AName, {}, ANamespace, true, true);
  }
  // Always writes the element, even when the formatted text is empty. The element name is passed
  // to ValueToXMLText together with the value and the kind.
  void Value(TXMLNode AParent, std::string_view AName, const Variant& AValue, TKind AKind,
             std::string_view ANamespace = NOIDataNamespace) {
    const std::string text = ValueToXMLText(AValue, AKind, AName);
    TNOIXML::AddNode(FDoc, AParent, AName, text, ANamespace, true, true);
  }
  // An empty text is left out.
  void Text(TXMLNode AParent, std::string_view AName, std::string_view AValue,
            std::string_view ANamespace = NOIDataNamespace) {
    if (!AValue.empty()) Value(AParent, AName, Variant(AValue), kText, ANamespace);
  }
  // Looks up the wire text of an enum value in ATexts; because it goes through Text, an empty
  // result writes no element.
  void Wire(TXMLNode AParent, std::string_view AName, std::span<const std::string_view> ATexts, int AValue) {
    Text(AParent, AName, NOIWireText(ATexts, AValue));
  }
  void Flag(TXMLNode AParent, std::string_view AName, bool AValue) {
    Value(AParent, AName, AValue, kBoolean);
  }
  // An empty optional writes nothing; a set one is written through the bool overload.
  void Flag(TXMLNode AParent, std::string_view AName, const std::optional<bool>& AValue) {
    if (AValue) Flag(AParent, AName, *AValue);
  }
  void Number(TXMLNode AParent, std::string_view AName, TNOIMoney AValue, TKind AKind) {
    Value(AParent, AName, AValue, AKind);
  }
  // As with the optional flag, an empty value writes no element.
  void Number(TXMLNode AParent, std::string_view AName, const std::optional<TNOIMoney>& AValue, TKind AKind) {
    if (AValue) Number(AParent, AName, *AValue, AKind);
  }
  // A date that is the no-date value is left out; a required one cannot be written without it.
  void Date(TXMLNode AParent, std::string_view AName, TNOIDate AValue, bool ARequired = false) {
    // The check runs before any formatting, so a missing optional date adds no element at all.
    if (platform::types::IsNoDate(AValue.Value)) {
      // Only required dates throw. The message quotes an empty value and names the element, so the
      // missing field can be found.
      if (ARequired)
        throw ENAVXMLInvoiceFormatException(
            platform::text::Format("Nem lehet átalakítani \"%s\" értéket dátummá!\r\n%s", {"", AName}));
      return;
    }
    Value(AParent, AName, AValue, kDate);
  }

  void TaxNumber(TXMLNode AParent, std::string_view AName, const std::string& ATaxNumber);
  void Address(TXMLNode AParent, std::string_view AName, const TNOISimpleAddress& AAddress);
  void SimpleAddressParts(TXMLNode AParent, const TNOISimpleAddress& AAddress);
  void Supplier(TXMLNode AHead);
  void Customer(TXMLNode AHead);
  void FiscalRepresentative(TXMLNode AHead, const TNOIFiscalRepresentativeInfo& AInfo);
  void Detail(TXMLNode AHead);
  void ConventionalInfo(TXMLNode AParent, std::string_view AName, const TNOIConventionalInvoiceInfo& AInfo);
  void AdditionalData(TXMLNode AParent, std::string_view AName, const TNOIAdditionalData& AData);
  void Line(TXMLNode ALines, const TNOIInvoiceLine& ALine);
  void ProductCode(TXMLNode AParent, std::string_view AName, const TNOIProductCode& ACode);
  void LineAmounts(TXMLNode ALine, const TNOICustomLineAmounts& AAmounts);
  void VatRate(TXMLNode AParent, std::string_view AName, const TNOIVATRate& ARate);
  void NewTransportMean(TXMLNode ALine, const TNOINewTransportMean& AMean);
  void ProductFeeData(TXMLNode AParent, std::string_view AName, const TNOIProductFeeData& AData);
  void ProductFeeSummary(TXMLNode AInvoice, const TNOIProductFeeSummary& ASummary);
  void Summary(TXMLNode AInvoice);

  TXMLDocument* FDoc;
  TNOIInvoice& FInvoice;
  bool FSimplified;
};

void TInvoiceWriter::Write() {
  // Emptied first because each written line adds to the summary; without this, writing the same
  // invoice twice would count every line twice. If a later step throws, the summary keeps the
  // amounts added up to that point.
  FInvoice.InvoiceSummary()->Clear();
  TNOIXML::AddXMLHeader(FDoc);
  TXMLNode root = FDoc->Document().AsNode().AppendElement("InvoiceData", NOIDataNamespace);
  root.DeclareNamespace("base", NOIBaseNamespace);
  root.DeclareNamespace("xsi", XsiNamespace);
  // The attribute value is the data namespace, a space, and invoiceData.xsd.
  root.SetAttribute("xsi:schemaLocation", std::string(NOIDataNamespace) + " invoiceData.xsd");
  // Goes through Value rather than Text, so invoiceNumber is written even when it is empty.
  Value(root, "invoiceNumber", FInvoice.InvoiceNumber, kText);
  Date(root, "invoiceIssueDate", FInvoice.InvoiceIssueDate, true);
  // Written as false for every invoice.
  Flag(root, "completenessIndicator", false);
  TXMLNode invoice = Element(Element(root, "invoiceMain"), "invoice");
  // When the invoice has no reference, no invoiceReference element is written.
  if (const TNOIInvoiceReference* reference = FInvoice.FindInvoiceReference()) {
    TXMLNode node = Element(invoice, "invoiceReference");
    Value(node, "originalInvoiceNumber", reference->OriginalInvoiceNumber, kText);
    Flag(node, "modifyWithoutMaster", reference->ModifyWithoutMaster);
    // Cast to int32_t so the Variant holds a 32-bit integer for kInteger.
    Value(node, "modificationIndex", static_cast<int32_t>(reference->ModificationIndex), kInteger);
  }
  TXMLNode head = Element(invoice, "invoiceHead");
  Supplier(head);
  Customer(head);
  // The fiscal representative goes between customer and detail, and only when the invoice has one.
  if (const TNOIFiscalRepresentativeInfo* fiscal = FInvoice.FindFiscalRepresentativeInfo())
    FiscalRepresentative(head, *fiscal);
  Detail(head);
  if (!FInvoice.InvoiceLines().empty()) {
    TXMLNode lines = Element(invoice, "invoiceLines");
    Flag(lines, "mergedItemIndicator", false);
    // Each call to Line both writes the line and adds its amounts to the summary.
    for (const auto& line : FInvoice.InvoiceLines()) Line(lines, *line);
  } else if (FInvoice.InvoiceCategory() != icAggregate) {
    // The summary must carry a rate even without lines.
    std::unique_ptr<TNOICustomLineAmounts> empty;
    // A non-aggregate invoice with no lines gets one placeholder amounts object of the kind
    // FSimplified picks, set to 27 percent, so the summary holds one rate entry. In the normal
    // case VatRate writes that rate as 27/100 = 0.27. An aggregate invoice with no lines gets no
    // entry.
    if (FSimplified)
      empty = std::make_unique<TNOILineAmountsSimplified>(&FInvoice);
    else
      empty = std::make_unique<TNOILineAmountsNormal>(&FInvoice);
    empty->LineVatRate()->VatPercentage = TNOIMoney(27);
    FInvoice.InvoiceSummary()->Add(*empty);
  }
  // Product fee summaries come after the lines and before invoiceSummary.
  for (const auto& summary : FInvoice.ProductFeeSummary()) ProductFeeSummary(invoice, *summary);
  // Comes last because it reads the summary the lines have just filled.
  Summary(invoice);
}

// Splits by fixed positions without checking the separators. For "12345678-1-42" it writes
// taxpayerId "12345678", vatCode "1" from position 9, and countyCode "42" from position 11. A
// number shorter than 10 characters writes only taxpayerId; a number of exactly 12 gives a
// one-character countyCode.
void TInvoiceWriter::TaxNumber(TXMLNode AParent, std::string_view AName, const std::string& ATaxNumber) {
  if (ATaxNumber.empty()) return;
  // Layout: eight digits, separator, one digit, separator, two digits.
  TXMLNode node = Element(AParent, AName);
  Text(node, "taxpayerId", std::string_view(ATaxNumber).substr(0, 8), NOIBaseNamespace);
  if (ATaxNumber.size() >= 10)
    Text(node, "vatCode", std::string_view(ATaxNumber).substr(9, 1), NOIBaseNamespace);
  if (ATaxNumber.size() >= 12)
    Text(node, "countyCode", std::string_view(ATaxNumber).substr(11, 2), NOIBaseNamespace);
}

void TInvoiceWriter::SimpleAddressParts(TXMLNode AParent, const TNOISimpleAddress& AAddress) {
  Text(AParent, "countryCode", AAddress.CountryCode, NOIBaseNamespace);
  Text(AParent, "region", AAddress.Region, NOIBaseNamespace);
  // An unknown postal code goes on the wire as "0000", a known one as it stands (foreign codes hold blanks).
  const bool unknown = AAddress.PostalCode.find_first_not_of(" \t\r\n") == std::string::npos;
  Value(AParent, "postalCode", AAddress.PostalCode, unknown ? kPostalCode : kText, NOIBaseNamespace);
  Text(AParent, "city", AAddress.City, NOIBaseNamespace);
  Text(AParent, "additionalAddressDetail", AAddress.AdditionalAddressDetail, NOIBaseNamespace);
}

void TInvoiceWriter::Address(TXMLNode AParent, std::string_view AName, const TNOISimpleAddress& AAddress) {
  // An address that is not set leaves out the whole named element, not just its parts.
  if (!AAddress.IsSet()) return;
  // Two levels: the named element in the data namespace, then simpleAddress in the base namespace
  // holding the parts.
  SimpleAddressParts(Element(Element(AParent, AName), "simpleAddress", NOIBaseNamespace), AAddress);
}

void TInvoiceWriter::Supplier(TXMLNode AHead) {
  const TNOISupplierInfo& supplier = *FInvoice.SupplierInfo();
  TXMLNode node = Element(AHead, "supplierInfo");
  // With a group tax number, the group number becomes supplierTaxNumber and the supplier's own
  // number goes in groupMemberTaxNumber; otherwise the own number is supplierTaxNumber.
  if (!supplier.GroupTaxNumber.empty()) {
    TaxNumber(node, "supplierTaxNumber", supplier.GroupTaxNumber);
    TaxNumber(node, "groupMemberTaxNumber", supplier.TaxNumber);
  } else {
    TaxNumber(node, "supplierTaxNumber", supplier.TaxNumber);
  }
  Text(node, "communityVatNumber", supplier.CommunityVatNumber);
  Text(node, "supplierName", supplier.Name);
  Address(node, "supplierAddress", *supplier.Address());
  Text(node, "supplierBankAccountNumber", supplier.BankAccountNumber);
  Flag(node, "individualExemption", supplier.IndividualExemption);
  Text(node, "exciseLicenceNum", supplier.ExciseLicenceNum);
}

void TInvoiceWriter::Customer(TXMLNode AHead) {
  const TNOICustomerInfo& customer = *FInvoice.CustomerInfo();
  TXMLNode node = Element(AHead, "customerInfo");
  Wire(node, "customerVatStatus", CustomerVatStatusTexts, customer.CustomerVatStatus);
  // A private person gets only the status: no VAT data, name, address or bank account.
  if (customer.CustomerVatStatus == cvsPrivatePerson) return;
  // Which one identifier the VAT data carries; none leaves the VAT data out.
  enum { idNone, idTaxNumber, idGroup, idCommunity, idThirdState } id = idNone;
  // EU and export invoices accept only their own identifier, so an EU invoice with just a domestic
  // TaxNumber gets no customerVatData. Other invoice types take the first one present of group
  // number, tax number, community number and third-state id.
  switch (FInvoice.InvoiceType) {
    case nitEU:
      if (!customer.CommunityVatNumber.empty()) id = idCommunity;
      break;
    case nitExport:
      if (!customer.ThirdStateTaxId.empty()) id = idThirdState;
      break;
    default:
      if (!customer.GroupTaxNumber.empty())
        id = idGroup;
      else if (!customer.TaxNumber.empty())
        id = idTaxNumber;
      else if (!customer.CommunityVatNumber.empty())
        id = idCommunity;
      else if (!customer.ThirdStateTaxId.empty())
        id = idThirdState;
      break;
  }
  if (id != idNone) {
    TXMLNode vatData = Element(node, "customerVatData");
    if (id == idGroup) {
      TaxNumber(vatData, "customerTaxNumber", customer.GroupTaxNumber);
      // The member number nests inside the customerTaxNumber element just written, which is found
      // again by name, so this call must come after that one.
      TaxNumber(TNOIXML::FindNode(FDoc, vatData, "customerTaxNumber"), "groupMemberTaxNumber",
                customer.TaxNumber);
    } else if (id == idTaxNumber) {
      TaxNumber(vatData, "customerTaxNumber", customer.TaxNumber);
    } else if (id == idCommunity) {
      Text(vatData, "communityVatNumber", customer.CommunityVatNumber);
    } else {
      Text(vatData, "thirdStateTaxId", customer.ThirdStateTaxId);
    }
  }
  Text(node, "customerName", customer.Name);
  Address(node, "customerAddress", *customer.Address());
  Text(node, "customerBankAccountNumber", customer.BankAccountNumber);
}

void TInvoiceWriter::FiscalRepresentative(TXMLNode AHead, const TNOIFiscalRepresentativeInfo& AInfo) {
  TXMLNode node = Element(AHead, "fiscalRepresentativeInfo");
  TaxNumber(node, "fiscalRepresentativeTaxNumber", AInfo.TaxNumber);
  Text(node, "fiscalRepresentativeName", AInfo.Name);
  Address(node, "fiscalRepresentativeAddress", *AInfo.Address());
  Text(node, "fiscalRepresentativeBankAccountNumber", AInfo.BankAccountNumber);
}

// Only the delivery date is required here; the period dates, the accounting date and the payment
// date are left out when missing.
void TInvoiceWriter::Detail(TXMLNode AHead) {
  TXMLNode node = Element(AHead, "invoiceDetail");
  Wire(node, "invoiceCategory", InvoiceCategoryTexts, FInvoice.InvoiceCategory());
  Date(node, "invoiceDeliveryDate", FInvoice.InvoiceDeliveryDate, true);
  Date(node, "invoiceDeliveryPeriodStart", FInvoice.InvoiceDeliveryPeriodStart);
  Date(node, "invoiceDeliveryPeriodEnd", FInvoice.InvoiceDeliveryPeriodEnd);
  Date(node, "invoiceAccountingDeliveryDate", FInvoice.InvoiceAccountingDeliveryDate);
  Flag(node, "periodicalSettlement", FInvoice.PeriodicalSettlement);
  Flag(node, "smallBusinessIndicator", FInvoice.SmallBusinessIndicator);
  // Goes through Value, so currencyCode is written even when empty.
  Value(node, "currencyCode", FInvoice.CurrencyCode(), kText);
  Number(node, "exchangeRate", FInvoice.ExchangeRate(), kExchange);
  Flag(node, "utilitySettlementIndicator", FInvoice.UtilitySettlementIndicator);
  Flag(node, "selfBillingIndicator", FInvoice.SelfBillingIndicator);
  // The payment method enum goes out as a 32-bit integer, and kPaymentMethod leaves its text to
  // ValueToXMLText.
  Value(node, "paymentMethod", static_cast<int32_t>(FInvoice.PaymentMethod), kPaymentMethod);
  Date(node, "paymentDate", FInvoice.PaymentDate);
  Flag(node, "cashAccountingIndicator", FInvoice.CashAccountingIndicator);
  Wire(node, "invoiceAppearance", InvoiceAppearanceTexts, FInvoice.InvoiceAppearance);
  ConventionalInfo(node, "conventionalInvoiceInfo", *FInvoice.ConventionalInvoiceInfo());
  // Each additional data entry becomes its own additionalInvoiceData element, written after the
  // conventional info.
  for (const auto& data : FInvoice.AdditionalInvoiceData())
    AdditionalData(node, "additionalInvoiceData", *data);
}

void TInvoiceWriter::ConventionalInfo(TXMLNode AParent, std::string_view AName,
                                      const TNOIConventionalInvoiceInfo& AInfo) {
  // Nothing is written unless the info exists. Inside, lists with no items are skipped, so if
  // Exists is true while every list is empty, the element is written with no children.
  if (!AInfo.Exists()) return;
  // List and item element of each list, in the order of TNOIConventionalList.
  static constexpr std::pair<std::string_view, std::string_view> Names[NOIConventionalListCount] = {
      {"orderNumbers", "orderNumber"},
      {"deliveryNotes", "deliveryNote"},
      {"shippingDates", "shippingDate"},
      {"contractNumbers", "contractNumber"},
      {"supplierCompanyCodes", "supplierCompanyCode"},
      {"customerCompanyCodes", "customerCompanyCode"},
      {"dealerCodes", "dealerCode"},
      {"costCenters", "costCenter"},
      {"projectNumbers", "projectNumber"},
      {"generalLedgerAccountNumbers", "generalLedgerAccountNumber"},
      {"glnNumbersSupplier", "glnNumber"},
      {"materialNumbers", "materialNumber"},
      {"itemNumbers", "itemNumber"},
      {"ekaerIds", "ekaerId"}};
  TXMLNode node = Element(AParent, AName);
  // The loop turns each position into a TNOIConventionalList, so Names must keep the enum's order
  // and hold NOIConventionalListCount entries.
  for (int list = 0; list < NOIConventionalListCount; ++list) {
    const auto& items = AInfo.Items(static_cast<TNOIConventionalList>(list));
    if (items.empty()) continue;
    TXMLNode listNode = Element(node, Names[list].first);
    // The format is chosen per item, not per list: a date item is formatted as a date, any other
    // item as text.
    for (const auto& item : items)
      Value(listNode, Names[list].second, item->Value,
            item->Value.VarType() == platform::rtti::varDate ? kDate : kText);
  }
}

// All three elements are written even when they are empty.
void TInvoiceWriter::AdditionalData(TXMLNode AParent, std::string_view AName,
                                    const TNOIAdditionalData& AData) {
  TXMLNode node = Element(AParent, AName);
  Value(node, "dataName", AData.DataName(), kText);
  Value(node, "dataDescription", AData.DataDescription, kText);
  Value(node, "dataValue", AData.DataValue, kText);
}

void TInvoiceWriter::ProductCode(TXMLNode AParent, std::string_view AName, const TNOIProductCode& ACode) {
  TXMLNode node = Element(AParent, AName);
  Wire(node, "productCodeCategory", ProductCodeCategoryTexts, ACode.ProductCodeCategory);
  // An own code goes out as free text under productCodeOwnValue; every other category writes
  // productCodeValue with kAlphanumeric formatting.
  if (ACode.ProductCodeCategory == pcOWN)
    Value(node, "productCodeOwnValue", ACode.ProductCode, kText);
  else
    Value(node, "productCodeValue", ACode.ProductCode, kAlphanumeric);
}

// Writes a line's elements in schema order. Optional groups such as the modification reference,
// advance data, discount, aggregate data, diesel purchase and product fee clause appear only when
// present.
void TInvoiceWriter::Line(TXMLNode ALines, const TNOIInvoiceLine& ALine) {
  TXMLNode node = Element(ALines, "line");
  Value(node, "lineNumber", ALine.LineNumber, kInteger);
  if (const TNOILineModificationReference* reference = ALine.FindLineModificationReference()) {
    TXMLNode ref = Element(node, "lineModificationReference");
    Value(ref, "lineNumberReference", reference->LineNumberReference, kInteger);
    Wire(ref, "lineOperation", LineOperationTexts, reference->LineOperation);
  }
  if (!ALine.ReferencesToOtherLines().empty()) {
    TXMLNode refs = Element(node, "referencesToOtherLines");
    for (const auto& ref : ALine.ReferencesToOtherLines())
      Value(refs, "referenceToOtherLine", ref->ReferenceToOtherLine, kInteger);
  }
  // advancePaymentData appears only when there is an original invoice number, and its payment date
  // is then required.
  if (const TNOIAdvanceData* advance = ALine.AdvanceData()) {
    TXMLNode data = Element(node, "advanceData");
    Flag(data, "advanceIndicator", advance->AdvanceIndicator);
    if (!advance->AdvanceOriginalInvoice.empty()) {
      TXMLNode payment = Element(data, "advancePaymentData");
      Value(payment, "advanceOriginalInvoice", advance->AdvanceOriginalInvoice, kText);
      Date(payment, "advancePaymentDate", advance->AdvancePaymentDate, true);
      Number(payment, "advanceExchangeRate", advance->AdvanceExchangeRate, kExchange);
    }
  }
  if (!ALine.ProductCodes().empty()) {
    TXMLNode codes = Element(node, "productCodes");
    for (const auto& code : ALine.ProductCodes()) ProductCode(codes, "productCode", *code);
  }
  Flag(node, "lineExpressionIndicator", ALine.LineExpressionIndicator);
  Wire(node, "lineNatureIndicator", LineNatureIndicatorTexts, ALine.LineNatureIndicator);
  Text(node, "lineDescription", ALine.LineDescription);
  Number(node, "quantity", ALine.Quantity, kQuantity);
  // The unit is optional; unitOfMeasureOwn is written separately whenever it is non-empty.
  if (ALine.UnitOfMeasure) Wire(node, "unitOfMeasure", UnitOfMeasureTexts, *ALine.UnitOfMeasure);
  Text(node, "unitOfMeasureOwn", ALine.UnitOfMeasureOwn);
  Number(node, "unitPrice", ALine.UnitPrice(), kQuantity);
  Number(node, "unitPriceHUF", ALine.UnitPriceHUF(), kQuantity);
  if (const TNOIDiscountData* discount = ALine.FindLineDiscountData()) {
    TXMLNode data = Element(node, "lineDiscountData");
    Text(data, "discountDescription", discount->DiscountDescription);
    Number(data, "discountValue", discount->DiscountValue, kMoney);
    Number(data, "discountRate", discount->DiscountRate, kRate);
  }
  // The amounts are written and then added to the summary. Together with the placeholder in Write,
  // this is the only way amounts reach the summary.
  LineAmounts(node, *ALine.LineAmounts());
  FInvoice.InvoiceSummary()->Add(*ALine.LineAmounts());
  Flag(node, "intermediatedService", ALine.IntermediatedService);
  if (const TNOIAggregateInvoiceLineData* aggregate = ALine.FindAggregateInvoiceLineData()) {
    TXMLNode data = Element(node, "aggregateInvoiceLineData");
    Number(data, "lineExchangeRate", aggregate->LineExchangeRate, kExchange);
    Date(data, "lineDeliveryDate", aggregate->LineDeliveryDate, true);
  }
  if (const TNOINewTransportMean* mean = ALine.NewTransportMean()) NewTransportMean(node, *mean);
  Flag(node, "depositIndicator", ALine.DepositIndicator);
  Flag(node, "obligatedForProductFee", ALine.ObligatedForProductFee);
  Number(node, "GPCExcise", ALine.GPCExcise, kMoney);
  // The purchase location carries bare address parts, without the simpleAddress wrapper that
  // Address adds.
  if (const TNOIDiselOilPurchase* diesel = ALine.FindDieselOilPurchase()) {
    TXMLNode data = Element(node, "dieselOilPurchase");
    SimpleAddressParts(Element(data, "purchaseLocation"), *diesel->PurchaseLocation());
    Date(data, "purchaseDate", diesel->PurchaseDate, true);
    Value(data, "vehicleRegistrationNumber", diesel->VehicleRegistrationNumber, kAlphanumeric);
    Number(data, "dieselOilQuantity", diesel->DieselOilQuantity, kQuantity);
  }
  Flag(node, "netaDeclaration", ALine.NetaDeclaration);
  // A clause holds either takeover data, chosen when TakeoverReason is set, or a customer
  // declaration, never both.
  if (const TNOIProductFeeClause* clause = ALine.FindProductFeeClause()) {
    TXMLNode data = Element(node, "productFeeClause");
    if (clause->TakeoverReason) {
      TXMLNode takeover = Element(data, "productFeeTakeoverData");
      Wire(takeover, "takeoverReason", TakeoverTexts, *clause->TakeoverReason);
      Number(takeover, "takeoverAmount", clause->TakeoverAmount, kMoney);
    } else {
      TXMLNode declaration = Element(data, "customerDeclaration");
      Wire(declaration, "productStream", ProductStreamTexts, clause->ProductStream);
      Number(declaration, "productFeeWeight", clause->ProductFeeWeight, kQuantity);
    }
  }
  if (const TNOIProductFeeData* content = ALine.FindLineProductFeeContent())
    ProductFeeData(node, "lineProductFeeContent", *content);
  ConventionalInfo(node, "conventionalLineInfo", *ALine.ConventionalLineInfo());
  for (const auto& data : ALine.AdditionalLineData()) AdditionalData(node, "additionalLineData", *data);
}

void TInvoiceWriter::LineAmounts(TXMLNode ALine, const TNOICustomLineAmounts& AAmounts) {
  // Chosen by the amounts object's own type, not by FSimplified. An object that is neither
  // simplified nor normal makes the reference cast below throw std::bad_cast.
  if (auto simplified = dynamic_cast<const TNOILineAmountsSimplified*>(&AAmounts)) {
    TXMLNode node = Element(ALine, "lineAmountsSimplified");
    VatRate(node, "lineVatRate", *simplified->LineVatRate());
    Number(node, "lineGrossAmountSimplified", simplified->LineGrossAmountSimplified(), kMoney);
    Number(node, "lineGrossAmountSimplifiedHUF", simplified->LineGrossAmountSimplifiedHUF(), kMoney);
    return;
  }
  const auto& normal = dynamic_cast<const TNOILineAmountsNormal&>(AAmounts);
  TXMLNode node = Element(ALine, "lineAmountsNormal");
  TXMLNode net = Element(node, "lineNetAmountData");
  Number(net, "lineNetAmount", normal.LineNetAmount(), kMoney);
  Number(net, "lineNetAmountHUF", normal.LineNetAmountHUF(), kMoney);
  VatRate(node, "lineVatRate", *normal.LineVatRate());
  TXMLNode vat = Element(node, "lineVatData");
  Number(vat, "lineVatAmount", normal.LineVatAmount(), kMoney);
  Number(vat, "lineVatAmountHUF", normal.LineVatAmountHUF(), kMoney);
  TXMLNode gross = Element(node, "lineGrossAmountData");
  Number(gross, "lineGrossAmountNormal", normal.LineGrossAmountNormal(), kMoney);
  Number(gross, "lineGrossAmountNormalHUF", normal.LineGrossAmountNormalHUF(), kMoney);
}

void TInvoiceWriter::VatRate(TXMLNode AParent, std::string_view AName, const TNOIVATRate& ARate) {
  TXMLNode node = Element(AParent, AName);
  // Exemption and out-of-scope each write a case code together with the description that belongs
  // to it.
  auto reason = [&](std::string_view AElement, std::string_view ACase, const std::string& AReason) {
    TXMLNode detail = Element(node, AElement);
    Value(detail, "case", ACase, kText);
    Value(detail, "reason", AReason, kText);
  };
  // The rate as a fraction: 27 becomes 27/100 = 0.27.
  const TNOIMoney fraction = ARate.VatPercentage / TNOIMoney(100);
  // The schema allows one choice: a mismatch carries its rate itself.
  if (ARate.VatAmountMismatch != vamNONE) {
    // The cases are tried in order and the first match wins: mismatch, positive percentage,
    // exemption, out of scope, domestic reverse charge, margin scheme, and finally an explicit
    // zero. A rate of 27 percent with an exemption set therefore writes only the percentage, while
    // a negative percentage falls through to the later cases.
    TXMLNode mismatch = Element(node, "vatAmountMismatch");
    Number(mismatch, "vatRate", fraction, kRate);
    Wire(mismatch, "case", VatAmountMismatchTexts, ARate.VatAmountMismatch);
  } else if (ARate.VatPercentage > TNOIMoney()) {
    // A simplified invoice writes the rate's own VAT content instead of the fraction.
    if (FSimplified)
      Number(node, "vatContent", ARate.VatContent(), kRate);
    else
      Number(node, "vatPercentage", fraction, kRate);
  } else if (ARate.VatExemption != veNONE) {
    reason("vatExemption", NOIWireText(VatExemptionTexts, ARate.VatExemption),
           VatExemptionDescription(ARate.VatExemption));
  } else if (ARate.VatOutOfScope != vosNONE) {
    reason("vatOutOfScope", NOIWireText(VatOutOfScopeTexts, ARate.VatOutOfScope),
           VatOutOfScopeDescription(ARate.VatOutOfScope));
  } else if (ARate.VatDomesticReverseCharge) {
    Flag(node, "vatDomesticReverseCharge", true);
  } else if (ARate.MarginSchemeIndicator != miNone) {
    Wire(node, "marginSchemeIndicator", MarginSchemeIndicatorTexts, ARate.MarginSchemeIndicator);
  } else {
    // A rate of 0 % with no case of its own.
    Number(node, FSimplified ? "vatContent" : "vatPercentage", TNOIMoney(), kRate);
  }
}

void TInvoiceWriter::NewTransportMean(TXMLNode ALine, const TNOINewTransportMean& AMean) {
  TXMLNode node = Element(ALine, "newTransportMean");
  Text(node, "brand", AMean.Brand);
  Text(node, "serialNum", AMean.SerialNum);
  Text(node, "engineNum", AMean.EngineNum);
  Date(node, "firstEntryIntoService", AMean.FirstEntryIntoService);
  // The transport's own type picks vehicle, vessel or aircraft. Any other type, or no transport at
  // all, writes no detail element, since dynamic_cast of a null pointer gives null.
  if (auto vehicle = dynamic_cast<const TNOIVehicle*>(AMean.Transport())) {
    TXMLNode data = Element(node, "vehicle");
    Number(data, "engineCapacity", vehicle->EngineCapacity, kQuantity);
    Number(data, "enginePower", vehicle->EnginePower, kQuantity);
    Number(data, "kms", vehicle->KMS, kQuantity);
  } else if (auto vessel = dynamic_cast<const TNOIVessel*>(AMean.Transport())) {
    TXMLNode data = Element(node, "vessel");
    Number(data, "length", vessel->Length, kQuantity);
    Flag(data, "activityReferred", vessel->ActivityReffered);
    Number(data, "sailedHours", vessel->SailedHours, kQuantity);
  } else if (auto aircraft = dynamic_cast<const TNOIAirCraft*>(AMean.Transport())) {
    TXMLNode data = Element(node, "aircraft");
    Number(data, "takeOffWeight", aircraft->TakeOffWeight, kQuantity);
    Flag(data, "airCargo", aircraft->AirCargo);
    Number(data, "operationHours", aircraft->OperationHours, kQuantity);
  }
}

void TInvoiceWriter::ProductFeeData(TXMLNode AParent, std::string_view AName,
                                    const TNOIProductFeeData& AData) {
  TXMLNode node = Element(AParent, AName);
  // Goes through ProductCode, so the fee code follows the same rule for own codes as line product
  // codes.
  ProductCode(node, "productFeeCode", *AData.ProductFeeCode());
  Number(node, "productFeeQuantity", AData.ProductFeeQuantity, kQuantity);
  Wire(node, "productFeeMeasuringUnit", ProductFeeMeasuringUnitTexts, AData.ProductFeeMeasuringUnit);
  Number(node, "productFeeRate", AData.ProductFeeRate, kMoney);
  Number(node, "productFeeAmount", AData.ProductFeeAmount, kMoney);
}

void TInvoiceWriter::ProductFeeSummary(TXMLNode AInvoice, const TNOIProductFeeSummary& ASummary) {
  TXMLNode node = Element(AInvoice, "productFeeSummary");
  Wire(node, "productFeeOperation", ProductFeeOperationTexts, ASummary.ProductFeeOperation);
  for (const auto& data : ASummary.ProductFeeData()) ProductFeeData(node, "productFeeData", *data);
  Number(node, "productChargeSum", ASummary.ProductChargeSum, kMoney);
  // Evidence data is optional, but when present its document date is required.
  if (const TNOIPaymentEvidenceDocumentData* evidence = ASummary.FindPaymentEvidenceDocumentData()) {
    TXMLNode data = Element(node, "paymentEvidenceDocumentData");
    Value(data, "evidenceDocumentNo", evidence->EvidenceDocumentNo, kText);
    Date(data, "evidenceDocumentDate", evidence->EvidenceDocumentDate, true);
    Value(data, "obligatedName", evidence->ObligatedName, kText);
    Address(data, "obligatedAddress", *evidence->ObligatedAddress());
    TaxNumber(data, "obligatedTaxNumber", evidence->ObligatedTaxNumber);
  }
}

void TInvoiceWriter::Summary(TXMLNode AInvoice) {
  const TNOIInvoiceSummary& summary = *FInvoice.InvoiceSummary();
  TXMLNode node = Element(AInvoice, "invoiceSummary");
  // A simplified invoice lists one summarySimplified per rate entry and has no invoice-level net
  // or VAT totals. A normal invoice adds the four invoice totals after its rate entries.
  if (FSimplified) {
    for (const auto& entry : summary.SummarySimplified()) {
      TXMLNode simplified = Element(node, "summarySimplified");
      VatRate(simplified, "vatRate", *entry->VatRate());
      Number(simplified, "vatContentGrossAmount", entry->VatContentGrossAmount(), kMoney);
      Number(simplified, "vatContentGrossAmountHUF", entry->VatContentGrossAmountHUF(), kMoney);
    }
  } else {
    const TNOISummaryNormal& normal = *summary.SummaryNormal();
    TXMLNode normalNode = Element(node, "summaryNormal");
    for (const auto& entry : normal.SummaryByVatRate()) {
      TXMLNode rate = Element(normalNode, "summaryByVatRate");
      VatRate(rate, "vatRate", *entry->VatRate());
      TXMLNode net = Element(rate, "vatRateNetData");
      Number(net, "vatRateNetAmount", entry->VatRateNetAmount(), kMoney);
      Number(net, "vatRateNetAmountHUF", entry->VatRateNetAmountHUF(), kMoney);
      TXMLNode vat = Element(rate, "vatRateVatData");
      Number(vat, "vatRateVatAmount", entry->VatRateVatAmount(), kMoney);
      Number(vat, "vatRateVatAmountHUF", entry->VatRateVatAmountHUF(), kMoney);
      TXMLNode gross = Element(rate, "vatRateGrossData");
      Number(gross, "vatRateGrossAmount", entry->VatRateGrossAmount(), kMoney);
      Number(gross, "vatRateGrossAmountHUF", entry->VatRateGrossAmountHUF(), kMoney);
    }
    Number(normalNode, "invoiceNetAmount", normal.InvoiceNetAmount(), kMoney);
    Number(normalNode, "invoiceNetAmountHUF", normal.InvoiceNetAmountHUF(), kMoney);
    Number(normalNode, "invoiceVatAmount", normal.InvoiceVatAmount(), kMoney);
    Number(normalNode, "invoiceVatAmountHUF", normal.InvoiceVatAmountHUF(), kMoney);
  }
  // Both forms end with the gross totals.
  TXMLNode gross = Element(node, "summaryGrossData");
  Number(gross, "invoiceGrossAmount", summary.InvoiceGrossAmount(), kMoney);
  Number(gross, "invoiceGrossAmountHUF", summary.InvoiceGrossAmountHUF(), kMoney);
}

}  // namespace

TXMLDocument* TNOIInvoiceGenerator::CreateXML(TNOIInvoice& AInvoice) {
  // Checked before anything is built, so with no owner the invoice summary is left untouched.
  if (!FOwner) throw ENOIXMLException("XML component requied an owner component!");
  // Built apart from the owner, so a failure leaves no half-built document with it.
  auto document = std::make_unique<TXMLDocument>();
  TInvoiceWriter(document.get(), AInvoice).Write();
  // The unique_ptr is moved into Adopt, so from here on the document belongs to the owner; the
  // pointer returned is the one Adopt gives back.
  return FOwner->Adopt(std::move(document));
}
