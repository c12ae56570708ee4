#pragma once
// The schema update's progress window and the reaction to each update result.
#include <string>

#include <QDialog>

#include "qev.database.update.h"

class QLabel;
class QLineEdit;
class QProgressBar;

inline constexpr const char* SScriptNotExists =
    "Nem található az adatbázis frissítő fájl %s, ezért a program futtatása nem lehetséges!";
inline constexpr const char* SDatabaseUpdating =
    "Az adatbázis jelenleg frissítés alatt áll, ezért a program futtatása nem lehetséges!";
inline constexpr const char* SDatabaseUpdated = "Az adatbázis frissítése befejeződött a(z) %s verzióra!";
inline constexpr const char* SDatabaseUpper =
    "Az adatbázis verziója %s magasabb, mint a frissítő állományban lévő verzió %s !\r\nFrissítse a "
    "programot és "
    "lépjen be újra!";
inline constexpr const char* SDatabaseInUse =
    "Az adatbázis frissítése nem lehetséges, mert más felhasználók is használják!\r\nLéptesse ki a "
    "felhasználókat "
    "és próbálja meg újra a frissítést!";
inline constexpr const char* SUpdateUserCancel =
    "Az adatbázis frissítést a felhasználó megszakította, ezért a program futtatása nem lehetséges!";
inline constexpr const char* SUpdateLockWait =
    "Valamelyik felhasználó elindította az adatbázis frissítési folyamatot, de várakoztatja, ezért a program "
    "futtatása nem lehetséges!";

// What one update run ended with.
struct TSQLUpdateOutcome {
  TqevUpdateResult Result = urOK;
  std::string DBVersion;
  std::string SCRVersion;
  std::string ScriptFileName;
  std::string SQLCommand;  // the last command run
  std::string ErrorMsg;
};

class Tfrm_SQLUPDATE : public QDialog, private IqevUpdateUserInterface {
public:
  Tfrm_SQLUPDATE();
  ~Tfrm_SQLUPDATE() override;

  // Runs the update of the data module's database from tly_sqlupd.dat in the program folder and reacts to
  // its result; ANeedUpdate is True only for a database newer than the file (the program has ended then).
  static void Execute(bool& ANeedUpdate);

  // The reaction to a result: a message, the error window, and for every result but urOK and urUpdated
  // the end of the program with exit code 1. For urUpdated the caller reconnects.
  static void HandleResult(const TSQLUpdateOutcome& AOutcome, bool& ANeedUpdate);

  TqevDatabaseUpdate du_MAIN;
  TqevTransaction tr_UPDATE;
  QProgressBar* pb_UPDATE;
  QLineEdit* ed_DBVERSION;
  QLineEdit* ed_SCRVERSION;

private:
  void du_MAINScripterBeforeCommand(void* Sender, const std::string& ACommand, int ACommandIndex);
  void du_MAINScripterAfterCommand(void* Sender, const std::string& ACommand, int ACommandIndex);

  bool ConfirmUpdate(const std::string& AMessage) override;
  void ShowWaitCursor() override;
  void RestoreCursor() override;

  std::string FCurrentSQLCommand;
  bool FWaitCursor = false;
};
