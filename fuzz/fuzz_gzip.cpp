// Any bytes given to the gzip decoder end in data or in EZLibError, within the output cap.
#include <cstdlib>
#include <string>

#include "qev.core.zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t cap = 1 << 20;
  std::vector<uint8_t> input(data, data + size);
  try {
    auto out = TGzip::DeCompress(input, cap);
    if (out.size() > cap) std::abort();
    // What came out goes back in and out unchanged.
    if (TGzip::DeCompress(TGzip::Compress(out), cap) != out) std::abort();
  } catch (const EZLibError&) {
  }
  try {
    TGzip::DeCompress(std::string(input.begin(), input.end()), TGzipTextEncoding::UTF8, cap);
  } catch (const EZLibError&) {
  } catch (const platform::rtl::EConvertError&) {
  }
  return 0;
}
