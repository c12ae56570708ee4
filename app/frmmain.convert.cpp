// The main window's conversion, errors and finish pages, system actions and update hand-off.
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QStandardItemModel>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app.invoicetasks.h"
#include "app.uniqueerror.h"
#include "app.updater.h"
#include "app.updatesettings.h"
#include "common.appconfig.h"
#include "common.feladas.h"
#include "converter.frames.h"
#include "converter.tensoft.params.h"
#include "dmmain.h"
#include "frmkontir.h"
#include "frmmain.h"
#include "frmszamlatukormod.h"
#include "frmversionhistory.h"
#include "noi.core.params.h"
#include "platform.rtl.folders.h"
#include "platform.rtl.shell.h"
#include "platform.text.format.h"
#include "platform.types.datetimeformat.h"
#include "qev.core.dialogs.h"
#include "qevvcl.application.h"
#include "qevvcl.devexpress.gridexport.h"
#include "qevvcl.devexpress.layout.h"
#include "qevvcl.filedialogs.h"

namespace {

constexpr const char* SNoConverterChosen = "Nem választott kimeneti formátumot!";
constexpr const char* SOverwriteFile = "A fájl \"%s\" létezik!\r\nFelülírjam?";
constexpr const char* SKontirCancelled = "A folyamatot a felhasználó megszakította";
constexpr const char* SConvertCancelled = "A folyamatot a felhasználó megszakította!";
constexpr const char* SConvertSucceeded = "Az adatok lekérdezése és konvertálása sikeresen megtörtént!";
constexpr const char* SExportErrorList = "Exportálja a hiba listát fájlba?";
constexpr const char* SDebugOnHint = "Hibakövetési mód kikapcsolása";
constexpr const char* SDebugOffHint = "Hibakövetési mód bekapcsolása";
constexpr const char* SDebugFolderTitle = "Könyvtár választás a hibakereső állományok létrehozásához";

QString Q(const std::string& AText) {
  return QString::fromStdString(AText);
}

// The Ten-Soft converter keeps its own output folder.
bool IsTenSoftParams(const TCustomConverterParams& AParams) {
  // A dynamic_cast test: true for TTensoftConverterParams and any class derived from it.
  return dynamic_cast<const TTensoftConverterParams*>(&AParams) != nullptr;
}

std::string IsoDate(double ADate) {
  return platform::types::FormatDateTime("yyyy-mm-dd", ADate);
}

// Clicks on the welcome page's link labels.
class TLinkClickFilter : public QObject {
public:
  // The filter's parent is the label it watches (see ConnectWelcomeLinks), so Qt deletes it
  // together with the label.
  TLinkClickFilter(QObject* AParent, std::function<void()> AClick)
      : QObject(AParent), FClick(std::move(AClick)) {}

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    // Any mouse button's release counts as a click; returning true consumes the event so the label
    // does not handle it as well.
    if (AEvent->type() == QEvent::MouseButtonRelease) {
      FClick();
      return true;
    }
    return QObject::eventFilter(AWatched, AEvent);
  }

private:
  std::function<void()> FClick;
};

