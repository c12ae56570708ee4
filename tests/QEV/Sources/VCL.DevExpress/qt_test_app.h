#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// The one QApplication of a widget test program (the test main has chosen the off-screen platform).
inline QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "tly_widget_test";
  static char* argv[] = {name, nullptr};
  static auto* app = new QApplication(argc, argv);
  return *app;
}

// Runs AAction on the modal window once the next modal loop has shown it.
inline void WhenModal(std::function<void(QWidget*)> AAction) {
  auto* timer = new QTimer(&TestApplication());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, AAction] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    AAction(modal);
  });
  timer->start();
}
