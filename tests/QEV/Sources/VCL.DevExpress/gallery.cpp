// Shows one of the toolkit's windows for a screenshot under Xvfb, for ten seconds:
//   qevvcl_gallery dialog | groupbox | taskdialog [skin]
#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <string>

#include "qevvcl.devexpress.groupbox.h"
#include "qevvcl.devexpress.layout.h"
#include "qevvcl.devexpress.lookandfeel.h"
#include "qevvcl.dialogs.h"
#include "qevvcl.hungarian.h"
#include "qevvcl.taskdialog.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationDisplayName("Tallyra");
  InstallQtHungarianTranslation();
  HookDialogResourceStrings();
  const std::string mode = argc > 1 ? argv[1] : "dialog";
  if (argc > 2) SelectSkin(argv[2]);
  QTimer::singleShot(10000, &app, &QApplication::quit);
  if (mode == "dialog") {
    QTimer::singleShot(10000, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    auto form = BuildMessageDialog(
        "Az adatbázis frissítése szükséges 1.4.0 verzióról 1.5.0 verzióra! Léptesse ki a felhasználókat a "
        "programból, mielőtt végrehajta a frissítést!\r\n\nIndulhat a frissítés?",
        mtConfirmation, {mbYes, mbNo, mbCancel});
    return ShowMessageDialogForm(form.get(), 0, 40, 40, {});
  }
  if (mode == "taskdialog") {
    QTimer::singleShot(10000, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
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
    if (argc > 3) QTimer::singleShot(300, [&dialog] { dialog.Form()->ToggleDetails(); });
    return dialog.Execute();
  }
  QWidget window;
  window.setWindowTitle(QStringLiteral("Konverter beállítások"));
  window.setGeometry(20, 20, 460, 300);
  auto* outer = new QVBoxLayout(&window);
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
