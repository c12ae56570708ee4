/*
 * Serves canned invoice-service answers over the TLS test server. SetInvoices pre-encodes each
 * invoice's data document, which is the template with number and issue date swapped, optionally
 * gzipped, then Base64, keyed by number and batch index. Start registers two POST handlers: the
 * digest handler builds the requested page of digest rows, and the data handler returns the
 * pre-encoded data or the failure configured for that invoice. Both handlers record what was asked
 * under FLock, count themselves in FOpenRequests, wait the current latency, and may stall until
 * Release or for at most 60 seconds.
 */
#include "fake_nav_server.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace tlytest {
namespace {

const char* const AnswerHead =
    "<header><requestId>R</requestId><timestamp>2024-03-05T10:00:00.000Z</timestamp>"
    "<requestVersion>3.0</requestVersion><headerVersion>1.0</headerVersion></header>";

// Wraps a body in the named root element with the API namespace, the fixed header and, by default,
// a result with funcCode OK; ErrorEnvelope passes its own error result instead.
std::string Envelope(const std::string& AName, const std::string& ABody,
                     const std::string& AResult = "<result><funcCode>OK</funcCode></result>") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + AName +
         " xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\">" + AnswerHead + AResult + ABody + "</" + AName +
         ">";
}

std::string ErrorEnvelope(const std::string& AMessage) {
  return Envelope("GeneralErrorResponse",
                  "<technicalValidationMessages><validationResultCode>ERROR</validationResultCode>"
                  "<validationErrorCode>INVALID_INVOICE</validationErrorCode><message>" +
                      AMessage + "</message></technicalValidationMessages>",
                  "<result><funcCode>ERROR</funcCode><errorCode>INVALID_REQUEST</errorCode><message>" +
                      AMessage + "</message></result>");
}

