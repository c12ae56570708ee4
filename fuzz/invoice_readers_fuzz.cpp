// Any invoice data given to the invoice data readers ends in a read invoice, a warning record or one
// of the program's exceptions. Every input goes through the download's routine and through each of
// the three readers, once as a single invoice and once as batch 2. An input that starts as gzip
// does (1F 8B) is given to the routine as compressed data.
#include <cstdint>
#include <string_view>
#include <vector>

#include "noi.reader.h"
#include "noi.reader.invoicedata.h"
#include "platform.rtl.exceptions.h"
#include "qev.core.zip.h"

namespace {

bool Initialize() {
  platform::xml::InitParser();
  RegisterReaderInvoiceTypes();
  InitializeNOIInvoiceReaders();
  return true;
}

void ReadWith(TNOIVersion AVersion, TXMLDocument* ADocument, int ABatchIndex) {
  TImportInvoice invoice;
  invoice.SetBatchIndex(ABatchIndex);
  try {
    std::unique_ptr<TCustomInvoiceReader> reader = TCustomInvoiceReader::CreateReader(AVersion);
    reader->Read(&invoice, ADocument);
    invoice.CreateGroupLines(AllLineGroupCodes());
  } catch (const platform::rtl::Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool initialized = Initialize();
  (void)initialized;
  const std::vector<uint8_t> bytes(data, data + size);
  TXMLDocumentOwner owner;
  TXMLDocument* document = TNOIXML::CreateXMLDocument(&owner);
  try {
    TImportInvoice invoice;
    TValidationRecords warnings;
    const bool compressed = size >= 2 && data[0] == 0x1F && data[1] == 0x8B;
    ReadInvoiceData(&invoice, TqevBase64::Encode(bytes), compressed, document, warnings);
  } catch (const platform::rtl::Exception&) {
    return 0;
  }
  for (TNOIVersion version : {nv1, nv2, nv3}) {
    for (int batchIndex : {0, 2}) ReadWith(version, document, batchIndex);
  }
  return 0;
}
