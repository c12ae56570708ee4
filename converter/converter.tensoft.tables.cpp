/*
 * Reads Ten-Soft's dBase tables through shapelib. A folder scan finds a file by name in any case,
 * and a table wrapper opens it read-only with hooks that reuse that scan and keep shapelib's last
 * error message for the exception text. Each reader first looks up its fields by name, so a
 * missing field throws before any record is read. It then walks the records in file order and
 * decodes every text from code page 852.
 */
#include "converter.tensoft.tables.h"

#include <shapefil.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform.text.casing.h"
#include "platform.text.codepage.h"
#include "platform.text.format.h"
#include "platform.text.unicode.h"

namespace fs = std::filesystem;

namespace {

// Per thread, so opens in different threads do not mix their messages; the constructor clears it
// before each open so an old message is not reported for a new failure.
thread_local std::string LastTableError;

// shapelib asks for "name.dbf" and then "name.DBF"; Ten-Soft's files may be named in any case.
SAFile OpenIgnoringCase(const char* AFileName, const char* AAccess) {
  // Only the file name part is matched, inside the folder part of the path shapelib asks for; no
  // match returns null, which shapelib takes as a failed open.
  const fs::path path(AFileName);
  const std::string found = FindTenSoftTable(path.parent_path().string(), path.filename().string());
  if (found.empty()) return nullptr;
  // The default hooks left in place read and close through this handle as a stdio stream.
  return reinterpret_cast<SAFile>(std::fopen(found.c_str(), AAccess));
}

void KeepError(const char* AMessage) {
  LastTableError = AMessage ? AMessage : "";
}

class TTenSoftTable {
public:
  explicit TTenSoftTable(const std::string& AFileName) : FFileName(AFileName) {
    // Only opening and error reporting are replaced; every other hook keeps its default.
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = OpenIgnoringCase;
    hooks.Error = KeepError;
    LastTableError.clear();
    FHandle = DBFOpenLL(AFileName.c_str(), "rb", &hooks);
    // Without a message from shapelib, the file was either not found by the case-blind scan or not
    // readable as a table.
    if (!FHandle) {
      std::string reason =
          LastTableError.empty() ? "The file is missing or is not a dBase table." : LastTableError;
      throw ETenSoftTableError(platform::text::Format("Cannot open table \"%s\". %s", {AFileName, reason}));
    }
  }
  // Copying is deleted because each instance closes its handle exactly once here.
  ~TTenSoftTable() { DBFClose(FHandle); }
  TTenSoftTable(const TTenSoftTable&) = delete;
  TTenSoftTable& operator=(const TTenSoftTable&) = delete;

  int RecordCount() const { return DBFGetRecordCount(FHandle); }
  bool IsDeleted(int ARecord) const { return DBFIsRecordDeleted(FHandle, ARecord) != 0; }

  int Field(const char* AName) const {
    const int index = DBFGetFieldIndex(FHandle, AName);
    // A lookup that fails throws instead of returning -1, so no reader goes on to read with an
    // invalid field index.
    if (index < 0)
      throw ETenSoftTableError(
          platform::text::Format("Field \"%s\" not found in table \"%s\"", {std::string(AName), FFileName}));
    return index;
  }

  // The field's text decoded from code page 852, without its padding.
  std::string Text(int ARecord, int AField) const {
    const char* value = DBFReadStringAttribute(FHandle, ARecord, AField);
    return value ? platform::text::DecodeCodePage(value, platform::text::CodePage::Cp852) : std::string();
  }

private:
  std::string FFileName;
  DBFHandle FHandle = nullptr;
};

}  // namespace

// The error_code overloads keep the scan from throwing. An entry whose type cannot be read is
// skipped, and a failure to open or advance the folder ends the scan with an empty result. When
// several names differ only in case, the first one in directory order wins.
std::string FindTenSoftTable(const std::string& AFolder, const std::string& AName) {
  std::error_code error;
  const fs::path folder(AFolder);
  if (AFolder.empty() || !fs::is_directory(folder, error)) return {};
  const std::string wanted = platform::text::UpperCase(AName);
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error) && platform::text::UpperCase(it->path().filename().string()) == wanted)
      return it->path().string();
  }
  return {};
}

