// Reading version 3.0 invoice data of one line and of 1,000 lines into an invoice, beside libxml2
// alone parsing the same bytes, and beside the whole download routine (Base64 and gzip included).
// The project's invoice fixtures of every data version go through the download routine from Base64
// beside libxml2 parsing the same XML, and in runs of 10 to 10,000 invoices for the cost of each.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "noi.reader.h"
#include "noi.reader.invoicedata.h"
#include "qev.core.zip.h"

namespace {

// One line element carrying ANumber in lineNumber and in its description; the amounts are fixed at
// net 1,000, VAT 270 and gross 1,270, so the summary can be derived from the line count.
std::string Line(int ANumber) {
  const std::string n = std::to_string(ANumber);
  return "<line><lineNumber>" + n +
         "</lineNumber><lineExpressionIndicator>true</lineExpressionIndicator>"
         "<lineNatureIndicator>PRODUCT</lineNatureIndicator><lineDescription>Csavar M8 horganyzott, " +
         n +
         ". tétel</lineDescription><quantity>10</quantity><unitOfMeasure>PIECE</unitOfMeasure>"
         "<unitPrice>100</unitPrice><lineAmountsNormal><lineNetAmountData><lineNetAmount>1000</lineNetAmount>"
         "<lineNetAmountHUF>1000</lineNetAmountHUF></lineNetAmountData><lineVatRate><vatPercentage>0.27"
         "</vatPercentage></lineVatRate><lineVatData><lineVatAmount>270</lineVatAmount><lineVatAmountHUF>270"
         "</lineVatAmountHUF></lineVatData><lineGrossAmountData><lineGrossAmountNormal>1270"
         "</lineGrossAmountNormal><lineGrossAmountNormalHUF>1270</lineGrossAmountNormalHUF>"
         "</lineGrossAmountData></lineAmountsNormal></line>";
}

// The summary totals are the line amounts times the count: 1,000 lines give a net of 1000000 and a
// VAT of 270000, which agree with the lines.
std::string Invoice(int ALineCount) {
  std::string lines;
  for (int i = 1; i <= ALineCount; ++i) lines += Line(i);
  const std::string net = std::to_string(1000 * ALineCount), vat = std::to_string(270 * ALineCount);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><InvoiceData "
         "xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/data\" "
         "xmlns:base=\"http://schemas.nav.gov.hu/OSA/3.0/base\"><invoiceNumber>TLY-2024-001</invoiceNumber>"
         "<invoiceIssueDate>2024-03-05</invoiceIssueDate><completenessIndicator>false</completenessIndicator>"
         "<invoiceMain><invoice><invoiceHead><supplierInfo><supplierTaxNumber><base:taxpayerId>12345678"
         "</base:taxpayerId><base:vatCode>2</base:vatCode><base:countyCode>41</base:countyCode>"
         "</supplierTaxNumber><supplierName>Minta Kereskedő Kft.</supplierName><supplierAddress>"
         "<base:simpleAddress><base:countryCode>HU</base:countryCode><base:postalCode>1111</base:postalCode>"
         "<base:city>Budapest</base:city><base:additionalAddressDetail>Fő utca "
         "1.</base:additionalAddressDetail>"
         "</base:simpleAddress></supplierAddress></supplierInfo><customerInfo><customerVatStatus>DOMESTIC"
         "</customerVatStatus><customerVatData><customerTaxNumber><base:taxpayerId>87654321</base:taxpayerId>"
         "</customerTaxNumber></customerVatData><customerName>Vevő Bt.</customerName></customerInfo>"
         "<invoiceDetail><invoiceCategory>NORMAL</invoiceCategory><invoiceDeliveryDate>2024-03-04"
         "</invoiceDeliveryDate><currencyCode>HUF</currencyCode><exchangeRate>1</exchangeRate><paymentMethod>"
         "TRANSFER</paymentMethod><paymentDate>2024-03-20</paymentDate><invoiceAppearance>ELECTRONIC"
         "</invoiceAppearance></invoiceDetail></invoiceHead><invoiceLines><mergedItemIndicator>false"
         "</mergedItemIndicator>" +
         lines + "</invoiceLines><invoiceSummary><summaryNormal><invoiceNetAmount>" + net +
         "</invoiceNetAmount><invoiceNetAmountHUF>" + net + "</invoiceNetAmountHUF><invoiceVatAmount>" + vat +
         "</invoiceVatAmount><invoiceVatAmountHUF>" + vat +
         "</invoiceVatAmountHUF></summaryNormal></invoiceSummary></invoice></invoiceMain></InvoiceData>";
}

// Every benchmark calls this first, so any one of them can run alone; the static lambda runs the
// parser and reader setup only once per process.
void Initialize() {
  static const bool done = [] {
    platform::xml::InitParser();
    RegisterReaderInvoiceTypes();
    InitializeNOIInvoiceReaders();
    return true;
  }();
  (void)done;
}

// Each iteration handles one invoice, so the iteration count taken as a rate gives invoices per
// second. Bytes are counted from the XML text size even where the input was compressed, which
// keeps the throughput of the three benchmarks comparable.
void Report(benchmark::State& AState, size_t ABytes) {
  AState.counters["invoices/s"] =
      benchmark::Counter(double(AState.iterations()), benchmark::Counter::kIsRate);
  AState.SetBytesProcessed(int64_t(ABytes) * AState.iterations());
}

// libxml2 alone, with the flags of the platform's parser.
void BM_Libxml2Parse(benchmark::State& AState) {
  Initialize();
  const std::string xml = Invoice(int(AState.range(0)));
  for (auto _ : AState) {
    // NONET forbids network fetches during parsing; NOERROR and NOWARNING suppress libxml2's
    // reports.
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    benchmark::DoNotOptimize(doc);
    // The free is inside the loop, so the timed cost covers both building and releasing the tree.
    xmlFreeDoc(doc);
  }
  Report(AState, xml.size());
}
BENCHMARK(BM_Libxml2Parse)->Arg(1)->Arg(1000)->ArgName("lines")->Unit(benchmark::kMicrosecond);

// The XML text parsed and read into an invoice by the registered reader.
void BM_ReadInvoice(benchmark::State& AState) {
  Initialize();
  const std::string xml = Invoice(int(AState.range(0)));
  for (auto _ : AState) {
    // A fresh document, invoice and reader are made in each iteration, so their setup is timed
    // together with the read.
    TXMLDocument document;
    document.LoadFromXML(xml);
    TImportInvoice invoice;
    std::unique_ptr<TCustomInvoiceReader> reader = TCustomInvoiceReader::CreateReader(nv3);
    reader->Read(&invoice, &document);
    // Every generated line must arrive in the invoice; a shorter list marks the benchmark as
    // failed instead of reporting a faster time.
    if (invoice.Lines()->Count() != AState.range(0)) AState.SkipWithError("lines were lost");
  }
  Report(AState, xml.size());
}
BENCHMARK(BM_ReadInvoice)->Arg(1)->Arg(1000)->ArgName("lines")->Unit(benchmark::kMicrosecond);

// The download's routine on the answer's gzip-compressed Base64 text.
void BM_ReadInvoiceData(benchmark::State& AState) {
  Initialize();
  const std::string xml = Invoice(int(AState.range(0)));
  // Compressed once, outside the loop, so each iteration times only decoding and reading.
  const std::string data = TGzip::Compress(xml, TGzipTextEncoding::UTF8);
  for (auto _ : AState) {
    TXMLDocumentOwner owner;
    TImportInvoice invoice;
    TValidationRecords warnings;
    // true marks the data as compressed; ReadFixture passes false for the fixtures' plain Base64.
    if (!ReadInvoiceData(&invoice, data, true, TNOIXML::CreateXMLDocument(&owner), warnings)) {
      AState.SkipWithError("not read");
    }
  }
  Report(AState, xml.size());
}
BENCHMARK(BM_ReadInvoiceData)->Arg(1)->Arg(1000)->ArgName("lines")->Unit(benchmark::kMicrosecond);

// The fixtures' XML and their Base64 form, as the answer carries uncompressed invoice data.
struct TFixture {
  std::string Name;
  std::string Xml;
  std::string Base64;
};

const std::vector<TFixture>& Fixtures() {
  static const std::vector<TFixture> fixtures = [] {
    std::vector<std::filesystem::path> files;
    // Only .xml files are taken. Sorting the paths fixes their order, because directory iteration
    // order is unspecified, so BM_ReadInvoiceRun's i-th read always uses the same fixture.
    for (const auto& entry : std::filesystem::directory_iterator(TLY_INVOICE_FIXTURES))
      if (entry.path().extension() == ".xml") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<TFixture> result;
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      const std::string xml = text.str();
      result.push_back(
          {file.filename().string(), xml, TqevBase64::Encode(std::vector<uint8_t>(xml.begin(), xml.end()))});
    }
    return result;
  }();
  return fixtures;
}

