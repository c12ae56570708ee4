// The program's command line: what each command line shows, applies and how the program ends.
#include "common.commandline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app_test_support.h"
#include "common.appconfig.h"
#include "noi.core.params.h"
#include "platform.rtl.folders.h"
#include "qev.core.dialogs.h"

namespace {

// In the child of an exit test the dialog goes to standard error, where the test reads it.
class TPrintingDialogService : public IqevDialogService {
public:
  TModalResult MessageDialog(const TqevDialogRequest& ARequest) override {
    std::fprintf(stderr, "dialog %d: %s\n", static_cast<int>(ARequest.DlgType), ARequest.Text.c_str());
    std::fflush(stderr);
    return mrOk;
  }
};

class CommandLine : public testing::Test {
protected:
  void SetUp() override {
    tly_app_test::StartedProgram();
    dialogs = std::make_shared<TqevScriptedDialogService>();
    SetDialogService(dialogs);
    NOIParams().SetServer(nsAuto);
    AppConfig->ShowDebug = false;
    AppConfig->SetInputFileName("");
  }
  void TearDown() override {
    SetDialogService(nullptr);
    NOIParams().SetServer(nsAuto);
  }
  std::shared_ptr<TqevScriptedDialogService> dialogs;
};

// A regular expression that matches AText as it stands.
std::string Literally(const std::string& AText) {
  std::string pattern;
  for (char c : AText) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

std::string HelpText() {
  const std::string exe = std::filesystem::path(platform::rtl::ProgramName()).stem().string();
  const std::string b(exe.size(), ' ');
  const std::string server = b + "-(SE)RVER   NAV szerver típusa ([T]EST, [L]IVE)";
  const std::string load = b + "-(LO)AD     Import állomány neve";
  const std::vector<std::string> lines = {exe + ":Usage:",
                                          b + "tly.exe [-switch] [options]",
                                          exe + ":legal switches are:",
                                          b + "-(H)ELP     Parancssori kapcsolók imsertetése",
                                          b + "-(D)EBUG    Hibakeresési mód",
                                          b + "-(R)ELEASE  Általános mód",
                                          exe + ":debug mode options are:",
                                          server,
                                          load,
                                          exe + ":release mode options are:",
                                          server,
                                          load};
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + line;
  return text;
}

TEST_F(CommandLine, CommandLinesThatLetTheProgramStart) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Information;  // the information dialog, if any
    bool ShowDebug;
    std::string InputFileName;
    TNOIServer Server;
  } cases[] = {
      {{}, "", true, "stale.json", nsAuto},  // nothing applied
      {{"/SE:t"}, "", false, "", nsTest},
      {{"/SERVER:live"}, "", false, "", nsLive},
      {{"-se=A"}, "", false, "", nsAuto},
      {{"/LO:C:\\data\\allinvoice.json"}, "", false, "C:\\data\\allinvoice.json", nsAuto},
      {{"/D", "/LO:C:\\data\\allinvoice.json"}, "", true, "C:\\data\\allinvoice.json", nsAuto},
      {{"/DEBUG:False"}, "", true, "", nsAuto},  // a switch's value is not read
      {{"/R", "/SE:TEST"}, "", false, "", nsTest},
      // HELP shows the help and applies nothing else; the server choice was already written while parsing.
      {{"/HELP", "/LO:x.json", "/SE:l"}, HelpText(), true, "stale.json", nsLive},
      {{"-h"}, HelpText(), true, "stale.json", nsAuto},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    SetUp();
    AppConfig->ShowDebug = true;
    AppConfig->SetInputFileName("stale.json");  // replaced by what the command line says
    ProcessCommandLine(c.Args);
    const std::vector<TqevDialogRequest> requests = dialogs->Requests();
    if (c.Information.empty()) {
      EXPECT_TRUE(requests.empty());
    } else {
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0].DlgType, mtInformation);
      EXPECT_EQ(requests[0].Text, c.Information);
    }
    EXPECT_EQ(AppConfig->ShowDebug, c.ShowDebug);
    EXPECT_EQ(AppConfig->InputFileName(), c.InputFileName);
    EXPECT_EQ(NOIParams().Server(), c.Server);
  }
}

using CommandLineDeathTest = CommandLine;

TEST_F(CommandLineDeathTest, ErrorsAreShownAndEndTheProgramWithTwo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct TCase {
    std::vector<std::string> Args;
    std::string Error;
  } cases[] = {
      {{"/FOO"}, "Unknown parameter \"FOO\" !"},
      // The parser splits at the first colon.
      {{"/LOAD=C:\\x.json"}, "Unknown parameter \"LOAD=C\" !"},
      {{"/DEBUG", "/RELEASE"}, "RELEASE switch error. Active switch DEBUG already defined!"},
      {{"/SE:X"}, "Imseretlen NAV szerver típus \"X\""},
      {{"/SERVER:production"}, "Imseretlen NAV szerver típus \"production\""},
      // The option is written while parsing, so its error wins over the help.
      {{"/HELP", "/SE:X"}, "Imseretlen NAV szerver típus \"X\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    // An error dialog (type 1) with the message alone.
    EXPECT_EXIT(
        {
          SetDialogService(std::make_shared<TPrintingDialogService>());
          ProcessCommandLine(c.Args);
          std::fprintf(stderr, "went on\n");
          std::exit(0);
        },
        testing::ExitedWithCode(2), Literally("dialog 1: " + c.Error + "\n"));
  }
}

}  // namespace
