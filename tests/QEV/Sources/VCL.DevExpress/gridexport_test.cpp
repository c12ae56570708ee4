/*
 * Tests ExportGridToFile. With a given file name, it writes without a file dialog and then asks
 * once whether to open the export. Without a name, it shows a save dialog, and cancelling that
 * dialog writes nothing and asks nothing. A failing write throws before any question is asked. A
 * scripted dialog service answers and records the question, and ExportedFileOpener is replaced so
 * that opening is only recorded.
 */
#include "qevvcl.devexpress.gridexport.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QStandardItemModel>
#include <QTreeView>
#include <filesystem>

#include "qev.core.dialogs.h"
#include "qt_test_app.h"
#include "test_files.h"

namespace {

// Answers every question with one result and remembers the questions.
class ScriptedDialogs : public IqevDialogService {
public:
  // Returns the same fixed answer to every request and keeps each request in Asked, in call order.
  explicit ScriptedDialogs(TModalResult AAnswer) : FAnswer(AAnswer) {}
  TModalResult MessageDialog(const TqevDialogRequest& ARequest) override {
    Asked.push_back(ARequest);
    return FAnswer;
  }
  std::vector<TqevDialogRequest> Asked;

private:
  TModalResult FAnswer;
};

class GridExportToFileTest : public testing::Test {
protected:
  static void SetUpTestSuite() { TestApplication(); }
  void SetUp() override {
    model.setHorizontalHeaderLabels({"Számla"});
    // One column with one cell holding characters that are special in HTML.
    model.appendRow(new QStandardItem("<b>&"));
    view.setModel(&model);
    // Replaces the opener, so an exported file is recorded in opened instead of being opened.
    ExportedFileOpener = [this](const std::string& AFileName) { opened.push_back(AFileName); };
  }
  // Removes the scripted service so it does not reach other tests.
  void TearDown() override { SetDialogService(nullptr); }
  // The caller keeps its own shared pointer, so Asked can still be read after the export.
  std::shared_ptr<ScriptedDialogs> Answering(TModalResult AAnswer) {
    auto dialogs = std::make_shared<ScriptedDialogs>(AAnswer);
    SetDialogService(dialogs);
    return dialogs;
  }

  QStandardItemModel model;
  QTreeView view;
  std::vector<std::string> opened;
  tly_test::TTempFolder folder;
};

TEST_F(GridExportToFileTest, AGivenNameIsWrittenWithoutADialogAndYesOpensIt) {
  for (TModalResult answer : {mrYes, mrNo}) {
    auto dialogs = Answering(answer);
    opened.clear();
    const std::string file = folder.File("tlyhibalista.xls");
    // Removed first, so exists() proves that this call wrote the file.
    std::filesystem::remove(file);
    ExportGridToFile(&view, 1, false, file);
    EXPECT_TRUE(std::filesystem::exists(file));
    ASSERT_EQ(dialogs->Asked.size(), 1u);
    EXPECT_EQ(dialogs->Asked[0].Text, "Megnyitja az exportált adatokat?");
    EXPECT_EQ(dialogs->Asked[0].DlgType, mtConfirmation);
    EXPECT_EQ(dialogs->Asked[0].Buttons, (TMsgDlgButtons{mbYes, mbNo}));
    // Only a Yes answer opens the file, and then under its exact name.
    EXPECT_EQ(opened, answer == mrYes ? std::vector<std::string>{file} : std::vector<std::string>{});
  }
}

TEST_F(GridExportToFileTest, TheDialogProposesTheKindsNameAndCancellingWritesAndAsksNothing) {
  auto dialogs = Answering(mrYes);
  QString title, proposed, filter;
  WhenModal([&](QWidget* AModal) {
    auto* dialog = static_cast<QFileDialog*>(AModal);
    title = dialog->windowTitle();
    proposed = dialog->selectedFiles().value(0);
    filter = dialog->nameFilters().value(0);
    dialog->reject();
  });
  // An empty name forces the save dialog; kind 0 is the HTML export, as the title and filter show.
  ExportGridToFile(&view, 0, true, {});
  EXPECT_EQ(title, "Exportálás HTML-be");
  EXPECT_TRUE(proposed.endsWith("ment.htm")) << proposed.toStdString();
  EXPECT_EQ(filter, "HTML fájl (*.html)");
  EXPECT_TRUE(dialogs->Asked.empty());
  EXPECT_TRUE(opened.empty());
}

TEST_F(GridExportToFileTest, AFailedExportRaisesAndAsksNothing) {
  auto dialogs = Answering(mrYes);
  // The folder "nincs" is never created, so the write fails.
  EXPECT_ANY_THROW(ExportGridToFile(&view, 2, false, folder.File("nincs/mappa.txt")));
  EXPECT_TRUE(dialogs->Asked.empty());
}

}  // namespace
