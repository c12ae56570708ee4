/*
 * Wraps Qt's QFileDialog for the program's open, save, picture and folder prompts. Filter texts in
 * "description|patterns" form become Qt name filters, and an existing file name sets the starting
 * folder and the proposed name. The chosen path is written back through the caller's string only
 * when the dialog is confirmed. Optional callbacks see the dialog just before it runs and just
 * after it closes.
 */
#include "qevvcl.filedialogs.h"

#include <QApplication>

#include "qev.core.fileutils.h"

namespace {

QString Q(const std::string& AText) {
  return QString::fromStdString(AText);
}

}  // namespace

// The picture kinds differ only in the fallback filter that ExecuteFileDialog adds when the caller
// gives none.
TqevFileDialogClass GetFileDialogClass(bool ASave, bool APicture) {
  if (ASave) return APicture ? fdcSavePictureDialog : fdcSaveDialog;
  return APicture ? fdcOpenPictureDialog : fdcOpenDialog;
}

// Parts are read two at a time, and a trailing description without patterns is dropped. Example:
// "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and "All (*.*)". A description that
// already contains its pattern list, such as "All (*.*)|*.*", is kept as it stands.
QStringList FileDialogNameFilters(const std::string& AFilter) {
  QStringList filters;
  const QStringList parts = Q(AFilter).split(QLatin1Char('|'));
  for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
    QString patterns = parts[k + 1].trimmed();
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString& description = parts[k];
    filters << (description.contains(patterns)
                    ? description
                    : description + QStringLiteral(" (") + patterns + QStringLiteral(")"));
  }
  return filters;
}

bool ExecuteFileDialog(std::string& AFileName, bool ASave, bool APicture, const std::string& ATitle,
                       const std::string& AInitialDir, const std::string& ADefaultExt,
                       const std::string& AFilter, const TqevFileDialogBeforeShow& ABeforeShow,
                       const TqevFileDialogAfterClose& AAfterClose) {
  const TqevFileDialogClass kind = GetFileDialogClass(ASave, APicture);
  QFileDialog dialog(QApplication::activeWindow());
  QStringList filters = FileDialogNameFilters(AFilter);
  if (filters.isEmpty() && (kind == fdcOpenPictureDialog || kind == fdcSavePictureDialog))
    filters << QStringLiteral("Képek (*.png *.jpg *.jpeg *.bmp *.gif)");
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  // Qt expects the suffix without its dot, so ".png" becomes "png".
  QString suffix = Q(ADefaultExt);
  if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
  dialog.setDefaultSuffix(suffix);

  std::string initialDir = AInitialDir;
  // An explicit initial folder wins over the folder taken from the file name. A bare name without
  // a separator only sets the proposed name.
  if (!AFileName.empty()) {
    const size_t separator = AFileName.find_last_of("/\\");
    const std::string name = separator == std::string::npos ? AFileName : AFileName.substr(separator + 1);
    if (initialDir.empty() && separator != std::string::npos) initialDir = AFileName.substr(0, separator + 1);
    // "?" cannot stand in a file name, so the invalid characters are dropped.
    dialog.selectFile(Q(MakeValidFileName(name, U'?')));
  }
  if (!initialDir.empty()) dialog.setDirectory(Q(initialDir));
  if (!ATitle.empty()) dialog.setWindowTitle(Q(ATitle));
  dialog.setSizeGripEnabled(true);
  if (ASave) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }

  // Runs after all settings, so the callback can override any of them.
  if (ABeforeShow) ABeforeShow(&dialog);
  // A confirmed dialog with no selected file counts as cancelled, so AFileName is never set to an
  // empty path.
  const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  if (AAfterClose) AAfterClose(&dialog, confirmed);
  if (confirmed) AFileName = dialog.selectedFiles().constFirst().toStdString();
  return confirmed;
}

bool ExecuteSaveFileDialog(bool APicture, std::string& AFileName, const std::string& ADefaultExt,
                           const std::string& AFilter, const TqevFileDialogBeforeShow& ABeforeShow,
                           const TqevFileDialogAfterClose& AAfterClose) {
  return ExecuteFileDialog(AFileName, true, APicture, {}, {}, ADefaultExt, AFilter, ABeforeShow, AAfterClose);
}

bool SelectFolder(std::string& AFolder, const std::string& ATitle) {
  QFileDialog dialog(QApplication::activeWindow(),
                     ATitle.empty() ? QStringLiteral("Kérem adja meg a könyvtárat") : Q(ATitle));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // Without a starting folder, Qt picks the folder.
  if (!AFolder.empty()) dialog.setDirectory(Q(AFolder));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  AFolder = dialog.selectedFiles().constFirst().toStdString();
  return true;
}
