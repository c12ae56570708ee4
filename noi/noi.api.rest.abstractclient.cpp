/*
 * Builds, signs, sends and reads the requests of the online invoice interface, leaving the
 * transport and the request bodies to a subclass. Each public operation creates a request document
 * and hands it to the subclass's builder, which writes the common header through WriteCommonHeader
 * and sends the document through Execute and ReadErrorResponse. ReadAnswer then turns the loaded
 * answer into the typed answer object, or passes on an error object. WriteCommonHeader stores the
 * request id and UTC time it wrote, and RequestSignature reuses them, so a signature must be made
 * after its own request's header is written and before the next header is written. Request ids
 * come either from a per-client counter or from a process-wide atomic counter, and secret elements
 * are masked before any text reaches the log callback.
 */
#include "noi.api.rest.abstractclient.h"

#include <random>
#include <regex>

#include "noi.api.encryption.h"
#include "noi.api.invoice.generator.h"
#include "noi.api.types.h"
#include "platform.text.format.h"
#include "platform.types.datetimeformat.h"

using platform::types::TDateTime;

// The lambda runs only at the first call, and function-local static initialisation is thread-safe,
// so the sequence starts from one random value between 0 and 999999. The atomic pre-increment
// gives each caller a distinct number: a seed of 41 yields 42, then 43.
int64_t NOINextRequestNumber() {
  static std::atomic<int64_t> counter{[] {
    std::random_device device;
    return static_cast<int64_t>(std::uniform_int_distribution<int>(0, 999999)(device));
  }()};
  return ++counter;
}

// Pattern 0 formats the local date as given, while patterns 1 and 2 convert the local value to UTC
// first. A Value of 0 means the current time, read from the local clock for pattern 0 and from the
// UTC clock otherwise.
std::string NOIFormatRequestTime(TDateTime AValue, int APattern) {
  if (APattern == 0)
    return platform::types::FormatDateTime("yyyy-mm-dd", AValue.Value == 0 ? platform::types::Now() : AValue);
  return NOIFormatRequestTimeUTC(
      AValue.Value == 0 ? platform::types::NowUTC() : platform::types::LocalToUTC(AValue), APattern);
}

// Pattern 1 yields the stamp with milliseconds and a literal trailing Z. Any other pattern, 2
// included, yields fourteen digits from year to second with no separators.
std::string NOIFormatRequestTimeUTC(TDateTime AUTC, int APattern) {
  return platform::types::FormatDateTime(
      APattern == 1 ? "yyyy-mm-dd\"T\"hh:nn:ss.zzz\"Z\"" : "yyyymmddhhnnss", AUTC);
}

std::string NOIMaskSecrets(std::string_view AText) {
  // Group 1 captures the whole opening tag, including an optional namespace prefix and any
  // attributes. The \b stops longer names such as passwordHashX from matching. The text up to the
  // next '<' becomes three asterisks, so <common:passwordHash cryptoType="SHA-512">ABC< turns into
  // <common:passwordHash cryptoType="SHA-512">***<, and the attribute stays readable.
  static const std::regex secrets(
      R"((<(?:[A-Za-z0-9_]+:)?(passwordHash|requestSignature|exchangeToken|encodedExchangeToken)\b[^>]*>)[^<]*)");
  return std::regex_replace(std::string(AText), secrets, "$1***");
}

// A negative start stores 0 and switches this client to the shared process counter. Otherwise this
// client counts on from the given value, so a start of 0 makes the first id end in
// 000000000000001.
TNOIAbstractRestClient::TNOIAbstractRestClient(TXMLDocumentOwner* AOwner, int AStartingRequestID)
    : FOwner(AOwner),
      FRequestID(AStartingRequestID < 0 ? 0 : AStartingRequestID),
      FOwnCounter(AStartingRequestID >= 0) {}

// Strips every trailing slash so that SendRequest's BaseURL + "/" + operation never doubles the
// separator; "x//" becomes "x", and a value made only of slashes becomes empty.
void TNOIAbstractRestClient::SetBaseURL(const std::string& AValue) {
  std::string url = AValue;
  while (!url.empty() && url.back() == '/') url.pop_back();
  FBaseURL = url;
}

