/*
 * Declares the tax authority's answers as abstract, almost entirely read-only interfaces, plus one
 * list template, all handed around as shared pointers. Every interface derives virtually from
 * INOIInterface. An object that reaches an interface along several paths therefore holds a single
 * INOIInterface base; INOIGeneralErrorResponse, for example, reaches it through
 * INOIGeneralErrorResponseType and INOIBasicResponseType. Larger answers are built from smaller
 * ones: a response exposes its header, result and software parts as further interfaces. Repeated
 * elements come as INOIListCollection instances that hold shared pointers to their items.
 */
#pragma once

#include <memory>
#include <string>

#include "noi.api.consts.h"
#include "noi.api.invoice.simpletypes.h"
#include "platform.types.currency.h"
#include "platform.types.datetime.h"

// The answers of the tax authority as interfaces; an answer object lives as long as one of its
// interfaces is held.
class INOIInterface {
public:
  // Virtual, so an answer object can be destroyed through a pointer to any interface it
  // implements.
  virtual ~INOIInterface() = default;
};

// Every interface is held and passed as a std::shared_ptr, so copying a TNOIIntf shares the object
// instead of copying it.
template <typename T>
using TNOIIntf = std::shared_ptr<T>;

using platform::types::Currency;
using platform::types::TDate;
using platform::types::TDateTime;

// A list of T values with a count and access by int position. GetItem returns T by value, so for
// the lists below each call hands back another shared pointer to the same item, and that pointer
// keeps the item alive on its own.
template <typename T>
class INOIListCollection : public virtual INOIInterface {
public:
  virtual int Count() const = 0;
  virtual void Add(const T& AItem) = 0;
  virtual T GetItem(int AIndex) const = 0;
};

// The header part of an answer: its request id, time stamp and two version texts.
class INOIBasicHeaderType : public virtual INOIInterface {
public:
  virtual std::string GetRequestId() const = 0;
  virtual TDateTime GetTimestamp() const = 0;
  virtual std::string GetRequestVersion() const = 0;
  virtual std::string GetHeaderVersion() const = 0;
};

// The outcome part of an answer: a function code together with an error code and a message.
class INOIBasicResultType : public virtual INOIInterface {
public:
  virtual TNOIFunctionCodeType GetFuncCode() const = 0;
  virtual std::string GetErrorCode() const = 0;
  virtual std::string GetMessage() const = 0;
};

// The software part of an answer: identity, name, version and developer data as text, with the
// operation kind as a TNOISoftwareOperationType.
class INOISoftwareType : public virtual INOIInterface {
public:
  virtual std::string GetSoftwareId() const = 0;
  virtual std::string GetSoftwareName() const = 0;
  virtual TNOISoftwareOperationType GetSoftwareOperation() const = 0;
  virtual std::string GetSoftwareMainVersion() const = 0;
  virtual std::string GetSoftwareDevName() const = 0;
  virtual std::string GetSoftwareDevContact() const = 0;
  virtual std::string GetSoftwareDevCountryCode() const = 0;
  virtual std::string GetSoftwareDevTaxNumber() const = 0;
};

// The three parts shared by every response interface below that derives from this one; each typed
// response adds its own data on top.
class INOIBasicResponseType : public virtual INOIInterface {
public:
  virtual TNOIIntf<INOIBasicHeaderType> GetHeader() const = 0;
  virtual TNOIIntf<INOIBasicResultType> GetResult() const = 0;
  virtual TNOIIntf<INOISoftwareType> GetSoftware() const = 0;
};

// Technical and business findings have the same three members but different result-code enums:
// trCritical and trError here, against brError, brWarn and brInfo. The business form also adds a
// pointer to where its finding applies.
class INOITechnicalValidationResultType : public virtual INOIInterface {
public:
  virtual TNOITechnicalResultCodeType GetValidationResultCode() const = 0;
  virtual std::string GetValidationErrorCode() const = 0;
  virtual std::string GetMessage() const = 0;
};

class INOITechnicalValidationResultTypeList
    : public virtual INOIListCollection<TNOIIntf<INOITechnicalValidationResultType>> {};

// An error answer: the basic response parts plus a list of technical findings.
class INOIGeneralErrorResponseType : public virtual INOIBasicResponseType {
public:
  virtual TNOIIntf<INOITechnicalValidationResultTypeList> GetTechnicalValidationMessages() const = 0;
};

class INOIGeneralErrorResponse : public virtual INOIGeneralErrorResponseType {};

// Derives from the result type alone, not from INOIBasicResponseType. An exception answer
// therefore offers a function code, an error code and a message, but no header or software part.
class INOIGeneralExceptionResponse : public virtual INOIBasicResultType {};

