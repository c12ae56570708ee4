#pragma once
// A started program with its settings, database and dialogs in a folder of the test's own: the data
// module is made on demand, dialogs are answered from a script.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

#include "app_test_support.h"
#include "common.appconfig.h"
#include "common.dbconfig.h"
#include "common.feladas.h"
#include "dmmain.h"
#include "platform.secret.protect.h"
#include "qev.core.dialogs.h"
#include "test_files.h"

namespace tly_app_test {

class AppShell : public ::testing::Test {
protected:
  void SetUp() override {
    StartedProgram();
    InitializeAppConfig(folder.File("data"));
    AppConfig->AppVersion = "2024.3.0.0";
    InitializeDBConfig();
    DBConfig->SetDBName(folder.File("tly.db"));
    InitializeFeladasConfig();
    platform::secret::SetKeyFolder(folder.File("data/TLY"));
    dialogs = std::make_shared<TqevScriptedDialogService>();
    SetDialogService(dialogs);
  }
  void TearDown() override {
    dm.reset();
    SetDialogService(nullptr);
    platform::secret::SetKeyFolder("");
  }
  Tdm_MAIN& StartDataModule() {
    dm = std::make_unique<Tdm_MAIN>();
    return *dm;
  }
  // Runs AStep on the event loop once the modal window that is about to open is showing.
  static void WhenModalShows(std::function<void(QWidget*)> AStep) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, AStep] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      timer->stop();
      timer->deleteLater();
      AStep(modal);
    });
    timer->start();
  }
  // Runs the event loop until ADone holds, for at most AMilliseconds.
  static bool ProcessUntil(const std::function<bool()>& ADone, int AMilliseconds = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!ADone() && clock.elapsed() < AMilliseconds) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(2);
    }
    return ADone();
  }

  tly_test::TTempFolder folder{"tly_shell"};
  std::shared_ptr<TqevScriptedDialogService> dialogs;
  std::unique_ptr<Tdm_MAIN> dm;
};

}  // namespace tly_app_test
