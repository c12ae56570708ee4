// Shows one of the toolkit's windows for a screenshot under Xvfb, for ten seconds:
//   qevvcl_gallery dialog | groupbox | taskdialog | grid [skin]
#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <string>

#include "platform.sqlite.dataset.h"
#include "platform.ui.datasetmodel.h"
#include "qevvcl.devexpress.gridhelpers.h"
#include "qevvcl.devexpress.groupbox.h"
#include "qevvcl.devexpress.layout.h"
#include "qevvcl.devexpress.lookandfeel.h"
#include "qevvcl.dialogs.h"
#include "qevvcl.hungarian.h"
#include "qevvcl.taskdialog.h"

namespace {

// Builds a group box with two labelled line edits and its expand button shown. The expanded box
// keeps a 100-pixel minimum height; the collapsed one has none, so the minimum does not hold it
// open, and it is given a size before Collapse.
TqevGroupBox* GroupBox(QWidget* AParent, const char* ACaption, bool AExpanded) {
  auto* box = new TqevGroupBox(AParent);
  box->SetCaption(QString::fromUtf8(ACaption));
  box->ExpandButton().SetVisible(true);
  auto* form = new QFormLayout(box);
  form->addRow(QStringLiteral("Kimeneti könyvtár:"), new QLineEdit(QStringLiteral("/home/konyvelo/export")));
  form->addRow(QStringLiteral("Fájlnév előtag:"), new QLineEdit(QStringLiteral("szamlak_2026")));
  box->setMinimumHeight(AExpanded ? 100 : 0);
  box->SetAlign(alTop);
  if (!AExpanded) {
    box->resize(400, 100);
    box->Collapse();
  }
  return box;
}

// A preview-like grid: invoices in a memory table, multi-select with the indicator's check boxes.
int ShowGrid(QApplication& AApp) {
  using platform::sqlite::TFieldDef;
  using platform::sqlite::TFieldType;
  // Declared before the model and the view, so it is destroyed after them and outlives every read
  // they make.
  platform::sqlite::TDataSet table;
  // Makes a field definition carrying its display label.
  auto field = [](const char* AName, TFieldType AType, const char* ALabel) {
    TFieldDef def(AName, AType);
    def.DisplayLabel = ALabel;
    return def;
  };
  table.FieldDefs = {field("SZAMLASZAM", TFieldType::ftString, "Számlaszám"),
                     field("KELTE", TFieldType::ftDate, "Kelte"),
                     field("FIZHAT", TFieldType::ftDate, "Fiz. határidő"),
                     field("PARTNERNEV", TFieldType::ftString, "Partner"),
                     field("PADOSZAM", TFieldType::ftString, "Adószám"),
                     field("FIZMOD", TFieldType::ftString, "Fiz. mód"),
                     field("NETTO", TFieldType::ftCurrency, "Nettó")};
  table.CreateDataSet();
  const char* partners[] = {"Őszibarack Kft.", "Árvíztűrő Tükörfúrógép Zrt.", "Kovács és Társa Bt."};
  // Fourteen invoices. Every fourth row (i = 3, 7, 11) leaves FIZHAT empty, partners cycle through
  // the three names, FIZMOD alternates starting with CASH, and NETTO grows by 12500.5 per row, up
  // to 175007 at i = 13.
  for (int i = 0; i < 14; ++i) {
    table.Append();
    table.Fields(0).SetValue("SZ-2026/" + std::to_string(1000 + i));
    table.Fields(1).SetValue(46000.0 + i);
    if (i % 4 != 3) table.Fields(2).SetValue(46008.0 + i);
    table.Fields(3).SetValue(partners[i % 3]);
    table.Fields(4).SetValue(std::string("1234567") + std::to_string(i % 10) + "-2-41");
    table.Fields(5).SetValue(i % 2 ? "TRANSFER" : "CASH");
    table.Fields(6).SetValue(12500.5 * (i + 1));
    table.Post();
  }
  platform::ui::DataSetModel model(&table);
  model.SetReadOnly(true);
  TqevTableView view;
  view.setWindowTitle(QStringLiteral("Előnézet"));
  view.setModel(&model);
  view.setRootIsDecorated(false);
  // The grid helpers are initialized before multi-select is activated, and finalized only after
  // the event loop returns.
  InitializeGridHelpers();
  auto definition = TqevMultiSelectDefinition{};
  // Adds the column-header check box to the default visibility bits.
  definition.CheckBoxVisiblity |= CheckBoxVisibilityBit(cbvColumnHeader);
  TqevTableViewSelectionHelper::ActivateMultiSelect(&view, definition);
  // Selects by key value: the invoice numbers of rows 2, 5 and 6.
  TqevTableViewSelectionHelper::Select(&view, QVariantList{"SZ-2026/1002", "SZ-2026/1005", "SZ-2026/1006"});
  // Focuses row 8, which is not one of the selected rows.
  view.setCurrentIndex(model.index(8, 0));
  view.setGeometry(20, 20, 760, 380);
  // Columns are sized after the data is loaded, so their widths fit the contents.
  for (int column = 0; column < model.columnCount(); ++column) view.resizeColumnToContents(column);
  view.show();
  const int result = AApp.exec();
  FinalizeGridHelpers();
  return result;
}

}  // namespace

