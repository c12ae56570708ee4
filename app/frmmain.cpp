/*
 * Main window of a wizard that takes the user from a welcome page through query parameters, an
 * invoice preview, the import, conversion settings and the conversion, ending on an errors or a
 * finish page. The constructor builds the actions, then the pages and system buttons, then
 * attaches the wizard callbacks, and finally fills the widgets in FormCreate. Leaving a page is
 * gated in wc_MAINPageChanging (firm count, valid parameters, selected invoices,
 * CanEnterConvertPage). Arriving on a page updates the button masks and starts that page's work in
 * DoPageActivated. The firm combo mirrors dm_MAIN->tbl_FIRMS through an observer that rebuilds it
 * on every row change. Cancel stops the current page's task and its REST clients under
 * FResultLock.
 */
#include "frmmain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "app.invoicetasks.h"
#include "common.appconfig.h"
#include "common.commandline.h"
#include "common.tly.h"
#include "dmmain.h"
#include "framebaseconvertersettings.h"
#include "frmcegmod.h"
#include "noi.reader.invoice.h"
#include "platform.text.format.h"
#include "qev.core.commandline.h"
#include "qev.core.dialogs.h"
#include "qevvcl.devexpress.dateedit.h"
#include "qevvcl.devexpress.layout.h"
#include "qevvcl.devexpress.lookandfeel.h"

using platform::rtti::Variant;
using platform::sqlite::TDataSet;
using platform::sqlite::TDataSetState;
using platform::sqlite::TValue;
using platform::types::Currency;
using platform::types::TDate;

// Global pointer to the main form; the destructor clears it only when it still points at the form
// being destroyed.
Tfrm_MAIN* frm_MAIN = nullptr;

