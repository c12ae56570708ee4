/*
 * Builds and runs the account-assignment dialog: an invoice grid above two tabs that show either
 * every line or the grouped lines of the focused invoice, plus a label with the account string of
 * the focused line. A focus change in the invoice grid refills the line models. Every focus or tab
 * change ends in ShowKontir. Cell edits go through TKontirCellDelegate into the models, whose
 * OnEdited callbacks call RefreshCurrent. A context menu on the line grid replaces accounts across
 * a whole column. OK closes the window only after CheckInvoices finds no error, and Prepare must
 * run before exec so the grids have data.
 */
#include "frmkontir.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include "converter.kontirutil.h"
#include "frmkontir.export.h"
#include "frmkontir.models.h"
#include "frmkontir.rules.h"
#include "qev.core.dialogs.h"
#include "qevvcl.devexpress.gridhelpers.h"
#include "qevvcl.devexpress.groupbox.h"
#include "qevvcl.taskdialog.h"

namespace {

QString Q(const std::string& AText) {
  return QString::fromStdString(AText);
}

const char* const EmptyValueText = "Az adat nem lehet üres!";
// Painted across the line grid by TKontirGridView::paintEvent while the focused invoice has no
// lines.
const char* const NoLinesText = "<NEM AD VISSZA TÉTEL ADATOKAT A NAV>";

// Turns an invalid or null QVariant into Variant::Null() and anything else into its text, e.g.
// QVariant("4661") becomes Variant("4661"); oe_LN_CHANGEFROMCURRENT relies on this for the target
// account.
Variant ToVariant(const QVariant& AValue) {
  if (!AValue.isValid() || AValue.isNull()) return Variant::Null();
  return Variant(AValue.toString().toStdString());
}

// The editors of the grids: digits-only accounts, the payment-method list and the payment date. An empty
// account is refused with a message; Enter and Tab leave the editor open on it.
class TKontirCellDelegate : public QStyledItemDelegate {
public:
  // AInvoiceGrid selects the column set: the invoice grid edits the gross account, payment method
  // and payment date, while a line grid edits only the columns that LineAccountOfColumn maps to an
  // account.
  TKontirCellDelegate(bool AInvoiceGrid, QObject* AParent)
      : QStyledItemDelegate(AParent), FInvoiceGrid(AInvoiceGrid) {}

  QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                        const QModelIndex& AIndex) const override {
    // Payment method and payment date editors exist only on the invoice grid; any other column
    // there, and on a line grid, falls through to the account check and then to the default
    // editor.
    if (IsPaymentMethod(AIndex)) {
      auto* combo = new QComboBox(AParent);
      for (std::string_view text : PaymentMethodTexts)
        combo->addItem(QString::fromUtf8(text.data(), text.size()));
      return combo;
    }
    if (IsPaymentDate(AIndex)) {
      auto* edit = new QDateEdit(AParent);
      edit->setCalendarPopup(true);
      edit->setDisplayFormat("yyyy. MM. dd.");
      return edit;
    }
    if (IsAccount(AIndex)) {
      auto* edit = new QLineEdit(AParent);
      // The digits-only validator still lets the field be cleared, because empty text counts as
      // intermediate input; an empty result is caught later by setModelData or eventFilter.
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d+"), edit));
      return edit;
    }
    return QStyledItemDelegate::createEditor(AParent, AOption, AIndex);
  }

  void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override {
    const QVariant value = AIndex.data(Qt::EditRole);
    if (auto* combo = qobject_cast<QComboBox*>(AEditor)) {
      // A text missing from the list gives findText -1, which std::max turns into index 0, so the
      // combo opens on the first payment method.
      combo->setCurrentIndex(std::max(0, combo->findText(value.toString())));
    } else if (auto* date = qobject_cast<QDateEdit*>(AEditor)) {
      // An invoice without a payment date gets an invalid EditRole value from the model, so the
      // editor opens on today's date.
      date->setDate(value.toDate().isValid() ? value.toDate() : QDate::currentDate());
    } else if (auto* edit = qobject_cast<QLineEdit*>(AEditor)) {
      edit->setText(value.toString());
    } else {
      QStyledItemDelegate::setEditorData(AEditor, AIndex);
    }
  }

