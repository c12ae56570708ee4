/*
 * Tests the invoice tasks that query a fake authority server over HTTPS with a test CA. The digest
 * task reads pages of invoice headers into preview rows. The download task reads each selected
 * invoice with a pool of workers, then writes debug files and reads back invoice files. Each test
 * sets up the fake server's invoices and failures, runs one task through FQueue and FWindow, and
 * checks the end status, error records, rows or invoices, and what the server logged. The cancel
 * tests pass a callback that cancels the running task once the server has seen a given request.
 */
#include "app.invoicetasks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "fake_nav_server.h"
#include "invoice_task_runner.h"
#include "test_files.h"

using platform::rtl::EAggregateException;
using platform::threading::ManualMainThreadQueue;
using tlytest::FakeNavServer;
using tlytest::TRunEnd;
using namespace std::chrono_literals;

namespace {

class InvoiceTasksTest : public ::testing::Test {
protected:
  // PrepareInvoiceTasks runs once for the whole suite, before any test of it.
  static void SetUpTestSuite() { tlytest::PrepareInvoiceTasks(); }

  InvoiceTasksTest() {
    // The manual queue becomes the main-thread queue, so work posted to the main thread runs only
    // when FQueue is processed. CURL_CA_BUNDLE points at the PEM file of the CA the fake server is
    // built with.
    platform::threading::SetMainThreadQueue(FQueue);
    ::setenv("CURL_CA_BUNDLE", FCa.PemFile().c_str(), 1);
  }
  ~InvoiceTasksTest() override {
    // The queue is processed until no task manager is alive and then drained, and only after that
    // is it uninstalled. Work that a finishing manager posts to the main thread still runs on
    // FQueue.
    FQueue->ProcessUntil([] { return TqevTaskManager::LiveManagerCount() == 0; });
    FQueue->Drain();
    platform::threading::SetMainThreadQueue(nullptr);
    ::unsetenv("CURL_CA_BUNDLE");
  }

  FakeNavServer& Server() {
    // The server is built on first use from the v3_huf.xml sample. A test that resets FServer gets
    // a fresh server, with its own invoices, answers and request log, on the next call.
    if (!FServer)
      FServer = std::make_unique<FakeNavServer>(
          FCa, tly_test::ReadFileBytes(tly_test::SourceDir() + "/tests/noi/invoicedata/v3_huf.xml"));
    return *FServer;
  }

  TRunEnd RunDigest(const TDigestQuery& AQuery, TPreloadRows& ARows,
                    const tlytest::TWhileRunning& AWhile = {}) {
    // AWhile, when given, receives the running task; the cancel tests use it to cancel the task
    // from outside.
    return tlytest::RunDigestTask(*FQueue, FWindow, AQuery, ARows, AWhile);
  }
  TRunEnd RunDownload(const TDownloadQuery& AQuery, TImportInvoices& AInvoices,
                      const tlytest::TWhileRunning& AWhile = {}) {
    return tlytest::RunDownloadTask(*FQueue, FWindow, AQuery, AInvoices, AWhile);
  }

  TDigestQuery DigestQuery(TInvoiceDirection ADirection = idOutbound) {
    TDigestQuery query;
    query.RestParams = tlytest::TestCredentials;
    query.Direction = ADirection;
    // The digest covers March 2024 on the fake server's URL. Calling Server() here creates the
    // server if the test has not done so yet.
    query.BeginDate = platform::types::EncodeDate(2024, 3, 1);
    query.EndDate = platform::types::EncodeDate(2024, 3, 31);
    query.BaseURL = Server().BaseURL();
    return query;
  }

  TDownloadQuery DownloadQuery() {
    TDownloadQuery query;
    query.RestParams = tlytest::TestCredentials;
    query.BaseURL = Server().BaseURL();
    return query;
  }

  // The invoices of the fake authority's list, made as the window makes them from the preview rows.
  std::unique_ptr<TImportInvoices> SelectedInvoices(TInvoiceDirection ADirection = idOutbound) {
    auto invoices = std::make_unique<TImportInvoices>();
    // One invoice is built per fake invoice, in the server's order, with its number and batch
    // index. 17781234 is the partner tax number that the outbound digest row shows as PADOSZAM.
    for (const tlytest::FakeNavInvoice& fake : Server().Invoices()) {
      auto* invoice = new TImportInvoice();
      invoice->SetInvoiceNumber(fake.Number);
      invoice->SetBatchIndex(fake.BatchIndex);
      invoice->SetDirection(ADirection);
      invoice->GetPartner(false)->SetTaxNumber("17781234");
      invoices->Add(invoice);
    }
    return invoices;
  }

