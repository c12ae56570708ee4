#pragma once

// A spreadsheet held in memory and saved as an Office Open XML workbook through libxlsxwriter.
// libxlsxwriter wants every cell's whole format when the cell is written, while the export sets
// number formats, bold rows, fills and alignment on cells, rows and columns in any order; so the
// sheets keep what was set and the formats are combined only when the workbook is saved.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class TXlsxWorksheet {
public:
  explicit TXlsxWorksheet(std::string AName) : FName(std::move(AName)) {}

  const std::string& Name() const { return FName; }

  // Rows and columns count from 1. A text is always written as a text cell, never as a formula;
  // an empty text leaves the cell empty.
  void SetText(int ARow, int ACol, const std::string& AText);
  void SetNumber(int ARow, int ACol, double AValue);
  void SetEmpty(int ARow, int ACol);
  void SetNumberFormat(int ARow, int ACol, const std::string& AFormat);
  void SetColumnNumberFormat(int ACol, const std::string& AFormat);
  void SetColumnRightAligned(int ACol);
  void SetRowBold(int ARow);
  // AColor: red in the lowest byte, as the platform's colour values hold it.
  void SetRowFillColor(int ARow, int32_t AColor);
  // Widths from the longest text of each column, as it is shown with its number format.
  void AutoFitColumns();

  struct TCell {
    std::variant<std::monostate, std::string, double> Value;
    std::string NumberFormat;
  };
  struct TColumn {
    std::string NumberFormat;
    bool RightAligned = false;
    std::optional<double> Width;
  };
  struct TRow {
    bool Bold = false;
    std::optional<int32_t> FillColor;
  };
  const std::map<std::pair<int, int>, TCell>& Cells() const { return FCells; }
  const std::map<int, TColumn>& Columns() const { return FColumns; }
  const std::map<int, TRow>& Rows() const { return FRows; }

private:
  TCell& Cell(int ARow, int ACol);

  std::string FName;
  std::map<std::pair<int, int>, TCell> FCells;  // (row, column)
  std::map<int, TColumn> FColumns;
  std::map<int, TRow> FRows;
};

class TXlsxWorkbook {
public:
  // The name is made valid first: the characters \ / ? * [ ] : become "_", so do an apostrophe at
  // either end, it is cut to 31 characters, an empty name becomes "_", and a name that another sheet
  // already has (without regard to case) gets " (2)", " (3)" ... The sheet stays owned by the book.
  TXlsxWorksheet& AddWorksheet(const std::string& AName);
  const std::vector<std::unique_ptr<TXlsxWorksheet>>& Worksheets() const { return FSheets; }

  // Writes beside AFileName and renames over it, so the file appears whole or not at all.
  // EFCreateError when the library or the file system fails.
  void SaveAs(const std::string& AFileName) const;

  static std::string ValidSheetName(const std::string& AName);

private:
  std::vector<std::unique_ptr<TXlsxWorksheet>> FSheets;
};
