#include "tly.startup.h"
#include "common.masks.h"

#include <QTimer>

#include "app.application.h"
#include "app.invoicetasks.h"
#include "dmmain.h"
#include "frmmain.h"
#include "platform.crash.h"
#include "platform.rtl.folders.h"
#include "platform.ui.mainthread.h"
#include "qev.core.dialogs.h"
#include "qevvcl.application.h"
#include "qevvcl.devexpress.gridhelpers.h"
#include "qevvcl.dialogs.h"

#include "common.appconfig.h"
#include "common.dbconfig.h"
#include "common.feladas.h"
#include "common.masks.h"
#include "common.types.h"
#include "converter.armada.h"
#include "converter.corvell.h"
#include "converter.frames.h"
#include "converter.hessyn.h"
#include "converter.kulcssoft.h"
#include "converter.nagymachinator.h"
#include "converter.niara.h"
#include "converter.novitax.h"
#include "converter.quibill.h"
#include "converter.rlb.h"
#include "converter.tensoft.frame.h"
#include "converter.tensoft.h"
#include "noi.core.params.h"
#include "noi.core.utils.h"
#include "noi.reader.h"
#include "noi.reader.invoice.h"
#include "noi.reader.invoicedata.h"
#include "platform.xml.h"
#include "qev.core.rtti.h"
#include "qev.core.valueconverters.h"
#include "qev.core.variants.h"
#include "qev.database.fields.h"
#include "qev.serialization.base.h"
#include "qevvcl.dialogs.h"
#include "qevvcl.hungarian.h"
#include "qevvcl.taskdialog.h"

#ifndef TLY_DEVELOPER_CONTACT
#error "TLY_DEVELOPER_CONTACT is a setting of the build"
#endif

void InitializeModules() {
  platform::xml::InitParser();
  // The online invoice client: its endpoints and number format.
  InitializeNOICoreParams();
  InitializeNOICoreUtils();
  // The framework core: the type registry, the variants, the value converters, the serializer's settings.
  RegisterQevCoreRttiTypes();
  InitializeQevCoreVariants();
  TValueConverterFactory::Initialize();
  InitializeSerializationBase();
  // The configuration objects; the application settings are read from their file.
  RegisterAppConfigTypes();
  RegisterFeladasConfigTypes();
  RegisterCommonTypes();
  InitializeAppConfig();
  InitializeDBConfig();
  InitializeFeladasConfig();
  // The database layer's trimmed string fields as the default string fields.
  RegisterFieldClasses();
  // The output formats under their codes.
  RegisterArmadaConverter();
  RegisterQuibillConverter();
  RegisterKulcsSoftConverters();
  RegisterCorvellConverter();
  RegisterNagyMachinatorConverter();
  RegisterNovitaxConverter();
  RegisterRLBConverters();
  // The invoice readers of data versions 1, 2 and 3, and the invoice list that the invoice file of the
  // command line and the debug dump are read and written as.
  RegisterReaderInvoiceTypes();
  InitializeNOIInvoiceReaders();
  // The Hungarian texts of the message dialogs, the data set's messages and the toolkit.
  HookDialogResourceStrings();
  HookDataResourceStrings();
  HungarianWizardTexts();
  HungarianEditorTexts();
  HungarianGridTexts();
  RegisterTaskDialogContents();
  RegisterNiaraConverter();
  RegisterTenSoftConverter();
  RegisterHessynConverter();
}

void FinalizeModules() {
  FreeEditValidator();
  UnregisterTaskDialogContents();
  TCustomConverter::ClearWriters();
  FinalizeNOIReader();
  FinalizeFeladasConfig();
  FinalizeDBConfig();
  FinalizeAppConfig();
  FinalizeSerializationBase();
  TValueConverterFactory::Finalize();
  FinalizeNOICoreParams();
}

void SetSoftwareIdentity() {
  TNOIParams& params = NOIParams();
  params.SetSoftwareID("FELLORANDOK-000001");
  params.SetSoftwareName("Fellora");
  params.SetSoftwareDevName("Corvell IT");
  params.SetSoftwareDevContact(TLY_DEVELOPER_CONTACT);
}

std::unique_ptr<Tdm_MAIN> CreateDataModule() {
  try {
    return std::make_unique<Tdm_MAIN>();
  } catch (const std::exception&) {
    TqevApplication::Terminate(1, ReportException(std::current_exception(), "Tdm_MAIN"));
  }
}

int RunTly(int argc, char** argv, std::function<void()> AAfterFirstShow) {
  platform::crash::Install(platform::rtl::CommonAppDataFolder() + "/TLY/crash", "tly");
  InitializeModules();

  TTlyApplication application(argc, argv);
  InstallMessageDialogService();
  // The tasks' begin and end steps and their progress texts run through it.
  platform::ui::InstallMainThreadQueue();
  InitializeGridHelpers();
  InstallQtHungarianTranslation();
  // The settings panels of the output formats, made by converter code.
  RegisterConverterSettingFrames();
  RegisterTenSoftConverterSettingFrame();
  SetSoftwareIdentity();

  std::unique_ptr<Tdm_MAIN> dataModule = CreateDataModule();

  int exitCode = 0;
  {
    Tfrm_MAIN mainWindow;
    frm_MAIN = &mainWindow;
    mainWindow.show();
    if (AAfterFirstShow) QTimer::singleShot(0, &mainWindow, AAfterFirstShow);
    exitCode = application.exec();
    frm_MAIN = nullptr;
  }
  dataModule.reset();
  FinalizeGridHelpers();
  try {
    FinalizeModules();
  } catch (const std::exception&) {
    ShowMessageOfType(ReportException(std::current_exception(), "shutdown"), mtError);
    exitCode = exitCode == 0 ? 1 : exitCode;
  }
  return exitCode;
}
