#pragma once
// The web-update window: offers the newer version the update check found, downloads the updater with a
// progress bar and lets the user start the installation.
#include <QDialog>
#include <string>

#include "qev.core.inet.h"

class QLabel;
class QProgressBar;
class QPushButton;
class TqevWEBUpdate2;

enum TWebUpdateState { wsDownload, wsCancel, wsClose, wsDownloadOk };

// The button's caption in that state.
const char* WebUpdateButtonCaption(TWebUpdateState AState);

class Tfrm_WEBUPDATE : public QDialog {
public:
  Tfrm_WEBUPDATE(TqevWEBUpdate2* AWebUpdate, const std::string& ARemoteFileName,
                 const std::string& ADescription, const std::string& ALocalFileName,
                 QWidget* AParent = nullptr);

  // True when the user downloaded the updater and chose to install it.
  static bool Execute(TqevWEBUpdate2* AWebUpdate, const std::string& ARemoteFileName,
                      const std::string& ADescription, const std::string& ALocalFileName);
  // Execute on a window made by the caller (the tests drive it through its button).
  static bool Execute(Tfrm_WEBUPDATE& AForm);

  void btn_DOWNLOADClick();
  void SetState(TWebUpdateState AState);
  TWebUpdateState State() const { return FState; }
  bool Downloading() const { return FDownloading; }

  QProgressBar* pb_DOWNLOAD;
  QPushButton* btn_DOWNLOAD;
  QLabel* lb_INFO;
  QLabel* lb_DESCRIPTION;
  QLabel* lb_DESCINFO;
  QLabel* lb_FILENAME;

protected:
  void reject() override;

private:
  void Download();
  void BlinkButton();
  void DownloadProgress(TqevInet* Sender, TqevInetDownloadState AState, int ATotalFileCount,
                        int ACurrentFileIndex, int64_t ATotalSize, int64_t ATotalCurrentSize,
                        int64_t AFileTotalSize, int64_t AFileCurrentSize, const std::string& AUrl,
                        const std::string& ALocalFileName, const std::string& ADescription, bool& ACancel);

  TqevWEBUpdate2* FWebUpdate;
  std::string FRemoteFileName;
  std::string FLocalFileName;
  bool FCancel = false;
  TWebUpdateState FState = wsDownload;
  bool FDownloading = false;  // inside the download: a click may only cancel it
};
