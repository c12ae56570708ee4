// The program's entry: module initialisation, the application object, the software identity, the data
// module, the main window and the event loop.
#include <cstdio>
#include <memory>

#include "app.application.h"
#include "app.qtdialogs.h"
#include "dmmain.h"
#include "frmmain.h"
#include "platform.crash.h"
#include "platform.rtl.folders.h"
#include "tly.startup.h"

int main(int argc, char** argv) {
  platform::crash::Install(platform::rtl::CommonAppDataFolder() + "/TLY/crash", "tly");
  InitializeModules();

  TTlyApplication application(argc, argv);
  TQtDialogService dialogs;
  SetDialogService(&dialogs);
  SetSoftwareIdentity();

  std::unique_ptr<Tdm_MAIN> dataModule;
  try {
    dataModule = std::make_unique<Tdm_MAIN>();
  } catch (const std::exception&) {
    // A failure after the database is open (the tables, the posting configuration): the program must
    // not run on closed tables.
    dialogs.Terminate(1, ReportException(std::current_exception(), "Tdm_MAIN"));
  }

  int exitCode = 0;
  {
    Tfrm_MAIN mainWindow;
    frm_MAIN = &mainWindow;
    mainWindow.show();
    exitCode = application.exec();
    frm_MAIN = nullptr;
  }
  dataModule.reset();
  try {
    FinalizeModules();
  } catch (const std::exception&) {
    ReportException(std::current_exception(), "shutdown");
    exitCode = exitCode == 0 ? 1 : exitCode;
  }
  return exitCode;
}
