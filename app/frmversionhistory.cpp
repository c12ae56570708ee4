/*
 * Shows the program's change log as HTML in a modal window, with an optional check box that stops
 * it being offered again for this version. ChangeLogHtml turns the XML log into HTML with its XSL
 * file. The constructor builds the window and then the browser, which loads the log from the
 * program folder. Every way of closing passes through done, which stores the check box choice
 * before the dialog ends.
 */
#include "frmversionhistory.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <filesystem>

#include "common.appconfig.h"
#include "dmmain.h"
#include "platform.xml.h"
#include "platform.xml.transform.h"
#include "qev.core.dialogs.h"
#include "qevvcl.devexpress.layout.h"

namespace {
constexpr const char* SProductName = "Tallyra";
}

std::string ChangeLogHtml(const std::string& AXmlFileName) {
  // The stylesheet sits beside the log, so "/app/changelog.xml" gives "/app/changelog.xsl".
  const std::string xslFileName = std::filesystem::path(AXmlFileName).replace_extension(".xsl").string();
  try {
    const platform::xml::Document stylesheet = platform::xml::Document::ParseFile(xslFileName);
    platform::xml::Document changeLog = platform::xml::Document::ParseFile(AXmlFileName);
    platform::xml::Node root = changeLog.Root();
    // This is the root itself when it is named changelog, otherwise a changelog element found by
    // path below it. The attribute is only overwritten when it already exists.
    platform::xml::Node element = root && root.NameMatches("changelog") ? root : root.FindPath("changelog");
    if (element && element.HasAttribute("application")) element.SetAttribute("application", SProductName);
    return platform::xml::TransformToText(changeLog, stylesheet);
  } catch (const std::exception&) {
    // A missing or broken change log leaves the page blank; it is no reason to stop the program.
    return {};
  }
}

Tfrm_VERSIONHISTORY::Tfrm_VERSIONHISTORY(QWidget* AParent) : QDialog(AParent) {
  setWindowTitle(QString::fromUtf8("Verzió történet"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
  setMinimumWidth(580);
  resize(640, 520);

  ly_VERSIONHISTORY = new TqevLayout(this);
  ly_VERSIONHISTORY->setObjectName("ly_VERSIONHISTORY");
  ly_VERSIONHISTORY->SetAlign(alClient);
  chk_DISABLESHOW = new QCheckBox(
      QString::fromUtf8("A következő bejelentkezéskor nem kérem a verziótörténet megjelenítését"), this);
  chk_DISABLESHOW->setObjectName("chk_DISABLESHOW");
  // Hidden unless Execute asks for it, and a hidden box is never stored on close.
  chk_DISABLESHOW->setVisible(false);
  btn_OK = new QPushButton(QString::fromUtf8("Bezár"), this);
  btn_OK->setObjectName("btn_OK");
  btn_OK->setDefault(true);
  // Goes through the done override, like Escape and the title-bar close, which reach done through
  // QDialog::reject.
  connect(btn_OK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(chk_DISABLESHOW, 1);
  bottom->addWidget(btn_OK);
  auto* main = new QVBoxLayout(this);
  main->addWidget(ly_VERSIONHISTORY, 1);
  main->addLayout(bottom);
  qevui_frm_BASEDIALOGCreate();
}

Tfrm_VERSIONHISTORY::~Tfrm_VERSIONHISTORY() {
  qevui_frm_BASEDIALOGDestroy();
}

void Tfrm_VERSIONHISTORY::qevui_frm_BASEDIALOGCreate() {
  FBrowser = new QTextBrowser(ly_VERSIONHISTORY);
  FBrowser->setObjectName("FBrowser");
  // A link in the change log opens nothing: the window only shows the log.
  FBrowser->setOpenLinks(false);
  FBrowser->setOpenExternalLinks(false);
  auto* fill = new QVBoxLayout(ly_VERSIONHISTORY);
  fill->setContentsMargins(4, 4, 4, 4);
  fill->addWidget(FBrowser);
  // Without the application settings, the file name is relative to the working folder.
  ShowChangeLog(AppConfig ? AppConfig->AppDir() + "changelog.xml" : std::string("changelog.xml"));
  FBrowser->setFocus();
}

void Tfrm_VERSIONHISTORY::ShowChangeLog(const std::string& AFileName) {
  FBrowser->setHtml(QString::fromStdString(ChangeLogHtml(AFileName)));
}

void Tfrm_VERSIONHISTORY::done(int AResult) {
  qevui_frm_BASEDIALOGClose();
  QDialog::done(AResult);
}

void Tfrm_VERSIONHISTORY::qevui_frm_BASEDIALOGClose() {
  // There is nothing to store when the box is hidden or unchecked, or when the data module or the
  // settings are missing.
  if (chk_DISABLESHOW->isHidden() || !chk_DISABLESHOW->isChecked() || !dm_MAIN || !AppConfig) return;
  // Stored once, however the window is closed.
  chk_DISABLESHOW->setChecked(false);
  try {
    dm_MAIN->DisableVersionHistory(AppConfig->AppVersion);
  } catch (const std::exception& e) {
    // A failure to store is only shown, and done still closes the window.
    ShowMessageOfType(e.what(), mtError);
  }
}

void Tfrm_VERSIONHISTORY::qevui_frm_BASEDIALOGDestroy() {
  delete FBrowser;
  FBrowser = nullptr;
}

void Tfrm_VERSIONHISTORY::Execute(bool AVisbleDisableCheckBox) {
  Tfrm_VERSIONHISTORY form;
  form.chk_DISABLESHOW->setVisible(AVisbleDisableCheckBox);
  form.exec();
}