// The only interface here with setters, so its class name and message can be changed after the
// object is made.
class INOIBasicExceptionType : public virtual INOIInterface {
public:
  virtual std::string GetExceptionClassName() const = 0;
  virtual std::string GetMessage() const = 0;
  virtual void SetExceptionClassName(const std::string& AValue) = 0;
  virtual void SetMessage(const std::string& AValue) = 0;
};

class INOIException : public virtual INOIBasicExceptionType {};

// A structured address split into twelve text parts, from country code to lot number.
class INOIDetailedAddressType_data : public virtual INOIInterface {
public:
  virtual std::string GetCountryCode() const = 0;
  virtual std::string GetRegion() const = 0;
  virtual std::string GetPostalCode() const = 0;
  virtual std::string GetCity() const = 0;
  virtual std::string GetStreetName() const = 0;
  virtual std::string GetPublicPlaceCategory() const = 0;
  virtual std::string GetNumber() const = 0;
  virtual std::string GetBuilding() const = 0;
  virtual std::string GetStaircase() const = 0;
  virtual std::string GetFloor() const = 0;
  virtual std::string GetDoor() const = 0;
  virtual std::string GetLotNumber() const = 0;
};

// Pairs an address with its kind; a taxpayer's addresses come as a list of these through
// INOITaxpayerDataType.
class INOITaxpayerAddressItemType : public virtual INOIInterface {
public:
  virtual TTaxPayerAddressKind GetTaxpayerAddressKind() const = 0;
  virtual TNOIIntf<INOIDetailedAddressType_data> GetTaxpayerAddress() const = 0;
};

class INOITaxpayerAddressListType : public virtual INOIListCollection<TNOIIntf<INOITaxpayerAddressItemType>> {
};

class INOITaxpayerDataType : public virtual INOIInterface {
public:
  virtual std::string GetTaxpayerName() const = 0;
  virtual std::string GetTaxpayerShortName() const = 0;
  virtual std::string GetVatGroupMembership() const = 0;
  virtual TNOIIntf<INOITaxpayerAddressListType> GetAddressList() const = 0;
  virtual TIncorporation GetIncorporation() const = 0;
};

// Where a business finding points: a tag with its value, a line as an unsigned number, and an
// original invoice number.
class INOIPointerType : public virtual INOIInterface {
public:
  virtual std::string GetTag() const = 0;
  virtual std::string GetValue() const = 0;
  virtual unsigned GetLine() const = 0;
  virtual std::string GetOriginalInvoiceNumber() const = 0;
};

class INOIBusinessValidationResultType : public virtual INOIInterface {
public:
  virtual TNOIBusinessResultCodeType GetValidationResultCode() const = 0;
  virtual std::string GetValidationErrorCode() const = 0;
  virtual std::string GetMessage() const = 0;
  virtual TNOIIntf<INOIPointerType> GetPointer() const = 0;
};

class INOIBusinessValidationResultTypeList
    : public virtual INOIListCollection<TNOIIntf<INOIBusinessValidationResultType>> {};

// The result for one invoice of a transaction: index and batch index, status, compression
// indicator, the original request text, and its technical and business findings as two separate
// lists.
class INOIProcessingResultType : public virtual INOIInterface {
public:
  virtual int GetIndex() const = 0;
  virtual int GetBatchIndex() const = 0;
  virtual TNOIInvoiceStatusType GetInvoiceStatus() const = 0;
  virtual bool GetCompressedContentIndicator() const = 0;
  virtual std::string GetOriginalRequest() const = 0;
  virtual TNOIIntf<INOITechnicalValidationResultTypeList> GetTechnicalValidationMessages() const = 0;
  virtual TNOIIntf<INOIBusinessValidationResultTypeList> GetBusinessValidationMessages() const = 0;
};

class INOIProcessingResultTypeList : public virtual INOIListCollection<TNOIIntf<INOIProcessingResultType>> {};

class INOIAnnulmentDataType : public virtual INOIInterface {
public:
  virtual TNOIAnnulmentVerificationStatusType GetAnnulmentVerificationStatus() const = 0;
  virtual TDateTime GetAnnulmentDecisionDate() const = 0;
  virtual std::string GetAnnulmentDecisionUser() const = 0;
};

// Groups the per-invoice results of a transaction with the original request version and the
// annulment data.
class INOIProcessingResultListType : public virtual INOIInterface {
public:
  virtual TNOIIntf<INOIProcessingResultTypeList> GetProcessingResult() const = 0;
  virtual std::string GetOriginalRequestVersion() const = 0;
  virtual TNOIIntf<INOIAnnulmentDataType> GetAnnulmentData() const = 0;
};

class INOIAuditDataType : public virtual INOIInterface {
public:
  virtual TDateTime GetInsdate() const = 0;
  virtual std::string GetInsCusUser() const = 0;
  virtual std::string GetSource() const = 0;
  virtual std::string GetTransactionId() const = 0;
  virtual int GetIndex() const = 0;
  virtual int GetBatchIndex() const = 0;
  virtual std::string GetOriginalRequestVersion() const = 0;
};