std::string DefaultOutputFileName(const std::string& AConverterCode, const TWriterInfoRecord& AWriterInfo,
                                  const TCustomConverterParams& AParams) {
  // Writers that only pick a folder take FileNameOrExtension as the whole name.
  if (AWriterInfo.OnlyDirSelect) return AWriterInfo.FileNameOrExtension;
  // Converter code, tax number, V for outbound or S otherwise, then both ISO dates; code X, tax
  // 123, inbound gives "X_123S_<begin>_<end>.<ext>".
  return AConverterCode + "_" + AParams.FirmTaxNumber() + (AParams.Direction() == idOutbound ? "V" : "S") +
         "_" + IsoDate(AParams.BeginDate()) + "_" + IsoDate(AParams.EndDate()) + "." +
         AWriterInfo.FileNameOrExtension;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Caption and converter list

void Tfrm_MAIN::SetFormCaption() {
  // Without AppConfig the caption carries an empty version.
  std::string caption = platform::text::Format("Tallyra - %s", {AppConfig ? AppConfig->AppVersion : ""});
  if (NOIParams().IsTestServer()) caption += " (NAV teszt szerver)";
  setWindowTitle(Q(caption));
}

void Tfrm_MAIN::FillConverterList() {
  // Filling chooses no converter by itself: the conversion settings page makes the panel on entry.
  const QSignalBlocker blocker(cb_SOFTWARES);
  cb_SOFTWARES->clear();
  for (const TWriterNamePair& writer : TCustomConverter::GetWriterNamesAndValues())
    cb_SOFTWARES->addItem(Q(writer.Caption), Q(writer.Name));
  // The first writer is selected whenever the list is not empty.
  if (cb_SOFTWARES->count() > 0) cb_SOFTWARES->setCurrentIndex(0);
}

std::string Tfrm_MAIN::GetSelectedConverterCode() {
  // Index -1 (nothing selected) yields the empty code.
  if (cb_SOFTWARES->currentIndex() < 0) return {};
  return cb_SOFTWARES->currentData().toString().toStdString();
}

bool Tfrm_MAIN::GetWriterInfo(TWriterInfoRecord& AWriterInfo) {
  const std::string code = GetSelectedConverterCode();
  // An empty code short-circuits, so the converter registry is not asked.
  return !code.empty() && TCustomConverter::GetWriterInfo(code, AWriterInfo);
}

void Tfrm_MAIN::cb_SOFTWARESPropertiesEditValueChanged() {
  // Settings come first: the default name is built from FConverterSettings.
  CreateConverterSettings();
  SetDefaultOutputFileName();
}

// ---------------------------------------------------------------------------------------------------
// Conversion settings

void Tfrm_MAIN::CreateConverterSettings() {
  // The old frame and parameters go before any check, so a writer without a frame or parameter
  // class leaves none behind and CanEnterConvertPage then reports that no converter was chosen.
  delete FConverterSettingsFrame;
  FConverterSettingsFrame = nullptr;
  FConverterSettings.reset();
  TWriterInfoRecord info;
  if (!GetWriterInfo(info) || info.ConverterSettingFrameClass.empty() || !info.ConverterParametersClass)
    return;
  FConverterSettings = info.ConverterParametersClass(FPreloadParams.FirmName, FPreloadParams.FirmTaxNumber,
                                                     FPreloadParams.AlanyiMentes, FPreloadParams.Direction,
                                                     FPreloadParams.BeginDate, FPreloadParams.EndDate);
  // Folder-only writers keep a path, not a file name.
  if (info.OnlyDirSelect) FConverterSettings->SetFileNameOrPathMode(npmPath);
  FConverterSettingsFrame =
      CreateConverterSettingFrame(GetSelectedConverterCode(), this, FConverterSettings.get());
  if (!FConverterSettingsFrame) return;
  FConverterSettingsFrame->setParent(ly_CONVERTERSETTINGS);
  ly_CONVERTERSETTINGS->layout()->addWidget(FConverterSettingsFrame);
  FConverterSettingsFrame->gr_CONVERTERPARAMS->SetCaption(Q(info.Caption + " beállítások"));
  FConverterSettingsFrame->show();
}

void Tfrm_MAIN::SetDefaultOutputFileName() {
  TWriterInfoRecord info;
  // Does nothing until CreateConverterSettings has made parameters.
  if (!GetWriterInfo(info) || !FConverterSettings) return;
  const std::string name = DefaultOutputFileName(GetSelectedConverterCode(), info, *FConverterSettings);
  if (!FConverterSettingsFrame || !AppConfig) return;
  // Ten-Soft gets its own stored folder, folder-only writers the common folder, and all others the
  // common folder plus the generated file name.
  if (IsTenSoftParams(*FConverterSettings))
    FConverterSettingsFrame->SetFileNameOrPath(AppConfig->TenSoftOutPath());
  else if (info.OnlyDirSelect)
    FConverterSettingsFrame->SetFileNameOrPath(AppConfig->CommonOutputPath());
  else
    FConverterSettingsFrame->SetFileNameOrPath(
        platform::rtl::IncludeTrailingPathDelimiter(AppConfig->CommonOutputPath()) + name);
}

void Tfrm_MAIN::DoKontir() {
  // Both configurations are needed; otherwise the working one is left as it is.
  if (WorkFeladasConfig && DefaultFeladasConfig) {
    WorkFeladasConfig->Assign(*DefaultFeladasConfig);
    // The firm's own accounts over the defaults; a firm without them keeps the defaults.
    if (LocateSelectedFirm()) WorkFeladasConfig->Load();
  }
  CreateConverterSettings();
  SetDefaultOutputFileName();
  // A false return from the assignment dialog ends on the finish page with the cancel text.
  if (!ExecuteKontir()) ShowFinish(SKontirCancelled);
}

bool Tfrm_MAIN::ExecuteKontir() {
  return Tfrm_KONTIR::Execute(FInvoices.get(), FPreloadParams.AlanyiMentes);
}

bool Tfrm_MAIN::CanEnterConvertPage() {
  std::string message;
  // With no code or no settings the message is set here; otherwise IsParametersValid fills it,
  // empty meaning valid.
  if (GetSelectedConverterCode().empty() || !FConverterSettings)
    message = SNoConverterChosen;
  else
    FConverterSettings->IsParametersValid(message);
  if (!message.empty()) {
    ShowInformation(message);
    return false;
  }
  // Path mode and a missing file go on at once; only an existing file in file-name mode asks for
  // overwrite.
  if (FConverterSettings->FileNameOrPathMode() == npmPath || !FConverterSettings->FileNameOrPathExists())
    return true;
  return ShowMessageDialog(platform::text::Format(SOverwriteFile, {FConverterSettings->FileNameOrPath()}),
                           mtConfirmation, {mbYes, mbNo}) == mrYes;
}

// ---------------------------------------------------------------------------------------------------
// The conversion task

void Tfrm_MAIN::DoConvert() {
  TWriterInfoRecord info;
  GetWriterInfo(info);
  wcp_CONVERT->SetTitle(Q(platform::text::Format("SZÁMLÁK KONVERTÁLÁSA - %s", {info.Caption})));
  const std::string code = GetSelectedConverterCode();
  // The indicator's area is the page inset by 100 pixels at top and bottom.
  const QRect bounds = wcp_CONVERT->rect().adjusted(0, 100, 0, -100);
  FConvertTask = CreateActivityIndicatorTaskManager(1, wcp_CONVERT, bounds, isCircularDots, 2);
  // The errors are cleared at the task's start so ConvertEnd reports only this run's failures.
  FConvertTask->OnBegin([this](std::shared_ptr<IqevActivityIndicatorTaskManager>) { FPreloadErrors.clear(); })
      ->OnEnd(
          [this](std::shared_ptr<IqevActivityIndicatorTaskManager> AManager,
                 const platform::rtl::EAggregateException* AException) { ConvertEnd(*AManager, AException); })
      ->Start([this, code](std::shared_ptr<IqevActivityIndicatorTaskManager> AManager,
                           std::shared_ptr<platform::threading::Task>, int) {
        std::unique_ptr<TCustomConverter> writer =
            TCustomConverter::CreateWrite(code, FConverterSettings.get(), nullptr);
        // Throwing ends the task excepted, so ConvertEnd lists this message on the error page.
        if (!writer) throw platform::rtl::EArgumentException("Unknown converter: " + code);
        // The destructor runs both on a normal return and when Write throws, so warnings gathered
        // up to a failure still reach FWarnings under FResultLock.
        struct KeepWarnings {
          Tfrm_MAIN* Form;
          TCustomConverter* Writer;
          ~KeepWarnings() {
            std::lock_guard lock(Form->FResultLock);
            TNOIValidation::Add(Writer->Warnings(), Form->FWarnings);
          }
        } keep{this, writer.get()};
        writer->SetImportParams(FPreloadParams);
        // The writer's progress texts are shown on the activity indicator.
        writer->Write(FInvoices.get(), [AManager](const std::string& AText) { AManager->ShowInfo(AText); });
      });
}

void Tfrm_MAIN::ConvertEnd(IqevActivityIndicatorTaskManager& AManager,
                           const platform::rtl::EAggregateException* AException) {
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The folder of this run is the next proposal, whatever the outcome.
  if (FConverterSettings && AppConfig) {
    const std::string target = FConverterSettings->FileNameOrPath();
    // Ten-Soft keeps the full target, file-name mode its parent folder, path mode the target
    // itself.
    if (IsTenSoftParams(*FConverterSettings))
      AppConfig->SetTenSoftOutPath(target);
    else if (FConverterSettings->FileNameOrPathMode() == npmFileName)
      AppConfig->SetCommonOutputPath(std::filesystem::path(target).parent_path().string());
    else
      AppConfig->SetCommonOutputPath(target);
  }
  const TqevTaskStatus status = AManager.Status();
  if (status == tsExcepted) {
    if (AException)
      for (const std::exception_ptr& error : AException->InnerExceptions()) {
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          AddAppException(platform::rtl::ExceptionClassName(e), e.what(), FPreloadErrors);
        }
      }
    ShowErrors(FPreloadErrors);
  } else if (status == tsCancelled) {
    ShowFinish(SConvertCancelled);
  } else if (FWarnings.empty()) {
    ShowFinish(SConvertSucceeded);
  } else {
    ShowWarnings(FWarnings);
  }
  // The manager is released only after the outcome page is shown.
  FConvertTask.reset();
}

