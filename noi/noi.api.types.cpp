/*
 * Turns the XML answers of the interface into reader objects and holds the text conversions they
 * use. Most ReadXML bodies first call their base reader, then pull child elements by name:
 * ChildText for single values, ReadChild for nested objects, ReadItems for lists of named
 * children, and ReadUnwrappedList for lists whose items sit directly under the parent. A required
 * child that is missing raises an exception naming it; an optional one leaves the field at its
 * default or null. Texts go through the noi::read functions, which raise EConvertError on
 * malformed booleans and dates.
 */
#include "noi.api.types.h"

#include <charconv>
#include <cmath>

#include "noi.api.encryption.h"
#include "noi.core.wiretext.h"
#include "platform.text.casing.h"
#include "platform.text.format.h"

using platform::rtl::EConvertError;
using platform::types::NoDateValue;

namespace {

// A null node gives a null node instead of being asked for children, so callers can pass whatever
// ReadChild or a parent lookup returned.
TXMLNode FindChild(TXMLNode ANode, std::string_view AName) {
  return ANode ? ANode.FirstChildElement(AName) : TXMLNode();
}

// Reads exactly ACount decimal digits starting at APos; the bounds test comes first so a short
// text fails instead of indexing past its end. Example: "ab12" with APos 2 and ACount 2 gives 12;
// "ab1x" fails at 'x'. Counts here are at most 4, so the value cannot overflow.
bool ParseDigits(std::string_view AText, std::size_t APos, std::size_t ACount, int& AValue) {
  if (APos + ACount > AText.size()) return false;
  AValue = 0;
  for (std::size_t i = APos; i < APos + ACount; ++i) {
    if (AText[i] < '0' || AText[i] > '9') return false;
    AValue = AValue * 10 + (AText[i] - '0');
  }
  return true;
}

// The one error for every date problem, so callers see a single message whatever part of the text
// was wrong.
[[noreturn]] void RaiseDateError(std::string_view AText) {
  throw EConvertError(platform::text::Format("'%s' is not a valid date and time", {std::string(AText)}));
}

// A required child that is not there.
[[noreturn]] void RaiseMissing(std::string_view AName) {
  // Thrown as a plain platform::rtl::Exception, not EConvertError, so handlers that catch only
  // conversion errors do not catch a missing node.
  throw platform::rtl::Exception(
      platform::text::Format("A node \"%s\" nem található!", {std::string(AName)}));
}

// Casts the position NOIWireTextIndex finds for AText straight to E, so each table's order has to
// follow the order of its enum.
template <typename E, std::size_t N>
E TableIndex(const std::array<std::string_view, N>& ATexts, std::string_view AText) {
  return static_cast<E>(NOIWireTextIndex(ATexts, AText));
}

}  // namespace