  // Polls every millisecond with no time limit, so a condition that never becomes true hangs the
  // test.
  static void WaitFor(const std::function<bool()>& ADone) {
    while (!ADone()) std::this_thread::sleep_for(1ms);
  }

  // FCa is declared before FServer, so it is destroyed after the server that was built with it.
  tlytest::TestCa FCa;
  std::shared_ptr<ManualMainThreadQueue> FQueue = std::make_shared<ManualMainThreadQueue>();
  std::unique_ptr<FakeNavServer> FServer;
  // FWindow keeps its warnings and rest client list across loop iterations within one test.
  tlytest::TWindowState FWindow;
};

std::vector<std::string> MessagesOf(const TValidationRecords& ARecords) {
  std::vector<std::string> messages;
  for (const TValidationRecord& record : ARecords) messages.push_back(record.Message);
  return messages;
}

}  // namespace

// Worked from the table: 6 invoices on 4 processors give 6/3 = 2 workers. 30 give 10, cut to 2×4 =
// 8. 9 on one processor give 3, cut to 2. 0 and 5 give 0 and 1, and both end up as 1.
TEST(InvoiceTasks, WorkerCountIsAThirdOfTheInvoicesWithinOneAndTwicePerProcessor) {
  struct TCase {
    int Invoices;
    int Processors;
    int Workers;
  };
  const TCase cases[] = {{0, 4, 1},  {1, 4, 1},  {2, 4, 1},   {5, 4, 1},     {6, 4, 2},
                         {12, 4, 4}, {30, 4, 8}, {300, 4, 8}, {1000, 8, 16}, {9, 1, 2}};
  for (const TCase& c : cases)
    EXPECT_EQ(GetImportTaskCount(c.Invoices, c.Processors), c.Workers)
        << c.Invoices << " on " << c.Processors;
}

TEST_F(InvoiceTasksTest, DigestPagesBecomeRowsInOrder) {
  struct TCase {
    int Invoices;
    std::vector<int> Pages;
  };
  // Even zero invoices ask for page 1. The error test below shows 100 rows per page, which is why
  // 250 invoices ask for pages 1 to 3.
  for (const TCase& c : {TCase{0, {1}}, TCase{250, {1, 2, 3}}}) {
    // Each case needs a fresh server, with its own invoice count and its own log of pages asked.
    FServer.reset();
    Server().GenerateInvoices(c.Invoices);
    Server().Start();
    TPreloadRows rows;
    const TRunEnd end = RunDigest(DigestQuery(), rows);
    EXPECT_EQ(end.Status, tsCompleted);
    EXPECT_TRUE(end.Errors.empty()) << (end.Errors.empty() ? "" : end.Errors[0].Message);
    EXPECT_EQ(Server().DigestPagesAsked(), c.Pages);
    ASSERT_EQ(rows.size(), static_cast<size_t>(c.Invoices));
    // Rows keep the server's order across page boundaries.
    for (size_t k = 0; k < rows.size(); ++k) ASSERT_EQ(rows[k].SZAMLASZAM, Server().Invoices()[k].Number);
  }
}

TEST_F(InvoiceTasksTest, DigestRowTakesThePartnerOfTheDirectionAndDefaultsTheCurrency) {
  // The first invoice has batch index 2 and an empty currency; the second has EUR.
  Server().SetInvoices({{"A-1", 2, "2024-03-05", ""}, {"A-2", 0, "2024-03-06", "EUR"}});
  Server().Start();
  for (TInvoiceDirection direction : {idOutbound, idInBound}) {
    TPreloadRows rows;
    ASSERT_EQ(RunDigest(DigestQuery(direction), rows).Status, tsCompleted);
    ASSERT_EQ(rows.size(), 2u);
    const TPreloadRow& row = rows[0];
    EXPECT_EQ(row.BATCHINDEX, 2);
    EXPECT_EQ(row.KELTE.Value, platform::types::EncodeDate(2024, 3, 5).Value);
    EXPECT_EQ(row.TELJIDO.Value, platform::types::EncodeDate(2024, 3, 5).Value);
    // With the issue date 2024-03-05, the expected due date is 2024-04-05.
    EXPECT_EQ(row.FIZHAT.Value, platform::types::EncodeDate(2024, 4, 5).Value);
    EXPECT_EQ(row.FIZMOD, "TRANSFER");
    EXPECT_EQ(row.NETTO.ToString(), "1000.5");
    EXPECT_EQ(row.DEVIZANEM, "HUF");
    EXPECT_EQ(rows[1].DEVIZANEM, "EUR");
    // The partner fields follow the direction: inbound rows show the selling party, outbound rows
    // show the buying party.
    EXPECT_EQ(row.PARTNERNEV, direction == idInBound ? "Minta Kereskedő Kft." : "Vevő 1 Bt.");
    EXPECT_EQ(row.PADOSZAM, direction == idInBound ? "12345678" : "17781234");
  }
}

