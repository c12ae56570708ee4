/*
 * Reads a resource string's current text, falling back to its default, and fills its "%s" places
 * in order.
 */
#include "platform.rtl.resourcestring.h"

namespace platform::rtl {

std::string LoadResString(const TResourceString& AResource) {
  const std::string* current = AResource.Current.load(std::memory_order_acquire);
  return current ? *current : std::string(AResource.Default);
}

std::string FormatResString(const TResourceString& AResource, std::initializer_list<std::string_view> AArgs) {
  const std::string text = LoadResString(AResource);
  std::string result;
  auto arg = AArgs.begin();
  for (size_t i = 0; i < text.size(); ++i) {
    // A "%s" with no argument left stays literal; "a %s b %s" with {"x"} gives "a x b %s", and
    // surplus arguments are ignored.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && arg != AArgs.end()) {
      result += *arg++;
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

}  // namespace platform::rtl