class INOIInvoiceDataResultType : public virtual INOIInterface {
public:
  virtual std::string GetInvoiceData() const = 0;
  virtual TNOIIntf<INOIAuditDataType> GetAuditData() const = 0;
  virtual bool GetCompressedContentIndicator() const = 0;
  virtual std::string GetElectronicInvoiceHash() const = 0;
};

class INOITransactionResponseType : public virtual INOIBasicResponseType {
public:
  virtual std::string GetTransactionId() const = 0;
};

// A digest row from an invoice query. Amounts come as Currency, each both as given and in HUF.
// Dates come as TDate, except the insertion time, which is a TDateTime.
class INOIInvoiceDigestType : public virtual INOIInterface {
public:
  virtual std::string GetInvoiceNumber() const = 0;
  virtual int GetBatchIndex() const = 0;
  virtual TInvoiceOperation GetInvoiceOperation() const = 0;
  virtual TInvoiceCategory GetInvoiceCategory() const = 0;
  virtual TDate GetInvoiceIssueDate() const = 0;
  virtual std::string GetSupplierTaxNumber() const = 0;
  virtual std::string GetSupplierGroupMemberTaxNumber() const = 0;
  virtual std::string GetSupplierName() const = 0;
  virtual std::string GetCustomerTaxNumber() const = 0;
  virtual std::string GetCustomerGroupMemberTaxNumber() const = 0;
  virtual std::string GetCustomerName() const = 0;
  virtual TPaymentMethod GetPaymentMethod() const = 0;
  virtual TDate GetPaymentDate() const = 0;
  virtual TInvoiceAppearance GetInvoiceAppearance() const = 0;
  virtual std::string GetSource() const = 0;
  virtual TDate GetInvoiceDeliveryDate() const = 0;
  virtual std::string GetCurrency() const = 0;
  virtual Currency GetInvoiceNetAmount() const = 0;
  virtual Currency GetInvoiceNetAmountHUF() const = 0;
  virtual Currency GetInvoiceVatAmount() const = 0;
  virtual Currency GetInvoiceVatAmountHUF() const = 0;
  virtual std::string GetTransactionId() const = 0;
  virtual int GetIndex() const = 0;
  virtual std::string GetOriginalInvoiceNumber() const = 0;
  virtual int GetModificationIndex() const = 0;
  virtual TDateTime GetInsDate() const = 0;
  virtual bool GetPaymentMethodInvalid() const = 0;
};

class INOIInvoiceDigestTypeList : public virtual INOIListCollection<TNOIIntf<INOIInvoiceDigestType>> {};

// One page of digests: the page numbers from GetCurrentPage and GetAvailablePage, together with
// the rows.
class INOIInvoiceDigestResultType : public virtual INOIInterface {
public:
  virtual int GetCurrentPage() const = 0;
  virtual int GetAvailablePage() const = 0;
  virtual TNOIIntf<INOIInvoiceDigestTypeList> GetInvoiceDigest() const = 0;
};

// A token answer: the token both encoded and plain, and the TDateTime bounds of its validity.
class INOITokenExchangeResponseType : public virtual INOIBasicResponseType {
public:
  virtual std::string GetEncodedExchangeToken() const = 0;
  virtual std::string GetExchangeToken() const = 0;
  virtual TDateTime GetTokenValidityFrom() const = 0;
  virtual TDateTime GetTokenValidityTo() const = 0;
};

class INOIQueryTaxpayerResponseType : public virtual INOIBasicResponseType {
public:
  virtual bool GetTaxpayerValidity() const = 0;
  virtual TNOIIntf<INOITaxpayerDataType> GetTaxpayerData() const = 0;
};

class INOIQueryTransactionStatusResponseType : public virtual INOIBasicResponseType {
public:
  virtual TNOIIntf<INOIProcessingResultListType> GetProcessingResults() const = 0;
};

class INOIQueryInvoiceCheckResponseType : public virtual INOIBasicResponseType {
public:
  virtual bool GetInvoiceCheckResult() const = 0;
};

class INOIQueryInvoiceDataResponseType : public virtual INOIBasicResponseType {
public:
  virtual TNOIIntf<INOIInvoiceDataResultType> GetInvoiceDataResult() const = 0;
};

// Adds nothing of its own; the transaction id comes from INOITransactionResponseType.
class INOIManageInvoiceResponseType : public virtual INOITransactionResponseType {};

class INOIQueryInvoiceDigestResponseType : public virtual INOIBasicResponseType {
public:
  virtual TNOIIntf<INOIInvoiceDigestResultType> GetInvoiceDigestResult() const = 0;
};
