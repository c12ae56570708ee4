/*
 * Keeps the application's settings: a file-backed TAppConfig holding paths and flags, with a
 * TServerConfig child for host, port, user name and password. Each GetChanged also asks the server
 * child, so a change there counts as a change of the whole config, and a password stored in clear
 * counts as a change too. InitializeAppConfig registers the types, loads tly.appcfg from the data
 * folder and installs the process-wide AppConfig; FinalizeAppConfig takes it away, saves it and
 * frees it. Saving protects the password first. RegisterAppConfigTypes maps the private fields to
 * element names and keeps the runtime-only fields out of the file.
 */
#include "common.appconfig.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>

#include "platform.rtl.folders.h"
#include "platform.rtti.registry.h"
#include "platform.secret.protect.h"
#include "qev.core.version.h"
#include "qev.serialization.attr.h"

using namespace platform::rtti;

// Null until InitializeAppConfig has run, and null again once FinalizeAppConfig has run.
TAppConfig* AppConfig = nullptr;

namespace {

// Appends '/' unless the text already ends with one, and an empty string becomes "/". For example,
// "/srv/app" becomes "/srv/app/", and "/srv/app/" is left as it is.
std::string WithTrailingDelimiter(std::string AFolder) {
  if (AFolder.empty() || AFolder.back() != '/') AFolder += '/';
  return AFolder;
}

}  // namespace

// ---- TServerConfig ----

bool TServerConfig::PasswordInClear() const {
  // In clear means non-empty and not recognised as protected by platform::secret. An empty
  // password is never in clear.
  return !FPassword.empty() && !platform::secret::IsProtected(FPassword);
}

bool TServerConfig::GetChanged() const {
  // A config loaded with a clear password reports a change even when no setter was called.
  return TCustomBaseConfig::GetChanged() || PasswordInClear();
}

void TServerConfig::SetHostName(const std::string& AValue) {
  SetValue(FHostName, AValue);
}

void TServerConfig::SetPort(int32_t AValue) {
  SetValue(FPort, AValue);
}

void TServerConfig::SetUserName(const std::string& AValue) {
  SetValue(FUserName, AValue);
}

// FPassword holds the protected text, and this returns its unprotected form.
std::string TServerConfig::Password() const {
  return platform::secret::Unprotect(FPassword);
}

// The Reason that TryUnprotect gives for the stored text.
std::string TServerConfig::PasswordFailure() const {
  return platform::secret::TryUnprotect(FPassword).Reason;
}

void TServerConfig::SetPassword(const std::string& AValue) {
  // The new value is compared with the unprotected password, so setting the same password again
  // neither re-protects it nor calls Change. An empty value clears the field rather than
  // protecting an empty string.
  if (AValue == Password()) return;
  FPassword = AValue.empty() ? std::string() : platform::secret::Protect(AValue);
  Change();
}

void TServerConfig::ProtectPassword() {
  // Only a clear, non-empty password is protected; text that is already protected is left as it
  // is, so a second call changes nothing.
  if (PasswordInClear()) FPassword = platform::secret::Protect(FPassword);
}

// ---- TAppConfig ----

TAppConfig::TAppConfig() : TAppConfig(platform::rtl::CommonAppDataFolder()) {}

// The server config is created with this passed to its constructor, and ~TAppConfig deletes it.
TAppConfig::TAppConfig(const std::string& ACommonAppDataFolder) : FServerConfig(new TServerConfig(this)) {
  // Both levels get a trailing '/', so the paths below can be appended directly. For example,
  // "/srv/app" gives "/srv/app/TLY/" and the debug path "/srv/app/TLY/Debug/".
  AppDataDir = WithTrailingDelimiter(WithTrailingDelimiter(ACommonAppDataFolder) + "TLY");
  AppVersion = GetAppVersion();
  FDebugPath = AppDataDir + "Debug/";
  // The output path lies under the program folder, not the data folder, and has no trailing '/'.
  FCommonOutputPath = AppDir() + "Convert";
  FTenSoftOutPath = FCommonOutputPath;
  // A folder that cannot be made shows itself when the settings are saved.
  std::error_code ec;
  // The error_code overload is used, so a folder that cannot be made does not throw from the
  // constructor.
  std::filesystem::create_directories(AppDataDir, ec);
}

TAppConfig::~TAppConfig() {
  delete FServerConfig;
}

bool TAppConfig::GetChanged() const {
  return TCustomFileConfig::GetChanged() || FServerConfig->GetChanged();
}

void TAppConfig::UnChange() {
  TCustomFileConfig::UnChange();
  // Both are cleared, matching the two sources that GetChanged asks.
  FServerConfig->UnChange();
}

void TAppConfig::SetDebugPath(const std::string& AValue) {
  SetValue(FDebugPath, AValue);
}

void TAppConfig::SetCommonOutputPath(const std::string& AValue) {
  SetValue(FCommonOutputPath, AValue);
}

void TAppConfig::SetTenSoftOutPath(const std::string& AValue) {
  SetValue(FTenSoftOutPath, AValue);
}

void TAppConfig::SetCollapsedItems(bool AValue) {
  SetValue(FCollapsedItems, AValue);
}

