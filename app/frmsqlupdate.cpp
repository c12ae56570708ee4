/*
 * Checks the database's version at start-up and runs the update script on it through du_MAIN, with
 * this dialog as the script runner's user interface. Execute builds the form inside its own scope,
 * runs the update and copies the result, the versions, the error text and the last SQL command
 * into a TSQLUpdateOutcome, so the window is gone before HandleResult shows any message. While the
 * script runs, the scripter callbacks record each command before it runs and move the progress bar
 * after it. The window only appears at the first of these callbacks. HandleResult returns for an
 * up-to-date or updated database and ends the program on every other result.
 */
#include "frmsqlupdate.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include "common.appconfig.h"
#include "dmmain.h"
#include "frmsqlupdateerror.h"
#include "platform.text.format.h"
#include "qev.core.dialogs.h"
#include "qevvcl.application.h"

using platform::text::Format;

// du_MAIN and tr_UPDATE are built on members of dm_MAIN, so dm_MAIN must exist before any form is
// made.
Tfrm_SQLUPDATE::Tfrm_SQLUPDATE() : du_MAIN(&dm_MAIN->fc_MAIN), tr_UPDATE(&dm_MAIN->con_MAIN) {
  setWindowTitle(QString::fromUtf8("Adatbázis frissítés"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* layout = new QGridLayout(this);
  auto* lb_DBVERVERSION = new QLabel(QString::fromUtf8("Adatbázis verzió:"), this);
  auto* lb_SCRVERSION = new QLabel(QString::fromUtf8("Frissítési verzió:"), this);
  ed_DBVERSION = new QLineEdit(this);
  ed_SCRVERSION = new QLineEdit(this);
  for (QLineEdit* edit : {ed_DBVERSION, ed_SCRVERSION}) {
    edit->setReadOnly(true);
    edit->setEnabled(false);
  }
  pb_UPDATE = new QProgressBar(this);
  // A range of 0 to 0 shows a busy bar until the first command sets the real range.
  pb_UPDATE->setRange(0, 0);
  pb_UPDATE->setValue(0);
  pb_UPDATE->setTextVisible(false);
  auto* lb_PROCESS =
      new QLabel(QString::fromUtf8("Frissítési folyamat   (Kérjük, várjon türelemmel...)"), this);
  layout->addWidget(lb_DBVERVERSION, 0, 0);
  layout->addWidget(ed_DBVERSION, 0, 1);
  layout->addWidget(lb_SCRVERSION, 1, 0);
  layout->addWidget(ed_SCRVERSION, 1, 1);
  layout->addWidget(lb_PROCESS, 2, 0, 1, 2);
  layout->addWidget(pb_UPDATE, 3, 0, 1, 2);
  setMinimumWidth(420);

  du_MAIN.VersionInfo() = {"TLY", "DBVERSION", "VERSIONTIME", "UPDATING"};
  du_MAIN.MultiScript().SetAddCommit(true);
  // The script's statements run in tr_UPDATE on dm_MAIN's connection, and a commit is added after
  // each script.
  du_MAIN.ScriptDatabase().SetTransaction(&tr_UPDATE);
  du_MAIN.SetUserInterface(this);
  TqevDatabaseScriptParser& scripter = du_MAIN.Scripter();
  scripter.SetOnBeforeCommand(
      [this](void* s, const std::string& c, int i) { du_MAINScripterBeforeCommand(s, c, i); });
  scripter.SetOnAfterCommand(
      [this](void* s, const std::string& c, int i) { du_MAINScripterAfterCommand(s, c, i); });
}

Tfrm_SQLUPDATE::~Tfrm_SQLUPDATE() {
  // Undoes a wait cursor left set, so the application's override cursors stay balanced when the
  // form goes away.
  RestoreCursor();
}

void Tfrm_SQLUPDATE::Execute(bool& ANeedUpdate) {
  ANeedUpdate = false;
  TSQLUpdateOutcome outcome;
  {
    Tfrm_SQLUPDATE form;
    outcome.ScriptFileName = AppConfig->AppDir() + "tly_sqlupd.dat";
    form.du_MAIN.MultiScript().SetFileName(outcome.ScriptFileName);
    outcome.Result = form.du_MAIN.Execute(outcome.DBVersion, outcome.SCRVersion, false);
    outcome.SQLCommand = form.FCurrentSQLCommand;
    outcome.ErrorMsg = form.du_MAIN.ErrorMsg();
    // The window closes before any message.
  }
  HandleResult(outcome, ANeedUpdate);
  // The reconnect comes after HandleResult, so the message about the new version is shown first.
  if (outcome.Result == urUpdated) dm_MAIN->ReconnectDatabase();
}

void Tfrm_SQLUPDATE::HandleResult(const TSQLUpdateOutcome& AOutcome, bool& ANeedUpdate) {
  std::string message;
  switch (AOutcome.Result) {
    case urOK:
      return;
    case urUpdated:
      ShowInformation(Format(SDatabaseUpdated, {AOutcome.SCRVersion}));
      return;
    case urSCriptNotExists:
      message = Format(SScriptNotExists, {AOutcome.ScriptFileName});
      break;
    case urUpdating:
      message = SDatabaseUpdating;
      break;
    case urDBUpper:
      ANeedUpdate = true;
      message = Format(SDatabaseUpper, {AOutcome.DBVersion, AOutcome.SCRVersion});
      break;
    case urErrorUpdating:
      // No message is set here, so the Terminate below gets an empty text after the error dialog
      // closes.
      Tfrm_SQLUPDATEERROR::Execute(AOutcome.DBVersion, AOutcome.SCRVersion, AOutcome.SQLCommand,
                                   AOutcome.ErrorMsg);
      break;
    case urErrorUpdating_InUse:
      message = SDatabaseInUse;
      break;
    case urUserCancel:
      message = SUpdateUserCancel;
      break;
    case urLockWait:
      message = SUpdateLockWait;
      break;
  }
  // Every other result, and one outside the list, stops the program: it never runs on a database of
  // another version than its own.
  TqevApplication::Terminate(1, message);
}

void Tfrm_SQLUPDATE::du_MAINScripterBeforeCommand(void*, const std::string& ACommand, int) {
  FCurrentSQLCommand = ACommand;
}

void Tfrm_SQLUPDATE::du_MAINScripterAfterCommand(void*, const std::string&, int ACommandIndex) {
  // The bar is still at the constructor's 0 only before any command has finished, so this block
  // sets the range and the versions and shows the window. For example, with 40 commands, a first
  // callback with index 1 sets the range to 0 to 40 and the value to 1. A first index of 0 leaves
  // the value at 0, so the block runs once more on the next command.
  if (pb_UPDATE->value() <= 0) {
    pb_UPDATE->setRange(0, du_MAIN.Scripter().CommandCount());
    ed_DBVERSION->setText(QString::fromStdString(du_MAIN.FormVersion()));
    ed_SCRVERSION->setText(QString::fromStdString(du_MAIN.ToVersion()));
    show();
  }
  pb_UPDATE->setValue(ACommandIndex);
  // The script runs on this thread, so without this the bar and the window would not repaint until
  // it ends.
  QCoreApplication::processEvents();
}

bool Tfrm_SQLUPDATE::ConfirmUpdate(const std::string& AMessage) {
  return ShowMessageDialog(AMessage, mtConfirmation, {mbYes, mbNo}) == mrYes;
}

void Tfrm_SQLUPDATE::ShowWaitCursor() {
  // Does nothing when the cursor is already set, so RestoreCursor's single restore always matches
  // a single override. It also does nothing when there is no QApplication, because there are no
  // widgets then.
  if (FWaitCursor || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FWaitCursor = true;
}

void Tfrm_SQLUPDATE::RestoreCursor() {
  if (!FWaitCursor) return;
  QApplication::restoreOverrideCursor();
  FWaitCursor = false;
}
