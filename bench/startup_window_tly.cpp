// The program as it starts, ending as soon as its main window was first shown: prints "shown".
#include <QCoreApplication>
#include <cstdio>

#include "tly.startup.h"

int main(int argc, char** argv) {
  return RunTly(argc, argv, [] {
    std::puts("shown");
    std::fflush(stdout);
    QCoreApplication::quit();
  });
}
