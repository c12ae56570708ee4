#pragma once
// The main window: a wizard of eight pages from the query parameters through the preview and the
// download of the invoices to their conversion. One class in three files: frmmain.cpp builds the window
// and runs its page flow, frmmain.download.cpp the digest and download tasks, frmmain.convert.cpp the
// conversion, the errors and finish pages and the system actions.
#include <QIcon>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common.types.h"
#include "converter.h"
#include "noi.core.validation.h"
#include "noi.core.xml.h"
#include "platform.sqlite.dataset.h"
#include "platform.ui.datasetmodel.h"
#include "qev.components.webupdate2.h"
#include "qevvcl.devexpress.gridhelpers.h"
#include "qevvcl.devexpress.task.h"
#include "qevvcl.devexpress.wizard.h"

class QAction;
class QComboBox;
class QLabel;
class QModelIndex;
class QPushButton;
class QStandardItemModel;
class QToolButton;
class TNOIAbstractRestClient;
class Tframe_BASECONVERTERSETTINGS;
class TqevDateEdit;
class TqevLayout;

class Tfrm_MAIN : public QWidget {
public:
  // Builds every control, then runs FormCreate on the process's command line.
  explicit Tfrm_MAIN(QWidget* AParent = nullptr);
  ~Tfrm_MAIN() override;

  // The wizard and its pages.
  TqevWizardControl* wc_MAIN;
  TqevWizardControlPage* wcp_WELCOME;
  TqevWizardControlPage* wcp_PRELOADSET;
  TqevWizardControlPage* wcp_PRELOAD;
  TqevWizardControlPage* wcp_IMPORT;
  TqevWizardControlPage* wcp_CONVERTSET;
  TqevWizardControlPage* wcp_CONVERT;
  TqevWizardControlPage* wcp_ERRORS;
  TqevWizardControlPage* wcp_FINISH;

  // Welcome page.
  QLabel* lb_WELCOME;
  QPushButton* btn_SZAMLATUKOR;
  QWidget* ly_WELCOMEBOTTOM;
  QLabel* img_LOGO;
  QLabel* lb_SUPPORTEDBY;
  QLabel* lb_MAKERNAME;
  QLabel* lb_MAKERADDRESS;
  QLabel* lb_MAKEREMAIL;

  // Query parameters page.
  TqevDateEdit* de_KEZDETE;
  TqevDateEdit* de_VEGE;
  QComboBox* cb_FIRM;
  QComboBox* cb_SZAMLATIPUS;
  QComboBox* cb_DATETYPE;
  QLabel* lb_DATEINFO;
  QToolButton* btn_FIRM_INSERT;
  QToolButton* btn_FIRM_EDIT;
  QToolButton* btn_FIRM_DELETE;
  QToolButton* btn_FIRM_REFRESH;

  // Preview page: the grid over the preview table; the columns are the model's columns.
  QWidget* gr_PRELOAD;
  TqevTableView* tv_PRELOAD;
  platform::ui::DataSetModel* ds_PRELOAD = nullptr;
  int col_PL_SZAMLASZAM = -1;
  int col_PL_KELTE = -1;
  int col_PL_FIZHAT = -1;
  int col_PL_TELJIDO = -1;
  int col_PL_PARTNER = -1;
  int col_PL_ADOSZAM = -1;
  int col_PL_FIZMOD = -1;
  int col_PL_NETTO = -1;
  int col_PL_DEVIZANEM = -1;
  int col_PL_INSDATE = -1;
  int col_PL_BATCHINDEX = -1;

  // Conversion settings page.
  QComboBox* cb_SOFTWARES;
  TqevLayout* ly_CONVERTERSETTINGS;

  // Errors page: an unbound grid of three columns.
  QWidget* gr_ERRORS;
  TqevTableView* tv_ERRORS;
  QStandardItemModel* md_ERRORS;
  static constexpr int col_E_RESULTCODE = 0;
  static constexpr int col_E_ERRORCODE = 1;
  static constexpr int col_E_MESSAGE = 2;

  // Finish page.
  QLabel* lb_FINISH;

  // Firm actions (cat_FIRM) and system actions (cat_SYSTEM) with their buttons.
  QAction* a_FIRM_INSERT;
  QAction* a_FIRM_EDIT;
  QAction* a_FIRM_DELETE;
  QAction* a_FIRM_REFRESH;
  QAction* a_SYS_DEBUG;
  QAction* a_SYS_SZAMLATUKOR;
  QAction* a_SYS_PDFMANUAL;
  QAction* a_SYS_VERSIONHISTORY;
  QToolButton* btn_DEBUG;
  QToolButton* btn_PDFMANUAL;
  QToolButton* btn_VERSIONHISTORY;

  // The update check.
  TqevWEBUpdate2 wu_MAIN;

  // The images of the window's image list by index (the actions' image indexes); null for an unknown one.
  static QIcon ImageListIcon(int AIndex);

  // Event handlers.
  void FormCreate();
  void FormDestroy();
  void FormShow();
  void FormCloseQuery(bool& ACanClose);
  void wc_MAINButtonClick(int AKind, bool& AHandled);
  void wc_MAINPageChanging(TqevWizardControlPage* ANewPage, bool& AAllow);
  void wc_MAINPageChanged();
  void cb_FIRMPropertiesEditValueChanged();
  void de_KEZDETEPropertiesEditValueChanged();
  void col_PL_NETTOGetDisplayText(int AColumn, const QModelIndex& ARecord, QString& AText);
  void cb_SOFTWARESPropertiesEditValueChanged();
  void oe_FIRM_INSERT();
  void oe_FIRM_EDIT();
  void oe_FIRM_DELETE();
  void oe_FIRM_REFRESH();
  void oe_SYS_DEBUG();
  void oe_SYS_PDFMANUL();
  void oe_SYS_SZAMLATUKOR();
  void oe_SYS_VERSIONHISTORY();
  void oc_GOTOWEBSITE();
  void oc_CORVELLEMAIL();
  void eh_MAINException(std::exception& E, bool& AHandled);
  void wu_MAINEndCheckVersion(bool AExists, const std::string& AWebFilePath, const std::string& ADescription);
  // The handler of the message FormShow posts: runs once the window is on screen.
  void WMAfterShow();

protected:
  // The same on the given command-line arguments (without the program name).
  Tfrm_MAIN(std::vector<std::string> ACommandLine, QWidget* AParent);

