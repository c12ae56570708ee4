// Shows the firm dialog or the chart-of-accounts dialog on a sample firm for a screenshot under Xvfb,
// for ten seconds:  tly_dialogs_gallery cegmod | mainfirm | szamlatukor
#include <QApplication>
#include <QTimer>
#include <string>

#include "common.feladas.h"
#include "frmcegmod.h"
#include "frmszamlatukormod.h"
#include "qevvcl.hungarian.h"
#include "tly.startup.h"

// Builds an in-memory firm table with the columns the two dialogs bind to, fills in one sample
// firm and keeps it in edit state. The chosen dialog is then shown until a timer quits the event
// loop. The first argument picks the dialog: "szamlatukor" gives the chart-of-accounts dialog and
// anything else the firm dialog. "mainfirm" also marks the sample firm as the main one.
int main(int argc, char** argv) {
  InitializeModules();
  QApplication app(argc, argv);
  app.setApplicationDisplayName("Tallyra");
  InstallQtHungarianTranslation();
  using platform::sqlite::TFieldType;
  platform::sqlite::TDataSet firms;
  firms.FieldDefs = {{"FIRM_NAME", TFieldType::ftString, 80, true},
                     {"FIRM_TAXNUMBER", TFieldType::ftFixedChar, 13, true},
                     {"FIRM_GROUPTAXNUMBER", TFieldType::ftFixedChar, 13},
                     {"FIRM_MAIN", TFieldType::ftBoolean},
                     {"FIRM_EMAIL", TFieldType::ftString, 70},
                     {"FIRM_ALANYIMENTES", TFieldType::ftBoolean},
                     {"FIRM_ACCOUNT_CFG", TFieldType::ftMemo},
                     {"NOI_USER", TFieldType::ftString, 50},
                     {"NOI_PASSWORD", TFieldType::ftString, 50},
                     {"NOI_SIGNKEY", TFieldType::ftString, 50},
                     {"NOI_EXCHANGEKEY", TFieldType::ftString, 50},
                     {"ACCOUNT_CFG", TFieldType::ftMemo}};
  firms.CreateDataSet();
  // With no argument the firm dialog is shown.
  const std::string which = argc > 1 ? argv[1] : "cegmod";
  firms.Append();
  firms.FieldByName("FIRM_NAME").SetAsString("Példa Könyvelő Iroda Kft.");
  firms.FieldByName("FIRM_TAXNUMBER").SetAsString("12345678-2-41");
  firms.FieldByName("FIRM_MAIN").SetAsBoolean(which == "mainfirm");
  firms.FieldByName("FIRM_EMAIL").SetAsString("iroda@pelda.hu");
  firms.FieldByName("NOI_USER").SetAsString("technikai01");
  firms.FieldByName("NOI_PASSWORD").SetAsString("jelszo");
  firms.Post();
  // Post stores the sample row and Edit reopens it. The dialogs work on a record being edited,
  // just as the tests call Edit on tbl_FIRMS before opening them.
  firms.Edit();
  // The timer is set before exec starts and quits the loop after 10000 ms. exec's return value
  // becomes the program's exit code.
  QTimer::singleShot(10000, &app, &QApplication::quit);
  if (which == "szamlatukor") {
    Tfrm_SZAMLATUKORMOD dialog(&firms);
    dialog.show();
    return app.exec();
  }
  Tfrm_CEGMOD dialog(&firms);
  dialog.show();
  return app.exec();
}
