/*
 * Supplies the HTTP transport and the concrete request builders for the abstract client. Each
 * builder starts a fresh document with StartRequest, which writes the common header plus the
 * software block, then adds its own operation's nodes and calls Send. Send serialises the
 * document, posts it through SendRequest and stores the resulting error object. The HTTP client is
 * shared under FHttpLock so that CancelOperation can reach the request in flight, and it is
 * rebuilt whenever the read time-out has changed. An invoice submission first runs a token
 * exchange, then re-signs its own header over the invoice operation and data.
 */
#include "noi.api.rest.client.h"

#include <algorithm>

#include "noi.api.encryption.h"
#include "noi.api.types.h"
#include "noi.core.wiretext.h"
#include "platform.http.h"

using platform::types::TDateTime;

namespace {

// Any value other than idInBound is written as OUTBOUND.
std::string DirectionText(TInvoiceDirection ADirection) {
  return std::string(ADirection == idInBound ? "INBOUND" : "OUTBOUND");
}

std::shared_ptr<platform::http::Client> NewHttp(std::chrono::milliseconds AReadTimeout) {
  using namespace std::chrono_literals;
  platform::http::ClientOptions options;
  options.ReadTimeout = AReadTimeout;
  // A silent peer costs no more than the read time-out (within sane bounds), not the
  // transport's default.
  options.ConnectTimeout = std::clamp<std::chrono::milliseconds>(AReadTimeout, 1s, options.ConnectTimeout);
  // Every answer is an XML document, which the parser refuses beyond its limit anyway.
  options.MaxBodySize = static_cast<int64_t>(platform::xml::ParseOptions().MaxSize);
  return std::make_shared<platform::http::Client>(options);
}

}  // namespace

TNOIRestClient::TNOIRestClient(TXMLDocumentOwner* AOwner, int AStartingRequestID)
    : TNOIAbstractRestClient(AOwner, AStartingRequestID) {
  // Built once here; HttpForRequest replaces this client whenever the time-out changes.
  FHttp = NewHttp(std::chrono::milliseconds(FReadTimeout.load()));
}

TNOIRestClient::~TNOIRestClient() = default;

// Only stores the value. The next request rebuilds the HTTP client, so a request already in flight
// keeps its old time-out.
void TNOIRestClient::DoSetReadTimeout(int AValue) {
  FReadTimeout = AValue;
}

// The time-out is read before locking, and under the lock a changed value replaces FHttp with a
// new client. The caller holds its own shared_ptr, so a replaced client stays alive until that
// caller's request ends.
std::shared_ptr<platform::http::Client> TNOIRestClient::HttpForRequest() {
  const std::chrono::milliseconds readTimeout(FReadTimeout.load());
  std::lock_guard lock(FHttpLock);
  if (FHttp->Options().ReadTimeout != readTimeout) FHttp = NewHttp(readTimeout);
  // A cancel ends only the request it met; the next one starts afresh.
  FHttp->ResetCancel();
  return FHttp;
}

// Locking means the cancel reaches the client currently stored. A cancel that arrives between
// requests is cleared by the next HttpForRequest.
void TNOIRestClient::CancelOperation() {
  std::lock_guard lock(FHttpLock);
  if (FHttp) FHttp->Cancel();
}

