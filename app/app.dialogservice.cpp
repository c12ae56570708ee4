/*
 * A single process-wide pointer: DialogService raises EInvalidOpException until SetDialogService
 * installs one, and passing nullptr uninstalls it.
 */
#include "app.dialogservice.h"

#include "platform.rtl.exceptions.h"

namespace {
IDialogService* Installed = nullptr;
}

IDialogService& DialogService() {
  if (Installed == nullptr) throw platform::rtl::EInvalidOpException("No dialog service is installed");
  return *Installed;
}

void SetDialogService(IDialogService* AService) { Installed = AService; }
