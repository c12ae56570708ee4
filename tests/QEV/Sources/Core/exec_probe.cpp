// Carries out its arguments in order:
//   args         every argument on a line of its own as "arg=<text>"
//   cwd          "cwd=<working folder>"
//   env:NAME     "NAME=<value>" or "NAME unset"
//   stdin        "stdin=<number of bytes on standard input>"
//   out:TEXT     TEXT as it stands on standard output; err:TEXT likewise on standard error
//   lines:N      N lines "line <i>"
//   exit:N       ends with exit code N
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "args") {
      for (int j = 0; j < argc; ++j) std::printf("arg=%s\n", argv[j]);
    } else if (a == "cwd") {
      char buffer[4096];
      std::printf("cwd=%s\n", getcwd(buffer, sizeof buffer) ? buffer : "?");
    } else if (a.rfind("env:", 0) == 0) {
      const char* v = std::getenv(a.c_str() + 4);
      if (v)
        std::printf("%s=%s\n", a.c_str() + 4, v);
      else
        std::printf("%s unset\n", a.c_str() + 4);
    } else if (a == "stdin") {
      long total = 0;
      char buffer[256];
      for (ssize_t n; (n = read(0, buffer, sizeof buffer)) > 0;) total += n;
      std::printf("stdin=%ld\n", total);
    } else if (a.rfind("out:", 0) == 0) {
      std::fputs(a.c_str() + 4, stdout);
    } else if (a.rfind("err:", 0) == 0) {
      std::fflush(stdout);
      std::fputs(a.c_str() + 4, stderr);
      std::fflush(stderr);
    } else if (a.rfind("lines:", 0) == 0) {
      const int n = std::atoi(a.c_str() + 6);
      for (int j = 0; j < n; ++j) std::printf("line %d\n", j);
    } else if (a.rfind("exit:", 0) == 0) {
      std::fflush(stdout);
      return std::atoi(a.c_str() + 5);
    }
  }
  return 0;
}