// Posts the text with XML content headers to the base URL, joined to the operation by a single
// slash.
int TNOIRestClient::SendRequest(const std::string& AOperation, const std::string& ARequestText,
                                std::string& AResponse) {
  platform::http::Request request;
  request.Method = "POST";
  request.Url = BaseURL() + "/" + AOperation;
  request.RequestHeaders = {
      {"Content-Type", "application/xml"}, {"Accept", "application/xml"}, {"Accept-Charset", "UTF-8"}};
  request.Body = ARequestText;
  platform::http::Response response;
  try {
    response = HttpForRequest()->Perform(request);
  } catch (const platform::http::EHttpError& E) {
    if (E.Kind() == platform::http::FailureKind::ConnectionReset)
      throw platform::http::EHttpError(E.Kind(),
                                       "A NAV eluitasította (bontotta) a kapcsolatot (socket error 10054)");
    throw;
  }
  // Body and status are stored before the checks, so a 504 or 404 still leaves LastResponseCode
  // readable. A 504 is raised as a time-out failure and a 404 as ENOIRestHttpException carrying
  // the body. Every other status, error codes included, is returned for ReadErrorResponse to
  // inspect.
  AResponse = response.Body;
  const int status = static_cast<int>(response.Status);
  SetLastResponseCode(status);
  if (status == 504)
    throw platform::http::EHttpError(platform::http::FailureKind::Timeout, "504 Gateway timeout Error");
  if (status == 404) throw ENOIRestHttpException(response.Body);
  return status;
}

// The base header runs first and takes the request id; only then are the six required software
// fields checked, so an empty one throws after an id is used. The country code and developer tax
// number are written only when they are set.
void TNOIRestClient::WriteCommonHeader(TXMLDocument* AXMLDoc, TXMLNode ARoot) {
  TNOIAbstractRestClient::WriteCommonHeader(AXMLDoc, ARoot);
  const std::string operation = TNOI::NOISoftwareOperationTypeToStr(FSoftwareOperation);
  CheckProperty(FSoftwareId, "softwareId");
  CheckProperty(FSoftwareName, "softwareName");
  CheckProperty(operation, "softwareOperation");
  CheckProperty(FSoftwareMainVersion, "softwareMainVersion");
  CheckProperty(FSoftwareDevName, "softwareDevName");
  CheckProperty(FSoftwareDevContact, "softwareDevContact");
  AddApiNode(AXMLDoc, ARoot, "software/softwareId", FSoftwareId);
  AddApiNode(AXMLDoc, ARoot, "software/softwareName", FSoftwareName);
  AddApiNode(AXMLDoc, ARoot, "software/softwareOperation", operation);
  AddApiNode(AXMLDoc, ARoot, "software/softwareMainVersion", FSoftwareMainVersion);
  AddApiNode(AXMLDoc, ARoot, "software/softwareDevName", FSoftwareDevName);
  AddApiNode(AXMLDoc, ARoot, "software/softwareDevContact", FSoftwareDevContact);
  if (!FSoftwareDevCountryCode.empty())
    AddApiNode(AXMLDoc, ARoot, "software/softwareDevCountryCode", FSoftwareDevCountryCode);
  if (!FSoftwareDevTaxNumber.empty())
    AddApiNode(AXMLDoc, ARoot, "software/softwareDevTaxNumber", FSoftwareDevTaxNumber);
}

void TNOIRestClient::AddApiNode(TXMLDocument* AXMLDoc, TXMLNode ARoot, std::string_view APath,
                                std::string_view AValue) {
  TNOIXML::AddNode(AXMLDoc, ARoot, APath, AValue, NOIApiNamespace, true);
}

// Clears the document so that each builder starts from empty, adds the XML header and a root in
// the api namespace, then writes the full header. Builders call it before adding their own nodes.
TXMLNode TNOIRestClient::StartRequest(TXMLDocument* AXMLDoc, std::string_view ARootName) {
  TNOIXML::CheckXMLDocument(AXMLDoc);
  TNOIXML::ClearXMLDocument(AXMLDoc);
  TNOIXML::AddXMLHeader(AXMLDoc);
  TXMLNode root = AXMLDoc->Document().AsNode().AppendElement(ARootName, NOIApiNamespace);
  WriteCommonHeader(AXMLDoc, root);
  return root;
}

// Serialises the request, posts it, and sets AError from the answer now held by the same document,
// leaving nil on status 200.
void TNOIRestClient::Send(TXMLDocument* AXMLDoc, const std::string& AOperation,
                          TNOIIntf<INOIInterface>& AError) {
  const std::string text = AXMLDoc->Document().Serialize(true);
  Execute(AXMLDoc, AOperation, text);
  AError = ReadErrorResponse(AXMLDoc);
}

