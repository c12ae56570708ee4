/*
 * Exercises TNOIExport by building invoices in memory, exporting them to a temporary folder in
 * each export kind, and reading the written workbook back through a Python script run by
 * RunPythonOracle. The script's tab-separated output is parsed into a TBookDump, keyed by
 * "sheet!cell" and "sheet!column", so the tests can compare values, cell types, number formats,
 * bold, fill, alignment, sheet order and column widths. TInvoices owns the invoices and gives each
 * one a customer name and fixed dates. A test typically calls Add and AddLine, then Export, then
 * ReadBack, then ExpectCells.
 */
#include "kontir.export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "invoice_fixture.h"
#include "platform.rtl.exceptions.h"
#include "python_oracle.h"
#include "test_files.h"

namespace fs = std::filesystem;
using platform::types::EncodeDate;
using tly_test::AddLine;

namespace {

// One cell as the readback prints it: the openpyxl data type, the value as text, the number
// format, the bold flag, and the fill and alignment texts.
struct TCellDump {
  std::string Type, Value, Format;
  bool Bold = false;
  std::string Fill, Align;
};

struct TBookDump {
  // Sheet names in workbook order, so tests can check both the names and their order.
  std::vector<std::string> Sheets;
  std::map<std::string, TCellDump> Cells;  // "sheet!A1"
  std::map<std::string, double> Widths;    // "sheet!A"

  // Returns a shared default for any address the dump lacks, so tests may ask for cells that were
  // never written without a lookup failure.
  const TCellDump& Cell(const std::string& AAddress) const {
    // Static so the returned reference outlives the call. Fill and Align are "-", the text the
    // tests also expect for a written cell without fill or alignment (J1 below), so an absent cell
    // and an unstyled one compare alike.
    static const TCellDump empty{"", "", "", false, "-", "-"};
    auto found = Cells.find(AAddress);
    return found == Cells.end() ? empty : found->second;
  }
};

// Splits a line on tabs and keeps empty fields, because the readback prints empty values as
// nothing between two tabs.
std::vector<std::string> Split(const std::string& ALine) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(ALine);
  while (std::getline(in, part, '\t')) parts.push_back(part);
  // getline gives no field after a final tab: "a\tb\t" yields only "a" and "b", and this adds the
  // third, empty field so a cell line ending in an empty alignment still has 8 parts.
  if (!ALine.empty() && ALine.back() == '\t') parts.emplace_back();
  return parts;
}

// The workbook as openpyxl reads it (tests/converter/xlsx_readback.py).
TBookDump ReadBack(const std::string& AFileName) {
  // Runs the readback script on the file and collects everything it printed.
  const std::string output = tly_test::RunPythonOracle(TLY_XLSX_READBACK, AFileName);
  TBookDump dump;
  std::istringstream lines(output);
  // The first field names the record: "sheets" lists every sheet, "width" gives a "sheet!column"
  // key and a width, and "cell" gives address, type, value, format, bold as "1", fill and
  // alignment. Any other record, or a cell line without exactly 8 fields, is ignored.
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> parts = Split(line);
    if (parts[0] == "sheets")
      dump.Sheets.assign(parts.begin() + 1, parts.end());
    else if (parts[0] == "width")
      dump.Widths[parts[1]] = std::stod(parts[2]);
    else if (parts[0] == "cell" && parts.size() == 8)
      dump.Cells[parts[1]] = {parts[2], parts[3], parts[4], parts[5] == "1", parts[6], parts[7]};
  }
  return dump;
}

// One expected cell: its value as printed, and its type and number format when given.
struct TExpectedCell {
  // An empty Type or Format means that field is not checked, so most entries give only an address
  // and a value.
  std::string Address, Value, Type = {}, Format = {};
};

// Prefixes each address with the sheet and "!" to form the dump key, and streams the address into
// every failure message to name the cell that differs.
void ExpectCells(const TBookDump& ABook, const std::string& ASheet,
                 std::initializer_list<TExpectedCell> ACells) {
  for (const TExpectedCell& expected : ACells) {
    const TCellDump& cell = ABook.Cell(ASheet + "!" + expected.Address);
    // The value is always compared, so an expected "" also passes for a cell that was never
    // written, because Cell then returns the empty default.
    EXPECT_EQ(expected.Value, cell.Value) << expected.Address;
    if (!expected.Type.empty()) {
      EXPECT_EQ(expected.Type, cell.Type) << expected.Address;
    }
    if (!expected.Format.empty()) {
      EXPECT_EQ(expected.Format, cell.Format) << expected.Address;
    }
  }
}

