#pragma once

#include "platform.sqlite.dataset.h"

#include <string>

enum TFieldTrimOptions { toNoTrim, toTrim, toRight, toLeft };

// The text as the option trims it; blanks and control characters are trimmed.
std::string TrimFieldText(const std::string& AText, TFieldTrimOptions AOption);

// String fields that trim every text assigned to them and store an empty result as NULL.
class TqevStringField : public platform::sqlite::TField {
public:
  using TField::TField;
  TFieldTrimOptions TrimOption = toTrim;
  void SetAsString(const std::string& AValue) override;
};

class TqevWideStringField : public platform::sqlite::TField {
public:
  using TField::TField;
  TFieldTrimOptions TrimOption = toTrim;
  void SetAsString(const std::string& AValue) override;
};

// Makes the two classes the default fields of the string types; runs once, later calls do nothing.
void RegisterFieldClasses();
