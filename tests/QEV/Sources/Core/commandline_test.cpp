/*
 * Tests the command-line parser against option classes registered through RTTI. RegisterTypes
 * registers once per process: TOptions, which has three switches and two options owned by DEBUG
 * and RELEASE, and small TDefinition classes that each carry one arrangement of attributes. Each
 * test gets a fresh parser from the fixture, parses into an object, and then compares the object's
 * fields, the parser's error message or the Help text. Help lines start with the program name's
 * stem, or with blanks of the same length, and are joined by "\r\n".
 */
#include "qev.core.commandline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <optional>

#include "platform.rtl.folders.h"
#include "platform.rtti.registry.h"
#include "platform.text.casing.h"

namespace {

using namespace platform::rtti;

enum TCommandSwitch { cmHelp, cmDebug, cmRelease };

// Shaped like the program's own option object: three switches, two options owned by two of them.
class TOptions : public TObject {
public:
  // Starts at cmRelease, which is the default switch, so cases that write nothing still expect
  // cmRelease.
  TCommandSwitch FCommandSwitch = cmRelease;
  std::string FInputFileName;
  // "AUTO" stays when SERVER is not given, because the setter only ever stores AUTO, LIVE or TEST.
  std::string FServer = "AUTO";
  // Counts the setter's calls, so a test can see how often the parser wrote the file name.
  int FFileWrites = 0;

  TCommandSwitch GetCommandSwitch() const { return FCommandSwitch; }
  void SetCommandSwitch(TCommandSwitch AValue) { FCommandSwitch = AValue; }
  bool GetHelp() const { return FCommandSwitch == cmHelp; }
  // Each switch setter ignores its bool and stores its own enumerator, so FCommandSwitch shows
  // which switch the parser applied last.
  void SetHelp(bool) { FCommandSwitch = cmHelp; }
  void SetDebug(bool) { FCommandSwitch = cmDebug; }
  void SetRelease(bool) { FCommandSwitch = cmRelease; }
  std::string GetNavServerStr() const { return FServer; }
  // Compares without regard to case against each full name and then against its first letter: "t"
  // gives "TEST", and "live" gives "LIVE". Anything else throws the parser's own exception type,
  // and the table shows that the parser passes the message on unchanged.
  void SetNavServerStr(std::string AValue) {
    for (const char* server : {"AUTO", "LIVE", "TEST"})
      if (platform::text::SameText(AValue, server) ||
          platform::text::SameText(AValue, std::string(1, server[0]))) {
        FServer = server;
        return;
      }
    throw EqevCommandLineParserException("Imseretlen NAV szerver típus \"" + AValue + "\"");
  }
  std::string GetInputFileName() const { return FInputFileName; }
  void SetInputFileName(std::string AValue) {
    FInputFileName = AValue;
    ++FFileWrites;
  }
};

// Small option objects, each with one definition of its own.
template <int N>
class TDefinition : public TObject {
public:
  // A and B are Booleans and C is a string; the template parameter only makes each registration a
  // separate class, while the layout stays the same.
  bool FA = false, FB = false;
  std::string FC;
};

// A null getter, used to register Debug and Release as write-only.
constexpr auto NoGetter = static_cast<bool (TOptions::*)() const>(nullptr);

// Registers TDefinition<N> under name, with one attribute list each for A, B and C; C gets no
// attributes unless a list is given.
template <int N>
void RegisterDefinition(const char* name, TAttributes a, TAttributes b, TAttributes c = {}) {
  RegisterClass<TDefinition<N>, TObject>("test.commandline", name)
      .Property("A", &TDefinition<N>::FA, mvPublished, std::move(a))
      .Property("B", &TDefinition<N>::FB, mvPublished, std::move(b))
      .Property("C", &TDefinition<N>::FC, mvPublished, std::move(c));
}

void RegisterTypes() {
  // SetUp calls RegisterTypes before every test, so call_once keeps the registration to a single
  // run.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterSystemTypes();
    RegisterEnum<TCommandSwitch>("test.commandline", "TCommandSwitch", {"cmHelp", "cmDebug", "cmRelease"});
    // The owner lists are written once with and once without a blank after the comma, and both
    // groups in Help show SERVER and LOAD, so the blank does not matter. CLPUsage supplies the
    // line under "Usage:" in Help.
    RegisterClass<TOptions, TObject>("test.commandline", "TOptions")
        .Attribute(Attr<CLPUsage>("tly.exe [-switch] [options]"))
        .Property("CommandSwitch", &TOptions::GetCommandSwitch, &TOptions::SetCommandSwitch, mvPublished,
                  {Attr<CLPNoneAttribute>()})
        .Property("Help", &TOptions::GetHelp, &TOptions::SetHelp, mvPublished,
                  {Attr<CLPSwitchAttribute>("HELP", "help", "H"),
                   Attr<CLPDescriptionAttribute>("Parancssori kapcsolók imsertetése")})
        .Property("Debug", NoGetter, &TOptions::SetDebug, mvPublished,
                  {Attr<CLPSwitchAttribute>("DEBUG", "debug mode", "D"),
                   Attr<CLPDescriptionAttribute>("Hibakeresési mód")})
        .Property("Release", NoGetter, &TOptions::SetRelease, mvPublished,
                  {Attr<CLPSwitchAttribute>("RELEASE", "release mode", "R"),
                   Attr<CLPDefaultSwitchAttribute>(), Attr<CLPDescriptionAttribute>("Általános mód")})
        .Property("NavServerStr", &TOptions::GetNavServerStr, &TOptions::SetNavServerStr, mvPublished,
                  {Attr<CLPNameAttribute>("SERVER", "SE"),
                   Attr<CLPDescriptionAttribute>("NAV szerver típusa ([T]EST, [L]IVE)"),
                   Attr<CLPOwnerSwitchAttribute>("DEBUG, RELEASE")})
        .Property(
            "InputFileName", &TOptions::GetInputFileName, &TOptions::SetInputFileName, mvPublished,
            {Attr<CLPNameAttribute>("LOAD", "LO"), Attr<CLPDescriptionAttribute>("Import állomány neve"),
             Attr<CLPOwnerSwitchAttribute>("DEBUG,RELEASE")});

    // Error cases: short names "X"/"x" and names "ALPHA"/"alpha" collide without regard to case;
    // the report for the names uses the later name, "alpha".
    RegisterDefinition<1>("TSameShortName", {Attr<CLPNameAttribute>("ALPHA", "X")},
                          {Attr<CLPNameAttribute>("BETA", "x")});
    RegisterDefinition<2>("TSameName", {Attr<CLPNameAttribute>("ALPHA", "A")},
                          {Attr<CLPNameAttribute>("alpha", "B")});
    RegisterDefinition<3>("TTwoDefaults",
                          {Attr<CLPSwitchAttribute>("ONE", "one", "O"), Attr<CLPDefaultSwitchAttribute>()},
                          {Attr<CLPSwitchAttribute>("TWO", "two", "T"), Attr<CLPDefaultSwitchAttribute>()});
    RegisterDefinition<4>("TDefaultBeforeSwitch", {},
                          {Attr<CLPDefaultSwitchAttribute>(), Attr<CLPSwitchAttribute>("TWO", "two", "T")});
    RegisterDefinition<5>("TNoDefault", {Attr<CLPSwitchAttribute>("ONE", "one", "O")},
                          {Attr<CLPSwitchAttribute>("TWO", "two", "T")});
    // Without attributes: options named after their properties, no switches, general options only.
    RegisterDefinition<6>("TPlain", {}, {Attr<CLPNameAttribute>("BRAVO", "")},
                          {Attr<CLPCustomNameAttribute>("CHARLIE"), Attr<CLPDescriptionAttribute>("a text")});
  });
}