namespace noi::read {

// The whole text must be one decimal int: empty text, a leading space or '+', trailing characters
// and values outside int all give ADefault. Example: "-3" gives -3, "12a" gives ADefault.
int ToInteger(std::string_view AText, int ADefault) {
  int value = 0;
  const char* end = AText.data() + AText.size();
  auto [ptr, ec] = std::from_chars(AText.data(), end, value);
  return ec == std::errc() && ptr == end && !AText.empty() ? value : ADefault;
}

// The words are tried first with SameText; otherwise the text must be entirely a decimal number,
// and any nonzero value is true. Example: "2" gives true, "0" false, "" and "yes" raise. Parsing
// into long long accepts large numbers; ones beyond long long raise too.
bool ToBoolean(std::string_view AText) {
  if (platform::text::SameText(AText, "true")) return true;
  if (platform::text::SameText(AText, "false")) return false;
  long long value = 0;
  const char* end = AText.data() + AText.size();
  auto [ptr, ec] = std::from_chars(AText.data(), end, value);
  if (AText.empty() || ec != std::errc() || ptr != end)
    throw EConvertError(platform::text::Format("'%s' is not a valid boolean value", {std::string(AText)}));
  return value != 0;
}

TDateTime ToDateTime(std::string_view AText) {
  // The empty text is an absent date, not an error, so optional date children read through
  // ChildText end up as the no-date value.
  if (AText.empty()) return TDateTime(NoDateValue);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milli = 0;
  // ParseDigits of the year checks its own bounds, so the size test only has to come before the
  // direct reads of the '-' separators at positions 4 and 7.
  if (!ParseDigits(AText, 0, 4, year) || AText.size() < 10 || AText[4] != '-' ||
      !ParseDigits(AText, 5, 2, month) || AText[7] != '-' || !ParseDigits(AText, 8, 2, day))
    RaiseDateError(AText);
  std::size_t pos = 10;
  // Without a 'T' the text may go on straight to a zone designator, so a bare date with 'Z' or an
  // offset is accepted and taken as midnight in that zone.
  if (pos < AText.size() && AText[pos] == 'T') {
    if (AText.size() < 19 || !ParseDigits(AText, 11, 2, hour) || AText[13] != ':' ||
        !ParseDigits(AText, 14, 2, minute) || AText[16] != ':' || !ParseDigits(AText, 17, 2, second))
      RaiseDateError(AText);
    pos = 19;
    // Fraction digits are weighted 100, 10, 1 milliseconds; once scale reaches 0 further digits
    // add nothing. Example: ".25" gives 250 ms, ".1234" gives 123 ms. A point with no digit after
    // it raises.
    if (pos < AText.size() && AText[pos] == '.') {
      ++pos;
      int scale = 100;
      std::size_t digits = 0;
      while (pos < AText.size() && AText[pos] >= '0' && AText[pos] <= '9') {
        milli += (AText[pos] - '0') * scale;
        scale /= 10;
        ++pos;
        ++digits;
      }
      if (digits == 0) RaiseDateError(AText);
    }
  }
  bool zoned = false;
  int offsetMinutes = 0;
  // Anything left after the date, time and fraction must be exactly a zone designator; any other
  // trailing text raises.
  if (pos < AText.size()) {
    if (AText[pos] == 'Z' && pos + 1 == AText.size()) {
      zoned = true;
    } else if ((AText[pos] == '+' || AText[pos] == '-') && pos + 6 == AText.size() && AText[pos + 3] == ':') {
      int oh = 0, om = 0;
      if (!ParseDigits(AText, pos + 1, 2, oh) || !ParseDigits(AText, pos + 4, 2, om) || oh > 14 || om > 59)
        RaiseDateError(AText);
      offsetMinutes = (oh * 60 + om) * (AText[pos] == '-' ? -1 : 1);
      zoned = true;
    } else {
      RaiseDateError(AText);
    }
  }
  platform::types::TDate date;
  platform::types::TTime time;
  // Fields that passed the digit checks but are out of range, such as month 13, are refused by the
  // encoders and raise the same date error.
  if (!platform::types::TryEncodeDate(year, month, day, date) ||
      !platform::types::TryEncodeTime(hour, minute, second, milli, time))
    RaiseDateError(AText);
  // For a negative day value the time is subtracted, so the fraction still measures the time of
  // day away from midnight instead of moving towards the previous day.
  double value = date.Value >= 0 ? date.Value + time.Value : date.Value - time.Value;
  if (!zoned) return TDateTime(value);
  // Subtracts the offset as a fraction of a day to reach UTC, then converts to local time.
  // Example: with "+01:30", 90 / 1440 = 0.0625 of a day is subtracted.
  double utc = value - offsetMinutes / 1440.0;
  return platform::types::UTCToLocal(TDateTime(utc));
}

Currency ToAmount(std::string_view AText) {
  // Amounts in the answers use '.' as the decimal separator, so it is passed explicitly.
  return Currency::Parse(AText, '.');
}

}  // namespace noi::read

using namespace noi::read;

// Tells an absent child (false, AText cleared) from one present with empty text (true, empty
// AText); readers use this to keep a field's default when the element is missing. A missing
// required child raises instead.
bool TNOIAbstractXMLReader::GetChildText(TXMLNode ANode, std::string_view AName, std::string& AText,
                                         bool ARequired) {
  TXMLNode child = FindChild(ANode, AName);
  if (!child) {
    if (ARequired) RaiseMissing(AName);
    AText.clear();
    return false;
  }
  AText = child.Text();
  return true;
}

