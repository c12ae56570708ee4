/*
 * Turns sheets held in memory into a workbook file. The setters record values and styles in sorted
 * maps keyed by 1-based positions checked against the format's limits, and nothing reaches
 * libxlsxwriter until SaveAs. SaveAs builds one library workbook in a temporary file. For each
 * sheet it sets the column and row defaults, then writes every cell with one format merged from
 * its row's bold and fill, its column's alignment and its own or its column's number format. Equal
 * combinations share one library format through a cache, and any failure removes the temporary
 * file.
 */
#include "converter.xlsxworkbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <tuple>

#include "platform.rtl.exceptions.h"
#include "platform.text.casing.h"
#include "platform.text.format.h"
#include "platform.text.unicode.h"
#include "platform.types.currency.h"

using platform::text::CharCount;
using platform::text::DecodeUtf8;
using platform::text::EncodeUtf8;
using platform::text::LeftChars;

namespace {

constexpr size_t MaxSheetNameLength = 31;
constexpr size_t MaxTextLength = 32767;  // characters of one cell
constexpr double MaxColumnWidth = 255;

// Positions are 1-based; the upper limits are the format's 1048576 rows and 16384 columns.
void CheckPosition(int ARow, int ACol) {
  if (ARow < 1 || ARow > 1048576 || ACol < 1 || ACol > 16384)
    throw platform::rtl::EArgumentOutOfRangeException("Cell position out of range");
}

// The text a number shows under its format, for the column width only.
std::string DisplayedNumber(double AValue, const std::string& AFormat) {
  if (AFormat.find("yyyy") != std::string::npos) return "0000.00.00";
  if (!AFormat.empty() && AFormat.back() == '%')
    return platform::text::FloatToStrFixed(AValue * 100, 0, ',') + "%";
  if (AFormat.find("0.00") != std::string::npos) {
    std::string text = platform::types::Currency::FromDouble(AValue).ToStringFixed(2, ',', " ");
    const size_t open = AFormat.find("[$");
    // Without "[$" the search for ']' starts at npos and finds nothing, so no unit is added.
    const size_t close = AFormat.find(']', open);
    if (open != std::string::npos && close != std::string::npos)
      text += " " + AFormat.substr(open + 2, close - open - 2);
    return text;
  }
  return platform::text::FloatToStrGeneral(AValue, 15, ',');
}

// Platform colours hold red in the lowest byte; the workbook wants 0xRRGGBB.
lxw_color_t ToRGB(int32_t AColor) {
  const auto c = static_cast<uint32_t>(AColor);
  // Red and blue swap places and green stays: 0x00336699 (red 0x99, blue 0x33) becomes 0x996633.
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

using TFormatKey = std::tuple<bool, std::optional<int32_t>, bool, std::string>;  // bold, fill, right, number

// The library's workbook for one save; freed on every path.
class TLxwBook {
public:
  TLxwBook(const std::string& AFileName, const std::string& ATarget) : FTarget(ATarget) {
    FBook = workbook_new(AFileName.c_str());
    if (!FBook) Fail("the workbook cannot be created");
  }
  ~TLxwBook() {
    if (FBook) lxw_workbook_free(FBook);
  }
  TLxwBook(const TLxwBook&) = delete;
  TLxwBook& operator=(const TLxwBook&) = delete;

  lxw_worksheet* AddSheet(const std::string& AName) {
    lxw_worksheet* sheet = workbook_add_worksheet(FBook, AName.c_str());
    if (!sheet) Fail("the sheet \"" + AName + "\" cannot be added");
    return sheet;
  }

  // nullptr for the default format.
  lxw_format* Format(const TFormatKey& AKey) {
    const auto& [bold, fill, right, number] = AKey;
    if (!bold && !fill && !right && number.empty()) return nullptr;
    auto found = FFormats.find(AKey);
    if (found != FFormats.end()) return found->second;
    lxw_format* format = workbook_add_format(FBook);
    if (!format) Fail("a cell format cannot be added");
    if (bold) format_set_bold(format);
    if (fill) {
      format_set_pattern(format, LXW_PATTERN_SOLID);
      format_set_bg_color(format, ToRGB(*fill));
    }
    if (right) format_set_align(format, LXW_ALIGN_RIGHT);
    if (!number.empty()) format_set_num_format(format, number.c_str());
    FFormats.emplace(AKey, format);
    return format;
  }

  void Check(lxw_error AError) {
    if (AError != LXW_NO_ERROR) Fail(lxw_strerror(AError));
  }

  void Close() {
    lxw_workbook* book = FBook;
    // Nulling first keeps the destructor from freeing the workbook a second time after
    // workbook_close has done so, also when Check throws.
    FBook = nullptr;  // workbook_close frees it, also when it fails
    Check(workbook_close(book));
  }

  // The message names FTarget, the file that was asked for, not the temporary file being written.
  [[noreturn]] void Fail(const std::string& AReason) {
    throw platform::rtl::EFCreateError("Cannot create file \"" + FTarget + "\": " + AReason);
  }

private:
  lxw_workbook* FBook = nullptr;
  std::string FTarget;
  std::map<TFormatKey, lxw_format*> FFormats;
};

// Columns get their width, or the library's default when none was fitted, together with their
// format. Rows get the default height with their bold and fill. Cells are written last with a
// merged key, because a written cell carries only its own format. A cell in bold row 1 and
// right-aligned column 3 with "0.00" set only on the column gets the key {bold, no fill, right,
// "0.00"}. A cell's own number format takes precedence over its column's, and a row format never
// sets alignment.
void WriteSheet(TLxwBook& ABook, const TXlsxWorksheet& ASheet) {
  lxw_worksheet* sheet = ABook.AddSheet(ASheet.Name());
  const auto columnOf = [&](int ACol) {
    auto found = ASheet.Columns().find(ACol);
    return found == ASheet.Columns().end() ? TXlsxWorksheet::TColumn{} : found->second;
  };
  const auto rowOf = [&](int ARow) {
    auto found = ASheet.Rows().find(ARow);
    return found == ASheet.Rows().end() ? TXlsxWorksheet::TRow{} : found->second;
  };
  for (const auto& [col, column] : ASheet.Columns()) {
    // The sheet counts from 1, the library from 0.
    const auto c = static_cast<lxw_col_t>(col - 1);
    ABook.Check(
        worksheet_set_column(sheet, c, c, column.Width.value_or(LXW_DEF_COL_WIDTH),
                             ABook.Format({false, std::nullopt, column.RightAligned, column.NumberFormat})));
  }
  for (const auto& [row, style] : ASheet.Rows())
    ABook.Check(worksheet_set_row(sheet, static_cast<lxw_row_t>(row - 1), LXW_DEF_ROW_HEIGHT,
                                  ABook.Format({style.Bold, style.FillColor, false, {}})));
  for (const auto& [position, cell] : ASheet.Cells()) {
    const auto [row, col] = position;
    const TXlsxWorksheet::TColumn column = columnOf(col);
    const TXlsxWorksheet::TRow style = rowOf(row);
    lxw_format* format = ABook.Format({style.Bold, style.FillColor, column.RightAligned,
                                       cell.NumberFormat.empty() ? column.NumberFormat : cell.NumberFormat});
    const auto r = static_cast<lxw_row_t>(row - 1);
    const auto c = static_cast<lxw_col_t>(col - 1);
    if (const auto* text = std::get_if<std::string>(&cell.Value))
      ABook.Check(worksheet_write_string(sheet, r, c, text->c_str(), format));
    else if (const auto* number = std::get_if<double>(&cell.Value))
      ABook.Check(worksheet_write_number(sheet, r, c, *number, format));
    else if (format)
      ABook.Check(worksheet_write_blank(sheet, r, c, format));
  }
}

}  // namespace

// operator[] creates the cell, so setting only a number format leaves an empty cell that is later
// written as a formatted blank.
TXlsxWorksheet::TCell& TXlsxWorksheet::Cell(int ARow, int ACol) {
  CheckPosition(ARow, ACol);
  return FCells[{ARow, ACol}];
}

void TXlsxWorksheet::SetText(int ARow, int ACol, const std::string& AText) {
  // Only the value is reset; a number format already set on the cell stays.
  if (AText.empty()) return SetEmpty(ARow, ACol);
  // The cut counts characters, not bytes, so a multi-byte character is never split at the 32767
  // limit.
  Cell(ARow, ACol).Value = CharCount(AText) > MaxTextLength ? LeftChars(AText, MaxTextLength) : AText;
}

void TXlsxWorksheet::SetNumber(int ARow, int ACol, double AValue) {
  Cell(ARow, ACol).Value = AValue;
}

void TXlsxWorksheet::SetEmpty(int ARow, int ACol) {
  Cell(ARow, ACol).Value = std::monostate{};
}

void TXlsxWorksheet::SetNumberFormat(int ARow, int ACol, const std::string& AFormat) {
  Cell(ARow, ACol).NumberFormat = AFormat;
}

// Cells already in the column get the format copied in, overwriting any format of their own set
// earlier. Cells added later keep an empty format and take the column's format when the workbook
// is saved.
void TXlsxWorksheet::SetColumnNumberFormat(int ACol, const std::string& AFormat) {
  CheckPosition(1, ACol);
  FColumns[ACol].NumberFormat = AFormat;
  for (auto& [position, cell] : FCells)
    if (position.second == ACol) cell.NumberFormat = AFormat;
}

void TXlsxWorksheet::SetColumnRightAligned(int ACol) {
  CheckPosition(1, ACol);
  FColumns[ACol].RightAligned = true;
}

void TXlsxWorksheet::SetRowBold(int ARow) {
  CheckPosition(ARow, 1);
  FRows[ARow].Bold = true;
}

void TXlsxWorksheet::SetRowFillColor(int ARow, int32_t AColor) {
  CheckPosition(ARow, 1);
  FRows[ARow].FillColor = AColor;
}

// Empty cells are skipped, and only columns that hold a text or number get a width. Each width is
// the character count, times 1.1 in a bold row, plus 2: an 8-character text in a bold row gives 8
// * 1.1 + 2 = 10.8. A number is measured only under the cell's own format, and each width is
// capped at 255. Widths are set only when this is called, so it belongs after the sheet is filled.
void TXlsxWorksheet::AutoFitColumns() {
  std::map<int, double> widths;
  for (const auto& [position, cell] : FCells) {
    const auto [row, col] = position;
    std::string shown;
    if (const auto* text = std::get_if<std::string>(&cell.Value))
      shown = *text;
    else if (const auto* number = std::get_if<double>(&cell.Value))
      shown = DisplayedNumber(*number, cell.NumberFormat);
    else
      continue;
    auto found = FRows.find(row);
    const double boldFactor = found != FRows.end() && found->second.Bold ? 1.1 : 1.0;
    double& width = widths[col];
    width = std::max(width, static_cast<double>(CharCount(shown)) * boldFactor + 2);
  }
  for (const auto& [col, width] : widths) FColumns[col].Width = std::min(width, MaxColumnWidth);
}

std::string TXlsxWorkbook::ValidSheetName(const std::string& AName) {
  // Working on code points keeps the 31-character cut from splitting a character. Control
  // characters below 32 are also replaced, so "Q1/Q2" becomes "Q1_Q2".
  std::u32string name = DecodeUtf8(AName);
  for (char32_t& c : name)
    if (std::u32string_view(U"\\/?*[]:").find(c) != std::u32string_view::npos || c < 32) c = U'_';
  if (name.size() > MaxSheetNameLength) name.resize(MaxSheetNameLength);
  if (!name.empty() && name.front() == U'\'') name.front() = U'_';
  if (!name.empty() && name.back() == U'\'') name.back() = U'_';
  return name.empty() ? "_" : EncodeUtf8(name);
}

TXlsxWorksheet& TXlsxWorkbook::AddWorksheet(const std::string& AName) {
  const std::string base = ValidSheetName(AName);
  const auto taken = [&](const std::string& AText) {
    return std::any_of(FSheets.begin(), FSheets.end(),
                       [&](const auto& sheet) { return platform::text::SameText(sheet->Name(), AText); });
  };
  std::string name = base;
  // The base is shortened so that the name plus its suffix fits in 31 characters, then made valid
  // again. A second sheet named "Invoices" becomes "Invoices (2)", and a third one "Invoices (3)".
  for (int n = 2; taken(name); ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    name = ValidSheetName(LeftChars(base, MaxSheetNameLength - suffix.size()) + suffix);
  }
  FSheets.push_back(std::make_unique<TXlsxWorksheet>(name));
  return *FSheets.back();
}

void TXlsxWorkbook::SaveAs(const std::string& AFileName) const {
  const std::string temporary = AFileName + ".tmp";
  // Every exception from building or closing the workbook removes the temporary file and is
  // rethrown unchanged.
  try {
    TLxwBook book(temporary, AFileName);
    for (const auto& sheet : FSheets) WriteSheet(book, *sheet);
    book.Close();
  } catch (...) {
    std::remove(temporary.c_str());
    throw;
  }
  // A failed rename also removes the temporary file before throwing.
  if (std::rename(temporary.c_str(), AFileName.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw platform::rtl::EFCreateError("Cannot create file \"" + AFileName + "\"");
  }
}