// The invoices of the tests, owned by the list.
struct TInvoices {
  // The list owns every invoice Add creates, so the references Add returns stay valid only while
  // this object lives.
  platform::rtti::TObjectList<TImportInvoice> List;

  TImportInvoice& Add(const std::string& ANumber, const std::string& ACurrency = "HUF") {
    auto* invoice = new TImportInvoice();
    invoice->SetInvoiceNumber(ANumber);
    invoice->SetCurrencyCode(ACurrency);
    invoice->Customer()->SetName("Vevő " + ANumber);
    invoice->SetInvoiceIssueDate(EncodeDate(2024, 3, 1));
    invoice->SetInvoiceDeliveryDate(EncodeDate(2024, 2, 29));
    invoice->SetPaymentDate(EncodeDate(2024, 3, 15));
    List.Add(invoice);
    return *invoice;
  }
};

// Sets kind, target and grouping before Execute. The target is returned as given, not as written:
// an ".xls" target is saved as ".xlsx" (see the first sheet test).
std::string Export(TNOIExportKind AKind, const std::string& ATarget, TInvoices& AInvoices,
                   bool AGrouped = false) {
  TNOIExport exporter;
  exporter.SetExportKind(AKind);
  exporter.SetFileNameOrPath(ATarget);
  exporter.SetGroupedLines(AGrouped);
  exporter.Execute(AInvoices.List);
  return ATarget;
}

}  // namespace

// A code becomes "[$CODE]" in the format only when it is three capital letters. An empty code
// falls back to HUF, and lower case, quotes or brackets, or a fourth letter give the plain amount
// format.
TEST(NOIExport, CurrencyFormatTakesOnlyAThreeLetterCode) {
  const std::pair<std::string, std::string> cases[] = {
      {"EUR", "#,##0.00\\ [$EUR]"}, {"", "#,##0.00\\ [$HUF]"},
      {"eur", "#,##0.00"},     // not a code of the wire format
      {"EU\"]0", "#,##0.00"},  // would end the bracket and add its own format text
      {"EURO", "#,##0.00"},
  };
  for (const auto& [code, format] : cases) EXPECT_EQ(format, TNOIExport::CurrencyFormat(code)) << code;
}

// Slashes, dots, backslashes, colons, stars and question marks each become "_", and an empty
// number gives "_" so the file name is never empty.
TEST(NOIExport, InvoiceFileNameReplacesInvalidCharactersAndDots) {
  EXPECT_EQ("A_2024_17", TNOIExport::InvoiceFileName("A/2024/17"));
  EXPECT_EQ("SZ_2024_17", TNOIExport::InvoiceFileName("SZ.2024.17"));
  EXPECT_EQ("a_b_c_d_e", TNOIExport::InvoiceFileName("a\\b:c*d?e"));
  EXPECT_EQ("_", TNOIExport::InvoiceFileName(""));
}

