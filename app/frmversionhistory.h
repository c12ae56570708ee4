#pragma once
// The version-history window: the program's change log turned into HTML by its XSL file.
#include <QDialog>
#include <string>

class QCheckBox;
class QPushButton;
class QTextBrowser;
class TqevLayout;

// The change log as HTML: the XML file transformed with the XSL file of the same name (".xsl"), the
// "changelog" element's "application" attribute set to the product name first. "" when either file
// is missing or does not load or transform.
std::string ChangeLogHtml(const std::string& AXmlFileName);

class Tfrm_VERSIONHISTORY : public QDialog {
public:
  explicit Tfrm_VERSIONHISTORY(QWidget* AParent = nullptr);
  ~Tfrm_VERSIONHISTORY() override;

  // Shows the window modally; the check box that turns it off for this version only when asked.
  static void Execute(bool AVisbleDisableCheckBox);

  QCheckBox* chk_DISABLESHOW;
  TqevLayout* ly_VERSIONHISTORY;
  QPushButton* btn_OK;
  QTextBrowser* FBrowser = nullptr;

protected:
  void done(int AResult) override;

private:
  void qevui_frm_BASEDIALOGCreate();
  void qevui_frm_BASEDIALOGClose();
  void qevui_frm_BASEDIALOGDestroy();
  void ShowChangeLog(const std::string& AFileName);
};
