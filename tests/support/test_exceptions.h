#pragma once

#include <string>

namespace tly_test {

// The message of the exception of type Exc that `call` raises, or "" when it raises nothing.
template <typename Exc, typename F>
std::string MessageOf(F call) {
  try {
    call();
  } catch (const Exc& e) {
    return e.Message();
  }
  return "";
}

}  // namespace tly_test