TEST_F(InvoiceTasksTest, DigestErrorAnswerStopsThePagingWithItsRecords) {
  Server().GenerateInvoices(250);
  Server().SetDigestErrorPage(2);
  Server().Start();
  TPreloadRows rows;
  const TRunEnd end = RunDigest(DigestQuery(), rows);
  // The error answer on page 2 ends the paging, so page 3 is never asked. Page 1's 100 rows stay.
  EXPECT_EQ(Server().DigestPagesAsked(), (std::vector<int>{1, 2}));
  EXPECT_EQ(rows.size(), 100u);
  ASSERT_FALSE(end.Errors.empty());
  EXPECT_NE(MessagesOf(end.Errors)[0].find("Hibás lekérdezés"), std::string::npos);
}

TEST_F(InvoiceTasksTest, CancelDuringADigestPageClosesTheRequestAndEndsCancelled) {
  Server().GenerateInvoices(250);
  Server().SetDigestStallPage(2);
  Server().Start();
  TPreloadRows rows;
  // Page 2 stalls, so the task is still waiting on it when the callback cancels it and closes its
  // rest clients.
  const TRunEnd end = RunDigest(DigestQuery(), rows, [&](std::shared_ptr<IqevTaskManager> ATask) {
    WaitFor([&] { return Server().DigestPagesAsked().size() == 2; });
    ATask->Cancel();
    CancelRestClients(FWindow.State);
  });
  EXPECT_EQ(end.Status, tsCancelled);
  // A cancellation is not an error, so the run ends cancelled with no records.
  EXPECT_TRUE(end.Errors.empty()) << (end.Errors.empty() ? "" : end.Errors[0].Message);
  EXPECT_EQ(rows.size(), 100u);
  // The client list is read under FResultLock. Its one slot remains in the list but now holds
  // null.
  std::lock_guard lock(FWindow.FResultLock);
  EXPECT_EQ(FWindow.FRestClientList, std::vector<TNOIAbstractRestClient*>{nullptr});
}

TEST_F(InvoiceTasksTest, DownloadReadsEveryInvoiceAndKeepsThemWhenOneFails) {
  for (const bool compressed : {false, true}) {
    // The same checks run once with plain answers and once with compressed answers, each time on a
    // fresh server.
    FServer.reset();
    Server().SetCompressed(compressed);
    Server().GenerateInvoices(200);
    Server().SetAnswer("INV-000100", FakeNavServer::Answer::ErrorAnswer);
    Server().SetAnswer("INV-000120", FakeNavServer::Answer::NoData);
    Server().Start();
    auto invoices = SelectedInvoices();
    // The warnings from the previous iteration must not count in this one.
    FWindow.FWarnings.clear();
    const TRunEnd end = RunDownload(DownloadQuery(), *invoices);

    EXPECT_EQ(end.Status, tsCompleted);
    // The answer's result and its technical message, both about the failed invoice.
    ASSERT_EQ(end.Errors.size(), 2u);
    for (const TValidationRecord& error : end.Errors)
      EXPECT_NE(error.Message.find("INV-000100"), std::string::npos) << error.Message;
    // One worker ended at the failure; the others took every remaining invoice.
    EXPECT_EQ(Server().DataRequestCount(), 200);
    ASSERT_EQ(invoices->Count(), 200);
    int read = 0;
    for (TImportInvoice* invoice : *invoices) {
      if (invoice->InvoiceNumber() == "INV-000100" || invoice->InvoiceNumber() == "INV-000120") continue;
      // Counts the invoices read completely: with data, with the sample's supplier, and with
      // lines.
      read += !invoice->NoData() && invoice->Supplier()->Name() == "Minta Kereskedő Kft." &&
              !invoice->GetLines(false).empty();
    }
    EXPECT_EQ(read, 198) << "compressed " << compressed;
    ASSERT_EQ(FWindow.FWarnings.size(), 1u);
    EXPECT_EQ(FWindow.FWarnings[0].ErrorCode.AsString(), "Nincs adat");
    EXPECT_EQ(FWindow.FWarnings[0].Message, "A(z) INV-000120 számú számla adatait nem adja vissza a NAV!");
    // Index 119 holds INV-000120, because the list keeps the server's numbering order.
    EXPECT_TRUE((*invoices)[119]->NoData());

    // floor compares only the day part of the issue dates.
    SortInvoicesByIssueDate(*invoices);
    for (int k = 1; k < invoices->Count(); ++k)
      ASSERT_LE(std::floor((*invoices)[k - 1]->InvoiceIssueDate().Value),
                std::floor((*invoices)[k]->InvoiceIssueDate().Value));
  }
}

