// The program's entry: module initialisation, the application object, the software identity, the data
// module, the main window and the event loop.
#include <memory>

#include "app.application.h"
#include "dmmain.h"
#include "frmmain.h"
#include "platform.crash.h"
#include "platform.rtl.folders.h"
#include "qevvcl.dialogs.h"
#include "tly.startup.h"

int main(int argc, char** argv) {
  platform::crash::Install(platform::rtl::CommonAppDataFolder() + "/TLY/crash", "tly");
  InitializeModules();

  TTlyApplication application(argc, argv);
  InstallMessageDialogService();
  SetSoftwareIdentity();

  std::unique_ptr<Tdm_MAIN> dataModule = CreateDataModule();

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
