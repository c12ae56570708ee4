// Any text given to the Base64 decoder ends in bytes or in EConvertError; decoded bytes encode back
// to a text that decodes to the same bytes.
#include <cstdlib>
#include <string_view>

#include "qev.core.zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    auto bytes = TqevBase64::Decode(text);
    if (TqevBase64::Decode(TqevBase64::Encode(bytes)) != bytes) std::abort();
    if (TqevBase64::Decode(TqevBase64::Encode(bytes, true)) != bytes) std::abort();
  } catch (const platform::rtl::EConvertError&) {
  }
  return 0;
}