// Loses the absent-versus-empty difference: a missing optional child and an empty one both give
// "".
std::string TNOIAbstractXMLReader::ChildText(TXMLNode ANode, std::string_view AName, bool ARequired) {
  std::string text;
  GetChildText(ANode, AName, text, ARequired);
  return text;
}

bool TNOIAbstractXMLReader::HasChild(TXMLNode ANode, std::string_view AName) {
  return static_cast<bool>(FindChild(ANode, AName));
}

// Compares the local name only, ignoring case, so a namespace prefix on the item element does not
// stop it matching.
bool NOIItemNameMatches(TXMLNode ANode, std::string_view AItemName) {
  return platform::text::SameText(ANode.LocalName(), AItemName);
}

// Looks only at direct element children, not deeper descendants.
bool NOIHasItemChild(TXMLNode ANode, std::string_view AItemName) {
  for (TXMLNode child : ANode.ChildElements())
    if (NOIItemNameMatches(child, AItemName)) return true;
  return false;
}

namespace {

// The list over the element itself, or nil when it has no item child.
template <typename L>
TNOIIntf<L> ReadUnwrappedList(TXMLNode ANode, std::string_view AItemName) {
  // The list reader is handed the parent element itself because its items sit directly under it;
  // with no item child the result is null, not an empty list, so callers must test it before use.
  if (!NOIHasItemChild(ANode, AItemName)) return nullptr;
  auto list = std::make_shared<L>();
  list->ReadXML(ANode);
  return list;
}

}  // namespace

void TNOIBasicHeaderType::ReadXML(TXMLNode AXMLNode) {
  TNOIXMLReader::ReadXML(AXMLNode);
  FRequestId = ChildText(AXMLNode, "requestId", true);
  // The timestamp is optional; absent or empty it stays the no-date value.
  FTimestamp = ToDateTime(ChildText(AXMLNode, "timestamp"));
  FRequestVersion = ChildText(AXMLNode, "requestVersion", true);
  FHeaderVersion = ChildText(AXMLNode, "headerVersion", true);
}

void TNOIBasicResultType::ReadXML(TXMLNode AXMLNode) {
  TNOIXMLReader::ReadXML(AXMLNode);
  FFuncCode = TNOI::NOIFunctionCodeType(ChildText(AXMLNode, "funcCode"));
  FErrorCode = ChildText(AXMLNode, "errorCode");
  FMessage = ChildText(AXMLNode, "message");
}

void TNOISoftwareType::ReadXML(TXMLNode AXMLNode) {
  TNOIXMLReader::ReadXML(AXMLNode);
  FSoftwareId = ChildText(AXMLNode, "softwareId");
  FSoftwareName = ChildText(AXMLNode, "softwareName");
  FSoftwareOperation = TNOI::NOISoftwareOperationType(ChildText(AXMLNode, "softwareOperation"));
  FSoftwareMainVersion = ChildText(AXMLNode, "softwareMainVersion");
  FSoftwareDevName = ChildText(AXMLNode, "softwareDevName");
  FSoftwareDevContact = ChildText(AXMLNode, "softwareDevContact");
  FSoftwareDevCountryCode = ChildText(AXMLNode, "softwareDevCountryCode");
  FSoftwareDevTaxNumber = ChildText(AXMLNode, "softwareDevTaxNumber");
}

void TNOIBasicResponseType::ReadXML(TXMLNode AXMLNode) {
  TNOIXMLReader::ReadXML(AXMLNode);
  // ReadChild returns null for a missing child, which is turned into the error here; software is
  // optional and stays null when absent.
  FHeader = ReadChild<TNOIBasicHeaderType>(AXMLNode, "header");
  if (!FHeader) RaiseMissing("header");
  FResult = ReadChild<TNOIBasicResultType>(AXMLNode, "result");
  if (!FResult) RaiseMissing("result");
  FSoftware = ReadChild<TNOISoftwareType>(AXMLNode, "software");
}

