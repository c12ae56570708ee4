#pragma once

// The bases of the CSV writers, which own one TCSVWriter on the run's target file, and the value
// forms that every CSV writer shares.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "common.csv.h"
#include "converter.h"
#include "converter.params.collapsed.h"

// The shortest exact text of the amount with the regional decimal separator ("1234,5", "-12").
std::string CSVAmount(Currency AValue);
// The regional short date; "" for a missing date.
std::string CSVLocaleDate(platform::types::TDate AValue);
// "yyyy.mm.dd"; "" for a missing date.
std::string CSVFixedDate(platform::types::TDate AValue);
// The account's text; "" for Null.
std::string CSVAccount(const Variant& AValue);
// The amount times the exchange rate, rounded once to whole units, an exact half to the even one.
int64_t RoundedHUF(Currency AAmount, Currency AExchangeRate);
// The file name with its extension (from the last "." of the name part on) replaced by ANewEnding.
std::string ReplaceFileExtension(const std::string& AFileName, const std::string& ANewEnding);

class TCSVConverter : public TCustomConverter {
public:
  TCSVConverter(platform::rtti::TObject* AOwner, TCustomConverterParams* AConverterParams);
  ~TCSVConverter() override;

  // The writer on the target file; nullptr outside Write.
  TCSVWriter* CSVWriter() const { return FCSVWriter.get(); }

protected:
  // The target file exists (empty) from the start of every run with a target.
  void BeginWrite() override;
  void EndWrite() override;
  // A writer of ColumnCount columns on one more file of the run.
  std::unique_ptr<TCSVWriter> CreateCSVWriter(const std::string& AFileName, int AColumnCount);
  // One row of the texts in columns 0, 1, 2, ...
  void WriteHeaderRow(std::initializer_list<std::string> ATexts);
  // The lines a row is written for: the group lines when the run merges them, else the invoice's own.
  std::vector<TCustomImportInvoiceLine*> CollapsedLines(TImportInvoice& AInvoice);
  // Collapsed parameters merging lines; False for parameters without the choice.
  virtual bool CollapsedItems() const { return false; }
  // The column count of the target file.
  virtual int TargetColumnCount() const = 0;

private:
  std::unique_ptr<TCSVWriter> FCSVWriter;
};

class TCSVCollapsedConverter : public TCSVConverter {
public:
  using TCSVConverter::TCSVConverter;

  // The parameters as collapsed ones; nullptr when the writer was registered with the default
  // parameters (KSQBL), so ConverterParams() keeps its base type.
  TCollapsedConverterParams* CollapsedConverterParams() const {
    return dynamic_cast<TCollapsedConverterParams*>(ConverterParams());
  }

protected:
  bool CollapsedItems() const override {
    return CollapsedConverterParams() && CollapsedConverterParams()->CollapsedItems();
  }
};
