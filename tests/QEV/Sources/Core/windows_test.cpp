/*
 * Checks the Windows-compatibility helpers on a POSIX host. Pure tables map OS version data to a
 * Windows version enum, code pages to encoding names, and registry root names to keys. The other
 * checks compare host queries with what POSIX reports for the current process: the password
 * database, gethostname, LC_ALL, HOME, temporary files and /proc.
 */
#include "qev.core.windows.h"

#include "platform.rtl.exceptions.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

TEST(Windows, VersionMappingTable) {
  using V = TOSVersionData;
  // Each row gives major, minor, platform, service-pack text and product type. For Win9x at 4.10,
  // the second character of the text separates 98 from 98 SE. Server-type products on 5.2, 6.1 and
  // 6.3 give Unknown, while 5.0 and 10.0 accept them. A platform other than NT or 9x is always
  // Unknown.
  struct Case {
    V data;
    TWinVersion expected;
  } cases[] = {
      {{4, 0, V::pfWin9x, "", V::ptWorkstation}, wvWin95},
      {{4, 10, V::pfWin9x, " A ", V::ptWorkstation}, wvWin98SE},
      {{4, 10, V::pfWin9x, "A", V::ptWorkstation}, wvWin98},  // the second character decides
      {{4, 90, V::pfWin9x, "", V::ptWorkstation}, wvWinME},
      {{4, 20, V::pfWin9x, "", V::ptWorkstation}, wvUnknown},
      {{3, 51, V::pfNT, "", V::ptWorkstation}, wvWinNT},
      {{5, 0, V::pfNT, "", V::ptServer}, wvWin2000},
      {{5, 1, V::pfNT, "", V::ptWorkstation}, wvWinXP},
      {{5, 2, V::pfNT, "", V::ptServer}, wvUnknown},
      {{6, 0, V::pfNT, "", V::ptWorkstation}, wvWinVista},
      {{6, 1, V::pfNT, "", V::ptWorkstation}, wvWin7},
      {{6, 1, V::pfNT, "", V::ptServer}, wvUnknown},
      {{6, 2, V::pfNT, "", V::ptWorkstation}, wvWin8},
      {{6, 3, V::pfNT, "", V::ptWorkstation}, wvWin81},
      {{6, 3, V::pfNT, "", V::ptDomainController}, wvUnknown},
      {{10, 0, V::pfNT, "", V::ptServer}, wvWin10},  // Windows 11 and the servers report 10.0 too
      {{10, 0, V::pfOther, "", V::ptWorkstation}, wvUnknown},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, TqevWindows::WinVersionOf(c.data)) << c.data.Major << "." << c.data.Minor;
  EXPECT_EQ("Windows 8.1", TqevWindows::WinVersionName(wvWin81));
  EXPECT_EQ("Unknown", TqevWindows::WinVersionName(wvUnknown));
  // The folder chooser's check for systems before Vista must see a current system here.
  EXPECT_GE(TqevWindows::GetWindowsVersionNumber(), wvWinVista);
  // The version text for the current system must not be empty.
  EXPECT_FALSE(TqevWindows::GetWindowsVersion().empty());
}

TEST(Windows, EncodingNamesTable) {
  struct Case {
    int cp;
    const char* name;
  } cases[] = {{437, "IBM437"},        {852, "ibm852"},       {1200, "utf-16"},
               {1250, "windows-1250"}, {28592, "iso-8859-2"}, {65001, "utf-8"},
               {50222, "iso-2022-jp"}, {12345, "iso-8859-2"} /* not listed */};
  // Names keep the table's letter case (IBM437, ibm852). An unlisted code page falls back to
  // iso-8859-2, the same name that 28592 gives.
  for (const auto& c : cases) EXPECT_EQ(c.name, TqevWindows::GetEncodingName(c.cp)) << c.cp;
  // The Windows encoding reported on this host is 1250.
  EXPECT_EQ(1250, TqevWindows::GetWindowsEncoding());
}