std::string TAppConfig::AppDir() const {
  return WithTrailingDelimiter(platform::rtl::ProgramFolder());
}

void TAppConfig::DoSave() {
  // The password never reaches the file in clear.
  FServerConfig->ProtectPassword();
  // The base save runs only after the password has been protected.
  TCustomFileConfig::DoSave();
}

// ---- the process-wide instance ----

void InitializeAppConfig() {
  InitializeAppConfig(platform::rtl::CommonAppDataFolder());
}

void InitializeAppConfig(const std::string& ACommonAppDataFolder) {
  RegisterAppConfigTypes();
  // The config is built and loaded inside a unique_ptr, so if Load throws, the old AppConfig stays
  // in place and the new config is freed.
  auto config = std::make_unique<TAppConfig>(ACommonAppDataFolder);
  config->SetFileName(config->AppDataDir + "tly.appcfg");
  config->SetFormatedOutput(true);
  config->Load();
  // The new config is installed first and the old one, if any, is deleted afterwards, so calling
  // this again replaces the instance.
  delete std::exchange(AppConfig, config.release());
}

void FinalizeAppConfig() {
  // AppConfig is null from this line on. The unique_ptr deletes the config after Save, and a
  // second call finds null and does nothing.
  std::unique_ptr<TAppConfig> config(std::exchange(AppConfig, nullptr));
  if (config) config->Save();
}

void RegisterAppConfigTypes() {
  static std::once_flag once;
  // Registration runs once per process, after RegisterConfigTypes, however many times
  // InitializeAppConfig is called.
  std::call_once(once, [] {
    RegisterConfigTypes();
    constexpr std::string_view unit = "common.appconfig";
    const TqevMemberVisiblities privateOnly{mvPrivate};
    using S = TServerConfig;
    // Each stored field gets an ElementAttribute for its element name, so FHostName is stored as
    // HostName. The properties reach the same values through getters and setters, so the Password
    // property reads unprotected while FPassword is what gets stored.
    RegisterClass<S, TCustomBaseConfig>(unit, "TServerConfig")
        .Attribute(Attr<MemberVisiblitiesAttribute>(privateOnly))
        .Field("FHostName", &S::FHostName, mvPrivate, {Attr<ElementAttribute>("HostName")})
        .Field("FPort", &S::FPort, mvPrivate, {Attr<ElementAttribute>("Port")})
        .Field("FUserName", &S::FUserName, mvPrivate, {Attr<ElementAttribute>("UserName")})
        .Field("FPassword", &S::FPassword, mvPrivate, {Attr<ElementAttribute>("Password")})
        .Property("HostName", &S::HostName, &S::SetHostName, mvPublic)
        .Property("Port", &S::Port, &S::SetPort, mvPublic)
        .Property("UserName", &S::UserName, &S::SetUserName, mvPublic)
        .Property("Password", &S::Password, &S::SetPassword, mvPublic);
    using A = TAppConfig;
    RegisterClass<A, TCustomFileConfig>(unit, "TAppConfig")
        .Attribute(Attr<MemberVisiblitiesAttribute>(privateOnly))
        .Field("FDebug", &A::FDebug, mvPrivate, {Attr<NonSerialized>()})
        .Field("FDebugPath", &A::FDebugPath, mvPrivate, {Attr<ElementAttribute>("DebugPath")})
        .Field("FCommonOutputPath", &A::FCommonOutputPath, mvPrivate, {Attr<ElementAttribute>("OutputPath")})
        .Field("FTenSoftOutPath", &A::FTenSoftOutPath, mvPrivate, {Attr<ElementAttribute>("TenSoftOutPath")})
        .Field("FServerConfig", &A::FServerConfig, mvPrivate, {Attr<ElementAttribute>("ServerConfig")})
        .Field("FCollapsedItems", &A::FCollapsedItems, mvPrivate, {Attr<ElementAttribute>("CollapsedItems")})
        .Field("FInputFileName", &A::FInputFileName, mvPrivate, {Attr<NonSerialized>()})
        .Field("AppVersion", &A::AppVersion, mvPublic, {Attr<NonSerialized>()})
        .Field("AppDataDir", &A::AppDataDir, mvPublic, {Attr<NonSerialized>()})
        .Field("ShowDebug", &A::ShowDebug, mvPublic, {Attr<NonSerialized>()})
        .Property("Debug", &A::Debug, &A::SetDebug, mvPublic)
        .Property("DebugPath", &A::DebugPath, &A::SetDebugPath, mvPublic)
        .Property("CommonOutputPath", &A::CommonOutputPath, &A::SetCommonOutputPath, mvPublic)
        .Property("TenSoftOutPath", &A::TenSoftOutPath, &A::SetTenSoftOutPath, mvPublic)
        .ReadOnlyProperty("ServerConfig", &A::ServerConfig, mvPublic)
        .Property("CollapsedItems", &A::CollapsedItems, &A::SetCollapsedItems, mvPublic)
        .Property("InputFileName", &A::InputFileName, &A::SetInputFileName, mvPublic)
        .ReadOnlyProperty("AppDir", &A::AppDir, mvPublic);
  });
}
