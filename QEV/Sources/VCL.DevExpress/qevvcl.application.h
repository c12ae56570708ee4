#pragma once

#include <string>
#include <vector>

// Orderly restart and end of the program.
class TqevApplication {
public:
  [[noreturn]] static void Restart();
  // Starts the program's own executable again with AParams (split at blanks outside double quotes)
  // followed by this process's own arguments as they were handed over, then ends this process with
  // exit code 0. When the new process cannot be started, the error is shown and the exit code is 1.
  [[noreturn]] static void Restart(const std::string& AParams);
  // Shows AMessage with ShowInformation unless it is empty, asks the application to quit and ends the
  // process with AExitCode at once.
  [[noreturn]] static void Terminate(int AExitCode, const std::string& AMessage = {});

  // The arguments a restart starts the program with, the program itself not counted.
  static std::vector<std::string> RestartArguments(const std::string& AParams,
                                                   const std::vector<std::string>& AOwnArguments);
};
