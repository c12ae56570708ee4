#pragma once

#include <functional>
#include <memory>
#include <string>

#include "qev.core.inet.h"

class IqevTaskManager;
class TqevWEBUpdate2;

using TqevEndCheckVersionEvent = std::function<void(
    TqevWEBUpdate2* Sender, bool AExists, const std::string& AWebFilePath, const std::string& ADescription)>;

// Checks the update manifest of an update server in the background and downloads update files.
// Nothing is kept between calls: each check and each download uses a new downloader.
class TqevWEBUpdate2 {
public:
  TqevWEBUpdate2();
  ~TqevWEBUpdate2();
  TqevWEBUpdate2(const TqevWEBUpdate2&) = delete;
  TqevWEBUpdate2& operator=(const TqevWEBUpdate2&) = delete;

  const std::string& UpdateConfig() const { return FUpdateConfig; }
  void SetUpdateConfig(std::string AValue) { FUpdateConfig = std::move(AValue); }
  const std::string& UpdateServer() const { return FUpdateServer; }
  void SetUpdateServer(std::string AValue) { FUpdateServer = std::move(AValue); }
  const std::string& Password() const { return FPassword; }
  void SetPassword(std::string AValue) { FPassword = std::move(AValue); }
  const std::string& UserName() const { return FUserName; }
  void SetUserName(std::string AValue) { FUserName = std::move(AValue); }
  const TqevEndCheckVersionEvent& OnEndCheckVersion() const { return FOnEndCheckVersion; }
  void SetOnEndCheckVersion(TqevEndCheckVersionEvent AValue) { FOnEndCheckVersion = std::move(AValue); }
  const std::string& AppDataDir() const { return FAppDataDir; }
  void SetAppDataDir(std::string AValue) { FAppDataDir = std::move(AValue); }
  const std::string& UpdatePath() const { return FUpdatePath; }
  void SetUpdatePath(std::string AValue) { FUpdatePath = std::move(AValue); }
  const TqevInetDonwloadEvent& OnDownload() const { return FOnDownload; }
  void SetOnDownload(TqevInetDonwloadEvent AValue) { FOnDownload = std::move(AValue); }

  // Runs on a pool thread; OnEndCheckVersion comes on the main thread. A failed check is not
  // reported: the event then carries what the manifest walk had found, usually nothing.
  void CheckNewVersion(const std::string& AAppVersion);
  // On the caller's thread. The local file is created new, executable by the user only, in a
  // folder only the user can write. Raises EqevInetException.
  bool DownloadFile(const std::string& ARelativeUpdateFileName, const std::string& ALocalFileName);

private:
  std::string UpdateUrl(const std::string& ARelativeName) const;

  std::string FUpdateConfig;
  std::string FUpdateServer;
  std::string FPassword;
  std::string FUserName;
  TqevEndCheckVersionEvent FOnEndCheckVersion;
  std::string FAppDataDir;
  std::string FUpdatePath;
  TqevInetDonwloadEvent FOnDownload;
  std::shared_ptr<IqevTaskManager> FTask;  // the running check
  // Points to this component until it is destroyed; a check's end step tests it on the main thread.
  std::shared_ptr<TqevWEBUpdate2*> FSelf;
};
