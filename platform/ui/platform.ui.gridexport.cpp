/*
 * Exports what a tree view shows as HTML, XML, tab-separated text or a BIFF8 workbook.
 * ExportTableOfView first flattens the model into an ExportTable of headers and rows, each cell
 * with its display text and, for numeric edit values, a number. The format functions render that
 * table into bytes, and WriteExportFile writes them through a temporary file that replaces the
 * target only once complete. The workbook is built in Records as length-prefixed records and
 * stored as the Workbook stream of a compound file through libgsf.
 */
#include "platform.ui.gridexport.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <unistd.h>

#include <QHeaderView>
#include <QString>
#include <QTreeView>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

#include "platform.rtl.exceptions.h"

namespace platform::ui {

namespace {

// --- the grid's table -------------------------------------------------------------------------------

void AddRows(const QAbstractItemModel& AModel, const QModelIndex& AParent, const std::vector<int>& AColumns,
             ExportTable& ATable) {
  // Rows are visited depth-first, so a row's children follow it directly and a tree becomes a flat
  // list. Children are looked up under the row's first column.
  const int rows = AModel.rowCount(AParent);
  for (int row = 0; row < rows; ++row) {
    std::vector<ExportCell> cells;
    cells.reserve(AColumns.size());
    for (int column : AColumns) {
      const QModelIndex index = AModel.index(row, column, AParent);
      ExportCell cell;
      cell.Text = AModel.data(index, Qt::DisplayRole).toString().toStdString();
      const QVariant value = AModel.data(index, Qt::EditRole);
      // Only numeric edit values give a number; booleans, dates and texts stay text only.
      const auto type = value.metaType().id();
      if (type == QMetaType::Int || type == QMetaType::Double || type == QMetaType::LongLong ||
          type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Float)
        cell.Number = value.toDouble();
      cells.push_back(std::move(cell));
    }
    ATable.Rows.push_back(std::move(cells));
    const QModelIndex first = AModel.index(row, 0, AParent);
    if (AModel.hasChildren(first)) AddRows(AModel, first, AColumns, ATable);
  }
}

// --- text kinds -------------------------------------------------------------------------------------

// Escapes the five markup characters; in XML the characters that XML 1.0 cannot hold become U+FFFD.
std::string Escaped(const std::string& AText, bool AXml) {
  std::string result;
  result.reserve(AText.size());
  for (char c : AText) {
    switch (c) {
      case '&':
        result += "&amp;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      case '"':
        result += "&quot;";
        break;
      case '\'':
        result += "&#39;";
        break;
      default:
        // Only bytes below 0x20 other than tab, newline and return are replaced. Multi-byte UTF-8
        // sequences pass through, since all their bytes are 0x80 or above.
        if (AXml && static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
          result += "\xEF\xBF\xBD";
        else
          result += c;
    }
  }
  return result;
}

std::string Flattened(const std::string& AText) {
  std::string result = AText;
  // Tabs and line breaks would split a cell in the tab-separated text, so they become spaces.
  for (char& c : result)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return result;
}

// --- BIFF8 records ----------------------------------------------------------------------------------

class Records {
public:
  // Writes the type and a zero length placeholder. Only one record is open at a time, as FStart
  // holds the last start only.
  void Begin(std::uint16_t AType) {
    FStart = FBytes.size();
    U16(AType);
    U16(0);
  }
  void End() {
    // The data length after the four-byte header, written little-endian into the placeholder.
    const std::size_t length = FBytes.size() - FStart - 4;
    FBytes[FStart + 2] = static_cast<char>(length & 0xFF);
    FBytes[FStart + 3] = static_cast<char>((length >> 8) & 0xFF);
  }
  std::size_t RecordLength() const { return FBytes.size() - FStart - 4; }
  void U8(std::uint8_t AValue) { FBytes.push_back(static_cast<char>(AValue)); }
  void U16(std::uint16_t AValue) {
    U8(AValue & 0xFF);
    U8(AValue >> 8);
  }
  void U32(std::uint32_t AValue) {
    U16(AValue & 0xFFFF);
    U16(AValue >> 16);
  }
  void F64(double AValue) {
    // The double's bits go out little-endian, low 32 bits first.
    std::uint64_t bits;
    std::memcpy(&bits, &AValue, sizeof bits);
    U32(static_cast<std::uint32_t>(bits));
    U32(static_cast<std::uint32_t>(bits >> 32));
  }
  void Chars(const std::u16string& AText) {
    for (char16_t c : AText) U16(c);
  }
  // Overwrites four bytes already written, for a value known only later, such as the sheet's
  // offset.
  void Patch32(std::size_t AOffset, std::uint32_t AValue) {
    for (int i = 0; i < 4; ++i)
      FBytes[AOffset + static_cast<std::size_t>(i)] = static_cast<char>((AValue >> (8 * i)) & 0xFF);
  }
  std::size_t Size() const { return FBytes.size(); }
  std::string& Bytes() { return FBytes; }

private:
  std::string FBytes;
  std::size_t FStart = 0;
};

// The most data bytes a record holds here before SharedStrings starts a continuation record.
constexpr std::size_t kMaxRecordData = 8224;

std::u16string Utf16Of(const std::string& AText) {
  return QString::fromStdString(AText).toStdU16String();
}

void Bof(Records& AOut, std::uint16_t AKind) {
  AOut.Begin(0x0809);
  AOut.U16(0x0600);
  AOut.U16(AKind);
  AOut.U16(0x0DBB);
  AOut.U16(0x07CC);
  AOut.U32(0);
  AOut.U32(0x06);
  AOut.End();
}

void Eof(Records& AOut) {
  AOut.Begin(0x000A);
  AOut.End();
}

void Font(Records& AOut, bool ABold) {
  const std::u16string name = u"Arial";
  AOut.Begin(0x0031);
  AOut.U16(200);
  AOut.U16(0);
  AOut.U16(0x7FFF);
  AOut.U16(ABold ? 700 : 400);
  AOut.U16(0);
  AOut.U8(0);
  AOut.U8(0);
  AOut.U8(0);
  AOut.U8(0);
  // The name's length in characters, then an option byte of 1, the same layout the sheet name and
  // shared strings write before their UTF-16 characters.
  AOut.U8(static_cast<std::uint8_t>(name.size()));
  AOut.U8(1);
  AOut.Chars(name);
  AOut.End();
}

void Xf(Records& AOut, std::uint16_t AFont, bool AStyle) {
  AOut.Begin(0x00E0);
  AOut.U16(AFont);
  AOut.U16(0);                         // "General"
  AOut.U16(AStyle ? 0xFFF5 : 0x0001);  // style XF without parent / locked cell XF of style 0
  AOut.U8(0x20);                       // bottom aligned
  AOut.U8(0);
  AOut.U8(0);
  AOut.U8(AStyle ? 0 : 0xF8);  // a cell XF uses its own attributes
  AOut.U32(0);
  AOut.U32(0);
  AOut.U16(0x20C0);  // automatic pattern colours
  AOut.End();
}

// The shared strings, split into CONTINUE records where a record fills up; a string cut in two repeats
// its option byte at the start of the continuation.
void SharedStrings(Records& AOut, const std::vector<std::u16string>& AStrings, std::uint32_t ATotal) {
  AOut.Begin(0x00FC);
  AOut.U32(ATotal);
  AOut.U32(static_cast<std::uint32_t>(AStrings.size()));
  for (const std::u16string& text : AStrings) {
    // A new string needs its three-byte header and one character in the current record, otherwise
    // a continuation starts. For example, at 8220 data bytes, 8220 + 5 > 8224.
    if (AOut.RecordLength() + 3 + 2 > kMaxRecordData) {
      AOut.End();
      AOut.Begin(0x003C);
    }
    AOut.U16(static_cast<std::uint16_t>(text.size()));
    AOut.U8(1);
    for (char16_t c : text) {
      if (AOut.RecordLength() + 2 > kMaxRecordData) {
        AOut.End();
        AOut.Begin(0x003C);
        AOut.U8(1);
      }
      AOut.U16(c);
    }
  }
  AOut.End();
}

void WriteFileWhole(const std::string& AFileName, const std::string& ABytes) {
  // Bytes go to a .tmp file beside the target, and the target is only touched by the final rename.
  // Any failure removes the temporary file and throws EFCreateError naming the target.
  const std::string temporary = AFileName + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw rtl::EFCreateError("Cannot create file \"" + AFileName + "\"");
    out.write(ABytes.data(), static_cast<std::streamsize>(ABytes.size()));
    // Closing flushes, so write errors show in the stream state checked next.
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      throw rtl::EFCreateError("Cannot create file \"" + AFileName + "\"");
    }
  }
  if (std::rename(temporary.c_str(), AFileName.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw rtl::EFCreateError("Cannot create file \"" + AFileName + "\"");
  }
}

void WriteCompoundFile(const std::string& AFileName, const std::string& AWorkbook) {
  const std::string temporary = AFileName + ".tmp";
  const std::string failure = "Cannot create file \"" + AFileName + "\"";
  GError* error = nullptr;
  GsfOutput* file = gsf_output_stdio_new(temporary.c_str(), &error);
  if (!file) {
    if (error) g_error_free(error);
    throw rtl::EFCreateError(failure);
  }
  GsfOutfile* ole = gsf_outfile_msole_new(file);
  g_object_unref(file);
  GsfOutput* stream = gsf_outfile_new_child(ole, "Workbook", FALSE);
  bool written =
      stream && gsf_output_write(stream, AWorkbook.size(), reinterpret_cast<const guint8*>(AWorkbook.data()));
  if (stream) {
    // Each close runs before && written is tested, so the stream and the compound file are closed
    // even after a failed write. Any failure leaves written false.
    written = gsf_output_close(stream) && written;
    g_object_unref(stream);
  }
  written = gsf_output_close(GSF_OUTPUT(ole)) && written;
  g_object_unref(ole);
  // The rename happens only if every write and close succeeded.
  if (!written || std::rename(temporary.c_str(), AFileName.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw rtl::EFCreateError(failure);
  }
}

}  // namespace

ExportTable ExportTableOfView(const QTreeView& AView) {
  ExportTable table;
  const QAbstractItemModel* model = AView.model();
  if (!model) return table;
  const QHeaderView* header = AView.header();
  std::vector<int> columns;
  // Columns follow the header's visual order, so moved columns export where the user sees them.
  // Hidden columns are left out, and the model is read by logical index.
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (logical < 0 || AView.isColumnHidden(logical)) continue;
    columns.push_back(logical);
    table.Headers.push_back(
        model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
  }
  // Starts at the view's root index, so a view showing a subtree exports only that subtree.
  AddRows(*model, AView.rootIndex(), columns, table);
  return table;
}

std::string HtmlOfTable(const ExportTable& ATable) {
  std::string html =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n<table "
      "border=\"1\">\n<tr>";
  // Markup characters in headers and cells come out as entities, showing as text.
  for (const auto& header : ATable.Headers) html += "<th>" + Escaped(header, false) + "</th>";
  html += "</tr>\n";
  for (const auto& row : ATable.Rows) {
    html += "<tr>";
    for (const auto& cell : row) html += "<td>" + Escaped(cell.Text, false) + "</td>";
    html += "</tr>\n";
  }
  html += "</table>\n</body>\n</html>\n";
  return html;
}

std::string XmlOfTable(const ExportTable& ATable) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table>\n  <columns>\n";
  for (const auto& header : ATable.Headers) xml += "    <column>" + Escaped(header, true) + "</column>\n";
  xml += "  </columns>\n";
  for (const auto& row : ATable.Rows) {
    xml += "  <row>\n";
    for (const auto& cell : row) xml += "    <cell>" + Escaped(cell.Text, true) + "</cell>\n";
    xml += "  </row>\n";
  }
  xml += "</table>\n";
  return xml;
}

std::string TextOfTable(const ExportTable& ATable) {
  // Joins one line's texts with tabs, flattening each. The accessor lets the same lambda serve
  // header strings and cells.
  auto line = [](auto ABegin, auto AEnd, auto AText) {
    std::string result;
    for (auto it = ABegin; it != AEnd; ++it) {
      if (it != ABegin) result += '\t';
      result += Flattened(AText(*it));
    }
    return result + "\n";
  };
  std::string text =
      line(ATable.Headers.begin(), ATable.Headers.end(), [](const std::string& AHeader) { return AHeader; });
  for (const auto& row : ATable.Rows)
    text += line(row.begin(), row.end(), [](const ExportCell& ACell) { return ACell.Text; });
  return text;
}

std::string BiffWorkbookOfTable(const ExportTable& ATable) {
  // Shared strings first: the headers and every text cell, each distinct text once.
  std::vector<std::u16string> strings;
  std::map<std::u16string, std::uint32_t> indexes;
  std::uint32_t total = 0;
  // Counts every use in total and stores each distinct text once, returning its index. For
  // example, the header text "Name" used twice gives total 2 and one stored string.
  auto stringIndex = [&](const std::string& AText) {
    std::u16string text = Utf16Of(AText);
    if (text.size() > 32767) text.resize(32767);  // the longest text a cell holds
    ++total;
    const auto [it, added] = indexes.emplace(text, static_cast<std::uint32_t>(strings.size()));
    if (added) strings.push_back(text);
    return it->second;
  };
  struct Cell {
    std::uint16_t Row, Column;
    bool IsNumber;
    double Number;
    std::uint32_t String;
  };
  std::vector<Cell> cells;
  // Only the first 65535 table rows and 256 columns are kept, and table row r becomes sheet row r
  // + 1 under the headers.
  const std::size_t maxRows = 65535;  // one sheet of BIFF8, the header row aside
  for (std::size_t c = 0; c < ATable.Headers.size() && c < 256; ++c)
    cells.push_back({0, static_cast<std::uint16_t>(c), false, 0, stringIndex(ATable.Headers[c])});
  for (std::size_t r = 0; r < ATable.Rows.size() && r < maxRows; ++r)
    for (std::size_t c = 0; c < ATable.Rows[r].size() && c < 256; ++c) {
      const ExportCell& cell = ATable.Rows[r][c];
      const auto row = static_cast<std::uint16_t>(r + 1);
      const auto column = static_cast<std::uint16_t>(c);
      // A number wins over the text, and an empty text cell gets no record at all.
      if (cell.Number)
        cells.push_back({row, column, true, *cell.Number, 0});
      else if (!cell.Text.empty())
        cells.push_back({row, column, false, 0, stringIndex(cell.Text)});
    }

  Records out;
  // The first part, up to its EOF, holds the workbook-wide records: code page, window, fonts, XF
  // records, style, the sheet entry and the shared strings.
  Bof(out, 0x0005);
  out.Begin(0x0042);  // code page: UTF-16
  out.U16(1200);
  out.End();
  out.Begin(0x003D);  // window
  for (std::uint16_t v : {0, 0, 0x3A98, 0x2710, 0x0038, 0, 0, 1, 0x0258}) out.U16(v);
  out.End();
  for (int i = 0; i < 4; ++i) Font(out, false);
  Font(out, true);
  // Fifteen style XFs take indexes 0 to 14, so the single cell XF is index 15, the index each cell
  // record below names.
  for (int i = 0; i < 15; ++i) Xf(out, 0, true);
  Xf(out, 0, false);
  out.Begin(0x0293);  // the built-in "Normal" style
  out.U16(0x8000);
  out.U8(0);
  out.U8(0xFF);
  out.End();
  const std::u16string sheetName = u"Munka1";
  out.Begin(0x0085);
  // The sheet entry's offset field is written as zero and patched once the sheet's position is
  // known.
  const std::size_t sheetOffsetAt = out.Size();
  out.U32(0);
  out.U16(0);
  out.U8(static_cast<std::uint8_t>(sheetName.size()));
  out.U8(1);
  out.Chars(sheetName);
  out.End();
  SharedStrings(out, strings, total);
  Eof(out);

  // The sheet's BOF starts right after the first part's EOF, and that byte offset goes into the
  // sheet entry.
  out.Patch32(sheetOffsetAt, static_cast<std::uint32_t>(out.Size()));
  Bof(out, 0x0010);
  std::uint32_t lastRow = 0;
  std::uint16_t lastColumn = 0;
  for (const Cell& cell : cells) {
    // One past the last used row and column. For example, three header columns over ten filled
    // rows give lastRow 11 and lastColumn 3.
    lastRow = std::max<std::uint32_t>(lastRow, cell.Row + 1u);
    lastColumn = std::max<std::uint16_t>(lastColumn, static_cast<std::uint16_t>(cell.Column + 1));
  }
  out.Begin(0x0200);
  out.U32(0);
  out.U32(lastRow);
  out.U16(0);
  out.U16(lastColumn);
  out.U16(0);
  out.End();
  // Each cell gets a numeric record with the double or a text record with its shared-string index.
  for (const Cell& cell : cells) {
    out.Begin(cell.IsNumber ? 0x0203 : 0x00FD);
    out.U16(cell.Row);
    out.U16(cell.Column);
    out.U16(15);
    if (cell.IsNumber)
      out.F64(cell.Number);
    else
      out.U32(cell.String);
    out.End();
  }
  out.Begin(0x023E);
  for (std::uint16_t v : {0x06B6, 0, 0, 64, 0, 0, 0, 0, 0}) out.U16(v);
  out.End();
  Eof(out);
  return std::move(out.Bytes());
}

void WriteExportFile(const std::string& AFileName, ExportKind AKind, const ExportTable& ATable) {
  switch (AKind) {
    case ExportKind::Html:
      WriteFileWhole(AFileName, HtmlOfTable(ATable));
      return;
    case ExportKind::Xml:
      WriteFileWhole(AFileName, XmlOfTable(ATable));
      return;
    case ExportKind::Txt:
      WriteFileWhole(AFileName, TextOfTable(ATable));
      return;
    case ExportKind::Xls:
      WriteCompoundFile(AFileName, BiffWorkbookOfTable(ATable));
      return;
  }
  // Reached only for a value outside the four kinds.
  throw rtl::EArgumentOutOfRangeException("Unknown export kind");
}

}  // namespace platform::ui
