/*
 * Builds the error window of a failed schema update and fills it from plain strings. The
 * constructor lays out two read-only version fields above a vertical splitter that holds the error
 * text and the SQL command, each in a captioned box. Fill writes the four values and trims the
 * command first. Execute makes a window on the stack, fills it and runs it modally until Close.
 */
#include "frmsqlupdateerror.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The text is read-only and unwrapped, with both scroll bars always shown, so a long SQL line
// keeps its layout and is read by scrolling sideways.
QPlainTextEdit* Memo(QWidget* AParent) {
  auto* memo = new QPlainTextEdit(AParent);
  memo->setReadOnly(true);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return memo;
}

QGroupBox* Boxed(const char* ACaption, QWidget* AContent, QWidget* AParent) {
  auto* box = new QGroupBox(QString::fromUtf8(ACaption), AParent);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(AContent);
  return box;
}

}  // namespace

// Cuts from the first to the last character outside the set, so "\r\n  SELECT 1;\r\n" gives
// "SELECT 1;". An empty command, or one made only of these characters, gives "", and tabs are
// kept.
std::string TrimSQLCommand(const std::string& ACommand) {
  const char* const trimmed = " \r\n\b";
  const std::size_t first = ACommand.find_first_not_of(trimmed);
  if (first == std::string::npos) return "";
  return ACommand.substr(first, ACommand.find_last_not_of(trimmed) - first + 1);
}

Tfrm_SQLUPDATEERROR::Tfrm_SQLUPDATEERROR() {
  setWindowTitle(QString::fromUtf8("Hiba az adatbázis frissítése során"));
  auto* layout = new QVBoxLayout(this);

  auto* versions = new QGroupBox(QString::fromUtf8("Verzió információ"), this);
  auto* grid = new QGridLayout(versions);
  ed_DBVERSION = new QLineEdit(versions);
  ed_SCRVERSION = new QLineEdit(versions);
  grid->addWidget(new QLabel(QString::fromUtf8("Adatbázis verzió:"), versions), 0, 0);
  grid->addWidget(ed_DBVERSION, 0, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("Frissítési verzió:"), versions), 1, 0);
  grid->addWidget(ed_SCRVERSION, 1, 1);
  // Disabled, so the versions can be read but not edited.
  for (QLineEdit* edit : {ed_DBVERSION, ed_SCRVERSION}) edit->setEnabled(false);
  layout->addWidget(versions);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  mm_ERRORMSG = Memo(splitter);
  mm_SQLCOMMAND = Memo(splitter);
  splitter->addWidget(Boxed("Hibaüzenet", mm_ERRORMSG, splitter));
  splitter->addWidget(Boxed("SQL parancs", mm_SQLCOMMAND, splitter));
  // Stretch 1 gives all extra height to the splitter, not to the version box or the buttons.
  layout->addWidget(splitter, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setText(QString::fromUtf8("Bezár"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(640, 480);
}

void Tfrm_SQLUPDATEERROR::Fill(const std::string& ADBVersion, const std::string& ASCRVersion,
                               const std::string& ASQLCommand, const std::string& AErrorMsg) {
  ed_DBVERSION->setText(QString::fromStdString(ADBVersion));
  ed_SCRVERSION->setText(QString::fromStdString(ASCRVersion));
  mm_ERRORMSG->setPlainText(QString::fromStdString(AErrorMsg));
  mm_SQLCOMMAND->setPlainText(QString::fromStdString(TrimSQLCommand(ASQLCommand)));
}

void Tfrm_SQLUPDATEERROR::Execute(const std::string& ADBVersion, const std::string& ASCRVersion,
                                  const std::string& ASQLCommand, const std::string& AErrorMsg) {
  Tfrm_SQLUPDATEERROR form;
  form.Fill(ADBVersion, ASCRVersion, ASQLCommand, AErrorMsg);
  form.exec();
}
