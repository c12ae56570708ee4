// The program's start-up without its window, for the tests that need a process of its own: a second
// instance, the exits with their codes. Each dialog is answered by printing it; a confirmation takes its
// answer from $TLY_PROBE_ANSWER ("no" says No), and the schema update's error window prints its fields and
// closes.
//   startup_probe start        the start-up; prints "started" and ends with 0
//   startup_probe hold         the same, then waits for a line on standard input, adds a firm, prints
//                              "written" and ends
//   startup_probe result N DB SCR FILE SQL ERROR
//                              the reaction to update result N alone; prints "returned NEEDUPDATE" when it
//                              comes back
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include "app.application.h"
#include "dmmain.h"
#include "frmsqlupdate.h"
#include "frmsqlupdateerror.h"
#include "platform.crash.h"
#include "platform.rtl.folders.h"
#include "qev.core.dialogs.h"
#include "tly.startup.h"

namespace {

class TPrintingDialogService : public IqevDialogService {
public:
  TModalResult MessageDialog(const TqevDialogRequest& ARequest) override {
    std::printf("dialog %d: %s\n", static_cast<int>(ARequest.DlgType), ARequest.Text.c_str());
    std::fflush(stdout);
    if (!ARequest.Buttons.Contains(mbYes)) return mrOk;
    const char* answer = std::getenv("TLY_PROBE_ANSWER");
    return answer && std::string(answer) == "no" ? mrNo : mrYes;
  }
};

void PrintErrorWindowWhenShown(QApplication& AApplication) {
  auto* timer = new QTimer(&AApplication);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [] {
    auto* window = dynamic_cast<Tfrm_SQLUPDATEERROR*>(QApplication::activeModalWidget());
    if (window == nullptr || !window->isVisible()) return;
    std::printf("error window: %s | %s | %s | %s\n", window->ed_DBVERSION->text().toStdString().c_str(),
                window->ed_SCRVERSION->text().toStdString().c_str(),
                window->mm_ERRORMSG->toPlainText().toStdString().c_str(),
                window->mm_SQLCOMMAND->toPlainText().toStdString().c_str());
    std::fflush(stdout);
    window->reject();
  });
  timer->start();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  const std::string mode = argv[1];
  platform::crash::Install(platform::rtl::CommonAppDataFolder() + "/TLY/crash", "tly");
  InitializeModules();
  TTlyApplication application(argc, argv);
  SetDialogService(std::make_shared<TPrintingDialogService>());
  PrintErrorWindowWhenShown(application);
  SetSoftwareIdentity();

  if (mode == "result" && argc == 8) {
    TSQLUpdateOutcome outcome{
        static_cast<TqevUpdateResult>(std::atoi(argv[2])), argv[3], argv[4], argv[5], argv[6], argv[7]};
    bool needUpdate = false;
    Tfrm_SQLUPDATE::HandleResult(outcome, needUpdate);
    std::printf("returned %d\n", needUpdate ? 1 : 0);
    return 0;
  }

  std::unique_ptr<Tdm_MAIN> dataModule = CreateDataModule();
  std::printf("started\n");
  std::fflush(stdout);
  if (mode == "hold") {
    std::string line;
    std::getline(std::cin, line);
    auto& firms = dataModule->tbl_FIRMS;
    firms.Append();
    firms.FieldByName("FIRM_NAME").SetAsString("Első Kft.");
    firms.FieldByName("FIRM_TAXNUMBER").SetAsString("12345678-2-42");
    firms.Post();
    dataModule->tr_WRITE.Commit();
    std::printf("written\n");
  }
  dataModule.reset();
  FinalizeModules();
  return 0;
}
