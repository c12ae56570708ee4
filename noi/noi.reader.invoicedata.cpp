/*
 * Turns invoice data text into a filled TImportInvoice. The text is gunzipped or Base64-decoded
 * and loaded into the caller's XML document. The version found in the root's namespace then picks
 * the reader that fills the invoice. An unknown version adds a log record and returns false
 * without reading; otherwise the reader's warnings are appended to the caller's records.
 */
#include "noi.reader.invoicedata.h"

#include <algorithm>

#include "noi.api.encryption.h"
#include "noi.reader.h"
#include "noi.reader.v1.h"
#include "noi.reader.v2.h"
#include "noi.reader.v3.h"
#include "qev.core.zip.h"

std::string DecodeInvoiceData(std::string_view AInvoiceData, bool ACompressed) {
  // Nothing is made larger than the XML parser would take: data over its limit is refused while
  // it inflates, or by its decoded size before it is decoded.
  const size_t limit = platform::xml::ParseOptions().MaxSize;
  if (ACompressed) return TGzip::DeCompress(AInvoiceData, TGzipTextEncoding::UTF8, limit);
  platform::xml::CheckParseSize(TqevBase64::DecodedSize(AInvoiceData));
  return TNOIEncryption::Base64Decode(AInvoiceData);
}

// The version is the path segment after "OSA/", up to the next "/". For example,
// ".../OSA/2.0/data" gives "2.0", and with no later slash the rest of the URI is taken. A missing
// root or no "OSA/" gives "3.0".
std::string GetInvoiceDataVersion(TXMLNode ARoot) {
  const std::string uri = ARoot ? ARoot.NamespaceUri() : std::string();
  const size_t osa = uri.find("OSA/");
  if (osa == std::string::npos) return "3.0";
  const size_t start = osa + 4;
  return uri.substr(start, uri.find('/', start) - start);
}

bool ReadInvoiceData(TImportInvoice* AInvoice, std::string_view AInvoiceData, bool ACompressed,
                     TXMLDocument* AXMLDocument, TValidationRecords& AWarnings) {
  if (!AInvoice) throw platform::rtl::EArgumentNilException("The invoice to read into is not assigned");
  TNOIXML::CheckXMLDocument(AXMLDocument);
  AXMLDocument->LoadFromXML(DecodeInvoiceData(AInvoiceData, ACompressed));
  const std::string version = GetInvoiceDataVersion(AXMLDocument->Document().Root());
  // Only texts listed in NOIVersionTexts reach StrToNOIVersion. A null reader from CreateReader
  // takes the same error path as an unknown version.
  const bool known =
      std::find(NOIVersionTexts.begin(), NOIVersionTexts.end(), version) != NOIVersionTexts.end();
  std::unique_ptr<TCustomInvoiceReader> reader =
      known ? TCustomInvoiceReader::CreateReader(StrToNOIVersion(version)) : nullptr;
  if (!reader) {
    TNOIValidation::Add(vaLog, Variant("HIBA"), Variant("Ismeretlen verzió"),
                        "A(z) " + AInvoice->InvoiceNumber() + " számú számla adatai ismeretlen (" + version +
                            ") adatverziójúak, ezért nem olvashatók be!",
                        AWarnings);
    return false;
  }
  reader->Read(AInvoice, AXMLDocument);
  TNOIValidation::Add(reader->Warnings(), AWarnings);
  return true;
}

// Reads the query result's data, using its compressed-content flag to choose gunzip or Base64.
bool ReadInvoiceData(TImportInvoice* AInvoice, const INOIInvoiceDataResultType& AResult,
                     TXMLDocument* AXMLDocument, TValidationRecords& AWarnings) {
  return ReadInvoiceData(AInvoice, AResult.GetInvoiceData(), AResult.GetCompressedContentIndicator(),
                         AXMLDocument, AWarnings);
}

void InitializeNOIInvoiceReaders() {
  InitializeNOIReaderV1();
  InitializeNOIReaderV2();
  InitializeNOIReaderV3();
}
