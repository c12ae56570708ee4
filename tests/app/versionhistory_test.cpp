/*
 * Tests the change-log rendering and the version-history window. ChangeLogHtml takes an XML path,
 * applies the stylesheet of the same base name beside it, and returns its output, with the
 * changelog element's application attribute set to the product name first. Any missing or
 * unreadable input yields an empty string. The window tests drive the modal form through the
 * shared application-shell fixture, which hands each shown modal widget to a callback. They then
 * ask the data module whether the window has been turned off for a given version.
 */
#include "frmversionhistory.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTextBrowser>

#include "app_shell_fixture.h"

namespace {

using VersionHistory = tly_app_test::AppShell;

}  // namespace

TEST_F(VersionHistory, TheShippedChangeLogRendersWithTheProductName) {
  // The build puts changelog.xml and changelog.xsl beside the program, as beside tly.
  const std::string html = ChangeLogHtml(AppConfig->AppDir() + "changelog.xml");
  // Finding the shipped title and a released version number shows the real files were found beside
  // the program and transformed.
  EXPECT_NE(html.find("Tallyra verzió történet"), std::string::npos) << html;
  EXPECT_NE(html.find("2024.3.0.0"), std::string::npos) << html;
}

TEST_F(VersionHistory, AMissingOrBrokenFileGivesABlankPage) {
  // A text-output stylesheet that prints the application attribute of any element in brackets, so
  // each case shows what the loader put there.
  const std::string xsl =
      "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
      "<xsl:output method=\"text\"/><xsl:template match=\"/\">[<xsl:value-of select=\"//@application\"/>]"
      "</xsl:template></xsl:stylesheet>";
  // The first three cases show the attribute is overwritten even on a nested changelog element and
  // is not added where it is absent. The rest show that every failure gives the empty page.
  struct Case {
    const char* name;
    const char* xml;  // nullptr: no XML file
    std::string xslText;
    // false leaves the stylesheet file out while the XML is still written.
    bool withXsl;
    std::string expected;
  } cases[] = {
      {"the attribute gets the product name", "<changelog application=\"Régi név\"/>", xsl, true,
       "[Tallyra]"},
      {"a changelog element below the root", "<root><changelog application=\"x\"/></root>", xsl, true,
       "[Tallyra]"},
      {"no attribute is added", "<changelog/>", xsl, true, "[]"},
      {"no XSL file", "<changelog/>", xsl, false, ""},
      {"no XML file", nullptr, xsl, true, ""},
      {"an XML file that is no XML", "<changelog", xsl, true, ""},
      {"an XSL file that is no stylesheet", "<changelog/>", "<html/>", true, ""},
  };
  // Each case gets a fresh temporary folder, so no file from one case is seen by the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tly_test::TTempFolder files;
    if (c.xml) tly_test::WriteFileBytes(files.File("log.xml"), c.xml);
    if (c.withXsl) tly_test::WriteFileBytes(files.File("log.xsl"), c.xslText);
    // Only the XML path is passed; the stylesheet is looked up beside it as log.xsl.
    EXPECT_EQ(ChangeLogHtml(files.File("log.xml")), c.expected);
  }
}

TEST_F(VersionHistory, TheCheckBoxShowsOnlyWhenAskedAndTurnsTheWindowOffForThisVersion) {
  // Starts the data module so dm can answer the turn-off queries below.
  StartDataModule();
  // From the menu: no check box; closing stores nothing.
  bool shown = false;
  // The callback runs while the window is modal; clicking OK ends the modal loop so Execute
  // returns.
  WhenModalShows([&](QWidget* w) {
    auto* form = static_cast<Tfrm_VERSIONHISTORY*>(w);
    shown = true;
    EXPECT_TRUE(form->chk_DISABLESHOW->isHidden());
    EXPECT_NE(form->FBrowser->toPlainText().indexOf("Tallyra"), -1);
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Verzió történet"));
    form->btn_OK->click();
  });
  // false is the menu call: the check box is hidden and closing stores nothing.
  Tfrm_VERSIONHISTORY::Execute(false);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(dm->IsAppVersionHistoryDisabled("2024.3.0.0"));

  // After start-up, left unticked: shown again next time.
  WhenModalShows([](QWidget* w) { static_cast<Tfrm_VERSIONHISTORY*>(w)->btn_OK->click(); });
  // true is the start-up call, which shows the box; left unticked, nothing is stored.
  Tfrm_VERSIONHISTORY::Execute(true);
  EXPECT_FALSE(dm->IsAppVersionHistoryDisabled("2024.3.0.0"));

  // Ticked and closed by the window's own close: this version is not shown again, the next one is.
  WhenModalShows([](QWidget* w) {
    auto* form = static_cast<Tfrm_VERSIONHISTORY*>(w);
    EXPECT_FALSE(form->chk_DISABLESHOW->isHidden());
    form->chk_DISABLESHOW->setChecked(true);
    // Closing through close() instead of OK shows the tick is stored whichever way the window is
    // closed.
    form->close();
  });
  Tfrm_VERSIONHISTORY::Execute(true);
  EXPECT_TRUE(dm->IsAppVersionHistoryDisabled("2024.3.0.0"));
  // The turn-off is kept per version string, so a later version still gets the window.
  EXPECT_FALSE(dm->IsAppVersionHistoryDisabled("2024.3.0.1"));
}