std::string Base64(const std::string& ABytes) {
  // Base64 needs 4 output bytes per started 3 input bytes, plus one for the NUL that
  // EVP_EncodeBlock writes; for 5 input bytes that is 4*((5+2)/3)+1 = 9.
  std::string out(4 * ((ABytes.size() + 2) / 3) + 1, '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(ABytes.data()), static_cast<int>(ABytes.size()));
  // EVP_EncodeBlock returns the length without the NUL, so the string is cut back to exactly the
  // encoded text.
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string Gzip(const std::string& ABytes) {
  z_stream z{};
  // Window bits 31 is 15 plus 16, which makes zlib write a gzip header and trailer instead of a
  // raw zlib stream.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // deflateBound gives the worst-case compressed size, so a single deflate call with Z_FINISH has
  // room for all output.
  std::string out(deflateBound(&z, ABytes.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(ABytes.data()));
  z.avail_in = static_cast<uInt>(ABytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The text of the first element of that local name, whatever its prefix; empty when there is none.
std::string ElementText(const std::string& AXml, const std::string& AName) {
  // Each hit of "name>" must directly follow "<" or a prefix's ":" whose "<" does not start a
  // closing tag, so "</invoiceNumber>", "</ns:invoiceNumber>" and longer names such as
  // "originalInvoiceNumber>" are skipped; in "<ns:page>2</ns:page>" looking for "page" gives "2".
  for (size_t at = AXml.find(AName + ">"); at != std::string::npos; at = AXml.find(AName + ">", at + 1)) {
    if (at == 0) continue;
    const char before = AXml[at - 1];
    size_t open = at - 1;
    if (before == ':') {
      open = AXml.rfind('<', at);
      if (open == std::string::npos || AXml[open + 1] == '/') continue;
    } else if (before != '<') {
      continue;
    }
    const size_t start = at + AName.size() + 1;
    const size_t end = AXml.find('<', start);
    return AXml.substr(start, end - start);
  }
  return {};
}

// Counts a request while it is answered.
class OpenRequest {
public:
  // Increments on construction and decrements on destruction, so every return path of a handler,
  // stalls included, keeps OpenRequests right.
  explicit OpenRequest(std::atomic<int>& ACount) : FCount(ACount) { ++FCount; }
  ~OpenRequest() { --FCount; }
  OpenRequest(const OpenRequest&) = delete;
  OpenRequest& operator=(const OpenRequest&) = delete;

private:
  std::atomic<int>& FCount;
};

void ReplaceFirst(std::string& AText, const std::string& AFrom, const std::string& ATo) {
  const size_t at = AText.find(AFrom);
  // Throws when the template lacks the expected element text, so a wrong template stops the test
  // instead of serving unchanged data.
  if (at == std::string::npos) throw std::runtime_error("invoice data template without " + AFrom);
  AText.replace(at, AFrom.size(), ATo);
}

}  // namespace

FakeNavServer::FakeNavServer(const TestCa& ACa, std::string ADataTemplate)
    : FServer(ACa), FTemplate(std::move(ADataTemplate)) {}

FakeNavServer::~FakeNavServer() {
  // Releasing first ends any stalled handler, so Stop can join the server thread without waiting
  // up to a minute.
  Release();
  FServer.Stop();
}

void FakeNavServer::GenerateInvoices(int ACount) {
  std::vector<FakeNavInvoice> invoices;
  for (int k = 1; k <= ACount; ++k) {
    char number[32];
    char date[16];
    std::snprintf(number, sizeof number, "INV-%06d", k);
    // Days count down from 28 and wrap every 28 invoices: invoice 1 gets day 28, invoice 2 day 27,
    // invoice 29 day 28 again.
    std::snprintf(date, sizeof date, "2024-03-%02d", 28 - (k - 1) % 28);
    invoices.push_back({number, 0, date});
  }
  SetInvoices(std::move(invoices));
}

void FakeNavServer::SetInvoices(std::vector<FakeNavInvoice> AInvoices) {
  FInvoices = std::move(AInvoices);
  // Encodings of a previous list are dropped; compression is fixed here, so SetCompressed after
  // this call does not change what is served.
  FEncoded.clear();
  for (const FakeNavInvoice& invoice : FInvoices) {
    const std::string xml = InvoiceDataXml(invoice);
    // The key is number, "#", batch index, e.g. "INV-000001#0"; the data handler builds the same
    // key, using 0 when the request has no batchIndex.
    FEncoded[invoice.Number + "#" + std::to_string(invoice.BatchIndex)] =
        Base64(FCompressed ? Gzip(xml) : xml);
  }
}

std::string FakeNavServer::InvoiceDataXml(const FakeNavInvoice& AInvoice) const {
  std::string xml = FTemplate;
  // The template's own number and date are read first so the replacement matches the whole element
  // text, e.g. "invoiceNumber>X<", rather than any other occurrence of X.
  const std::string number = ElementText(xml, "invoiceNumber");
  const std::string date = ElementText(xml, "invoiceIssueDate");
  ReplaceFirst(xml, "invoiceNumber>" + number + "<", "invoiceNumber>" + AInvoice.Number + "<");
  ReplaceFirst(xml, "invoiceIssueDate>" + date + "<", "invoiceIssueDate>" + AInvoice.IssueDate + "<");
  return xml;
}

int FakeNavServer::PageCount() const {
  // Ceiling division: 250 invoices with page size 100 give (250+99)/100 = 3 pages; an empty list
  // gives 0.
  return static_cast<int>((FInvoices.size() + static_cast<size_t>(FPageSize) - 1) /
                          static_cast<size_t>(FPageSize));
}

std::string FakeNavServer::BaseURL() const {
  return FServer.Url("/invoiceService/v3/");
}

std::vector<int> FakeNavServer::DigestPagesAsked() const {
  std::lock_guard lock(FLock);
  return FPagesAsked;
}

std::vector<std::string> FakeNavServer::InvoicesAsked() const {
  std::lock_guard lock(FLock);
  return FInvoicesAsked;
}

void FakeNavServer::Pause() const {
  if (const int ms = FLatencyMs.load(); ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void FakeNavServer::Stall() const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Polls every 5 ms until Release, so a stall never outlasts 60 seconds.
  while (!FReleased && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::string FakeNavServer::DigestAnswer(int APage) const {
  std::string digests;
  // Pages are 1-based: page 2 with size 100 covers indices 100 to 199, cut short at the end of the
  // list.
  const size_t first = static_cast<size_t>(APage - 1) * static_cast<size_t>(FPageSize);
  for (size_t k = first; k < FInvoices.size() && k < first + static_cast<size_t>(FPageSize); ++k) {
    const FakeNavInvoice& invoice = FInvoices[k];
    digests += "<invoiceDigest><invoiceNumber>" + invoice.Number + "</invoiceNumber>";
    // Batch index and currency are written only when set, following the FakeNavInvoice rules for 0
    // and empty.
    if (invoice.BatchIndex > 0)
      digests += "<batchIndex>" + std::to_string(invoice.BatchIndex) + "</batchIndex>";
    digests +=
        "<invoiceOperation>CREATE</invoiceOperation><invoiceCategory>NORMAL</invoiceCategory>"
        "<invoiceIssueDate>" +
        invoice.IssueDate +
        "</invoiceIssueDate><supplierTaxNumber>12345678</supplierTaxNumber>"
        "<supplierName>Minta Kereskedő Kft.</supplierName><customerTaxNumber>17781234</customerTaxNumber>"
        "<customerName>Vevő " +
        std::to_string(k + 1) +
        " Bt.</customerName><paymentMethod>TRANSFER</paymentMethod><paymentDate>2024-04-05</paymentDate>"
        "<invoiceAppearance>ELECTRONIC</invoiceAppearance><source>OSZ</source>"
        "<invoiceDeliveryDate>" +
        invoice.IssueDate + "</invoiceDeliveryDate>";
    if (!invoice.Currency.empty()) digests += "<currency>" + invoice.Currency + "</currency>";
    // Amounts grow with the row position, e.g. the third row (k = 2) gets net 3000.50 and VAT 810.
    digests +=
        "<invoiceNetAmount>" + std::to_string(1000 * (k + 1)) + ".50</invoiceNetAmount><invoiceVatAmount>" +
        std::to_string(270 * (k + 1)) +
        "</invoiceVatAmount><transactionId>T1</transactionId><index>1</index>"
        "<insDate>2024-03-29T08:00:00.000Z</insDate><completenessIndicator>false</completenessIndicator>"
        "</invoiceDigest>";
  }
  return Envelope("QueryInvoiceDigestResponse", "<invoiceDigestResult><currentPage>" + std::to_string(APage) +
                                                    "</currentPage><availablePage>" +
                                                    std::to_string(PageCount()) + "</availablePage>" +
                                                    digests + "</invoiceDigestResult>");
}

std::string FakeNavServer::DataAnswer(const std::string& AKey) const {
  const auto found = FEncoded.find(AKey);
  // An unknown key answers a valid envelope without invoiceDataResult, the same as Answer::NoData.
  if (found == FEncoded.end()) return Envelope("QueryInvoiceDataResponse", "");
  return Envelope("QueryInvoiceDataResponse", "<invoiceDataResult><invoiceData>" + found->second +
                                                  "</invoiceData><compressedContentIndicator>" +
                                                  (FCompressed ? "true" : "false") +
                                                  "</compressedContentIndicator></invoiceDataResult>");
}

void FakeNavServer::Start() {
  // One thread per kept connection: the download opens up to twice as many as there are processors.
  FServer.Http().new_task_queue = [] { return new httplib::ThreadPool(64); };
  // Headers and body go in separate writes: without this the second waits for the delayed ACK.
  FServer.Http().set_tcp_nodelay(true);
  // A very high keep-alive request limit keeps a reused connection open across a whole download.
  FServer.Http().set_keep_alive_max_count(1000000);
  FServer.Http().Post("/invoiceService/v3/queryInvoiceDigest",
                      [this](const httplib::Request& req, httplib::Response& res) {
                        const OpenRequest open(FOpenRequests);
                        // A missing or non-numeric page element gives 0 from atoi.
                        const int page = std::atoi(ElementText(req.body, "page").c_str());
                        {
                          std::lock_guard lock(FLock);
                          FPagesAsked.push_back(page);
                        }
                        Pause();
                        // The stall comes after recording and latency, so the test can already see
                        // the asked page while the handler hangs.
                        if (page == FDigestStallPage) Stall();
                        if (page == FDigestErrorPage) {
                          res.status = 400;
                          res.set_content(ErrorEnvelope("Hibás lekérdezés"), "application/xml");
                          return;
                        }
                        res.set_content(DigestAnswer(page), "application/xml;charset=UTF-8");
                      });
  FServer.Http().Post(
      "/invoiceService/v3/queryInvoiceData", [this](const httplib::Request& req, httplib::Response& res) {
        const OpenRequest open(FOpenRequests);
        // Counted before the answer is chosen, so failures and stalls count as data requests too.
        ++FDataRequests;
        const std::string number = ElementText(req.body, "invoiceNumber");
        const std::string batch = ElementText(req.body, "batchIndex");
        {
          std::lock_guard lock(FLock);
          FInvoicesAsked.push_back(number);
        }
        Pause();
        const auto answer = FAnswers.find(number);
        switch (answer == FAnswers.end() ? Answer::Data : answer->second) {
          case Answer::Data:
            res.set_content(DataAnswer(number + "#" + (batch.empty() ? "0" : batch)), "application/xml");
            return;
          case Answer::NoData:
            res.set_content(Envelope("QueryInvoiceDataResponse", ""), "application/xml");
            return;
          case Answer::ErrorAnswer:
            res.status = 400;
            res.set_content(ErrorEnvelope("A számla nem kérdezhető le: " + number), "application/xml");
            return;
          case Answer::HttpFailure:
            res.status = 404;
            res.set_content("Not Found", "text/plain");
            return;
          case Answer::NotXml:
            res.status = 500;
            res.set_content("internal error", "text/plain");
            return;
          case Answer::Stall:
            Stall();
            // After Release a stalled request is answered with the normal invoice data.
            res.set_content(DataAnswer(number + "#" + (batch.empty() ? "0" : batch)), "application/xml");
            return;
        }
      });
  FServer.Start();
}

}  // namespace tlytest