void TNOIRestClient::BuildQueryInvoiceDigestRequest(TXMLDocument* AXMLDoc,
                                                    TNOIQueryInvoiceDigestOperationType AOperation,
                                                    TDateTime AFromDate, TDateTime AToDate,
                                                    TInvoiceDirection AInvoiceDirection, int APageNumber,
                                                    TNOIIntf<INOIInterface>& AError) {
  TXMLNode root = StartRequest(AXMLDoc, "QueryInvoiceDigestRequest");
  AddApiNode(AXMLDoc, root, "page", std::to_string(APageNumber));
  AddApiNode(AXMLDoc, root, "invoiceDirection", DirectionText(AInvoiceDirection));
  const std::string params = "invoiceQueryParams/mandatoryQueryParams/";
  // Issue dates go as local calendar dates in pattern 0; any other operation sends insert times as
  // UTC stamps in pattern 1.
  if (AOperation == optIssueDate) {
    AddApiNode(AXMLDoc, root, params + "invoiceIssueDate/dateFrom", NOIFormatRequestTime(AFromDate, 0));
    AddApiNode(AXMLDoc, root, params + "invoiceIssueDate/dateTo", NOIFormatRequestTime(AToDate, 0));
  } else {
    // The bounds are local times; the wire form is UTC.
    AddApiNode(AXMLDoc, root, params + "insDate/dateTimeFrom", NOIFormatRequestTime(AFromDate, 1));
    AddApiNode(AXMLDoc, root, params + "insDate/dateTimeTo", NOIFormatRequestTime(AToDate, 1));
  }
  Send(AXMLDoc, "queryInvoiceDigest", AError);
}

void TNOIRestClient::BuildQueryInvoiceDataRequest(TXMLDocument* AXMLDoc, const std::string& AInvoiceNumber,
                                                  int ABatchIndex, TInvoiceDirection AInvoiceDirection,
                                                  const std::string& ASupplierTaxNumber,
                                                  TNOIIntf<INOIInterface>& AError) {
  TXMLNode root = StartRequest(AXMLDoc, "QueryInvoiceDataRequest");
  AddApiNode(AXMLDoc, root, "invoiceNumberQuery/invoiceNumber", AInvoiceNumber);
  AddApiNode(AXMLDoc, root, "invoiceNumberQuery/invoiceDirection", DirectionText(AInvoiceDirection));
  // A batch index of 0 or less is left out. The supplier tax number is sent only on inbound
  // queries that supply one.
  if (ABatchIndex > 0)
    AddApiNode(AXMLDoc, root, "invoiceNumberQuery/batchIndex", std::to_string(ABatchIndex));
  if (AInvoiceDirection == idInBound && !ASupplierTaxNumber.empty())
    AddApiNode(AXMLDoc, root, "invoiceNumberQuery/supplierTaxNumber", ASupplierTaxNumber);
  Send(AXMLDoc, "queryInvoiceData", AError);
}

void TNOIRestClient::BuildTokenExchangeRequest(TXMLDocument* AXMLDoc, TNOIIntf<INOIInterface>& AError) {
  StartRequest(AXMLDoc, "TokenExchangeRequest");
  Send(AXMLDoc, "tokenExchange", AError);
}

void TNOIRestClient::BuildQueryTaxpayerRequest(TXMLDocument* AXMLDoc, const std::string& ATaxNumber,
                                               TNOIIntf<INOIInterface>& AError) {
  TXMLNode root = StartRequest(AXMLDoc, "QueryTaxpayerRequest");
  // Only the first eight characters are sent, so 12345678-1-23 becomes 12345678; shorter input is
  // sent as it is.
  AddApiNode(AXMLDoc, root, "taxNumber", ATaxNumber.substr(0, 8));
  Send(AXMLDoc, "queryTaxpayer", AError);
}

