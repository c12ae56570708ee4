#pragma once
// Handing over to the downloaded updater: it runs in its own folder with the program's folder as its
// one argument, the program waits for it and tells the user how it ended.
#include <string>
#include <vector>

class TqevWEBUpdate2;

enum class TUpdaterOutcome { uoRestart, uoCancelled, uoFailed };

inline constexpr const char* SUpdateSucceeded =
    "A frissítés sikeresen befelyeződött! A Program újra forg indulni.";
inline constexpr const char* SUpdateCancelled =
    "A frissítés folyamatát a felhasználó megszakította, ezért a frissítés nem lett telepítve!";
inline constexpr const char* SUpdateFailed =
    "A frissítés során problémák merültek fel, ezért a frissítés nem lett telepítve!";

// 0 restarts; 1, 2 and 5 mean the user cancelled; any other code, or no start at all, a failure.
TUpdaterOutcome UpdaterOutcome(bool AStarted, int AExitCode);

// The updater's arguments: /directpath="<program folder without a trailing delimiter>".
std::vector<std::string> UpdaterArguments(const std::string& AProgramFolder);

// Starts the updater by its path in its own folder and waits for it to end; meanwhile the windows
// repaint but take no input. True when it started; AExitCode is then its exit code.
bool RunUpdater(const std::string& AUpdaterFile, const std::string& AProgramFolder, int& AExitCode);

// RunUpdater, then the outcome's message: an information dialog for a restart (which the caller makes),
// an error dialog otherwise.
TUpdaterOutcome InstallUpdate(const std::string& AUpdaterFile, const std::string& AProgramFolder);

// The updater's file: "update_tly.exe" in the application-data folder.
std::string LocalUpdaterFileName(const std::string& AAppDataDir);

// The end of the update check: a newer version is offered in the download window; when the user
// downloaded the updater and chose to install it, the updater runs (InstallUpdate). True when it ended
// with success and the program is to restart. Nothing is shown when there is no newer version.
bool OfferUpdate(TqevWEBUpdate2& AUpdate, bool AExists, const std::string& AWebFilePath,
                 const std::string& ADescription, const std::string& AAppDataDir,
                 const std::string& AProgramFolder);
