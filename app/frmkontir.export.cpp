/*
 * Runs the Excel export dialog: the user picks one of four export kinds, whether lines are
 * grouped, and a target file or folder. btn_EXPORTClick checks the target and asks before
 * overwriting or filling a non-empty folder, then DoExport hands the settings to TNOIExport.
 * Changing the kind relabels the target field and clears it when switching into or out of folder
 * mode, with FOldExportKind holding the previous kind. File targets are checked and opened under
 * their .xlsx name.
 */
#include "frmkontir.export.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "platform.rtl.shell.h"
#include "qev.core.dialogs.h"
#include "qev.core.fileutils.h"
#include "qevvcl.filedialogs.h"

namespace {

QString Q(const char* AText) {
  return QString::fromUtf8(AText);
}

std::string Trimmed(const QString& AText) {
  return AText.trimmed().toStdString();
}

// Uses the error_code overloads, so a missing or unreadable path gives false instead of throwing;
// a folder that does not exist yet counts as having no entries.
bool FolderHasEntries(const std::string& AFolder) {
  std::error_code error;
  return std::filesystem::is_directory(AFolder, error) &&
         std::filesystem::directory_iterator(AFolder, error) != std::filesystem::directory_iterator();
}

// The workbook the export writes for a file name: its extension is always ".xlsx".
std::string WorkbookName(const std::string& AFileName) {
  // For example "C:/out/szamlak" and "C:/out/szamlak.txt" both give "C:/out/szamlak.xlsx".
  return std::filesystem::path(AFileName).replace_extension(".xlsx").string();
}

bool Confirmed(const std::string& AText) {
  return ShowMessageDialog(AText, mtConfirmation, {mbYes, mbNo}) == mrYes;
}

}  // namespace

Tfrm_KONTIREXPORT::Tfrm_KONTIREXPORT(TImportInvoiceList* AInvoices, QWidget* AParent)
    : QDialog(AParent), FInvoices(AInvoices) {
  setWindowTitle(Q("Számlák exportálása Excel formátumban"));
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

  rg_EXPORTKIND = new QGroupBox(Q("Típus"), this);
  FKindButtons = new QButtonGroup(this);
  auto* kinds = new QVBoxLayout(rg_EXPORTKIND);
  const char* const captions[] = {"Csak számlafej adatok", "Részletes (fej és tétel adatok együtt)",
                                  "Fej és tétel adatok külön lapon", "Minden számla külön fájlba"};
  // Each button's id is its TNOIExportKind value, and captions is listed in the same order so that
  // value indexes it.
  for (int kind = ekOnlyHeader; kind <= ekAllSeparated; ++kind) {
    auto* button = new QRadioButton(Q(captions[kind]), rg_EXPORTKIND);
    FKindButtons->addButton(button, kind);
    kinds->addWidget(button);
  }
  // Checked before the idToggled connection, so no change handler runs here; FOldExportKind starts
  // on the same kind to match.
  FKindButtons->button(ekOnlyDetails)->setChecked(true);

  chk_GROUPED = new QCheckBox(Q("Tétel adatok összevonva áfa és főkönyvi szám szerint"), this);
  lb_FILENAMEORPATH = new QLabel(Q("Export fájl neve"), this);
  be_FILENAMEORPATH = new QLineEdit(this);
  be_FILENAMEORPATH->setMinimumWidth(380);
  a_ELLIPSIS = be_FILENAMEORPATH->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                            QLineEdit::TrailingPosition);
  a_ELLIPSIS->setToolTip("...");
  btn_EXPORT = new QPushButton(Q("Exportálás"), this);
  btn_EXPORT->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rg_EXPORTKIND);
  layout->addWidget(chk_GROUPED);
  layout->addWidget(lb_FILENAMEORPATH);
  layout->addWidget(be_FILENAMEORPATH);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btn_EXPORT);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Each switch toggles two buttons; only the one being checked runs the handler.
  connect(FKindButtons, &QButtonGroup::idToggled, this, [this](int, bool AChecked) {
    if (AChecked) rg_EXPORTKINDPropertiesChange();
  });
  connect(a_ELLIPSIS, &QAction::triggered, this, [this] { be_FILENAMEORPATHPropertiesButtonClick(); });
  connect(btn_EXPORT, &QPushButton::clicked, this, [this] { btn_EXPORTClick(); });
}