TEST_F(InvoiceTasksTest, WorkerExceptionsBecomeErrorRecords) {
  Server().GenerateInvoices(9);
  // 9 invoices give 9/3 = 3 workers on two or more processors. Each of the three failing answers
  // ends one of them.
  Server().SetAnswer("INV-000002", FakeNavServer::Answer::HttpFailure);
  Server().SetAnswer("INV-000003", FakeNavServer::Answer::NotXml);
  Server().SetAnswer("INV-000005", FakeNavServer::Answer::Stall);
  Server().Start();
  auto invoices = SelectedInvoices();
  TDownloadQuery query = DownloadQuery();
  // Long enough that only the stalled answer runs out of it, even under ThreadSanitizer on a busy machine.
  query.ReadTimeout = 3000;
  const TRunEnd end = RunDownload(query, *invoices);
  // Lets the stalled answer go after the run has already ended.
  Server().Release();

  EXPECT_EQ(end.Status, tsExcepted);
  std::vector<std::string> messages = MessagesOf(end.Errors);
  // Workers finish in any order, so the messages are sorted before they are compared.
  std::sort(messages.begin(), messages.end());
  // Three workers, each ended by its own failure.
  ASSERT_EQ(messages.size(), 3u) << ::testing::PrintToString(messages);
  EXPECT_EQ(messages[0], "A NAV szerver hibát ad vissza! Not Found");
  EXPECT_EQ(messages[1], "A NAV szerver nem válaszol! Próbálkozzon a lekérdezési időszak szűkítésével!");
  // rfind at position 0 checks that the message starts with Invalid XML.
  EXPECT_EQ(messages[2].rfind("Invalid XML", 0), 0u) << messages[2];
  for (const TValidationRecord& record : end.Errors) {
    EXPECT_EQ(record.ValidationType, vaException);
    EXPECT_EQ(record.ResultCode.AsString(), "App. Exception");
    EXPECT_FALSE(record.ErrorCode.AsString().empty());
  }
}

TEST_F(InvoiceTasksTest, CancelDuringTheDownloadClosesEveryConnection) {
  Server().GenerateInvoices(200);
  // A 5 ms latency on each answer keeps the download running, so the cancellation comes before all
  // 200 invoices are asked.
  Server().SetLatencyMs(5);
  Server().SetAnswer("INV-000040", FakeNavServer::Answer::Stall);
  Server().Start();
  auto invoices = SelectedInvoices();
  const TRunEnd end = RunDownload(DownloadQuery(), *invoices, [&](std::shared_ptr<IqevTaskManager> ATask) {
    WaitFor([&] {
      const auto asked = Server().InvoicesAsked();
      return std::find(asked.begin(), asked.end(), "INV-000040") != asked.end();
    });
    ATask->Cancel();
    CancelRestClients(FWindow.State);
  });
  // Ended although one answer never came.
  EXPECT_EQ(end.Status, tsCancelled);
  EXPECT_TRUE(end.Errors.empty()) << (end.Errors.empty() ? "" : end.Errors[0].Message);
  // Fewer than 200 requests shows that the remaining invoices were dropped after the cancellation.
  EXPECT_LT(Server().DataRequestCount(), 200);
}

