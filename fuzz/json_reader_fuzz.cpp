// Feeds arbitrary bytes to the JSON reader. Whatever parses must write back to text that reads
// again to the same text, compact and pretty-printed alike.
#include "qev.core.json.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<TJSONValue> value;
  try {
    value = ParseJSONValue(text);
  } catch (const EJSONParseException&) {
    return 0;
  }
  const std::string compact = value->ToJSON();
  for (unsigned char c : compact)
    if (c >= 0x80) std::abort();  // the writer gives pure ASCII
  if (ParseJSONValue(compact)->ToJSON() != compact) std::abort();
  if (ParseJSONValue(TqevJsonDocument::FormatJsonString(compact))->ToJSON() != compact) std::abort();

  TqevJsonDocument doc;
  const std::vector<uint8_t> bytes(data, data + size);
  if (doc.Parse(bytes, 0) >= 0 && doc.ToString() != compact) std::abort();
  return 0;
}