// The counter advances before formatting, so RequestID afterwards reports the number just used.
// The id is the 14-digit UTC stamp, an underscore and the number modulo 10^15, zero-padded to 15
// digits; number 42 gives the stamp followed by _000000000000042.
std::string TNOIAbstractRestClient::NewRequestId(TDateTime AUTC) {
  FRequestID = FOwnCounter ? FRequestID + 1 : NOINextRequestNumber();
  return NOIFormatRequestTimeUTC(AUTC, 2) + "_" +
         platform::text::Format("%.15d", {static_cast<int64_t>(FRequestID % 1000000000000000LL)});
}

// Concatenates the last written header's id, that header's UTC time in pattern 2, the sign key and
// AOver, then takes the SHA3-512 hash. It therefore matches only the request whose header the
// latest WriteCommonHeader produced.
std::string TNOIAbstractRestClient::RequestSignature(std::string_view AOver) const {
  return TNOIEncryption::SHA3_512Hash(FHeaderRequestId + NOIFormatRequestTimeUTC(FHeaderTimeUTC, 2) +
                                      FUserSignKey + std::string(AOver));
}

// An empty value throws ENOIRestException naming the component (its Name, or ClassName when it has
// none) and the property. A non-empty value passes silently.
void TNOIAbstractRestClient::CheckProperty(const std::string& AValue, std::string_view APropertyName) const {
  if (!AValue.empty()) return;
  throw ENOIRestException(
      platform::text::Format("\"%s\" komponens \"%s\" tulajdonsága nem lehet üres!",
                             {FName.empty() ? ClassName() : FName, std::string(APropertyName)}));
}

// The document, the root and the three credentials are checked before an id is taken, so a failed
// check consumes no request number.
void TNOIAbstractRestClient::WriteCommonHeader(TXMLDocument* AXMLDoc, TXMLNode ARoot) {
  TNOIXML::CheckXMLDocument(AXMLDoc);
  if (!ARoot) throw ENOIRestException("Parent XML node required!");
  CheckProperty(FUserName, "UserLogin");
  CheckProperty(FUserPassword, "UserPassword");
  CheckProperty(FUserTAXNumber, "UserTAXNumber");
  // One reading of the UTC clock for the id, the time stamp and the signature.
  const TDateTime now = platform::types::NowUTC();
  // The id and time are stored before any node is added, because the requestSignature node below
  // reads them, and so does a later RequestSignature call for the same request.
  const std::string requestId = NewRequestId(now);
  FHeaderRequestId = requestId;
  FHeaderTimeUTC = now;
  ARoot.DeclareNamespace("common", NOICommonNamespace);
  auto add = [&](std::string_view path, std::string_view value) {
    return TNOIXML::AddNode(AXMLDoc, ARoot, path, value, NOICommonNamespace, true);
  };
  add("header/requestId", requestId);
  add("header/timestamp", NOIFormatRequestTimeUTC(now, 1));
  add("header/requestVersion", GetRequestVersion());
  add("header/headerVersion", GetHeaderVersion());
  add("user/login", FUserName);
  // Only the SHA-512 hash of the password goes into the request, with the attribute naming the
  // algorithm.
  add("user/passwordHash", TNOIEncryption::SHA512Hash(FUserPassword)).SetAttribute("cryptoType", "SHA-512");
  add("user/taxNumber", FUserTAXNumber);
  // Signed with an empty AOver here; a builder may overwrite this text with a signature that also
  // covers its own content.
  add("user/requestSignature", RequestSignature()).SetAttribute("cryptoType", "SHA3-512");
}

// Passes this client as the sender; when no callback is set, the message is dropped.
void TNOIAbstractRestClient::Log(TNOIRestLogType ALogType, const std::string& AMessage) {
  if (FOnLog) FOnLog(this, ALogType, AMessage);
}

void TNOIAbstractRestClient::Execute(TXMLDocument* AXMLDoc, const std::string& AOperation,
                                     const std::string& ARequestText) {
  // Reset first, so that a transport exception thrown before any status arrives leaves -1 rather
  // than the previous call's code.
  FLastResponseCode = -1;
  Log(ltRequest, NOIMaskSecrets(ARequestText));
  std::string body;
  FLastResponseCode = SendRequest(AOperation, ARequestText, body);
  // With an empty body the document goes inactive. ReadErrorResponse then reports a missing node
  // for a non-200 status, and ReadAnswer throws for status 200.
  if (body.empty()) {
    AXMLDoc->SetActive(false);
    return;
  }
  try {
    // A body that fails to parse leaves no document to serialise, so the raw body is logged masked
    // before the exception is rethrown.
    AXMLDoc->LoadFromXML(body);
  } catch (...) {
    AXMLDoc->SetActive(false);
    Log(ltResponse, NOIMaskSecrets(body));
    throw;
  }
  // The answer is re-serialised only when a callback exists to receive it.
  if (FOnLog) Log(ltResponse, NOIMaskSecrets(AXMLDoc->Document().Serialize(true)));
}

