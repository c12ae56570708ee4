/*
 * Offers a found update, downloads it and reports whether the user chose to install it. One button
 * drives everything through TWebUpdateState: Download, then Cancel while the file comes down, then
 * Close on failure or cancel, or Install after success. The download runs synchronously inside the
 * click. DownloadProgress, hooked onto the updater by Execute, moves the bar, passes FCancel back
 * and pumps events, so the button and the window's close can still set FCancel meanwhile.
 */
#include "frmwebupdate.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "qev.components.webupdate2.h"
#include "qev.core.dialogs.h"
#include "qev.core.url.h"

namespace {

QString Q(const std::string& AText) {
  return QString::fromStdString(AText);
}

// Uses the error_code overload, so a missing file or a failed removal throws nothing.
void RemoveQuietly(const std::string& AFileName) {
  std::error_code ec;
  std::filesystem::remove(AFileName, ec);
}

// Waits without holding up the window.
void Pause(int AMilliseconds) {
  // Runs a nested event loop, so clicks and repaints are handled during the wait.
  QEventLoop loop;
  QTimer::singleShot(AMilliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

const char* WebUpdateButtonCaption(TWebUpdateState AState) {
  switch (AState) {
    case wsDownload:
      return "Letöltés";
    case wsCancel:
      return "Megszakít";
    case wsClose:
      return "Bezár";
    case wsDownloadOk:
      return "Telepít";
  }
  // Reached only for a value outside the four states.
  return "";
}

Tfrm_WEBUPDATE::Tfrm_WEBUPDATE(TqevWEBUpdate2* AWebUpdate, const std::string& ARemoteFileName,
                               const std::string& ADescription, const std::string& ALocalFileName,
                               QWidget* AParent)
    : QDialog(AParent),
      FWebUpdate(AWebUpdate),
      FRemoteFileName(ARemoteFileName),
      FLocalFileName(ALocalFileName) {
  setWindowTitle(QString::fromUtf8("Program frissítés letöltése"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  lb_INFO = new QLabel(QString::fromUtf8("A program a következő frissítéseket találta:"), this);
  lb_DESCRIPTION = new QLabel(Q(ADescription), this);
  lb_DESCRIPTION->setWordWrap(true);
  QFont bold = lb_DESCRIPTION->font();
  bold.setBold(true);
  lb_DESCRIPTION->setFont(bold);
  lb_DESCINFO = new QLabel(QString::fromUtf8("Kattintson a letöltés gombra a frissítés letöltéséhez!"), this);
  lb_FILENAME = new QLabel(this);
  pb_DOWNLOAD = new QProgressBar(this);
  pb_DOWNLOAD->setRange(0, 100);
  pb_DOWNLOAD->setValue(0);
  btn_DOWNLOAD = new QPushButton(QString::fromUtf8(WebUpdateButtonCaption(wsDownload)), this);
  btn_DOWNLOAD->setToolTip(QString::fromUtf8("Kattintson ide a telepítés megkezdéséhez!"));
  btn_DOWNLOAD->setDefault(true);
  btn_DOWNLOAD->setMinimumWidth(110);
  lb_INFO->setObjectName("lb_INFO");
  lb_DESCRIPTION->setObjectName("lb_DESCRIPTION");
  lb_DESCINFO->setObjectName("lb_DESCINFO");
  lb_FILENAME->setObjectName("lb_FILENAME");
  pb_DOWNLOAD->setObjectName("pb_DOWNLOAD");
  btn_DOWNLOAD->setObjectName("btn_DOWNLOAD");
  connect(btn_DOWNLOAD, &QPushButton::clicked, this, [this] { btn_DOWNLOADClick(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lb_INFO);
  layout->addWidget(lb_DESCRIPTION);
  layout->addSpacing(8);
  layout->addWidget(lb_DESCINFO);
  layout->addWidget(lb_FILENAME);
  layout->addWidget(pb_DOWNLOAD);
  layout->addWidget(btn_DOWNLOAD, 0, Qt::AlignRight);
  setMinimumWidth(440);
}

void Tfrm_WEBUPDATE::SetState(TWebUpdateState AState) {
  if (FState == AState) return;
  FState = AState;
  btn_DOWNLOAD->setText(QString::fromUtf8(WebUpdateButtonCaption(AState)));
}

void Tfrm_WEBUPDATE::btn_DOWNLOADClick() {
  // The download runs inside an earlier click; a click now may only cancel it.
  if (FDownloading && FState != wsCancel) return;
  switch (FState) {
    case wsDownload:
      Download();
      break;
    case wsCancel:
      FCancel = true;
      SetState(wsClose);
      break;
    case wsClose:
      done(QDialog::Rejected);
      break;
    case wsDownloadOk:
      done(QDialog::Accepted);
      break;
  }
}

void Tfrm_WEBUPDATE::Download() {
  lb_FILENAME->setText(Q(TqevUrl::ExtractFileName(FRemoteFileName)));
  FCancel = false;
  SetState(wsCancel);
  // The updater is created new; what an earlier start left there goes first.
  RemoveQuietly(FLocalFileName);
  FDownloading = true;
  try {
    FWebUpdate->DownloadFile(FRemoteFileName, FLocalFileName);
    FDownloading = false;
    lb_DESCINFO->setText(QString::fromUtf8("Kattintson a telepítés gombra a frissítés telepítéséhez!"));
    SetState(wsDownloadOk);
    BlinkButton();
  } catch (const std::exception& e) {
    // EqevInetException, or a local file that may not be made there: told the same way.
    FDownloading = false;
    // The partly written file is removed, so no broken updater stays behind.
    RemoveQuietly(FLocalFileName);
    ShowInformation(e.what());
    SetState(wsClose);
  }
}

void Tfrm_WEBUPDATE::BlinkButton() {
  const QString caption = btn_DOWNLOAD->text();
  // Four rounds of 200 ms blank and 200 ms caption take about 1.6 seconds. The loop stops early
  // once the window is no longer visible, since a click during a pause may have closed it.
  for (int k = 0; k < 4; ++k) {
    btn_DOWNLOAD->setText(QString());
    btn_DOWNLOAD->repaint();
    Pause(200);
    btn_DOWNLOAD->setText(caption);
    btn_DOWNLOAD->repaint();
    Pause(200);
    if (!isVisible()) break;
  }
}

void Tfrm_WEBUPDATE::reject() {
  // Closing the window during the download cancels it; the window closes once it has stopped.
  if (FDownloading) {
    FCancel = true;
    SetState(wsClose);
    return;
  }
  QDialog::reject();
}

void Tfrm_WEBUPDATE::DownloadProgress(TqevInet*, TqevInetDownloadState AState, int, int, int64_t ATotalSize,
                                      int64_t ATotalCurrentSize, int64_t, int64_t, const std::string&,
                                      const std::string&, const std::string&, bool& ACancel) {
  // FCancel goes back on every callback, not only on progress ones.
  ACancel = FCancel;
  if (AState == TqevInetDownloadState::idsProgressFile) {
    // This is the share of all bytes: 500,000 of 2,000,000 gives 25. An unknown or zero total
    // gives 0, and the value is capped at 100 before rounding.
    const double percent =
        ATotalSize > 0 ? 100.0 * static_cast<double>(ATotalCurrentSize) / static_cast<double>(ATotalSize)
                       : 0.0;
    pb_DOWNLOAD->setValue(static_cast<int>(std::lround(std::min(percent, 100.0))));
    // Lets the button and the window's close run during the download, and they are what set
    // FCancel.
    QApplication::processEvents();
  }
}

bool Tfrm_WEBUPDATE::Execute(TqevWEBUpdate2* AWebUpdate, const std::string& ARemoteFileName,
                             const std::string& ADescription, const std::string& ALocalFileName) {
  Tfrm_WEBUPDATE form(AWebUpdate, ARemoteFileName, ADescription, ALocalFileName);
  return Execute(form);
}

bool Tfrm_WEBUPDATE::Execute(Tfrm_WEBUPDATE& AForm) {
  // Unhooks the callback when exec returns or throws, so the updater keeps no pointer to a form
  // that is about to be destroyed.
  struct Restore {
    TqevWEBUpdate2* update;
    ~Restore() { update->SetOnDownload(nullptr); }
  } restore{AForm.FWebUpdate};
  // Forwards every progress argument to this form's DownloadProgress.
  AForm.FWebUpdate->SetOnDownload([form = &AForm](auto&&... args) { form->DownloadProgress(args...); });
  return AForm.exec() == QDialog::Accepted;
}