// ---------------------------------------------------------------------------------------------------
// Errors and finish pages

void Tfrm_MAIN::FillErrorGrid(const TValidationRecords& ARecords) {
  // Clears the old rows first; each record gives one row of result code, error code and message.
  md_ERRORS->setRowCount(0);
  for (const TValidationRecord& record : ARecords) {
    QList<QStandardItem*> row;
    row << new QStandardItem(Q(VarToStr(record.ResultCode)))
        << new QStandardItem(Q(VarToStr(record.ErrorCode))) << new QStandardItem(Q(record.Message));
    md_ERRORS->appendRow(row);
  }
}

void Tfrm_MAIN::ShowErrors(const TValidationRecords& AErrors) {
  FillErrorGrid(AErrors);
  wcp_ERRORS->SetTitle(Q("HIBA"));
  wcp_ERRORS->SetDescription(Q("A számlák lekérdezése során az alábbi problémák jelentkeztek"));
  wc_MAIN->SetActivePage(wcp_ERRORS);
}

void Tfrm_MAIN::ShowWarnings(const TValidationRecords& AWarnings) {
  FillErrorGrid(AWarnings);
  wcp_ERRORS->SetTitle(Q("BEFEJEZÉS"));
  wcp_ERRORS->SetDescription(
      Q("A számlák konvertálása befejeződött. A lekérdezése során az alábbi problémák jelentkeztek"));
  wc_MAIN->SetActivePage(wcp_ERRORS);
}

