#include <cstdio>

#include "tly.version.h"

int main() {
  std::printf("Tallyra %s\n", TLY_VERSION_TEXT);
  return 0;
}
