// Peak heap of decoding and reading invoice data at the XML limit, and of refusing a gzip bomb.
// Every allocation of the process is counted (malloc and its kin stand in front of glibc's), so the
// figures hold the C++ objects, libxml2's tree and zlib's state alike. "peak_per_limit" is the peak
// above what was live before the step (the answer text is) divided by the limit: near 1 means that
// no stage holds a second copy of the data.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include "noi.reader.h"
#include "noi.reader.invoicedata.h"
#include "qev.core.zip.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<int64_t> Live{0};
std::atomic<int64_t> Peak{0};

void* Counted(void* p) {
  if (p) {
    const int64_t now = Live += static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = Peak.load(std::memory_order_relaxed);
    while (now > peak && !Peak.compare_exchange_weak(peak, now)) {
    }
  }
  return p;
}

void Uncount(void* p) {
  if (p) Live -= static_cast<int64_t>(malloc_usable_size(p));
}

}  // namespace

extern "C" {
void* malloc(size_t n) {
  return Counted(__libc_malloc(n));
}
void* calloc(size_t n, size_t size) {
  return Counted(__libc_calloc(n, size));
}
void free(void* p) {
  Uncount(p);
  __libc_free(p);
}
void* realloc(void* p, size_t n) {
  Uncount(p);
  void* q = __libc_realloc(p, n);
  // A failed realloc keeps the old block.
  return Counted(q ? q : (n ? p : nullptr));
}
void* memalign(size_t alignment, size_t n) {
  return Counted(__libc_memalign(alignment, n));
}
void* aligned_alloc(size_t alignment, size_t n) {
  return memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
  *out = memalign(alignment, n);
  return *out || !n ? 0 : ENOMEM;
}
}

namespace {

const size_t Limit = platform::xml::ParseOptions().MaxSize;

// A version 3.0 invoice of one line, made exactly ASize bytes long with blanks before its end tag.
std::string InvoiceOfSize(size_t ASize) {
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><InvoiceData "
      "xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/data\" "
      "xmlns:base=\"http://schemas.nav.gov.hu/OSA/3.0/base\"><invoiceNumber>TLY-1</invoiceNumber>"
      "<invoiceIssueDate>2024-03-05</invoiceIssueDate><completenessIndicator>false</completenessIndicator>"
      "<invoiceMain><invoice><invoiceHead><supplierInfo><supplierTaxNumber><base:taxpayerId>12345678"
      "</base:taxpayerId></supplierTaxNumber><supplierName>Minta Kft.</supplierName></supplierInfo>"
      "<invoiceDetail><invoiceCategory>NORMAL</invoiceCategory><currencyCode>HUF</currencyCode>"
      "<exchangeRate>1</exchangeRate></invoiceDetail></invoiceHead><invoiceSummary><summaryNormal>"
      "<invoiceNetAmount>1000</invoiceNetAmount><invoiceNetAmountHUF>1000</invoiceNetAmountHUF>"
      "<invoiceVatAmount>270</invoiceVatAmount><invoiceVatAmountHUF>270</invoiceVatAmountHUF></summaryNormal>"
      "</invoiceSummary></invoice></invoiceMain>";
  const std::string tail = "</InvoiceData>";
  return head + std::string(ASize - head.size() - tail.size(), ' ') + tail;
}

std::string AsAnswer(const std::string& AText, bool ACompressed) {
  const std::vector<uint8_t> bytes(AText.begin(), AText.end());
  return TqevBase64::Encode(ACompressed ? TGzip::Compress(bytes) : bytes);
}

// Runs the step once per iteration and reports its peak above what was live before it.
template <typename Step>
void MeasurePeak(benchmark::State& state, size_t AInputSize, Step AStep) {
  int64_t worst = 0;
  for (auto _ : state) {
    const int64_t before = Live.load();
    Peak = before;
    AStep();
    worst = std::max(worst, Peak.load() - before);
  }
  state.counters["input_MiB"] = double(AInputSize) / (1 << 20);
  state.counters["peak_MiB"] = double(worst) / (1 << 20);
  state.counters["peak_per_limit"] = double(worst) / double(Limit);
}

void BM_DecodeCompressedAtTheLimit(benchmark::State& state) {
  const std::string answer = AsAnswer(InvoiceOfSize(Limit), true);
  MeasurePeak(state, answer.size(), [&] { benchmark::DoNotOptimize(DecodeInvoiceData(answer, true)); });
}

// The inflating step alone, without the UTF-8 repair after it.
void BM_InflateAtTheLimit(benchmark::State& state) {
  const std::string text = InvoiceOfSize(Limit);
  const std::vector<uint8_t> compressed = TGzip::Compress(std::vector<uint8_t>(text.begin(), text.end()));
  MeasurePeak(state, compressed.size(),
              [&] { benchmark::DoNotOptimize(TGzip::DeCompress(compressed, Limit)); });
}

void BM_DecodePlainAtTheLimit(benchmark::State& state) {
  const std::string answer = AsAnswer(InvoiceOfSize(Limit), false);
  MeasurePeak(state, answer.size(), [&] { benchmark::DoNotOptimize(DecodeInvoiceData(answer, false)); });
}

void BM_ReadCompressedAtTheLimit(benchmark::State& state) {
  static const bool initialized = [] {
    RegisterReaderInvoiceTypes();
    InitializeNOIInvoiceReaders();
    return true;
  }();
  (void)initialized;
  const std::string answer = AsAnswer(InvoiceOfSize(Limit), true);
  MeasurePeak(state, answer.size(), [&] {
    TXMLDocumentOwner owner;
    TImportInvoice invoice;
    TValidationRecords warnings;
    ReadInvoiceData(&invoice, answer, true, TNOIXML::CreateXMLDocument(&owner), warnings);
  });
}

// The blanks bomb: 256 MiB of blanks in about 270 KB of Base64, refused at the limit.
void BM_RefuseCompressedBomb(benchmark::State& state) {
  const std::string answer = AsAnswer(std::string(size_t(256) << 20, ' '), true);
  MeasurePeak(state, answer.size(), [&] {
    try {
      DecodeInvoiceData(answer, true);
    } catch (const EZDecompressionError&) {
    }
  });
}

}  // namespace

BENCHMARK(BM_DecodeCompressedAtTheLimit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InflateAtTheLimit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodePlainAtTheLimit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadCompressedAtTheLimit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RefuseCompressedBomb)->Unit(benchmark::kMillisecond)->Iterations(3);