void Tfrm_MAIN::ShowFinish(const std::string& AText) {
  // An empty text shows the success message.
  lb_FINISH->setText(Q(AText.empty() ? std::string(SConvertSucceeded) : AText));
  wc_MAIN->SetActivePage(wcp_FINISH);
}

void Tfrm_MAIN::FormCloseQuery(bool& ACanClose) {
  ACanClose = true;
  // Asks only while the errors page is active and lists at least one row.
  if (GetActivePage() != wcp_ERRORS || md_ERRORS->rowCount() == 0) return;
  if (ShowMessageDialog(SExportErrorList, mtConfirmation, {mbYes, mbNo}) != mrYes) return;
  try {
    ExportGridToFile(tv_ERRORS, 1, true, "tlyhibalista.xls");
  } catch (const std::exception& e) {
    // The window closes all the same; the user learns why the list was not saved.
    ShowMessageOfType(e.what(), mtError);
  }
}

// ---------------------------------------------------------------------------------------------------
// Errors the window shows itself

void Tfrm_MAIN::eh_MAINException(std::exception& E, bool& AHandled) {
  // Handled when the class is a plain error class or the unique-error translation accepts it;
  // anything else is left for default handling.
  AHandled = IsPlainErrorClass(platform::rtl::ExceptionClassName(E)) || TranslateUniqueError(E);
  if (AHandled) ShowMessageOfType(E.what(), mtError);
}

bool Tfrm_MAIN::TranslateUniqueError(std::exception& E) {
  return ::TranslateUniqueError(E);
}

