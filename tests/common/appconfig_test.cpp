/*
 * Tests the application settings and their lifecycle. InitializeAppConfig builds the global
 * AppConfig for a root folder and reads the settings file in its TLY subfolder when one exists;
 * FinalizeAppConfig saves only when something changed, then frees the object. Saved files are
 * compared byte for byte with SettingsText, after CutPassword swaps the protected password for a
 * fixed mark. The server password is protected through the secret module, whose key folder SetUp
 * places in the temporary root. Change tracking, save errors and the database name default are
 * covered too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include "common.appconfig.h"
#include "common.dbconfig.h"
#include "platform.rtl.exceptions.h"
#include "platform.rtl.folders.h"
#include "platform.secret.protect.h"
#include "qev.core.version.h"
#include "test_files.h"

namespace fs = std::filesystem;

using tly_test::ReadFileBytes;
using tly_test::WriteFileBytes;

namespace {

// A path as the settings file writes it: "/" escaped.
std::string Json(const std::string& text) {
  // For example, /tmp/a/ becomes \/tmp\/a\/.
  return std::regex_replace(text, std::regex("/"), "\\/");
}

// The settings file's layout: formatted with two blanks a level and CR LF, members in their order.
std::string SettingsText(const std::string& appData, const std::string& appDir, const std::string& password,
                         const char* collapsed) {
  // Member order, indentation, CR LF and escaping must match what Save writes exactly, since the
  // tests compare whole files.
  return "{\r\n"
         "  \"TAppConfig\": {\r\n"
         "    \"@id\": \"1\",\r\n"
         "    \"DebugPath\": \"" +
         Json(appData + "Debug/") +
         "\",\r\n"
         "    \"OutputPath\": \"" +
         Json(appDir + "Convert") +
         "\",\r\n"
         "    \"TenSoftOutPath\": \"" +
         Json(appDir + "Convert") +
         "\",\r\n"
         "    \"ServerConfig\": {\r\n"
         "      \"@id\": \"2\",\r\n"
         "      \"HostName\": \"localhost\",\r\n"
         "      \"Port\": \"64212\",\r\n"
         "      \"UserName\": \"\",\r\n"
         "      \"Password\": \"" +
         password +
         "\"\r\n"
         "    },\r\n"
         "    \"CollapsedItems\": \"" +
         collapsed +
         "\"\r\n"
         "  }\r\n"
         "}";
}

// The protected password of a settings text, replaced by a mark so that the rest compares whole.
std::string CutPassword(std::string& text) {
  // Group 1 captures the quoted value after "Password".
  static const std::regex password("\"Password\": \"([^\"]*)\"");
  std::smatch m;
  // With no Password member the text is left untouched and a mark is returned.
  if (!std::regex_search(text, m, password)) return "(none)";
  // Base64 may hold "/", which the file escapes.
  const std::string value = std::regex_replace(m[1].str(), std::regex("\\\\/"), "/");
  // The layout is kept with a fixed mark, so the text compares equal to SettingsText called with
  // "<protected>".
  text = std::regex_replace(text, password, "\"Password\": \"<protected>\"");
  return value;
}

class AppConfigTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { RegisterAppConfigTypes(); }
  void SetUp() override {
    // App data is the TLY folder under the temporary root, with a trailing slash as AppDataDir
    // holds it.
    FAppData = FRoot + "/TLY/";
    FAppDir = platform::rtl::ProgramFolder() + "/";
    // Protected passwords open only with keys from this folder; one test moves it to stand for
    // another machine.
    platform::secret::SetKeyFolder(FRoot + "/TLY");
  }
  void TearDown() override {
    // A test that left AppConfig alive is finalised here, and any save error is swallowed so it
    // does not replace the test's own result.
    if (AppConfig) {
      try {
        FinalizeAppConfig();
      } catch (const std::exception&) {
      }
    }
  }
  std::string SettingsFile() const { return FAppData + "tly.appcfg"; }
  // One run of the program: start-up, the run's work, finalisation.
  void Run(const std::function<void(TAppConfig&)>& work = {}) {
    // Each Run builds a fresh AppConfig from the file, so the next Run sees only what was saved.
    InitializeAppConfig(FRoot);
    if (work) work(*AppConfig);
    FinalizeAppConfig();
  }

  // FTemp must precede FRoot, which is initialised from its path.
  tly_test::TTempFolder FTemp{"tly_appcfg"};
  const std::string FRoot = FTemp.Path().string();
  std::string FAppData, FAppDir;
};

TEST_F(AppConfigTest, FirstStartHoldsTheDefaultsAndWritesNoFile) {
  InitializeAppConfig(FRoot);
  const TAppConfig& c = *AppConfig;
  EXPECT_EQ(c.AppDataDir, FAppData);
  // Start-up creates the app-data folder even though nothing is saved.
  EXPECT_TRUE(fs::is_directory(FAppData));
  EXPECT_EQ(c.FileName(), SettingsFile());
  EXPECT_TRUE(c.FormatedOutput());
  EXPECT_EQ(c.AppDir(), FAppDir);
  EXPECT_EQ(c.AppVersion, GetAppVersion());
  EXPECT_EQ(c.DebugPath(), FAppData + "Debug/");
  EXPECT_EQ(c.CommonOutputPath(), FAppDir + "Convert");
  EXPECT_EQ(c.TenSoftOutPath(), FAppDir + "Convert");
  EXPECT_FALSE(c.Debug());
  EXPECT_FALSE(c.ShowDebug);
  EXPECT_FALSE(c.CollapsedItems());
  EXPECT_EQ(c.InputFileName(), "");
  EXPECT_EQ(c.ServerConfig()->HostName(), "localhost");
  EXPECT_EQ(c.ServerConfig()->Port(), 64212);
  EXPECT_EQ(c.ServerConfig()->UserName(), "");
  EXPECT_EQ(c.ServerConfig()->Password(), "");
  // The server settings point back to the settings object that owns them.
  EXPECT_EQ(c.ServerConfig()->OwnerConfig(), &c);
  EXPECT_FALSE(c.GetChanged());
  FinalizeAppConfig();
  EXPECT_EQ(AppConfig, nullptr);
  // Unchanged defaults are never written to disk.
  EXPECT_FALSE(fs::exists(SettingsFile()));
}

TEST_F(AppConfigTest, ChangedSettingsAreWrittenAtExitInTheirLayout) {
  // Run-time values and a setting set to what it holds already change nothing.
  Run([](TAppConfig& c) {
    // Debug, InputFileName and ShowDebug are run-time only, and CollapsedItems false equals the
    // default, so no file is written.
    c.SetDebug(true);
    c.SetInputFileName("/tmp/invoices.json");
    c.ShowDebug = true;
    c.SetCollapsedItems(false);
  });
  EXPECT_FALSE(fs::exists(SettingsFile()));

  // A real change is written at finalisation in the fixed layout.
  Run([](TAppConfig& c) { c.SetCollapsedItems(true); });
  const std::string text = ReadFileBytes(SettingsFile());
  EXPECT_EQ(text, SettingsText(FAppData, FAppDir, "", "True"));
  // A spot check that the bytes 0x80 and 0xFF do not occur.
  EXPECT_EQ(text.find_first_of("\x80\xff"), std::string::npos) << "pure ASCII";
  // The save leaves no temporary file beside the settings.
  EXPECT_FALSE(fs::exists(SettingsFile() + ".tmp"));
}

TEST_F(AppConfigTest, PasswordIsStoredProtectedAndTheFileIsNotRewrittenWithoutChanges) {
  Run([](TAppConfig& c) { c.ServerConfig()->SetPassword("Titok123"); });
  std::string text = ReadFileBytes(SettingsFile());
  EXPECT_EQ(text.find("Titok123"), std::string::npos);
  const std::string stored = CutPassword(text);
  // The stored value is recognised as protected and opens to the original password.
  EXPECT_TRUE(platform::secret::IsProtected(stored)) << stored;
  EXPECT_EQ(platform::secret::Unprotect(stored), "Titok123");
  EXPECT_EQ(text, SettingsText(FAppData, FAppDir, "<protected>", "False"));

  // Every protection has its own nonce, so a rewrite would show in the bytes.
  const std::string written = ReadFileBytes(SettingsFile());
  // Setting the same password again and CollapsedItems back to false leave GetChanged false, so
  // the file keeps its bytes.
  Run([](TAppConfig& c) {
    EXPECT_EQ(c.ServerConfig()->Password(), "Titok123");
    EXPECT_FALSE(c.GetChanged());
    c.ServerConfig()->SetPassword("Titok123");
    c.SetCollapsedItems(false);
  });
  EXPECT_EQ(ReadFileBytes(SettingsFile()), written);
}

TEST_F(AppConfigTest, ClearPasswordOfAnOlderFileIsReadAndWrittenBackProtected) {
  fs::create_directories(FAppData);
  // An older file holds the password in clear, and the loader still accepts it.
  std::string old = SettingsText(FAppData, FAppDir, "regi jelszo", "True");
  WriteFileBytes(SettingsFile(), old);
  Run([](TAppConfig& c) {
    EXPECT_EQ(c.ServerConfig()->Password(), "regi jelszo");
    EXPECT_TRUE(c.CollapsedItems());
    EXPECT_TRUE(c.GetChanged()) << "a password in clear is still to be protected";
  });
  std::string text = ReadFileBytes(SettingsFile());
  EXPECT_EQ(text.find("regi jelszo"), std::string::npos);
  EXPECT_EQ(platform::secret::Unprotect(CutPassword(text)), "regi jelszo");
  EXPECT_EQ(text, SettingsText(FAppData, FAppDir, "<protected>", "True"));
  // On the next run the protected value opens to the same password and there is nothing to save.
  Run([](TAppConfig& c) {
    EXPECT_EQ(c.ServerConfig()->Password(), "regi jelszo");
    EXPECT_FALSE(c.GetChanged());
  });
}

TEST_F(AppConfigTest, PasswordThatCannotBeProtectedIsNotWritten) {
  fs::create_directories(FAppData);
  const std::string old = SettingsText(FAppData, FAppDir, "regi jelszo", "False");
  WriteFileBytes(SettingsFile(), old);
  WriteFileBytes(FRoot + "/file", "not a folder");
  // The key folder lies below a regular file, so no key can be created and protection fails.
  platform::secret::SetKeyFolder(FRoot + "/file/key");
  InitializeAppConfig(FRoot);
  AppConfig->SetCollapsedItems(true);
  // The failure escapes FinalizeAppConfig rather than the password being written in clear.
  EXPECT_THROW(FinalizeAppConfig(), platform::secret::ESecretError);
  EXPECT_EQ(ReadFileBytes(SettingsFile()), old) << "the file is left as it was, never written anew in clear";
}

TEST_F(AppConfigTest, PasswordOfAnotherUserReadsAsEmptyAndSaysWhy) {
  Run([](TAppConfig& c) {
    c.ServerConfig()->SetPassword("Titok123");
    EXPECT_EQ(c.ServerConfig()->PasswordFailure(), "");
  });
  // A different key folder stands for another user or machine, so the stored value no longer
  // opens.
  platform::secret::SetKeyFolder(FRoot + "/other-machine");
  Run([](TAppConfig& c) {
    EXPECT_EQ(c.ServerConfig()->Password(), "");
    // PasswordFailure carries a reason, and the failed open is not a change, so the stored value
    // is not overwritten at exit.
    EXPECT_NE(c.ServerConfig()->PasswordFailure(), "");
    EXPECT_FALSE(c.GetChanged());
  });
}

TEST_F(AppConfigTest, FileFillsOnlyWhatItNamesAndNeverTheRunTimeMembers) {
  fs::create_directories(FAppData);
  // Besides real settings, the file names run-time members and their field names, and none of
  // these may be taken over.
  WriteFileBytes(SettingsFile(),
                 R"({"TAppConfig":{"@id":"1","OutputPath":"\/data\/out","ServerConfig":{"@id":"2",)"
                 R"("HostName":"update.example","Port":"8443"},"CollapsedItems":"True",)"
                 R"("FDebug":"True","Debug":"True","AppVersion":"9.9.9.9","AppDataDir":"\/x\/",)"
                 R"("ShowDebug":"True","FInputFileName":"a.json","InputFileName":"a.json"}})");
  InitializeAppConfig(FRoot);
  const TAppConfig& c = *AppConfig;
  EXPECT_EQ(c.CommonOutputPath(), "/data/out");
  EXPECT_EQ(c.TenSoftOutPath(), FAppDir + "Convert") << "missing from the file: the default";
  EXPECT_EQ(c.DebugPath(), FAppData + "Debug/");
  EXPECT_EQ(c.ServerConfig()->HostName(), "update.example");
  // Port is a string in the file and is read as a number.
  EXPECT_EQ(c.ServerConfig()->Port(), 8443);
  EXPECT_TRUE(c.CollapsedItems());
  EXPECT_FALSE(c.Debug());
  EXPECT_EQ(c.AppVersion, GetAppVersion());
  EXPECT_EQ(c.AppDataDir, FAppData);
  EXPECT_FALSE(c.ShowDebug);
  EXPECT_EQ(c.InputFileName(), "");
  EXPECT_FALSE(c.GetChanged());
}

TEST_F(AppConfigTest, EachSettingMarksAChangeOnlyForANewValue) {
  // Each setter is called once with the value already held, which must not count as a change, and
  // once with a new value.
  struct TSetter {
    const char* Name;
    std::function<void(TAppConfig&, bool)> Set;  // false: the value held already
  };
  const TSetter setters[] = {
      {"DebugPath", [](TAppConfig& c, bool n) { c.SetDebugPath(n ? "/d/" : c.DebugPath()); }},
      {"CommonOutputPath",
       [](TAppConfig& c, bool n) { c.SetCommonOutputPath(n ? "/o" : c.CommonOutputPath()); }},
      {"TenSoftOutPath", [](TAppConfig& c, bool n) { c.SetTenSoftOutPath(n ? "/t" : c.TenSoftOutPath()); }},
      {"CollapsedItems", [](TAppConfig& c, bool n) { c.SetCollapsedItems(n != c.CollapsedItems()); }},
      {"HostName", [](TAppConfig& c, bool n) { c.ServerConfig()->SetHostName(n ? "h" : "localhost"); }},
      {"Port", [](TAppConfig& c, bool n) { c.ServerConfig()->SetPort(n ? 1 : 64212); }},
      {"UserName", [](TAppConfig& c, bool n) { c.ServerConfig()->SetUserName(n ? "u" : ""); }},
      {"Password", [](TAppConfig& c, bool n) { c.ServerConfig()->SetPassword(n ? "p" : ""); }},
  };
  for (const auto& s : setters) {
    SCOPED_TRACE(s.Name);
    // A fresh object per setter, so a change from one entry does not carry into the next.
    TAppConfig c(FRoot);
    int notified = 0;
    // Server-config changes must also report the settings object itself as sender, and the handler
    // must fire exactly once.
    c.SetOnChange([&](platform::rtti::TObject* sender) {
      EXPECT_EQ(sender, &c);
      ++notified;
    });
    s.Set(c, false);
    EXPECT_FALSE(c.GetChanged());
    s.Set(c, true);
    EXPECT_TRUE(c.GetChanged());
    EXPECT_EQ(notified, 1);
    // UnChange also clears the server settings' flag.
    c.UnChange();
    EXPECT_FALSE(c.GetChanged());
    EXPECT_FALSE(c.ServerConfig()->GetChanged());
  }
}

TEST_F(AppConfigTest, SavingWithoutAFileOrFolderRaises) {
  TAppConfig c(FRoot);
  c.SetCollapsedItems(true);
  try {
    // Without SetFileName the save is refused with a message.
    c.Save();
    FAIL() << "no exception";
  } catch (const platform::rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "Nincs megadva a fájl név!");
  }
  c.SetFileName(FRoot + "/missing/tly.appcfg");
  try {
    c.Save();
    FAIL() << "no exception";
  } catch (const platform::rtl::Exception& e) {
    // The message names the missing folder.
    EXPECT_NE(e.Message().find(FRoot + "/missing"), std::string::npos) << e.Message();
  }
  // The save does not create the missing folder.
  EXPECT_FALSE(fs::exists(FRoot + "/missing"));
}

TEST_F(AppConfigTest, FailedSaveAtExitEscapesAndStillFreesTheSettings) {
  InitializeAppConfig(FRoot);
  AppConfig->SetFileName(FRoot + "/missing/tly.appcfg");
  AppConfig->SetCollapsedItems(true);
  // The exception escapes, yet AppConfig is already reset to null.
  EXPECT_THROW(FinalizeAppConfig(), platform::rtl::Exception);
  EXPECT_EQ(AppConfig, nullptr);
}

TEST_F(AppConfigTest, DatabaseIsTlyDbInTheProgramFolder) {
  InitializeAppConfig(FRoot);
  InitializeDBConfig();
  // The default is tly.db in the program folder, and SetDBName replaces it.
  EXPECT_EQ(DBConfig->DBName(), FAppDir + "tly.db");
  DBConfig->SetDBName("/var/lib/other.db");
  EXPECT_EQ(DBConfig->DBName(), "/var/lib/other.db");
  FinalizeDBConfig();
  EXPECT_EQ(DBConfig, nullptr);
}

}  // namespace
