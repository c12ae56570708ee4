#pragma once
// The program's command line: three switches (help, debug, release) and two options (the tax authority's
// server and an invoice file to read instead of downloading).
#include <string>
#include <vector>

#include "platform.rtti.types.h"

enum TCommandSwitch { cmHelp, cmDebug, cmRelease };

class TVRSCommandLine : public platform::rtti::TObject {
public:
  TCommandSwitch CommandSwitch() const { return FCommandSwitch; }
  void SetCommandSwitch(TCommandSwitch AValue) { FCommandSwitch = AValue; }
  bool Help() const { return FCommandSwitch == cmHelp; }
  // A switch's value is not read: naming the switch selects it.
  void SetHelp(bool) { FCommandSwitch = cmHelp; }
  void SetDebug(bool) { FCommandSwitch = cmDebug; }
  void SetRelease(bool) { FCommandSwitch = cmRelease; }
  // "AUTO", "LIVE" or "TEST": the server choice of the online invoice client's parameters.
  std::string NavServerStr() const;
  // Sets the server choice at once; EqevCommandLineParserException for a text that names no server.
  void SetNavServerStr(std::string AValue);
  const std::string& InputFileName() const { return FInputFileName; }
  void SetInputFileName(std::string AValue) { FInputFileName = std::move(AValue); }

private:
  TCommandSwitch FCommandSwitch = cmRelease;
  std::string FInputFileName;
};

// Describes TVRSCommandLine and its attributes to the type registry; safe to call more than once.
void RegisterCommandLineTypes();

// Parses the process's command line and applies it: HELP shows the help and nothing else; otherwise the
// debug mode and the invoice file go into the application settings. A command-line error is shown in an
// error dialog and ends the program with exit code 2.
void ProcessCommandLine();
// The same over the given arguments (without the program name).
void ProcessCommandLine(const std::vector<std::string>& AArguments);