std::string Tfrm_MAIN::GetConstraintMessage(const std::string& AConstraintName) {
  return ::GetConstraintMessage(AConstraintName);
}

// ---------------------------------------------------------------------------------------------------
// System actions and welcome links

void Tfrm_MAIN::oe_SYS_DEBUG() {
  const bool on = a_SYS_DEBUG->isChecked();
  if (AppConfig) AppConfig->SetDebug(on);
  // Image 7 marks the mode on, image 6 off.
  a_SYS_DEBUG->setIcon(ImageListIcon(on ? 7 : 6));
  a_SYS_DEBUG->setToolTip(Q(on ? SDebugOnHint : SDebugOffHint));
  // A folder is asked only when switching on; a cancelled dialog keeps the earlier path.
  if (!on || !AppConfig) return;
  std::string folder = AppConfig->DebugPath();
  if (SelectFolder(folder, SDebugFolderTitle))
    AppConfig->SetDebugPath(platform::rtl::IncludeTrailingPathDelimiter(folder));
}

void Tfrm_MAIN::oe_SYS_PDFMANUL() {
  // The file name is appended straight to AppDir, which ends in a delimiter, as the update
  // hand-off strips it.
  platform::rtl::ShellOpen(AppConfig->AppDir() + "tly.pdf");
}

void Tfrm_MAIN::oe_SYS_SZAMLATUKOR() {
  if (!dm_MAIN) return;
  // The table is put into edit mode before the dialog gets it.
  dm_MAIN->tbl_VRS.Edit();
  Tfrm_SZAMLATUKORMOD::Execute(&dm_MAIN->tbl_VRS);
}

void Tfrm_MAIN::oe_SYS_VERSIONHISTORY() {
  Tfrm_VERSIONHISTORY::Execute(false);
}

void Tfrm_MAIN::oc_GOTOWEBSITE() {
  platform::rtl::ShellOpen(TLY_MAKER_WEBSITE);
}

void Tfrm_MAIN::oc_CORVELLEMAIL() {
  SendMail(TLY_SUPPORT_EMAIL);
}

void Tfrm_MAIN::SendMail(const std::string& AAddress) {
  platform::rtl::ShellOpen("mailto:" + AAddress);
}

void Tfrm_MAIN::ConnectWelcomeLinks() {
  for (QLabel* link : {img_LOGO, lb_MAKERNAME, lb_MAKERADDRESS})
    link->installEventFilter(new TLinkClickFilter(link, [this] { oc_GOTOWEBSITE(); }));
  lb_MAKEREMAIL->installEventFilter(new TLinkClickFilter(lb_MAKEREMAIL, [this] { oc_CORVELLEMAIL(); }));
}

// ---------------------------------------------------------------------------------------------------
// After the first show: the version history and the update check

void Tfrm_MAIN::WMAfterShow() {
  if (!AppConfig) return;
  // The history opens unless it was turned off for this version.
  if (dm_MAIN && !dm_MAIN->IsAppVersionHistoryDisabled(AppConfig->AppVersion))
    Tfrm_VERSIONHISTORY::Execute(true);
  // Without an update server of the installation there is nothing to ask.
  if (!wu_MAIN.UpdateServer().empty()) wu_MAIN.CheckNewVersion(AppConfig->AppVersion);
}

void Tfrm_MAIN::ConfigureWebUpdate() {
  if (!AppConfig) return;
  ::ConfigureWebUpdate(wu_MAIN, LoadUpdateServerSettings(AppConfig->AppDataDir + UpdateSettingsFileName),
                       AppConfig->AppDataDir);
}

void Tfrm_MAIN::wu_MAINEndCheckVersion(bool AExists, const std::string& AWebFilePath,
                                       const std::string& ADescription) {
  if (!AppConfig) return;
  // The program restarts only when OfferUpdate returns true.
  if (OfferUpdate(wu_MAIN, AExists, AWebFilePath, ADescription, AppConfig->AppDataDir,
                  platform::rtl::ExcludeTrailingPathDelimiter(AppConfig->AppDir())))
    RestartProgram();
}

void Tfrm_MAIN::RestartProgram() {
  TqevApplication::Restart();
}
