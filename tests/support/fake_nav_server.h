#pragma once

// A fake of the tax authority's invoice service on the TLS test server: invoice digests page by
// page and each invoice's data (Base64, gzip inside when asked for), built from one invoice data
// document whose number and issue date are replaced per invoice. Single invoices can answer with an
// error, with no data, with 404, with a text that is no XML or not at all (a stall until Release()).

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tls_test_server.h"

namespace tlytest {

struct FakeNavInvoice {
  std::string Number;
  int BatchIndex = 0;            // 0: the digest carries none
  std::string IssueDate;         // yyyy-mm-dd
  std::string Currency = "HUF";  // empty: the digest carries none
};

class FakeNavServer {
public:
  enum class Answer { Data, NoData, ErrorAnswer, HttpFailure, NotXml, Stall };

  // ADataTemplate: invoice data XML holding one <invoiceNumber> and one <invoiceIssueDate>.
  FakeNavServer(const TestCa& ACa, std::string ADataTemplate);
  ~FakeNavServer();
  FakeNavServer(const FakeNavServer&) = delete;
  FakeNavServer& operator=(const FakeNavServer&) = delete;

  // Set-up, before Start().
  // ACount invoices "INV-000001"... with issue dates spread over the days of March 2024 backwards,
  // so the list order is not the date order.
  void GenerateInvoices(int ACount);
  void SetInvoices(std::vector<FakeNavInvoice> AInvoices);
  void SetPageSize(int AValue) { FPageSize = AValue; }
  void SetCompressed(bool AValue) { FCompressed = AValue; }
  // The answer to the data request of one invoice number (Data for every other).
  void SetAnswer(const std::string& AInvoiceNumber, Answer AAnswer) { FAnswers[AInvoiceNumber] = AAnswer; }
  // The digest page that answers with an error (0: none) or stalls (0: none).
  void SetDigestErrorPage(int APage) { FDigestErrorPage = APage; }
  void SetDigestStallPage(int APage) { FDigestStallPage = APage; }

  // Any time: the pause before every answer.
  void SetLatencyMs(int AValue) { FLatencyMs = AValue; }

  void Start();
  // Ends every stall; the destructor does it too.
  void Release() { FReleased = true; }

  // "https://127.0.0.1:<port>/invoiceService/v3/"
  std::string BaseURL() const;
  const std::vector<FakeNavInvoice>& Invoices() const { return FInvoices; }
  int PageCount() const;

  // What arrived so far.
  std::vector<int> DigestPagesAsked() const;
  std::vector<std::string> InvoicesAsked() const;
  int DataRequestCount() const { return FDataRequests; }
  // Requests being answered now (stalls included).
  int OpenRequests() const { return FOpenRequests; }

  // The invoice data text (before encoding) of an invoice of the list.
  std::string InvoiceDataXml(const FakeNavInvoice& AInvoice) const;

private:
  void Pause() const;
  void Stall() const;
  std::string DigestAnswer(int APage) const;
  std::string DataAnswer(const std::string& AInvoiceNumber) const;

  TlsTestServer FServer;
  std::string FTemplate;
  std::vector<FakeNavInvoice> FInvoices;
  std::map<std::string, std::string> FEncoded;  // invoice number -> invoice data as sent
  std::map<std::string, Answer> FAnswers;
  int FPageSize = 100;
  bool FCompressed = false;
  int FDigestErrorPage = 0;
  int FDigestStallPage = 0;
  std::atomic<int> FLatencyMs{0};
  std::atomic<bool> FReleased{false};
  std::atomic<int> FDataRequests{0};
  std::atomic<int> FOpenRequests{0};
  mutable std::mutex FLock;
  std::vector<int> FPagesAsked;
  std::vector<std::string> FInvoicesAsked;
};

}  // namespace tlytest
