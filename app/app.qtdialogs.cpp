/*
 * Implements the dialog service with modal Qt message boxes whose texts are normalised by Text,
 * and ends the process through Terminate.
 */
#include "app.qtdialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

#include "frmsqlupdateerror.h"

namespace {

QString Text(const std::string& AText) {
  // The messages end their lines with CR LF or a bare CR, as they were written for another platform.
  QString text = QString::fromStdString(AText);
  // CR LF is replaced before a lone CR; the reverse order would turn each CR LF into two line
  // breaks.
  text.replace("\r\n", "\n").replace('\r', '\n');
  return text.trimmed();
}

}  // namespace

void TQtDialogService::ShowInformation(const std::string& AText) {
  QMessageBox box(QMessageBox::Information, QString::fromUtf8("Információ"), Text(AText), QMessageBox::Ok);
  box.button(QMessageBox::Ok)->setText("OK");
  box.exec();
}

bool TQtDialogService::Confirm(const std::string& AText) {
  QMessageBox box(QMessageBox::Question, QString::fromUtf8("Megerősítés"), Text(AText),
                  QMessageBox::Yes | QMessageBox::No);
  box.button(QMessageBox::Yes)->setText("&Igen");
  box.button(QMessageBox::No)->setText("&Nem");
  // Enter chooses Yes.
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

void TQtDialogService::ShowSQLUpdateError(const std::string& ADBVersion, const std::string& ASCRVersion,
                                          const std::string& ASQLCommand, const std::string& AErrorMsg) {
  Tfrm_SQLUPDATEERROR::Execute(ADBVersion, ASCRVersion, ASQLCommand, AErrorMsg);
}

void TQtDialogService::Terminate(int AExitCode, const std::string& AMessage) {
  if (!AMessage.empty()) ShowInformation(AMessage);
  // exit only asks the event loop to stop; _Exit below ends the process at once, without
  // destructors or atexit handlers, so the stdio buffers are flushed first.
  if (QCoreApplication::instance() != nullptr) QCoreApplication::exit(AExitCode);
  std::fflush(nullptr);
  std::_Exit(AExitCode);
}