// The invoice sheet: headers, bold first row, text cells that stay text, dates as dates, the amount
// format of each invoice's currency, and the extension made ".xlsx".
TEST(NOIExport, OnlyHeaderWritesOneInvoiceRowEach) {
  tly_test::TTempFolder dir{"tly_export"};
  TInvoices invoices;
  TImportInvoice& eur = invoices.Add("E-1", "EUR");
  // A formula-like customer name checks that text beginning with "=" is written as text, not as a
  // formula.
  eur.Customer()->SetName("=HYPERLINK(\"http://x\";\"y\")");
  // The leading zero of "0311" survives only if the account is written as text (F2 type "s").
  eur.SetGrossAccountNumber(Variant("0311"));
  eur.SetSmallBusiness(true);
  eur.SetPaymentMethod(pmTransfer);
  // NoDateValue clears the fixed payment date that Add set, so J2 must come out empty.
  eur.SetPaymentDate(TDate{platform::types::NoDateValue});
  eur.SetInvoiceNetAmount(Currency::Parse("1234.5"));
  eur.SetInvoiceVatAmount(Currency::Parse("333.32"));
  eur.SetInvoiceGrossAmount(Currency::Parse("1567.82"));
  // An empty currency code gives the HUF amount format in K3.
  TImportInvoice& huf = invoices.Add("H-2", "");
  huf.SetCashAccounting(true);
  huf.SetSelfBilling(true);
  huf.SetInvoiceNetAmount(Currency(-100));

  Export(ekOnlyHeader, dir.File("export.xls"), invoices);
  // The exporter changes the ".xls" extension, so no file may exist under the name that was
  // passed.
  ASSERT_FALSE(fs::exists(dir.File("export.xls")));
  const TBookDump book = ReadBack(dir.File("export.xlsx"));

  EXPECT_EQ(std::vector<std::string>{"Számlák"}, book.Sheets);
  const char* headers[] = {"K",
                           "Ö",
                           "P",
                           "Számlaszám",
                           "Ügyfél",
                           "Bruttó FKVSZ",
                           "Fizetés módja",
                           "Kelte",
                           "Telj. idő",
                           "Fiz. határidő",
                           "Nettó",
                           "Áfa",
                           "Bruttó"};
  // char('A' + col) is safe here because the 13 columns end at M, before Z.
  for (int col = 0; col < 13; ++col) {
    const std::string address = std::string("Számlák!") + char('A' + col) + "1";
    EXPECT_EQ(headers[col], book.Cell(address).Value) << address;
    EXPECT_TRUE(book.Cell(address).Bold) << address;
  }
  EXPECT_FALSE(book.Cell("Számlák!D2").Bold);
  // Amount headers are right-aligned, while the date header J1 has no alignment.
  EXPECT_EQ("right", book.Cell("Számlák!K1").Align);
  EXPECT_EQ("-", book.Cell("Számlák!J1").Align);

  // Traced from the setters: SmallBusiness on E-1 gives the "X" in A2, and CashAccounting and
  // SelfBilling on H-2 give B3 and C3.
  ExpectCells(book, "Számlák", {{"A2", "X"}, {"B2", ""}, {"B3", "X"}, {"C3", "X"}});
  // A partner name that looks like a formula stays a text.
  ExpectCells(book, "Számlák",
              {{"E2", "=HYPERLINK(\"http://x\";\"y\")", "s"},
               {"F2", "0311", "s"},
               {"F3", ""},  // no account assigned
               {"G2", "TRANSFER"},
               {"G3", "CASH"},
               {"H2", "2024-03-01", "d", "yyyy.mm.dd"},
               {"I2", "2024-02-29"},
               {"J2", ""},  // no payment date
               {"J3", "2024-03-15"}});

  // The net amount stays a number (type "n") and takes its own invoice's currency format: EUR in
  // row 2, HUF in row 3.
  EXPECT_EQ("n", book.Cell("Számlák!K2").Type);
  EXPECT_EQ("1234.5", book.Cell("Számlák!K2").Value);
  EXPECT_EQ("#,##0.00\\ [$EUR]", book.Cell("Számlák!K2").Format);
  EXPECT_EQ("right", book.Cell("Számlák!K2").Align);
  EXPECT_EQ("1567.82", book.Cell("Számlák!M2").Value);
  EXPECT_EQ("-100", book.Cell("Számlák!K3").Value);
  EXPECT_EQ("#,##0.00\\ [$HUF]", book.Cell("Számlák!K3").Format);

  // Widths follow the longest text: the formula-like name is longer than its header.
  EXPECT_GT(book.Widths.at("Számlák!E"), 27.0);
  EXPECT_LT(book.Widths.at("Számlák!A"), 5.0);
}

