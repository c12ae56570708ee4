/*
 * Declares the export dialog: a constructor that builds and wires the widgets, a static Execute
 * that shows it modally, the kind accessors and handlers, public widget pointers, and a private
 * invoice list plus last chosen kind.
 */
#pragma once

// The dialog that writes the invoices of the account-assignment window into Excel workbooks.

#include <QDialog>
#include <string>

#include "converter.h"
#include "kontir.export.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Tfrm_KONTIREXPORT : public QDialog {
public:
  explicit Tfrm_KONTIREXPORT(TImportInvoiceList* AInvoices, QWidget* AParent = nullptr);

  static void Execute(TImportInvoiceList* AInvoices, bool AGrouped, QWidget* AParent = nullptr);

  TNOIExportKind ExportKind() const;
  void SetExportKind(TNOIExportKind AKind);

  void rg_EXPORTKINDPropertiesChange();
  void be_FILENAMEORPATHPropertiesButtonClick();
  void btn_EXPORTClick();
  void DoExport();

  QGroupBox* rg_EXPORTKIND = nullptr;
  // Holds the kind radio buttons with their TNOIExportKind values as ids.
  QButtonGroup* FKindButtons = nullptr;
  QCheckBox* chk_GROUPED = nullptr;
  QLabel* lb_FILENAMEORPATH = nullptr;
  QLineEdit* be_FILENAMEORPATH = nullptr;
  QAction* a_ELLIPSIS = nullptr;
  QPushButton* btn_EXPORT = nullptr;

private:
  // May be null; DoExport then writes nothing.
  TImportInvoiceList* FInvoices;
  // The kind before the last change; it starts on the button checked in the constructor.
  TNOIExportKind FOldExportKind = ekOnlyDetails;
};
