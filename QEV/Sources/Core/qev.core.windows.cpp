/*
 * Answers Windows-style system queries on Linux from the nearest local sources: environment
 * variables, the password database, /etc/os-release, uname, /proc, /sys and ICU. Small helpers
 * read a variable, the home folder or a file's first line, and give "" instead of failing, so most
 * queries fall back to an empty text or a fixed default; CreateTempFile raises instead. Version
 * queries pass through WinVersionOf, which maps reported version data to a TWinVersion, and
 * WinVersionName, which indexes a name table by that enum. Encoding names and registry roots are
 * found by linear scans of constant tables.
 */
#include "qev.core.windows.h"

#include <unicode/uloc.h>

#include <dirent.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform.rtl.exceptions.h"
#include "platform.rtl.folders.h"
#include "platform.text.unicode.h"
#include "qev.core.exec.h"

namespace {

// One row of the code-page table: a Windows code page number and its encoding name.
struct TCodePageName {
  int CodePage;
  const char* Name;
};

// Looked up first match first.
constexpr TCodePageName kCodePageNames[] = {
    {37, "IBM037"},
    {437, "IBM437"},
    {500, "IBM500"},
    {708, "ASMO-708"},
    {720, "DOS-720"},
    {737, "ibm737"},
    {775, "ibm775"},
    {850, "ibm850"},
    {852, "ibm852"},
    {855, "IBM855"},
    {857, "ibm857"},
    {858, "IBM00858"},
    {860, "IBM860"},
    {861, "ibm861"},
    {862, "DOS-862"},
    {863, "IBM863"},
    {864, "IBM864"},
    {865, "IBM865"},
    {866, "cp866"},
    {869, "ibm869"},
    {870, "IBM870"},
    {874, "windows-874"},
    {875, "cp875"},
    {932, "shift_jis"},
    {936, "gb2312"},
    {949, "ks_c_5601-1987"},
    {950, "big5"},
    {1026, "IBM1026"},
    {1047, "IBM01047"},
    {1140, "IBM01140"},
    {1141, "IBM01141"},
    {1142, "IBM01142"},
    {1143, "IBM01143"},
    {1144, "IBM01144"},
    {1145, "IBM01145"},
    {1146, "IBM01146"},
    {1147, "IBM01147"},
    {1148, "IBM01148"},
    {1149, "IBM01149"},
    {1200, "utf-16"},
    {1201, "unicodeFFFE"},
    {1250, "windows-1250"},
    {1251, "windows-1251"},
    {1252, "windows-1252"},
    {1253, "windows-1253"},
    {1254, "windows-1254"},
    {1255, "windows-1255"},
    {1256, "windows-1256"},
    {1257, "windows-1257"},
    {1258, "windows-1258"},
    {1361, "Johab"},
    {10000, "macintosh"},
    {10001, "x-mac-japanese"},
    {10002, "x-mac-chinesetrad"},
    {10003, "x-mac-korean"},
    {10004, "x-mac-arabic"},
    {10005, "x-mac-hebrew"},
    {10006, "x-mac-greek"},
    {10007, "x-mac-cyrillic"},
    {10008, "x-mac-chinesesimp"},
    {10010, "x-mac-romanian"},
    {10017, "x-mac-ukrainian"},
    {10021, "x-mac-thai"},
    {10029, "x-mac-ce"},
    {10079, "x-mac-icelandic"},
    {10081, "x-mac-turkish"},
    {10082, "x-mac-croatian"},
    {12000, "utf-32"},
    {12001, "utf-32BE"},
    {20000, "x-Chinese_CNS"},
    {20001, "x-cp20001"},
    {20002, "x_Chinese-Eten"},
    {20003, "x-cp20003"},
    {20004, "x-cp20004"},
    {20005, "x-cp20005"},
    {20105, "x-IA5"},
    {20106, "x-IA5-German"},
    {20107, "x-IA5-Swedish"},
    {20108, "x-IA5-Norwegian"},
    {20127, "us-ascii"},
    {20261, "x-cp20261"},
    {20269, "x-cp20269"},
    {20273, "IBM273"},
    {20277, "IBM277"},
    {20278, "IBM278"},
    {20280, "IBM280"},
    {20284, "IBM284"},
    {20285, "IBM285"},
    {20290, "IBM290"},
    {20297, "IBM297"},
    {20420, "IBM420"},
    {20423, "IBM423"},
    {20424, "IBM424"},
    {20833, "x-EBCDIC-KoreanExtended"},
    {20838, "IBM-Thai"},
    {20866, "koi8-r"},
    {20871, "IBM871"},
    {20880, "IBM880"},
    {20905, "IBM905"},
    {20924, "IBM00924"},
    {20932, "EUC-JP"},
    {20936, "x-cp20936"},
    {20949, "x-cp20949"},
    {21025, "cp1025"},
    {21866, "koi8-u"},
    {28591, "iso-8859-1"},
    {28592, "iso-8859-2"},
    {28593, "iso-8859-3"},
    {28594, "iso-8859-4"},
    {28595, "iso-8859-5"},
    {28596, "iso-8859-6"},
    {28597, "iso-8859-7"},
    {28598, "iso-8859-8"},
    {28599, "iso-8859-9"},
    {28603, "iso-8859-13"},
    {28605, "iso-8859-15"},
    {29001, "x-Europa"},
    {38598, "iso-8859-8-i"},
    {50220, "iso-2022-jp"},
    {50221, "csISO2022JP"},
    {50222, "iso-2022-jp"},
    {50225, "iso-2022-kr"},
    {50227, "x-cp50227"},
    {51932, "euc-jp"},
    {51936, "EUC-CN"},
    {51949, "euc-kr"},
    {52936, "hz-gb-2312"},
    {54936, "GB18030"},
    {57002, "x-iscii-de"},
    {57003, "x-iscii-be"},
    {57004, "x-iscii-ta"},
    {57005, "x-iscii-te"},
    {57006, "x-iscii-as"},
    {57007, "x-iscii-or"},
    {57008, "x-iscii-ka"},
    {57009, "x-iscii-ma"},
    {57010, "x-iscii-gu"},
    {57011, "x-iscii-pa"},
    {65000, "utf-7"},
    {65001, "utf-8"},
};

// Indexed by TWinVersion, so its order must match the enum's, wvUnknown at 0 to wvWin10 at 12; an
// enum member added without a name here reads as "Unknown".
constexpr const char* kWinVersionNames[] = {
    "Unknown",    "Windows 95",    "Windows 98", "Windows 98SE", "Windows NT",  "Windows ME", "Windows 2000",
    "Windows XP", "Windows Vista", "Windows 7",  "Windows 8",    "Windows 8.1", "Windows 10",
};

// HOME wins when set and non-empty, then the effective user's password entry; "" when neither
// gives a folder.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}

// Only the first line, without its newline; an unreadable file gives "" because getline on a
// failed stream leaves the line empty.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// An unset variable reads as "", the same as one set to an empty value.
std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

// The handle is ignored; each folder is derived from the home folder or the platform's common data
// folder.
std::string TqevWindows::GetSpecialFolderPath(void* /*AHandle*/, int AFolder) {
  const std::string home = HomeFolder();
  // With no home folder the result is "" rather than a root-level path such as "/Desktop".
  const auto underHome = [&](const char* name) { return home.empty() ? std::string() : home + "/" + name; };
  switch (AFolder) {
    case CSIDL_DESKTOP:
      return underHome("Desktop");
    case CSIDL_PERSONAL:
    // The shared documents number maps to the user's own Documents folder.
    case CSIDL_COMMON_DOCUMENTS:
      return underHome("Documents");
    case CSIDL_MYMUSIC:
      return underHome("Music");
    case CSIDL_MYVIDEO:
      return underHome("Videos");
    case CSIDL_MYPICTURES:
      return underHome("Pictures");
    case CSIDL_TEMPLATES:
      return underHome("Templates");
    case CSIDL_PROFILE:
      return home;
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
    // All three data-folder numbers give the same common application-data folder.
    case CSIDL_COMMON_APPDATA:
      return platform::rtl::CommonAppDataFolder();
  }
  return "";
}

// Maps version numbers as the Windows version query reports them; combinations not listed, such as
// 5.2 or a 6.x server product, give wvUnknown.
TWinVersion TqevWindows::WinVersionOf(const TOSVersionData& AData) {
  const uint32_t major = AData.Major, minor = AData.Minor;
  switch (AData.Platform) {
    case TOSVersionData::pfWin9x:
      if (major != 4) return wvUnknown;
      if (minor == 0) return wvWin95;
      // 98SE is told from 98 by the service-pack text's second character: " A" gives wvWin98SE, an
      // empty or one-character text gives wvWin98.
      if (minor == 10) return AData.CSDVersion.size() > 1 && AData.CSDVersion[1] == 'A' ? wvWin98SE : wvWin98;
      if (minor == 90) return wvWinME;
      return wvUnknown;
    case TOSVersionData::pfNT: {
      // Any NT major version up to 4 counts as NT, whatever the minor.
      if (major <= 4) return wvWinNT;
      if (major == 5 && minor == 0) return wvWin2000;
      if (major == 5 && minor == 1) return wvWinXP;
      // 10.0 maps to wvWin10 for every product type, unlike the 6.x versions below, which need a
      // workstation.
      if (major == 10 && minor == 0) return wvWin10;
      if (major == 6 && AData.Product == TOSVersionData::ptWorkstation) {
        switch (minor) {
          case 0:
            return wvWinVista;
          case 1:
            return wvWin7;
          case 2:
            return wvWin8;
          case 3:
            return wvWin81;
        }
      }
      return wvUnknown;
    }
    case TOSVersionData::pfOther:
      break;
  }
  return wvUnknown;
}

// Fixed data (10.0, NT, workstation by default) sent through the normal mapping, so the result is
// wvWin10.
TWinVersion TqevWindows::GetWindowsVersionNumber() {
  TOSVersionData current;
  current.Major = 10;
  current.Platform = TOSVersionData::pfNT;
  return WinVersionOf(current);
}

std::string TqevWindows::WinVersionName(TWinVersion AVersion) {
  const auto index = static_cast<std::size_t>(AVersion);
  // An index past the table, such as an integer cast to the enum, falls back to "Unknown".
  return index < std::size(kWinVersionNames) ? kWinVersionNames[index] : kWinVersionNames[0];
}

std::string TqevWindows::GetWindowsVersion() {
  // Takes the first non-empty PRETTY_NAME value in the OS release file; a missing file or line
  // goes on to uname.
  std::ifstream in("/etc/os-release");
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("PRETTY_NAME=")) continue;
    // 12 is the length of "PRETTY_NAME=".
    std::string value = line.substr(12);
    // Surrounding quotes are removed only when the first and last characters are the same quote
    // mark, e.g. "\"Example OS\"" becomes Example OS.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    if (!value.empty()) return value;
  }
  utsname name{};
  // Kernel name and release joined by a space.
  if (uname(&name) == 0) return std::string(name.sysname) + " " + name.release;
  return WinVersionName(wvUnknown);
}

