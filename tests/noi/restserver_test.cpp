/*
 * Runs TNOIRestClient against a local TLS server signed by a test CA, whose handlers answer the
 * operation paths with success, general errors, HTTP errors, stalls, connection resets and an
 * endless body. The NOIRestServer fixture registers the handlers, starts the server, points the
 * client at it and trusts the test CA through CURL_CA_BUNDLE. Its destructor releases any stalled
 * handler and drops the client before stopping the server. Raw loopback sockets supply a peer that
 * resets and one that never speaks. Tests check decoded answers, findings, failure kinds,
 * time-outs, cancellation, redirects and logs free of secrets.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "noi.api.encryption.h"
#include "noi.api.validation.h"
#include "noi.core.params.h"
#include "noi_test_support.h"
#include "onlineszamlautils.h"
#include "platform.http.h"
#include "tls_test_server.h"

using namespace std::chrono_literals;
using platform::types::TDateTime;

namespace {

// A fixed response header reused by every canned answer below.
const std::string Head =
    "<header><requestId>R</requestId><requestVersion>3.0</requestVersion><headerVersion>1.0</headerVersion></"
    "header>";

// Wraps a body in a complete response: XML declaration, the API namespace on the root, Head, a
// result element (OK by default), then the body.
std::string Answer(const std::string& AName, const std::string& ABody,
                   const std::string& AResult = "<result><funcCode>OK</funcCode></result>") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + AName +
         " xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\">" + Head + AResult + ABody + "</" + AName + ">";
}

// Inflates a gzip stream in one Z_FINISH call; windowBits 31 is zlib's 15-bit window plus 16 for
// gzip framing. The output buffer holds 64 KiB and is cut to total_out, so this only suits small
// test documents.
std::string Gunzip(const std::string& ABytes) {
  z_stream z{};
  inflateInit2(&z, 31);
  std::string out(64 * 1024, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(ABytes.data()));
  z.avail_in = static_cast<uInt>(ABytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

// The output buffer as long as the input is enough, since Base64 decodes to three quarters of its
// length.
std::string Unbase64(const std::string& AText) {
  std::vector<unsigned char> out(AText.size());
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(AText.data()),
                          static_cast<int>(AText.size()));
  std::size_t size = n < 0 ? 0 : static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts padding as zero bytes and yields a multiple of three, so each trailing
  // '=' removes one: "QUI=" decodes to 3 bytes, trimmed to "AB". A failed decode gives an empty
  // string.
  if (AText.size() >= 1 && AText.back() == '=') --size;
  if (AText.size() >= 2 && AText[AText.size() - 2] == '=') --size;
  return std::string(reinterpret_cast<const char*>(out.data()), size);
}

// A TCP socket listening on a free port of 127.0.0.1.
int ListenOnLoopback(int& APort) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // The zeroed port in the address let bind choose a free one; getsockname reads which.
  socklen_t size = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  APort = ntohs(address.sin_port);
  ::listen(listener, 4);
  return listener;
}

// A TCP listener that resets every connection it accepts.
class TResettingListener {
public:
  // The thread accepts one connection only.
  TResettingListener() {
    FSocket = ListenOnLoopback(FPort);
    FThread = std::thread([this] {
      int client = ::accept(FSocket, nullptr, nullptr);
      if (client < 0) return;
      // SO_LINGER on with a zero time makes close abort the connection with a reset instead of an
      // orderly close.
      linger reset{1, 0};
      ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      std::this_thread::sleep_for(50ms);
      ::close(client);
    });
  }
  // Shutting down the listening socket makes a still-waiting accept fail, so the thread returns
  // and join does not hang when no client connected.
  ~TResettingListener() {
    ::shutdown(FSocket, SHUT_RDWR);
    ::close(FSocket);
    FThread.join();
  }
  int Port() const { return FPort; }

private:
  int FSocket = -1;
  int FPort = 0;
  std::thread FThread;
};

class NOIRestServer : public ::testing::Test {
protected:
  // Members ca and server are built before this body runs, so the CA's PEM file exists when
  // CURL_CA_BUNDLE is set below.
  NOIRestServer() {
    NOIParams().SetSoftwareID("HU12345678-0000001");
    NOIParams().SetSoftwareName("Tallyra");
    NOIParams().SetSoftwareDevName("Dev");
    NOIParams().SetSoftwareDevContact("dev@example.com");
    ::setenv("CURL_CA_BUNDLE", ca.PemFile().c_str(), 1);
    // The client thus accepts this CA's certificates and, as ResetUntrustedAndRedirectToHttp
    // shows, not a stranger's.
    auto& http = server.Http();
    http.Post(
        "/invoiceService/v3/queryInvoiceDigest", [this](const httplib::Request& req, httplib::Response& res) {
          // Keeps each digest request so tests can inspect what went on the wire.
          Bodies.push_back(req.body);
          auto doc = platform::xml::Document::Parse(req.body);
          const std::string page = doc.Root().FindPath("page").Text();
          // The answer echoes the requested page: page 2 gives currentPage 2 and invoice number
          // P2, always with availablePage 3.
          std::string digest = "<invoiceDigest><invoiceNumber>P" + page +
                               "</invoiceNumber><invoiceIssueDate>2024-01-02</invoiceIssueDate><insDate>"
                               "2024-01-02T08:00:00.000Z</insDate></invoiceDigest>";
          res.set_content(
              Answer("QueryInvoiceDigestResponse", "<invoiceDigestResult><currentPage>" + page +
                                                       "</currentPage><availablePage>3</availablePage>" +
                                                       digest + "</invoiceDigestResult>"),
              "application/xml;charset=UTF-8");
        });
    http.Post("/invoiceService/v3/queryInvoiceData", [this](const httplib::Request& req,
                                                            httplib::Response& res) {
      Bodies.push_back(req.body);
      auto doc = platform::xml::Document::Parse(req.body);
      // Invoice number Z asks for the gzip form with compressedContentIndicator true; any other
      // number gets the plain XML.
      const bool compressed = doc.Root().FindPath("invoiceNumberQuery/invoiceNumber").Text() == "Z";
      const std::string data = OpenSSLBase64(compressed ? ZlibGzip(InvoiceXml) : InvoiceXml);
      res.set_content(
          Answer("QueryInvoiceDataResponse",
                 "<invoiceDataResult><invoiceData>" + data + "</invoiceData><compressedContentIndicator>" +
                     (compressed ? "true" : "false") + "</compressedContentIndicator></invoiceDataResult>"),
          "application/xml");
    });
    http.Post("/invoiceService/v3/tokenExchange", [](const httplib::Request&, httplib::Response& res) {
      // Status 400 with a result error and two technical validation messages, the second CRITICAL
      // with no error code; these become three findings.
      res.status = 400;
      res.set_content(
          Answer(
              "GeneralErrorResponse",
              "<technicalValidationMessages><validationResultCode>ERROR</validationResultCode>"
              "<validationErrorCode>SCHEMA_VIOLATION</validationErrorCode><message>bad element</message>"
              "</technicalValidationMessages><technicalValidationMessages><validationResultCode>CRITICAL"
              "</validationResultCode><message>second</message></technicalValidationMessages>",
              "<result><funcCode>ERROR</funcCode><errorCode>INVALID_REQUEST</errorCode><message>Hibás kérés"
              "</message></result>"),
          "application/xml");
    });
    // Plain-text 404 here and HTML 504 below, bodies that are not API documents.
    http.Post("/invoiceService/v3/queryTaxpayer", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    http.Post("/invoiceService/v3/queryInvoiceCheck", [](const httplib::Request&, httplib::Response& res) {
      res.status = 504;
      res.set_content("<html/>", "text/html");
    });
    http.Post("/invoiceService/v3/queryTransactionStatus",
              [this](const httplib::Request&, httplib::Response& res) {
                // Holds the answer until the test sets Release or five seconds pass, for the
                // time-out and cancellation tests.
                auto until = std::chrono::steady_clock::now() + 5s;
                while (!Release && std::chrono::steady_clock::now() < until)
                  std::this_thread::sleep_for(10ms);
                res.set_content(Answer("QueryTransactionStatusResponse", ""), "application/xml");
              });
    // A token exchange and a submission that succeed.
    http.Post("/ok/v3/tokenExchange", [this](const httplib::Request&, httplib::Response& res) {
      // Token exchanges are not recorded, so Bodies holds only the submission.
      res.set_content(TokenAnswer(), "application/xml");
    });
    http.Post("/ok/v3/manageInvoice", [this](const httplib::Request& req, httplib::Response& res) {
      Bodies.push_back(req.body);
      res.set_content(Answer("ManageInvoiceResponse", "<transactionId>T1</transactionId>"),
                      "application/xml");
    });
    // The second request on a connection is met by a reset.
    http.Post("/reset/v3/tokenExchange", [this](const httplib::Request& req, httplib::Response& res) {
      ++ResetHits;
      // Counted per client port, so the second request over one kept connection is reset, while a
      // new connection starts again at one.
      if (++RequestsOnPort[req.remote_port] == 2) server.ResetConnection(req);
      res.set_content(TokenAnswer(), "application/xml");
    });
    // An answer without end, larger than any answer of the tax authority.
    http.Post("/endless/v3/queryInvoiceData", [](const httplib::Request&, httplib::Response& res) {
      // Sends an opening element, then pieces of 64 KiB spaces (1 << 16) until 40 MiB (40 << 20)
      // are reached or the client stops reading.
      res.set_chunked_content_provider("application/xml", [](size_t offset, httplib::DataSink& sink) {
        const std::string piece =
            offset == 0 ? "<?xml version=\"1.0\"?><QueryInvoiceDataResponse>" : std::string(1 << 16, ' ');
        return offset < (size_t(40) << 20) && sink.write(piece.data(), piece.size());
      });
    });
    server.Start();
    // The tax number is given with its suffix; DigestReadPageByPage sees it sent as eight digits.
    Client = CreateNOIRestClient(
        &Owner, {"userlogin1", "secret", "12345678-2-41", "sign", "exchangekey12345"}, nullptr);
    Client->SetBaseURL(server.Url("/invoiceService/v3/"));
  }
  ~NOIRestServer() override {
    // Frees a handler still stalled in queryTransactionStatus before the server is stopped.
    Release = true;
    // The client's kept connection would hold the server's stop until its keep-alive ends.
    Client.reset();
    server.Stop();
    ::unsetenv("CURL_CA_BUNDLE");
  }

  std::string TokenAnswer() const {
    // Validity window of five minutes, 08:00 to 08:05 UTC.
    return Answer("TokenExchangeResponse",
                  "<encodedExchangeToken>" +
                      OpenSSLBase64(OpenSSLEncryptAES128ECB(Token, "exchangekey12345")) +
                      "</encodedExchangeToken><tokenValidityFrom>2024-01-02T08:00:00.000Z</tokenValidityFrom>"
                      "<tokenValidityTo>2024-01-02T08:05:00.000Z</tokenValidityTo>");
  }

  // Returns the E the call throws; if nothing is thrown it records a test failure and returns a
  // Transport-kind E with no message, so E needs that constructor.
  template <typename E>
  E FailureOf(const std::function<void()>& ACall) {
    try {
      ACall();
    } catch (const E& e) {
      return e;
    }
    ADD_FAILURE() << "no failure";
    return E(platform::http::FailureKind::Transport, "");
  }

  // The non-ASCII letter checks that bytes survive Base64 and gzip unchanged.
  const std::string InvoiceXml = "<InvoiceData><invoiceNumber>Á-1</invoiceNumber></InvoiceData>";
  const std::string Token = "0123456789abcdef-exchange-token";
  std::atomic<int> ResetHits{0};
  // Keyed by the client's source port, which tells connections apart.
  std::map<int, int> RequestsOnPort;
  tlytest::TestCa ca;
  tlytest::TlsTestServer server{ca};
  // Atomic because stalled handlers poll it on server threads while tests set it.
  std::atomic<bool> Release{false};
  std::vector<std::string> Bodies;
  TXMLDocumentOwner Owner;
  std::unique_ptr<TNOIRestClient> Client;
};

}  // namespace

TEST_F(NOIRestServer, DigestReadPageByPage) {
  std::vector<std::string> numbers;
  int page = 1, available = 0;
  // Pages are read until the number passes the latest availablePage, 3 here, so pages 1, 2 and 3.
  do {
    auto answer = std::dynamic_pointer_cast<INOIQueryInvoiceDigestResponseType>(Client->QueryInvoiceDigest(
        optInsertDate, TDateTime(platform::types::EncodeDate(2024, 1, 1)),
        platform::types::EncodeDateTime(2024, 1, 31, 23, 59, 59, 999), idInBound, page));
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(NOIResponseFindings(answer).empty());
    available = answer->GetInvoiceDigestResult()->GetAvailablePage();
    EXPECT_EQ(answer->GetInvoiceDigestResult()->GetCurrentPage(), page);
    numbers.push_back(answer->GetInvoiceDigestResult()->GetInvoiceDigest()->GetItem(0)->GetInvoiceNumber());
  } while (++page <= available);
  EXPECT_EQ(numbers, (std::vector<std::string>{"P1", "P2", "P3"}));
  EXPECT_EQ(Client->LastResponseCode(), 200);
  ASSERT_EQ(Bodies.size(), 3u);
  // Configured as 12345678-2-41, the tax number goes out as its first eight digits.
  EXPECT_NE(Bodies[0].find("<common:taxNumber>12345678</common:taxNumber>"), std::string::npos);
}

TEST_F(NOIRestServer, InvoiceDataPlainAndCompressed) {
  // A is served plain, Z compressed.
  for (const std::string number : {"A", "Z"}) {
    auto answer = std::dynamic_pointer_cast<INOIQueryInvoiceDataResponseType>(
        Client->QueryInvoiceData(number, 0, idOutbound, ""));
    ASSERT_NE(answer, nullptr);
    auto result = answer->GetInvoiceDataResult();
    ASSERT_NE(result, nullptr);
    // The result keeps the data Base64 encoded; decoding, plus inflating when the indicator is
    // set, must give back the served XML.
    const std::string bytes = Unbase64(result->GetInvoiceData());
    EXPECT_EQ(result->GetCompressedContentIndicator(), number == "Z");
    EXPECT_EQ(result->GetCompressedContentIndicator() ? Gunzip(bytes) : bytes, InvoiceXml);
  }
}

TEST_F(NOIRestServer, GeneralErrorBecomesFindings) {
  // A 400 GeneralErrorResponse is returned as an object, and LastResponseCode keeps the status.
  auto result = Client->TokenExchange();
  EXPECT_EQ(Client->LastResponseCode(), 400);
  ASSERT_NE(std::dynamic_pointer_cast<INOIGeneralErrorResponse>(result), nullptr);
  auto findings = NOIResponseFindings(result);
  // The result error comes first, then the technical messages in document order.
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[0].Kind, rfGeneralError);
  EXPECT_EQ(findings[0].ErrorCode, "INVALID_REQUEST");
  EXPECT_EQ(findings[0].Message, "Hibás kérés");
  EXPECT_EQ(findings[1].Kind, rfTechnical);
  EXPECT_EQ(findings[1].ErrorCode, "SCHEMA_VIOLATION");
  EXPECT_EQ(findings[2].ResultCode, trCritical);
  EXPECT_EQ(findings[2].Message, "second");
}

TEST_F(NOIRestServer, HttpErrorsAndTimeouts) {
  try {
    // A 404 with a non-API body throws ENOIRestHttpException carrying the body as its message; an
    // HTTP error, but not a time-out.
    Client->QueryTaxPayer("12345678");
    FAIL();
  } catch (const ENOIRestHttpException& E) {
    EXPECT_EQ(E.Message(), "not here");
    EXPECT_TRUE(IsRestHttpException(E));
    EXPECT_FALSE(IsTimeoutException(E));
  }
  EXPECT_EQ(Client->LastResponseCode(), 404);
  // A 504 is raised as EHttpError and counts as a time-out.
  auto gateway =
      FailureOf<platform::http::EHttpError>([&] { Client->QueryInvoiceCheck("A", idOutbound, ""); });
  EXPECT_EQ(gateway.Message(), "504 Gateway timeout Error");
  EXPECT_TRUE(IsTimeoutException(gateway));
  EXPECT_EQ(Client->LastResponseCode(), 504);

  // A 300 ms read time-out ends the wait on the handler's 5 s stall; LastResponseCode is -1
  // because no status arrived.
  Client->SetReadTimeout(300);
  const auto start = std::chrono::steady_clock::now();
  auto stall = FailureOf<platform::http::EHttpError>([&] { Client->QueryTransactionStatus("T", false); });
  EXPECT_TRUE(IsTimeoutException(stall));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
  EXPECT_EQ(Client->LastResponseCode(), -1);
}

TEST_F(NOIRestServer, CancelClosesTheConnectionAtOnce) {
  Client->SetReadTimeout(10000);
  // CancelOperation comes from another thread 300 ms into a read that could otherwise wait up to
  // 10 s.
  std::thread canceller([&] {
    std::this_thread::sleep_for(300ms);
    Client->CancelOperation();
  });
  const auto start = std::chrono::steady_clock::now();
  auto cancelled = FailureOf<platform::http::EHttpError>([&] { Client->QueryTransactionStatus("T", false); });
  canceller.join();
  EXPECT_EQ(cancelled.Kind(), platform::http::FailureKind::Cancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  // The client is usable again.
  EXPECT_NE(std::dynamic_pointer_cast<INOIQueryInvoiceDigestResponseType>(Client->QueryInvoiceDigest(
                optIssueDate, TDateTime(platform::types::EncodeDate(2024, 1, 1)),
                TDateTime(platform::types::EncodeDate(2024, 1, 2)), idOutbound, 1)),
            nullptr);
}

TEST_F(NOIRestServer, ResetUntrustedAndRedirectToHttp) {
  TResettingListener listener;
  // A raw peer that resets the connection is reported with this message.
  Client->SetBaseURL("https://127.0.0.1:" + std::to_string(listener.Port()) + "/invoiceService/v3");
  auto reset = FailureOf<platform::http::EHttpError>([&] { Client->TokenExchange(); });
  EXPECT_EQ(reset.Message(), "A NAV eluitasította (bontotta) a kapcsolatot (socket error 10054)");

  // A certificate from a CA the client does not trust fails with the Tls kind.
  tlytest::TestCa stranger("Stranger CA");
  tlytest::TlsTestServer untrusted(stranger);
  untrusted.Http().Post(
      "/invoiceService/v3/tokenExchange",
      [](const httplib::Request&, httplib::Response& res) { res.set_content("<x/>", "text/xml"); });
  untrusted.Start();
  Client->SetBaseURL(untrusted.Url("/invoiceService/v3"));
  EXPECT_EQ(FailureOf<platform::http::EHttpError>([&] { Client->TokenExchange(); }).Kind(),
            platform::http::FailureKind::Tls);
  untrusted.Stop();

  std::atomic<int> clearHits{0};
  httplib::Server plain;
  // A plain HTTP server that only counts hits; the TLS server's 307 points at it.
  plain.Post(".*", [&](const httplib::Request&, httplib::Response&) { ++clearHits; });
  const int plainPort = plain.bind_to_any_port("127.0.0.1");
  std::thread plainThread([&] { plain.listen_after_bind(); });
  server.Http().Post("/moved/tokenExchange", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("http://127.0.0.1:" + std::to_string(plainPort) + "/invoiceService/v3/tokenExchange",
                     307);
  });
  Client->SetBaseURL(server.Url("/moved"));
  // The redirect from https to http is refused, and clearHits shows the plain server was never
  // contacted.
  EXPECT_EQ(FailureOf<platform::http::EHttpError>([&] { Client->TokenExchange(); }).Kind(),
            platform::http::FailureKind::RedirectRefused);
  // Stopping lets listen_after_bind return so its thread can be joined.
  plain.stop();
  plainThread.join();
  EXPECT_EQ(clearHits, 0);
}

TEST_F(NOIRestServer, CredentialTestAgainstTheServer) {
  // Test runs the chosen operation with the given parameters, returning true with empty errors on
  // success.
  TNAVTestClient tester;
  tester.SetBaseURL(server.Url("/invoiceService/v3"));
  std::string errors;
  EXPECT_TRUE(tester.Test({"userlogin1", "secret", "12345678-2-41", "sign", "exchangekey12345"},
                          TNAVTestClient::tkQueryInvoiceDigest, errors));
  EXPECT_EQ(errors, "");
  EXPECT_EQ(tester.LogText().find(TNOIEncryption::SHA512Hash("secret")), std::string::npos);
  // On failure errors holds the finding messages joined by blank lines (CR LF twice), without
  // error codes.
  EXPECT_FALSE(tester.Test({"userlogin1", "secret", "12345678", "sign", "exchangekey12345"},
                           TNAVTestClient::tkTokenExchange, errors));
  EXPECT_EQ(errors, "Hibás kérés\r\n\r\nbad element\r\n\r\nsecond");
  EXPECT_FALSE(tester.Test({"userlogin1", "secret", "12345678", "sign", "exchangekey12345"},
                           TNAVTestClient::tkTaxPayer, errors));
  // An HTTP error reports its body.
  EXPECT_EQ(errors, "not here");
}

TEST_F(NOIRestServer, ExchangeTokenNeverReachesTheLog) {
  std::string log;
  Client->SetOnLog([&](void*, TNOIRestLogType, const std::string& AMessage) { log += AMessage; });
  Client->SetBaseURL(server.Url("/ok/v3"));
  // Goes through /ok/v3, first tokenExchange, then manageInvoice.
  auto answer =
      std::dynamic_pointer_cast<INOIManageInvoiceResponseType>(Client->ManageInvoice("<x/>", ioCreate));
  ASSERT_NE(answer, nullptr);
  ASSERT_EQ(Bodies.size(), 1u);
  EXPECT_NE(Bodies[0].find(">" + Token + "<"), std::string::npos);  // on the wire it is there
  EXPECT_NE(log.find("ManageInvoiceRequest"), std::string::npos);
  EXPECT_NE(log.find("TokenExchangeResponse"), std::string::npos);
  // Neither the plain token, its encrypted Base64 form nor the password hash may appear in the
  // log.
  for (const std::string& secret : {Token, OpenSSLBase64(OpenSSLEncryptAES128ECB(Token, "exchangekey12345")),
                                    TNOIEncryption::SHA512Hash("secret")})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(NOIRestServer, ResetOfTheKeptConnectionIsReportedNotResent) {
  Client->SetBaseURL(server.Url("/reset/v3"));
  // The first exchange opens a connection the client keeps; the second goes over it and is reset.
  Client->TokenExchange();
  auto reset = FailureOf<platform::http::EHttpError>([&] { Client->TokenExchange(); });
  EXPECT_EQ(reset.Message(), "A NAV eluitasította (bontotta) a kapcsolatot (socket error 10054)");
  // A request id goes out once: the tax authority refuses a repeated one.
  EXPECT_EQ(ResetHits, 2);
}

TEST_F(NOIRestServer, AnswerLargerThanAnyDocumentIsRefused) {
  // The client stops the endless answer with TooLarge before the server's 40 MiB limit.
  Client->SetBaseURL(server.Url("/endless/v3"));
  auto refused =
      FailureOf<platform::http::EHttpError>([&] { Client->QueryInvoiceData("A", 0, idOutbound, ""); });
  EXPECT_EQ(refused.Kind(), platform::http::FailureKind::TooLarge);
}

TEST_F(NOIRestServer, SilentPeerCostsTheReadTimeOutNotTheTransportDefault) {
  // Takes connections into its backlog and never speaks.
  int port = 0;
  // Nobody accepts, yet the kernel completes TCP connects into the backlog, so the client connects
  // and then waits for a TLS answer that never comes.
  const int listener = ListenOnLoopback(port);
  // The 1 s read time-out, not a longer transport default, has to end that wait.
  Client->SetReadTimeout(1000);
  Client->SetBaseURL("https://127.0.0.1:" + std::to_string(port) + "/invoiceService/v3");
  const auto start = std::chrono::steady_clock::now();
  auto silent = FailureOf<platform::http::EHttpError>([&] { Client->TokenExchange(); });
  EXPECT_TRUE(IsTimeoutException(silent)) << silent.Message();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  ::close(listener);
}

TEST_F(NOIRestServer, ReadTimeOutChangedWhileARequestRuns) {
  // Another thread raises the time-out to 4 s at 200 ms and releases the stalled handler at 300
  // ms, both while the request runs.
  Client->SetReadTimeout(3000);
  std::thread other([&] {
    std::this_thread::sleep_for(200ms);
    Client->SetReadTimeout(4000);
    std::this_thread::sleep_for(100ms);
    Release = true;
  });
  auto answer = Client->QueryTransactionStatus("T", false);
  other.join();
  // The running request completes and the new value is kept.
  EXPECT_NE(std::dynamic_pointer_cast<INOIQueryTransactionStatusResponseType>(answer), nullptr);
  EXPECT_EQ(Client->ReadTimeout(), 4000);
  // The next request runs with the new time-out.
  Release = false;
  // A time-out set between requests applies to the next one: 300 ms against the handler's 5 s
  // stall.
  Client->SetReadTimeout(300);
  EXPECT_TRUE(IsTimeoutException(
      FailureOf<platform::http::EHttpError>([&] { Client->QueryTransactionStatus("T", false); })));
}