  void showEvent(QShowEvent* AEvent) override;
  void closeEvent(QCloseEvent* AEvent) override;

  // The firm dialog on the current row of tbl_FIRMS; true when it saved. Tests replace it.
  virtual bool ExecuteFirmDialog();

  // Page flow and buttons.
  TqevWizardControlPage* GetActivePage() const;
  QPushButton* GetWizardButton(int AKind) const;
  void SetWizardButtons(int AMask);
  void UpdateWizardButtons();
  bool DoWizardButtonClick(int AKind);
  void DoPageActivated();

  // Query parameters page.
  void SetDefaultPeriod();
  void ShowDateInfo();
  void CheckInvoiceType();
  bool LocateSelectedFirm();
  void ReadPreloadParams();
  // The FIRM_ID chosen in cb_FIRM, if any.
  std::optional<std::int64_t> SelectedFirmId() const;
  void SelectFirm(std::optional<std::int64_t> AFirmId);

  // Preview, selection and the invoice file.
  std::unique_ptr<TImportInvoiceList> CreateSelectedInvoices();
  // Reads the invoice file named by the command line into FInvoices; raises when it gives no invoice.
  void LoadInvoiceFile(const std::string& AFileName);

  // Digest and download tasks (frmmain.download.cpp).
  void DoPreLoad();
  void DoImport();
  int GetImportTaskCount();
  std::string GetDebugFileName(const std::string& AName, const std::string& AExtension);
  std::string GetInvoiceDataVersion(const TXMLNode& ARootElement);

  // Conversion, errors, finish (frmmain.convert.cpp).
  void SetFormCaption();
  void FillConverterList();
  std::string GetSelectedConverterCode();
  bool GetWriterInfo(TWriterInfoRecord& AWriterInfo);
  void CreateConverterSettings();
  void SetDefaultOutputFileName();
  void DoKontir();
  bool CanEnterConvertPage();
  void DoConvert();
  void ShowErrors(const TValidationRecords& AErrors);
  void ShowWarnings(const TValidationRecords& AWarnings);
  void ShowFinish(const std::string& AText);
  bool TranslateUniqueError(std::exception& E);
  std::string GetConstraintMessage(const std::string& AConstraintName);
  void SendMail(const std::string& AAddress);
  // The update component's server, path, login, manifest name and data folder (window creation).
  void ConfigureWebUpdate();
  // The account-assignment window on FInvoices; true when it was accepted. Tests replace it.
  virtual bool ExecuteKontir();
  // The program starts anew after a successful update. Tests replace it.
  virtual void RestartProgram();
  // The conversion task's end step.
  void ConvertEnd(IqevActivityIndicatorTaskManager& AManager,
                  const platform::rtl::EAggregateException* AException);
  void FillErrorGrid(const TValidationRecords& ARecords);
  void ConnectWelcomeLinks();

  // State shared by both halves of the wizard.
  TPreloadParams FPreloadParams;
  std::shared_ptr<IqevActivityIndicatorTaskManager> FPreloadTask;
  TValidationRecords FPreloadErrors;
  TValidationRecords FWarnings;
  TqevMultiSelectDefinition FPreloadMultiSelectDef;
  std::unique_ptr<TImportInvoiceList> FInvoices;
  std::shared_ptr<IqevActivityIndicatorTaskManager> FImportTask;
  std::atomic<int32_t> FImportIndex{-1};
  std::atomic<int32_t> FCurrentInvoiceCount{0};
  std::shared_ptr<IqevActivityIndicatorTaskManager> FConvertTask;
  Tframe_BASECONVERTERSETTINGS* FConverterSettingsFrame = nullptr;
  std::unique_ptr<TCustomConverterParams> FConverterSettings;
  std::vector<TNOIAbstractRestClient*> FRestClientList;
  std::mutex FResultLock;

private:
  void CreatePages();
  void CreateActions();
  void CreateWelcomePage();
  void CreatePreloadSetPage();
  void CreatePreloadPage();
  void CreateImportPage();
  void CreateConvertSetPage();
  void CreateConvertPage();
  void CreateErrorsPage();
  void CreateFinishPage();
  void CreateSystemButtons();
  void FillFirmList();
  // Finds the preview columns by field name and gives them their order, visibility and display text;
  // again whenever the preview table opens, as its columns come with it.
  void SetupPreloadColumns();
  // Appends a firm row and opens the firm dialog on it; true when it saved. The new firm is chosen.
  bool InsertFirm(bool AMainFirm);
  // The firm dialog on the row in edit; a row the dialog left in edit is cancelled.
  bool RunFirmDialog();
  // Next on the welcome page with no firm: the user's own firm first.
  void CreateOwnFirm();
  void CancelRunningTask();
  // The invoice file road of the preview page: the file's invoices, then the conversion settings.
  void OpenInvoiceFile();

  std::vector<std::string> FCommandLine;
  // Keeps cb_FIRM's items in step with the rows of tbl_FIRMS.
  std::unique_ptr<platform::sqlite::IDataSetObserver> FFirmListObserver;
};

extern Tfrm_MAIN* frm_MAIN;