// One row per line with the invoice columns repeated, the fills alternating per invoice, and an
// invoice without lines giving no row.
TEST(NOIExport, OnlyDetailsFillsTheRowsOfEachInvoiceInTurn) {
  tly_test::TTempFolder dir{"tly_export"};
  TInvoices invoices;
  TImportInvoice& first = invoices.Add("F-1", "EUR");
  // The 27 % line gets two account numbers and the advance flag, which show up as N2, O2 and K2
  // below.
  TImportInvoiceLine& vat27 = AddLine(first, "Áru", 27, "100", "27", "100", "27");
  vat27.SetLineNetAccountNumber(Variant("911"));
  vat27.SetLineVatAccountNumberPayable(Variant("467"));
  vat27.SetAdvanceIndicator(true);
  TImportInvoiceLine& vat0 = AddLine(first, "Mentes", 0, "50", "0", "50", "0");
  vat0.SetVatExemption("AAM");
  vat0.SetVatDomesticReverseCharge(true);
  // An invoice without lines gives no row, so rows 2 and 3 hold F-1's lines, row 4 F-2 and row 5
  // F-3.
  invoices.Add("Üres");  // no lines
  AddLine(invoices.Add("F-2"), "Szolgáltatás", 5, "200", "10", "200", "10");
  AddLine(invoices.Add("F-3"), "Díj", 18, "10", "2", "10", "2");

  Export(ekOnlyDetails, dir.File("tetelek"), invoices);
  const TBookDump book = ReadBack(dir.File("tetelek.xlsx"));

  EXPECT_EQ(std::vector<std::string>{"Számlák"}, book.Sheets);
  // In this kind the line columns start at K, right after the payment date in J, because the
  // invoice amount columns are left out.
  ExpectCells(book, "Számlák",
              {{"J1", "Fiz. határidő"},
               {"K1", "E"},  // line columns follow at once: no invoice amounts
               {"R1", "Áfa %"},
               {"V1", "Bruttó"}});
  EXPECT_TRUE(book.Cell("Számlák!V1").Bold);
  EXPECT_EQ("right", book.Cell("Számlák!T1").Align);

  // Fills alternate only over invoices that give rows: F-1 is light, F-2 dark and F-3 light again.
  // The empty invoice takes no turn in the alternation.
  const std::pair<int, std::string> fills[] = {
      {2, "FFEBF1DE"}, {3, "FFEBF1DE"}, {4, "FFD8E4BC"}, {5, "FFEBF1DE"}};
  for (const auto& [row, fill] : fills) {
    for (const char* col : {"A", "D", "H", "M", "V"}) {
      const std::string address = "Számlák!" + std::string(col) + std::to_string(row);
      EXPECT_EQ(fill, book.Cell(address).Fill) << address;
    }
  }
  // No row 6 exists, so its fill reads as the default "-".
  EXPECT_EQ("-", book.Cell("Számlák!A6").Fill);
  ExpectCells(book, "Számlák",
              {{"D3", "F-1"}, {"D4", "F-2"}, {"D5", "F-3"}, {"H3", "2024-03-01", "", "yyyy.mm.dd"}});

  // K2 comes from the advance flag and L3 from the domestic reverse charge. The 27 % rate is
  // stored as 0.27 in "0%" format, and a 0 % rate is written as nothing.
  ExpectCells(book, "Számlák",
              {{"K2", "X"},
               {"L3", "X"},
               {"M2", "Áru"},
               {"N2", "911", "s"},
               {"O2", "467"},
               {"R2", "0.27", "", "0%"},
               {"R3", ""},  // 0 % shows nothing
               {"R4", "0.05"},
               {"S3", "AAM"},
               {"V2", "127", "", "#,##0.00\\ [$EUR]"},
               {"T4", "200", "n", "#,##0.00\\ [$HUF]"}});
}

// An invoice sheet and one line sheet per invoice, with names made valid and distinct.
TEST(NOIExport, AllOneFileNamesEachLineSheetAfterItsInvoice) {
  tly_test::TTempFolder dir{"tly_export"};
  TInvoices invoices;
  AddLine(invoices.Add("A/2024/17"), "Első", 27, "10", "2", "10", "2");
  invoices.Add("B:1*[x]?\\");
  invoices.Add("a/2024/17");                                 // same name as the first, in another case
  invoices.Add("0123456789012345678901234567890123456789");  // longer than a sheet name may be
  invoices.Add("számlák");                                   // the invoice sheet's own name
  invoices.Add("'idézett'");

  Export(ekAllOneFile, dir.File("mind.xlsx"), invoices);
  const TBookDump book = ReadBack(dir.File("mind.xlsx"));

  // Sheet names follow the rules traced here: ':', '*', '[', ']', '?', '\' and quotes become "_";
  // a name equal to an earlier one apart from case gets " (2)"; the 40-digit number is cut to 31
  // characters; and "számlák" clashes with the invoice sheet's own name.
  const std::vector<std::string> sheets = {
      "Számlák",     "A_2024_17", "B_1__x___", "a_2024_17 (2)", "0123456789012345678901234567890",
      "számlák (2)", "_idézett_"};
  EXPECT_EQ(sheets, book.Sheets);
  EXPECT_EQ("A/2024/17", book.Cell("Számlák!D2").Value);
  EXPECT_EQ("#,##0.00\\ [$HUF]", book.Cell("Számlák!K2").Format);
  EXPECT_EQ("Megnevezés", book.Cell("A_2024_17!C1").Value);
  EXPECT_TRUE(book.Cell("A_2024_17!C1").Bold);
  // Line sheets have their own column layout: the rate is in H and the gross 12 (net 10 plus VAT
  // 2) is in L, right-aligned.
  ExpectCells(book, "A_2024_17", {{"C2", "Első"}, {"H2", "0.27", "", "0%"}, {"L2", "12"}});
  EXPECT_EQ("right", book.Cell("A_2024_17!L2").Align);
  // An invoice without lines still gets a line sheet, with nothing under its header row.
  EXPECT_EQ("", book.Cell("B_1__x___!C2").Value);
}