TEST(Windows, StringToHKeyTable) {
  struct Case {
    const char* name;
    THKey key;
  } cases[] = {{"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
               {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
               {"HKEY_DYN_DATA", HKEY_DYN_DATA},
               {"hkey_local_machine", HKEY_CLASSES_ROOT},
               {"", HKEY_CLASSES_ROOT}};
  // Root names match only in upper case. A lower-case name or the empty string falls back to
  // HKEY_CLASSES_ROOT.
  for (const auto& c : cases) EXPECT_EQ(c.key, TqevWindows::StringToHKey(c.name)) << c.name;
}

TEST(Windows, UserComputerAndLanguage) {
  // The user-name check is skipped when the effective uid has no password entry.
  if (const passwd* pw = getpwuid(geteuid())) {
    EXPECT_EQ(pw->pw_name, TqevWindows::GetWindowsUserName());
  }
  char host[256] = {};
  // Passing sizeof host - 1 keeps the zeroed last byte as a terminator even if the host name is
  // truncated.
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(host, TqevWindows::GetWinComputerName());

  // The old LC_ALL is copied before setenv because the pointer from getenv may not stay valid.
  // Afterwards it is restored, or unset if it was absent, so later tests see the original locale.
  const char* saved = getenv("LC_ALL");
  const std::string keep = saved ? saved : "";
  setenv("LC_ALL", "hu_HU.UTF-8", 1);
  // The language comes from the LC_ALL locale: hu_HU gives Hungarian, and C gives English.
  EXPECT_EQ("Hungarian", TqevWindows::GetWindowsLanguage());
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ("English", TqevWindows::GetWindowsLanguage());
  if (saved)
    setenv("LC_ALL", keep.c_str(), 1);
  else
    unsetenv("LC_ALL");
  // No serial is available on this host, so the empty string comes back.
  EXPECT_EQ("", TqevWindows::GetWindowsSerial());
}

TEST(Windows, SpecialFolders) {
  if (!getenv("HOME")) GTEST_SKIP() << "no HOME";
  const std::string home = getenv("HOME");
  // CSIDL_PERSONAL maps to HOME/Documents and CSIDL_PROFILE to HOME itself. An id with no POSIX
  // counterpart gives the empty string.
  EXPECT_EQ(home + "/Documents", TqevWindows::GetSpecialFolderPath(nullptr, CSIDL_PERSONAL));
  EXPECT_EQ(home, TqevWindows::GetSpecialFolderPath(nullptr, CSIDL_PROFILE));
  EXPECT_FALSE(TqevWindows::GetSpecialFolderPath(nullptr, CSIDL_COMMON_APPDATA).empty());
  EXPECT_EQ("", TqevWindows::GetSpecialFolderPath(nullptr, 0x0024));  // the Windows folder
}

TEST(Windows, CreateTempFileMakesAnEmptyUniqueFile) {
  // CreateTempFile takes a file-name prefix and creates the file at once, so two calls give two
  // distinct empty files. A prefix pointing into missing folders throws.
  const std::string a = TqevWindows::CreateTempFile("tly"), b = TqevWindows::CreateTempFile("tly");
  EXPECT_NE(a, b);
  for (const auto& f : {a, b}) {
    EXPECT_TRUE(fs::exists(f));
    EXPECT_EQ(0u, fs::file_size(f));
    EXPECT_TRUE(fs::path(f).filename().string().starts_with("tly"));
    fs::remove(f);
  }
  EXPECT_THROW(TqevWindows::CreateTempFile("no/such/folder/x"), platform::rtl::Exception);
}

TEST(Windows, RunningProcessesListHoldsThisProcess) {
  // The list starts with a stale entry to prove RunningProcessesList replaces the list's contents
  // instead of appending to them.
  std::vector<TProcessEntry> list{{"stale", 1}};
  // With false, each Name is the executable's file name only. The second call, with true, must
  // give the full path that /proc/self/exe links to.
  ASSERT_TRUE(TqevWindows::RunningProcessesList(list, false));
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  auto me =
      std::find_if(list.begin(), list.end(), [](const TProcessEntry& e) { return e.ProcessId == getpid(); });
  ASSERT_NE(list.end(), me);
  EXPECT_EQ(fs::path(self).filename().string(), me->Name);
  EXPECT_EQ(list.end(),
            std::find_if(list.begin(), list.end(), [](const auto& e) { return e.Name == "stale"; }));

  ASSERT_TRUE(TqevWindows::RunningProcessesList(list, true));
  me = std::find_if(list.begin(), list.end(), [](const TProcessEntry& e) { return e.ProcessId == getpid(); });
  ASSERT_NE(list.end(), me);
  EXPECT_EQ(self, me->Name);
}
