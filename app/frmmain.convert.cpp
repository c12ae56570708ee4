// The main window's conversion, errors and finish pages, system actions and update hand-off.
#include <QCloseEvent>

#include "frmmain.h"

void Tfrm_MAIN::SetFormCaption() {
  setWindowTitle("Tallyra");
}

void Tfrm_MAIN::FillConverterList() {}

std::string Tfrm_MAIN::GetSelectedConverterCode() {
  return {};
}

bool Tfrm_MAIN::GetWriterInfo(TWriterInfoRecord& AWriterInfo) {
  (void)AWriterInfo;
  return false;
}

void Tfrm_MAIN::CreateConverterSettings() {}

void Tfrm_MAIN::SetDefaultOutputFileName() {}

void Tfrm_MAIN::cb_SOFTWARESPropertiesEditValueChanged() {}

void Tfrm_MAIN::DoKontir() {}

bool Tfrm_MAIN::CanEnterConvertPage() {
  return true;
}

void Tfrm_MAIN::DoConvert() {}

void Tfrm_MAIN::ShowErrors(const TValidationRecords& AErrors) {
  (void)AErrors;
  wc_MAIN->SetActivePage(wcp_ERRORS);
}

void Tfrm_MAIN::ShowWarnings(const TValidationRecords& AWarnings) {
  (void)AWarnings;
  wc_MAIN->SetActivePage(wcp_ERRORS);
}

void Tfrm_MAIN::ShowFinish(const std::string& AText) {
  (void)AText;
  wc_MAIN->SetActivePage(wcp_FINISH);
}

void Tfrm_MAIN::FormCloseQuery(bool& ACanClose) {
  ACanClose = true;
}

void Tfrm_MAIN::eh_MAINException(std::exception& E, bool& AHandled) {
  (void)E;
  AHandled = false;
}

bool Tfrm_MAIN::TranslateUniqueError(std::exception& E) {
  (void)E;
  return false;
}

std::string Tfrm_MAIN::GetConstraintMessage(const std::string& AConstraintName) {
  (void)AConstraintName;
  return {};
}

void Tfrm_MAIN::SendMail(const std::string& AAddress) {
  (void)AAddress;
}

void Tfrm_MAIN::oe_SYS_DEBUG() {}

void Tfrm_MAIN::oe_SYS_PDFMANUL() {}

void Tfrm_MAIN::oe_SYS_SZAMLATUKOR() {}

void Tfrm_MAIN::oe_SYS_VERSIONHISTORY() {}

void Tfrm_MAIN::oc_GOTOWEBSITE() {}

void Tfrm_MAIN::oc_CORVELLEMAIL() {}

void Tfrm_MAIN::WMAfterShow() {}

void Tfrm_MAIN::ConfigureWebUpdate() {}

void Tfrm_MAIN::wu_MAINEndCheckVersion(bool AExists, const std::string& AWebFilePath,
                                       const std::string& ADescription) {
  (void)AExists;
  (void)AWebFilePath;
  (void)ADescription;
}
