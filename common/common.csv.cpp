#include "common.csv.h"

#include "platform.rtl.exceptions.h"

namespace {

// The text writer's buffer, in characters (one byte each in a single-byte code page).
constexpr size_t BufferSize = 4096;

// The cell keeps its capacity from row to row, so a run allocates almost nothing per value.
bool HasSpecialChar(std::string_view AValue) {
  for (const char c : AValue)
    if (c == '"' || c == '\'' || c == ';') return true;
  return false;
}

constexpr size_t EncodedRunCacheLimit = 4096;

void QuoteInto(std::string& ACell, std::string_view AValue, bool AAllDataQuoted) {
  if (HasSpecialChar(AValue)) {
    ACell.assign(1, '"');
    for (const char c : AValue) ACell += c == '"' ? '\'' : c;
    ACell += '"';
  } else if (AAllDataQuoted) {
    ACell.assign(1, '"');
    ACell.append(AValue);
    ACell += '"';
  } else {
    ACell.assign(AValue);
  }
}

}  // namespace

TCSVWriter::TCSVWriter(IByteSink& ASink, platform::text::CodePage AEncoding)
    : FSink(ASink), FEncoding(AEncoding) {
  FBuffer.reserve(2 * BufferSize);
}

std::string TCSVWriter::QuoteValue(std::string_view AValue, bool AAllDataQuoted) {
  std::string cell;
  QuoteInto(cell, AValue, AAllDataQuoted);
  return cell;
}

std::string& TCSVWriter::Cell(int AColumnIndex) {
  if (AColumnIndex < 0 || AColumnIndex >= static_cast<int>(FCurrentRow.size()))
    throw platform::rtl::EArgumentOutOfRangeException("Column index out of range: " +
                                                      std::to_string(AColumnIndex));
  return FCurrentRow[static_cast<size_t>(AColumnIndex)];
}

void TCSVWriter::AddRow() {
  if (!FIsCurrentRowWrited) WriteRow();
  FCurrentRow.resize(static_cast<size_t>(FColumnCount));
  ClearRow();
  FIsCurrentRowWrited = false;
}

void TCSVWriter::AddValue(int AColumnIndex, std::string_view AValue) {
  QuoteInto(Cell(AColumnIndex), AValue, FAllDataQuoted);
}

void TCSVWriter::AddValue(int AColumnIndex, const platform::rtti::Variant& AValue) {
  AddValue(AColumnIndex, platform::rtti::VarToStr(AValue));
}

void TCSVWriter::ClearRow() {
  for (std::string& cell : FCurrentRow) cell.clear();
}

void TCSVWriter::WriteRow() {
  FLine.clear();
  for (size_t i = 0; i < FCurrentRow.size(); ++i) {
    if (i > 0) FLine += FSeparator;
    FLine += FCurrentRow[i];
  }
  if (FAnyByteWritten) FBuffer += "\r\n";
  AppendEncoded(FLine);
  FAnyByteWritten = FAnyByteWritten || !FBuffer.empty();
  FIsCurrentRowWrited = true;
  if (FBuffer.size() >= BufferSize) Flush();
}

// ASCII is the same in every code page the writer is given, so only the runs of other characters
// (whole UTF-8 sequences, as all their bytes are 0x80 or above) are converted, each distinct run once.
void TCSVWriter::AppendEncoded(std::string_view AText) {
  auto high = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  size_t i = 0;
  while (i < AText.size()) {
    size_t j = i;
    while (j < AText.size() && !high(AText[j])) ++j;
    FBuffer.append(AText, i, j - i);
    i = j;
    while (j < AText.size() && high(AText[j])) ++j;
    if (j > i) {
      const std::string_view run = AText.substr(i, j - i);
      auto known = FEncodedRuns.find(std::string(run));
      if (known == FEncodedRuns.end()) {
        if (FEncodedRuns.size() >= EncodedRunCacheLimit) FEncodedRuns.clear();
        known = FEncodedRuns.emplace(std::string(run), platform::text::EncodeCodePage(run, FEncoding)).first;
      }
      FBuffer += known->second;
    }
    i = j;
  }
}

void TCSVWriter::Flush() {
  if (FBuffer.empty()) return;
  FSink.Write(FBuffer);
  FBuffer.clear();
}

void TCSVWriter::Close() {
  Flush();
}