// Status 200 yields nil. Otherwise the root's name selects the error type, and a non-200 answer
// with some other root yields nil as well. Any exception thrown while reading becomes a
// TNOIException carrying that exception's class name and message.
TNOIIntf<INOIInterface> TNOIAbstractRestClient::ReadErrorResponse(TXMLDocument* AXMLDoc) {
  if (FLastResponseCode == 200) return nullptr;
  TNOIIntf<INOIInterface> result;
  try {
    // An answer without a root element cannot be examined.
    if (!AXMLDoc->Active() || !AXMLDoc->Document().Root())
      throw ENOIRestException("No node in GenerealResponse");
    TXMLNode root = AXMLDoc->Document().Root();
    if (root.NameMatches("GeneralErrorResponse")) {
      auto error = std::make_shared<TNOIGeneralErrorResponse>();
      error->ReadXML(root);
      result = error;
    }
    if (root.NameMatches("GeneralExceptionResponse")) {
      auto error = std::make_shared<TNOIGeneralExceptionResponse>();
      error->ReadXML(root);
      result = error;
    }
  } catch (const platform::rtl::Exception& E) {
    auto error = std::make_shared<TNOIException>();
    error->SetExceptionClassName(E.ClassName());
    error->SetMessage(E.Message());
    result = error;
  } catch (const std::exception& E) {
    auto error = std::make_shared<TNOIException>();
    error->SetExceptionClassName("Exception");
    error->SetMessage(E.what());
    result = error;
  }
  return result;
}

namespace {

// The error object returned when the answer's root is absent or has another name.
TNOIIntf<INOIInterface> MissingAnswer(std::string_view AMessage) {
  auto error = std::make_shared<TNOIException>();
  error->SetExceptionClassName("ENOResponseException");
  error->SetMessage(std::string(AMessage));
  return error;
}

// The owner keeps its documents; a request's document lives only for the request.
class TRequestDocument {
public:
  // The owner is only checked for presence. The document is a member, so it is destroyed together
  // with this object when the operation returns.
  explicit TRequestDocument(TXMLDocumentOwner* AOwner) {
    if (!AOwner) throw ENOIXMLException("XML component requied an owner component!");
  }
  TXMLDocument* Get() { return &FDocument; }

private:
  TXMLDocument FDocument;
};

}  // namespace

// A builder's error object is returned unchanged. An inactive document (an empty body, or a parse
// that failed) throws, whereas a root with the wrong name yields the missing-answer error. Any
// extra arguments go to R's constructor.
template <typename R, typename... Args>
TNOIIntf<INOIInterface> TNOIAbstractRestClient::ReadAnswer(TXMLDocument* AXMLDoc,
                                                           std::string_view AElementName,
                                                           std::string_view AMissingMessage,
                                                           const TNOIIntf<INOIInterface>& AError,
                                                           Args&&... AArgs) {
  if (AError) return AError;
  if (!AXMLDoc->Active()) throw ENOIXMLException("XML Document not assigned!");
  TXMLNode root = AXMLDoc->Document().Root();
  if (!root || !root.NameMatches(AElementName)) return MissingAnswer(AMissingMessage);
  auto answer = std::make_shared<R>(std::forward<Args>(AArgs)...);
  answer->ReadXML(root);
  return answer;
}

TNOIIntf<INOIInterface> TNOIAbstractRestClient::QueryInvoiceDigest(
    TNOIQueryInvoiceDigestOperationType AOperation, TDateTime AFromDate, TDateTime AToDate,
    TInvoiceDirection AInvoiceDirection, int APageNumber) {
  TRequestDocument doc(FOwner);
  TNOIIntf<INOIInterface> error;
  // The builder both writes and sends the request, and it loads the answer into the same document
  // that ReadAnswer then reads.
  BuildQueryInvoiceDigestRequest(doc.Get(), AOperation, AFromDate, AToDate, AInvoiceDirection, APageNumber,
                                 error);
  return ReadAnswer<TNOIQueryInvoiceDigestResponseType>(
      doc.Get(), "QueryInvoiceDigestResponse", "Hiányó response tag: QueryInvoiceDigestResponse", error);
}