std::string TqevWindows::GetWinComputerName() {
  char name[256] = {};
  // Passing one byte less than the zeroed buffer keeps a terminating zero even when the name is
  // cut; a failure gives "".
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

// The password entry of the effective user comes first, then USER; either is cut to 254
// characters.
std::string TqevWindows::GetWindowsUserName() {
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
    return std::string(pw->pw_name).substr(0, 254);
  return EnvText("USER").substr(0, 254);
}

std::string TqevWindows::GetWindowsLanguage() {
  // LC_ALL, then LC_MESSAGES, then LANG, the order in which the C library looks for message
  // locales.
  std::string locale = EnvText("LC_ALL");
  if (locale.empty()) locale = EnvText("LC_MESSAGES");
  if (locale.empty()) locale = EnvText("LANG");
  // Drops the codeset and modifier: "hu_HU.UTF-8" becomes "hu_HU".
  locale = locale.substr(0, locale.find_first_of(".@"));
  // The C and POSIX locales and an unset locale all read as English.
  if (locale.empty() || locale == "C" || locale == "POSIX") locale = "en";
  UChar name[64] = {};
  UErrorCode status = U_ZERO_ERROR;
  // Only the language part is named, so "hu_HU" and "hu" give the same result; a name longer than
  // 49 units reports an overflow and gives "".
  const int32_t length = uloc_getDisplayLanguage(locale.c_str(), "en", name, 49, &status);
  if (U_FAILURE(status) || length <= 0) return "";
  return platform::text::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(name),
                                                         static_cast<std::size_t>(std::min(length, 49))));
}

