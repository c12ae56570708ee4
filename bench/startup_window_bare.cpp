// A bare Qt program that shows one empty window, ending as soon as it was first shown: prints "shown".
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.resize(800, 560);
  window.show();
  QTimer::singleShot(0, &window, [] {
    std::puts("shown");
    std::fflush(stdout);
    QCoreApplication::quit();
  });
  return application.exec();
}