TNOIIntf<INOIInterface> TNOIAbstractRestClient::QueryInvoiceData(const std::string& AInvoiceNumber,
                                                                 int ABatchIndex,
                                                                 TInvoiceDirection AInvoiceDirection,
                                                                 const std::string& ASupplierTaxNumber) {
  TRequestDocument doc(FOwner);
  TNOIIntf<INOIInterface> error;
  BuildQueryInvoiceDataRequest(doc.Get(), AInvoiceNumber, ABatchIndex, AInvoiceDirection, ASupplierTaxNumber,
                               error);
  return ReadAnswer<TNOIQueryInvoiceDataResponseType>(doc.Get(), "QueryInvoiceDataResponse",
                                                      "Hiányó response tag: QueryInvoiceDataResponse", error);
}

TNOIIntf<INOIInterface> TNOIAbstractRestClient::TokenExchange() {
  TRequestDocument doc(FOwner);
  TNOIIntf<INOIInterface> error;
  BuildTokenExchangeRequest(doc.Get(), error);
  // The exchange key is forwarded to the constructor of the token answer.
  return ReadAnswer<TNOITokenExchangeResponseType>(doc.Get(), "TokenExchangeResponse",
                                                   "Hiányzó response tag: TokenExchangeResponse", error,
                                                   FUserExchangeKey);
}

TNOIIntf<INOIInterface> TNOIAbstractRestClient::QueryTaxPayer(const std::string& ATaxNumber) {
  TRequestDocument doc(FOwner);
  TNOIIntf<INOIInterface> error;
  BuildQueryTaxpayerRequest(doc.Get(), ATaxNumber, error);
  return ReadAnswer<TNOIQueryTaxpayerResponseType>(doc.Get(), "QueryTaxpayerResponse",
                                                   "Hiányó response tag: QueryTaxpayerResponse", error);
}

TNOIIntf<INOIInterface> TNOIAbstractRestClient::QueryInvoiceCheck(const std::string& AInvoiceNumber,
                                                                  TInvoiceDirection AInvoiceDirection,
                                                                  const std::string& ASupplierTaxNumber) {
  TRequestDocument doc(FOwner);
  TNOIIntf<INOIInterface> error;
  BuildQueryInvoiceCheckRequest(doc.Get(), AInvoiceNumber, AInvoiceDirection, ASupplierTaxNumber, error);
  return ReadAnswer<TNOIQueryInvoiceCheckResponseType>(
      doc.Get(), "QueryInvoiceCheckResponse", "Hiányó response tag: QueryInvoiceCheckResponse", error);
}

TNOIIntf<INOIInterface> TNOIAbstractRestClient::QueryTransactionStatus(const std::string& ATransactionID,
                                                                       bool AReturnOriginalRequest) {
  TRequestDocument doc(FOwner);
  TNOIIntf<INOIInterface> error;
  BuildQueryTransactionStatusRequest(doc.Get(), ATransactionID, AReturnOriginalRequest, error);
  return ReadAnswer<TNOIQueryTransactionStatusResponseType>(
      doc.Get(), "QueryTransactionStatusResponse", "Hiányzó response tag: QueryTransactionStatusResponse",
      error);
}

TNOIIntf<INOIInterface> TNOIAbstractRestClient::ManageInvoice(const std::string& AInvoiceData,
                                                              TInvoiceOperation AInvoiceOperation) {
  TRequestDocument doc(FOwner);
  TNOIIntf<INOIInterface> error;
  BuildManageInvoiceRequest(doc.Get(), AInvoiceData, AInvoiceOperation, error);
  return ReadAnswer<TNOIManageInvoiceResponseType>(doc.Get(), "ManageInvoiceResponse",
                                                   "Hiányó response tag: ManageInvoiceResponse", error);
}

TNOIIntf<INOIInterface> TNOIAbstractRestClient::ManageInvoice(TNOIInvoice& AInvoice) {
  // The invoice's document lives only for this call.
  TXMLDocumentOwner documents;
  // The generator writes into the local owner, and its text is taken before that owner goes out of
  // scope.
  TXMLDocument* invoiceXML = TNOIInvoiceGenerator(&documents).CreateXML(AInvoice);
  return ManageInvoice(TNOIXML::GetXMLDocText(invoiceXML), AInvoice.InvoiceOperation);
}