// A fixed code page, whatever the session's locale.
int TqevWindows::GetWindowsEncoding() {
  return 1250;
}

// First match in table order; some names appear under two numbers (50220 and 50222), so a name
// does not lead back to one number.
std::string TqevWindows::GetEncodingName(int CPID) {
  for (const auto& row : kCodePageNames)
    if (row.CodePage == CPID) return row.Name;
  // Unknown numbers get this default name rather than an empty text.
  return "iso-8859-2";
}

std::string TqevWindows::GetWindowsSerial() {
  return "";
}

std::string TqevWindows::CreateTempFile(std::string_view APreString) {
  std::error_code ec;
  // The system's temporary folder, usually from TMPDIR, or /tmp when it cannot be found.
  std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) folder = "/tmp";
  // mkstemp replaces the six trailing X's: prefix "qev" gives a name like <temp>/qevAb12Cd.
  std::string name = (folder / (std::string(APreString) + "XXXXXX")).string();
  // mkstemp creates the file exclusively, so the name belongs to no other file; the descriptor is
  // closed at once, and the caller gets the path of an existing empty file, which it must delete.
  const int fd = mkstemp(name.data());
  if (fd < 0) throw platform::rtl::Exception(std::strerror(errno));
  ::close(fd);
  return name;
}

bool TqevWindows::RunningProcessesList(std::vector<TProcessEntry>& List, bool FullPath) {
  // When /proc cannot be opened this returns false and List keeps its old content; it is cleared
  // only after the open succeeds.
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  List.clear();
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Only wholly numeric, positive entry names are processes, which skips entries such as "self".
    if (end == entry->d_name || *end != '\0' || pid <= 0) continue;
    const std::string base = std::string("/proc/") + entry->d_name;
    std::error_code ec;
    // Without access to the exe link the short command name from comm is used, even when FullPath
    // asks for a path.
    const std::filesystem::path exe = std::filesystem::read_symlink(base + "/exe", ec);
    std::string name;
    if (!ec && !exe.empty())
      name = FullPath ? exe.string() : exe.filename().string();
    else
      name = FirstLine(base + "/comm");  // kernel threads and other users' processes
    if (name.empty()) continue;          // ended meanwhile
    // Entries come in directory order, not sorted by number.
    List.push_back({name, static_cast<int>(pid)});
  }
  closedir(proc);
  return true;
}

