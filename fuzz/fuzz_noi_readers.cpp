// Any answer text given to the answer readers ends in an answer object or in one of the program's
// exceptions; the findings of a read answer can always be taken.
#include <cstdint>
#include <string_view>

#include "noi.api.types.h"
#include "noi.api.validation.h"

namespace {

template <typename R, typename... Args>
void ReadWith(TXMLNode ARoot, Args&&... AArgs) {
  try {
    auto reader = std::make_shared<R>(std::forward<Args>(AArgs)...);
    reader->ReadXML(ARoot);
    NOIResponseFindings(reader);
  } catch (const platform::rtl::Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    auto doc = platform::xml::Document::Parse(text);
    TXMLNode root = doc.Root();
    if (!root) return 0;
    ReadWith<TNOIGeneralErrorResponse>(root);
    ReadWith<TNOIGeneralExceptionResponse>(root);
    ReadWith<TNOIQueryInvoiceDigestResponseType>(root);
    ReadWith<TNOIQueryInvoiceDataResponseType>(root);
    ReadWith<TNOITokenExchangeResponseType>(root, std::string("0123456789abcdef"));
    ReadWith<TNOIQueryTaxpayerResponseType>(root);
    ReadWith<TNOIQueryInvoiceCheckResponseType>(root);
    ReadWith<TNOIQueryTransactionStatusResponseType>(root);
    ReadWith<TNOIManageInvoiceResponseType>(root);
    ReadWith<TNOIProcessingResultType>(root);
    ReadWith<TNOIBusinessValidationResultTypeList>(root);
    ReadWith<TNOITechnicalValidationResultTypeList>(root);
  } catch (const platform::rtl::Exception&) {
  }
  return 0;
}
