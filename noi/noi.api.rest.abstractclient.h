#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "noi.api.intf.h"
#include "noi.api.invoice.simpletypes.h"
#include "noi.core.xml.h"
#include "platform.rtl.exceptions.h"
#include "platform.types.datetime.h"

class TNOIInvoice;

TLY_DECLARE_EXCEPTION(ENOIRestException, platform::rtl::Exception);
TLY_DECLARE_EXCEPTION(ENOIRestHttpException, ENOIRestException);

enum TNOIRestLogType : int { ltInvoiceXML, ltRequest, ltResponse };
using TNOIRestClientLogEvent =
    std::function<void(void* Sender, TNOIRestLogType ALogType, const std::string& ALogMessage)>;

enum TNOIQueryInvoiceDigestOperationType : int { optInsertDate, optIssueDate };

inline constexpr std::string_view NOIApiNamespace = "http://schemas.nav.gov.hu/OSA/3.0/api";
inline constexpr std::string_view NOICommonNamespace = "http://schemas.nav.gov.hu/NTCA/1.0/common";

// The request numbers of the whole process: every client draws from it, so no two requests
// of one run share a number. Seeded once from a random value below one million.
int64_t NOINextRequestNumber();

// A time value in one of the request patterns: 0 "yyyy-mm-dd" as given, 1 the UTC time stamp with
// "Z", 2 the UTC digits without separators; 0 stands for the current time.
std::string NOIFormatRequestTime(platform::types::TDateTime AValue, int APattern);
// Patterns 1 and 2 of a time that is UTC already.
std::string NOIFormatRequestTimeUTC(platform::types::TDateTime AUTC, int APattern);

// The request or answer text with every secret element blanked (the password hash, the request
// signature, the exchange token in clear and encoded), as it may be logged.
std::string NOIMaskSecrets(std::string_view AText);

// The client of the online invoice interface: the request header, the user block and its
// signature, one method per operation and the reading of the answer.
class TNOIAbstractRestClient {
public:
  // AStartingRequestID below 0 numbers the requests from the process-wide counter; a value of 0 or
  // above numbers this client's requests from that value on.
  TNOIAbstractRestClient(TXMLDocumentOwner* AOwner, int AStartingRequestID);
  virtual ~TNOIAbstractRestClient() = default;
  TNOIAbstractRestClient(const TNOIAbstractRestClient&) = delete;
  TNOIAbstractRestClient& operator=(const TNOIAbstractRestClient&) = delete;

  TXMLDocumentOwner* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& AValue) { FName = AValue; }
  virtual std::string ClassName() const { return "TNOIAbstractRestClient"; }

  const std::string& BaseURL() const { return FBaseURL; }
  void SetBaseURL(const std::string& AValue);
  int LastResponseCode() const { return FLastResponseCode.load(); }
  int64_t RequestID() const { return FRequestID; }
  int ReadTimeout() const { return GetReadTimeout(); }
  void SetReadTimeout(int AValue) { DoSetReadTimeout(AValue); }
  std::string RequestVersion() const { return GetRequestVersion(); }
  std::string HeaderVersion() const { return GetHeaderVersion(); }
  const std::string& UserName() const { return FUserName; }
  void SetUserName(const std::string& AValue) { FUserName = AValue; }
  const std::string& UserPassword() const { return FUserPassword; }
  void SetUserPassword(const std::string& AValue) { FUserPassword = AValue; }
  const std::string& UserTAXNumber() const { return FUserTAXNumber; }
  void SetUserTAXNumber(const std::string& AValue) { FUserTAXNumber = AValue; }
  const std::string& UserSignKey() const { return FUserSignKey; }
  void SetUserSignKey(const std::string& AValue) { FUserSignKey = AValue; }
  const std::string& UserExchangeKey() const { return FUserExchangeKey; }
  void SetUserExchangeKey(const std::string& AValue) { FUserExchangeKey = AValue; }
  const TNOIRestClientLogEvent& OnLog() const { return FOnLog; }
  void SetOnLog(TNOIRestClientLogEvent AValue) { FOnLog = std::move(AValue); }

  // Each returns the operation's answer or an error object (never nil).
  TNOIIntf<INOIInterface> QueryInvoiceDigest(TNOIQueryInvoiceDigestOperationType AOperation,
                                             platform::types::TDateTime AFromDate,
                                             platform::types::TDateTime AToDate,
                                             TInvoiceDirection AInvoiceDirection, int APageNumber);
  TNOIIntf<INOIInterface> QueryInvoiceData(const std::string& AInvoiceNumber, int ABatchIndex,
                                           TInvoiceDirection AInvoiceDirection,
                                           const std::string& ASupplierTaxNumber);
  TNOIIntf<INOIInterface> TokenExchange();
  TNOIIntf<INOIInterface> QueryTaxPayer(const std::string& ATaxNumber);
  TNOIIntf<INOIInterface> QueryInvoiceCheck(const std::string& AInvoiceNumber,
                                            TInvoiceDirection AInvoiceDirection,
                                            const std::string& ASupplierTaxNumber);
  TNOIIntf<INOIInterface> QueryTransactionStatus(const std::string& ATransactionID,
                                                 bool AReturnOriginalRequest);
  TNOIIntf<INOIInterface> ManageInvoice(const std::string& AInvoiceData, TInvoiceOperation AInvoiceOperation);
  // Submits the invoice as its invoice data with its own operation.
  TNOIIntf<INOIInterface> ManageInvoice(TNOIInvoice& AInvoice);

  virtual void CancelOperation() {}

