#include "common.csv.h"

#include "platform.rtl.exceptions.h"

namespace {

// The text writer's buffer, in characters (one byte each in a single-byte code page).
constexpr size_t BufferSize = 4096;

}  // namespace

TCSVWriter::TCSVWriter(IByteSink& ASink, platform::text::CodePage AEncoding)
    : FSink(ASink), FEncoding(AEncoding) {
  FBuffer.reserve(2 * BufferSize);
}

std::string TCSVWriter::QuoteValue(const std::string& AValue, bool AAllDataQuoted) {
  if (AValue.find_first_of("\"';") != std::string::npos) {
    std::string quoted = "\"";
    for (const char c : AValue) quoted += c == '"' ? '\'' : c;
    return quoted + '"';
  }
  if (AAllDataQuoted) return "\"" + AValue + "\"";
  return AValue;
}

std::string& TCSVWriter::Cell(int AColumnIndex) {
  if (AColumnIndex < 0 || AColumnIndex >= static_cast<int>(FCurrentRow.size()))
    throw platform::rtl::EArgumentOutOfRangeException("Column index out of range: " +
                                                      std::to_string(AColumnIndex));
  return FCurrentRow[static_cast<size_t>(AColumnIndex)];
}

void TCSVWriter::AddRow() {
  if (!FIsCurrentRowWrited) WriteRow();
  FCurrentRow.assign(static_cast<size_t>(FColumnCount), std::string());
  FIsCurrentRowWrited = false;
}

void TCSVWriter::AddValue(int AColumnIndex, const std::string& AValue) {
  Cell(AColumnIndex) = QuoteValue(AValue, FAllDataQuoted);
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
  const std::string bytes = platform::text::EncodeCodePage(FLine, FEncoding);
  if (FAnyByteWritten) FBuffer += "\r\n";
  FBuffer += bytes;
  FAnyByteWritten = FAnyByteWritten || !FBuffer.empty();
  FIsCurrentRowWrited = true;
  if (FBuffer.size() >= BufferSize) Flush();
}

void TCSVWriter::Flush() {
  if (FBuffer.empty()) return;
  FSink.Write(FBuffer);
  FBuffer.clear();
}

void TCSVWriter::Close() {
  Flush();
}
