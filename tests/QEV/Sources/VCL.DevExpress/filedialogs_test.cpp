/*
 * Tests the file and folder dialog wrappers: the save and open dialogs, folder selection and the
 * conversion of filter texts. Each test registers a WhenModal action that inspects the dialog and
 * then accepts or rejects it. It then calls the blocking wrapper and checks the returned flag and
 * the in/out name. The fixture gives each test its own temporary folder with a subfolder "a" as
 * the start location.
 */
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <filesystem>

#include "qevvcl.filedialogs.h"
#include "qt_test_app.h"
#include "test_files.h"

namespace {

class FileDialogTest : public testing::Test {
protected:
  void SetUp() override {
    TestApplication();
    // Subfolder "a" must exist, because the save dialog is expected to start in the folder of the
    // passed file.
    std::filesystem::create_directories(folder.Path() / "a");
  }
  std::string Folder(const char* AName) const { return (folder.Path() / AName).string(); }
  tly_test::TTempFolder folder;
};

QString ProposedName(QFileDialog* ADialog) {
  // Reads the dialog's file-name line edit by its object name, which holds the name proposed to
  // the user.
  return ADialog->findChild<QLineEdit*>("fileNameEdit")->text();
}

TEST_F(FileDialogTest, TheSaveDialogStartsInTheFilesFolderWithAValidName) {
  struct Row {
    std::string Name;
    const char* Proposed;
  };
  // In the second row, the characters < > | and " are dropped from the proposed name, while the
  // passed path itself stays as given.
  const Row rows[] = {{Folder("a") + "/b.xlsx", "b.xlsx"}, {Folder("a") + "/b<>|\".xlsx", "b.xlsx"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    std::string fileName = row.Name;
    QString directory, proposed;
    // Adds 1 for each close with false and 100 for each close with true, so a total of 1 means the
    // after-close hook ran exactly once, with false.
    int afterClose = 0;
    // Rejecting stands for Cancel, so the wrapper must return false.
    WhenModal([](QWidget* AModal) { static_cast<QFileDialog*>(AModal)->reject(); });
    EXPECT_FALSE(ExecuteSaveFileDialog(
        false, fileName, "xlsx", "Excel fájlok (*.xlsx)|*.xlsx",
        [&](QFileDialog* ADialog) {
          // Called with the configured dialog; it records the start folder and proposed name and
          // checks the mode and filters.
          directory = ADialog->directory().absolutePath();
          proposed = ProposedName(ADialog);
          EXPECT_EQ(ADialog->acceptMode(), QFileDialog::AcceptSave);
          EXPECT_EQ(ADialog->nameFilters(), QStringList{"Excel fájlok (*.xlsx)"});
        },
        [&](QFileDialog*, bool AResult) { afterClose += AResult ? 100 : 1; }));
    EXPECT_EQ(directory.toStdString(), Folder("a"));
    EXPECT_EQ(proposed, QString::fromUtf8(row.Proposed));
    EXPECT_EQ(afterClose, 1);
    EXPECT_EQ(fileName, row.Name);  // cancelled: unchanged
  }
}

TEST_F(FileDialogTest, AConfirmedDialogGivesTheChosenFile) {
  std::string fileName = Folder("a") + "/b.xlsx";
  WhenModal([](QWidget* AModal) {
    auto* dialog = static_cast<QFileDialog*>(AModal);
    // A bare name, resolved by the dialog in its current folder "a".
    dialog->selectFile("c");
    static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
  });
  // The default extension is passed here with a leading dot, while the previous test passed it
  // without one; both add .xlsx.
  EXPECT_TRUE(ExecuteSaveFileDialog(false, fileName, ".xlsx", ""));
  EXPECT_EQ(fileName, Folder("a") + "/c.xlsx");  // the default extension is added

  // An open dialog wants an existing file.
  tly_test::WriteFileBytes(Folder("a") + "/meglevo.csv", "x");
  std::string opened;
  WhenModal([&](QWidget* AModal) {
    auto* dialog = static_cast<QFileDialog*>(AModal);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Megnyitás"));
    dialog->selectFile(QString::fromStdString(Folder("a") + "/meglevo.csv"));
    static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
  });
  // The title and start folder are passed straight through to the dialog.
  EXPECT_TRUE(ExecuteFileDialog(opened, false, false, "Megnyitás", Folder("a"), "", "CSV|*.csv"));
  EXPECT_EQ(opened, Folder("a") + "/meglevo.csv");
}

TEST_F(FileDialogTest, FilterTextsAndDialogKinds) {
  // Each description|pattern pair becomes one Qt name filter. A ;-separated pattern list is
  // appended space-separated in parentheses, while a description that already names its pattern is
  // kept as written.
  EXPECT_EQ(FileDialogNameFilters("Excel fájlok (*.xlsx)|*.xlsx|Minden fájl|*.csv;*.txt"),
            (QStringList{"Excel fájlok (*.xlsx)", "Minden fájl (*.csv *.txt)"}));
  // An empty filter text gives no filters at all.
  EXPECT_TRUE(FileDialogNameFilters("").isEmpty());
  // The first flag selects the Save classes and the second the Picture variants.
  EXPECT_EQ(GetFileDialogClass(true, true), fdcSavePictureDialog);
  EXPECT_EQ(GetFileDialogClass(true, false), fdcSaveDialog);
  EXPECT_EQ(GetFileDialogClass(false, true), fdcOpenPictureDialog);
  EXPECT_EQ(GetFileDialogClass(false, false), fdcOpenDialog);
}

TEST_F(FileDialogTest, SelectFolderAsksWithItsDefaultTitle) {
  std::string chosen = folder.Path().string();
  QString title;
  WhenModal([&](QWidget* AModal) {
    auto* dialog = static_cast<QFileDialog*>(AModal);
    title = dialog->windowTitle();
    dialog->reject();
  });
  // Cancel returns false and leaves the passed folder unchanged; without a title argument the
  // default title is shown.
  EXPECT_FALSE(SelectFolder(chosen));
  EXPECT_EQ(title, QStringLiteral("Kérem adja meg a könyvtárat"));
  EXPECT_EQ(chosen, folder.Path().string());

  WhenModal([&](QWidget* AModal) {
    auto* dialog = static_cast<QFileDialog*>(AModal);
    title = dialog->windowTitle();
    dialog->setDirectory(QString::fromStdString(Folder("a")));
    static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
  });
  // Accepting after a directory change returns that directory as the chosen folder.
  EXPECT_TRUE(SelectFolder(chosen, "Célkönyvtár"));
  EXPECT_EQ(title, QStringLiteral("Célkönyvtár"));
  EXPECT_EQ(chosen, Folder("a"));
}

}  // namespace
