// 100,000 invoice lines (10,000 invoices of 10 lines) through the Armada converter into a file,
// beside writing the same bytes raw into a file, and the converter alone into memory.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "converter.armada.h"
#include "platform.types.datetime.h"

namespace {

// 10,000 invoices of 10 lines each give the 100,000 lines that Report counts.
constexpr int InvoiceCount = 10000;
constexpr int LinesPerInvoice = 10;

TImportInvoiceList& Invoices() {
  // Built once on the first call, shared by every benchmark and never freed. BM_ArmadaToFile and
  // BM_RawBytesToFile call it through ConvertedBytes before their timed loops, so the building
  // stays outside their timing.
  static TImportInvoiceList* list = [] {
    auto* invoices = new TImportInvoiceList;
    for (int i = 0; i < InvoiceCount; ++i) {
      auto* invoice = new TImportInvoice;
      invoice->SetNOVersion(nv3);
      invoice->SetInvoiceNumber("SZ-2024/" + std::to_string(100000 + i));
      // Day 1 + i % 28 stays within 1..28, a valid day in every month.
      invoice->SetInvoiceIssueDate(platform::types::EncodeDate(2024, 3, 1 + i % 28));
      invoice->SetInvoiceDeliveryDate(platform::types::EncodeDate(2024, 3, 1 + i % 28));
      invoice->SetPaymentDate(platform::types::EncodeDate(2024, 4, 1 + i % 28));
      invoice->SetPaymentMethod(pmTransfer);
      TImportInvoicePartner& customer = *invoice->Customer();
      // i % 500 repeats the same 500 customers across the invoices.
      customer.SetName("Vevő " + std::to_string(i % 500) + " Kereskedelmi Kft.");
      customer.SetTaxNumber(std::to_string(10000000 + i % 500) + "-2-41");
      customer.SetPostalCode("1111");
      customer.SetCity("Budapest");
      customer.SetStreetName("Fő");
      customer.SetPublicPlaceCategory("utca");
      customer.SetNumber(std::to_string(1 + i % 90) + ".");
      invoice->SetGrossAccountNumber(Variant(std::string("311")));
      for (int l = 0; l < LinesPerInvoice; ++l) {
        auto* line = new TImportInvoiceLine(invoice);
        line->SetLineDescription("Csavar M8 horganyzott, " + std::to_string(l + 1) + ". tétel");
        line->SetVatPercentage(27);
        const Currency net = Currency::FromRaw(10000 * (1000 + 37 * l) + 2500 * (i % 4));
        const Currency vat = (net * Currency::FromRaw(2700)).RoundTo(2);
        line->SetLineNetAmount(net);
        line->SetLineNetAmountHUF(net);
        line->SetLineVatAmount(vat);
        line->SetLineVatAmountHUF(vat);
        line->SetLineGrossAmount(net + vat);
        line->SetLineGrossAmountHUF(net + vat);
        line->SetLineNetAccountNumber(Variant(std::string("911")));
        line->SetLineVatAccountNumberPayable(Variant(std::string("467")));
        invoice->Lines()->Add(line);
      }
      invoices->Add(invoice);
    }
    return invoices;
  }();
  return *list;
}

std::string TargetFile() {
  return (std::filesystem::temp_directory_path() / "tly_bench_armada.csv").string();
}

// Every run takes the same seller, direction and period, and writes to TargetFile() in the
// temporary folder.
TCollapsedConverterParams Params() {
  TCollapsedConverterParams params("Minta Kft.", "12345678-2-41", false, idOutbound,
                                   platform::types::EncodeDate(2024, 3, 1),
                                   platform::types::EncodeDate(2024, 3, 31));
  params.SetFileNameOrPath(TargetFile());
  params.SetCollapsedItems(false);
  return params;
}

// Captures the converter's output in memory under the target's name. It sets the byte count of the
// file benchmarks and is the content the raw benchmark writes.
std::string ConvertedBytes() {
  TCollapsedConverterParams params = Params();
  TArmadaConverter writer(nullptr, &params);
  TMemoryOutputFiles files;
  writer.SetOutputFiles(&files);
  writer.Write(&Invoices(), nullptr);
  return files.Bytes(TargetFile());
}

void Report(benchmark::State& AState, size_t ABytes) {
  // Lines and bytes per second come from iterations times 100,000 lines and iterations times the
  // output size.
  AState.SetItemsProcessed(AState.iterations() * InvoiceCount * LinesPerInvoice);
  AState.SetBytesProcessed(AState.iterations() * static_cast<int64_t>(ABytes));
}

void BM_ArmadaToFile(benchmark::State& AState) {
  TCollapsedConverterParams params = Params();
  const size_t bytes = ConvertedBytes().size();
  for (auto _ : AState) {
    // No memory output is set here, so each iteration writes the file named in params.
    TArmadaConverter writer(nullptr, &params);
    writer.Write(&Invoices(), nullptr);
  }
  Report(AState, bytes);
}
BENCHMARK(BM_ArmadaToFile)->Unit(benchmark::kMillisecond);

// The same bytes, written in one piece to a new file and renamed over the target.
void BM_RawBytesToFile(benchmark::State& AState) {
  const std::string bytes = ConvertedBytes();
  const std::string target = TargetFile(), temporary = target + ".raw";
  for (auto _ : AState) {
    const int handle = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    size_t done = 0;
    // write may take only part of the buffer, so the rest is offered again. An error or a
    // zero-byte write ends the loop.
    while (done < bytes.size()) {
      const ssize_t written = ::write(handle, bytes.data() + done, bytes.size() - done);
      if (written <= 0) break;
      done += static_cast<size_t>(written);
    }
    ::close(handle);
    // rename replaces an existing target, so each iteration ends with one complete file.
    std::rename(temporary.c_str(), target.c_str());
  }
  Report(AState, bytes.size());
}
BENCHMARK(BM_RawBytesToFile)->Unit(benchmark::kMillisecond);

void BM_ArmadaToMemory(benchmark::State& AState) {
  TCollapsedConverterParams params = Params();
  size_t bytes = 0;
  for (auto _ : AState) {
    TArmadaConverter writer(nullptr, &params);
    // Fresh memory files each round keep the output from accumulating, and the byte count kept is
    // that of the last round.
    TMemoryOutputFiles files;
    writer.SetOutputFiles(&files);
    writer.Write(&Invoices(), nullptr);
    bytes = files.Bytes(TargetFile()).size();
  }
  Report(AState, bytes);
}
BENCHMARK(BM_ArmadaToMemory)->Unit(benchmark::kMillisecond);

}  // namespace
