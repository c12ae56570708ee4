// Shows the main window for a screenshot under Xvfb, on a data folder of its own, for ten seconds:
//   tly_mainwindow_gallery welcome | preloadset | preload
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <cstdlib>
#include <string>

#include "common.dbconfig.h"
#include "dmmain.h"
#include "frmmain.h"
#include "platform.secret.protect.h"
#include "platform.ui.mainthread.h"
#include "qevvcl.devexpress.gridhelpers.h"
#include "qevvcl.dialogs.h"
#include "qevvcl.hungarian.h"
#include "tly.startup.h"

namespace {

using platform::sqlite::TDataSet;
using platform::types::EncodeDate;

// A main window opened with an empty argument list and no parent, with two extra entry points that
// put it on the pages a screenshot needs.
class TGalleryMain : public Tfrm_MAIN {
public:
  TGalleryMain() : Tfrm_MAIN(std::vector<std::string>{}, nullptr) {}

  void ShowParameters() { wc_MAIN->SetActivePage(wcp_PRELOADSET); }

  // The preview as the digest leaves it: rows in, every row selected, Back and Next.
  void ShowPreview() {
    ShowParameters();
    // Swaps the window's page handler for one that only updates the buttons, so entering the
    // preview page shows the rows filled in below rather than whatever the usual handler would
    // start.
    wc_MAIN->OnPageChanged = [this] { UpdateWizardButtons(); };
    wc_MAIN->SetActivePage(wcp_PRELOAD);
    SetWizardButtons(3);
    // Multi-select is switched on before SelectAll so that every row can stay selected at once.
    TqevTableViewSelectionHelper::ActivateMultiSelect(tv_PRELOAD, FPreloadMultiSelectDef);
    TqevTableViewSelectionHelper::SelectAll(tv_PRELOAD);
    tv_PRELOAD->setFocus();
  }
};

// Appends one firm with fixed credential fields and commits it at once, so the window created
// afterwards finds it in the database.
void AddFirm(Tdm_MAIN& ADataModule, const char* AName, const char* ATaxNumber, bool AMain) {
  TDataSet& firms = ADataModule.tbl_FIRMS;
  firms.Append();
  firms.FieldByName("FIRM_NAME").SetAsString(AName);
  firms.FieldByName("FIRM_TAXNUMBER").SetAsString(ATaxNumber);
  firms.FieldByName("FIRM_MAIN").SetAsBoolean(AMain);
  firms.FieldByName("NOI_USER").SetAsString("techuser");
  firms.FieldByName("NOI_PASSWORD").SetAsString("secret");
  firms.FieldByName("NOI_SIGNKEY").SetAsString("sign");
  firms.FieldByName("NOI_EXCHANGEKEY").SetAsString("exchange");
  firms.Post();
  ADataModule.tr_WRITE.Commit();
}

// Fills the in-memory preview dataset with eight invoices from February 2024, one per listed day.
void FillPreview(TDataSet& ARows) {
  const struct {
    const char* Number;
    int Day;
    const char* Partner;
    const char* TaxNumber;
    const char* Method;
    const char* Currency;
    double Netto;
  } rows[] = {
      {"KSZ-2024/00118", 2, "Bútorház Kereskedelmi Kft.", "12345678-2-13", "TRANSFER", "HUF", 1250000},
      {"KSZ-2024/00119", 5, "Szabó és Társa Bt.", "23456789-1-42", "CASH", "HUF", 48260},
      {"KSZ-2024/00120", 8, "Észak-Pesti Építőipari Zrt.", "34567890-2-41", "TRANSFER", "HUF", 9870500},
      {"E-2024-0007", 12, "Wiener Holz GmbH", "ATU12345678", "TRANSFER", "EUR", 3180.5},
      {"KSZ-2024/00121", 15, "Kovács Gábor egyéni vállalkozó", "45678901-1-33", "CARD", "HUF", 15748},
      {"KSZ-2024/00122", 19, "Dél-alföldi Agrár Szövetkezet", "56789012-2-06", "TRANSFER", "HUF", 2345900},
      {"KSZ-2024/00123", 22, "Zöldség-Gyümölcs Nagyker Kft.", "67890123-2-02", "VOUCHER", "HUF", 87400},
      {"KSZ-2024/00124", 27, "Pannon Informatikai Szolgáltató Kft.", "78901234-2-19", "TRANSFER", "HUF",
       612000},
  };
  // Creates the dataset's storage before the first Append.
  ARows.CreateDataSet();
  for (const auto& row : rows) {
    ARows.Append();
    ARows.FieldByName("SZAMLASZAM").SetAsString(row.Number);
    ARows.FieldByName("KELTE").SetAsFloat(EncodeDate(2024, 2, row.Day));
    ARows.FieldByName("TELJIDO").SetAsFloat(EncodeDate(2024, 2, row.Day));
    // The payment deadline is eight days after the issue date, e.g. day 2 gives February 10.
    ARows.FieldByName("FIZHAT").SetAsFloat(EncodeDate(2024, 2, row.Day) + 8);
    ARows.FieldByName("PARTNERNEV").SetAsString(row.Partner);
    ARows.FieldByName("PADOSZAM").SetAsString(row.TaxNumber);
    ARows.FieldByName("FIZMOD").SetAsString(row.Method);
    ARows.FieldByName("DEVIZANEM").SetAsString(row.Currency);
    ARows.FieldByName("NETTO").SetAsFloat(row.Netto);
    // Half a day after the row's date.
    ARows.FieldByName("INSDATE").SetAsFloat(EncodeDate(2024, 2, row.Day) + 0.5);
    ARows.FieldByName("BATCHINDEX").SetAsInteger(0);
    ARows.Post();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // mkdtemp replaces the X's in place, so this must be a writable array and not a string literal.
  char folder[] = "/tmp/tly_gallery_XXXXXX";
  if (!mkdtemp(folder)) return 1;
  // Set before any module starts, so the program's data goes to the fresh folder.
  setenv("XDG_DATA_HOME", folder, 1);
  InitializeModules();
  SetSoftwareIdentity();
  QApplication app(argc, argv);
  app.setApplicationName("Tallyra");
  InstallMessageDialogService();
  InstallQtHungarianTranslation();
  platform::ui::InstallMainThreadQueue();
  InitializeGridHelpers();
  // Set before the data module is created below, so it opens a database inside the temporary
  // folder.
  DBConfig->SetDBName(std::string(folder) + "/tly.db");
  platform::secret::SetKeyFolder(std::string(folder) + "/TLY");
  // Defaults to preloadset; any other unknown word adds the firms but stays on the welcome page,
  // because no branch below matches it.
  const std::string mode = argc > 1 ? argv[1] : "preloadset";
  int exitCode = 0;
  {
    // The block ends before the Finalize calls, and the window, declared after the data module, is
    // destroyed before it.
    Tdm_MAIN dataModule;
    // The welcome view is shown with no firms; every other mode gets two, one of them primary.
    if (mode != "welcome") {
      AddFirm(dataModule, "Minta Könyvelő Iroda Kft.", "11223344-2-43", true);
      AddFirm(dataModule, "Hegyvidéki Pékség Bt.", "22334455-1-41", false);
    }
    // The preview rows are filled in every mode, the welcome one included.
    FillPreview(dataModule.mem_PRELOAD);
    TGalleryMain window;
    window.move(0, 0);
    window.show();
    if (mode == "preloadset") {
      window.ShowParameters();
      // With two firms the window leaves the firm unchosen, so the first entry is picked by hand.
      window.cb_FIRM->setCurrentIndex(0);
    } else if (mode == "preload") {
      // The firm is chosen before the preview is entered.
      window.cb_FIRM->setCurrentIndex(0);
      window.ShowPreview();
    }
    // Ends the event loop after ten seconds; exec then returns the exit code passed to main's
    // return.
    QTimer::singleShot(10000, &app, &QApplication::quit);
    exitCode = app.exec();
  }
  FinalizeGridHelpers();
  FinalizeModules();
  return exitCode;
}
