#pragma once
// The update server's settings of this installation: its address, the folder of the update files on it
// and the login to it. Kept in tly_update.cfg of the application-data folder, one "Name=value" a line;
// the user name and the password are stored protected, and a value found in clear is protected on load.
// The address and the folder default to the build's settings.
#include <string>

class TqevWEBUpdate2;

struct TUpdateServerSettings {
  std::string UpdateServer;
  std::string UpdatePath;
  std::string UserName;
  std::string Password;
};

inline constexpr const char* UpdateSettingsFileName = "tly_update.cfg";

// The settings of that file (missing names, or a missing file, give the defaults). Never raises: a
// damaged line is skipped, a protected value that does not open reads as "".
TUpdateServerSettings LoadUpdateServerSettings(const std::string& AFileName);
// Writes the file (mode 0600) with the login protected. Raises when the file cannot be written.
void SaveUpdateServerSettings(const std::string& AFileName, const TUpdateServerSettings& ASettings);

// The update component of the main window: this installation's server, the manifest
// "tallyra_updates.xml" and the application-data folder where the manifest and the updater go.
void ConfigureWebUpdate(TqevWEBUpdate2& AUpdate, const TUpdateServerSettings& ASettings,
                        const std::string& AAppDataDir);
