/*
 * Golden-file tests for the three CSV writers. Each writer runs on the shared sample invoices into
 * memory. Every output file must match its stored expected bytes, and after decoding from CP1250
 * each of its rows must keep one fixed cell count. The tests also cover warnings and progress
 * reports, the empty run, grouped lines, invoice-number shortening, registration, and a write
 * error that must leave no file on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "converter.armada.h"
#include "converter.kulcssoft.h"
#include "converter.novitax.h"
#include "iconv_decode.h"
#include "sample_invoices.h"
#include "test_files.h"
#include "test_output_files.h"

using namespace tly_test;
namespace fs = std::filesystem;

namespace {

const std::string Target = "/export/export.csv";

// Reads a stored expected file from the source tree, byte for byte.
std::string Expected(const std::string& AName) {
  return ReadFileBytes(fs::path(SourceDir()) / "tests/converter/expected" / AName);
}

std::string DecodeCp1250(const std::string& ABytes) {
  return DecodeWithIconv(ABytes, "CP1250");
}

// Cells per row, counting separators outside quotation marks.
std::vector<int> ColumnCounts(const std::string& AText) {
  std::vector<int> counts;
  size_t start = 0;
  // Rows split at CRLF. A last row without CRLF still counts, an empty text gives no rows, and a
  // trailing CRLF adds a final row of one cell.
  while (start <= AText.size() && !AText.empty()) {
    const size_t end = AText.find("\r\n", start);
    const std::string row = AText.substr(start, end == std::string::npos ? std::string::npos : end - start);
    int cells = 1;
    bool quoted = false;
    for (const char c : row) {
      // A quotation mark toggles the quoted state, so a doubled mark inside a quoted cell toggles
      // twice and leaves the cell quoted.
      if (c == '"') quoted = !quoted;
      if (c == ';' && !quoted) ++cells;
    }
    counts.push_back(cells);
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return counts;
}

struct TRun {
  TMemoryOutputFiles Files;
  TValidationRecords Warnings;
  std::vector<std::string> Shown;
};

// Runs one writer over a March 2024 outbound period. The collapsed flag is set only when the
// parameter type has it, which if constexpr decides at compile time, so the same template serves
// plain parameters.
template <typename TWriter, typename TParams>
void RunWriter(TRun& ARun, TImportInvoiceList& AInvoices, bool ACollapsed = false) {
  TParams params("Minta Kft.", "12345678-2-41", false, idOutbound, Day(2024, 3, 1), Day(2024, 3, 31));
  params.SetFileNameOrPath(Target);
  if constexpr (std::is_same_v<TParams, TCollapsedConverterParams>) params.SetCollapsedItems(ACollapsed);
  TWriter writer(nullptr, &params);
  writer.SetOutputFiles(&ARun.Files);
  writer.Write(&AInvoices, [&](const std::string& AText) { ARun.Shown.push_back(AText); });
  // The warnings are copied out before the writer goes out of scope.
  ARun.Warnings = writer.Warnings();
}

void ExpectFile(const TRun& ARun, const std::string& AName, const std::string& AExpected, int AColumns) {
  const std::string& bytes = ARun.Files.Bytes(AName);
  EXPECT_EQ(bytes, Expected(AExpected)) << AName;
  for (const int count : ColumnCounts(DecodeCp1250(bytes))) EXPECT_EQ(count, AColumns) << AName;
}

// Each warning must be of log type, and it is flattened to "result | error | message" for
// comparison.
std::vector<std::string> WarningMessages(const TRun& ARun) {
  std::vector<std::string> messages;
  for (const TValidationRecord& record : ARun.Warnings) {
    EXPECT_EQ(record.ValidationType, vaLog);
    messages.push_back(platform::rtti::VarToStr(record.ResultCode) + " | " +
                       platform::rtti::VarToStr(record.ErrorCode) + " | " + record.Message);
  }
  return messages;
}

const std::string NoLinesWarning =
    "FIGYELEM | Nincs tétel | A(z) H-8 számú számlának nincs tétele, ezért nem került az import fájlba!";

// H-8 has no lines, so it gets the warning and no row. Three invoices are reported twice because
// each gives two rows.
TEST(ArmadaConverterTest, SampleInvoices) {
  TImportInvoiceList invoices;
  BuildSampleInvoices(invoices);
  TRun run;
  RunWriter<TArmadaConverter, TCollapsedConverterParams>(run, invoices);
  ExpectFile(run, Target, "armada.csv", 51);
  EXPECT_EQ(run.Files.FileNames(), (std::vector<std::string>{Target}));
  EXPECT_TRUE(run.Files.Committed());
  EXPECT_EQ(WarningMessages(run), (std::vector<std::string>{NoLinesWarning}));
  // One report per row.
  EXPECT_EQ(run.Shown, (std::vector<std::string>{"2024/000123", "2024/000123", "EU-7", "C-3", "C-3", "D-4",
                                                 "D-4", "E-55", "SZLA-2024-0042"}));
}

// Both parameter classes must give the same three files, with 32, 18 and 10 cells per row. Here
// each invoice is reported once, H-8 included, though it still gets the warning.
TEST(KulcsSoftConverterTest, SampleInvoices) {
  for (const bool defaultParams : {false, true}) {
    TImportInvoiceList invoices;
    BuildSampleInvoices(invoices);
    TRun run;
    // KSQBL runs with the default parameters, which have no CollapsedItems.
    if (defaultParams)
      RunWriter<TKulcsSoftConverter, TCustomConverterParams>(run, invoices);
    else
      RunWriter<TKulcsSoftConverter, TCollapsedConverterParams>(run, invoices);
    ExpectFile(run, Target, "kulcssoft.csv", 32);
    ExpectFile(run, "/export/export.001", "kulcssoft.001", 18);
    ExpectFile(run, "/export/export.002", "kulcssoft.002", 10);
    EXPECT_EQ(WarningMessages(run), (std::vector<std::string>{NoLinesWarning}));
    EXPECT_EQ(run.Shown, (std::vector<std::string>{"2024/000123", "EU-7", "C-3", "D-4", "E-55",
                                                   "SZLA-2024-0042", "H-8"}));
  }
}

TEST(NovitaxConverterTest, SampleInvoices) {
  TImportInvoiceList invoices;
  BuildSampleInvoices(invoices);
  TRun run;
  RunWriter<TNovitaxConverter, TCollapsedConverterParams>(run, invoices);
  // Checks the main file and the partner file, each with its own cell count.
  ExpectFile(run, Target, "novitax.csv", 74);
  ExpectFile(run, "/export/export_partner.csv", "novitax_partner.csv", 22);
  EXPECT_EQ(WarningMessages(run), (std::vector<std::string>{NoLinesWarning}));
}

// With no invoices, each writer leaves only an empty target, with no side files and no warnings.
TEST(CSVConvertersTest, AnEmptyListGivesAnEmptyTargetOnly) {
  TImportInvoiceList none;
  TRun armada, kulcs, novitax;
  RunWriter<TArmadaConverter, TCollapsedConverterParams>(armada, none);
  RunWriter<TKulcsSoftConverter, TCollapsedConverterParams>(kulcs, none);
  RunWriter<TNovitaxConverter, TCollapsedConverterParams>(novitax, none);
  for (const TRun* run : {&armada, &kulcs, &novitax}) {
    EXPECT_EQ(run->Files.FileNames(), (std::vector<std::string>{Target}));
    EXPECT_EQ(run->Files.Bytes(Target), "");
    EXPECT_TRUE(run->Warnings.empty());
  }
}

// The two lines on account 911 merge into one group line with net 300. The advance line on 453
// forms its own group with net 50.
TEST(CSVConvertersTest, CollapsedItemsWriteTheGroupLines) {
  TImportInvoiceList invoices;
  TImportInvoice& invoice =
      NewInvoice(invoices, "K-1", idOutbound, Day(2024, 5, 2), Day(2024, 5, 2), Day(2024, 5, 10));
  FillAlfa(*invoice.Customer());
  invoice.SetGrossAccountNumber(Variant(std::string("311")));
  SetAccounts(AddLine(invoice, "Egy", 27, "100", "27", "100", "27"), "911");
  SetAccounts(AddLine(invoice, "Kettő", 27, "200", "54", "200", "54"), "911");
  TImportInvoiceLine& advance = AddLine(invoice, "Előleg", 27, "50", "13.5", "50", "13.5");
  advance.SetAdvanceIndicator(true);
  SetAccounts(advance, "453");
  SumLines(invoice);
  TRun run;
  RunWriter<TKulcsSoftConverter, TCollapsedConverterParams>(run, invoices, true);
  // Two groups: the 27 % lines, and the advance line in a group of its own (second, so "Tétel (2)").
  // The gross 444.5 rounds to the even 444.
  EXPECT_EQ(run.Files.Bytes("/export/export.001"),
            "1;911;300;27;0;467;AKO;ANE;0;;\xC9rt\xE9kes\xEDt\xE9s (27%);;;;0;;;\r\n"
            "2;453;50;27;0;467;AKO;ANE;0;;\xC9rt\xE9kes\xEDt\xE9s (27%, El\xF5leg);;;;0;;;");
  EXPECT_EQ(run.Files.Bytes(Target),
            "1;Alfa Kft.;311;0;;K-1;TRANSFER;2024. 05. 02.;2024. 05. 02.;2024. 05. 10.;;444,5;HUF;1;;;K;8;1;"
            "350;444;0;0;;0;1;;|T\xE9tel (2) El\xF5leg!!;0;0;;");
}

// The cases show that results stay within ten characters, counted as characters rather than bytes,
// as the accented case shows. A year part shortens to two digits and leading zeros drop, so
// "2024/000123" gives "24/123" and "INV-0…07" gives "INV-7". Otherwise the text is cut at ten
// characters.
TEST(NovitaxConverterTest, ShortenInvoiceNumber) {
  const struct {
    const char* Number;
    int Year;
    const char* Short;
  } cases[] = {
      {"2024/000123", 2024, "24/123"},
      {"SZLA-2024-0042", 2024, "SZLA-2024-"},
      {"0000123/2024", 2024, "123/24"},
      {"ABCDEFGHIJ", 2024, "ABCDEFGHIJ"},
      {"SZ 0001/24", 2024, "SZ 0001/24"},
      {"ÁRVÍZTŰRŐ-000001", 2024, "ÁRVÍZTŰRŐ-"},
      {"INV-00000000000000000007", 2024, "INV-7"},
      // A numeric run that is no 32-bit integer stays as it is.
      {"INV-99999999999", 2024, "INV-999999"},
      {"20240000000012", 2024, "2024000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortenInvoiceNumber(c.Number, c.Year), c.Short) << c.Number;
}

// Each writer is registered under its code with a csv extension; KSQBL alone gets the base frame,
// matching its run with plain parameters above. The list is cleared afterwards so these
// registrations do not carry over.
TEST(CSVConvertersTest, RegisterUnderTheirCodes) {
  TCustomConverter::ClearWriters();
  RegisterArmadaConverter();
  RegisterKulcsSoftConverters();
  RegisterNovitaxConverter();
  const struct {
    const char* Code;
    const char* Caption;
    const char* Frame;
  } cases[] = {{"ARM", "Armada főkönyv", CollapsedConverterSettingsFrame},
               {"KS", "Kulcs-Soft főkönyv", CollapsedConverterSettingsFrame},
               {"KSQBL", "Kulcs-Soft főkönyv (Quibill)", BaseConverterSettingsFrame},
               {"NTAX", "NOVITAX", CollapsedConverterSettingsFrame}};
  for (const auto& c : cases) {
    TWriterInfoRecord info;
    ASSERT_TRUE(TCustomConverter::GetWriterInfo(c.Code, info)) << c.Code;
    EXPECT_EQ(info.Caption, c.Caption);
    EXPECT_EQ(info.FileNameOrExtension, "csv");
    EXPECT_FALSE(info.OnlyDirSelect);
    EXPECT_EQ(info.ConverterSettingFrameClass, c.Frame);
  }
  TCustomConverter::ClearWriters();
}

// A 500-byte disk makes the writer fail partway, and all three staged files must vanish. Rerunning
// on real files gives the stored bytes, with the side files named out.001 and out.002 after the
// target.
TEST(CSVConvertersTest, AWriteErrorLeavesNoFileBehind) {
  TTempFolder folder;
  TImportInvoiceList invoices;
  BuildSampleInvoices(invoices);
  TCollapsedConverterParams params("Minta Kft.", "12345678-2-41", false, idOutbound, Day(2024, 3, 1),
                                   Day(2024, 3, 31));
  params.SetFileNameOrPath(folder.File("out.csv"));
  {
    TFullDiskOutputFiles files(500);
    TKulcsSoftConverter writer(nullptr, &params);
    writer.SetOutputFiles(&files);
    EXPECT_THROW(writer.Write(&invoices, nullptr), platform::rtl::EWriteError);
  }
  EXPECT_TRUE(fs::is_empty(folder.Path()));
  // The same run on a disk with room writes all three files.
  TKulcsSoftConverter writer(nullptr, &params);
  writer.Write(&invoices, nullptr);
  EXPECT_EQ(ReadFileBytes(folder.File("out.csv")), Expected("kulcssoft.csv"));
  EXPECT_EQ(ReadFileBytes(folder.File("out.001")), Expected("kulcssoft.001"));
  EXPECT_EQ(ReadFileBytes(folder.File("out.002")), Expected("kulcssoft.002"));
}

}  // namespace
