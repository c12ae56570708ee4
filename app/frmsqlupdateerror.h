#pragma once
// The window of a failed schema update: both versions, the error and the command that failed.
#include <string>

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

class Tfrm_SQLUPDATEERROR : public QDialog {
public:
  Tfrm_SQLUPDATEERROR();

  // Fills the window and shows it modally.
  static void Execute(const std::string& ADBVersion, const std::string& ASCRVersion,
                      const std::string& ASQLCommand, const std::string& AErrorMsg);
  void Fill(const std::string& ADBVersion, const std::string& ASCRVersion, const std::string& ASQLCommand,
            const std::string& AErrorMsg);

  QLineEdit* ed_DBVERSION;
  QLineEdit* ed_SCRVERSION;
  QPlainTextEdit* mm_ERRORMSG;
  QPlainTextEdit* mm_SQLCOMMAND;
};

// The command without blanks, carriage returns, line feeds and backspaces at either end.
std::string TrimSQLCommand(const std::string& ACommand);
