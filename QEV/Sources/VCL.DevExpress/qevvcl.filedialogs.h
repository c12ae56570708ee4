#pragma once

#include <QFileDialog>
#include <functional>
#include <string>

// The dialog kinds a window can ask for; the picture kinds offer the image formats.
enum TqevFileDialogClass { fdcOpenDialog, fdcSaveDialog, fdcOpenPictureDialog, fdcSavePictureDialog };

using TqevFileDialogBeforeShow = std::function<void(QFileDialog* ADialog)>;
using TqevFileDialogAfterClose = std::function<void(QFileDialog* ADialog, bool AResult)>;

TqevFileDialogClass GetFileDialogClass(bool ASave, bool APicture);

// A file dialog of the kind (save, picture). AFilter is "description|patterns|description|patterns..."
// with patterns separated by ";". With a file name and no initial folder, the dialog starts in the
// file's folder and proposes its name without the characters a file name cannot hold. When confirmed,
// AFileName receives the chosen file; cancelling leaves it unchanged and gives false.
bool ExecuteFileDialog(std::string& AFileName, bool ASave, bool APicture, const std::string& ATitle,
                       const std::string& AInitialDir, const std::string& ADefaultExt,
                       const std::string& AFilter, const TqevFileDialogBeforeShow& ABeforeShow = {},
                       const TqevFileDialogAfterClose& AAfterClose = {});
bool ExecuteSaveFileDialog(bool APicture, std::string& AFileName, const std::string& ADefaultExt,
                           const std::string& AFilter, const TqevFileDialogBeforeShow& ABeforeShow = {},
                           const TqevFileDialogAfterClose& AAfterClose = {});

// Asks for an existing folder, starting at AFolder, which receives the chosen one when confirmed. An
// empty title becomes "Kérem adja meg a könyvtárat".
bool SelectFolder(std::string& AFolder, const std::string& ATitle = {});

// The name filters of a "description|patterns|..." filter text, as the file dialog takes them.
QStringList FileDialogNameFilters(const std::string& AFilter);
