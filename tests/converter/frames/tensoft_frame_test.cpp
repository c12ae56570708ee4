/*
 * Tests the TenSoft settings panel. The fixture writes three DBF tables into a temporary folder:
 * the firms (TS24V.DBF), the partners (ts24u.dbf) and the version (Verzio.dbf), with mixed case in
 * the file names. It also installs a scripted dialog service that records messages instead of
 * showing them. Pointing the panel at the folder finds the tables, fills the firm list, picks the
 * firm whose tax number matches the run's, and loads that firm's partners and the version into the
 * parameters. Shown returns the recorded message texts so tests can check what the user would have
 * seen.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "converter.frames.h"
#include "converter.tensoft.frame.h"
#include "converter.tensoft.h"
#include "qev.core.dialogs.h"
#include "qt_test_app.h"
#include "tensoft_tables_fixture.h"
#include "test_files.h"

using namespace tly_test;

namespace {

platform::types::TDate Day(int AYear, int AMonth, int ADay) {
  return platform::types::EncodeDate(AYear, AMonth, ADay);
}

class TenSoftFrameTest : public testing::Test {
protected:
  void SetUp() override {
    TestApplication();
    TCustomConverter::ClearWriters();
    RegisterTenSoftConverter();
    RegisterTenSoftConverterSettingFrame();
    SetDialogService(Dialogs);
    // Firm "02" has 12345678241, the run's tax number "12345678-2-41" without hyphens, so it is
    // the one chosen.
    MakeTable(
        Folder.File("TS24V.DBF"), {{"VKOD", 4}, {"VADOSZAM", 11}, {"VNEV", 40}},
        {{"01", "11111111241", "Zöld Kft."}, {"02", "12345678241", "Minta Kft."}, {"03", "", "Árvíz Bt."}});
    // Partners 101 and 102 belong to firm "02" and share the first eight digits 11111111, so they
    // produce a duplicate message. Partner 103 belongs to firm "01".
    MakeTable(Folder.File("ts24u.dbf"), PartnerFields,
              {PartnerRow("101", "Alfa Kft.", "11111111-2-41", "V", "02"),
               PartnerRow("102", "Alfa Másik Kft.", "11111111-2-42", "V", "02"),
               PartnerRow("103", "Béta Bt.", "22222222", "V", "01")});
    MakeTable(Folder.File("Verzio.dbf"), {{"VERZIO", 10}}, {{"29.50"}});
  }
  void TearDown() override {
    SetDialogService(nullptr);
    TCustomConverter::ClearWriters();
  }

  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const TqevDialogRequest& request : Dialogs->Requests()) texts.push_back(request.Text);
    return texts;
  }

  TTempFolder Folder{"tly_tensoft_frame"};
  std::shared_ptr<TqevScriptedDialogService> Dialogs = std::make_shared<TqevScriptedDialogService>();
  TTensoftConverterParams Params{"Minta Kft.", "12345678-2-41", false,
                                 idOutbound,   Day(2024, 3, 1), Day(2024, 3, 31)};
};

TEST_F(TenSoftFrameTest, AFolderWithTablesListsTheFirmsAndChoosesTheRunsFirm) {
  QWidget owner;
  auto* frame =
      dynamic_cast<Tframe_TENSOFTCONVERTERSETTINGS*>(CreateConverterSettingFrame("TENTXT", &owner, &Params));
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->OnlyDirSelect());
  EXPECT_EQ(frame->cb_TENSOFTFIRMS->placeholderText(), QStringLiteral("<NINCS KIVÁLASZTVA>"));
  EXPECT_EQ(frame->lb_TENSOFTFIRM->text(), QStringLiteral("Melyik cégbe importálja"));
  EXPECT_TRUE(frame->lb_TENSOFTINFO->wordWrap());
  // "24" matches the year of the run's period and the "24" in the table names.
  EXPECT_EQ(frame->YearID(), "24");

  frame->SetFileNameOrPath(Folder.Path().string());
  EXPECT_EQ(Params.FileNameOrPath(), Folder.Path().string());
  // The expected names are all lower case, although the firm and version files were written with
  // upper-case letters.
  EXPECT_EQ(frame->FirmTableName(), Folder.File("ts24v.dbf"));
  EXPECT_EQ(frame->PartnerTableName(), Folder.File("ts24u.dbf"));
  EXPECT_EQ(frame->VersionTableName(), Folder.File("verzio.dbf"));
  // Sorted by name; the run's firm, found by its tax number without hyphens, is chosen.
  ASSERT_EQ(frame->cb_TENSOFTFIRMS->count(), 3);
  EXPECT_EQ(frame->cb_TENSOFTFIRMS->itemText(0), QStringLiteral("Minta Kft."));
  // "Árvíz Bt." sorts last, after "Zöld Kft.", not among the names starting with A.
  EXPECT_EQ(frame->cb_TENSOFTFIRMS->itemText(2), QStringLiteral("Árvíz Bt."));
  EXPECT_EQ(frame->cb_TENSOFTFIRMS->currentText(), QStringLiteral("Minta Kft."));
  EXPECT_EQ(Params.FirmCode(), "02");
  EXPECT_EQ(Params.Version(), "29.50");
  // The two partners of firm "02" give a single key 11111111, and the clash is reported once with
  // both names in capitals.
  EXPECT_EQ(Params.PartnerDictionary().Keys1(), std::vector<std::string>{"11111111"});
  EXPECT_EQ(Shown(), std::vector<std::string>{"Duplikált adószám (11111111): ALFA KFT. - ALFA MÁSIK KFT."});

  // Another firm chosen by hand: its partners replace the first firm's.
  frame->cb_TENSOFTFIRMS->setCurrentIndex(frame->cb_TENSOFTFIRMS->findText(QStringLiteral("Zöld Kft.")));
  EXPECT_EQ(Params.FirmCode(), "01");
  EXPECT_EQ(Params.PartnerDictionary().Keys1(), std::vector<std::string>{"22222222"});
  EXPECT_EQ(Shown().size(), 1U);
  std::string messages;
  EXPECT_TRUE(Params.IsParametersValid(messages)) << messages;
}

TEST_F(TenSoftFrameTest, AFolderWithoutTablesChangesNothingAndAMissingPartnerTableIsShown) {
  QWidget owner;
  Tframe_TENSOFTCONVERTERSETTINGS frame(&owner, &Params, true, "");
  // A folder that does not exist yields no firms and leaves the firm code empty.
  frame.SetFileNameOrPath(Folder.File("nincs"));
  EXPECT_EQ(frame.cb_TENSOFTFIRMS->count(), 0);
  EXPECT_EQ(Params.FirmCode(), "");

  std::filesystem::remove(Folder.File("ts24u.dbf"));
  // With the partner table gone the firms are still listed, even with a trailing slash on the
  // path, and the failure to open the table is shown as one error message.
  frame.SetFileNameOrPath(Folder.Path().string() + "/");
  EXPECT_EQ(frame.cb_TENSOFTFIRMS->count(), 3);
  ASSERT_EQ(Shown().size(), 1U);
  EXPECT_TRUE(Shown()[0].starts_with("Cannot open table")) << Shown()[0];
  EXPECT_EQ(Dialogs->Requests()[0].DlgType, mtError);
}

}  // namespace