void Tfrm_KONTIREXPORT::Execute(TImportInvoiceList* AInvoices, bool AGrouped, QWidget* AParent) {
  Tfrm_KONTIREXPORT dialog(AInvoices, AParent);
  dialog.chk_GROUPED->setChecked(AGrouped);
  dialog.exec();
}

TNOIExportKind Tfrm_KONTIREXPORT::ExportKind() const {
  const int kind = FKindButtons->checkedId();
  // checkedId gives -1 when no button is checked, which falls back to the default kind.
  return kind < 0 ? ekOnlyDetails : static_cast<TNOIExportKind>(kind);
}

void Tfrm_KONTIREXPORT::SetExportKind(TNOIExportKind AKind) {
  FKindButtons->button(AKind)->setChecked(true);
}

void Tfrm_KONTIREXPORT::rg_EXPORTKINDPropertiesChange() {
  const TNOIExportKind kind = ExportKind();
  // A header-only export has no line data, so grouping is greyed out; its checked state is still
  // passed to the exporter.
  chk_GROUPED->setEnabled(kind != ekOnlyHeader);
  lb_FILENAMEORPATH->setText(Q(kind == ekAllSeparated ? "Exportálási könyvtár" : "Export fájl neve"));
  // A file name is no folder and a folder no file name.
  if (!be_FILENAMEORPATH->text().isEmpty() && (kind == ekAllSeparated || FOldExportKind == ekAllSeparated))
    be_FILENAMEORPATH->clear();
  // Remembered so the next change can tell whether the field held a folder; e.g. switching from
  // details to header only keeps the file name.
  FOldExportKind = kind;
}

void Tfrm_KONTIREXPORT::be_FILENAMEORPATHPropertiesButtonClick() {
  std::string name = Trimmed(be_FILENAMEORPATH->text());
  // The trimmed text is passed as the starting value and holds the picked path afterwards; a
  // cancelled picker leaves the field unchanged.
  const bool chosen = ExportKind() == ekAllSeparated
                          ? SelectFolder(name, "Export állományok helye")
                          : ExecuteSaveFileDialog(false, name, "*.xlsx", "Excel fájlok (*.xlsx)|*.xlsx");
  if (chosen) be_FILENAMEORPATH->setText(QString::fromStdString(name));
}

void Tfrm_KONTIREXPORT::btn_EXPORTClick() {
  const std::string name = Trimmed(be_FILENAMEORPATH->text());
  // A name that MakeValidFileName reduces to nothing, e.g. a blank field, is refused before any
  // file system work.
  if (MakeValidFileName(name, U'/').empty()) {
    ShowInformation("A fájl vagy könyvtár nevét meg kell adni!");
    return;
  }
  const bool separated = ExportKind() == ekAllSeparated;
  // An existing folder with entries needs confirmation in folder mode; a missing folder goes on
  // without asking.
  if (separated && FolderHasEntries(name) &&
      !Confirmed("A megadott könyvtár \"" + name +
                 "\" nem üres. Biztos, hogy ide szeretné menteni az állományokat?"))
    return;
  std::error_code error;
  // In file mode the check uses the name the export will really write, so "szamlak" is checked as
  // "szamlak.xlsx".
  if (!separated && std::filesystem::exists(WorkbookName(name), error) &&
      !Confirmed("A fájls \"" + WorkbookName(name) + "\" létezik! Felülírja?"))
    return;
  // A folder that does not exist yet is made, as a save dialog would.
  if (separated) std::filesystem::create_directories(name, error);
  // Reads the same trimmed field text again, so the exporter gets exactly the name checked above.
  DoExport();
  if (separated) {
    ShowInformation("Az exportálás sikeresen befejeződött!");
  } else if (Confirmed("Az exportálás sikeresen befejeződött!\nMegnyitja az exportált állományt?")) {
    platform::rtl::ShellOpen(WorkbookName(name));
  }
}

void Tfrm_KONTIREXPORT::DoExport() {
  TNOIExport exporter;
  exporter.SetExportKind(ExportKind());
  exporter.SetGroupedLines(chk_GROUPED->isChecked());
  exporter.SetFileNameOrPath(Trimmed(be_FILENAMEORPATH->text()));
  // The exporter is configured first and runs only when there is an invoice list.
  if (FInvoices) exporter.Execute(*FInvoices);
}
