/*
 * Finds the running executable through /proc/self/exe and the per-user data folder through the
 * environment. It also adds or strips trailing slashes on folder names.
 */
#include "platform.rtl.folders.h"

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>

namespace platform::rtl {

namespace {

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read, the path is empty, so ProgramFolder and ProgramName both return
  // "".
  return ec ? std::filesystem::path() : path;
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  // Used only when neither HOME nor the password database gives a home folder.
  return "/tmp";
}

}  // namespace

std::string ProgramFolder() {
  return ExecutablePath().parent_path().string();
}

std::string ProgramName() {
  return ExecutablePath().filename().string();
}

std::string CommonAppDataFolder() {
  // A relative or empty XDG_DATA_HOME is ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/') return xdg;
  return HomeFolder() + "/.local/share";
}

std::string IncludeTrailingPathDelimiter(const std::string& AFolder) {
  // "a" becomes "a/", while "a/" and "" stay as they are.
  return AFolder.empty() || AFolder.back() == '/' ? AFolder : AFolder + "/";
}

std::string ExcludeTrailingPathDelimiter(std::string AFolder) {
  while (AFolder.size() > 1 && AFolder.back() == '/') AFolder.pop_back();
  return AFolder;
}

}  // namespace platform::rtl