std::string TenSoftYearID(platform::types::TDate ADate) {
  // Year % 100 drops the century, and both digits are always written, so a year ending in 05 gives
  // "05", not "5".
  const int year = platform::types::DecodeDate(ADate).Year % 100;
  return std::string(1, static_cast<char>('0' + year / 10)) + static_cast<char>('0' + year % 10);
}

std::vector<TTenSoftFirm> ReadTenSoftFirms(const std::string& AFileName) {
  const TTenSoftTable table(AFileName);
  const int code = table.Field("VKOD");
  const int taxNumber = table.Field("VADOSZAM");
  const int name = table.Field("VNEV");
  std::vector<TTenSoftFirm> firms;
  for (int record = 0; record < table.RecordCount(); ++record)
    firms.push_back({table.Text(record, code), table.Text(record, name), table.Text(record, taxNumber)});
  return firms;
}

void ReadTenSoftPartners(const std::string& AFileName, const std::string& AFirmCode,
                         TInvoiceDirection ADirection, TTenSoftPartnerDictionary& ADictionary,
                         std::vector<std::string>& AWarnings) {
  // Cleared before the open, so a table that cannot be read leaves the dictionary empty, not
  // holding another firm's partners.
  ADictionary.Clear();
  const TTenSoftTable table(AFileName);
  const int code = table.Field("UKOD");
  const int fields[] = {table.Field("UNEV"),     table.Field("UADOSZ"),   table.Field("UIRSZ"),
                        table.Field("UHELY"),    table.Field("UKOZTNEV"), table.Field("UKOZTJEL"),
                        table.Field("UHAZSZAM"), table.Field("UEPULET"),  table.Field("ULEPCSOH"),
                        table.Field("UEMELET"),  table.Field("UAJTO")};
  const int kind = table.Field("UJEL");
  const int firm = table.Field("VKOD");
  // Issued invoices look for the kind "V", and every other direction looks for "S".
  const std::string wantedKind = ADirection == idOutbound ? "V" : "S";
  int withoutTaxNumber = 0;
  for (int record = 0; record < table.RecordCount(); ++record) {
    if (table.IsDeleted(record) || table.Text(record, kind) != wantedKind ||
        table.Text(record, firm) != AFirmCode)
      continue;
    auto text = [&](int AIndex) { return table.Text(record, fields[AIndex]); };
    TPartnerRecord partner =
        TPartnerRecord::Create(table.Text(record, code), text(0), text(1), text(2), text(3), text(4), text(5),
                               text(6), text(7), text(8), text(9), text(10));
    // A running mark instead of an empty tax number, so that no invoice partner matches it.
    if (partner.Adoszam.empty()) partner.Adoszam = "^" + std::to_string(++withoutTaxNumber);
    // Only 8 characters form the key, so two tax numbers with the same first 8 characters count as
    // one partner. The marks "^1", "^2" ... fit within those 8 characters.
    const std::string key1 = platform::text::LeftChars(partner.Adoszam, 8);
    const std::string key2 = partner.GetIDSecondary();
    TPartnerRecord stored;
    // The first record in file order is kept and each later duplicate is left out. A record that
    // repeats both keys gets only the tax-number warning, since that key is checked first.
    if (ADictionary.TryGetValue1(key1, stored))
      AWarnings.push_back(
          platform::text::Format("Duplikált adószám (%s): %s - %s", {key1, stored.Nev, partner.Nev}));
    else if (ADictionary.TryGetValue2(key2, stored))
      AWarnings.push_back(
          platform::text::Format("Duplikált név és cím adatok: %s - %s", {stored.Nev, partner.Nev}));
    else
      ADictionary.Add(key1, key2, partner);
  }
}

std::string ReadTenSoftVersion(const std::string& AFileName) {
  const TTenSoftTable table(AFileName);
  const int version = table.Field("VERZIO");
  // Only the first record is read; any others are ignored.
  return table.RecordCount() == 0 ? "1.0" : table.Text(0, version);
}