protected:
  // Each builder fills the document, sends it and leaves the error object in AError (nil: success).
  virtual void BuildQueryTaxpayerRequest(TXMLDocument* AXMLDoc, const std::string& ATaxNumber,
                                         TNOIIntf<INOIInterface>& AError) = 0;
  virtual void BuildQueryTransactionStatusRequest(TXMLDocument* AXMLDoc, const std::string& ATransactionID,
                                                  bool AReturnOriginalRequest,
                                                  TNOIIntf<INOIInterface>& AError) = 0;
  virtual void BuildTokenExchangeRequest(TXMLDocument* AXMLDoc, TNOIIntf<INOIInterface>& AError) = 0;
  virtual void BuildQueryInvoiceCheckRequest(TXMLDocument* AXMLDoc, const std::string& AInvoiceNumber,
                                             TInvoiceDirection AInvoiceDirection,
                                             const std::string& ASupplierTaxNumber,
                                             TNOIIntf<INOIInterface>& AError) = 0;
  virtual void BuildQueryInvoiceDataRequest(TXMLDocument* AXMLDoc, const std::string& AInvoiceNumber,
                                            int ABatchIndex, TInvoiceDirection AInvoiceDirection,
                                            const std::string& ASupplierTaxNumber,
                                            TNOIIntf<INOIInterface>& AError) = 0;
  virtual void BuildManageInvoiceRequest(TXMLDocument* AXMLDoc, const std::string& AInvoiceData,
                                         TInvoiceOperation AInvoiceOperation,
                                         TNOIIntf<INOIInterface>& AError) = 0;
  virtual void BuildQueryInvoiceDigestRequest(TXMLDocument* AXMLDoc,
                                              TNOIQueryInvoiceDigestOperationType AOperation,
                                              platform::types::TDateTime AFromDate,
                                              platform::types::TDateTime AToDate,
                                              TInvoiceDirection AInvoiceDirection, int APageNumber,
                                              TNOIIntf<INOIInterface>& AError) = 0;
  virtual int GetReadTimeout() const = 0;
  virtual void DoSetReadTimeout(int AValue) = 0;
  // Posts the text to BaseURL/AOperation; the status code and the answer body come back.
  virtual int SendRequest(const std::string& AOperation, const std::string& ARequestText,
                          std::string& AResponse) = 0;
  virtual std::string GetRequestVersion() const = 0;
  virtual std::string GetHeaderVersion() const = 0;
  virtual void WriteCommonHeader(TXMLDocument* AXMLDoc, TXMLNode ARoot);

  // For a SendRequest that raises on a status: the status that arrived stays readable.
  void SetLastResponseCode(int AValue) { FLastResponseCode = AValue; }
  void CheckProperty(const std::string& AValue, std::string_view APropertyName) const;
  std::string NewRequestId(platform::types::TDateTime AUTC);
  // The request signature over the id and time of the header written last, with AOver appended.
  std::string RequestSignature(std::string_view AOver = {}) const;
  void Log(TNOIRestLogType ALogType, const std::string& AMessage);
  // Posts the document's text and loads the answer into the document.
  void Execute(TXMLDocument* AXMLDoc, const std::string& AOperation, const std::string& ARequestText);
  // The error object of a status other than 200, or nil.
  TNOIIntf<INOIInterface> ReadErrorResponse(TXMLDocument* AXMLDoc);

private:
  template <typename R, typename... Args>
  TNOIIntf<INOIInterface> ReadAnswer(TXMLDocument* AXMLDoc, std::string_view AElementName,
                                     std::string_view AMissingMessage, const TNOIIntf<INOIInterface>& AError,
                                     Args&&... AArgs);

  TXMLDocumentOwner* FOwner;
  std::string FName;
  std::atomic<int> FLastResponseCode{-1};
  int64_t FRequestID = 0;
  bool FOwnCounter = false;
  std::string FBaseURL;
  TNOIRestClientLogEvent FOnLog;
  std::string FUserTAXNumber;
  std::string FUserPassword;
  std::string FUserName;
  std::string FUserSignKey;
  std::string FUserExchangeKey;
  std::string FHeaderRequestId;
  platform::types::TDateTime FHeaderTimeUTC;
};
