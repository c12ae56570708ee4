/*
 * Keeps one lazily created TNOIParams per process behind a mutex, plus the two endpoint texts that
 * URL chooses between. InitializeNOICoreParams must run first: before it, or after
 * FinalizeNOICoreParams, URL returns an empty string.
 */
#include "noi.core.params.h"

#include <filesystem>
#include <memory>
#include <mutex>

#include "platform.rtl.folders.h"

namespace {

std::string LiveURL;
std::string TestURL;

std::mutex ParamsLock;
std::unique_ptr<TNOIParams> Params;

const char* const TestMarkerFileName = "onlineszamla.teszt";

}  // namespace

bool TNOIParams::IsTestServer() const {
  switch (FServer) {
    case nsTest:
      return true;
    case nsLive:
      return false;
    case nsAuto:
      break;
  }
  // The error_code overload turns a filesystem failure into false, and the check runs again on
  // every call.
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(platform::rtl::ProgramFolder()) / TestMarkerFileName,
                                 ec);
}

std::string TNOIParams::URL() const {
  return IsTestServer() ? TestURL : LiveURL;
}

TNOIParams& NOIParams() {
  // Workers only read it, but creating it under the lock costs nothing and holds for any caller.
  std::lock_guard<std::mutex> guard(ParamsLock);
  if (!Params) Params = std::make_unique<TNOIParams>();
  return *Params;
}

void InitializeNOICoreParams() {
  LiveURL = "https://api.onlineszamla.nav.gov.hu/invoiceService/v3";
  TestURL = "https://api-test.onlineszamla.nav.gov.hu/invoiceService/v3";
}

void FinalizeNOICoreParams() {
  std::lock_guard<std::mutex> guard(ParamsLock);
  // References handed out earlier no longer refer to a live object, and the next NOIParams call
  // builds fresh defaults.
  Params.reset();
  LiveURL.clear();
  TestURL.clear();
}