void TNOITechnicalValidationResultType::ReadXML(TXMLNode AXMLNode) {
  TNOIXMLReader::ReadXML(AXMLNode);
  FMessage = ChildText(AXMLNode, "message");
  FValidationErrorCode = ChildText(AXMLNode, "validationErrorCode");
  FValidationResultCode = TNOI::NOITechnicalResultCodeType(ChildText(AXMLNode, "validationResultCode"));
}

void TNOITechnicalValidationResultTypeList::ReadXML(TXMLNode AXMLNode) {
  ReadItems<TNOITechnicalValidationResultType>(AXMLNode, "technicalValidationMessages");
}

void TNOIGeneralErrorResponseType::ReadXML(TXMLNode AXMLNode) {
  TNOIBasicResponseType::ReadXML(AXMLNode);
  FTechnicalValidationMessages =
      ReadUnwrappedList<TNOITechnicalValidationResultTypeList>(AXMLNode, "technicalValidationMessages");
}

void TNOIDetailedAddressType_data::ReadXML(TXMLNode AXMLNode) {
  TNOIXMLReader::ReadXML(AXMLNode);
  FCountryCode = ChildText(AXMLNode, "countryCode");
  FRegion = ChildText(AXMLNode, "region");
  FPostalCode = ChildText(AXMLNode, "postalCode");
  FCity = ChildText(AXMLNode, "city");
  FStreetName = ChildText(AXMLNode, "streetName");
  FPublicPlaceCategory = ChildText(AXMLNode, "publicPlaceCategory");
  FNumber = ChildText(AXMLNode, "number");
  FBuilding = ChildText(AXMLNode, "building");
  FStaircase = ChildText(AXMLNode, "staircase");
  FFloor = ChildText(AXMLNode, "floor");
  FDoor = ChildText(AXMLNode, "door");
  FLotNumber = ChildText(AXMLNode, "lotNumber");
}

void TNOITaxpayerAddressItemType::ReadXML(TXMLNode AXMLNode) {
  TNOIXMLReader::ReadXML(AXMLNode);
  FTaxpayerAddressKind = StrToTaxPayerAddressKind(ChildText(AXMLNode, "taxpayerAddressType"));
  FTaxpayerAddress = ReadChild<TNOIDetailedAddressType_data>(AXMLNode, "taxpayerAddress");
}

void TNOITaxpayerAddressListType::ReadXML(TXMLNode AXMLNode) {
  ReadItems<TNOITaxpayerAddressItemType>(AXMLNode, "taxpayerAddressItem");
}

void TNOITaxpayerDataType::ReadXML(TXMLNode AXMLNode) {
  TNOIXMLReader::ReadXML(AXMLNode);
  FTaxpayerName = ChildText(AXMLNode, "taxpayerName", true);
  FTaxpayerShortName = ChildText(AXMLNode, "taxpayerShortName");
  FIncorporation = StrToIncorporation(ChildText(AXMLNode, "incorporation"));
  FVatGroupMembership = ChildText(AXMLNode, "vatGroupMembership");
  FAndressList = ReadChild<TNOITaxpayerAddressListType>(AXMLNode, "taxpayerAddressList");
}

void TNOIPointerType::ReadXML(TXMLNode AXMLNode) {
  TNOIXMLReader::ReadXML(AXMLNode);
  FTag = ChildText(AXMLNode, "tag");
  FValue = ChildText(AXMLNode, "value");
  // A missing, non-numeric, zero or negative line becomes 0, since FLine is unsigned. Example:
  // "-2" gives 0.
  int line = ToInteger(ChildText(AXMLNode, "line"));
  FLine = line > 0 ? static_cast<unsigned>(line) : 0;
  FOriginalInvoiceNumber = ChildText(AXMLNode, "originalInvoiceNumber");
}

// Gives GetPointer an object before ReadXML runs; ReadXML replaces it with the result of
// ReadChild, which is null when the answer has no pointer element.
TNOIBusinessValidationResultType::TNOIBusinessValidationResultType()
    : FPointer(std::make_shared<TNOIPointerType>()) {}

