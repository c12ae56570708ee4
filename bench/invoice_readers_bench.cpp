// Reading version 3.0 invoice data of one line and of 1,000 lines into an invoice, beside libxml2
// alone parsing the same bytes, and beside the whole download routine (Base64 and gzip included).
#include <libxml/parser.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "noi.reader.h"
#include "noi.reader.invoicedata.h"
#include "qev.core.zip.h"

namespace {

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

void Initialize() {
  static const bool done = [] {
    platform::xml::InitParser();
    RegisterReaderInvoiceTypes();
    InitializeNOIInvoiceReaders();
    return true;
  }();
  (void)done;
}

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
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    benchmark::DoNotOptimize(doc);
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
    TXMLDocument document;
    document.LoadFromXML(xml);
    TImportInvoice invoice;
    std::unique_ptr<TCustomInvoiceReader> reader = TCustomInvoiceReader::CreateReader(nv3);
    reader->Read(&invoice, &document);
    if (invoice.Lines()->Count() != AState.range(0)) AState.SkipWithError("lines were lost");
  }
  Report(AState, xml.size());
}
BENCHMARK(BM_ReadInvoice)->Arg(1)->Arg(1000)->ArgName("lines")->Unit(benchmark::kMicrosecond);

// The download's routine on the answer's gzip-compressed Base64 text.
void BM_ReadInvoiceData(benchmark::State& AState) {
  Initialize();
  const std::string xml = Invoice(int(AState.range(0)));
  const std::string data = TGzip::Compress(xml, TGzipTextEncoding::UTF8);
  for (auto _ : AState) {
    TXMLDocumentOwner owner;
    TImportInvoice invoice;
    TValidationRecords warnings;
    if (!ReadInvoiceData(&invoice, data, true, TNOIXML::CreateXMLDocument(&owner), warnings)) {
      AState.SkipWithError("not read");
    }
  }
  Report(AState, xml.size());
}
BENCHMARK(BM_ReadInvoiceData)->Arg(1)->Arg(1000)->ArgName("lines")->Unit(benchmark::kMicrosecond);

}  // namespace