// argv[1] chooses the window, "dialog" by default, and argv[2] an optional skin. Any mode other
// than dialog, grid and taskdialog, groupbox included, falls through to the layout window at the
// end.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationDisplayName("Tallyra");
  // The translation and the resource hook are installed before any dialog is built, so its
  // captions come out localized.
  InstallQtHungarianTranslation();
  HookDialogResourceStrings();
  const std::string mode = argc > 1 ? argv[1] : "dialog";
  if (argc > 2) SelectSkin(argv[2]);
  // Ends the application's event loop after ten seconds, whatever the mode.
  QTimer::singleShot(10000, &app, &QApplication::quit);
  if (mode == "dialog") {
    // A modal dialog runs its own loop, so at the same moment the active modal widget is closed as
    // well.
    QTimer::singleShot(10000, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    auto form = BuildMessageDialog(
        "Az adatbázis frissítése szükséges 1.4.0 verzióról 1.5.0 verzióra! Léptesse ki a felhasználókat a "
        "programból, mielőtt végrehajta a frissítést!\r\n\nIndulhat a frissítés?",
        mtConfirmation, {mbYes, mbNo, mbCancel});
    // Placed with its top-left corner at 40, 40; the dialog's modal result becomes the exit code.
    return ShowMessageDialogForm(form.get(), 0, 40, 40, {});
  }
  if (mode == "grid") return ShowGrid(app);
  if (mode == "taskdialog") {
    QTimer::singleShot(10000, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    // The content types must be registered before Add looks them up by type name.
    RegisterTaskDialogContents();
    TqevTaskDialog dialog;
    dialog.Title = "Főkönyvi számok cseréje";
    dialog.Header = "Főkönyvi szám csere";
    dialog.HeaderIcon = tdiQuestion;
    dialog.Instruction = "Adja meg a cserélendő és az új főkönyvi számot!";
    dialog.Footer = "A csere minden kijelölt tételre vonatkozik.";
    dialog.FooterIcon = tdiInformation;
    dialog.Details = "A csere után a tételeket újra ellenőrizze.";
    dialog.Verification = "Ne kérdezze újra ebben a munkamenetben";
    dialog.CommonButtons = {cbOK, cbCancel};
    // Add creates an item from its type name, and Properties<T>() returns its typed properties to
    // fill in.
    dialog.Contents()
        .Add("FKVSZ_FROM", "TqevcxMaskEditContentProperties")
        .Properties<TqevcxMaskEditContentProperties>()
        ->Text = "Cserélendő főkönyvi szám:";
    dialog.Contents()
        .Add("FKVSZ_TO", "TqevcxMaskEditContentProperties")
        .Properties<TqevcxMaskEditContentProperties>()
        ->Text = "Új főkönyvi szám:";
    auto* kind =
        dialog.Contents().Add("KIND", "TqevRadioContentProperties").Properties<TqevRadioContentProperties>();
    kind->Text = "Tételek";
    kind->Items = {"Tartozik", "Követel"};
    kind->ItemIndex = 0;
    kind->Columns = 2;
    dialog.Contents()
        .Add("CHECK", "TqevcxCheckBoxContentProperties")
        .Properties<TqevcxCheckBoxContentProperties>()
        ->Caption = "Csak az üres főkönyvi számú tételek";
    // A third argument after the mode toggles the details 300 ms after start, so the screenshot
    // shows them opened.
    if (argc > 3) QTimer::singleShot(300, [&dialog] { dialog.Form()->ToggleDetails(); });
    return dialog.Execute();
  }
  QWidget window;
  window.setWindowTitle(QStringLiteral("Konverter beállítások"));
  window.setGeometry(20, 20, 460, 300);
  auto* outer = new QVBoxLayout(&window);
  // A bordered layout, 2 pixels wide, holding an expanded and a collapsed group box one above the
  // other; the stretch keeps them at the top.
  auto* layout = new TqevLayout;
  layout->SetShowBorder(true);
  layout->SetBorderWidth(2);
  outer->addWidget(layout);
  auto* inner = new QVBoxLayout(layout);
  inner->addWidget(GroupBox(layout, "Kimeneti beállítások", true));
  inner->addWidget(GroupBox(layout, "Összevont tételek (becsukva)", false));
  inner->addStretch();
  window.show();
  return app.exec();
}