void TNOIBusinessValidationResultType::ReadXML(TXMLNode AXMLNode) {
  TNOIXMLReader::ReadXML(AXMLNode);
  FValidationResultCode = TNOI::NOIBusinessResultCodeType(ChildText(AXMLNode, "validationResultCode"));
  FValidationErrorCode = ChildText(AXMLNode, "validationErrorCode");
  FMessage = ChildText(AXMLNode, "message");
  FPointer = ReadChild<TNOIPointerType>(AXMLNode, "pointer");
}

void TNOIBusinessValidationResultTypeList::ReadXML(TXMLNode AXMLNode) {
  ReadItems<TNOIBusinessValidationResultType>(AXMLNode, "businessValidationMessages");
}

void TNOIProcessingResultType::ReadXML(TXMLNode AXMLNode) {
  TNOIXMLReader::ReadXML(AXMLNode);
  FIndex = ToInteger(ChildText(AXMLNode, "index"));
  FBatchIndex = ToInteger(ChildText(AXMLNode, "batchIndex"));
  FInvoiceStatus = TNOI::NOIInvoiceStatusType(ChildText(AXMLNode, "invoiceStatus"));
  // An absent element gives empty text, which ToBoolean refuses, so this element is in effect
  // required and its absence raises EConvertError.
  FCompressedContentIndicator = ToBoolean(ChildText(AXMLNode, "compressedContentIndicator"));
  FOriginalRequest = ChildText(AXMLNode, "originalRequest");
  FTechnicalValidationMessages =
      ReadUnwrappedList<TNOITechnicalValidationResultTypeList>(AXMLNode, "technicalValidationMessages");
  FBusinessValidationMessages =
      ReadUnwrappedList<TNOIBusinessValidationResultTypeList>(AXMLNode, "businessValidationMessages");
}

void TNOIProcessingResultTypeList::ReadXML(TXMLNode AXMLNode) {
  ReadItems<TNOIProcessingResultType>(AXMLNode, "processingResult");
}

void TNOIAnnulmentDataType::ReadXML(TXMLNode AXMLNode) {
  TNOIXMLReader::ReadXML(AXMLNode);
  FAnnulmentVerificationStatus =
      TNOI::NOIAnnulmentVerificationStatusType(ChildText(AXMLNode, "annulmentVerificationStatus"));
  FAnnulmentDecisionDate = ToDateTime(ChildText(AXMLNode, "annulmentDecisionDate"));
  FAnnulmentDecisionUser = ChildText(AXMLNode, "annulmentDecisionUser");
}

void TNOIProcessingResultListType::ReadXML(TXMLNode AXMLNode) {
  TNOIXMLReader::ReadXML(AXMLNode);
  // The processing results are read straight from this element, so the field is null when it has
  // none.
  FProcessingResult = ReadUnwrappedList<TNOIProcessingResultTypeList>(AXMLNode, "processingResult");
  FOriginalRequestVersion = ChildText(AXMLNode, "originalRequestVersion");
  FAnnulmentData = ReadChild<TNOIAnnulmentDataType>(AXMLNode, "annulmentData");
}

void TNOIAuditDataType::ReadXML(TXMLNode AXMLNode) {
  TNOIXMLReader::ReadXML(AXMLNode);
  // insdate is required, and its empty text would still pass as the no-date value.
  FInsdate = ToDateTime(ChildText(AXMLNode, "insdate", true));
  FInsCusUser = ChildText(AXMLNode, "insCusUser", true);
  FSource = ChildText(AXMLNode, "source", true);
  FTransactionId = ChildText(AXMLNode, "transactionId");
  // -1 marks an index or batch index that is absent or not a whole number.
  FIndex = ToInteger(ChildText(AXMLNode, "index"), -1);
  FBatchIndex = ToInteger(ChildText(AXMLNode, "batchIndex"), -1);
  FOriginalRequestVersion = ChildText(AXMLNode, "originalRequestVersion", true);
}

