#pragma once

#include <cstdlib>
#include <string>

// The tax authority's published files beside the source tree.
inline std::string NavDir() {
  const char* dir = std::getenv("TLY_SHARED_DIR");
  return std::string(dir ? dir : "../shared") + "/nav";
}