  void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override {
    QVariant value;
    if (auto* combo = qobject_cast<QComboBox*>(AEditor))
      value = combo->currentText();
    else if (auto* date = qobject_cast<QDateEdit*>(AEditor))
      value = date->date();
    else if (auto* edit = qobject_cast<QLineEdit*>(AEditor))
      value = edit->text().trimmed();
    // An editor of any other type leaves value invalid, and ValidateNotNull refuses invalid or
    // empty values, so the model keeps its old value and the error message is shown.
    if (!ValidateNotNull(value)) return;
    AModel->setData(AIndex, value, Qt::EditRole);
  }

  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
             const QModelIndex& AIndex) const override {
    QStyledItemDelegate::paint(APainter, AOption, AIndex);
    // Only empty VAT-account cells of line grids get extra painting: the model returns an invalid
    // EditRole value for an empty account, and the cell is then overdrawn in the highlight colour
    // when selected, otherwise in the base colour.
    if (FInvoiceGrid || !IsVatAccountColumn(AIndex.column()) || AIndex.data(Qt::EditRole).isValid()) return;
    const bool selected = AOption.state & QStyle::State_Selected;
    DrawEmptyCell(*APainter, AOption.rect,
                  selected ? AOption.palette.highlight().color() : AOption.palette.base().color());
  }

  static void DrawEmptyCell(QPainter& ACanvas, const QRect& ABounds, const QColor& ABackground) {
    TqevTableViewDrawHelper::DrawEmptyCell(ACanvas, ABounds, ABackground);
  }

protected:
  // Keeps a blank account editor open instead of letting the base delegate commit and close it.
  bool eventFilter(QObject* AObject, QEvent* AEvent) override {
    auto* edit = qobject_cast<QLineEdit*>(AObject);
    // While the error message is open it takes focus from the editor; swallowing that FocusOut
    // stops the base filter from committing and closing the editor behind the message.
    if (edit && FRefusing && AEvent->type() == QEvent::FocusOut) return true;
    if (edit && AEvent->type() == QEvent::KeyPress && edit->text().trimmed().isEmpty()) {
      const int key = static_cast<QKeyEvent*>(AEvent)->key();
      // Return, Enter, Tab and Backtab would make the base delegate commit and close; on blank
      // text the message is shown instead, focus goes back to the editor and the key is consumed.
      // Escape is not caught here, so it still cancels the edit.
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        ValidateNotNull(QVariant());
        edit->setFocus();
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(AObject, AEvent);
  }

private:
  // True for a valid value with non-empty text; otherwise shows EmptyValueText once and returns
  // false.
  bool ValidateNotNull(const QVariant& AValue) const {
    if (AValue.isValid() && !AValue.toString().isEmpty()) return true;
    // A call made while the message is still open is refused silently instead of stacking a second
    // message.
    if (FRefusing) return false;
    FRefusing = true;
    ShowMessageOfType(EmptyValueText, mtError);
    FRefusing = false;
    return false;
  }

  bool IsPaymentMethod(const QModelIndex& AIndex) const {
    return FInvoiceGrid && AIndex.column() == col_INV_PAYMENTMETHOD;
  }
  bool IsPaymentDate(const QModelIndex& AIndex) const {
    return FInvoiceGrid && AIndex.column() == col_INV_FIZHAT;
  }
  bool IsAccount(const QModelIndex& AIndex) const {
    // On a line grid every account column qualifies, e.g. col_LN_FKVSZ_NETTO maps to klaNetto (0
    // or more), while col_LN_DESCRIPTION maps to -1.
    return FInvoiceGrid ? AIndex.column() == col_INV_FKVSZ : LineAccountOfColumn(AIndex.column()) >= 0;
  }

  bool FInvoiceGrid;
  // Mutable because the const overrides set it around the modal message; eventFilter reads it to
  // swallow focus loss.
  mutable bool FRefusing = false;
};

// Wraps AContent in a captioned group box, laying it out as the box's only child widget.
TqevGroupBox* NewGroupBox(const char* ACaption, QWidget* AContent, QWidget* AParent) {
  auto* box = new TqevGroupBox(AParent);
  box->SetCaption(QString::fromUtf8(ACaption));
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(AContent);
  return box;
}

}  // namespace

