/*
 * Formats CSV cell values and provides the base CSV writer. BeginWrite opens the target through
 * OpenFile and creates a TCSVWriter sized to the subclass's column count; DoWrite fills it and
 * EndWrite closes it. The base Write then commits the files, so a CSV appears only after the whole
 * run succeeds.
 */
#include "converter.csv.h"

#include "noi.reader.amounts.h"
#include "platform.text.formatsettings.h"
#include "platform.types.datetimeformat.h"

using platform::types::IsNoDate;

std::string CSVAmount(Currency AValue) {
  // The decimal separator comes from the current format settings, so amounts follow the locale.
  return AValue.ToString(platform::text::FormatSettings().DecimalSeparator);
}

std::string CSVLocaleDate(platform::types::TDate AValue) {
  return IsNoDate(AValue) ? std::string() : platform::types::DateToStr(AValue);
}

std::string CSVFixedDate(platform::types::TDate AValue) {
  // The date format is fixed to year.month.day whatever the locale, and an unset date gives an
  // empty cell.
  return IsNoDate(AValue) ? std::string() : platform::types::FormatDateTime("yyyy\".\"mm\".\"dd", AValue);
}

std::string CSVAccount(const Variant& AValue) {
  return platform::rtti::VarToStr(AValue);
}

int64_t RoundedHUF(Currency AAmount, Currency AExchangeRate) {
  // The product is rounded to zero decimals, halves to even, before truncation. For example, 10.5
  // becomes 10 and 11.5 becomes 12.
  return noi::amounts::Multiply(AAmount, AExchangeRate, 0, noi::amounts::rmEven).Trunc();
}

std::string ReplaceFileExtension(const std::string& AFileName, const std::string& ANewEnding) {
  // When there is no separator, npos + 1 wraps to 0 and the name starts at the beginning.
  const size_t nameStart = AFileName.find_last_of("/\\") + 1;
  const size_t dot = AFileName.rfind('.');
  // A dot before the last separator belongs to a folder. For example, "a.b/c" with ".txt" gives
  // "a.b/c.txt", while "x.csv" gives "x.txt".
  if (dot == std::string::npos || dot < nameStart) return AFileName + ANewEnding;
  return AFileName.substr(0, dot) + ANewEnding;
}

// ---- TCSVConverter ----

TCSVConverter::TCSVConverter(platform::rtti::TObject* AOwner, TCustomConverterParams* AConverterParams)
    : TCustomConverter(AOwner, AConverterParams) {}

TCSVConverter::~TCSVConverter() = default;

void TCSVConverter::BeginWrite() {
  FCSVWriter = CreateCSVWriter(ConverterParams()->FileNameOrPath(), TargetColumnCount());
}

void TCSVConverter::EndWrite() {
  FCSVWriter->Close();
  // Resetting lets the next run create a fresh writer.
  FCSVWriter.reset();
}

std::unique_ptr<TCSVWriter> TCSVConverter::CreateCSVWriter(const std::string& AFileName, int AColumnCount) {
  auto writer = std::make_unique<TCSVWriter>(OpenFile(AFileName));
  writer->SetColumnCount(AColumnCount);
  return writer;
}

void TCSVConverter::WriteHeaderRow(std::initializer_list<std::string> ATexts) {
  FCSVWriter->AddRow();
  try {
    int column = 0;
    for (const std::string& text : ATexts) FCSVWriter->AddValue(column++, text);
  } catch (...) {
    // The row is written even when a value throws, so the writer is not left holding an unfinished
    // row.
    FCSVWriter->WriteRow();
    throw;
  }
  FCSVWriter->WriteRow();
}

std::vector<TCustomImportInvoiceLine*> TCSVConverter::CollapsedLines(TImportInvoice& AInvoice) {
  // The CollapsedItems setting decides how the invoice's lines are merged.
  return AInvoice.GetLines(CollapsedItems());
}