// Any one of the three variables being non-empty counts.
bool TqevWindows::IsInsideTerminalService() {
  return !EnvText("SSH_CONNECTION").empty() || !EnvText("SSH_CLIENT").empty() ||
         !EnvText("XRDP_SESSION").empty();
}

bool TqevWindows::IsInsideVMWare() {
  // A substring search in the DMI system vendor; an unreadable file gives "" and so false.
  return FirstLine("/sys/class/dmi/id/sys_vendor").find("VMware") != std::string::npos;
}

void TqevWindows::ShutDownWindows() {
  int exitCode = 0;
  // The exit code and the call's result are discarded, so a refused power-off goes unreported.
  TqevExec::ExecuteProcess(exitCode, "", {"systemctl", "poweroff"}, "", false);
}

THKey TqevWindows::StringToHKey(std::string_view AKey) {
  static constexpr struct {
    std::string_view Name;
    THKey Key;
  } kRoots[] = {
      {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
      {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
      {"HKEY_USERS", HKEY_USERS},
      {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
      {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
      {"HKEY_DYN_DATA", HKEY_DYN_DATA},
  };
  // Exact, case-sensitive match on the full root name.
  for (const auto& root : kRoots)
    if (root.Name == AKey) return root.Key;
  // An unknown or abbreviated name such as "HKCU" gets HKEY_CLASSES_ROOT, the same result as a
  // real match on that root, so callers cannot tell the two apart.
  return HKEY_CLASSES_ROOT;
}
