/*
 * Declares the readers that turn the interface's XML answers into objects, each pairing a reader
 * base with the INOI interface it implements. TNOIAbstractXMLReader holds the static lookup
 * helpers and ReadChild; TNOIXMLReader adds an empty ReadXML that concrete readers call as their
 * base; TNOICollection stores lists and fills them through ReadItems. A reader is made with
 * defaults, filled by one ReadXML call and then only read through getters that return copies. The
 * interfaces are inherited virtually, so an object reaching INOIInterface by several paths still
 * holds one copy of it.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "noi.api.intf.h"
#include "noi.core.xml.h"
#include "platform.rtl.exceptions.h"

// Readers of the answers: each is created, filled once by ReadXML and then only read.
class TNOIAbstractXMLReader : public virtual INOIInterface {
public:
  TNOIAbstractXMLReader() = default;
  // Fills the object from the element it is given; required children that are missing raise
  // exceptions.
  virtual void ReadXML(TXMLNode AXMLNode) = 0;

protected:
  // GetChildText reports with its result whether the child exists; ChildText returns only the
  // text. Both raise when ARequired is set and the child is missing.
  static bool GetChildText(TXMLNode ANode, std::string_view AName, std::string& AText,
                           bool ARequired = false);
  static std::string ChildText(TXMLNode ANode, std::string_view AName, bool ARequired = false);
  // Tests for a direct child element of that name; a null ANode gives false.
  static bool HasChild(TXMLNode ANode, std::string_view AName);

  template <typename T>
  static TNOIIntf<T> ReadChild(TXMLNode ANode, std::string_view AName, bool AUseNode = false) {
    TXMLNode child = ANode.FirstChildElement(AName);
    if (!child) return nullptr;
    auto reader = std::make_shared<T>();
    reader->ReadXML(AUseNode ? ANode : child);
    return reader;
  }
};

// The base that concrete readers call first; its ReadXML reads nothing, so calling it is harmless
// when an intermediate class has nothing to add.
class TNOIXMLReader : public TNOIAbstractXMLReader {
public:
  void ReadXML(TXMLNode) override {}
};

// The value conversions of the answers' texts.
namespace noi::read {
// Returns ADefault unless the whole text is a decimal int.
int ToInteger(std::string_view AText, int ADefault = 0);
// "true"/"false" in any case or a decimal number; anything else raises EConvertError.
bool ToBoolean(std::string_view AText);
// XML Schema date or date-time; a zone designator is turned into local time; the empty text is
// the no-date value; a malformed text raises EConvertError.
TDateTime ToDateTime(std::string_view AText);
// Parses with '.' as the decimal separator.
Currency ToAmount(std::string_view AText);
}  // namespace noi::read

template <typename T>
class TNOICollection : public TNOIXMLReader, public virtual INOIListCollection<TNOIIntf<T>> {
public:
  int Count() const override { return static_cast<int>(FItems.size()); }
  void Add(const TNOIIntf<T>& AItem) override { FItems.push_back(AItem); }
  TNOIIntf<T> GetItem(int AIndex) const override {
    if (AIndex < 0 || AIndex >= Count())
      throw platform::rtl::EArgumentOutOfRangeException(
          "Specified argument was out of the range of valid values.");
    return FItems[static_cast<std::size_t>(AIndex)];
  }

protected:
  // Reads every element child named AItemName (local name, any case) with an item reader R.
  template <typename R>
  void ReadItems(TXMLNode ANode, std::string_view AItemName);

private:
  std::vector<TNOIIntf<T>> FItems;
};

// Whether the element has a child element of that local name (any case): the unwrapped lists.
bool NOIHasItemChild(TXMLNode ANode, std::string_view AItemName);
bool NOIItemNameMatches(TXMLNode ANode, std::string_view AItemName);

template <typename T>
template <typename R>
void TNOICollection<T>::ReadItems(TXMLNode ANode, std::string_view AItemName) {
  for (TXMLNode child : ANode.ChildElements()) {
    if (!NOIItemNameMatches(child, AItemName)) continue;
    auto item = std::make_shared<R>();
    item->ReadXML(child);
    Add(item);
  }
}

class TNOIBasicHeaderType : public TNOIXMLReader, public virtual INOIBasicHeaderType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  std::string GetRequestId() const override { return FRequestId; }
  TDateTime GetTimestamp() const override { return FTimestamp; }
  std::string GetRequestVersion() const override { return FRequestVersion; }
  std::string GetHeaderVersion() const override { return FHeaderVersion; }

private:
  std::string FRequestId;
  // The no-date value until ReadXML finds a timestamp.
  TDateTime FTimestamp{platform::types::NoDateValue};
  std::string FRequestVersion;
  std::string FHeaderVersion;
};

class TNOIBasicResultType : public TNOIXMLReader, public virtual INOIBasicResultType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  TNOIFunctionCodeType GetFuncCode() const override { return FFuncCode; }
  std::string GetErrorCode() const override { return FErrorCode; }
  std::string GetMessage() const override { return FMessage; }

private:
  // fcOk stands until ReadXML reads a function code.
  TNOIFunctionCodeType FFuncCode = fcOk;
  std::string FErrorCode;
  std::string FMessage;
};

class TNOISoftwareType : public TNOIXMLReader, public virtual INOISoftwareType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  std::string GetSoftwareId() const override { return FSoftwareId; }
  std::string GetSoftwareName() const override { return FSoftwareName; }
  TNOISoftwareOperationType GetSoftwareOperation() const override { return FSoftwareOperation; }
  std::string GetSoftwareMainVersion() const override { return FSoftwareMainVersion; }
  std::string GetSoftwareDevName() const override { return FSoftwareDevName; }
  std::string GetSoftwareDevContact() const override { return FSoftwareDevContact; }
  std::string GetSoftwareDevCountryCode() const override { return FSoftwareDevCountryCode; }
  std::string GetSoftwareDevTaxNumber() const override { return FSoftwareDevTaxNumber; }

private:
  std::string FSoftwareId, FSoftwareName;
  TNOISoftwareOperationType FSoftwareOperation = soLocal;
  std::string FSoftwareMainVersion, FSoftwareDevName, FSoftwareDevContact, FSoftwareDevCountryCode,
      FSoftwareDevTaxNumber;
};

// Shared base of the full answers: the subclasses call its ReadXML first, so every answer reads
// header, result and software before its own fields.
class TNOIBasicResponseType : public TNOIXMLReader, public virtual INOIBasicResponseType {
public:
  // The header and the result are required: an answer without them is no answer.
  void ReadXML(TXMLNode AXMLNode) override;
  TNOIIntf<INOIBasicHeaderType> GetHeader() const override { return FHeader; }
  TNOIIntf<INOIBasicResultType> GetResult() const override { return FResult; }
  TNOIIntf<INOISoftwareType> GetSoftware() const override { return FSoftware; }

private:
  TNOIIntf<INOIBasicHeaderType> FHeader;
  TNOIIntf<INOIBasicResultType> FResult;
  TNOIIntf<INOISoftwareType> FSoftware;
};

class TNOITechnicalValidationResultType : public TNOIXMLReader,
                                          public virtual INOITechnicalValidationResultType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  TNOITechnicalResultCodeType GetValidationResultCode() const override { return FValidationResultCode; }
  std::string GetValidationErrorCode() const override { return FValidationErrorCode; }
  std::string GetMessage() const override { return FMessage; }

private:
  std::string FMessage;
  std::string FValidationErrorCode;
  // trCritical until ReadXML reads a result code.
  TNOITechnicalResultCodeType FValidationResultCode = trCritical;
};

class TNOITechnicalValidationResultTypeList : public TNOICollection<INOITechnicalValidationResultType>,
                                              public virtual INOITechnicalValidationResultTypeList {
public:
  void ReadXML(TXMLNode AXMLNode) override;
};

class TNOIGeneralErrorResponseType : public TNOIBasicResponseType,
                                     public virtual INOIGeneralErrorResponseType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  TNOIIntf<INOITechnicalValidationResultTypeList> GetTechnicalValidationMessages() const override {
    return FTechnicalValidationMessages;
  }

private:
  TNOIIntf<INOITechnicalValidationResultTypeList> FTechnicalValidationMessages;
};

// Adds nothing to the error response reader; it only joins it with the INOIGeneralErrorResponse
// interface.
class TNOIGeneralErrorResponse : public TNOIGeneralErrorResponseType,
                                 public virtual INOIGeneralErrorResponse {};

// Reads like a basic result: function code, error code and message.
class TNOIGeneralExceptionResponse : public TNOIBasicResultType,
                                     public virtual INOIGeneralExceptionResponse {};

// Not an XML reader: its two values are set through the setters.
class TNOIBasicExceptionType : public virtual INOIBasicExceptionType {
public:
  std::string GetExceptionClassName() const override { return FExceptionClassName; }
  std::string GetMessage() const override { return FMessage; }
  void SetExceptionClassName(const std::string& AValue) override { FExceptionClassName = AValue; }
  void SetMessage(const std::string& AValue) override { FMessage = AValue; }

private:
  std::string FExceptionClassName;
  std::string FMessage;
};

class TNOIException : public TNOIBasicExceptionType, public virtual INOIException {};

class TNOIDetailedAddressType_data : public TNOIXMLReader, public virtual INOIDetailedAddressType_data {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  std::string GetCountryCode() const override { return FCountryCode; }
  std::string GetRegion() const override { return FRegion; }
  std::string GetPostalCode() const override { return FPostalCode; }
  std::string GetCity() const override { return FCity; }
  std::string GetStreetName() const override { return FStreetName; }
  std::string GetPublicPlaceCategory() const override { return FPublicPlaceCategory; }
  std::string GetNumber() const override { return FNumber; }
  std::string GetBuilding() const override { return FBuilding; }
  std::string GetStaircase() const override { return FStaircase; }
  std::string GetFloor() const override { return FFloor; }
  std::string GetDoor() const override { return FDoor; }
  std::string GetLotNumber() const override { return FLotNumber; }

private:
  std::string FCountryCode, FRegion, FPostalCode, FCity, FStreetName, FPublicPlaceCategory, FNumber,
      FBuilding, FStaircase, FFloor, FDoor, FLotNumber;
};

class TNOITaxpayerAddressItemType : public TNOIXMLReader, public virtual INOITaxpayerAddressItemType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  TTaxPayerAddressKind GetTaxpayerAddressKind() const override { return FTaxpayerAddressKind; }
  TNOIIntf<INOIDetailedAddressType_data> GetTaxpayerAddress() const override { return FTaxpayerAddress; }

private:
  // takHQ until ReadXML reads an address type.
  TTaxPayerAddressKind FTaxpayerAddressKind = takHQ;
  TNOIIntf<INOIDetailedAddressType_data> FTaxpayerAddress;
};

class TNOITaxpayerAddressListType : public TNOICollection<INOITaxpayerAddressItemType>,
                                    public virtual INOITaxpayerAddressListType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
};

class TNOITaxpayerDataType : public TNOIXMLReader, public virtual INOITaxpayerDataType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  std::string GetTaxpayerName() const override { return FTaxpayerName; }
  std::string GetTaxpayerShortName() const override { return FTaxpayerShortName; }
  std::string GetVatGroupMembership() const override { return FVatGroupMembership; }
  TNOIIntf<INOITaxpayerAddressListType> GetAddressList() const override { return FAndressList; }
  TIncorporation GetIncorporation() const override { return FIncorporation; }

private:
  std::string FTaxpayerName;
  std::string FTaxpayerShortName;
  // icoOrganization until ReadXML reads an incorporation.
  TIncorporation FIncorporation = icoOrganization;
  std::string FVatGroupMembership;
  TNOIIntf<INOITaxpayerAddressListType> FAndressList;
};

class TNOIPointerType : public TNOIXMLReader, public virtual INOIPointerType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  std::string GetTag() const override { return FTag; }
  std::string GetValue() const override { return FValue; }
  unsigned GetLine() const override { return FLine; }
  std::string GetOriginalInvoiceNumber() const override { return FOriginalInvoiceNumber; }

private:
  std::string FTag;
  std::string FValue;
  // 0 when the line is absent, non-numeric or not positive.
  unsigned FLine = 0;
  std::string FOriginalInvoiceNumber;
};

class TNOIBusinessValidationResultType : public TNOIXMLReader,
                                         public virtual INOIBusinessValidationResultType {
public:
  TNOIBusinessValidationResultType();
  void ReadXML(TXMLNode AXMLNode) override;
  TNOIBusinessResultCodeType GetValidationResultCode() const override { return FValidationResultCode; }
  std::string GetValidationErrorCode() const override { return FValidationErrorCode; }
  std::string GetMessage() const override { return FMessage; }
  TNOIIntf<INOIPointerType> GetPointer() const override { return FPointer; }

private:
  // brError until ReadXML reads a result code.
  TNOIBusinessResultCodeType FValidationResultCode = brError;
  std::string FValidationErrorCode;
  std::string FMessage;
  // Set by the constructor to an empty pointer object and replaced by ReadXML, null when the
  // answer has none.
  TNOIIntf<INOIPointerType> FPointer;
};

class TNOIBusinessValidationResultTypeList : public TNOICollection<INOIBusinessValidationResultType>,
                                             public virtual INOIBusinessValidationResultTypeList {
public:
  void ReadXML(TXMLNode AXMLNode) override;
};

class TNOIProcessingResultType : public TNOIXMLReader, public virtual INOIProcessingResultType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  int GetIndex() const override { return FIndex; }
  int GetBatchIndex() const override { return FBatchIndex; }
  TNOIInvoiceStatusType GetInvoiceStatus() const override { return FInvoiceStatus; }
  bool GetCompressedContentIndicator() const override { return FCompressedContentIndicator; }
  std::string GetOriginalRequest() const override { return FOriginalRequest; }
  TNOIIntf<INOITechnicalValidationResultTypeList> GetTechnicalValidationMessages() const override {
    return FTechnicalValidationMessages;
  }
  TNOIIntf<INOIBusinessValidationResultTypeList> GetBusinessValidationMessages() const override {
    return FBusinessValidationMessages;
  }

private:
  int FIndex = 0;
  int FBatchIndex = 0;
  TNOIInvoiceStatusType FInvoiceStatus = isReceived;
  bool FCompressedContentIndicator = false;
  std::string FOriginalRequest;
  // Both lists are null, not empty, when the answer has no such messages.
  TNOIIntf<INOITechnicalValidationResultTypeList> FTechnicalValidationMessages;
  TNOIIntf<INOIBusinessValidationResultTypeList> FBusinessValidationMessages;
};

class TNOIProcessingResultTypeList : public TNOICollection<INOIProcessingResultType>,
                                     public virtual INOIProcessingResultTypeList {
public:
  void ReadXML(TXMLNode AXMLNode) override;
};

class TNOIAnnulmentDataType : public TNOIXMLReader, public virtual INOIAnnulmentDataType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  TNOIAnnulmentVerificationStatusType GetAnnulmentVerificationStatus() const override {
    return FAnnulmentVerificationStatus;
  }
  TDateTime GetAnnulmentDecisionDate() const override { return FAnnulmentDecisionDate; }
  std::string GetAnnulmentDecisionUser() const override { return FAnnulmentDecisionUser; }

private:
  // avsNotVerifiable until ReadXML reads a status.
  TNOIAnnulmentVerificationStatusType FAnnulmentVerificationStatus = avsNotVerifiable;
  TDateTime FAnnulmentDecisionDate{platform::types::NoDateValue};
  std::string FAnnulmentDecisionUser;
};

class TNOIProcessingResultListType : public TNOIXMLReader, public virtual INOIProcessingResultListType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  TNOIIntf<INOIProcessingResultTypeList> GetProcessingResult() const override { return FProcessingResult; }
  std::string GetOriginalRequestVersion() const override { return FOriginalRequestVersion; }
  TNOIIntf<INOIAnnulmentDataType> GetAnnulmentData() const override { return FAnnulmentData; }

private:
  TNOIIntf<INOIProcessingResultTypeList> FProcessingResult;
  std::string FOriginalRequestVersion;
  TNOIIntf<INOIAnnulmentDataType> FAnnulmentData;
};

class TNOIAuditDataType : public TNOIXMLReader, public virtual INOIAuditDataType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  TDateTime GetInsdate() const override { return FInsdate; }
  std::string GetInsCusUser() const override { return FInsCusUser; }
  std::string GetSource() const override { return FSource; }
  std::string GetTransactionId() const override { return FTransactionId; }
  int GetIndex() const override { return FIndex; }
  int GetBatchIndex() const override { return FBatchIndex; }
  std::string GetOriginalRequestVersion() const override { return FOriginalRequestVersion; }

private:
  TDateTime FInsdate{platform::types::NoDateValue};
  std::string FInsCusUser, FSource, FTransactionId;
  // -1 marks an index or batch index that was absent or not a whole number.
  int FIndex = -1;
  int FBatchIndex = -1;
  std::string FOriginalRequestVersion;
};

class TNOIInvoiceDataResultType : public TNOIXMLReader, public virtual INOIInvoiceDataResultType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  std::string GetInvoiceData() const override { return FInvoiceData; }
  TNOIIntf<INOIAuditDataType> GetAuditData() const override { return FAuditData; }
  bool GetCompressedContentIndicator() const override { return FCompressedContentIndicator; }
  std::string GetElectronicInvoiceHash() const override { return FElectorincInvoiceHash; }

private:
  std::string FInvoiceData;
  TNOIIntf<INOIAuditDataType> FAuditData;
  bool FCompressedContentIndicator = false;
  std::string FElectorincInvoiceHash;
};

class TNOITransactionResponseType : public TNOIBasicResponseType, public virtual INOITransactionResponseType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  std::string GetTransactionId() const override { return FTransactionId; }

private:
  std::string FTransactionId;
};

class TNOIInvoiceDigestType : public TNOIXMLReader, public virtual INOIInvoiceDigestType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  std::string GetInvoiceNumber() const override { return FInvoiceNumber; }
  int GetBatchIndex() const override { return FBatchIndex; }
  TInvoiceOperation GetInvoiceOperation() const override { return FInvoiceOperation; }
  TInvoiceCategory GetInvoiceCategory() const override { return FInvoiceCategory; }
  TDate GetInvoiceIssueDate() const override { return FInvoiceIssueDate; }
  std::string GetSupplierTaxNumber() const override { return FSupplierTaxNumber; }
  std::string GetSupplierGroupMemberTaxNumber() const override { return FSupplierGroupMemberTaxNumber; }
  std::string GetSupplierName() const override { return FSupplierName; }
  std::string GetCustomerTaxNumber() const override { return FCustomerTaxNumber; }
  std::string GetCustomerGroupMemberTaxNumber() const override { return FCustomerGroupMemberTaxNumber; }
  std::string GetCustomerName() const override { return FCustomerName; }
  TPaymentMethod GetPaymentMethod() const override { return FPaymentMethod; }
  TDate GetPaymentDate() const override { return FPaymentDate; }
  TInvoiceAppearance GetInvoiceAppearance() const override { return FInvoiceAppearance; }
  std::string GetSource() const override { return FSource; }
  TDate GetInvoiceDeliveryDate() const override { return FInvoiceDeliveryDate; }
  std::string GetCurrency() const override { return FCurrency; }
  Currency GetInvoiceNetAmount() const override { return FInvoiceNetAmount; }
  Currency GetInvoiceNetAmountHUF() const override { return FInvoiceNetAmountHUF; }
  Currency GetInvoiceVatAmount() const override { return FInvoiceVatAmount; }
  Currency GetInvoiceVatAmountHUF() const override { return FInvoiceVatAmountHUF; }
  std::string GetTransactionId() const override { return FTransactionId; }
  int GetIndex() const override { return FIndex; }
  std::string GetOriginalInvoiceNumber() const override { return FOriginalInvoiceNumber; }
  int GetModificationIndex() const override { return FModificationIndex; }
  TDateTime GetInsDate() const override { return FInsDate; }
  bool GetPaymentMethodInvalid() const override { return FPaymentMethodInvalid; }

private:
  std::string FInvoiceNumber;
  int FBatchIndex = 0;
  TInvoiceOperation FInvoiceOperation = ioCreate;
  TInvoiceCategory FInvoiceCategory = icNormal;
  TDate FInvoiceIssueDate{platform::types::NoDateValue};
  std::string FSupplierTaxNumber, FSupplierGroupMemberTaxNumber, FSupplierName;
  std::string FCustomerTaxNumber, FCustomerGroupMemberTaxNumber, FCustomerName;
  // Meaningful only when FPaymentMethodInvalid is false; otherwise it is just the default.
  TPaymentMethod FPaymentMethod = pmCash;
  TDate FPaymentDate{platform::types::NoDateValue};
  TInvoiceAppearance FInvoiceAppearance = iaPaper;
  std::string FSource;
  TDate FInvoiceDeliveryDate{platform::types::NoDateValue};
  // HUF by default, so an answer without a currency element is treated as HUF when the HUF amounts
  // are filled in.
  std::string FCurrency = "HUF";
  // Zero until read; the HUF amounts may also be copied from the plain amounts.
  Currency FInvoiceNetAmount, FInvoiceNetAmountHUF, FInvoiceVatAmount, FInvoiceVatAmountHUF;
  std::string FTransactionId;
  int FIndex = 0;
  std::string FOriginalInvoiceNumber;
  int FModificationIndex = 0;
  TDateTime FInsDate{platform::types::NoDateValue};
  // True until an answer's paymentMethod element is read.
  bool FPaymentMethodInvalid = true;
};

class TNOIInvoiceDigestTypeList : public TNOICollection<INOIInvoiceDigestType>,
                                  public virtual INOIInvoiceDigestTypeList {
public:
  void ReadXML(TXMLNode AXMLNode) override;
};

class TNOIInvoiceDigestResultType : public TNOIXMLReader, public virtual INOIInvoiceDigestResultType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  int GetCurrentPage() const override { return FCurrentPage; }
  int GetAvailablePage() const override { return FAvailablePage; }
  TNOIIntf<INOIInvoiceDigestTypeList> GetInvoiceDigest() const override { return FInvoiceDigest; }

private:
  int FAvailablePage = 0;
  int FCurrentPage = 0;
  TNOIIntf<INOIInvoiceDigestTypeList> FInvoiceDigest;
};

class TNOITokenExchangeResponseType : public TNOIBasicResponseType,
                                      public virtual INOITokenExchangeResponseType {
public:
  // The password is kept for decrypting the exchange token in ReadXML; with the default empty
  // password the decrypt call still runs whenever a token is present.
  explicit TNOITokenExchangeResponseType(std::string AUserExchangePassword = {})
      : FUserExchangePass(std::move(AUserExchangePassword)) {}
  void ReadXML(TXMLNode AXMLNode) override;
  std::string GetEncodedExchangeToken() const override { return FEncodedExchangeToken; }
  std::string GetExchangeToken() const override { return FExchangeToken; }
  TDateTime GetTokenValidityFrom() const override { return FTokenValidityFrom; }
  TDateTime GetTokenValidityTo() const override { return FTokenValidityTo; }

private:
  std::string FUserExchangePass;
  std::string FEncodedExchangeToken;
  std::string FExchangeToken;
  TDateTime FTokenValidityFrom{platform::types::NoDateValue};
  TDateTime FTokenValidityTo{platform::types::NoDateValue};
};

class TNOIQueryTaxpayerResponseType : public TNOIBasicResponseType,
                                      public virtual INOIQueryTaxpayerResponseType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  bool GetTaxpayerValidity() const override { return FTaxpayerValidity; }
  TNOIIntf<INOITaxpayerDataType> GetTaxpayerData() const override { return FTaxpayerData; }

private:
  // Stays false when the answer has no taxpayerValidity element, so false alone does not mean the
  // answer denied validity.
  bool FTaxpayerValidity = false;
  TNOIIntf<INOITaxpayerDataType> FTaxpayerData;
};

class TNOIQueryTransactionStatusResponseType : public TNOIBasicResponseType,
                                               public virtual INOIQueryTransactionStatusResponseType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  TNOIIntf<INOIProcessingResultListType> GetProcessingResults() const override { return FProcessingResults; }

private:
  // The initial object is replaced by ReadXML, which leaves the field null when the answer has no
  // processingResults element.
  TNOIIntf<INOIProcessingResultListType> FProcessingResults =
      std::make_shared<TNOIProcessingResultListType>();
};

class TNOIQueryInvoiceCheckResponseType : public TNOIBasicResponseType,
                                          public virtual INOIQueryInvoiceCheckResponseType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  bool GetInvoiceCheckResult() const override { return FInvoiceCheckResult; }

private:
  bool FInvoiceCheckResult = false;
};

class TNOIQueryInvoiceDataResponseType : public TNOIBasicResponseType,
                                         public virtual INOIQueryInvoiceDataResponseType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  TNOIIntf<INOIInvoiceDataResultType> GetInvoiceDataResult() const override { return FInvoiceDataResult; }

private:
  TNOIIntf<INOIInvoiceDataResultType> FInvoiceDataResult;
};

// Reads only the transaction answer: basic response plus transaction ID.
class TNOIManageInvoiceResponseType : public TNOITransactionResponseType,
                                      public virtual INOIManageInvoiceResponseType {};

class TNOIQueryInvoiceDigestResponseType : public TNOIBasicResponseType,
                                           public virtual INOIQueryInvoiceDigestResponseType {
public:
  void ReadXML(TXMLNode AXMLNode) override;
  TNOIIntf<INOIInvoiceDigestResultType> GetInvoiceDigestResult() const override {
    return FInvoiceDigestResult;
  }

private:
  // Never null after ReadXML returns, since a missing digest result raises.
  TNOIIntf<INOIInvoiceDigestResultType> FInvoiceDigestResult;
};