// Paints EmptyText in the placeholder colour over the centre of the viewport, but only when the
// text is set and the attached model has zero rows.
void TKontirGridView::paintEvent(QPaintEvent* AEvent) {
  platform::ui::GridView::paintEvent(AEvent);
  if (EmptyText.isEmpty() || !model() || model()->rowCount() > 0) return;
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::PlaceholderText));
  painter.drawText(viewport()->rect(), Qt::AlignCenter, EmptyText);
}

Tfrm_KONTIR::Tfrm_KONTIR(QWidget* AParent) : QDialog(AParent) {
  setWindowTitle(QString::fromUtf8("Számlák kontírozása feladáshoz"));
  resize(1100, 640);

  FInvoiceModel = new TKontirInvoiceModel(this);
  FLineModel = new TKontirLineModel(false, this);
  FGroupModel = new TKontirLineModel(true, this);
  // The group model gets no callback because its grid has no edit triggers; these two run
  // RefreshCurrent after a cell edit or a column replacement.
  FInvoiceModel->OnEdited = [this](int) { RefreshCurrent(); };
  FLineModel->OnEdited = [this](int) { RefreshCurrent(); };

  tv_INVOICES = new TKontirGridView(this);
  BuildGrid(tv_INVOICES, FInvoiceModel, col_INV_PARTNER);
  tv_INVOICES->setItemDelegate(new TKontirCellDelegate(true, tv_INVOICES));
  // The NODATA and INDEX columns stay in the model for lookups but are hidden from view.
  tv_INVOICES->setColumnHidden(col_INV_NODATA, true);
  tv_INVOICES->setColumnHidden(col_INV_INDEX, true);
  tv_INVOICES->SetKeyColumns({col_INV_INDEX});

  tv_INVOICELINES = new TKontirGridView(this);
  BuildGrid(tv_INVOICELINES, FLineModel, col_LN_DESCRIPTION);
  // Only the all-lines grid gets an empty text, so an invoice without lines shows NoLinesText
  // there.
  tv_INVOICELINES->EmptyText = QString::fromUtf8(NoLinesText);
  tv_INVOICELINES->setItemDelegate(new TKontirCellDelegate(false, tv_INVOICELINES));
  tv_INVOICELINES->setColumnHidden(col_LN_INDEX, true);
  tv_INVOICELINES->SetKeyColumns({col_LN_INDEX});
  tv_INVOICELINES->setContextMenuPolicy(Qt::CustomContextMenu);

  tv_INVOICELINES_GR = new TKontirGridView(this);
  BuildGrid(tv_INVOICELINES_GR, FGroupModel, col_LN_DESCRIPTION);
  tv_INVOICELINES_GR->setItemDelegate(new TKontirCellDelegate(false, tv_INVOICELINES_GR));
  tv_INVOICELINES_GR->setColumnHidden(col_GRLN_KEY, true);
  tv_INVOICELINES_GR->SetKeyColumns({col_GRLN_KEY});
  // Grouped lines are read-only here; the line model also reports them as not editable.
  tv_INVOICELINES_GR->setEditTriggers(QAbstractItemView::NoEditTriggers);

  pc_TETELEK = new QTabWidget(this);
  pc_TETELEK->addTab(tv_INVOICELINES, QString::fromUtf8("Összes tétel"));
  pc_TETELEK->addTab(tv_INVOICELINES_GR, QString::fromUtf8("Összevont tételek"));

  gb_INVOICES = NewGroupBox("SZÁMLÁK", tv_INVOICES, this);
  gb_INVOICELINES = NewGroupBox("SZÁMLA TÉTELEK", pc_TETELEK, this);
  spl_MAIN = new QSplitter(Qt::Vertical, this);
  spl_MAIN->addWidget(gb_INVOICES);
  spl_MAIN->addWidget(gb_INVOICELINES);
  spl_MAIN->setChildrenCollapsible(false);

  lb_KONTIRCAPTION = new QLabel(QString::fromUtf8("Kontír:"), this);
  lb_KONTIR = new QLabel("-", this);
  lb_KONTIR->setTextInteractionFlags(Qt::TextSelectableByMouse);
  btn_EXPORT = new QPushButton(QString::fromUtf8("Exportálás"), this);
  btn_EXPORT->setToolTip(QString::fromUtf8("Számla adatok exportálása"));
  btn_OK = new QPushButton("Ok", this);
  btn_CANCEL = new QPushButton(QString::fromUtf8("Megszakít"), this);
  // With auto-default off, pressing Enter to finish a cell edit cannot trigger one of these
  // buttons and close the dialog.
  btn_OK->setAutoDefault(false);
  btn_EXPORT->setAutoDefault(false);
  btn_CANCEL->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(lb_KONTIRCAPTION);
  buttons->addWidget(lb_KONTIR, 1);
  buttons->addWidget(btn_EXPORT);
  buttons->addWidget(btn_OK);
  buttons->addWidget(btn_CANCEL);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(spl_MAIN, 1);
  layout->addLayout(buttons);

  gpm_INVOICELINES = new QMenu(this);
  // Both actions start without text; gpm_INVOICELINESPopup names them after the focused column
  // each time the menu opens.
  mi_LN_CHANGEFROMCURRENT = gpm_INVOICELINES->addAction(QString());
  mi_LN_CHANGE = gpm_INVOICELINES->addAction(QString());

  connect(btn_OK, &QPushButton::clicked, this, [this] { oe_OK(); });
  connect(btn_CANCEL, &QPushButton::clicked, this, [this] { oe_CANCEL(); });
  connect(btn_EXPORT, &QPushButton::clicked, this, [this] { oe_EXPORT(); });
  connect(mi_LN_CHANGEFROMCURRENT, &QAction::triggered, this, [this] { oe_LN_CHANGEFROMCURRENT(); });
  connect(mi_LN_CHANGE, &QAction::triggered, this, [this] { oe_LN_CHANGE(); });
  connect(pc_TETELEK, &QTabWidget::currentChanged, this, [this] { pc_TETELEKChange(); });
  // These connections must follow BuildGrid: setModel gives each view a new selection model, and a
  // connection to the earlier one would never fire.
  connect(tv_INVOICES->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { tv_INVOICESFocusedRecordChanged(); });
  connect(tv_INVOICELINES->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { tv_INVOICELINESFocusedRecordChanged(); });
  connect(tv_INVOICELINES_GR->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { tv_INVOICELINES_GRFocusedRecordChanged(); });
  connect(tv_INVOICELINES, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& APos) { ShowLinesPopup(APos); });
}

