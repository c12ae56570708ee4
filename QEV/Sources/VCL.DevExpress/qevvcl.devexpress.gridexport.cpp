/*
 * Exports a grid view to a file of one of four kinds. The kind number picks a row of dialog title,
 * extension, filter and proposed name. An optional save dialog settles the file name, the view's
 * table is written in that kind, and the user may open the result through the replaceable
 * ExportedFileOpener.
 */
#include "qevvcl.devexpress.gridexport.h"

#include "platform.rtl.exceptions.h"
#include "platform.rtl.shell.h"
#include "platform.ui.gridexport.h"
#include "qev.core.dialogs.h"
#include "qevvcl.filedialogs.h"

TqevExportedFileOpener ExportedFileOpener = [](const std::string& AFileName) {
  platform::rtl::ShellOpen(AFileName);
};

namespace {

struct TExportKindInfo {
  const char* Title;
  const char* DefaultExt;
  const char* Filter;
  const char* ProposedName;
};

const TExportKindInfo kKinds[] = {
    {"Exportálás HTML-be", "html", "HTML fájl (*.html)|*.html", "ment.htm"},
    {"Exportálás XLS-be", "xls", "Microsoft Excel (*.xls)|*.xls", "ment.xls"},
    {"Exportálás TXT-be", "txt", "Szöveg fájl (*.txt)|*.txt", "ment.txt"},
    {"Exportálás XML-be", "xml", "XML fájl (*.xml)|*.xml", "ment.xml"},
};

}  // namespace

void ExportGridToFile(QTreeView* AGrid, int AKind, bool AAskForFileName, std::string AFileName) {
  // One number both indexes kKinds and is cast to platform::ui::ExportKind, so the table rows must
  // keep that enum's order.
  if (AKind < 0 || AKind > 3) throw platform::rtl::EArgumentOutOfRangeException("Unknown export kind");
  const TExportKindInfo& kind = kKinds[AKind];
  if (AAskForFileName || AFileName.empty()) {
    // The dialog starts from the kind's proposed name. A cancelled dialog empties the name, which
    // makes the check below return without writing.
    if (AFileName.empty()) AFileName = kind.ProposedName;
    if (!ExecuteFileDialog(AFileName, true, false, kind.Title, {}, kind.DefaultExt, kind.Filter))
      AFileName.clear();
  }
  if (AFileName.empty() || !AGrid) return;
  // Null cells come out of the model as invalid values, so they export as empty cells.
  platform::ui::WriteExportFile(AFileName, static_cast<platform::ui::ExportKind>(AKind),
                                platform::ui::ExportTableOfView(*AGrid));
  if (ShowMessageDialog("Megnyitja az exportált adatokat?", mtConfirmation, {mbYes, mbNo}) == mrYes)
    ExportedFileOpener(AFileName);
}