class CommandLineTest : public testing::Test {
protected:
  // The parser reads the registered types, so registration has to come before any Parse.
  void SetUp() override { RegisterTypes(); }

  // The message of the parser's error, or nullopt when Parse succeeded (its result in parsed).
  std::optional<std::string> ParseError(TObject* options, const std::vector<std::string>& args,
                                        bool* parsed = nullptr) {
    // Only the parser's own exception type is caught, so any other exception, such as a conversion
    // error, reaches the test.
    try {
      bool result = parser->Parse(options, args);
      if (parsed) *parsed = result;
      return std::nullopt;
    } catch (const EqevCommandLineParserException& e) {
      return e.Message();
    }
  }

  // A new parser per test, so no items carry over between tests.
  std::shared_ptr<IqevCommandLineParser> parser = CreateCommandLineParser();
};

// Each row gives the arguments, Parse's result, the fields afterwards and the expected message.
// Parse returns false when no argument matched anything, as with no arguments or "/" alone.
TEST_F(CommandLineTest, CommandLinesGiveTheObjectOrTheMessage) {
  struct Case {
    std::vector<std::string> args;
    bool parsed;
    TCommandSwitch commandSwitch;
    std::string server, file, error;
  } cases[] = {
      // No arguments: nothing is written and no switch rule is checked.
      {{}, false, cmRelease, "AUTO", "", ""},
      // An argument that is only a prefix matches nothing.
      {{"/"}, false, cmRelease, "AUTO", "", ""},
      // An option alone takes the default switch.
      {{"/LO:C:\\data\\allinvoice.json"}, true, cmRelease, "AUTO", "C:\\data\\allinvoice.json", ""},
      {{"/D", "/LO:C:\\data\\allinvoice.json"}, true, cmDebug, "AUTO", "C:\\data\\allinvoice.json", ""},
      {{"--debug"}, true, cmDebug, "AUTO", "", ""},
      {{"-debug"}, true, cmDebug, "AUTO", "", ""},
      {{"/DEBUG"}, true, cmDebug, "AUTO", "", ""},
      {{"/d"}, true, cmDebug, "AUTO", "", ""},
      {{"/DEBUG:anything"}, true, cmDebug, "AUTO", "", ""},
      {{"/DEBUG:False"}, true, cmDebug, "AUTO", "", ""},
      {{"/HELP"}, true, cmHelp, "AUTO", "", ""},
      {{"/debug", "-D"}, true, cmDebug, "AUTO", "", ""},  // the same switch twice is one switch
      {{"/SE:t"}, true, cmRelease, "TEST", "", ""},
      {{"/SERVER:live"}, true, cmRelease, "LIVE", "", ""},
      {{"--se=l"}, true, cmRelease, "LIVE", "", ""},  // "=" when there is no ":"
      {{"-LOAD=C\\x.json"}, true, cmRelease, "AUTO", "C\\x.json", ""},
      // ":" is searched before "=".
      {{"/LOAD=C:\\x.json"}, false, cmRelease, "AUTO", "", "Unknown parameter \"LOAD=C\" !"},
      {{"/FOO"}, false, cmRelease, "AUTO", "", "Unknown parameter \"FOO\" !"},
      {{"FOO"}, false, cmRelease, "AUTO", "", "Unknown parameter \"FOO\" !"},
      {{":x"}, false, cmRelease, "AUTO", "", "Unkown param in position 0 !"},
      {{"/DEBUG", "/RELEASE"},
       false,
       cmDebug,
       "AUTO",
       "",
       "RELEASE switch error. Active switch DEBUG already defined!"},
      {{"/R", "/h"},
       false,
       cmRelease,
       "AUTO",
       "",
       "HELP switch error. Active switch RELEASE already defined!"},
      // The setter's own error goes on; options are written while parsing, so it wins over HELP.
      {{"/HELP", "/SE:X"}, false, cmHelp, "AUTO", "", "Imseretlen NAV szerver típus \"X\""},
      // An option that takes a value refuses to be given without one.
      {{"/LOAD"}, false, cmRelease, "AUTO", "", "Parameter \"LOAD\" needs a value!"},
      {{"/LO:"}, false, cmRelease, "AUTO", "", "Parameter \"LOAD\" needs a value!"},
      {{"/SE="}, false, cmRelease, "AUTO", "", "Parameter \"SERVER\" needs a value!"},
  };
  // A fresh TOptions per case, so any field still at its default was not written.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    TOptions options;
    bool parsed = false;
    EXPECT_EQ(ParseError(&options, c.args, &parsed).value_or(""), c.error);
    // Parse's result is only compared when it returned; after a throw parsed stays false.
    if (c.error.empty()) {
      EXPECT_EQ(parsed, c.parsed);
    }
    // Fields are compared even after an error, which shows what was written before the throw: with
    // "/DEBUG", "/RELEASE" the switch stays cmDebug.
    EXPECT_EQ(options.FCommandSwitch, c.commandSwitch);
    EXPECT_EQ(options.FServer, c.server);
    EXPECT_EQ(options.FInputFileName, c.file);
  }
}

