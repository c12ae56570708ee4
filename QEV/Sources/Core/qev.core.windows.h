#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The operating system's queries. On Linux each answers with the nearest equivalent; a query
// that has no meaning here gives its documented failure value.

enum TWinVersion {
  wvUnknown,
  wvWin95,
  wvWin98,
  wvWin98SE,
  wvWinNT,
  wvWinME,
  wvWin2000,
  wvWinXP,
  wvWinVista,
  wvWin7,
  wvWin8,
  wvWin81,
  wvWin10
};

// The shell's special folder numbers that have a Linux counterpart.
inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_MYMUSIC = 0x000D;
inline constexpr int CSIDL_MYVIDEO = 0x000E;
inline constexpr int CSIDL_TEMPLATES = 0x0015;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
inline constexpr int CSIDL_COMMON_APPDATA = 0x0023;
inline constexpr int CSIDL_MYPICTURES = 0x0027;
inline constexpr int CSIDL_PROFILE = 0x0028;
inline constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;

// The registry roots by name; Linux has no registry, the values only tell the roots apart.
enum THKey {
  HKEY_CLASSES_ROOT,
  HKEY_CURRENT_USER,
  HKEY_LOCAL_MACHINE,
  HKEY_USERS,
  HKEY_PERFORMANCE_DATA,
  HKEY_CURRENT_CONFIG,
  HKEY_DYN_DATA
};

// What the version query of Windows reports, for the version mapping.
struct TOSVersionData {
  enum TPlatform { pfOther, pfWin9x, pfNT };
  enum TProduct { ptWorkstation, ptDomainController, ptServer };
  uint32_t Major = 0;
  uint32_t Minor = 0;
  TPlatform Platform = pfOther;
  std::string CSDVersion;  // the service-pack text
  TProduct Product = ptWorkstation;
};

struct TProcessEntry {
  std::string Name;
  int ProcessId = 0;
};

class TqevWindows {
public:
  // The folder of that number under the user's home or data folder, not created; "" when the
  // number has no Linux counterpart.
  static std::string GetSpecialFolderPath(void* AHandle, int AFolder);

  // Linux counts as a current desktop system (wvWin10), so checks for old systems are false.
  static TWinVersion GetWindowsVersionNumber();
  // The running system's own name ("Debian GNU/Linux 12 (bookworm)").
  static std::string GetWindowsVersion();
  static TWinVersion WinVersionOf(const TOSVersionData& AData);
  static std::string WinVersionName(TWinVersion AVersion);

  static std::string GetWinComputerName();
  static std::string GetWindowsUserName();
  // The English name of the default language of the session's locale.
  static std::string GetWindowsLanguage();
  // The program's single-byte code page, Windows-1250.
  static int GetWindowsEncoding();
  static std::string GetEncodingName(int CPID);
  // Linux has no product identifier: always "".
  static std::string GetWindowsSerial();
  // A new empty file in the temporary folder; raises Exception with the system's message on failure.
  static std::string CreateTempFile(std::string_view APreString);
  // Every process under /proc: the executable's name (its full path when FullPath) and number.
  static bool RunningProcessesList(std::vector<TProcessEntry>& List, bool FullPath);
  // A session reached over SSH or a remote desktop server.
  static bool IsInsideTerminalService();
  static bool IsInsideVMWare();
  // Asks the system manager to power the computer off.
  static void ShutDownWindows();
  static THKey StringToHKey(std::string_view AKey);
};