TEST_F(InvoiceTasksTest, DebugFilesAreNamedSafelyAndReplaceLinks) {
  // Two invoices share the number A-1 with batch indexes 1 and 2. The third number contains path
  // separators.
  Server().SetInvoices({{"A-1", 1, "2024-03-05"}, {"A-1", 2, "2024-03-06"}, {"B/../2", 0, "2024-03-07"}});
  Server().Start();
  auto invoices = SelectedInvoices();
  tly_test::TTempFolder temp;
  const std::string folder = temp.File("debug/nested");
  TDownloadQuery query = DownloadQuery();
  query.Debug = true;
  query.DebugFolder = folder;
  // SharedNumbers holds the numbers that occur more than once. The expected file names add the
  // batch index only for these numbers.
  query.SharedNumbers = SharedInvoiceNumbers(invoices->List());
  EXPECT_EQ(query.SharedNumbers, std::set<std::string>{"A-1"});
  // A link where a debug file goes must not lead the write elsewhere.
  const std::string victim = temp.File("victim.txt");
  tly_test::WriteFileBytes(victim, "keep");
  std::filesystem::create_directories(folder);
  // A link to victim.txt is planted under the name that the second A-1 invoice's debug file will
  // take.
  ASSERT_EQ(::symlink(victim.c_str(), (folder + "/A-1_2.xml").c_str()), 0);

  const TRunEnd end = RunDownload(query, *invoices);
  ASSERT_EQ(end.Status, tsCompleted);
  EXPECT_EQ(tly_test::ReadFileBytes(victim), "keep");
  // Slashes become underscores, so B/../2 is written as B_.._2.xml inside the folder.
  for (const char* name : {"A-1_1.xml", "A-1_2.xml", "B_.._2.xml"}) {
    const std::string file = folder + "/" + name;
    EXPECT_FALSE(std::filesystem::is_symlink(file)) << name;
    EXPECT_NE(tly_test::ReadFileBytes(file).find("<invoiceNumber>"), std::string::npos) << name;
  }
  // Exactly three entries: the planted link was replaced, not kept next to the new file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
            3);
  // A trailing slash on the folder is not doubled, a colon becomes an underscore, and an empty
  // extension adds no dot.
  EXPECT_EQ(DebugFileName("/d", "allinvoice", "json"), "/d/allinvoice.json");
  EXPECT_EQ(DebugFileName("/d/", "a:b", ""), "/d/a_b");
}

TEST_F(InvoiceTasksTest, InvoiceFileReadsBackTheDebugDump) {
  Server().GenerateInvoices(4);
  Server().Start();
  auto invoices = SelectedInvoices(idInBound);
  ASSERT_EQ(RunDownload(DownloadQuery(), *invoices).Status, tsCompleted);
  tly_test::TTempFolder temp;
  const std::string file = DebugFileName(temp.File("debug"), "allinvoice", "json");
  // The downloaded invoices are written as a JSON dump and then read back through ReadInvoiceFile.
  WriteDebugFile(file, InvoicesToJSON(*invoices));

  const auto read = ReadInvoiceFile(file);
  ASSERT_EQ(read->Count(), 4);
  for (int k = 0; k < 4; ++k) {
    TImportInvoice* invoice = (*read)[k];
    EXPECT_EQ(invoice->InvoiceNumber(), (*invoices)[k]->InvoiceNumber());
    EXPECT_EQ(invoice->Direction(), idInBound);
    ASSERT_FALSE(invoice->GetLines(false).empty());
    // No accounts were proposed, so every account field reads back as null.
    for (TCustomImportInvoiceLine* line : invoice->GetLines(false)) {
      for (const platform::rtti::Variant* account :
           {&line->LineNetAccountNumber(), &line->LineVatAccountNumberPayable(),
            &line->LineVatAccountNumberReclaimable(), &line->LineVatAccountNumberReverse()})
        EXPECT_TRUE(account->IsNull());
    }
  }
}

TEST_F(InvoiceTasksTest, InvoiceFileWithoutInvoicesIsAnErrorNamingTheFile) {
  tly_test::TTempFolder temp;
  struct TCase {
    const char* Name;
    const char* Text;  // nullptr: no file
  };
  // The cases are a single invoice object instead of a list, an empty list, text that is not JSON,
  // and a file that does not exist.
  const TCase cases[] = {
      {"other.json", R"({"TImportInvoice":{"@id":"1","InvoiceNumber":"X"}})"},
      {"empty.json", R"({"TObjectList<noi.reader.invoice.TImportInvoice>":{"@id":"1"}})"},
      {"broken.json", "{not json"},
      {"missing.json", nullptr},
  };
  for (const TCase& c : cases) {
    const std::string file = temp.File(c.Name);
    if (c.Text) tly_test::WriteFileBytes(file, c.Text);
    // Every case must throw. Reaching ADD_FAILURE means the read returned normally.
    try {
      ReadInvoiceFile(file);
      ADD_FAILURE() << c.Name << " gave invoices";
    } catch (const EInvoiceFileError& e) {
      // The message must contain the full path of the file.
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
  }
}