// The invoice number as libxml2 alone finds it: the text of the first invoiceNumber element in
// document order (the root's child from data 2.0 on, deeper in 1.1).
std::string Libxml2InvoiceNumber(xmlNodePtr ANode) {
  for (xmlNodePtr n = ANode; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (std::string_view(reinterpret_cast<const char*>(n->name)) == "invoiceNumber") {
      // xmlNodeGetContent returns a copy allocated by libxml2, which is freed with xmlFree once it
      // is copied into result.
      xmlChar* text = xmlNodeGetContent(n);
      std::string result(reinterpret_cast<const char*>(text));
      xmlFree(text);
      return result;
    }
    if (std::string found = Libxml2InvoiceNumber(n->children); !found.empty()) return found;
  }
  return {};
}

xmlDocPtr Libxml2Read(const std::string& AXml) {
  return xmlReadMemory(AXml.data(), int(AXml.size()), nullptr, nullptr,
                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

// The invoice number is handed back whether or not the read succeeds, so FixturesAgree can show it
// in its error.
bool ReadFixture(const TFixture& AFixture, std::string* AInvoiceNumber = nullptr) {
  TXMLDocumentOwner owner;
  TImportInvoice invoice;
  TValidationRecords warnings;
  const bool read =
      ReadInvoiceData(&invoice, AFixture.Base64, false, TNOIXML::CreateXMLDocument(&owner), warnings);
  if (AInvoiceNumber) *AInvoiceNumber = invoice.InvoiceNumber();
  return read;
}

// Both sides must find every fixture's invoice number before either is timed; the error names the
// first fixture where they disagree.
bool FixturesAgree(benchmark::State& AState) {
  // The message lives in a static string, so the pointer passed to SkipWithError stays valid after
  // this function returns.
  static std::string error;
  for (const TFixture& fixture : Fixtures()) {
    std::string ours;
    const bool read = ReadFixture(fixture, &ours);
    xmlDocPtr doc = Libxml2Read(fixture.Xml);
    // If libxml2 cannot parse the document, theirs stays empty.
    const std::string theirs = doc ? Libxml2InvoiceNumber(xmlDocGetRootElement(doc)) : std::string();
    xmlFreeDoc(doc);
    // A failed read, an empty number or any difference between the two stops the check at that
    // fixture.
    if (!read || ours.empty() || ours != theirs) {
      error = fixture.Name + ": the reader found \"" + ours + "\", libxml2 \"" + theirs + "\"";
      AState.SkipWithError(error.c_str());
      return false;
    }
  }
  return true;
}

// One pass over all fixtures; the time per invoice is the rate inverted.
void ReportFixtures(benchmark::State& AState, int64_t AInvoices) {
  AState.counters["invoice"] = benchmark::Counter(double(AInvoices) * double(AState.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FixturesLibxml2Parse(benchmark::State& AState) {
  Initialize();
  // The check runs before the timed loop; when it fails, the benchmark is already skipped with the
  // fixture's name.
  if (!FixturesAgree(AState)) return;
  for (auto _ : AState) {
    for (const TFixture& fixture : Fixtures()) {
      xmlDocPtr doc = Libxml2Read(fixture.Xml);
      benchmark::DoNotOptimize(doc);
      xmlFreeDoc(doc);
    }
  }
  ReportFixtures(AState, int64_t(Fixtures().size()));
}
BENCHMARK(BM_FixturesLibxml2Parse)->Unit(benchmark::kMicrosecond);

void BM_FixturesReadInvoiceData(benchmark::State& AState) {
  Initialize();
  if (!FixturesAgree(AState)) return;
  for (auto _ : AState)
    for (const TFixture& fixture : Fixtures())
      if (!ReadFixture(fixture)) AState.SkipWithError("not read");
  ReportFixtures(AState, int64_t(Fixtures().size()));
}
BENCHMARK(BM_FixturesReadInvoiceData)->Unit(benchmark::kMicrosecond);

// Runs of n invoices, the fixtures in turn: the cost of one must not grow with the run.
void BM_ReadInvoiceRun(benchmark::State& AState) {
  Initialize();
  const auto& fixtures = Fixtures();
  for (auto _ : AState)
    for (int64_t i = 0; i < AState.range(0); ++i)
      if (!ReadFixture(fixtures[size_t(i) % fixtures.size()])) AState.SkipWithError("not read");
  // The counter uses the run length rather than the number of fixtures, so it gives the time per
  // invoice read.
  ReportFixtures(AState, AState.range(0));
}
BENCHMARK(BM_ReadInvoiceRun)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->ArgName("invoices")
    ->Unit(benchmark::kMillisecond);

}  // namespace
