/*
 * Tests the converter settings panels. The fixture registers the Armada and KulcsSoft writers,
 * plus an extra writer "RLBKSZ" that targets a folder, then registers the frames and keeps the
 * application configuration in a temporary folder. TearDown resets the configuration and clears
 * the writer registry, so each test starts from the same registrations. The tests check that
 * CreateConverterSettingFrame picks the panel class from the code, that the path edit writes into
 * the parameters, that only a user's click on the checkbox changes the parameters and the
 * configuration, and that the browse button opens a file or folder dialog, answered through
 * WhenModal.
 */
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <filesystem>

#include "common.appconfig.h"
#include "converter.armada.h"
#include "converter.frames.h"
#include "converter.kulcssoft.h"
#include "framecollapsedconvertersettings.h"
#include "qt_test_app.h"
#include "test_files.h"

namespace {

class ConverterFramesTest : public testing::Test {
protected:
  void SetUp() override {
    TestApplication();
    TCustomConverter::ClearWriters();
    RegisterArmadaConverter();
    RegisterKulcsSoftConverters();
    // The true flag and the "KSZLAKET.DBF" name make this writer's panel select a folder and
    // report that name as its default extension (checked at the rlb frame below).
    TCustomConverter::RegisterWriter("RLBKSZ", "RLB-60 (KSZLAKET)", "KSZLAKET.DBF", true,
                                     &CreateWriter<TArmadaConverter>);
    RegisterConverterSettingFrames();
    // The configuration lives in the test's temporary folder.
    InitializeAppConfig(folder.Path().string());
  }
  void TearDown() override {
    // Resets the changed state that the checkbox test leaves set, before the configuration is
    // finalised.
    AppConfig->UnChange();
    FinalizeAppConfig();
    TCustomConverter::ClearWriters();
  }
  tly_test::TTempFolder folder;
  // Parameters for the panel with the collapse checkbox (ARM).
  TCollapsedConverterParams collapsed{"Minta Kft.",
                                      "12345678-2-41",
                                      false,
                                      idOutbound,
                                      platform::types::EncodeDate(2024, 3, 1),
                                      platform::types::EncodeDate(2024, 3, 31)};
  // Parameters for the plain panel, used for KSQBL, RLBKSZ and the frames built directly.
  TCustomConverterParams plain{"Minta Kft.",
                               "12345678-2-41",
                               false,
                               idOutbound,
                               platform::types::EncodeDate(2024, 3, 1),
                               platform::types::EncodeDate(2024, 3, 31)};
};

TEST_F(ConverterFramesTest, TheCodeChoosesThePanelClassAndItsTarget) {
  QWidget owner;
  // ARM gets the collapsed-items panel, parented to owner, with the "INFO" caption and the label
  // of a file target.
  auto* armada = CreateConverterSettingFrame("ARM", &owner, &collapsed);
  ASSERT_NE(dynamic_cast<Tframe_COLLAPSEDCONVERTERSETTINGS*>(armada), nullptr);
  EXPECT_EQ(armada->parentWidget(), &owner);
  EXPECT_FALSE(armada->OnlyDirSelect());
  EXPECT_EQ(armada->DefaultExtension(), "csv");
  EXPECT_EQ(armada->gr_CONVERTERPARAMS->Caption(), QStringLiteral("INFO"));
  EXPECT_EQ(armada->lb_FILENAMEORPATH->text(), QStringLiteral("Export fájl neve"));

  auto* kulcs = CreateConverterSettingFrame("KSQBL", &owner, &plain);
  ASSERT_NE(kulcs, nullptr);
  EXPECT_EQ(dynamic_cast<Tframe_COLLAPSEDCONVERTERSETTINGS*>(kulcs), nullptr);
  auto* rlb = CreateConverterSettingFrame("RLBKSZ", &owner, &plain);
  ASSERT_NE(rlb, nullptr);
  EXPECT_TRUE(rlb->OnlyDirSelect());
  EXPECT_EQ(rlb->DefaultExtension(), "KSZLAKET.DBF");

  // An unregistered code gives no panel.
  EXPECT_EQ(CreateConverterSettingFrame("NOPE", &owner, &plain), nullptr);
  // This writer names a panel class that this fixture never registers, so the factory gives
  // nullptr for it as well.
  TCustomConverter::RegisterWriter("TENTXT", "TenSoft kettős könyvvitel (TXT)", "", true,
                                   &CreateWriter<TArmadaConverter>, "Tframe_TENSOFTCONVERTERSETTINGS",
                                   &CreateConverterParams<TCustomConverterParams>);
  EXPECT_EQ(CreateConverterSettingFrame("TENTXT", &owner, &plain), nullptr);
}

TEST_F(ConverterFramesTest, TheEditWritesTheTargetAtEveryChange) {
  // The arguments are parent, parameters, folder-only selection and default extension.
  Tframe_BASECONVERTERSETTINGS frame(nullptr, &plain, false, "csv");
  frame.SetFileNameOrPath("/tmp/a.csv");
  EXPECT_EQ(frame.be_FILENAMEORPATH->text(), QStringLiteral("/tmp/a.csv"));
  EXPECT_EQ(plain.FileNameOrPath(), "/tmp/a.csv");
  // Typing into the edit writes the parameters too, not only SetFileNameOrPath.
  frame.be_FILENAMEORPATH->setText("/tmp/b.csv");
  EXPECT_EQ(plain.FileNameOrPath(), "/tmp/b.csv");
}

TEST_F(ConverterFramesTest, OnlyTheUsersClickOnTheBoxChangesTheChoiceAndTheSettings) {
  AppConfig->UnChange();
  collapsed.SetCollapsedItems(true);
  Tframe_COLLAPSEDCONVERTERSETTINGS frame(nullptr, &collapsed, false, "csv");
  EXPECT_TRUE(frame.chk_COLLAPSEDITEMS->isChecked());
  EXPECT_EQ(frame.chk_COLLAPSEDITEMS->text(), QStringLiteral("Tételek összevonása"));
  // A change made in code, not by the user, must leave both the parameters and the configuration
  // untouched.
  frame.chk_COLLAPSEDITEMS->setChecked(false);  // not the user's doing
  EXPECT_TRUE(collapsed.CollapsedItems());
  EXPECT_FALSE(AppConfig->GetChanged());
  // The box was unchecked in code, so this click checks it again; that sets the parameter and the
  // configuration value and marks the configuration changed.
  frame.chk_COLLAPSEDITEMS->click();
  EXPECT_TRUE(frame.chk_COLLAPSEDITEMS->isChecked());
  EXPECT_TRUE(collapsed.CollapsedItems());
  EXPECT_TRUE(AppConfig->CollapsedItems());
  EXPECT_TRUE(AppConfig->GetChanged());
  // A second click turns both values off.
  frame.chk_COLLAPSEDITEMS->click();
  EXPECT_FALSE(collapsed.CollapsedItems());
  EXPECT_FALSE(AppConfig->CollapsedItems());
}

TEST_F(ConverterFramesTest, TheEllipsisAsksForAFileAndKeepsTheTextWhenCancelled) {
  std::filesystem::create_directories(folder.Path() / "out");
  const std::string start = (folder.Path() / "out" / "export.csv").string();
  Tframe_BASECONVERTERSETTINGS frame(nullptr, &plain, false, "csv");
  frame.SetFileNameOrPath(start);
  // WhenModal answers the next modal dialog. The dialog has to open in the folder of the current
  // target, and cancelling it must leave the target unchanged.
  WhenModal([&](QWidget* AModal) {
    auto* dialog = static_cast<QFileDialog*>(AModal);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Válasszon fájl"));
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("csv fájlok (*.csv)")});
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("csv"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), (folder.Path() / "out").string());
    dialog->reject();
  });
  frame.be_FILENAMEORPATHButton->click();
  EXPECT_EQ(plain.FileNameOrPath(), start);

  WhenModal([](QWidget* AModal) {
    auto* dialog = static_cast<QFileDialog*>(AModal);
    // "masik" has no extension, so the default suffix turns it into masik.csv in the folder the
    // dialog opened in.
    dialog->selectFile("masik");
    static_cast<QDialog*>(dialog)->accept();
  });
  frame.be_FILENAMEORPATHButton->click();
  EXPECT_EQ(plain.FileNameOrPath(), (folder.Path() / "out" / "masik.csv").string());
}

TEST_F(ConverterFramesTest, AFolderTargetAsksForAFolder) {
  // With npmPath mode and folder-only selection the button asks for a folder, and cancelling keeps
  // the folder target.
  plain.SetFileNameOrPathMode(npmPath);
  Tframe_BASECONVERTERSETTINGS frame(nullptr, &plain, true, "KSZLAKET.DBF");
  frame.SetFileNameOrPath(folder.Path().string());
  WhenModal([&](QWidget* AModal) {
    auto* dialog = static_cast<QFileDialog*>(AModal);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Válasszon könyvtárat"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    dialog->reject();
  });
  frame.be_FILENAMEORPATHButton->click();
  EXPECT_EQ(plain.FileNameOrPath(), folder.Path().string());
}

}  // namespace
