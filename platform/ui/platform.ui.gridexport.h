#pragma once

#include <optional>
#include <string>
#include <vector>

class QAbstractItemModel;
class QTreeView;

namespace platform::ui {

// One exported cell: its shown text, and its number when the cell holds one (the spreadsheet keeps it
// as a number). A Null cell is an empty text without a number.
struct ExportCell {
  std::string Text;
  std::optional<double> Number;
};

// The visible columns of a grid and all its rows, group rows in front of their records.
struct ExportTable {
  std::vector<std::string> Headers;
  std::vector<std::vector<ExportCell>> Rows;
};

enum class ExportKind { Html = 0, Xls = 1, Txt = 2, Xml = 3 };

// The view's visible columns in their shown order and every row of its model, collapsed groups too.
ExportTable ExportTableOfView(const QTreeView& AView);

// The file contents of each kind. Cell texts are escaped so that no text becomes markup.
std::string HtmlOfTable(const ExportTable& ATable);
std::string XmlOfTable(const ExportTable& ATable);
// Tab-separated lines, the header first; tabs and line breaks inside a cell become spaces.
std::string TextOfTable(const ExportTable& ATable);
// The BIFF8 workbook stream of one sheet.
std::string BiffWorkbookOfTable(const ExportTable& ATable);

// Writes the table in that kind beside AFileName, then renames it into place; XLS as an OLE2 compound
// file with the workbook stream. EFCreateError when the file cannot be written.
void WriteExportFile(const std::string& AFileName, ExportKind AKind, const ExportTable& ATable);

}  // namespace platform::ui
