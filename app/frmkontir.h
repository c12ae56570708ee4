#pragma once

// The account-assignment window: after the download the user checks and changes the ledger accounts
// proposed for every invoice and line before the conversion runs.

#include <QDialog>
#include <string>

#include "converter.h"
#include "platform.ui.gridview.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class TKontirInvoiceModel;
class TKontirLineModel;
class TqevCustomTaskDialog;
class TqevGroupBox;

// A grid that shows a text across its empty area while it has no rows.
class TKontirGridView : public platform::ui::GridView {
public:
  using platform::ui::GridView::GridView;
  QString EmptyText;

protected:
  void paintEvent(QPaintEvent* AEvent) override;
};

class Tfrm_KONTIR : public QDialog {
public:
  explicit Tfrm_KONTIR(QWidget* AParent = nullptr);
  ~Tfrm_KONTIR() override;

  // Proposes the accounts of the invoices, lets the user change them and answers whether the window was
  // closed with OK. The invoices are changed in place.
  static bool Execute(TImportInvoiceList* AImportInvoices, bool AAFAMentes);
  // What Execute does before the window is shown.
  void Prepare(TImportInvoiceList* AImportInvoices, bool AAFAMentes);

  TImportInvoice* CurrentInvoice() const;
  TImportInvoiceLine* CurrentInvoiceLine() const;
  TCustomImportInvoiceLine* CurrentInvoiceGroupLine() const;
  bool AfaMentes() const { return FAfaMentes; }

  void ProposeAccounts();
  void FillInvoices();
  void FillInvoiceLines();
  void FillGroupLines();
  void ShowKontir();
  void RefreshCurrent();
  // Shows the first failed condition as an error; true when OK may close the window.
  bool CheckInvoices();
  // In the column of the current invoice's lines: AFrom Null replaces every assigned account.
  void ReplaceAccounts(int AColumn, const Variant& AFrom, const Variant& ATo);
  bool GroupTabActive() const;

  // Handlers.
  void oe_OK();
  void oe_CANCEL();
  void oe_EXPORT();
  void oe_LN_CHANGE();
  void oe_LN_CHANGEFROMCURRENT();
  void pc_TETELEKChange();
  void tv_INVOICESFocusedRecordChanged();
  void tv_INVOICELINESFocusedRecordChanged();
  void tv_INVOICELINES_GRFocusedRecordChanged();
  // Renames and enables the items; false when the menu must not open.
  bool gpm_INVOICELINESPopup();
  void td_CHANGECanCloseDialog(TqevCustomTaskDialog& ASender, bool& ACanClose);

  TqevGroupBox* gb_INVOICES = nullptr;
  TKontirGridView* tv_INVOICES = nullptr;
  QSplitter* spl_MAIN = nullptr;
  TqevGroupBox* gb_INVOICELINES = nullptr;
  QTabWidget* pc_TETELEK = nullptr;
  TKontirGridView* tv_INVOICELINES = nullptr;
  TKontirGridView* tv_INVOICELINES_GR = nullptr;
  QLabel* lb_KONTIRCAPTION = nullptr;
  QLabel* lb_KONTIR = nullptr;
  QPushButton* btn_EXPORT = nullptr;
  QPushButton* btn_OK = nullptr;
  QPushButton* btn_CANCEL = nullptr;
  QMenu* gpm_INVOICELINES = nullptr;
  QAction* mi_LN_CHANGEFROMCURRENT = nullptr;
  QAction* mi_LN_CHANGE = nullptr;

private:
  void BuildGrid(TKontirGridView* AGrid, QAbstractItemModel* AModel, int AStretchColumn);
  void ShowLinesPopup(const QPoint& APos);
  static void FocusFirstRow(TKontirGridView* AGrid);

  TImportInvoiceList* FInvoices = nullptr;
  bool FAfaMentes = false;
  TKontirInvoiceModel* FInvoiceModel = nullptr;
  TKontirLineModel* FLineModel = nullptr;
  TKontirLineModel* FGroupModel = nullptr;
};
