/*
 * Restarts or ends the program. Restart launches the program's executable again with extra
 * parameters followed by this process's own arguments, then ends this process. Terminate shows an
 * optional message, asks the Qt event loop to quit and exits. SplitParams breaks the extra
 * parameter string into separate arguments for the new process.
 */
#include "qevvcl.application.h"

#include <QCoreApplication>
#include <cstdlib>

#include "platform.rtl.folders.h"
#include "qev.core.commandline.h"
#include "qev.core.dialogs.h"
#include "qev.core.exec.h"
#include "qev.core.resourcestring.h"

namespace {

TResourceString SRestartFailed{"A program újraindítása nem sikerült: %s"};

// A double quote toggles quoting and is dropped, and blanks or tabs inside quotes stay in the
// word. For example, a "b c" "" gives ["a", "b c", ""]: a quote pair alone still yields an empty
// word, because it sets inWord.
std::vector<std::string> SplitParams(const std::string& AParams) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool inWord = false;
  for (char c : AParams) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

}  // namespace

void TqevApplication::Restart() {
  Restart({});
}

void TqevApplication::Restart(const std::string& AParams) {
  const std::string program = platform::rtl::ProgramFolder() + "/" + platform::rtl::ProgramName();
  int exitCode = 0;
  if (!TqevExec::ExecuteProcess(exitCode, program, RestartArguments(AParams, CommandLineArguments()), {},
                                false)) {
    std::string message = LoadResString(SRestartFailed);
    message.replace(message.find("%s"), 2, program);
    try {
      ShowMessageOfType(message, mtError);
    } catch (...) {
      // No dialog service: the exit code still tells the caller.
    }
    // Terminate never returns, so a failed start ends with 1 and never reaches the Terminate(0)
    // below.
    Terminate(1);
  }
  Terminate(0);
}

void TqevApplication::Terminate(int AExitCode, const std::string& AMessage) {
  if (!AMessage.empty()) ShowInformation(AMessage);
  // QCoreApplication::exit only tells a running event loop to leave; std::exit then ends the
  // process at once either way.
  if (QCoreApplication::instance()) QCoreApplication::exit(AExitCode);
  std::exit(AExitCode);
}

std::vector<std::string> TqevApplication::RestartArguments(const std::string& AParams,
                                                           const std::vector<std::string>& AOwnArguments) {
  std::vector<std::string> arguments = SplitParams(AParams);
  arguments.insert(arguments.end(), AOwnArguments.begin(), AOwnArguments.end());
  return arguments;
}