TEST_F(CommandLineTest, TheSameValueTwiceIsWrittenOnce) {
  TOptions options;
  // "/LO" and "/LOAD" name the same option, and an equal value is written only once.
  ASSERT_TRUE(parser->Parse(&options, {"/LO:a.json", "/LOAD:a.json"}));
  EXPECT_EQ(options.FFileWrites, 1);
  // Two different values are both written and the last one stays, which brings the count to 1 + 2
  // = 3.
  ASSERT_TRUE(parser->Parse(&options, {"/LO:a.json", "/LOAD:b.json"}));
  EXPECT_EQ(options.FInputFileName, "b.json");
  EXPECT_EQ(options.FFileWrites, 3);  // a new parse starts from fresh items
}

// Faults in a definition throw from Parse even with no arguments. The exception is a missing
// default switch, which only shows once an argument has matched.
TEST_F(CommandLineTest, DefinitionErrors) {
  TDefinition<1> sameShortName;
  TDefinition<2> sameName;
  TDefinition<3> twoDefaults;
  TDefinition<4> defaultBeforeSwitch;
  TDefinition<5> noDefault;
  struct Case {
    const char* name;
    TObject* options;
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {"short names alike without regard to case", &sameShortName, {}, "Short name \"x\" must be unique!"},
      {"names alike without regard to case", &sameName, {}, "Short name \"alpha\" must be unique!"},
      {"two default switches", &twoDefaults, {}, "Only one default switch expected!"},
      {"the default attribute before the switch attribute",
       &defaultBeforeSwitch,
       {},
       "DefaultSwitch attribute not used here!"},
      // Switches, none given and no default.
      {"no switch and no default", &noDefault, {"/C:x"}, "expected switch error!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseError(c.options, c.args).value_or(""), c.error);
  }
  // The switch rules are not checked when nothing matched.
  EXPECT_EQ(ParseError(&noDefault, {"/"}), std::nullopt);
}

// A has no attributes and is named after its property, B is named BRAVO with an empty short name,
// and C takes the custom name CHARLIE with a description.
TEST_F(CommandLineTest, OptionsWithoutAttributesAreNamedAfterTheirProperties) {
  TDefinition<6> plain;
  ASSERT_TRUE(parser->Parse(&plain, {"/a", "-bravo:true", "--charlie=some text"}));
  EXPECT_TRUE(plain.FA);  // a Boolean option given without a value is "True"
  EXPECT_TRUE(plain.FB);
  ASSERT_TRUE(parser->Parse(&plain, {"/a:false"}));
  EXPECT_FALSE(plain.FA);
  // An option's value that does not convert to its type is the converter's error.
  EXPECT_THROW(parser->Parse(&plain, {"/bravo:maybe"}), platform::rtl::EConvertError);
  EXPECT_EQ(plain.FC, "some text");
  // Help prefixes its lines with the program name's stem, so the expected text is built from the
  // running program's name.
  const std::string exe = std::filesystem::path(platform::rtl::ProgramName()).stem().string();
  const std::string blanks(exe.size(), ' ');
  // Widths: A 1+2, BRAVO 5+2 (an empty short name counts as found), CHARLIE 7+2: padded to 11.
  // Without usage lines and switches the options block still follows a line break.
  EXPECT_EQ(parser->Help(), "\r\n" + exe + ":general options are:\r\n" + blanks + "-A          \r\n" +
                                blanks + "-BRAVO      \r\n" + blanks + "-CHARLIE    a text");
}

TEST_F(CommandLineTest, HelpListsSwitchesAndTheirOptionGroups) {
  TOptions options;
  // Help describes the object of the last Parse, so the test parses first even though nothing
  // matches and Parse returns false.
  ASSERT_FALSE(parser->Parse(&options, {}));
  const std::string exe = std::filesystem::path(platform::rtl::ProgramName()).stem().string();
  const std::string b(exe.size(), ' ');
  // The short name is put in brackets inside the name. The longest entry, "(R)ELEASE", is 9 wide;
  // 9 + 2 gives a column of 11, so "(SE)RVER" gets 3 blanks.
  const std::string server = b + "-(SE)RVER   NAV szerver típusa ([T]EST, [L]IVE)";
  const std::string load = b + "-(LO)AD     Import állomány neve";
  const std::vector<std::string> lines = {
      exe + ":Usage:",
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
      load,
  };
  std::string expected;
  // Joins with "\r\n" between lines only, with no break before the first line or after the last.
  for (const std::string& line : lines) expected += (expected.empty() ? "" : "\r\n") + line;
  EXPECT_EQ(parser->Help(), expected);
}

// B carries CLPNoneAttribute and does not appear in Help; C's owner is given in lower case as
// "verbose".
TEST_F(CommandLineTest, ShortNameOutsideTheNameShowsAfterAComma) {
  // Registered here: a switch whose short name is not part of its name.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterDefinition<7>("TCommaShortName",
                          {Attr<CLPSwitchAttribute>("VERBOSE", "talk", "X"),
                           Attr<CLPDefaultSwitchAttribute>(), Attr<CLPDescriptionAttribute>("Sok")},
                          {Attr<CLPNoneAttribute>()}, {Attr<CLPOwnerSwitchAttribute>("verbose")});
  });
  TDefinition<7> comma;
  // "/C:x" matches option C, and because VERBOSE is the default switch, there is no switch error.
  ASSERT_TRUE(parser->Parse(&comma, {"/C:x"}));
  const std::string exe = std::filesystem::path(platform::rtl::ProgramName()).stem().string();
  const std::string b(exe.size(), ' ');
  // "VERBOSE, X" is 7+1+2 = 10 wide: padded to 12; the owner name matches without regard to case.
  EXPECT_EQ(parser->Help(), exe + ":legal switches are:\r\n" + b + "-VERBOSE, X  Sok\r\n" + exe +
                                ":talk options are:\r\n" + b + "-C           ");
}

}  // namespace

namespace {

// CommandLineArguments returns the arguments the test runner received, minus argv[0].
TEST(CommandLineArguments, AreTheProcessArgumentsWithoutTheProgram) {
  std::vector<std::string> argv = testing::internal::GetArgvs();
  argv.erase(argv.begin());
  EXPECT_EQ(CommandLineArguments(), argv);
}

}  // namespace
