/*
 * Tests the Quibill-family, RLB, Niara and KSZLAKET writers. Each test builds invoices in code,
 * writes them into an in-memory file set, and checks three things against fixed expectations: the
 * written bytes, the reported warnings, and the texts passed to the progress callback. The
 * fixture's Run template builds the parameters for a March 2024 outbound export, points the writer
 * at the memory files, writes, and flattens the warnings into "result | error | message" strings.
 * KSZLAKET output is copied to a temporary folder and read back by a Python dBase reader, so its
 * layout is checked by independent code. The last test checks the registry entries each Register
 * function adds.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common.feladas.h"
#include "converter.corvell.h"
#include "converter.nagymachinator.h"
#include "converter.niara.h"
#include "converter.quibill.h"
#include "converter.rlb.h"
#include "platform.sqlite.errors.h"
#include "sample_invoices.h"
#include "test_files.h"

using namespace tly_test;
namespace fs = std::filesystem;

namespace {

// The CSV writers are given this path, and TMemoryOutputFiles keys its bytes by path, so
// Files.Bytes(Target) returns exactly what was written there.
const std::string Target = "/export/export.csv";

std::string Expected(const std::string& AName) {
  // Reads a reference file from the source tree; the tests compare it byte for byte, so line ends
  // and encoding in the expected files must match the writer's output exactly.
  return ReadFileBytes(fs::path(SourceDir()) / "tests/converter/expected" / AName);
}

// The partner accounts come from the working posting configuration: the defaults.
class OnlineAndRLBConvertersTest : public testing::Test {
protected:
  // Initialising the configuration before each test and finalising it after keeps every test on
  // fresh defaults, unaffected by changes an earlier test made.
  void SetUp() override { InitializeFeladasConfig(); }
  void TearDown() override { FinalizeFeladasConfig(); }

  // TWriter is the converter class and TParams its parameter class; the parameters name the firm
  // with its tax number, outbound direction and the period 1 to 31 March 2024.
  template <typename TWriter, typename TParams>
  void Run(TImportInvoiceList& AInvoices, const std::string& ATarget = Target) {
    TParams params("Minta Kft.", "12345678-2-41", false, idOutbound, Day(2024, 3, 1), Day(2024, 3, 31));
    params.SetFileNameOrPath(ATarget);
    // if constexpr compiles this call only for TCollapsedConverterParams, so the other parameter
    // types need no SetCollapsedItems.
    if constexpr (std::is_same_v<TParams, TCollapsedConverterParams>) params.SetCollapsedItems(false);
    TWriter writer(nullptr, &params);
    writer.SetOutputFiles(&Files);
    // The callback appends each text the writer reports; the tests read Shown as the list of
    // invoice numbers in the order written.
    writer.Write(&AInvoices, [&](const std::string& AText) { Shown.push_back(AText); });
    // Cleared here so that Warnings holds only this run's records; Shown is not cleared by Run, so
    // the loop tests clear it themselves before each pass.
    Warnings.clear();
    for (const TValidationRecord& record : writer.Warnings())
      Warnings.push_back(platform::rtti::VarToStr(record.ResultCode) + " | " +
                         platform::rtti::VarToStr(record.ErrorCode) + " | " + record.Message);
  }

  // Written output keyed by path; tests that run a writer twice assign a fresh object to drop the
  // previous bytes.
  TMemoryOutputFiles Files;
  std::vector<std::string> Warnings;
  std::vector<std::string> Shown;
};

// Expected for the sample invoice H-8, which has a partner but no lines.
const std::string NoLinesWarning =
    "FIGYELEM | Nincs tétel | A(z) H-8 számú számlának nincs tétele, ezért nem került az import fájlba!";

// Runs the sample list through Quibill and then Corvell; both must give the same bytes, warning
// and callback texts. The list is rebuilt on each pass, and Files and Shown are reset.
TEST_F(OnlineAndRLBConvertersTest, QuibillAndCorvellWriteTheGeneralLayout) {
  for (const bool corvell : {false, true}) {
    TImportInvoiceList invoices;
    BuildSampleInvoices(invoices);
    Files = TMemoryOutputFiles();
    Shown.clear();
    if (corvell)
      Run<TCorvellQuibillConverter, TCustomConverterParams>(invoices);
    else
      Run<TQuibillConverter, TCustomConverterParams>(invoices);
    EXPECT_EQ(Files.Bytes(Target), Expected("quibill.csv"));
    EXPECT_EQ(Warnings, (std::vector<std::string>{NoLinesWarning}));
    // One entry per written line: 2024/000123, C-3 and D-4 have two lines each. G-7 (no data) and
    // H-8 (no lines) produce no entries.
    EXPECT_EQ(Shown, (std::vector<std::string>{"2024/000123", "2024/000123", "EU-7", "C-3", "C-3", "D-4",
                                               "D-4", "E-55", "SZLA-2024-0042"}));
  }
}

// NagyMachinator has its own expected file but reports the same single warning for H-8.
TEST_F(OnlineAndRLBConvertersTest, NagyMachinatorQuotesEveryAssignedCell) {
  TImportInvoiceList invoices;
  BuildSampleInvoices(invoices);
  Run<TNagyMachintaorQuibillConverter, TCustomConverterParams>(invoices);
  EXPECT_EQ(Files.Bytes(Target), Expected("nagymachinator.csv"));
  EXPECT_EQ(Warnings, (std::vector<std::string>{NoLinesWarning}));
}

// No invoices give a file with no bytes at all, not even a header row, and no warnings.
TEST_F(OnlineAndRLBConvertersTest, AnEmptyListGivesAnEmptyFile) {
  TImportInvoiceList none;
  Run<TQuibillConverter, TCustomConverterParams>(none);
  EXPECT_EQ(Files.Bytes(Target), "");
  EXPECT_TRUE(Warnings.empty());
}

// For each case, one 27 % invoice is built, with an optional 0 % advance line, and only the type
// code in the first data row is checked.
TEST_F(OnlineAndRLBConvertersTest, InvoiceTypeCodes) {
  // A cancellation stays "SS" when it also carries an advance; a final invoice deducting one is "VS".
  const struct {
    TInvoiceOperation Operation;
    const char* AdvanceNet;  // nullptr: no advance line
    const char* Code;
  } cases[] = {{ioCreate, nullptr, "SZ"},
               {ioModify, nullptr, "HS"},
               {ioStorno, "1000", "SS"},
               {ioCreate, "1000", "ES"},
               {ioCreate, "-1000", "VS"}};
  // Each case builds its own list and resets Files, so no row carries over between cases.
  for (const auto& c : cases) {
    TImportInvoiceList invoices;
    TImportInvoice& invoice =
        NewInvoice(invoices, "T-1", idOutbound, Day(2024, 3, 1), Day(2024, 3, 1), Day(2024, 3, 1));
    invoice.SetInvoiceOperation(c.Operation);
    AddLine(invoice, "Áru", 27, "5000", "1350", "5000", "1350");
    if (c.AdvanceNet)
      AddLine(invoice, "Előleg", 27, c.AdvanceNet, "0", c.AdvanceNet, "0").SetAdvanceIndicator(true);
    SumLines(invoice);
    Files = TMemoryOutputFiles();
    Run<TQuibillConverter, TCustomConverterParams>(invoices);
    const std::string& bytes = Files.Bytes(Target);
    // The first CR LF ends the header row, so firstRow starts at the invoice's row. For
    // "T-1;SZ;;…" the prefix before the first ";;" is "T-1;SZ".
    const std::string firstRow = bytes.substr(bytes.find("\r\n") + 2);
    EXPECT_EQ(firstRow.substr(0, firstRow.find(";;")), std::string("T-1;") + c.Code) << c.Code;
  }
}

// Runs the sample list through RLB and then Niara; both must write the same file, with no warnings
// at all.
TEST_F(OnlineAndRLBConvertersTest, RLBAndNiaraWriteTheSameCSV) {
  for (const bool niara : {false, true}) {
    TImportInvoiceList invoices;
    BuildSampleInvoices(invoices);
    Files = TMemoryOutputFiles();
    Shown.clear();
    if (niara)
      Run<TNIARARLBCSVConverter, TCollapsedConverterParams>(invoices);
    else
      Run<TRLBCSVConverter, TCollapsedConverterParams>(invoices);
    EXPECT_EQ(Files.Bytes(Target), Expected("rlb.csv"));
    EXPECT_TRUE(Warnings.empty());
    // One entry per invoice, in list order. H-8 appears even without lines and gives no warning
    // here, unlike Quibill; G-7 does not appear.
    EXPECT_EQ(Shown, (std::vector<std::string>{"2024/000123", "EU-7", "C-3", "D-4", "E-55", "SZLA-2024-0042",
                                               "H-8"}));
  }
}

// Builds an invoice with a 5000 net sale and a −1000/−270 advance deduction, and checks only the
// last row of the RLB CSV.
TEST_F(OnlineAndRLBConvertersTest, RLBTurnsTheSignOfADeductedAdvance) {
  TImportInvoiceList invoices;
  TImportInvoice& invoice =
      NewInvoice(invoices, "V-9", idOutbound, Day(2024, 3, 1), Day(2024, 3, 1), Day(2024, 3, 1));
  AddLine(invoice, "Áru", 27, "5000", "1350", "5000", "1350");
  AddLine(invoice, "Előleg", 27, "-1000", "-270", "-1000", "-270").SetAdvanceIndicator(true);
  SumLines(invoice);
  Run<TRLBCSVConverter, TCollapsedConverterParams>(invoices);
  const std::string& bytes = Files.Bytes(Target);
  // Columns 4 to 6 in forints with the sign turned; no accounts; the partner has no country code.
  std::vector<std::string> cells(21);
  // Only the listed cells hold values; all the other cells of the 21 stay empty.
  cells[1] = "VT";
  cells[2] = "11";
  cells[4] = "1000";
  cells[5] = "270";
  // Gross is the turned net plus the turned VAT: 1000 + 270 = 1270.
  cells[6] = "1270";
  cells[17] = "El\xF5leg";
  cells[19] = "T";
  std::string row;
  // Joins the cells with ";" and no leading separator, giving 20 separators for 21 cells.
  for (size_t i = 0; i < cells.size(); ++i) row += (i ? ";" : "") + cells[i];
  // rfind finds the last CR LF, so the row after it must be the whole rest of the file; the test
  // passes only if no CR LF follows the last record.
  EXPECT_EQ(bytes.substr(bytes.rfind("\r\n") + 2), row);
}

// python3-dbfread reads the table back: an independent dBase reader.
std::string ReadDbf(const std::string& APath) {
  // The script prints three header bytes: the version byte, the language driver byte at offset 29,
  // and the header date with 1900 added to the year byte. It then prints the field list as
  // name:type:length and each record joined by "|", with None shown as empty. Strict decoding
  // makes any byte invalid in cp1250 fail the run.
  const std::string script = R"PY(
import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp1250', char_decode_errors='strict')
raw = open(sys.argv[1], 'rb').read()
print('version', raw[0], 'ldid', raw[29], 'date', raw[1] + 1900, raw[2], raw[3])
print('fields', ','.join('%s:%s:%d' % (f.name, f.type, f.length) for f in t.fields))
for r in t:
    print('|'.join('' if v is None else str(v) for v in r.values()))
)PY";
  TTempFolder folder;
  WriteFileBytes(folder.File("read.py"), script);
  const std::string out = folder.File("out.txt");
  // Debian's own interpreter, which has the packaged reader.
  const std::string command =
      "/usr/bin/python3 " + folder.File("read.py") + " '" + APath + "' > " + out + " 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFileBytes(out);
  return ReadFileBytes(out);
}

TEST_F(OnlineAndRLBConvertersTest, KszlaketTableReadsBack) {
  TImportInvoiceList invoices;
  BuildSampleInvoices(invoices);
  // Given "/export", the KSZLAKET writer treats it as a folder and writes a fixed file name inside
  // it. The ASSERT below requires that to be its only file.
  Run<TRLBConverterKSZLAKET, TCustomConverterParams>(invoices, "/export");
  ASSERT_EQ(Files.FileNames(), (std::vector<std::string>{"/export/KSZLAKET.DBF"}));
  TTempFolder folder;
  WriteFileBytes(folder.File("KSZLAKET.DBF"), Files.Bytes("/export/KSZLAKET.DBF"));
  // The header's date bytes hold the day of the write, so the expected first line is built from
  // today's date.
  const platform::types::TDateParts today = platform::types::DecodeDate(platform::types::Date());
  const std::string fields =
      "fields KONYVEL:L:1,KELT:D:8,DATUM:D:8,FIZHAT:D:8,BIZSZAM:C:30,PARTKOD:N:9,CEGNEV:C:40,IRSZAM:C:6,"
      "VAROS:C:30,CIM:C:50,SZOVEG:C:25,FIZMOD:N:4,AFAKOD1:N:4,NETTO1:N:18,AFA1:N:18,AFAKOD2:N:4,NETTO2:N:18,"
      "AFA2:N:18,AFAKOD3:N:4,NETTO3:N:18,AFA3:N:18,AFAKOD4:N:4,NETTO4:N:18,AFA4:N:18,KIEGY:L:1,PENZKOD:C:1,"
      "KIEGYBIZ:C:15,KIEGYDAT:D:8,AFADAT:D:8,ADOSZAM:C:13\n";
  // A record as dbfread gives it: the fields up to FIZMOD, the four VAT-rate groups (AFAKODn, NETTOn,
  // AFAn; unused ones blank), then KIEGY to ADOSZAM.
  const auto record = [](const std::string& AHead, std::vector<std::string> AGroups,
                         const std::string& ATail) {
    // Pads to 12 values, four groups of AFAKODn, NETTOn and AFAn, so unused groups print as blank
    // cells. For example, {"11","101","27"} fills group 1 and leaves groups 2 to 4 empty.
    AGroups.resize(12);
    std::string text = AHead;
    for (const std::string& value : AGroups) text += "|" + value;
    return text + "|" + ATail + "\n";
  };
  // The SZOVEG text and FIZMOD 2 shared by the transfer sales; E-55 (a purchase) and
  // SZLA-2024-0042 (cash, FIZMOD 1) spell out their own.
  const std::string sale = "|Értékesítés árbevétele|2";
  // The 27 % group first, as the first line is the 27 % one; the euro sums stand rounded as they are.
  // The purchase text is longer than its field of 25 characters, which keeps its first 25.
  const std::string expected =
      "version 3 ldid 200 date " + std::to_string(today.Year) + " " + std::to_string(today.Month) + " " +
      std::to_string(today.Day) + "\n" + fields +
      record("True|2024-03-05|2024-03-04|2024-03-20|2024/000123|0|Alfa Kft.|1111|Budapest| Fő utca 1." + sale,
             {"11", "10000", "2700", "3", "2000", "100"}, "False||||2024-03-04|11111111-2-41") +
      record("True|2024-03-06|2024-03-06|2024-04-05|EU-7|0|Beta GmbH|10115|Berlin| Hauptstraße 5" + sale,
             {"11", "101", "27"}, "False||||2024-03-06|") +
      record(
          "True|2024-03-07|2024-03-07|2024-03-15|C-3|0|Gamma Bt.|6720|Szeged| Kossuth Lajos sugárút 10 B 2 3 "
          "12" +
              sale,
          {"4", "70000", "0"}, "False||||2024-03-07|22222222-1-13") +
      record("True|2024-03-08|2024-03-08|2024-03-08|D-4|0|Alfa Kft.|1111|Budapest| Fő utca 1." + sale,
             {"11", "6000", "1620"}, "False||||2024-03-08|11111111-2-41") +
      record(
          "True|2024-03-11|2024-03-10|2024-03-25|E-55|0|Delta Zrt.|9021|Győr| Baross Gábor út 7."
          "|Szolgáltalás/termék vásár|2",
          {"4", "80000", "0"}, "False||||2024-03-10|33333333-2-44") +
      record(
          "True|2024-03-12|2024-03-12|2024-03-12|SZLA-2024-0042|0|Kiss Anna|4025|Debrecen| Piac utca 3."
          "|Értékesítés árbevétele|1",
          {"11", "3000", "810"}, "False|||||") +
      record("True|2024-03-13|2024-03-13|2024-03-28|H-8|0|Alfa Kft.|1111|Budapest| Fő utca 1." + sale, {},
             "False||||2024-03-13|11111111-2-41");
  EXPECT_EQ(ReadDbf(folder.File("KSZLAKET.DBF")), expected);
  // EU-7's euro amounts are written unconverted, hence this single warning; KSZLAKET gives no
  // warning for H-8.
  EXPECT_EQ(Warnings,
            (std::vector<std::string>{"FIGYELEM | Devizás számla | A(z) EU-7 számú számla devizás "
                                      "(EUR): a KSZLAKET.DBF az összegeit forintként kapja, ellenőrizze!"}));
}

// Five VAT rates exceed the table's four AFAKOD groups, so the write must throw and must leave
// nothing behind in the folder.
TEST_F(OnlineAndRLBConvertersTest, KszlaketRefusesAFifthVatRateAndLeavesNoFile) {
  TTempFolder folder;
  TImportInvoiceList invoices;
  TImportInvoice& invoice =
      NewInvoice(invoices, "R-5", idOutbound, Day(2024, 3, 1), Day(2024, 3, 1), Day(2024, 3, 1));
  for (const int rate : {27, 18, 5, 0, 12}) AddLine(invoice, "Áru", rate, "100", "0", "100", "0");
  SumLines(invoice);
  TCustomConverterParams params("Minta Kft.", "12345678-2-41", false, idOutbound, Day(2024, 3, 1),
                                Day(2024, 3, 31));
  // The writer is given no memory files here, so it writes into the real temporary folder; the
  // emptiness check below can then see any partial file.
  params.SetFileNameOrPathMode(npmPath);
  params.SetFileNameOrPath(folder.Path().string());
  TRLBConverterKSZLAKET writer(nullptr, &params);
  try {
    writer.Write(&invoices, nullptr);
    ADD_FAILURE() << "a fifth VAT rate was written";
  } catch (const platform::sqlite::EDatabaseError& error) {
    // The failure comes from the table layer as a missing fifth rate-code field, not from a check
    // in the converter.
    EXPECT_STREQ(error.what(), "Field 'AFAKOD5' not found");
  }
  EXPECT_TRUE(fs::is_empty(folder.Path()));
}

TEST_F(OnlineAndRLBConvertersTest, RegisterUnderTheirCodes) {
  // Clearing the registry before and after leaves exactly these six writers registered, and
  // nothing leaks into other tests.
  TCustomConverter::ClearWriters();
  RegisterQuibillConverter();
  RegisterCorvellConverter();
  RegisterNagyMachinatorConverter();
  RegisterRLBConverters();
  RegisterNiaraConverter();
  const struct {
    const char* Code;
    const char* Caption;
    const char* Extension;
    bool FolderOnly;
    const char* Frame;
  } cases[] = {{"QBA", "Quibill (Átalános)", "csv", false, BaseConverterSettingsFrame},
               {"CRVQBL", "Corvell főkönyv (Quibill)", "csv", false, BaseConverterSettingsFrame},
               {"NMQBL", "Nagy Machinátor (Quibill)", "csv", false, BaseConverterSettingsFrame},
               {"RLBKSZ", "RLB-60 (KSZLAKET)", "KSZLAKET.DBF", true, BaseConverterSettingsFrame},
               {"RLBCSV", "RLB-60 (CSV)", "csv", false, CollapsedConverterSettingsFrame},
               {"NIARACSV", "Niara könyvelés (CSV)", "csv", false, CollapsedConverterSettingsFrame}};
  for (const auto& c : cases) {
    TWriterInfoRecord info;
    ASSERT_TRUE(TCustomConverter::GetWriterInfo(c.Code, info)) << c.Code;
    EXPECT_EQ(info.Caption, c.Caption);
    EXPECT_EQ(info.FileNameOrExtension, c.Extension);
    EXPECT_EQ(info.OnlyDirSelect, c.FolderOnly);
    EXPECT_EQ(info.ConverterSettingFrameClass, c.Frame);
  }
  TCustomConverter::ClearWriters();
}

}  // namespace