namespace {

// Text of the welcome page; LabelText turns its CR LF breaks into line feeds before it is shown.
const char* const SWelcome =
    "Üdvözlöm az Tallyra alkalmazásban!\r\n\r\nAz alkalmazás azzal a céllel jött létre, hogy segítse a "
    "könyvelők munkáját. A program képes a NAV által tárolt számlaadatokat - vevő és szállító - "
    "átalákatítani a legismertebb könyvelő programok import formátumára. Amennyiben olyan könyvelő "
    "programot használ, amelynek formátumát nem ismeri az \"Tallyra\" alkalmazás, bátran keresen, hogy "
    "mielöbb hozzájusson az új formátumhoz!\r\n\r\nSOK SIKERT KÍVÁNOK A PROGRAM HASZNÁLATÁHOZ!";
// Warning that ShowDateInfo shows when the start date lies before the earlier of its two
// thresholds.
const char* const SDateInfoBefore20200701 =
    "FIGYELEM! 2020.07.01. előtti számlák esetén csak a 100e Ft ÁFA TARTALMÚ számlák kerülnek "
    "lekérdezésre!";
// Warning for a start date on or after the earlier threshold but before the later one.
const char* const SDateInfoBefore20210101 =
    "FIGYELEM! 2021.01.01. előtti számlák esetén csak a BELFÖLDI ADÓALANYOK számlái kerülnek "
    "lekérdezésre!";
// Head of the invalid-parameter message; the text from FPreloadParams.IsValid follows it after a
// blank line.
const char* const SInvalidParameters = "A művelet nem folytatódhat, mert hiányosak vagy rosszak az adatok!";
// Shown when the import page is refused because the preview selection gave no invoices.
const char* const SNoInvoiceSelected = "A művelet nem folytatódhat, mert nem választott ki számlát!";
// Shown by CreateOwnFirm when the firm table is still empty after the dialog has closed.
const char* const SNoOwnFirm =
    "A továbblépés nem lehetséges, mert nem hozta létre a program felhasználó céget!";

// Turns every row-level change of a data set (reset, insert, delete, change) into one callback.
// Moves of the current row and state changes are ignored, so browsing or starting an edit does not
// rebuild the firm combo.
class TFirmListObserver : public platform::sqlite::IDataSetObserver {
public:
  explicit TFirmListObserver(std::function<void()> ARowsChanged) : FRowsChanged(std::move(ARowsChanged)) {}
  void DataSetReset() override { FRowsChanged(); }
  void RowInserted(int) override { FRowsChanged(); }
  void RowDeleted(int) override { FRowsChanged(); }
  void RowChanged(int) override { FRowsChanged(); }
  void CurrentRowChanged(int) override {}
  void StateChanged(TDataSetState) override {}

private:
  // Called synchronously from each of the four row notifications.
  std::function<void()> FRowsChanged;
};

// Number of firms, or zero when the data module is absent or the firm table is closed; it gates
// the parameters page and the creation of the user's own firm.
int FirmCount() {
  return dm_MAIN && dm_MAIN->tbl_FIRMS.Active() ? dm_MAIN->tbl_FIRMS.RecordCount() : 0;
}

// Name used in the error list: exceptions of the platform's own hierarchy report their class name,
// and any other std::exception is reported as "Exception".
std::string ExceptionClassName(const std::exception& E) {
  const auto* own = dynamic_cast<const platform::rtl::Exception*>(&E);
  return own ? own->ClassName() : "Exception";
}

// The source texts hold accented characters, so they are read as UTF-8.
QString Q(const char* AText) {
  return QString::fromUtf8(AText);
}

QString Q(const std::string& AText) {
  return QString::fromStdString(AText);
}

// Labels show the texts' CR LF line breaks as plain line feeds.
QString LabelText(const std::string& AText) {
  QString text = Q(AText);
  text.replace("\r\n", "\n");
  return text;
}

// Bold heading label; callers let it span all three grid columns.
QLabel* SeparatorLabel(const char* AText, QWidget* AParent) {
  auto* label = new QLabel(Q(AText), AParent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// Builds an action owned by AOwner, with the hint as both tooltip and status tip. A negative image
// index leaves the action without an icon, as with a_SYS_SZAMLATUKOR.
QAction* NewAction(QObject* AOwner, const char* AName, const char* ACategory, const char* ACaption,
                   const char* AHint, int AImageIndex) {
  auto* action = new QAction(Q(ACaption), AOwner);
  action->setObjectName(AName);
  action->setProperty("category", Q(ACategory));
  action->setToolTip(Q(AHint));
  action->setStatusTip(Q(AHint));
  if (AImageIndex >= 0) action->setIcon(Tfrm_MAIN::ImageListIcon(AImageIndex));
  return action;
}

// The button takes its text, icon, enabled and checked state from the action through
// setDefaultAction.
QToolButton* ActionButton(QAction* AAction, Qt::ToolButtonStyle AStyle, QWidget* AParent) {
  auto* button = new QToolButton(AParent);
  button->setDefaultAction(AAction);
  button->setToolButtonStyle(AStyle);
  return button;
}

// The preview's cells: a display-text handler over the model's text, and the whole text as the cell's
// hint where the column is too narrow for it.
class TPreloadCellDelegate : public QStyledItemDelegate {
public:
  using TGetDisplayText = std::function<void(const QModelIndex& ACell, QString& AText)>;
  // AGetDisplayText may replace the text the model gives for a cell.
  TPreloadCellDelegate(TGetDisplayText AGetDisplayText, QObject* AParent)
      : QStyledItemDelegate(AParent), FGetDisplayText(std::move(AGetDisplayText)) {}

protected:
  // The handler runs after the base class has filled the option, so its text wins for both
  // painting and the hint below.
  void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override {
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    FGetDisplayText(AIndex, AOption->text);
  }
  // Only tooltip requests are handled here; every other help event goes to the base class.
  bool helpEvent(QHelpEvent* AEvent, QAbstractItemView* AView, const QStyleOptionViewItem& AOption,
                 const QModelIndex& AIndex) override {
    if (AEvent->type() != QEvent::ToolTip)
      return QStyledItemDelegate::helpEvent(AEvent, AView, AOption, AIndex);
    // The option passed in is const, so a copy gets the display text that is actually painted.
    QStyleOptionViewItem option = AOption;
    initStyleOption(&option, AIndex);
    // Eight pixels allow for the cell's padding. A 140 px text in a 130 px column gives 148 > 130,
    // so the hint is shown; a 100 px text gives 108, and any hint still open from another cell is
    // hidden.
    if (option.fontMetrics.horizontalAdvance(option.text) + 8 > option.rect.width())
      QToolTip::showText(AEvent->globalPos(), option.text, AView);
    else
      QToolTip::hideText();
    // True for every tooltip event, so the view never shows the model's own tooltip over this one.
    return true;
  }

private:
  TGetDisplayText FGetDisplayText;
};

}  // namespace

// Linear lookup in a fixed table. Indices that are not listed, such as 0, 1 or 8, give a null
// icon.
QIcon Tfrm_MAIN::ImageListIcon(int AIndex) {
  // The images of the data module's list, by index, from the style's standard icons.
  static const std::pair<int, QStyle::StandardPixmap> images[] = {
      {2, QStyle::SP_FileIcon},          {3, QStyle::SP_FileDialogDetailedView},
      {4, QStyle::SP_TrashIcon},         {5, QStyle::SP_BrowserReload},
      {6, QStyle::SP_MessageBoxWarning}, {7, QStyle::SP_MessageBoxCritical},
      {9, QStyle::SP_DialogHelpButton},  {12, QStyle::SP_FileDialogInfoView}};
  for (const auto& [index, pixmap] : images)
    if (index == AIndex) return QApplication::style()->standardIcon(pixmap);
  return {};
}

// Delegates with the process's command line.
Tfrm_MAIN::Tfrm_MAIN(QWidget* AParent) : Tfrm_MAIN(CommandLineArguments(), AParent) {}

// Actions are created before the pages because the page buttons take their tooltip and state from
// them. The wizard callbacks are attached only after every page and widget they touch exists.
Tfrm_MAIN::Tfrm_MAIN(std::vector<std::string> ACommandLine, QWidget* AParent)
    : QWidget(AParent), FCommandLine(std::move(ACommandLine)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  wc_MAIN = new TqevWizardControl(this);
  layout->addWidget(wc_MAIN);
  wc_MAIN->Button(wcbkCancel)->setText(Q("Megszakít"));
  CreateActions();
  CreatePages();
  CreateSystemButtons();
  wc_MAIN->OnPageChanging = [this](TqevWizardControlPage* ANewPage, bool& AAllow) {
    wc_MAINPageChanging(ANewPage, AAllow);
  };
  wc_MAIN->OnPageChanged = [this] { wc_MAINPageChanged(); };
  wc_MAIN->OnButtonClick = [this](int AKind, bool& AHandled) { wc_MAINButtonClick(AKind, AHandled); };
  wu_MAIN.SetOnEndCheckVersion([this](TqevWEBUpdate2*, bool AExists, const std::string& AWebFilePath,
                                      const std::string& ADescription) {
    wu_MAINEndCheckVersion(AExists, AWebFilePath, ADescription);
  });
  ConnectWelcomeLinks();
  // Without a data module there is no observer. With one, every insert, delete, change or reset of
  // the firm table rebuilds the firm combo.
  if (dm_MAIN) {
    FFirmListObserver = std::make_unique<TFirmListObserver>([this] { FillFirmList(); });
    dm_MAIN->tbl_FIRMS.AddObserver(FFirmListObserver.get());
  }
  resize(1000, 660);
  // FormCreate fills the widgets; only then are the buttons set for whatever page is active.
  FormCreate();
  UpdateWizardButtons();
}

// The observer is detached first, so table changes during teardown do not reach FillFirmList on a
// half-destroyed form. The global pointer is cleared only when it still points here.
Tfrm_MAIN::~Tfrm_MAIN() {
  if (dm_MAIN && FFirmListObserver) dm_MAIN->tbl_FIRMS.RemoveObserver(FFirmListObserver.get());
  FormDestroy();
  if (frm_MAIN == this) frm_MAIN = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// The controls

void Tfrm_MAIN::CreateActions() {
  a_FIRM_INSERT = NewAction(this, "a_FIRM_INSERT", "cat_FIRM", "Új cég", "Új cég rögzítése", 2);
  a_FIRM_EDIT = NewAction(this, "a_FIRM_EDIT", "cat_FIRM", "Módosít", "Cég adatainak módosítása", 3);
  a_FIRM_DELETE = NewAction(this, "a_FIRM_DELETE", "cat_FIRM", "Törlés", "Cég törlése", 4);
  a_FIRM_REFRESH = NewAction(this, "a_FIRM_REFRESH", "cat_FIRM", "Frissítés", "Cég adatok frissítése", 5);
  // Edit and delete stay disabled until a firm is chosen; cb_FIRMPropertiesEditValueChanged
  // switches them.
  a_FIRM_EDIT->setEnabled(false);
  a_FIRM_DELETE->setEnabled(false);
  connect(a_FIRM_INSERT, &QAction::triggered, this, [this] { oe_FIRM_INSERT(); });
  connect(a_FIRM_EDIT, &QAction::triggered, this, [this] { oe_FIRM_EDIT(); });
  connect(a_FIRM_DELETE, &QAction::triggered, this, [this] { oe_FIRM_DELETE(); });
  connect(a_FIRM_REFRESH, &QAction::triggered, this, [this] { oe_FIRM_REFRESH(); });

  a_SYS_DEBUG = NewAction(this, "a_SYS_DEBUG", "cat_SYSTEM", "Debug", "Hibakövetési mód bekapcsolása", 6);
  // Checkable, so the button shows whether debug mode is on.
  a_SYS_DEBUG->setCheckable(true);
  a_SYS_SZAMLATUKOR = NewAction(this, "a_SYS_SZAMLATUKOR", "cat_SYSTEM", "Számlatükör",
                                "Alapértelmezett számlatükör módosítása", -1);
  a_SYS_PDFMANUAL =
      NewAction(this, "a_SYS_PDFMANUAL", "cat_SYSTEM", "Kézikönyv", "Felhasználói kézikönyv megnyitása", 9);
  a_SYS_VERSIONHISTORY =
      NewAction(this, "a_SYS_VERSIONHISTORY", "cat_SYSTEM", "Verzió történet", "Verzió történet", 12);
  connect(a_SYS_DEBUG, &QAction::triggered, this, [this] { oe_SYS_DEBUG(); });
  connect(a_SYS_SZAMLATUKOR, &QAction::triggered, this, [this] { oe_SYS_SZAMLATUKOR(); });
  connect(a_SYS_PDFMANUAL, &QAction::triggered, this, [this] { oe_SYS_PDFMANUL(); });
  connect(a_SYS_VERSIONHISTORY, &QAction::triggered, this, [this] { oe_SYS_VERSIONHISTORY(); });
}

// All eight pages are added with their title and description first; each page's widgets are built
// afterwards.
void Tfrm_MAIN::CreatePages() {
  wcp_WELCOME = wc_MAIN->AddPage(Q("ÜDVÖZLET"), Q("Üdvözlöm az Tallyra alkalmazásban"));
  wcp_PRELOADSET = wc_MAIN->AddPage(Q("LEKÉRDEZÉSI PARAMÉTEREK"),
                                    Q("Kérem adja meg a számlák lekérdezésének paramétereit"));
  wcp_PRELOAD = wc_MAIN->AddPage(Q("SZÁMLÁK ELŐZETES ÁTTEKINTÉSE"),
                                 Q("Kérem válassza ki azokat a számlákat, melyeket importálni szeretne"));
  wcp_IMPORT =
      wc_MAIN->AddPage(Q("SZÁMLÁK LEKÉRDEZÉSE"), Q("A számlák tételes lekérdezése a NAV adatbázisból"));
  wcp_CONVERTSET =
      wc_MAIN->AddPage(Q("SZÁMLÁK KONVERTÁLÁSÁNAK BEÁLLÍTÁSA"),
                       Q("Kérem adja meg, hogy milyen formátumba szeretné a számlákat konvertálni"));
  wcp_CONVERT = wc_MAIN->AddPage(Q("SZÁMLÁK KONVERTÁLÁSA"), Q("Számlák konvertálása a megadott formátumban"));
  wcp_ERRORS = wc_MAIN->AddPage(Q("HIBA"), Q("A számlák lekérdezése során az alábbi problémák jelentkeztek"));
  wcp_FINISH = wc_MAIN->AddPage(Q("BEFEJEZÉS"), Q("A számlák letöltésének és konvertálásának befejezése"));
  CreateWelcomePage();
  CreatePreloadSetPage();
  CreatePreloadPage();
  CreateImportPage();
  CreateConvertSetPage();
  CreateConvertPage();
  CreateErrorsPage();
  CreateFinishPage();
}

// The welcome text takes all spare height, above a row with the chart-of-accounts button and the
// maker's block.
void Tfrm_MAIN::CreateWelcomePage() {
  auto* layout = new QVBoxLayout(wcp_WELCOME);
  layout->setContentsMargins(24, 20, 24, 12);
  lb_WELCOME = new QLabel(wcp_WELCOME);
  lb_WELCOME->setWordWrap(true);
  lb_WELCOME->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(lb_WELCOME, 1);

  btn_SZAMLATUKOR = new QPushButton(Q("Alap számlatükör"), wcp_WELCOME);
  btn_SZAMLATUKOR->setToolTip(a_SYS_SZAMLATUKOR->toolTip());
  // The button fires the action, so it and the action run the same handler.
  connect(btn_SZAMLATUKOR, &QPushButton::clicked, a_SYS_SZAMLATUKOR, &QAction::trigger);
  auto* buttonRow = new QHBoxLayout();
  buttonRow->addWidget(btn_SZAMLATUKOR);
  buttonRow->addStretch(1);
  layout->addLayout(buttonRow);

  ly_WELCOMEBOTTOM = new QWidget(wcp_WELCOME);
  auto* bottom = new QGridLayout(ly_WELCOMEBOTTOM);
  bottom->setContentsMargins(0, 12, 0, 0);
  img_LOGO = new QLabel(ly_WELCOMEBOTTOM);
  img_LOGO->setCursor(Qt::PointingHandCursor);
  lb_SUPPORTEDBY = new QLabel(Q("A szoftver készítését támogatta"), ly_WELCOMEBOTTOM);
  lb_MAKERNAME = new QLabel(Q(TLY_MAKER_NAME), ly_WELCOMEBOTTOM);
  QFont nameFont = lb_MAKERNAME->font();
  nameFont.setBold(true);
  lb_MAKERNAME->setFont(nameFont);
  lb_MAKERADDRESS = new QLabel(Q(TLY_MAKER_ADDRESS), ly_WELCOMEBOTTOM);
  lb_MAKEREMAIL = new QLabel(Q("e-mail: ") + Q(TLY_SUPPORT_EMAIL), ly_WELCOMEBOTTOM);
  // These labels get the pointing-hand cursor so that they look clickable.
  for (QLabel* link : {img_LOGO, lb_MAKERNAME, lb_MAKERADDRESS, lb_MAKEREMAIL})
    link->setCursor(Qt::PointingHandCursor);
  // The logo is a setting of the build; without one its place is not kept.
  img_LOGO->setVisible(false);
  // The logo spans the four text rows at the left, and column 1 takes the remaining width.
  bottom->addWidget(img_LOGO, 0, 0, 4, 1, Qt::AlignTop);
  bottom->addWidget(lb_SUPPORTEDBY, 0, 1);
  bottom->addWidget(lb_MAKERNAME, 1, 1);
  bottom->addWidget(lb_MAKERADDRESS, 2, 1);
  bottom->addWidget(lb_MAKEREMAIL, 3, 1);
  bottom->setColumnStretch(1, 1);
  layout->addWidget(ly_WELCOMEBOTTOM);
}

void Tfrm_MAIN::CreatePreloadSetPage() {
  auto* page = wcp_PRELOADSET;
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(24, 16, 24, 16);
  // One grid for both groups, so that their labels and fields line up.
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(8);
  // Column 2 takes the extra width, so single-span fields keep their size while the firm combo,
  // spanning two columns, widens.
  grid->setColumnStretch(2, 1);
  int row = 0;
  // Adds the label in column 0 and the field in column 1 (over AColumnSpan columns), then moves to
  // the next row.
  auto addRow = [&](const char* ALabel, QWidget* AField, int AColumnSpan = 1) {
    grid->addWidget(new QLabel(Q(ALabel), page), row, 0);
    grid->addWidget(AField, row++, 1, 1, AColumnSpan);
  };

  grid->addWidget(SeparatorLabel("LEKÉRDEZÉSI IDŐSZAK MEGADÁSA", page), row++, 0, 1, 3);
  de_KEZDETE = new TqevDateEdit(page);
  de_VEGE = new TqevDateEdit(page);
  for (TqevDateEdit* edit : {de_KEZDETE, de_VEGE}) edit->setMinimumWidth(150);
  cb_DATETYPE = new QComboBox(page);
  cb_DATETYPE->addItems({Q("NAV-hoz bekerülés dátuma"), Q("Számla kelte")});
  // Defaults to the second date type.
  cb_DATETYPE->setCurrentIndex(1);
  addRow("Kezdete", de_KEZDETE);
  addRow("Vége", de_VEGE);
  addRow("Lekérdezési dátum típusa", cb_DATETYPE);
  lb_DATEINFO = new QLabel(page);
  lb_DATEINFO->setWordWrap(true);
  QFont infoFont = lb_DATEINFO->font();
  infoFont.setBold(true);
  lb_DATEINFO->setFont(infoFont);
  // Spans the whole grid; ShowDateInfo hides it while it has no text.
  grid->addWidget(lb_DATEINFO, row++, 0, 1, 3);

  // Empty 12 px row between the two groups.
  grid->setRowMinimumHeight(row++, 12);
  grid->addWidget(SeparatorLabel("CÉG KIVÁLASZTÁSA IMPORTÁLÁSHOZ", page), row++, 0, 1, 3);
  cb_FIRM = new QComboBox(page);
  cb_FIRM->setMinimumWidth(420);
  addRow("Cég", cb_FIRM, 2);
  auto* buttons = new QHBoxLayout();
  btn_FIRM_INSERT = ActionButton(a_FIRM_INSERT, Qt::ToolButtonTextBesideIcon, page);
  btn_FIRM_EDIT = ActionButton(a_FIRM_EDIT, Qt::ToolButtonTextBesideIcon, page);
  btn_FIRM_DELETE = ActionButton(a_FIRM_DELETE, Qt::ToolButtonTextBesideIcon, page);
  btn_FIRM_REFRESH = ActionButton(a_FIRM_REFRESH, Qt::ToolButtonTextBesideIcon, page);
  for (QToolButton* button : {btn_FIRM_INSERT, btn_FIRM_EDIT, btn_FIRM_DELETE, btn_FIRM_REFRESH})
    buttons->addWidget(button);
  buttons->addStretch(1);
  grid->addLayout(buttons, row++, 1, 1, 2);
  cb_SZAMLATIPUS = new QComboBox(page);
  cb_SZAMLATIPUS->addItems({Q("Vevő számlák"), Q("Szállító számlák")});
  // No invoice type is chosen at first. CheckInvoiceType picks the first one when the page opens,
  // and ReadPreloadParams casts the index straight to TInvoiceDirection, so the item order must
  // match that enum.
  cb_SZAMLATIPUS->setCurrentIndex(-1);
  addRow("Számla típusa", cb_SZAMLATIPUS);
  outer->addLayout(grid);
  outer->addStretch(1);

  // Only the start date affects the warning, so the end date has no handler.
  de_KEZDETE->OnEditValueChanged = [this] { de_KEZDETEPropertiesEditValueChanged(); };
  // Enables or disables edit and delete as the selection changes.
  connect(cb_FIRM, &QComboBox::currentIndexChanged, this, [this] { cb_FIRMPropertiesEditValueChanged(); });
}

void Tfrm_MAIN::CreatePreloadPage() {
  auto* layout = new QVBoxLayout(wcp_PRELOAD);
  layout->setContentsMargins(8, 8, 8, 8);
  gr_PRELOAD = new QWidget(wcp_PRELOAD);
  auto* gridLayout = new QVBoxLayout(gr_PRELOAD);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  tv_PRELOAD = new TqevTableView(gr_PRELOAD);
  tv_PRELOAD->setObjectName("tv_PRELOAD");
  tv_PRELOAD->setRootIsDecorated(false);
  tv_PRELOAD->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tv_PRELOAD->setUniformRowHeights(true);
  // Only the NETTO column gets a different display text; the cut-text hint applies to every
  // column.
  tv_PRELOAD->setItemDelegate(new TPreloadCellDelegate(
      [this](const QModelIndex& ACell, QString& AText) {
        if (ACell.column() == col_PL_NETTO) col_PL_NETTOGetDisplayText(ACell.column(), ACell, AText);
      },
      tv_PRELOAD));
  // Without a data module the view gets no model, and SetupPreloadColumns finds no fields.
  if (dm_MAIN) {
    ds_PRELOAD = new platform::ui::DataSetModel(&dm_MAIN->mem_PRELOAD, this);
    ds_PRELOAD->SetReadOnly(true);
    tv_PRELOAD->setModel(ds_PRELOAD);
    // The rows keep the order of the answers until the user sorts by a column.
    tv_PRELOAD->header()->setSortIndicator(-1, Qt::AscendingOrder);
    tv_PRELOAD->setSortingEnabled(true);
    // A reset can change the field list, so the column indices are mapped again after each one.
    connect(ds_PRELOAD, &QAbstractItemModel::modelReset, this, [this] { SetupPreloadColumns(); });
  }
  // First mapping, for the model's current fields.
  SetupPreloadColumns();
  gridLayout->addWidget(tv_PRELOAD);
  layout->addWidget(gr_PRELOAD);
}

// Each col_PL_ index becomes the position of its field in mem_PRELOAD.FieldDefs, or -1 when the
// field is missing. If a name occurs twice, the last one wins.
void Tfrm_MAIN::SetupPreloadColumns() {
  const struct {
    int* Column;
    const char* Field;
    bool Visible;
  } columns[] = {{&col_PL_SZAMLASZAM, "SZAMLASZAM", true}, {&col_PL_KELTE, "KELTE", true},
                 {&col_PL_FIZHAT, "FIZHAT", true},         {&col_PL_TELJIDO, "TELJIDO", true},
                 {&col_PL_PARTNER, "PARTNERNEV", true},    {&col_PL_ADOSZAM, "PADOSZAM", true},
                 {&col_PL_FIZMOD, "FIZMOD", true},         {&col_PL_NETTO, "NETTO", true},
                 {&col_PL_DEVIZANEM, "DEVIZANEM", false},  {&col_PL_INSDATE, "INSDATE", false},
                 {&col_PL_BATCHINDEX, "BATCHINDEX", false}};
  // The columns are the table's fields in their defined order, open or not.
  const std::vector<platform::sqlite::TFieldDef> none;
  // An empty list when there is no data module, which leaves every column at -1.
  const std::vector<platform::sqlite::TFieldDef>& defs = dm_MAIN ? dm_MAIN->mem_PRELOAD.FieldDefs : none;
  for (const auto& c : columns) {
    *c.Column = -1;
    for (size_t i = 0; i < defs.size(); ++i)
      if (defs[i].Name == c.Field) *c.Column = static_cast<int>(i);
  }
  // An invoice number is unique only with its issuer and batch.
  tv_PRELOAD->SetKeyColumns({col_PL_SZAMLASZAM, col_PL_ADOSZAM, col_PL_BATCHINDEX});
  QHeaderView* header = tv_PRELOAD->header();
  // Stops when the header does not yet have a section for every field, or there are no fields, so
  // moveSection never gets a stale index.
  if (header->count() < static_cast<int>(defs.size()) || defs.empty()) return;
  int visual = 0;
  // Sections are moved in the table's order. If SZAMLASZAM is field 3, its section goes to visual
  // position 0, then KELTE to 1, and so on. Hidden fields are placed too, only hidden.
  for (const auto& c : columns) {
    if (*c.Column < 0) continue;
    header->moveSection(header->visualIndex(*c.Column), visual++);
    tv_PRELOAD->setColumnHidden(*c.Column, !c.Visible);
  }
  // The partner's name takes what the fixed columns leave; a cut name shows whole in the cell's hint.
  const std::pair<int, int> widths[] = {{col_PL_SZAMLASZAM, 130}, {col_PL_KELTE, 100},   {col_PL_FIZHAT, 100},
                                        {col_PL_TELJIDO, 100},    {col_PL_ADOSZAM, 105}, {col_PL_FIZMOD, 80},
                                        {col_PL_NETTO, 130}};
  for (const auto& [column, width] : widths) header->resizeSection(column, width);
  // With the last section not stretching, the partner column alone absorbs the width left over by
  // the fixed ones.
  header->setStretchLastSection(false);
  header->setSectionResizeMode(col_PL_PARTNER, QHeaderView::Stretch);
}

void Tfrm_MAIN::CreateImportPage() {
  // The download's indicator is the only content of the page.
  new QVBoxLayout(wcp_IMPORT);
}

// A combo of output formats, above a container that holds the selected converter's settings frame
// (FConverterSettingsFrame, deleted in FormDestroy).
void Tfrm_MAIN::CreateConvertSetPage() {
  auto* layout = new QVBoxLayout(wcp_CONVERTSET);
  layout->setContentsMargins(24, 16, 24, 16);
  auto* form = new QFormLayout();
  cb_SOFTWARES = new QComboBox(wcp_CONVERTSET);
  cb_SOFTWARES->setMinimumWidth(360);
  form->addRow(Q("Kimeneti formátum"), cb_SOFTWARES);
  layout->addLayout(form);
  ly_CONVERTERSETTINGS = new TqevLayout(wcp_CONVERTSET);
  // A layout created with the container as parent becomes its layout; zero margins let the frame
  // fill it.
  new QVBoxLayout(ly_CONVERTERSETTINGS);
  ly_CONVERTERSETTINGS->layout()->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ly_CONVERTERSETTINGS, 1);
  // The format handler runs on every change of the chosen format.
  connect(cb_SOFTWARES, &QComboBox::currentIndexChanged, this,
          [this] { cb_SOFTWARESPropertiesEditValueChanged(); });
}

void Tfrm_MAIN::CreateConvertPage() {
  // The conversion's indicator is the only content of the page.
  new QVBoxLayout(wcp_CONVERT);
}

// Three fixed columns: result, error code, message. Sorting is off, so rows stay in the order they
// are added, and only the message column stretches and wraps.
void Tfrm_MAIN::CreateErrorsPage() {
  auto* layout = new QVBoxLayout(wcp_ERRORS);
  layout->setContentsMargins(8, 8, 8, 8);
  gr_ERRORS = new QWidget(wcp_ERRORS);
  auto* gridLayout = new QVBoxLayout(gr_ERRORS);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  md_ERRORS = new QStandardItemModel(0, 3, this);
  md_ERRORS->setHorizontalHeaderLabels({Q("Végeredmény"), Q("Hibakód"), Q("Hibaüzenet")});
  tv_ERRORS = new TqevTableView(gr_ERRORS);
  tv_ERRORS->setObjectName("tv_ERRORS");
  tv_ERRORS->setModel(md_ERRORS);
  tv_ERRORS->setRootIsDecorated(false);
  tv_ERRORS->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tv_ERRORS->setSortingEnabled(false);
  tv_ERRORS->setWordWrap(true);
  QHeaderView* header = tv_ERRORS->header();
  header->setSectionsMovable(false);
  header->setSectionResizeMode(col_E_RESULTCODE, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(col_E_ERRORCODE, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(col_E_MESSAGE, QHeaderView::Stretch);
  gridLayout->addWidget(tv_ERRORS);
  layout->addWidget(gr_ERRORS);
}

void Tfrm_MAIN::CreateFinishPage() {
  auto* layout = new QVBoxLayout(wcp_FINISH);
  lb_FINISH = new QLabel(wcp_FINISH);
  lb_FINISH->setAlignment(Qt::AlignCenter);
  lb_FINISH->setWordWrap(true);
  QFont font = lb_FINISH->font();
  // 1.2 times the inherited size, e.g. 9 pt becomes 10.8 pt.
  font.setPointSizeF(font.pointSizeF() * 1.2);
  lb_FINISH->setFont(font);
  layout->addWidget(lb_FINISH);
}

// Each button is inserted at position 0, so the order from the left ends up as debug, manual,
// version history, ahead of the wizard's own buttons.
void Tfrm_MAIN::CreateSystemButtons() {
  btn_DEBUG = ActionButton(a_SYS_DEBUG, Qt::ToolButtonIconOnly, this);
  btn_PDFMANUAL = ActionButton(a_SYS_PDFMANUAL, Qt::ToolButtonIconOnly, this);
  btn_VERSIONHISTORY = ActionButton(a_SYS_VERSIONHISTORY, Qt::ToolButtonIconOnly, this);
  QHBoxLayout* bar = wc_MAIN->ButtonBar();
  bar->insertWidget(0, btn_VERSIONHISTORY);
  bar->insertWidget(0, btn_PDFMANUAL);
  bar->insertWidget(0, btn_DEBUG);
}

// ---------------------------------------------------------------------------------------------------
// Creation and destruction

void Tfrm_MAIN::FormCreate() {
  // The settings frame and settings start empty before anything reads them.
  FConverterSettingsFrame = nullptr;
  FConverterSettings.reset();
  ProcessCommandLine(FCommandLine);
  // The debug action, and the button with it, appear only when AppConfig exists and asks for them.
  a_SYS_DEBUG->setVisible(AppConfig && AppConfig->ShowDebug);
  btn_DEBUG->setVisible(a_SYS_DEBUG->isVisible());
  SetFormCaption();
  lb_WELCOME->setText(LabelText(SWelcome));
  FillConverterList();
  // With an active skin, both texts take the palette's accent colour; clNone means the palette has
  // none, and the default colour stays.
  if (TqevLookAndFeelUtils::IsSkinActive()) {
    const TColor accent = TqevLookAndFeelUtils::GetSkinColorPaletteColor("Accent Paint");
    if (accent != platform::ui::clNone) {
      const QString style = QString("color: %1").arg(platform::ui::ColorFromTColor(accent).name());
      lb_DATEINFO->setStyleSheet(style);
      lb_WELCOME->setStyleSheet(style);
    }
  }
  // The period is set before ShowDateInfo, whose warning depends on the start date.
  SetDefaultPeriod();
  ShowDateInfo();
  FillFirmList();
  // Exactly one firm is preselected; with none or several, the user has to choose.
  if (dm_MAIN && dm_MAIN->tbl_FIRMS.Active() && dm_MAIN->tbl_FIRMS.RecordCount() == 1)
    cb_FIRM->setCurrentIndex(0);
  else
    cb_FIRM->setCurrentIndex(-1);
  // Called explicitly, because a selection that stays at -1 emits no change signal, and
  // FillFirmList ran with signals blocked.
  cb_FIRMPropertiesEditValueChanged();
  ConfigureWebUpdate();
}

void Tfrm_MAIN::FormDestroy() {
  delete FConverterSettingsFrame;
  FConverterSettingsFrame = nullptr;
  FConverterSettings.reset();
}

void Tfrm_MAIN::FormShow() {
  // WMAfterShow once the window is on screen: a queued call stands for the posted message.
  QTimer::singleShot(0, this, [this] { WMAfterShow(); });
}

// Show events the window system sends on its own (e.g. on restore) are skipped, so FormShow runs
// only for the application's own show.
void Tfrm_MAIN::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  if (!AEvent->spontaneous()) FormShow();
}

// FormCloseQuery may clear canClose; the event is then ignored and the window stays open.
void Tfrm_MAIN::closeEvent(QCloseEvent* AEvent) {
  bool canClose = true;
  FormCloseQuery(canClose);
  if (canClose)
    QWidget::closeEvent(AEvent);
  else
    AEvent->ignore();
}

// ---------------------------------------------------------------------------------------------------
// Page flow

TqevWizardControlPage* Tfrm_MAIN::GetActivePage() const {
  return wc_MAIN->ActivePage();
}

QPushButton* Tfrm_MAIN::GetWizardButton(int AKind) const {
  return wc_MAIN->Button(AKind);
}

// Bit k of the mask makes button kind k visible, for each kind from wcbkBack to wcbkFinish. Mask
// 17 is binary 10001, so only kinds 0 and 4 show, if they lie in that range.
void Tfrm_MAIN::SetWizardButtons(int AMask) {
  for (int kind = wcbkBack; kind <= wcbkFinish; ++kind)
    GetWizardButton(kind)->setVisible((AMask & (1 << kind)) != 0);
}

void Tfrm_MAIN::UpdateWizardButtons() {
  // Button masks per page; a page that is not listed keeps the current buttons.
  const std::pair<TqevWizardControlPage*, int> masks[] = {
      {wcp_WELCOME, 2},    {wcp_PRELOADSET, 3}, {wcp_PRELOAD, 4}, {wcp_IMPORT, 4},
      {wcp_CONVERTSET, 3}, {wcp_CONVERT, 4},    {wcp_ERRORS, 17}, {wcp_FINISH, 17}};
  for (const auto& [page, mask] : masks)
    if (page == GetActivePage()) SetWizardButtons(mask);
}

// Each target page has its own check, and any other page is always allowed. The parameters page
// needs at least one firm. The preview first reads the widgets and needs valid parameters. The
// import page needs a non-empty selection, and the convert page asks CanEnterConvertPage.
void Tfrm_MAIN::wc_MAINPageChanging(TqevWizardControlPage* ANewPage, bool& AAllow) {
  AAllow = true;
  if (ANewPage == wcp_PRELOADSET) {
    AAllow = FirmCount() > 0;
  } else if (ANewPage == wcp_PRELOAD) {
    ReadPreloadParams();
    std::string errors;
    if (!FPreloadParams.IsValid(errors)) {
      ShowPlainMessage(std::string(SInvalidParameters) + "\r\n\r\n" + errors, "Hiba a paraméterekben");
      AAllow = false;
    }
  } else if (ANewPage == wcp_IMPORT) {
    // FInvoices is replaced on every attempt, even one that is refused because the list is null or
    // empty.
    FInvoices = CreateSelectedInvoices();
    if (!FInvoices || FInvoices->Count() == 0) {
      ShowPlainMessage(SNoInvoiceSelected, "Hiba");
      AAllow = false;
    }
  } else if (ANewPage == wcp_CONVERT) {
    AAllow = CanEnterConvertPage();
  }
}

void Tfrm_MAIN::wc_MAINPageChanged() {
  // Buttons are set for the new page before its work is started.
  UpdateWizardButtons();
  DoPageActivated();
}

void Tfrm_MAIN::wc_MAINButtonClick(int AKind, bool& AHandled) {
  AHandled = DoWizardButtonClick(AKind);
}

// True means the click was handled here and the wizard skips its default. Next on the welcome page
// with no firm opens the own-firm dialog but still returns false; the page change is then refused
// if the table stays empty. Back from finish, errors or convert settings jumps to the parameters
// page. Finish closes the form through closeEvent, and Cancel stops the running task without
// closing.
bool Tfrm_MAIN::DoWizardButtonClick(int AKind) {
  TqevWizardControlPage* page = GetActivePage();
  switch (AKind) {
    case wcbkNext:
      if (page == wcp_WELCOME && FirmCount() == 0) CreateOwnFirm();
      return false;
    case wcbkBack:
      if (page != wcp_FINISH && page != wcp_ERRORS && page != wcp_CONVERTSET) return false;
      wc_MAIN->SetActivePage(wcp_PRELOADSET);
      return true;
    case wcbkFinish:
      close();
      return true;
    case wcbkCancel:
      CancelRunningTask();
      return true;
    default:
      return false;
  }
}

void Tfrm_MAIN::CancelRunningTask() {
  TqevWizardControlPage* page = GetActivePage();
  std::shared_ptr<IqevActivityIndicatorTaskManager> task;
  // Only the preview, import and convert pages have a task; on any other page, or with no task,
  // nothing happens.
  if (page == wcp_PRELOAD)
    task = FPreloadTask;
  else if (page == wcp_IMPORT)
    task = FImportTask;
  else if (page == wcp_CONVERT)
    task = FConvertTask;
  if (!task) return;
  task->Cancel();
  // Closing the connections makes the requests under way fail at once instead of at their time-out.
  std::lock_guard lock(FResultLock);
  for (TNOIAbstractRestClient* client : FRestClientList)
    if (client) client->CancelOperation();
}

void Tfrm_MAIN::DoPageActivated() {
  TqevWizardControlPage* page = GetActivePage();
  if (page == wcp_PRELOADSET) {
    CheckInvoiceType();
  } else if (page == wcp_PRELOAD) {
    // The preview queries invoices unless AppConfig names an input file, which is loaded instead.
    if (!AppConfig || AppConfig->InputFileName().empty())
      DoPreLoad();
    else
      OpenInvoiceFile();
  } else if (page == wcp_IMPORT) {
    DoImport();
  } else if (page == wcp_CONVERTSET) {
    DoKontir();
  } else if (page == wcp_CONVERT) {
    DoConvert();
  }
}

// On failure the error list is replaced by this single exception, shown, and the wizard stays put.
// On success it goes straight to the conversion settings, skipping the preview and the import.
void Tfrm_MAIN::OpenInvoiceFile() {
  try {
    LoadInvoiceFile(AppConfig->InputFileName());
  } catch (const std::exception& E) {
    FPreloadErrors.clear();
    AddAppException(ExceptionClassName(E), E.what(), FPreloadErrors);
    ShowErrors(FPreloadErrors);
    return;
  }
  wc_MAIN->SetActivePage(wcp_CONVERTSET);
}

// ---------------------------------------------------------------------------------------------------
// Query parameters page

void Tfrm_MAIN::SetDefaultPeriod() {
  // The previous calendar month: any day of one month gives the first through the last day of the
  // month before.
  const TDate start =
      platform::types::StartOfTheMonth(platform::types::IncMonth(platform::types::Date(), -1));
  de_KEZDETE->SetDate(start);
  de_VEGE->SetDate(platform::types::EndOfTheMonth(start));
}

// An empty start date gives no warning. The earlier threshold is tested first, so a start before
// both gets only that warning, and the label hides when the text is empty.
void Tfrm_MAIN::ShowDateInfo() {
  const TDate start = de_KEZDETE->Date();
  const char* text = "";
  if (!platform::types::IsNoDate(start)) {
    if (start < platform::types::EncodeDate(2020, 7, 1))
      text = SDateInfoBefore20200701;
    else if (start < platform::types::EncodeDate(2021, 1, 1))
      text = SDateInfoBefore20210101;
  }
  lb_DATEINFO->setText(Q(text));
  lb_DATEINFO->setVisible(*text != '\0');
}

void Tfrm_MAIN::de_KEZDETEPropertiesEditValueChanged() {
  ShowDateInfo();
}

// Picks the first invoice type when none is chosen yet on entering the page.
void Tfrm_MAIN::CheckInvoiceType() {
  if (cb_SZAMLATIPUS->currentIndex() < 0) cb_SZAMLATIPUS->setCurrentIndex(0);
}

// The chosen firm id is remembered and the combo rebuilt with signals blocked, so clearing it does
// not fire the change handler for each step. Items show FIRM_DISPLAYNAME and carry FIRM_ID.
void Tfrm_MAIN::FillFirmList() {
  const std::optional<std::int64_t> chosen = SelectedFirmId();
  {
    QSignalBlocker blocker(cb_FIRM);
    cb_FIRM->clear();
    if (dm_MAIN && dm_MAIN->tbl_FIRMS.Active()) {
      const TDataSet& firms = dm_MAIN->tbl_FIRMS;
      const int id = firms.FieldByName("FIRM_ID").Index();
      const int name = firms.FieldByName("FIRM_DISPLAYNAME").Index();
      for (int row = 0; row < firms.RecordCount(); ++row)
        cb_FIRM->addItem(Q(firms.RowValue(row, name).AsText()),
                         QVariant::fromValue<qlonglong>(firms.RowValue(row, id).AsInteger()));
    }
    // The same id is selected again; if it is gone, findData gives -1 and nothing is selected.
    cb_FIRM->setCurrentIndex(chosen ? cb_FIRM->findData(QVariant::fromValue<qlonglong>(*chosen)) : -1);
  }
  // The handler runs only when the selection really changed, e.g. after the chosen firm was
  // deleted.
  if (SelectedFirmId() != chosen) cb_FIRMPropertiesEditValueChanged();
}

std::optional<std::int64_t> Tfrm_MAIN::SelectedFirmId() const {
  const int index = cb_FIRM->currentIndex();
  if (index < 0) return std::nullopt;
  return cb_FIRM->itemData(index).toLongLong();
}

// An unknown or absent id leaves no selection. Signals are not blocked, so the change handler
// runs.
void Tfrm_MAIN::SelectFirm(std::optional<std::int64_t> AFirmId) {
  cb_FIRM->setCurrentIndex(AFirmId ? cb_FIRM->findData(QVariant::fromValue<qlonglong>(*AFirmId)) : -1);
}

// Moves tbl_FIRMS's current row to the chosen firm, which callers then read or edit. When the row
// is not among the loaded ones, the table is refreshed once and searched again. Returns false with
// no selection or no match.
bool Tfrm_MAIN::LocateSelectedFirm() {
  const std::optional<std::int64_t> id = SelectedFirmId();
  if (!id) return false;
  TDataSet& firms = dm_MAIN->tbl_FIRMS;
  if (firms.Locate("FIRM_ID", {TValue(*id)})) return true;
  firms.Refresh();
  return firms.Locate("FIRM_ID", {TValue(*id)});
}

void Tfrm_MAIN::ReadPreloadParams() {
  // The parameters are cleared first, so anything that is not read below keeps the value Clear
  // gives it.
  FPreloadParams.Clear();
  // Firm and REST login fields are read only when the chosen firm is found in the table.
  if (SelectedFirmId() && LocateSelectedFirm()) {
    const TDataSet& firm = dm_MAIN->tbl_FIRMS;
    FPreloadParams.FirmName = firm.FieldByName("FIRM_NAME").AsString();
    FPreloadParams.FirmTaxNumber = firm.FieldByName("FIRM_TAXNUMBER").AsString();
    FPreloadParams.AlanyiMentes = firm.FieldByName("FIRM_ALANYIMENTES").AsBoolean();
    TRestParams& rest = FPreloadParams.RestParams;
    rest.UserTAXNumber = firm.FieldByName("NOI_TAXNUMBER").AsString();
    rest.UserName = firm.FieldByName("NOI_USER").AsString();
    rest.UserPassword = firm.FieldByName("NOI_PASSWORD").AsString();
    rest.UserSignKey = firm.FieldByName("NOI_SIGNKEY").AsString();
    rest.UserExchangeKey = firm.FieldByName("NOI_EXCHANGEKEY").AsString();
  }
  if (cb_SZAMLATIPUS->currentIndex() >= 0)
    FPreloadParams.Direction = static_cast<TInvoiceDirection>(cb_SZAMLATIPUS->currentIndex());
  // Dates are taken only when entered.
  if (de_KEZDETE->HasDate()) FPreloadParams.BeginDate = de_KEZDETE->Date();
  if (de_VEGE->HasDate()) FPreloadParams.EndDate = de_VEGE->Date();
}

// Edit and delete are enabled exactly while a firm is chosen.
void Tfrm_MAIN::cb_FIRMPropertiesEditValueChanged() {
  const bool chosen = SelectedFirmId().has_value();
  a_FIRM_EDIT->setEnabled(chosen);
  a_FIRM_DELETE->setEnabled(chosen);
}

// ---------------------------------------------------------------------------------------------------
// Firm actions

bool Tfrm_MAIN::ExecuteFirmDialog() {
  // The dialog works on the table's current row.
  return Tfrm_CEGMOD::Execute(&dm_MAIN->tbl_FIRMS);
}

// Appends a row, and flags it as the main firm for the user's own firm. After a save, the new
// row's FIRM_ID is selected in the combo; if the combo does not hold it yet, nothing is selected.
bool Tfrm_MAIN::InsertFirm(bool AMainFirm) {
  TDataSet& firms = dm_MAIN->tbl_FIRMS;
  firms.Append();
  if (AMainFirm) firms.FieldByName("FIRM_MAIN").SetAsBoolean(true);
  const bool saved = RunFirmDialog();
  if (saved) SelectFirm(firms.FieldByName("FIRM_ID").AsInteger());
  return saved;
}

// The table is back in browse state whether the dialog saves, is closed, or throws; an exception
// is rethrown after the cancel.
bool Tfrm_MAIN::RunFirmDialog() {
  TDataSet& firms = dm_MAIN->tbl_FIRMS;
  bool saved = false;
  try {
    saved = ExecuteFirmDialog();
  } catch (...) {
    if (firms.State() != TDataSetState::dsBrowse) firms.Cancel();
    throw;
  }
  // A row left in edit by a closed dialog would block every later change of the table.
  if (firms.State() != TDataSetState::dsBrowse) firms.Cancel();
  return saved;
}

void Tfrm_MAIN::CreateOwnFirm() {
  // Marked as the main firm, which oe_FIRM_DELETE then refuses to delete.
  InsertFirm(true);
  if (FirmCount() == 0) ShowInformation(SNoOwnFirm);
}

void Tfrm_MAIN::oe_FIRM_INSERT() {
  InsertFirm(false);
}

void Tfrm_MAIN::oe_FIRM_EDIT() {
  // The row is located and put into edit before the dialog opens on it.
  if (!LocateSelectedFirm()) return;
  dm_MAIN->tbl_FIRMS.Edit();
  RunFirmDialog();
}

// The main firm cannot be deleted. After confirmation, the named SQL runs in the write
// transaction, which is rolled back and the exception rethrown on failure. The refresh after
// commit makes the observer rebuild the combo.
void Tfrm_MAIN::oe_FIRM_DELETE() {
  if (!LocateSelectedFirm()) return;
  TDataSet& firms = dm_MAIN->tbl_FIRMS;
  if (firms.FieldByName("FIRM_MAIN").AsBoolean()) {
    ShowInformation("Az elsődleges céget nem lehet törölni!");
    return;
  }
  if (ShowMessageDialog("Valóban törölni akarja a céget?", mtConfirmation, {mbYes, mbNo}) != mrYes) return;
  // The id is read before the transaction, while the located row is still current.
  const std::int64_t id = firms.FieldByName("FIRM_ID").AsInteger();
  TqevTransaction& transaction = dm_MAIN->tr_WRITE;
  transaction.StartTransaction();
  try {
    dm_MAIN->gs_MAIN.ExecSQL("Firm\\Delete", {"FIRM_ID"}, {id}, &transaction);
    transaction.Commit();
  } catch (...) {
    transaction.Rollback();
    throw;
  }
  firms.Refresh();
}

void Tfrm_MAIN::oe_FIRM_REFRESH() {
  // The refresh resets the table, so the observer rebuilds the firm combo.
  dm_MAIN->tbl_FIRMS.Refresh();
}

// ---------------------------------------------------------------------------------------------------
// Preview grid and the selected invoices

void Tfrm_MAIN::col_PL_NETTOGetDisplayText(int AColumn, const QModelIndex& ARecord, QString& AText) {
  (void)AColumn;
  // If the amount or the currency is null, the model's text stays; otherwise the amount is
  // formatted with the currency code from the hidden DEVIZANEM column.
  if (TcxGridValueHelper::Isnull(ARecord, col_PL_NETTO) ||
      TcxGridValueHelper::Isnull(ARecord, col_PL_DEVIZANEM))
    return;
  const QVariant netto = TcxGridValueHelper::Value(ARecord, col_PL_NETTO);
  const QVariant currency = TcxGridValueHelper::Value(ARecord, col_PL_DEVIZANEM);
  AText = Q(FormatInvoiceAmount(Currency::FromDouble(netto.toDouble()), currency.toString().toStdString()));
}

// Null when the selection helper fails. Otherwise there is one invoice per selected row, added to
// the list before it is filled, and an empty selection gives an empty list. The partner's tax
// number goes to the supplier for inbound invoices and to the customer for any other direction
// taken from the parameters.
std::unique_ptr<TImportInvoiceList> Tfrm_MAIN::CreateSelectedInvoices() {
  std::vector<TSelectedInvoiceRecord> selected;
  if (!TqevTableViewSelectionHelper::GetSelectedValues(tv_PRELOAD, "", selected)) return nullptr;
  auto invoices = std::make_unique<TImportInvoiceList>();
  for (const TSelectedInvoiceRecord& record : selected) {
    auto* invoice = new TImportInvoice();
    invoices->Add(invoice);
    invoice->SetInvoiceNumber(record.SZAMLASZAM);
    invoice->SetBatchIndex(record.BATCHINDEX);
    invoice->SetDirection(FPreloadParams.Direction);
    invoice->SetInsDate(record.INSDATE);
    TImportInvoicePartner* partner =
        FPreloadParams.Direction == idInBound ? invoice->Supplier() : invoice->Customer();
    partner->SetTaxNumber(record.PADOSZAM);
  }
  return invoices;
}

// Replaces FInvoices with the invoices read from the file; exceptions reach OpenInvoiceFile.
void Tfrm_MAIN::LoadInvoiceFile(const std::string& AFileName) {
  FInvoices = ReadInvoiceFile(AFileName);
}
