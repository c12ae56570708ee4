// The main window's digest and download tasks.
#include "frmmain.h"

void Tfrm_MAIN::DoPreLoad() {}

void Tfrm_MAIN::DoImport() {}

int Tfrm_MAIN::GetImportTaskCount() {
  return 1;
}

std::string Tfrm_MAIN::GetDebugFileName(const std::string& AName, const std::string& AExtension) {
  return AExtension.empty() ? AName : AName + "." + AExtension;
}

std::string Tfrm_MAIN::GetInvoiceDataVersion(const TXMLNode& ARootElement) {
  (void)ARootElement;
  return "3.0";
}
