/*
 * Maps the program's command line onto TVRSCommandLine and applies it. RegisterCommandLineTypes
 * describes the class's properties and their switch and option attributes to the type registry
 * once per process; the parser then sets those properties from the arguments. The server option
 * goes straight into the online invoice client's parameters through SetNavServerStr.
 * ProcessCommandLine reads the switch and the input file back afterwards and stores them in the
 * application settings.
 */
#include "common.commandline.h"

#include <array>
#include <memory>
#include <mutex>

#include "common.appconfig.h"
#include "noi.core.params.h"
#include "platform.rtti.registry.h"
#include "platform.text.casing.h"
#include "platform.text.format.h"
#include "qev.core.commandline.h"
#include "qev.core.dialogs.h"
#include "qevvcl.application.h"

namespace {

// A position in these arrays is used directly as the TNOIServer value, both when reading and when
// setting, so their order must follow that enum.
constexpr std::array<const char*, 3> ServerNames = {"AUTO", "LIVE", "TEST"};
constexpr std::array<const char*, 3> ServerLetters = {"A", "L", "T"};
constexpr const char* SUnknownServer = "Imseretlen NAV szerver típus \"%s\"";

// The position of AValue in ANames without regard to case, or -1.
int IndexOfText(const std::string& AValue, const std::array<const char*, 3>& ANames) {
  for (std::size_t i = 0; i < ANames.size(); ++i)
    if (platform::text::SameText(AValue, ANames[i])) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::string TVRSCommandLine::NavServerStr() const {
  // A server value outside the table reads as "AUTO".
  const int server = static_cast<int>(NOIParams().Server());
  return server >= 0 && server < static_cast<int>(ServerNames.size()) ? ServerNames[server] : "AUTO";
}

void TVRSCommandLine::SetNavServerStr(std::string AValue) {
  // Full names are tried before single letters, case-insensitively; e.g. "test" and "t" both give
  // index 2, and any other text raises.
  int index = IndexOfText(AValue, ServerNames);
  if (index < 0) index = IndexOfText(AValue, ServerLetters);
  if (index < 0) throw EqevCommandLineParserException(platform::text::Format(SUnknownServer, {AValue}));
  NOIParams().SetServer(static_cast<TNOIServer>(index));
}

void RegisterCommandLineTypes() {
  // call_once keeps repeated or concurrent calls from registering the types twice.
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace platform::rtti;
    RegisterSystemTypes();
    constexpr std::string_view unit = "common.commandline";
    RegisterEnum<TCommandSwitch>(unit, "TCommandSwitch", {"cmHelp", "cmDebug", "cmRelease"});
    using C = TVRSCommandLine;
    // A null getter of the property's type: Debug and Release have only setters, since
    // CommandSwitch already holds which switch was chosen.
    constexpr auto noGetter = static_cast<bool (C::*)() const>(nullptr);
    RegisterClass<C, TObject>(unit, "TVRSCommandLine")
        .Attribute(Attr<CLPUsage>("tly.exe [-switch] [options]"))
        .Property("CommandSwitch", &C::CommandSwitch, &C::SetCommandSwitch, mvPublished,
                  {Attr<CLPNoneAttribute>()})
        .Property("Help", &C::Help, &C::SetHelp, mvPublished,
                  {Attr<CLPSwitchAttribute>("HELP", "help", "H"),
                   Attr<CLPDescriptionAttribute>("Parancssori kapcsolók imsertetése")})
        .Property("Debug", noGetter, &C::SetDebug, mvPublished,
                  {Attr<CLPSwitchAttribute>("DEBUG", "debug mode", "D"),
                   Attr<CLPDescriptionAttribute>("Hibakeresési mód")})
        .Property("Release", noGetter, &C::SetRelease, mvPublished,
                  {Attr<CLPSwitchAttribute>("RELEASE", "release mode", "R"),
                   Attr<CLPDefaultSwitchAttribute>(), Attr<CLPDescriptionAttribute>("Általános mód")})
        .Property("NavServerStr", &C::NavServerStr, &C::SetNavServerStr, mvPublished,
                  {Attr<CLPNameAttribute>("SERVER", "SE"),
                   Attr<CLPDescriptionAttribute>("NAV szerver típusa ([T]EST, [L]IVE)"),
                   Attr<CLPOwnerSwitchAttribute>("DEBUG,RELEASE")})
        .Property(
            "InputFileName", &C::InputFileName, &C::SetInputFileName, mvPublished,
            {Attr<CLPNameAttribute>("LOAD", "LO"), Attr<CLPDescriptionAttribute>("Import állomány neve"),
             Attr<CLPOwnerSwitchAttribute>("DEBUG,RELEASE")});
  });
}

void ProcessCommandLine() {
  ProcessCommandLine(CommandLineArguments());
}

void ProcessCommandLine(const std::vector<std::string>& AArguments) {
  RegisterCommandLineTypes();
  auto options = std::make_unique<TVRSCommandLine>();
  std::shared_ptr<IqevCommandLineParser> parser = CreateCommandLineParser();
  try {
    // A false result returns without applying anything, leaving the application settings as they
    // were.
    if (!parser->Parse(options.get(), AArguments)) return;
  } catch (const platform::rtl::Exception& e) {
    ShowMessageOfType(e.Message(), mtError);
    options.reset();
    TqevApplication::Terminate(2);
  }
  // HELP only shows the parser's help text and returns before any setting is changed.
  if (options->CommandSwitch() == cmHelp) {
    ShowInformation(parser->Help());
    return;
  }
  // Any switch but DEBUG, including the default RELEASE, turns the debug display off.
  AppConfig->ShowDebug = options->CommandSwitch() == cmDebug;
  AppConfig->SetInputFileName(options->InputFileName());
}
