#pragma once

#include <functional>
#include <string>

class QTreeView;

// Opens an exported file; the program's opener is the desktop's (xdg-open), a test puts its own.
using TqevExportedFileOpener = std::function<void(const std::string& AFileName)>;
extern TqevExportedFileOpener ExportedFileOpener;

// Writes the grid's visible columns and all its rows (groups expanded) to a file of the kind: 0 HTML,
// 1 XLS, 2 TXT, 3 XML. With AAskForFileName or an empty AFileName a save dialog asks for the name first
// (cancelling writes nothing). After writing, the user is asked whether to open the file.
void ExportGridToFile(QTreeView* AGrid, int AKind, bool AAskForFileName, std::string AFileName);
