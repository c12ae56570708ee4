/*
 * Tests grid export. An ExportTable holds headers and rows of cells, each cell with its text and
 * an optional number. The table is rendered as HTML, XML, tab-separated text or an XLS workbook,
 * and ExportTableOfView builds such a table from a QTreeView. The XLS output is checked by running
 * Python's xlrd on the written file and comparing its dump of every cell.
 */
#include "platform.ui.gridexport.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <string>
#include <vector>

#include "platform.rtl.exceptions.h"
#include "test_files.h"
#include "ui_test_app.h"

// The spawned interpreter receives the test process's environment through this pointer.
extern char** environ;

namespace {

using platform::ui::ExportKind;
using platform::ui::ExportTable;

// In the first row, markup characters sit beside a cell that carries both a text and a number. In
// the second row, a tab, a newline and quotes sit beside an empty cell with no number.
ExportTable SmallTable() {
  ExportTable table;
  table.Headers = {"Számla", "Összeg"};
  table.Rows = {{{"<b>&", std::nullopt}, {"1 250,5", 1250.5}},
                {{"Tab\there\nnew \"line\"", std::nullopt}, {"", std::nullopt}}};
  return table;
}

// Reads the workbook with xlrd and prints each cell as row:col:type:value, one a line.
std::string ReadWithXlrd(const std::string& AFileName, const tly_test::TTempFolder& AFolder) {
  // The script writes the sheet name first, then every cell of the used range as
  // row:col:ctype:value. In xlrd, ctype 0 is empty, 1 is text and 2 is a number.
  const std::string script = R"(import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
with open(sys.argv[2], 'w', encoding='utf-8') as out:
    out.write(sheet.name + '\n')
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            out.write('%d:%d:%d:%s\n' % (r, c, cell.ctype, cell.value))
)";
  const std::string output = AFolder.File("xlrd.txt");
  // The script runs with "-c", taking the workbook and output paths as sys.argv[1] and
  // sys.argv[2]. Writing the dump to a file keeps it apart from anything the interpreter prints.
  std::vector<std::string> args = {"/usr/bin/python3", "-c", script, AFileName, output};
  std::vector<char*> argv;
  // posix_spawn takes non-const char pointers; data() on the non-const strings provides them, and
  // the strings outlive the spawn.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Failures return marker strings instead of throwing, so the caller's comparison reports them as
  // a plain mismatch.
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return "spawn failed";
  int status = 0;
  waitpid(pid, &status, 0);
  // A non-zero exit or a death by signal means xlrd could not read the workbook.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "xlrd failed";
  return tly_test::ReadFileBytes(output);
}

TEST(GridExportTest, HtmlAndXmlKeepOutsideTextAsText) {
  const ExportTable table = SmallTable();
  EXPECT_EQ(
      platform::ui::HtmlOfTable(table),
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n<table border=\"1\">\n"
      "<tr><th>Számla</th><th>Összeg</th></tr>\n"
      "<tr><td>&lt;b&gt;&amp;</td><td>1 250,5</td></tr>\n"
      "<tr><td>Tab\there\nnew &quot;line&quot;</td><td></td></tr>\n"
      "</table>\n</body>\n</html>\n");
  ExportTable control = table;
  // XML 1.0 text cannot hold a control character, so XmlOfTable writes a replacement character in
  // its place and keeps the letters around it. HTML keeps tabs and newlines as they are and
  // escapes quotes.
  control.Rows[1][1].Text = std::string("a\x01z");
  EXPECT_EQ(
      platform::ui::XmlOfTable(control),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table>\n  <columns>\n"
      "    <column>Számla</column>\n    <column>Összeg</column>\n  </columns>\n"
      "  <row>\n    <cell>&lt;b&gt;&amp;</cell>\n    <cell>1 250,5</cell>\n  </row>\n"
      "  <row>\n    <cell>Tab\there\nnew &quot;line&quot;</cell>\n    <cell>a\xEF\xBF\xBDz</cell>\n  </row>\n"
      "</table>\n");
}

TEST(GridExportTest, TextIsTabSeparatedWithCellBreaksFlattened) {
  // Tabs and newlines inside a cell become spaces, so each row stays on one line and the tab still
  // separates columns; markup characters are left as they are.
  EXPECT_EQ(platform::ui::TextOfTable(SmallTable()),
            "Számla\tÖsszeg\n<b>&\t1 250,5\nTab here new \"line\"\t\n");
}

