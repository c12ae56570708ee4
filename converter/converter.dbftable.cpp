/*
 * Builds dBase tables entirely in memory. shapelib is given file hooks that read and write
 * growable byte strings, kept in a process-wide map under a name generated for each table, so no
 * disk file is touched. TDbfTable creates the table and its fields in the constructor. Each Append
 * then adds a blank last record, which the setters fill by field name. Close takes the byte string
 * out of the map and returns it. One mutex guards the map because several tables may exist at
 * once, and each open handle shares ownership of its bytes with the map.
 */
#include "converter.dbftable.h"

#include <shapefil.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform.rtl.exceptions.h"
#include "platform.sqlite.errors.h"
#include "platform.text.codepage.h"

using platform::sqlite::EDatabaseError;

namespace {

// shapelib's hooks carry no user data: each table's file is found by its unique name.
struct TMemoryFile {
  // Shared with the map entry, so the bytes outlive MemRemove while a handle on them is still
  // open.
  std::shared_ptr<std::string> Bytes;
  // Each open handle keeps its own position, starting at 0.
  size_t Position = 0;
};

std::mutex FilesLock;
std::map<std::string, std::shared_ptr<std::string>> Files;

SAFile MemOpen(const char* AName, const char* AAccess) {
  std::lock_guard lock(FilesLock);
  auto& bytes = Files[AName];
  // An unknown name or a write mode starts from empty bytes; a read mode on a known name sees what
  // earlier handles wrote.
  if (!bytes || AAccess[0] == 'w') bytes = std::make_shared<std::string>();
  return reinterpret_cast<SAFile>(new TMemoryFile{bytes, 0});
}

SAOffset MemRead(void* AData, SAOffset ASize, SAOffset ACount, SAFile AFile) {
  auto* file = reinterpret_cast<TMemoryFile*>(AFile);
  if (ASize == 0) return 0;
  // The bytes left after the position, 0 when a seek went past the end.
  const size_t available = file->Position < file->Bytes->size() ? file->Bytes->size() - file->Position : 0;
  // Only whole items are read: with 10 bytes left and ASize 4, count is 2 and 8 bytes are copied.
  const size_t count = std::min<size_t>(ACount, available / ASize);
  std::memcpy(AData, file->Bytes->data() + file->Position, count * ASize);
  file->Position += count * ASize;
  return count;
}

SAOffset MemWrite(void* AData, SAOffset ASize, SAOffset ACount, SAFile AFile) {
  auto* file = reinterpret_cast<TMemoryFile*>(AFile);
  const size_t length = ASize * ACount;
  // Grows the string to cover the write; a gap left by a seek beyond the end is filled with zero
  // bytes.
  if (file->Bytes->size() < file->Position + length) file->Bytes->resize(file->Position + length);
  std::memcpy(file->Bytes->data() + file->Position, AData, length);
  file->Position += length;
  // A write never falls short, so every item is reported as written.
  return ACount;
}

SAOffset MemSeek(SAFile AFile, SAOffset AOffset, int AWhence) {
  auto* file = reinterpret_cast<TMemoryFile*>(AFile);
  // Any whence other than SEEK_SET or SEEK_CUR counts from the end; the seek always reports
  // success.
  const size_t base = AWhence == SEEK_SET ? 0 : AWhence == SEEK_CUR ? file->Position : file->Bytes->size();
  file->Position = base + AOffset;
  return 0;
}

SAOffset MemTell(SAFile AFile) {
  return reinterpret_cast<TMemoryFile*>(AFile)->Position;
}
int MemFlush(SAFile) {
  return 0;
}

int MemClose(SAFile AFile) {
  // Frees only the handle; the bytes stay in the map until MemRemove or TDbfTable::Close takes
  // them.
  delete reinterpret_cast<TMemoryFile*>(AFile);
  return 0;
}

int MemRemove(const char* AName) {
  std::lock_guard lock(FilesLock);
  // 0 when the name was known, -1 otherwise.
  return Files.erase(AName) ? 0 : -1;
}

// Messages are dropped; the constructor reports failures from shapelib's return values instead.
void MemError(const char*) {}

SAHooks MemoryHooks() {
  SAHooks hooks;
  // The default hooks fill the members not overridden below.
  SASetupDefaultHooks(&hooks);
  hooks.FOpen = MemOpen;
  hooks.FRead = MemRead;
  hooks.FWrite = MemWrite;
  hooks.FSeek = MemSeek;
  hooks.FTell = MemTell;
  hooks.FFlush = MemFlush;
  hooks.FClose = MemClose;
  hooks.Remove = MemRemove;
  hooks.Error = MemError;
  return hooks;
}

std::string UniqueFileName() {
  // Atomic, so tables made on different threads still get distinct names, which is the only way
  // the hooks tell their files apart.
  static std::atomic<unsigned> counter{0};
  return "tly-dbf-" + std::to_string(++counter) + ".dbf";
}

DBFHandle Handle(void* AHandle) {
  return static_cast<DBFHandle>(AHandle);
}

}  // namespace

