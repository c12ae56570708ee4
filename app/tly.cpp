// The program's entry.
#include "tly.startup.h"

int main(int argc, char** argv) {
  return RunTly(argc, argv);
}
