#pragma once

// Runs one of the Python reader scripts beside the tests on a file we wrote and gives what it printed.

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace tly_test {

// Debian's python3, where scripts/install-deps puts openpyxl (TLY_PYTHON3 comes from CMake).
inline std::string RunPythonOracle(const char* AScript, const std::string& AFileName) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execl(TLY_PYTHON3, TLY_PYTHON3, AScript, AFileName.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    output.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(std::string(AScript) + " could not read " + AFileName);
  return output;
}

}  // namespace tly_test