TDbfTable::TDbfTable(const std::vector<TFieldDef>& AFields, int ALanguageDriver,
                     platform::types::TDate AToday)
    : FFileName(UniqueFileName()), FFields(AFields) {
  SAHooks hooks = MemoryHooks();
  // shapelib reads "LDID/<n>" as the language driver id for the header.
  const std::string codePage = "LDID/" + std::to_string(ALanguageDriver);
  DBFHandle handle = DBFCreateLL(FFileName.c_str(), codePage.c_str(), &hooks);
  if (!handle) throw EDatabaseError("Cannot create the dBase table");
  FHandle = handle;
  const platform::types::TDateParts today = platform::types::DecodeDate(AToday);
  // The dBase header stores the year as an offset from 1900.
  DBFSetLastModifiedDate(handle, today.Year - 1900, today.Month, today.Day);
  for (const TFieldDef& field : FFields)
    if (DBFAddNativeFieldType(handle, field.Name.c_str(), static_cast<char>(field.Kind), field.Width, 0) < 0)
      throw EDatabaseError("Cannot add the field '" + field.Name + "'");
}

TDbfTable::~TDbfTable() {
  if (FHandle) {
    DBFClose(Handle(FHandle));
    // Reached only when Close was not called; drops the bytes so that the map does not keep them.
    MemRemove(FFileName.c_str());
  }
}

int TDbfTable::FieldIndex(const std::string& AFieldName) const {
  for (size_t i = 0; i < FFields.size(); ++i)
    if (FFields[i].Name == AFieldName) return static_cast<int>(i);
  throw EDatabaseError("Field '" + AFieldName + "' not found");
}

int TDbfTable::CurrentRecord() const {
  const int count = DBFGetRecordCount(Handle(FHandle));
  // The setters need a record, and the table has none before the first Append.
  if (count == 0) throw platform::rtl::EInvalidOpException("No record: Append first");
  return count - 1;
}

void TDbfTable::Append() {
  // Writing a field of the record after the last one adds that record, blank.
  const int field = static_cast<int>(FFields.size()) - 1;
  // One blank of the last field's width, which is the length DBFWriteAttributeDirectly copies into
  // the record.
  std::string blank(static_cast<size_t>(FFields.back().Width), ' ');
  DBFWriteAttributeDirectly(Handle(FHandle), DBFGetRecordCount(Handle(FHandle)), field, blank.data());
}

void TDbfTable::SetString(const std::string& AFieldName, const std::string& AUtf8) {
  const int field = FieldIndex(AFieldName);
  const std::string bytes = platform::text::Utf8ToAnsi(AUtf8);
  // A text longer than its field is cut to the field's width by the library.
  DBFWriteStringAttribute(Handle(FHandle), CurrentRecord(), field, bytes.c_str());
}

void TDbfTable::SetBoolean(const std::string& AFieldName, bool AValue) {
  const int field = FieldIndex(AFieldName);
  DBFWriteLogicalAttribute(Handle(FHandle), CurrentRecord(), field, AValue ? 'T' : 'F');
}

void TDbfTable::SetDate(const std::string& AFieldName, platform::types::TDate AValue) {
  const int field = FieldIndex(AFieldName);
  // The field is looked up first, so an unknown name throws even when the date is missing.
  if (platform::types::IsNoDate(AValue)) return;
  const platform::types::TDateParts parts = platform::types::DecodeDate(AValue);
  char text[16];
  // Eight digits, year, month and day zero-padded, written raw as the dBase date form.
  std::snprintf(text, sizeof text, "%04d%02d%02d", parts.Year, parts.Month, parts.Day);
  DBFWriteAttributeDirectly(Handle(FHandle), CurrentRecord(), field, text);
}

void TDbfTable::SetInteger(const std::string& AFieldName, int64_t AValue) {
  const int field = FieldIndex(AFieldName);
  const std::string digits = std::to_string(AValue);
  const auto width = static_cast<size_t>(FFields[static_cast<size_t>(field)].Width);
  // With width 5, 42 is written as "   42" and 123456 throws; a minus sign counts toward the
  // width.
  if (digits.size() > width)
    throw EDatabaseError("The value " + digits + " does not fit the field '" + AFieldName + "'");
  std::string text = std::string(width - digits.size(), ' ') + digits;
  DBFWriteAttributeDirectly(Handle(FHandle), CurrentRecord(), field, text.data());
}

std::string TDbfTable::Close() {
  DBFClose(Handle(FHandle));
  // The destructor then does nothing; no setter may be called after this.
  FHandle = nullptr;
  std::lock_guard lock(FilesLock);
  auto it = Files.find(FFileName);
  // The bytes are moved out under the lock; a missing entry yields an empty string.
  std::string bytes = it == Files.end() ? std::string() : std::move(*it->second);
  if (it != Files.end()) Files.erase(it);
  return bytes;
}
