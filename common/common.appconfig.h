#pragma once

// The application settings, kept in tly.appcfg in the program's folder of the common
// application-data folder.

#include <cstdint>
#include <string>

#include "common.config.h"

// Settings of a server; kept, loaded and saved with the application settings. The password is held
// and written in its protected form only.
class TServerConfig : public TCustomBaseConfig {
public:
  explicit TServerConfig(TCustomBaseConfig* AOwner = nullptr) : TCustomBaseConfig(AOwner) {}

  // Also True while the password is still held in clear (read from an older file), so that the next
  // save writes it protected.
  bool GetChanged() const override;

  const std::string& HostName() const { return FHostName; }
  void SetHostName(const std::string& AValue);
  int32_t Port() const { return FPort; }
  void SetPort(int32_t AValue);
  const std::string& UserName() const { return FUserName; }
  void SetUserName(const std::string& AValue);
  // The clear text; "" when the stored value does not open for this user on this computer.
  std::string Password() const;
  // Why a stored password does not open ("" when it does or none is stored): the user must enter it again.
  std::string PasswordFailure() const;
  void SetPassword(const std::string& AValue);

  // Turns a password held in clear into its protected form.
  void ProtectPassword();

private:
  friend void RegisterAppConfigTypes();
  bool PasswordInClear() const;

  std::string FHostName = "localhost";
  int32_t FPort = 64212;
  std::string FUserName;
  std::string FPassword;
};

class TAppConfig : public TCustomFileConfig {
public:
  // The data folder lies in the operating system's common application-data folder.
  TAppConfig();
  // The data folder lies in the given folder instead (the tests' own).
  explicit TAppConfig(const std::string& ACommonAppDataFolder);
  ~TAppConfig() override;

  bool GetChanged() const override;
  void UnChange() override;

  bool Debug() const { return FDebug; }
  void SetDebug(bool AValue) { FDebug = AValue; }
  const std::string& DebugPath() const { return FDebugPath; }
  void SetDebugPath(const std::string& AValue);
  const std::string& CommonOutputPath() const { return FCommonOutputPath; }
  void SetCommonOutputPath(const std::string& AValue);
  const std::string& TenSoftOutPath() const { return FTenSoftOutPath; }
  void SetTenSoftOutPath(const std::string& AValue);
  TServerConfig* ServerConfig() const { return FServerConfig; }
  bool CollapsedItems() const { return FCollapsedItems; }
  void SetCollapsedItems(bool AValue);
  const std::string& InputFileName() const { return FInputFileName; }
  void SetInputFileName(const std::string& AValue) { FInputFileName = AValue; }
  // The folder of the running program, with a trailing delimiter.
  std::string AppDir() const;

  std::string AppVersion;
  std::string AppDataDir;
  bool ShowDebug = false;

protected:
  void DoSave() override;

private:
  friend void RegisterAppConfigTypes();

  bool FDebug = false;
  std::string FDebugPath;
  std::string FCommonOutputPath;
  std::string FTenSoftOutPath;
  TServerConfig* FServerConfig;
  bool FCollapsedItems = false;
  std::string FInputFileName;
};

// Created, named and loaded by InitializeAppConfig; saved when changed and freed by FinalizeAppConfig.
extern TAppConfig* AppConfig;

void InitializeAppConfig();
void InitializeAppConfig(const std::string& ACommonAppDataFolder);
// An exception of the save escapes; the object is freed all the same.
void FinalizeAppConfig();

// Describes TServerConfig and TAppConfig (and the configuration bases) to the type registry. Safe to
// call more than once.
void RegisterAppConfigTypes();
