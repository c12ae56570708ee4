#pragma once

// A dBase table built in memory through shapelib's dBase API and handed over as the bytes of the
// finished file, so that the run's output files decide where it lands (whole or not at all).

#include <cstdint>
#include <string>
#include <vector>

#include "platform.types.datetime.h"

class TDbfTable {
public:
  enum class TFieldKind : char { Character = 'C', Logical = 'L', Date = 'D', Numeric = 'N' };
  struct TFieldDef {
    std::string Name;
    TFieldKind Kind;
    int Width;
  };

  // A new table of these fields, under the language driver (200: code page 1250), last changed on
  // AToday. Character fields take their text in code page 1250.
  TDbfTable(const std::vector<TFieldDef>& AFields, int ALanguageDriver, platform::types::TDate AToday);
  ~TDbfTable();
  TDbfTable(const TDbfTable&) = delete;
  TDbfTable& operator=(const TDbfTable&) = delete;

  // Starts a new record of blank fields; the setters fill the last record.
  void Append();
  // Fields are found by name; EDatabaseError "Field '<name>' not found" for an unknown name.
  void SetString(const std::string& AFieldName, const std::string& AUtf8);
  void SetBoolean(const std::string& AFieldName, bool AValue);
  // A missing date leaves the field blank.
  void SetDate(const std::string& AFieldName, platform::types::TDate AValue);
  // EDatabaseError when the number is wider than the field.
  void SetInteger(const std::string& AFieldName, int64_t AValue);

  // Closes the table and returns the bytes of the file.
  std::string Close();

private:
  int FieldIndex(const std::string& AFieldName) const;
  int CurrentRecord() const;

  void* FHandle = nullptr;
  std::string FFileName;
  std::vector<TFieldDef> FFields;
};