void TNOIRestClient::BuildQueryInvoiceCheckRequest(TXMLDocument* AXMLDoc, const std::string& AInvoiceNumber,
                                                   TInvoiceDirection AInvoiceDirection,
                                                   const std::string& ASupplierTaxNumber,
                                                   TNOIIntf<INOIInterface>& AError) {
  TXMLNode root = StartRequest(AXMLDoc, "QueryInvoiceCheckRequest");
  AddApiNode(AXMLDoc, root, "invoiceNumberQuery/invoiceNumber", AInvoiceNumber);
  AddApiNode(AXMLDoc, root, "invoiceNumberQuery/invoiceDirection", DirectionText(AInvoiceDirection));
  // Inbound checks send the supplier tax number even when it is empty.
  if (AInvoiceDirection == idInBound)
    AddApiNode(AXMLDoc, root, "invoiceNumberQuery/supplierTaxNumber", ASupplierTaxNumber);
  Send(AXMLDoc, "queryInvoiceCheck", AError);
}

void TNOIRestClient::BuildQueryTransactionStatusRequest(TXMLDocument* AXMLDoc,
                                                        const std::string& ATransactionID,
                                                        bool AReturnOriginalRequest,
                                                        TNOIIntf<INOIInterface>& AError) {
  TXMLNode root = StartRequest(AXMLDoc, "QueryTransactionStatusRequest");
  AddApiNode(AXMLDoc, root, "transactionId", ATransactionID);
  AddApiNode(AXMLDoc, root, "returnOriginalRequest", AReturnOriginalRequest ? "true" : "false");
  Send(AXMLDoc, "queryTransactionStatus", AError);
}

void TNOIRestClient::BuildManageInvoiceRequest(TXMLDocument* AXMLDoc, const std::string& AInvoiceData,
                                               TInvoiceOperation AInvoiceOperation,
                                               TNOIIntf<INOIInterface>& AError) {
  // The exchange is a complete request of its own, with its own header and id. If its result is
  // not a token answer, that object becomes this call's error and nothing further is sent.
  TNOIIntf<INOIInterface> token = TokenExchange();
  auto answer = std::dynamic_pointer_cast<INOITokenExchangeResponseType>(token);
  if (!answer) {
    AError = token;
    return;
  }
  // StartRequest runs after the exchange, so the header id and time that the signature below reads
  // belong to this request, not to the exchange.
  TXMLNode root = StartRequest(AXMLDoc, "ManageInvoiceRequest");
  const std::string operation(NOIWireText(InvoiceOperationTexts, AInvoiceOperation));
  // The invoice text is base64-encoded once, and that same encoded text both fills invoiceData and
  // feeds the signature hash together with the operation text.
  const std::string data = TNOIEncryption::Base64Encode(AInvoiceData);
  AddApiNode(AXMLDoc, root, "exchangeToken", answer->GetExchangeToken());
  AddApiNode(AXMLDoc, root, "invoiceOperations/compressedContent", "false");
  // The single operation item is added under the invoiceOperations node created by the line above,
  // with index 1.
  TXMLNode item = TNOIXML::AddNode(AXMLDoc, TNOIXML::FindNode(AXMLDoc, root, "invoiceOperations", true),
                                   "invoiceOperation", "", NOIApiNamespace, true);
  AddApiNode(AXMLDoc, item, "index", "1");
  AddApiNode(AXMLDoc, item, "invoiceOperation", operation);
  AddApiNode(AXMLDoc, item, "invoiceData", data);
  // The signature of a submission also covers the operations.
  TNOIXML::FindNode(AXMLDoc, root, "user/requestSignature", true)
      .SetText(RequestSignature(TNOIEncryption::SHA3_512Hash(operation + data)));
  Send(AXMLDoc, "manageInvoice", AError);
}