// One workbook per invoice in the folder; equal cleaned numbers do not overwrite each other.
TEST(NOIExport, AllSeparatedWritesAWorkbookPerInvoice) {
  tly_test::TTempFolder dir{"tly_export"};
  TInvoices invoices;
  AddLine(invoices.Add("A/2024/17"), "Egy", 27, "10", "2", "10", "2");
  AddLine(invoices.Add("SZ.2024.17", "USD"), "Kettő", 0, "5", "0", "5", "0");
  invoices.Add("SZ/2024/17");

  // In this kind the target is the folder, and each file is named after its cleaned invoice
  // number.
  Export(ekAllSeparated, dir.Path().string(), invoices);

  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir.Path())) files.insert(entry.path().filename().string());
  // "SZ.2024.17" and "SZ/2024/17" both clean to "SZ_2024_17", so the second is written as
  // "SZ_2024_17 (2)" instead of replacing the first.
  EXPECT_EQ((std::set<std::string>{"A_2024_17.xlsx", "SZ_2024_17.xlsx", "SZ_2024_17 (2).xlsx"}), files);

  const TBookDump book = ReadBack(dir.File("SZ_2024_17.xlsx"));
  // Each workbook holds one invoice: its row on "Számlák" and its lines on "Tételek", so D3 stays
  // empty.
  EXPECT_EQ((std::vector<std::string>{"Számlák", "Tételek"}), book.Sheets);
  EXPECT_EQ("SZ.2024.17", book.Cell("Számlák!D2").Value);
  EXPECT_EQ("", book.Cell("Számlák!D3").Value);
  EXPECT_EQ("Kettő", book.Cell("Tételek!C2").Value);
  EXPECT_EQ("#,##0.00\\ [$USD]", book.Cell("Tételek!J2").Format);
  EXPECT_EQ("n", book.Cell("Tételek!J2").Type);  // a currency code with letters of a date stays a number
  EXPECT_EQ("SZ/2024/17", ReadBack(dir.File("SZ_2024_17 (2).xlsx")).Cell("Számlák!D2").Value);
}

TEST(NOIExport, GroupedLinesWriteTheGroupSums) {
  tly_test::TTempFolder dir{"tly_export"};
  TInvoices invoices;
  TImportInvoice& invoice = invoices.Add("G-1");
  AddLine(invoice, "Egy", 27, "100", "27", "100", "27");
  AddLine(invoice, "Kettő", 27, "50", "13.5", "50", "13.5");
  AddLine(invoice, "Három", 5, "20", "1", "20", "1");

  // Grouping applies to the line sheet, which is named after the invoice.
  Export(ekAllOneFile, dir.File("g.xlsx"), invoices, true);
  const TBookDump book = ReadBack(dir.File("g.xlsx"));
  // The two 27 % lines merge into one row: net 100 + 50 = 150 and VAT 27 + 13.5 = 40.5. The 5 %
  // line is row 3, and row 4 stays empty because three lines became two rows.
  ExpectCells(book, "G-1", {{"J2", "150"}, {"K2", "40.5"}, {"J3", "20"}, {"J4", ""}});
}

// A save that fails raises and leaves no file; with one workbook per invoice the earlier ones stay.
TEST(NOIExport, FailedSaveRaisesAndKeepsEarlierFiles) {
  tly_test::TTempFolder dir{"tly_export"};
  TInvoices invoices;
  invoices.Add("A-1");
  invoices.Add("B-2");
  invoices.Add("C-3");
  // The "nincs" subfolder does not exist, so the save fails with EFCreateError.
  EXPECT_THROW(Export(ekOnlyHeader, dir.File("nincs/export.xlsx"), invoices), platform::rtl::EFCreateError);
  // The failed save leaves nothing behind in the folder, not even a partial file.
  EXPECT_TRUE(fs::is_empty(dir.Path()));

  // A folder named as the second workbook makes its save fail after A-1.xlsx has been written.
  fs::create_directory(dir.File("B-2.xlsx"));  // the second invoice's file cannot replace a folder
  EXPECT_THROW(Export(ekAllSeparated, dir.Path().string(), invoices), platform::rtl::EFCreateError);
  EXPECT_TRUE(fs::exists(dir.File("A-1.xlsx")));
  // The export stops at the first failure, so the third invoice is never written.
  EXPECT_FALSE(fs::exists(dir.File("C-3.xlsx")));
  // No temporary ".tmp" file of the failed save is left beside the folder.
  EXPECT_FALSE(fs::exists(dir.File("B-2.xlsx.tmp")));
  EXPECT_EQ("A-1", ReadBack(dir.File("A-1.xlsx")).Cell("Számlák!D2").Value);
}