void TNOIInvoiceDataResultType::ReadXML(TXMLNode AXMLNode) {
  TNOIXMLReader::ReadXML(AXMLNode);
  FInvoiceData = ChildText(AXMLNode, "invoiceData", true);
  FAuditData = ReadChild<TNOIAuditDataType>(AXMLNode, "auditData");
  // Required: a missing element raises the missing-node error, an empty or malformed one raises
  // EConvertError.
  FCompressedContentIndicator = ToBoolean(ChildText(AXMLNode, "compressedContentIndicator", true));
  FElectorincInvoiceHash = ChildText(AXMLNode, "electronicInvoiceHash");
}

void TNOITransactionResponseType::ReadXML(TXMLNode AXMLNode) {
  TNOIBasicResponseType::ReadXML(AXMLNode);
  FTransactionId = ChildText(AXMLNode, "transactionId");
}

void TNOIInvoiceDigestType::ReadXML(TXMLNode AXMLNode) {
  TNOIXMLReader::ReadXML(AXMLNode);
  std::string text;
  FInvoiceNumber = ChildText(AXMLNode, "invoiceNumber");
  // Optional values go through GetChildText so an absent element keeps the field's default from
  // the class instead of becoming 0 or empty.
  if (GetChildText(AXMLNode, "batchIndex", text)) FBatchIndex = ToInteger(text);
  FInvoiceOperation =
      TableIndex<TInvoiceOperation>(InvoiceOperationTexts, ChildText(AXMLNode, "invoiceOperation"));
  FInvoiceCategory =
      TableIndex<TInvoiceCategory>(InvoiceCategoryTexts, ChildText(AXMLNode, "invoiceCategory"));
  FInvoiceIssueDate = ToDateTime(ChildText(AXMLNode, "invoiceIssueDate", true));
  FSupplierTaxNumber = ChildText(AXMLNode, "supplierTaxNumber");
  if (GetChildText(AXMLNode, "supplierGroupMemberTaxNumber", text)) FSupplierGroupMemberTaxNumber = text;
  FSupplierName = ChildText(AXMLNode, "supplierName");
  FCustomerTaxNumber = ChildText(AXMLNode, "customerTaxNumber");
  FCustomerGroupMemberTaxNumber = ChildText(AXMLNode, "customerGroupMemberTaxNumber");
  FCustomerName = ChildText(AXMLNode, "customerName");
  // The invalid flag is cleared only when the answer carries a payment method, so pmCash from an
  // answer without one stays marked invalid.
  if (GetChildText(AXMLNode, "paymentMethod", text)) {
    FPaymentMethod = TableIndex<TPaymentMethod>(PaymentMethodTexts, text);
    FPaymentMethodInvalid = false;
  }
  if (GetChildText(AXMLNode, "paymentDate", text)) FPaymentDate = ToDateTime(text);
  if (GetChildText(AXMLNode, "invoiceAppearance", text))
    FInvoiceAppearance = TableIndex<TInvoiceAppearance>(InvoiceAppearanceTexts, text);
  FSource = ChildText(AXMLNode, "source");
  if (GetChildText(AXMLNode, "invoiceDeliveryDate", text)) FInvoiceDeliveryDate = ToDateTime(text);
  if (GetChildText(AXMLNode, "currency", text)) FCurrency = text;
  if (GetChildText(AXMLNode, "invoiceNetAmount", text)) FInvoiceNetAmount = ToAmount(text);
  // Without an explicit HUF amount, a HUF invoice reuses its own amount; currency and net amount
  // are read first so this works. Example: no currency element and invoiceNetAmount 1000 give a
  // HUF net amount of 1000, while currency EUR leaves it at the default.
  if (GetChildText(AXMLNode, "invoiceNetAmountHUF", text))
    FInvoiceNetAmountHUF = ToAmount(text);
  else if (FCurrency == "HUF")
    FInvoiceNetAmountHUF = FInvoiceNetAmount;
  if (GetChildText(AXMLNode, "invoiceVatAmount", text)) FInvoiceVatAmount = ToAmount(text);
  if (GetChildText(AXMLNode, "invoiceVatAmountHUF", text))
    FInvoiceVatAmountHUF = ToAmount(text);
  else if (FCurrency == "HUF")
    FInvoiceVatAmountHUF = FInvoiceVatAmount;
  FTransactionId = ChildText(AXMLNode, "transactionId");
  if (GetChildText(AXMLNode, "index", text)) FIndex = ToInteger(text);
  FOriginalInvoiceNumber = ChildText(AXMLNode, "originalInvoiceNumber");
  if (GetChildText(AXMLNode, "modificationIndex", text)) FModificationIndex = ToInteger(text);
  FInsDate = ToDateTime(ChildText(AXMLNode, "insDate", true));
}