TEST(GridExportTest, XlsIsAWorkbookThatXlrdReadsBackCellByCell) {
  tly_test::TTempFolder folder;
  const std::string file = folder.File("ment.xls");
  platform::ui::WriteExportFile(file, ExportKind::Xls, SmallTable());
  // The number cell reads back as ctype 2 with value 1250.5 rather than its formatted text, the
  // empty cell reads back as ctype 0, and the sheet name is fixed.
  EXPECT_EQ(ReadWithXlrd(file, folder),
            "Munka1\n"
            "0:0:1:Számla\n0:1:1:Összeg\n"
            "1:0:1:<b>&\n1:1:2:1250.5\n"
            "2:0:1:Tab\there\nnew \"line\"\n2:1:0:\n");
  // Writing leaves no ".tmp" file beside the target.
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
}

TEST(GridExportTest, LongXlsStringTablesSpanContinueRecords) {
  // 600 distinct texts of 30 characters pass the 8224-byte record limit several times, some cut mid-text.
  ExportTable table;
  table.Headers = {"Szöveg"};
  for (int i = 0; i < 600; ++i) {
    std::string text = "őrző-" + std::to_string(i);
    // Sizes each text to 30 characters rather than bytes. "őrző-0" is 6 characters but 8 UTF-8
    // bytes, so resize(30 + 8 - 6) pads it with 24 'x' to 30 characters.
    text.resize(30 + text.size() - QString::fromStdString(text).size(), 'x');
    table.Rows.push_back({{text, std::nullopt}});
  }
  tly_test::TTempFolder folder;
  const std::string file = folder.File("long.xls");
  platform::ui::WriteExportFile(file, ExportKind::Xls, table);
  const std::string read = ReadWithXlrd(file, folder);
  // The header takes row 0, so text i is at xlrd row i+1, and row 600 holds the last text.
  ASSERT_NE(read.find("\n600:0:1:"), std::string::npos) << read.substr(0, 200);
  // The sampled rows are spread over the string table, so texts that come after record breaks are
  // checked too.
  for (int i : {0, 137, 272, 599}) {
    const std::string expected =
        "\n" + std::to_string(i + 1) + ":0:1:" + table.Rows[static_cast<std::size_t>(i)][0].Text + "\n";
    EXPECT_NE(read.find(expected), std::string::npos) << expected;
  }
}

TEST(GridExportTest, EveryKindAppearsWholeAndAnUnwritableTargetRaises) {
  tly_test::TTempFolder folder;
  for (auto kind : {ExportKind::Html, ExportKind::Txt, ExportKind::Xml, ExportKind::Xls}) {
    const std::string file = folder.File("out" + std::to_string(static_cast<int>(kind)));
    platform::ui::WriteExportFile(file, kind, SmallTable());
    EXPECT_FALSE(tly_test::ReadFileBytes(file).empty());
    // For every kind, a target inside folders that do not exist raises EFCreateError instead of
    // creating the folders.
    EXPECT_THROW(platform::ui::WriteExportFile(folder.File("nincs/ilyen/mappa.x"), kind, SmallTable()),
                 platform::rtl::EFCreateError);
  }
}

TEST(GridExportTest, TheViewGivesItsVisibleColumnsAndAllRowsOfCollapsedGroups) {
  UiTestApplication();
  QStandardItemModel model;
  model.setHorizontalHeaderLabels({"Csoport", "Rejtett", "Összeg"});
  auto* group = new QStandardItem("2026. január");
  auto* nested = new QStandardItem("Beszállító A");
  auto* amount = new QStandardItem;
  amount->setData(10.5, Qt::EditRole);
  nested->appendRow({new QStandardItem("<b>&"), new QStandardItem("x"), amount});
  group->appendRow({nested, new QStandardItem, new QStandardItem});
  model.appendRow({group, new QStandardItem, new QStandardItem});
  QTreeView view;
  view.setModel(&model);
  // The hidden column is left out of the export. The tree is collapsed, yet the group, the nested
  // group and the leaf still each become a row, in tree order.
  view.setColumnHidden(1, true);
  view.collapseAll();
  const ExportTable table = platform::ui::ExportTableOfView(view);
  ASSERT_EQ(table.Headers, (std::vector<std::string>{"Csoport", "Összeg"}));
  ASSERT_EQ(table.Rows.size(), 3u);
  EXPECT_EQ(table.Rows[0][0].Text, "2026. január");
  EXPECT_EQ(table.Rows[1][0].Text, "Beszállító A");
  EXPECT_EQ(table.Rows[2][0].Text, "<b>&");
  // A cell's Number comes from the double in its EditRole; a cell holding only text has no number.
  EXPECT_EQ(table.Rows[2][1].Number, 10.5);
  EXPECT_FALSE(table.Rows[2][0].Number.has_value());
}

}  // namespace
