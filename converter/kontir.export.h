#pragma once

// Writes the invoices with their assigned ledger accounts into Office Open XML workbooks, so that the
// postings can be checked or archived outside the accounting program.

#include <optional>
#include <string>

#include "noi.reader.invoice.h"
#include "platform.rtti.lists.h"

class TXlsxWorksheet;

enum TNOIExportKind : int { ekOnlyHeader, ekOnlyDetails, ekAllOneFile, ekAllSeparated };

class TNOIExport : public platform::rtti::TObject {
public:
  TNOIExport() = default;

  // A workbook that cannot be built or saved raises out of Execute; with ekAllSeparated the files
  // of the invoices before the failing one stay written.
  void Execute(const platform::rtti::TList<TImportInvoice*>& AInvoices);

  // The target file; for ekAllSeparated the target folder.
  const std::string& FileNameOrPath() const { return FFileNameOrPath; }
  void SetFileNameOrPath(const std::string& AValue) { FFileNameOrPath = AValue; }
  TNOIExportKind ExportKind() const { return FExportKind; }
  void SetExportKind(TNOIExportKind AValue) { FExportKind = AValue; }
  bool GroupedLines() const { return FGroupedLines; }
  void SetGroupedLines(bool AValue) { FGroupedLines = AValue; }

  // "#,##0.00\ [$" + code + "]"; HUF for an empty code, and no code at all for one that is not three
  // capital letters, since the code goes into the format's text.
  static std::string CurrencyFormat(const std::string& ACurrencyCode);
  // The invoice number as a file name: invalid characters and "." become "_".
  static std::string InvoiceFileName(const std::string& AInvoiceNumber);

private:
  void SetCurrentInvoice(TImportInvoice* AInvoice);
  void WriteInvoiceHeaders(TXlsxWorksheet& ASheet, bool AWithAmounts) const;
  void WriteInvoice(TXlsxWorksheet& ASheet, int ARow, bool AWithAmounts) const;
  void WriteLineHeaders(TXlsxWorksheet& ASheet, int AOffset) const;
  void WriteLine(TXlsxWorksheet& ASheet, int ARow, int AOffset, const TCustomImportInvoiceLine& ALine) const;
  void WriteAmount(TXlsxWorksheet& ASheet, int ARow, int ACol, const Currency& AValue) const;
  // Writes the current invoice's lines from row 2; answers the next free row.
  int WriteLines(TXlsxWorksheet& ASheet, int AFirstRow, int AOffset, std::optional<int32_t> AFillColor) const;

  void ExportOnlyHeader(const platform::rtti::TList<TImportInvoice*>& AInvoices);
  void ExportOnlyDetails(const platform::rtti::TList<TImportInvoice*>& AInvoices);
  void ExportAllOneFile(const platform::rtti::TList<TImportInvoice*>& AInvoices);
  void ExportAllSeparated(const platform::rtti::TList<TImportInvoice*>& AInvoices);
  std::string XlsxFileName() const;

  std::string FFileNameOrPath;
  TNOIExportKind FExportKind = ekOnlyHeader;
  bool FGroupedLines = false;
  TImportInvoice* FCurrentInvoice = nullptr;
  std::string FCurrentInvoiceCurrencyFormat;
};
