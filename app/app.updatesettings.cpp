/*
 * Reads and writes the update server's settings file and hands those settings to the update
 * component. LoadUpdateServerSettings starts from the build's defaults and overlays the file's
 * "Name=value" lines. It then opens the protected login, and if a login value was stored
 * unprotected it rewrites the file through SaveUpdateServerSettings. Saving writes a temporary
 * file and renames it over the target. ConfigureWebUpdate copies the loaded values into the
 * component.
 */
#include "app.updatesettings.h"

#include <sys/stat.h>

#include <fstream>
#include <map>

#include "platform.rtl.exceptions.h"
#include "platform.secret.protect.h"
#include "qev.components.webupdate2.h"

#ifndef TLY_UPDATE_SERVER
// Empty unless the build defines it, so a name missing from the file then reads as "".
#define TLY_UPDATE_SERVER ""
#endif
#ifndef TLY_UPDATE_PATH
#define TLY_UPDATE_PATH ""
#endif

namespace {

// A longer line is skipped whole rather than cut, so a value is never read truncated.
constexpr std::size_t MaxLineLength = 4096;

std::string Trimmed(const std::string& AText) {
  // Example: "  Name = x\r" trims to "Name" and "x", so files with CRLF line ends read the same; a
  // line of only blanks gives "".
  const auto first = AText.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return AText.substr(first, AText.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

TUpdateServerSettings LoadUpdateServerSettings(const std::string& AFileName) {
  TUpdateServerSettings settings{TLY_UPDATE_SERVER, TLY_UPDATE_PATH, "", ""};
  std::map<std::string, std::string> values;
  std::ifstream in(AFileName, std::ios::binary);
  std::string line;
  // At most 64 lines are read and later ones are ignored; a missing file fails the stream test at
  // once and leaves the defaults.
  for (int count = 0; in && count < 64 && std::getline(in, line); ++count) {
    const auto equals = line.find('=');
    if (line.size() > MaxLineLength || equals == std::string::npos) continue;
    // A repeated name keeps its last value.
    values[Trimmed(line.substr(0, equals))] = Trimmed(line.substr(equals + 1));
  }
  if (values.count("UpdateServer")) settings.UpdateServer = values["UpdateServer"];
  if (values.count("UpdatePath")) settings.UpdatePath = values["UpdatePath"];
  // operator[] yields "" for a missing name, so an absent login reads as empty.
  const std::string storedUser = values["UserName"];
  const std::string storedPassword = values["Password"];
  settings.UserName = platform::secret::Unprotect(storedUser);
  settings.Password = platform::secret::Unprotect(storedPassword);
  // Only a non-empty value not in the protected form triggers the rewrite, so an empty login or an
  // already protected file is not written again.
  const bool inClear = (!storedUser.empty() && !platform::secret::IsProtected(storedUser)) ||
                       (!storedPassword.empty() && !platform::secret::IsProtected(storedPassword));
  if (inClear) {
    try {
      SaveUpdateServerSettings(AFileName, settings);
    } catch (const std::exception&) {
      // A file the user may not change stays as it is; the values are still used.
    }
  }
  return settings;
}

void SaveUpdateServerSettings(const std::string& AFileName, const TUpdateServerSettings& ASettings) {
  const std::string text = "UpdateServer=" + ASettings.UpdateServer + "\nUpdatePath=" + ASettings.UpdatePath +
                           "\nUserName=" + platform::secret::Protect(ASettings.UserName) +
                           "\nPassword=" + platform::secret::Protect(ASettings.Password) + "\n";
  // The target is replaced by the rename only after the whole text was written and flushed, so a
  // failed write leaves the old file in place.
  const std::string temporary = AFileName + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw platform::rtl::EFCreateError("Cannot create file \"" + temporary + "\"");
    ::chmod(temporary.c_str(), 0600);
    out << text;
    if (!out.flush()) throw platform::rtl::EWriteError("Error writing \"" + temporary + "\"");
  }
  if (std::rename(temporary.c_str(), AFileName.c_str()) != 0)
    throw platform::rtl::EWriteError("Error writing \"" + AFileName + "\"");
}

void ConfigureWebUpdate(TqevWEBUpdate2& AUpdate, const TUpdateServerSettings& ASettings,
                        const std::string& AAppDataDir) {
  AUpdate.SetUpdateServer(ASettings.UpdateServer);
  AUpdate.SetUpdatePath(ASettings.UpdatePath);
  AUpdate.SetUserName(ASettings.UserName);
  AUpdate.SetPassword(ASettings.Password);
  AUpdate.SetUpdateConfig("tallyra_updates.xml");
  AUpdate.SetAppDataDir(AAppDataDir);
}