void TNOIInvoiceDigestTypeList::ReadXML(TXMLNode AXMLNode) {
  ReadItems<TNOIInvoiceDigestType>(AXMLNode, "invoiceDigest");
}

void TNOIInvoiceDigestResultType::ReadXML(TXMLNode AXMLNode) {
  TNOIXMLReader::ReadXML(AXMLNode);
  FAvailablePage = ToInteger(ChildText(AXMLNode, "availablePage"));
  FCurrentPage = ToInteger(ChildText(AXMLNode, "currentPage"));
  FInvoiceDigest = ReadUnwrappedList<TNOIInvoiceDigestTypeList>(AXMLNode, "invoiceDigest");
}

void TNOITokenExchangeResponseType::ReadXML(TXMLNode AXMLNode) {
  TNOIBasicResponseType::ReadXML(AXMLNode);
  FEncodedExchangeToken = ChildText(AXMLNode, "encodedExchangeToken", true);
  // A required token that is present but empty is left undecrypted, so the decoded token stays
  // empty; otherwise it is decrypted with the exchange password given to the constructor.
  if (!FEncodedExchangeToken.empty())
    FExchangeToken = TNOIEncryption::DecryptAES128ECB(FEncodedExchangeToken, FUserExchangePass);
  FTokenValidityFrom = ToDateTime(ChildText(AXMLNode, "tokenValidityFrom"));
  FTokenValidityTo = ToDateTime(ChildText(AXMLNode, "tokenValidityTo"));
}

void TNOIQueryTaxpayerResponseType::ReadXML(TXMLNode AXMLNode) {
  TNOIBasicResponseType::ReadXML(AXMLNode);
  std::string text;
  // The element is optional; an answer without it says nothing of the validity.
  if (GetChildText(AXMLNode, "taxpayerValidity", text)) FTaxpayerValidity = ToBoolean(text);
  FTaxpayerData = ReadChild<TNOITaxpayerDataType>(AXMLNode, "taxpayerData");
}

void TNOIQueryTransactionStatusResponseType::ReadXML(TXMLNode AXMLNode) {
  TNOIBasicResponseType::ReadXML(AXMLNode);
  // Replaces the object made by the field's initializer; after reading, the field is null when the
  // answer has no processingResults element.
  FProcessingResults = ReadChild<TNOIProcessingResultListType>(AXMLNode, "processingResults");
}

void TNOIQueryInvoiceCheckResponseType::ReadXML(TXMLNode AXMLNode) {
  TNOIBasicResponseType::ReadXML(AXMLNode);
  // As with other booleans read through ChildText, an absent element raises EConvertError.
  FInvoiceCheckResult = ToBoolean(ChildText(AXMLNode, "invoiceCheckResult"));
}

void TNOIQueryInvoiceDataResponseType::ReadXML(TXMLNode AXMLNode) {
  TNOIBasicResponseType::ReadXML(AXMLNode);
  FInvoiceDataResult = ReadChild<TNOIInvoiceDataResultType>(AXMLNode, "invoiceDataResult");
}

void TNOIQueryInvoiceDigestResponseType::ReadXML(TXMLNode AXMLNode) {
  TNOIBasicResponseType::ReadXML(AXMLNode);
  FInvoiceDigestResult = ReadChild<TNOIInvoiceDigestResultType>(AXMLNode, "invoiceDigestResult");
  // The digest result is required, unlike the results of the other query answers.
  if (!FInvoiceDigestResult) RaiseMissing("invoiceDigestResult");
}
