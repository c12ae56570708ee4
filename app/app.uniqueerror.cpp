/*
 * Maps SQLite unique-constraint errors to friendly texts by constraint name and recognises the
 * error classes shown as plain messages, comparing names in ASCII upper case.
 */
#include "app.uniqueerror.h"

#include <sqlite3.h>
#include <algorithm>
#include <cctype>

#include "platform.sqlite.errors.h"

namespace {

struct TConstraintMessage {
  const char* Name;
  const char* Message;
};

// Names are matched against the upper-cased database message, so they must be written in upper
// case.
constexpr TConstraintMessage ConstraintMessages[] = {
    {"FIRM.FIRM_TAXNUMBER", "Ilyen adószámmal már van rögzítve cég!"},
};

constexpr const char* PlainErrorClasses[] = {"ETLYEXCEPTION", "ECXEDITVALIDATIONERROR"};

std::string UpperAscii(std::string AText) {
  std::transform(AText.begin(), AText.end(), AText.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return AText;
}

}  // namespace

std::string GetConstraintMessage(const std::string& AConstraintName) {
  for (const TConstraintMessage& row : ConstraintMessages)
    if (AConstraintName == row.Name) return row.Message;
  return {};
}

bool TranslateUniqueError(std::exception& AError) {
  auto* error = dynamic_cast<platform::sqlite::ESQLiteError*>(&AError);
  if (!error || error->ExtendedCode() != SQLITE_CONSTRAINT_UNIQUE) return false;
  std::string s = UpperAscii(error->Message());
  if (s.find("UNIQUE") == std::string::npos) return false;
  const std::string marker = "CONSTRAINT FAILED:";
  const auto at = s.find(marker);
  // The name starts one character after the marker, skipping its space: "UNIQUE constraint failed:
  // FIRM.FIRM_TAXNUMBER" yields "FIRM.FIRM_TAXNUMBER" and its Hungarian text.
  if (at != std::string::npos) s = GetConstraintMessage(s.substr(std::min(s.size(), at + marker.size() + 1)));
  // An unknown constraint gives an empty text, so the database's own message is kept.
  if (s.empty()) s = error->Message();
  error->SetMessage(s);
  return true;
}

bool IsPlainErrorClass(const std::string& AClassName) {
  const std::string name = UpperAscii(AClassName);
  return std::any_of(std::begin(PlainErrorClasses), std::end(PlainErrorClasses),
                     [&](const char* plain) { return name == plain; });
}
