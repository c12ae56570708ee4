// A child program for the restart and terminate tests. Its dialogs are answered by printing their text.
//   application_probe terminate <exit code> [message]
//   application_probe restart <extra parameters> [own arguments...]: restarts itself once; the restarted
//     process writes its arguments, one a line, to $TLY_PROBE_OUT and ends.
//   application_probe restart-deleted <extra parameters>: removes its own executable first, so the start
//   fails.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform.rtl.folders.h"
#include "qev.core.dialogs.h"
#include "qevvcl.application.h"

namespace {

class TPrintingDialogService : public IqevDialogService {
public:
  TModalResult MessageDialog(const TqevDialogRequest& ARequest) override {
    std::printf("dialog %d: %s\n", static_cast<int>(ARequest.DlgType), ARequest.Text.c_str());
    std::fflush(stdout);
    return mrOk;
  }
};

}  // namespace

int main(int argc, char** argv) {
  SetDialogService(std::make_shared<TPrintingDialogService>());
  if (std::getenv("TLY_PROBE_RESTARTED")) {
    std::ofstream out(std::getenv("TLY_PROBE_OUT"), std::ios::binary);
    for (int k = 1; k < argc; ++k) out << argv[k] << '\n';
    return 0;
  }
  if (argc < 3) return 100;
  const std::string mode = argv[1];
  if (mode == "terminate") TqevApplication::Terminate(std::atoi(argv[2]), argc > 3 ? argv[3] : "");
  setenv("TLY_PROBE_RESTARTED", "1", 1);
  if (mode == "restart-deleted")
    unlink((platform::rtl::ProgramFolder() + "/" + platform::rtl::ProgramName()).c_str());
  if (argv[2][0] == '\0') TqevApplication::Restart();
  TqevApplication::Restart(argv[2]);
}
