/*
 * Trims every text assigned to the framework's string field classes and registers those classes
 * with the SQLite layer for the four string field types. An assignment trims by the field's own
 * TrimOption and clears the field when nothing is left, so blank text is stored as NULL.
 */
#include "qev.database.fields.h"

#include <mutex>

using platform::sqlite::TDataSet;
using platform::sqlite::TFieldDef;
using platform::sqlite::TFieldType;

// Every byte at or below a space counts as blank, so " ab\t" with toTrim gives "ab", while bytes
// above 127 are never trimmed; toNoTrim returns the text unchanged.
std::string TrimFieldText(const std::string& AText, TFieldTrimOptions AOption) {
  std::size_t b = 0, e = AText.size();
  if (AOption == toTrim || AOption == toLeft)
    while (b < e && static_cast<unsigned char>(AText[b]) <= ' ') ++b;
  if (AOption == toTrim || AOption == toRight)
    while (e > b && static_cast<unsigned char>(AText[e - 1]) <= ' ') --e;
  return AText.substr(b, e - b);
}

namespace {

template <typename TFieldClass>
void StoreTrimmed(TFieldClass& AField, const std::string& AValue) {
  const std::string text = TrimFieldText(AValue, AField.TrimOption);
  // A text that is blank after trimming, such as "   ", clears the field rather than storing an
  // empty string.
  if (text.empty())
    AField.Clear();
  else
    AField.SetValue(text);
}

template <typename TFieldClass>
void Register(TFieldType AType) {
  platform::sqlite::RegisterFieldClass(AType, [](TDataSet& ADataSet, const TFieldDef& ADef, int AIndex) {
    return std::make_unique<TFieldClass>(ADataSet, ADef, AIndex);
  });
}

}  // namespace

void TqevStringField::SetAsString(const std::string& AValue) {
  StoreTrimmed(*this, AValue);
}
void TqevWideStringField::SetAsString(const std::string& AValue) {
  StoreTrimmed(*this, AValue);
}

void RegisterFieldClasses() {
  static std::once_flag once;
  // std::call_once makes repeated or concurrent calls register the classes only once.
  std::call_once(once, [] {
    Register<TqevStringField>(TFieldType::ftString);
    Register<TqevStringField>(TFieldType::ftFixedChar);
    Register<TqevWideStringField>(TFieldType::ftWideString);
    Register<TqevWideStringField>(TFieldType::ftFixedWideChar);
  });
}
