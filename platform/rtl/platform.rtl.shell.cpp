#include "platform.rtl.shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

extern char** environ;

namespace platform::rtl {

bool ShellOpen(const std::string& AFileOrAddress) {
  std::string program = "xdg-open";
  std::string argument = AFileOrAddress;
  // A leading "-" would be read as an option.
  if (!argument.empty() && argument.front() == '-') argument = "./" + argument;
  std::vector<char*> argv = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  // Reaped aside so that a slow opener holds up nothing and leaves no zombie.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace platform::rtl
