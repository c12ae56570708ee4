#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The process-creation flags by their Windows values. Linux honours ecfNewProcessGroup (the child
// leads a process group of its own); the others have no counterpart and are carried only.
enum TExecCreationFlag : uint32_t {
  ecfDebugProcess = 0x1,
  ecfDebugOnlyThisProcess = 0x2,
  ecfSuspended = 0x4,
  ecfDetachedProcess = 0x8,
  ecfNewConsole = 0x10,
  ecfNormalPriorityClass = 0x20,
  ecfIdlePriorityCLass = 0x40,
  ecfHighPriorityClass = 0x80,
  ecfRealtimePriorityClass = 0x100,
  ecfNewProcessGroup = 0x200,
  ecfUnicodeEnvironment = 0x400,
  ecfSeparateWOWVDM = 0x800,
  ecfSeparateSharedWOWVND = 0x1000,
  ecfForceDOS = 0x2000,
  ecfNelowNormalPriorityClass = 0x4000,
  ecfAboveNormalPriorityClass = 0x8000,
  ecfDefaultErrorMode = 0x4000000,
  ecfNoWindow = 0x8000000,
  ecfProfileUser = 0x10000000,
  ecfProfileKernel = 0x20000000,
  ecfProfileServer = 0x40000000,
};

class TExecCreationFlags {
public:
  TExecCreationFlags() = default;
  TExecCreationFlags(std::initializer_list<TExecCreationFlag> flags) {
    for (TExecCreationFlag f : flags) FBits |= f;
  }
  bool Empty() const { return FBits == 0; }
  bool Contains(TExecCreationFlag f) const { return (FBits & f) != 0; }
  TExecCreationFlags Without(TExecCreationFlag f) const {
    TExecCreationFlags result = *this;
    result.FBits &= ~static_cast<uint32_t>(f);
    return result;
  }
  // The flags in force: an empty set means normal priority in a new process group.
  TExecCreationFlags Effective() const {
    return Empty() ? TExecCreationFlags{ecfNormalPriorityClass, ecfNewProcessGroup} : *this;
  }
  uint32_t Value() const { return FBits; }

private:
  uint32_t FBits = 0;
};

// One captured output line, without its line end.
using TCaptureCallback = std::function<void(const std::string&)>;

// Processes are started from an argument vector, never through a shell, so no argument is
// interpreted. AProgramName given: it is started as it stands and ACommandLine are its arguments;
// AProgramName empty: ACommandLine[0] is the program, looked up on PATH. Blanks around the program
// name and the directory are trimmed; an empty directory keeps the caller's. AEnvirontment, when
// given, is the whole environment ("NAME=value" entries); otherwise the caller's is inherited.
class TqevExec {
public:
  // True when the process was started; with AWaitForEnd AExitCode is its exit code.
  static bool ExecuteProcess(int& AExitCode, std::string_view AProgramName,
                             const std::vector<std::string>& ACommandLine, std::string_view ADirectory,
                             bool AWaitForEnd, TExecCreationFlags ACreationFlags = {},
                             const std::optional<std::vector<std::string>>& AEnvirontment = std::nullopt);

  // Runs the process with standard input from /dev/null and standard output and error captured;
  // every output line goes to ACallback, the last one also without a line end. True when the
  // process ran and ended with exit code 0.
  static bool ExecuteAndCaptureProcess(
      int& AExitCode, std::string_view AProgramName, const std::vector<std::string>& ACommandLine,
      std::string_view ADirectory, const TCaptureCallback& ACallback, TExecCreationFlags ACreationFlags = {},
      const std::optional<std::vector<std::string>>& AEnvirontment = std::nullopt);

  // Starts AFileName with administrator rights through pkexec. With AWaitForEnd it waits, and an
  // elevation that was refused or could not be made counts as a failed start.
  static bool ExecuteAsAdmin(std::string_view AFileName, bool AWaitForEnd,
                             const std::vector<std::string>& AParameters, void* AHandle);

  // Called between the capture's waits so that the program's windows stay responsive.
  static void SetProcessMessages(void (*AProcessMessages)());
};
