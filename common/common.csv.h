#pragma once

// Row-at-a-time writer of ";"-separated files: values are quoted by the system's rule, rows are
// separated by CR LF and the last row has no line end.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common.output.h"
#include "platform.rtti.variant.h"
#include "platform.text.codepage.h"

class TCSVWriter {
public:
  explicit TCSVWriter(IByteSink& ASink,
                      platform::text::CodePage AEncoding = platform::text::CodePage::Windows1250);
  TCSVWriter(const TCSVWriter&) = delete;
  TCSVWriter& operator=(const TCSVWriter&) = delete;

  int ColumnCount() const { return FColumnCount; }
  void SetColumnCount(int AValue) { FColumnCount = AValue < 0 ? 0 : AValue; }
  char Separator() const { return FSeparator; }
  void SetSeparator(char AValue) { FSeparator = AValue; }
  // Every assigned value is enclosed in quotation marks.
  bool AllDataQuoted() const { return FAllDataQuoted; }
  void SetAllDataQuoted(bool AValue) { FAllDataQuoted = AValue; }

  // Writes the current row when it is still pending, then starts an empty one of ColumnCount cells.
  void AddRow();
  // EArgumentOutOfRangeException for a column outside the current row.
  void AddValue(int AColumnIndex, std::string_view AValue);
  void AddValue(int AColumnIndex, const std::string& AValue) {
    AddValue(AColumnIndex, std::string_view(AValue));
  }
  void AddValue(int AColumnIndex, const char* AValue) { AddValue(AColumnIndex, std::string_view(AValue)); }
  // Null gives the empty text.
  void AddValue(int AColumnIndex, const platform::rtti::Variant& AValue);
  void AddEmptyValue(int AColumnIndex) { AddValue(AColumnIndex, std::string_view()); }
  // Every cell back to the empty text, never quoted.
  void ClearRow();
  void WriteRow();
  // Hands what is buffered to the sink; a row that was built but not written is lost.
  void Close();

  // The value as the quoting rule stores it.
  static std::string QuoteValue(std::string_view AValue, bool AAllDataQuoted);

private:
  std::string& Cell(int AColumnIndex);
  void Flush();
  void AppendEncoded(std::string_view AText);

  int FColumnCount = 0;
  std::vector<std::string> FCurrentRow;
  IByteSink& FSink;
  platform::text::CodePage FEncoding;
  char FSeparator = ';';
  bool FIsCurrentRowWrited = true;
  bool FAllDataQuoted = false;
  std::string FLine;
  std::string FBuffer;
  bool FAnyByteWritten = false;
  std::unordered_map<std::string, std::string> FEncodedRuns;
};