Tfrm_KONTIR::~Tfrm_KONTIR() {
  // The views tell of their focus while they are destroyed, after this part of the window is gone.
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(tv_INVOICES), static_cast<QAbstractItemView*>(tv_INVOICELINES),
        static_cast<QAbstractItemView*>(tv_INVOICELINES_GR)})
    disconnect(view->selectionModel(), nullptr, this, nullptr);
  disconnect(pc_TETELEK, nullptr, this, nullptr);
  // The models are children of the dialog and outlive this body; clearing the callbacks keeps a
  // late edit signal from calling RefreshCurrent on a half-destroyed window.
  FInvoiceModel->OnEdited = nullptr;
  FLineModel->OnEdited = nullptr;
}

// Attaches AModel to AGrid and sets up single-row selection, in-place editing and column sizing,
// with AStretchColumn taking the remaining width.
void Tfrm_KONTIR::BuildGrid(TKontirGridView* AGrid, QAbstractItemModel* AModel, int AStretchColumn) {
  AGrid->setModel(AModel);
  AGrid->setRootIsDecorated(false);
  AGrid->setItemsExpandable(false);
  AGrid->setUniformRowHeights(true);
  AGrid->setAllColumnsShowFocus(false);
  AGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  AGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  AGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                         QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  // With last-section stretching off, only AStretchColumn stretches and every other column fits
  // its contents; the loop uses the column count at build time.
  AGrid->header()->setStretchLastSection(false);
  AGrid->header()->setSectionsMovable(false);
  for (int column = 0; column < AModel->columnCount(); ++column)
    AGrid->header()->setSectionResizeMode(
        column, column == AStretchColumn ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
}

bool Tfrm_KONTIR::Execute(TImportInvoiceList* AImportInvoices, bool AAFAMentes) {
  Tfrm_KONTIR form;
  form.Prepare(AImportInvoices, AAFAMentes);
  // oe_OK closes with mrOk after CheckInvoices passes and Cancel closes with mrClose, so the
  // result tells whether the user confirmed the accounts.
  return form.exec() == mrOk;
}

void Tfrm_KONTIR::Prepare(TImportInvoiceList* AImportInvoices, bool AAFAMentes) {
  FInvoices = AImportInvoices;
  FAfaMentes = AAFAMentes;
  // Accounts are proposed before the grids are filled so the first painting already shows the
  // proposals.
  ProposeAccounts();
  FillInvoices();
}

void Tfrm_KONTIR::ProposeAccounts() {
  if (FInvoices) ::ProposeAccounts(*FInvoices);
}

TImportInvoice* Tfrm_KONTIR::CurrentInvoice() const {
  const QModelIndex current = tv_INVOICES->currentIndex();
  // The invoice model maps rows straight onto list positions, so the focused row is the invoice's
  // index in the list.
  return current.isValid() ? FInvoiceModel->InvoiceAt(current.row()) : nullptr;
}

TImportInvoiceLine* Tfrm_KONTIR::CurrentInvoiceLine() const {
  const QModelIndex current = tv_INVOICELINES->currentIndex();
  TImportInvoice* invoice = CurrentInvoice();
  // Between an invoice focus change and the refill, the line model can still hold the previous
  // invoice; the check keeps a stale row from being read against the wrong invoice.
  if (!current.isValid() || !invoice || FLineModel->Invoice() != invoice) return nullptr;
  // The hidden index column holds the row number, and SetInvoice keeps Lines() order, so the row
  // is also the position in Lines(); the range check guards a stale value.
  const int index = current.siblingAtColumn(col_LN_INDEX).data().toInt();
  if (index < 0 || index >= invoice->Lines()->Count()) return nullptr;
  return (*invoice->Lines())[index];
}

TCustomImportInvoiceLine* Tfrm_KONTIR::CurrentInvoiceGroupLine() const {
  const QModelIndex current = tv_INVOICELINES_GR->currentIndex();
  TImportInvoice* invoice = CurrentInvoice();
  if (!current.isValid() || !invoice || !invoice->GroupLines()) return nullptr;
  // The group line is found by the text of the hidden key column rather than by row, and Find's
  // answer is returned unchanged.
  return invoice->GroupLines()->Find(current.siblingAtColumn(col_GRLN_KEY).data().toString().toStdString());
}

bool Tfrm_KONTIR::GroupTabActive() const {
  // Index 1 is the grouped-lines tab, added second in the constructor.
  return pc_TETELEK->currentIndex() == 1;
}

void Tfrm_KONTIR::FocusFirstRow(TKontirGridView* AGrid) {
  // Does nothing on an empty model; otherwise focusing cell (0,0) emits currentRowChanged, so the
  // matching focus handler runs.
  if (AGrid->model()->rowCount() > 0) AGrid->setCurrentIndex(AGrid->model()->index(0, 0));
}

void Tfrm_KONTIR::FillInvoices() {
  FInvoiceModel->SetInvoices(FInvoices);
  // With rows, focusing row 0 runs the handler through currentRowChanged; with none no signal is
  // emitted, so the handler is called directly to clear the lines and caption.
  if (FInvoiceModel->rowCount() > 0)
    FocusFirstRow(tv_INVOICES);
  else
    tv_INVOICESFocusedRecordChanged();
}

void Tfrm_KONTIR::FillInvoiceLines() {
  FLineModel->SetInvoice(CurrentInvoice());
}

void Tfrm_KONTIR::FillGroupLines() {
  TImportInvoice* invoice = CurrentInvoice();
  // Group lines are rebuilt before the group model reads them, so they reflect the accounts as
  // they stand now.
  if (invoice) invoice->CreateGroupLines(AllLineGroupCodes());
  FGroupModel->SetInvoice(invoice);
}

void Tfrm_KONTIR::tv_INVOICESFocusedRecordChanged() {
  FillInvoiceLines();
  TImportInvoice* invoice = CurrentInvoice();
  // With a focused invoice the caption reads, e.g., "SZÁMLA TÉTELEK (INV-7 - Partner)"; a missing
  // partner leaves the part after the dash empty.
  QString caption = QString::fromUtf8("SZÁMLA TÉTELEK");
  if (invoice) {
    const TImportInvoicePartner* partner = GetInvoicePartner(*invoice);
    caption +=
        QString(" (%1 - %2)").arg(Q(invoice->InvoiceNumber()), partner ? Q(partner->Name()) : QString());
  }
  gb_INVOICELINES->SetCaption(caption);
  // Group lines are built only while their tab is showing; pc_TETELEKChange builds them when the
  // user switches to it.
  if (GroupTabActive()) {
    FillGroupLines();
    FocusFirstRow(tv_INVOICELINES_GR);
  } else {
    FocusFirstRow(tv_INVOICELINES);
  }
  // Called explicitly because an invoice without lines emits no row change, and the label must
  // still reset.
  ShowKontir();
}

void Tfrm_KONTIR::pc_TETELEKChange() {
  TKontirGridView* grid = tv_INVOICELINES;
  if (GroupTabActive()) {
    FillGroupLines();
    grid = tv_INVOICELINES_GR;
  }
  // FillGroupLines resets the group model, leaving no current index, so the group grid is
  // refocused on row 0; the all-lines grid keeps a focus it already has.
  if (!grid->currentIndex().isValid()) FocusFirstRow(grid);
  ShowKontir();
}

void Tfrm_KONTIR::tv_INVOICELINESFocusedRecordChanged() {
  ShowKontir();
}

void Tfrm_KONTIR::tv_INVOICELINES_GRFocusedRecordChanged() {
  ShowKontir();
}

void Tfrm_KONTIR::ShowKontir() {
  const TCustomImportInvoiceLine* line = GroupTabActive()
                                             ? CurrentInvoiceGroupLine()
                                             : static_cast<TCustomImportInvoiceLine*>(CurrentInvoiceLine());
  // With no focused line, e.g. an invoice without lines, the label reads "Nincs".
  lb_KONTIR->setText(line ? Q(line->GetKontirStr()) : QString("Nincs"));
}

void Tfrm_KONTIR::RefreshCurrent() {
  TImportInvoice* invoice = CurrentInvoice();
  // After any edit reported by a model, the current invoice's group lines are rebuilt while the
  // grouped tab is showing, so the label reads from fresh group lines.
  if (invoice && GroupTabActive()) invoice->CreateGroupLines(AllLineGroupCodes());
  ShowKontir();
}

bool Tfrm_KONTIR::CheckInvoices() {
  // A missing list is checked as an empty list, so the same rules decide whether OK may close.
  const std::string error =
      FInvoices ? CheckInvoicesError(*FInvoices) : CheckInvoicesError(TImportInvoiceList());
  if (error.empty()) return true;
  ShowMessageOfType(error, mtError);
  return false;
}

void Tfrm_KONTIR::ReplaceAccounts(int AColumn, const Variant& AFrom, const Variant& ATo) {
  const QModelIndex focused = tv_INVOICELINES->currentIndex();
  FLineModel->ReplaceAccounts(AColumn, AFrom, ATo);
  if (focused.isValid()) tv_INVOICELINES->setCurrentIndex(focused);
}

void Tfrm_KONTIR::oe_OK() {
  if (CheckInvoices()) done(mrOk);
}

void Tfrm_KONTIR::oe_CANCEL() {
  done(mrClose);
}

void Tfrm_KONTIR::oe_EXPORT() {
  // The export dialog starts with grouped lines ticked when the grouped tab is the one showing.
  if (FInvoices) Tfrm_KONTIREXPORT::Execute(FInvoices, GroupTabActive(), this);
}

bool Tfrm_KONTIR::gpm_INVOICELINESPopup() {
  const QModelIndex focused = tv_INVOICELINES->currentIndex();
  // Returns false for cells outside the account columns, so the menu stays closed there; the
  // column's header tooltip, e.g. "Nettó főkönyvi szám", names the account in both items.
  if (!focused.isValid() || LineAccountOfColumn(focused.column()) < 0) return false;
  const QString hint = FLineModel->headerData(focused.column(), Qt::Horizontal, Qt::ToolTipRole).toString();
  mi_LN_CHANGEFROMCURRENT->setText(QString::fromUtf8("Az összes \"%1\" cseréje az aktuálisra").arg(hint));
  mi_LN_CHANGE->setText(QString::fromUtf8("\"%1\" csere").arg(hint));
  // Spreading the focused value is offered only where that cell itself may be edited; the
  // dialog-driven replacement stays enabled.
  mi_LN_CHANGEFROMCURRENT->setEnabled(FLineModel->CanEdit(focused));
  return true;
}

void Tfrm_KONTIR::ShowLinesPopup(const QPoint& APos) {
  const QModelIndex cell = tv_INVOICELINES->indexAt(APos);
  if (!cell.isValid()) return;
  // The right-clicked cell becomes current first, because the popup texts and both actions read
  // the current index of tv_INVOICELINES.
  tv_INVOICELINES->setCurrentIndex(cell);
  if (gpm_INVOICELINESPopup()) gpm_INVOICELINES->popup(tv_INVOICELINES->viewport()->mapToGlobal(APos));
}

void Tfrm_KONTIR::oe_LN_CHANGEFROMCURRENT() {
  const QModelIndex focused = tv_INVOICELINES->currentIndex();
  if (!focused.isValid()) return;
  const QVariant value = focused.data(Qt::EditRole);
  // An empty account cell gives an invalid EditRole value, so there is nothing to spread and
  // nothing changes.
  if (!value.isValid()) return;
  ReplaceAccounts(focused.column(), Variant::Null(), ToVariant(value));
}

void Tfrm_KONTIR::oe_LN_CHANGE() {
  const QModelIndex focused = tv_INVOICELINES->currentIndex();
  // The focused column is taken before the task dialog opens and is the column replaced after it
  // closes.
  if (!focused.isValid() || LineAccountOfColumn(focused.column()) < 0) return;
  TqevTaskDialog td_CHANGE(this);
  td_CHANGE.Title = "Főkönyvi szám csere";
  td_CHANGE.Instruction = "Kérem adja meg a főkönyvi számokat";
  td_CHANGE.InstructionIcon = tdiInformation;
  td_CHANGE.CommonButtons = {cbOK, cbClose};
  td_CHANGE.EnterToNextControl = true;
  // Two digits-only masked edits, read back by name after OK and checked by
  // td_CHANGECanCloseDialog.
  for (const auto& [name, caption] : {std::pair{"FKVSZ_FROM", "Melyik főkönyvi számról"},
                                      std::pair{"FKVSZ_TO", "Milyen főkönyvi számra"}}) {
    auto* edit = td_CHANGE.Contents()
                     .Add(name, "TqevcxMaskEditContentProperties")
                     .Properties<TqevcxMaskEditContentProperties>();
    edit->Text = caption;
    edit->Maskkind = TqevcxMaskEditContentProperties::MaskKindRegExprEx;
    edit->EditMask = "\\d+";
  }
  // Keeps the dialog open on OK until both account numbers are filled in.
  td_CHANGE.OnCanCloseDialog = [this](TqevCustomTaskDialog& ASender, bool& ACanClose) {
    td_CHANGECanCloseDialog(ASender, ACanClose);
  };
  if (td_CHANGE.Execute() != mrOk) return;
  const std::string from =
      td_CHANGE.Contents().ByName("FKVSZ_FROM")->Properties<TqevcxMaskEditContentProperties>()->Value;
  const std::string to =
      td_CHANGE.Contents().ByName("FKVSZ_TO")->Properties<TqevcxMaskEditContentProperties>()->Value;
  ReplaceAccounts(focused.column(), Variant(from), Variant(to));
}

void Tfrm_KONTIR::td_CHANGECanCloseDialog(TqevCustomTaskDialog& ASender, bool& ACanClose) {
  // Any result other than mrOk closes without checks, so the user can always leave the dialog.
  if (ASender.ModalResult() != mrOk) return;
  for (const char* name : {"FKVSZ_FROM", "FKVSZ_TO"}) {
    const TqevTaskContent* content = ASender.Contents().ByName(name);
    const auto* edit = content ? content->Properties<TqevcxMaskEditContentProperties>() : nullptr;
    // A content that cannot be found counts as an empty field; the first empty one shows the
    // message and blocks closing.
    if (!edit || edit->Value.empty()) {
      ShowInformation("Mindkét főkönyvi számot meg kell adni!");
      ACanClose = false;
      return;
    }
  }
}
