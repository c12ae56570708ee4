/*
 * Writes invoices to xlsx workbooks in one of four layouts chosen by FExportKind: only a header
 * sheet; one sheet where every line row repeats its invoice's columns; a header sheet plus one
 * line sheet per invoice; or one workbook per invoice in a folder. Every writer reads
 * FCurrentInvoice and its cached currency format, so SetCurrentInvoice must run before an
 * invoice's cells are written. Columns are 1-based and row 1 holds bold headers.
 */
#include "kontir.export.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "converter.xlsxworkbook.h"
#include "noi.api.invoice.simpletypes.h"
#include "platform.text.casing.h"
#include "qev.core.fileutils.h"

namespace {

const std::string DateFormat = "yyyy.mm.dd";
const std::string PercentFormat = "0%";
const std::string InvoiceSheetName = "Számlák";
const std::string LineSheetName = "Tételek";
// These are the columns WriteInvoice fills with the issue, delivery and payment dates.
constexpr int InvoiceDateColumns[] = {8, 9, 10};
// Line columns start at 11 on the combined sheet, right after the ten invoice columns, which are
// written there without amounts.
constexpr int DetailsLineOffset = 10;
// Alternating fills of the invoices' rows, red in the lowest byte: #EBF1DE and #D8E4BC.
constexpr int32_t InvoiceFillColors[] = {14610923, 12379352};

void WriteFlag(TXlsxWorksheet& ASheet, int ARow, int ACol, bool AValue) {
  ASheet.SetText(ARow, ACol, AValue ? "X" : "");
}

// A no-date value gives an empty cell; other dates are stored as numbers and shown as dates
// through DateFormat.
void WriteDate(TXlsxWorksheet& ASheet, int ARow, int ACol, TDate AValue) {
  if (platform::types::IsNoDate(AValue))
    ASheet.SetEmpty(ARow, ACol);
  else
    ASheet.SetNumber(ARow, ACol, AValue);
}

// An account number stays text, so leading zeros and long numbers come out as assigned.
void WriteAccount(TXlsxWorksheet& ASheet, int ARow, int ACol, const Variant& AValue) {
  if (AValue.IsNull() || AValue.IsEmpty())
    ASheet.SetEmpty(ARow, ACol);
  else
    ASheet.SetText(ARow, ACol, AValue.AsString());
}

// Writes the texts into row 1 from AFirstCol onward and makes the whole row bold.
void WriteHeaders(TXlsxWorksheet& ASheet, int AFirstCol, std::initializer_list<const char*> ATexts) {
  int col = AFirstCol;
  for (const char* text : ATexts) ASheet.SetText(1, col++, text);
  ASheet.SetRowBold(1);
}

void SetDateColumns(TXlsxWorksheet& ASheet) {
  for (int col : InvoiceDateColumns) ASheet.SetColumnNumberFormat(col, DateFormat);
}

// "EUR" passes, while "eur" and "EURO" fail.
bool IsCurrencyCode(const std::string& ACode) {
  return ACode.size() == 3 &&
         std::all_of(ACode.begin(), ACode.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// A second invoice with the same cleaned number gets "name (2)" instead of overwriting the first.
std::string UniqueName(const std::string& AName, std::set<std::string>& AUsed) {
  std::string name = AName;
  // The comparison ignores case: with "INV_7" already used, "inv_7" becomes "inv_7 (2)", and a
  // third one becomes "inv_7 (3)".
  for (int n = 2; AUsed.count(platform::text::UpperCase(name)); ++n)
    name = AName + " (" + std::to_string(n) + ")";
  AUsed.insert(platform::text::UpperCase(name));
  return name;
}

}  // namespace

std::string TNOIExport::CurrencyFormat(const std::string& ACurrencyCode) {
  const std::string code = ACurrencyCode.empty() ? "HUF" : ACurrencyCode;
  // A lower-case "eur" gives "#,##0.00".
  if (!IsCurrencyCode(code)) return "#,##0.00";
  return "#,##0.00\\ [$" + code + "]";
}

std::string TNOIExport::InvoiceFileName(const std::string& AInvoiceNumber) {
  std::string name = MakeValidFileName(AInvoiceNumber, U'_');
  std::replace(name.begin(), name.end(), '.', '_');
  // An invoice number that cleans to nothing still gives the file name "_".
  return name.empty() ? "_" : name;
}

void TNOIExport::Execute(const platform::rtti::TList<TImportInvoice*>& AInvoices) {
  // A kind outside these four writes nothing.
  switch (FExportKind) {
    case ekOnlyHeader:
      return ExportOnlyHeader(AInvoices);
    case ekOnlyDetails:
      return ExportOnlyDetails(AInvoices);
    case ekAllOneFile:
      return ExportAllOneFile(AInvoices);
    case ekAllSeparated:
      return ExportAllSeparated(AInvoices);
  }
}

void TNOIExport::SetCurrentInvoice(TImportInvoice* AInvoice) {
  FCurrentInvoice = AInvoice;
  // The format is worked out once per invoice and then used by WriteAmount for every amount cell.
  FCurrentInvoiceCurrencyFormat = CurrencyFormat(AInvoice->CurrencyCode());
}

void TNOIExport::WriteInvoiceHeaders(TXlsxWorksheet& ASheet, bool AWithAmounts) const {
  WriteHeaders(ASheet, 1,
               {"K", "Ö", "P", "Számlaszám", "Ügyfél", "Bruttó FKVSZ", "Fizetés módja", "Kelte", "Telj. idő",
                "Fiz. határidő"});
  if (AWithAmounts) {
    WriteHeaders(ASheet, 11, {"Nettó", "Áfa", "Bruttó"});
    for (int col = 11; col <= 13; ++col) ASheet.SetColumnRightAligned(col);
  }
  // The details layout skips the formats here and applies them after all its rows are written.
  if (FExportKind != ekOnlyDetails) SetDateColumns(ASheet);
}

void TNOIExport::WriteInvoice(TXlsxWorksheet& ASheet, int ARow, bool AWithAmounts) const {
  const TImportInvoice& invoice = *FCurrentInvoice;
  WriteFlag(ASheet, ARow, 1, invoice.SmallBusiness());
  WriteFlag(ASheet, ARow, 2, invoice.SelfBilling());
  WriteFlag(ASheet, ARow, 3, invoice.CashAccounting());
  ASheet.SetText(ARow, 4, invoice.InvoiceNumber());
  ASheet.SetText(ARow, 5, invoice.GetPartner(false)->Name());
  WriteAccount(ASheet, ARow, 6, invoice.GrossAccountNumber());
  ASheet.SetText(ARow, 7, std::string(PaymentMethodTexts.at(static_cast<size_t>(invoice.PaymentMethod()))));
  WriteDate(ASheet, ARow, 8, invoice.InvoiceIssueDate());
  WriteDate(ASheet, ARow, 9, invoice.InvoiceDeliveryDate());
  WriteDate(ASheet, ARow, 10, invoice.PaymentDate());
  if (AWithAmounts) {
    WriteAmount(ASheet, ARow, 11, invoice.InvoiceNetAmount());
    WriteAmount(ASheet, ARow, 12, invoice.InvoiceVatAmount());
    WriteAmount(ASheet, ARow, 13, invoice.InvoiceGrossAmount());
  }
}

void TNOIExport::WriteLineHeaders(TXlsxWorksheet& ASheet, int AOffset) const {
  WriteHeaders(ASheet, AOffset + 1,
               {"E", "F", "Megnevezés", "Nettó FKVSZ", "Áfa FKVSZ (Fiz.)", "Áfa FKVSZ (felsz..)",
                "Áfa FKVSZ (ford.)", "Áfa %", "Áfa mentesség", "Nettó", "Áfa", "Bruttó"});
  // With offset 10, the amount columns 20–22 are right-aligned and column 18 shows percentages.
  for (int col = AOffset + 10; col <= AOffset + 12; ++col) ASheet.SetColumnRightAligned(col);
  ASheet.SetColumnNumberFormat(AOffset + 8, PercentFormat);
}

void TNOIExport::WriteLine(TXlsxWorksheet& ASheet, int ARow, int AOffset,
                           const TCustomImportInvoiceLine& ALine) const {
  WriteFlag(ASheet, ARow, AOffset + 1, ALine.AdvanceIndicator());
  WriteFlag(ASheet, ARow, AOffset + 2, ALine.VatDomesticReverseCharge());
  ASheet.SetText(ARow, AOffset + 3, ALine.LineDescription());
  WriteAccount(ASheet, ARow, AOffset + 4, ALine.LineNetAccountNumber());
  WriteAccount(ASheet, ARow, AOffset + 5, ALine.LineVatAccountNumberPayable());
  WriteAccount(ASheet, ARow, AOffset + 6, ALine.LineVatAccountNumberReclaimable());
  WriteAccount(ASheet, ARow, AOffset + 7, ALine.LineVatAccountNumberReverse());
  // The percentage is stored as a fraction so that "0%" displays it: 27 becomes 0.27, shown as
  // "27%". A zero or negative value leaves the cell empty.
  if (ALine.VatPercentage() > 0) ASheet.SetNumber(ARow, AOffset + 8, ALine.VatPercentage() / 100.0);
  if (!ALine.VatExemption().empty()) ASheet.SetText(ARow, AOffset + 9, ALine.VatExemption());
  WriteAmount(ASheet, ARow, AOffset + 10, ALine.LineNetAmount());
  WriteAmount(ASheet, ARow, AOffset + 11, ALine.LineVatAmount());
  WriteAmount(ASheet, ARow, AOffset + 12, ALine.LineGrossAmount());
}

void TNOIExport::WriteAmount(TXlsxWorksheet& ASheet, int ARow, int ACol, const Currency& AValue) const {
  ASheet.SetNumber(ARow, ACol, AValue.ToDouble());
  ASheet.SetNumberFormat(ARow, ACol, FCurrentInvoiceCurrencyFormat);
}

int TNOIExport::WriteLines(TXlsxWorksheet& ASheet, int AFirstRow, int AOffset,
                           std::optional<int32_t> AFillColor) const {
  int row = AFirstRow;
  for (const TCustomImportInvoiceLine* line : FCurrentInvoice->GetLines(FGroupedLines)) {
    // With a fill, each line row also gets the invoice's columns without amounts. An invoice
    // without lines writes no row and returns AFirstRow.
    if (AFillColor) {
      ASheet.SetRowFillColor(row, *AFillColor);
      WriteInvoice(ASheet, row, false);
    }
    WriteLine(ASheet, row, AOffset, *line);
    ++row;
  }
  return row;
}

std::string TNOIExport::XlsxFileName() const {
  // "out.csv" becomes "out.xlsx", and "out" becomes "out.xlsx".
  return std::filesystem::path(FFileNameOrPath).replace_extension(".xlsx").string();
}

void TNOIExport::ExportOnlyHeader(const platform::rtti::TList<TImportInvoice*>& AInvoices) {
  TXlsxWorkbook book;
  TXlsxWorksheet& sheet = book.AddWorksheet(InvoiceSheetName);
  WriteInvoiceHeaders(sheet, true);
  int row = 2;
  for (TImportInvoice* invoice : AInvoices) {
    SetCurrentInvoice(invoice);
    WriteInvoice(sheet, row++, true);
  }
  sheet.AutoFitColumns();
  book.SaveAs(XlsxFileName());
}

void TNOIExport::ExportOnlyDetails(const platform::rtti::TList<TImportInvoice*>& AInvoices) {
  TXlsxWorkbook book;
  TXlsxWorksheet& sheet = book.AddWorksheet(InvoiceSheetName);
  WriteInvoiceHeaders(sheet, false);
  WriteLineHeaders(sheet, DetailsLineOffset);
  int row = 2;
  // Only invoices that give rows take a colour, so neighbouring invoices never share one.
  size_t shownInvoices = 0;
  for (TImportInvoice* invoice : AInvoices) {
    SetCurrentInvoice(invoice);
    // For example: A, with three rows, takes colour 0; B, with none, writes nothing and leaves the
    // count; C then takes colour 1.
    const int nextRow = WriteLines(sheet, row, DetailsLineOffset, InvoiceFillColors[shownInvoices % 2]);
    if (nextRow > row) ++shownInvoices;
    row = nextRow;
  }
  SetDateColumns(sheet);
  sheet.AutoFitColumns();
  book.SaveAs(XlsxFileName());
}

void TNOIExport::ExportAllOneFile(const platform::rtti::TList<TImportInvoice*>& AInvoices) {
  TXlsxWorkbook book;
  TXlsxWorksheet& invoiceSheet = book.AddWorksheet(InvoiceSheetName);
  WriteInvoiceHeaders(invoiceSheet, true);
  int row = 2;
  for (TImportInvoice* invoice : AInvoices) {
    SetCurrentInvoice(invoice);
    WriteInvoice(invoiceSheet, row++, true);
    // Each invoice gets its own line sheet, named after its invoice number.
    TXlsxWorksheet& lineSheet = book.AddWorksheet(invoice->InvoiceNumber());
    WriteLineHeaders(lineSheet, 0);
    WriteLines(lineSheet, 2, 0, std::nullopt);
    lineSheet.AutoFitColumns();
  }
  invoiceSheet.AutoFitColumns();
  book.SaveAs(XlsxFileName());
}

void TNOIExport::ExportAllSeparated(const platform::rtti::TList<TImportInvoice*>& AInvoices) {
  std::string folder = FFileNameOrPath;
  // A path without a trailing slash gets one, so "/exp" becomes "/exp/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  std::set<std::string> usedNames;
  for (TImportInvoice* invoice : AInvoices) {
    SetCurrentInvoice(invoice);
    TXlsxWorkbook book;
    TXlsxWorksheet& invoiceSheet = book.AddWorksheet(InvoiceSheetName);
    WriteInvoiceHeaders(invoiceSheet, true);
    WriteInvoice(invoiceSheet, 2, true);
    invoiceSheet.AutoFitColumns();
    TXlsxWorksheet& lineSheet = book.AddWorksheet(LineSheetName);
    WriteLineHeaders(lineSheet, 0);
    WriteLines(lineSheet, 2, 0, std::nullopt);
    lineSheet.AutoFitColumns();
    // Each invoice is saved as folder plus unique name plus ".xlsx", for example
    // "/exp/INV_7.xlsx".
    book.SaveAs(folder + UniqueName(InvoiceFileName(invoice->InvoiceNumber()), usedNames) + ".xlsx");
  }
}
