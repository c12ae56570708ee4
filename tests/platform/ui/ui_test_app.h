#pragma once

#include <QApplication>

// The one QApplication of the test program (the test main has chosen the off-screen platform).
inline QApplication& UiTestApplication() {
  static int argc = 1;
  static char name[] = "test_platform_ui";
  static char* argv[] = {name, nullptr};
  static auto* app = new QApplication(argc, argv);
  return *app;
}
