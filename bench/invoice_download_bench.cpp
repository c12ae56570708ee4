// The whole road of one download against the fake tax authority (TLS on loopback): the digest
// pages into preview rows, an invoice per row, then the parallel download of every invoice's data,
// decoded and read into the model.
//
// BM_DownloadRoad: 1,000 invoices, 50 ms added to every answer; "bound_ms" is the time the
// latency alone allows (digest pages x latency + invoices x latency / workers) and "over_bound" the
// wall time's ratio to it.
// BM_DownloadCostPerInvoice: no added latency, 10 to 10,000 invoices; "us_per_invoice" should stay flat.

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "fake_nav_server.h"
#include "invoice_task_runner.h"

namespace {

std::string ReadTemplate() {
  std::ifstream in(std::string(TLY_INVOICE_FIXTURES) + "/v3_huf.xml", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct TBenchWorld {
  TBenchWorld() {
    tlytest::PrepareInvoiceTasks();
    ::setenv("CURL_CA_BUNDLE", Ca.PemFile().c_str(), 1);
    platform::threading::SetMainThreadQueue(Queue);
  }
  tlytest::TestCa Ca;
  std::shared_ptr<platform::threading::ManualMainThreadQueue> Queue =
      std::make_shared<platform::threading::ManualMainThreadQueue>();
  std::string Template = ReadTemplate();
};

TBenchWorld& World() {
  static TBenchWorld world;
  return world;
}

double MsSince(std::chrono::steady_clock::time_point AStart) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - AStart).count();
}

// One run of the road, its digest part's time added to ADigestMs; false when it did not read every invoice.
bool RunRoad(tlytest::FakeNavServer& AServer, int AInvoices, double& ADigestMs) {
  const auto start = std::chrono::steady_clock::now();
  tlytest::TWindowState window;
  TDigestQuery digest;
  digest.RestParams = tlytest::TestCredentials;
  digest.BeginDate = platform::types::EncodeDate(2024, 3, 1);
  digest.EndDate = platform::types::EncodeDate(2024, 3, 31);
  digest.BaseURL = AServer.BaseURL();
  TPreloadRows rows;
  if (tlytest::RunDigestTask(*World().Queue, window, digest, rows).Status != tsCompleted) return false;
  ADigestMs += MsSince(start);
  auto invoices = tlytest::InvoicesOfRows(rows, idOutbound);
  TDownloadQuery download;
  download.RestParams = tlytest::TestCredentials;
  download.BaseURL = AServer.BaseURL();
  const tlytest::TRunEnd end = tlytest::RunDownloadTask(*World().Queue, window, download, *invoices);
  if (end.Status != tsCompleted || invoices->Count() != AInvoices) return false;
  for (const TImportInvoice* invoice : *invoices)
    if (invoice->Supplier()->Name().empty()) return false;
  return true;
}

void BM_DownloadRoad(benchmark::State& state) {
  const int invoices = static_cast<int>(state.range(0));
  const int latency = static_cast<int>(state.range(1));
  tlytest::FakeNavServer server(World().Ca, World().Template);
  server.GenerateInvoices(invoices);
  server.SetLatencyMs(latency);
  server.Start();
  const int workers = GetImportTaskCount(invoices, static_cast<int>(std::thread::hardware_concurrency()));
  // The first road against a fresh server also pays for its connections' first handshakes.
  double digestMs = 0;
  const auto first = std::chrono::steady_clock::now();
  if (!RunRoad(server, invoices, digestMs)) state.SkipWithError("the road did not read every invoice");
  state.counters["first_run_ms"] = MsSince(first);
  double wallMs = 0;
  digestMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!RunRoad(server, invoices, digestMs)) state.SkipWithError("the road did not read every invoice");
    wallMs += MsSince(start);
  }
  wallMs /= static_cast<double>(state.iterations());
  state.counters["digest_ms"] = digestMs / static_cast<double>(state.iterations());
  const double boundMs = server.PageCount() * latency + static_cast<double>(invoices) * latency / workers;
  state.counters["workers"] = workers;
  state.counters["pages"] = server.PageCount();
  state.counters["wall_ms"] = wallMs;
  state.counters["bound_ms"] = boundMs;
  if (boundMs > 0) state.counters["over_bound"] = wallMs / boundMs;
  state.counters["us_per_invoice"] = wallMs * 1000.0 / invoices;
}

}  // namespace

BENCHMARK(BM_DownloadRoad)
    ->Name("BM_DownloadRoad")
    ->Args({1000, 50})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DownloadRoad)
    ->Name("BM_DownloadCostPerInvoice")
    ->Args({10, 0})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
