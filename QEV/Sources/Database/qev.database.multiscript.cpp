/*
 * Keeps several versioned SQL scripts in one binary file: a signature and entry count, then a
 * fixed-size table of entries (length-prefixed version text, chunk offset, chunk length), then one
 * zlib-compressed chunk per version. Opening takes a non-blocking flock, shared for readers and
 * exclusive for a writer, and ReadTable checks every entry against the file size before anything
 * uses it. ExtractScript inflates a range of versions into a stream under a size cap. AddScript
 * reopens the file writable, inserts the new chunk in version order, rewrites the whole file and
 * then restores the earlier open mode. FVersionHeaders, FHeader and FFileSize describe the file
 * only while FMultiScrpt holds an open descriptor.
 */
#include "qev.database.multiscript.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform.text.codepage.h"
#include "platform.text.format.h"
#include "qev.core.fileutils.h"
#include "qev.core.version.h"

using platform::text::Format;

namespace {

const char* const SNoScriptFile = "Nincs megadva script fájl!";
const char* const SScriptFileNotFound = "Nem található a(z) %s fájl!";
const char* const SVersionNotFound = "Nem található a(z) %s verzió a script fájlban %s!";
const char* const SVersionExists = "Ez a verzió %s, már létezik a scriptben!";
const char* const SScriptFileDamaged = "A(z) %s script fájl hibás: %s!";
const char* const SScriptFileInUse = "A(z) %s script fájl használatban van!";
const char* const SScriptFileIO = "A(z) %s script fájl nem kezelhető: %s!";

// The offset where the compressed chunks begin, just past the header and the entry table.
constexpr int64_t TableOffset(int64_t ACount) {
  return int64_t(TScriptHeader::Size) + int64_t(TVersionHeader::Size) * ACount;
}

// Writes the lowest byte first, so 0x0102 in 2 bytes gives 02 01.
void PutLE(std::string& AOut, uint64_t AValue, int ABytes) {
  for (int i = 0; i < ABytes; ++i) AOut.push_back(static_cast<char>((AValue >> (8 * i)) & 0xFF));
}

uint64_t GetLE(const uint8_t* AData, int ABytes) {
  uint64_t value = 0;
  // Walks from the last byte down, so the bytes 02 01 give 0x0102 again, the inverse of PutLE.
  for (int i = ABytes - 1; i >= 0; --i) value = (value << 8) | AData[i];
  return value;
}

// Reads at an absolute offset with pread, so the descriptor's own position never moves. A call cut
// short by a signal is retried. Returns false on error or when end of file comes before ASize
// bytes.
bool ReadAt(int AFile, void* ABuffer, size_t ASize, int64_t AOffset) {
  auto* p = static_cast<char*>(ABuffer);
  while (ASize > 0) {
    ssize_t n = ::pread(AFile, p, ASize, AOffset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    ASize -= size_t(n);
    AOffset += n;
  }
  return true;
}

void ReplaceFile(const std::string& AFileName, std::string_view ABytes) {
  if (const TWriteFileFailure failure = WriteFileWhole(AFileName, ABytes, std::nothrow))
    throw EqevMultiScriptException(Format(SScriptFileIO, {AFileName, failure.Error.message()}));
}

// Only a regular file counts; a directory with the same name gives false.
bool FileExists(const std::string& AFileName) {
  struct stat st {};
  return ::stat(AFileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<uint8_t> Deflate(const std::string& AData) {
  // compressBound gives the largest size compress2 can produce, so the buffer is always big
  // enough; it is then trimmed to the real size.
  uLongf size = compressBound(static_cast<uLong>(AData.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(AData.data()),
                static_cast<uLong>(AData.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw EqevMultiScriptException("zlib compress failed");
  out.resize(size);
  return out;
}

// Inflates one zlib stream into AOut; false when the stream is damaged, ends early, or AOut would pass
// ALimit.
bool Inflate(const std::vector<uint8_t>& AChunk, std::ostream& AOut, size_t& AWritten, size_t ALimit) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  zs.next_in = const_cast<Bytef*>(AChunk.data());
  zs.avail_in = static_cast<uInt>(AChunk.size());
  char buffer[16384];
  int rc = Z_OK;
  bool ok = true;
  while (rc != Z_STREAM_END) {
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof(buffer);
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      ok = false;
      break;
    }
    size_t produced = sizeof(buffer) - zs.avail_out;
    // Compares against the room left instead of adding to AWritten, so the sum cannot overflow.
    // AWritten carries over between calls, so ALimit caps the total of all chunks together.
    if (produced > ALimit - AWritten) {
      ok = false;
      break;
    }
    AOut.write(buffer, static_cast<std::streamsize>(produced));
    AWritten += produced;
    // Z_OK with no output and no input left means the stream stopped before its end marker.
    if (rc == Z_OK && produced == 0 && zs.avail_in == 0) {
      ok = false;  // truncated stream
      break;
    }
  }
  inflateEnd(&zs);
  return ok;
}

}  // namespace

TVersionString TVersionString::FromText(std::string_view AUtf8) {
  TVersionString result;
  // Converted to the ANSI code page and cut to MaxLength bytes. Two versions that differ only past
  // that point therefore store and compare as equal.
  std::string bytes = platform::text::Utf8ToAnsi(AUtf8);
  result.Length = static_cast<uint8_t>(std::min(bytes.size(), MaxLength));
  std::memcpy(result.Chars, bytes.data(), result.Length);
  return result;
}

std::string TVersionString::ToText() const {
  return platform::text::AnsiToUtf8(Bytes());
}

TqevDatabaseMultiScript::~TqevDatabaseMultiScript() {
  // Closing the descriptor also drops the flock held on it.
  if (FMultiScrpt >= 0) ::close(FMultiScrpt);
}

void TqevDatabaseMultiScript::SetActive(bool) {
  // Always opens read-only. When the file is already open, OpenMultiScript returns at once.
  OpenMultiScript(false);
}

std::string TqevDatabaseMultiScript::FirstVersion() const {
  return Active() && !FVersionHeaders.empty() ? FVersionHeaders.front().Version.ToText() : std::string();
}

std::string TqevDatabaseMultiScript::LastVersion() const {
  return Active() && !FVersionHeaders.empty() ? FVersionHeaders.back().Version.ToText() : std::string();
}

void TqevDatabaseMultiScript::RaiseBadFile(std::string_view AReason) const {
  throw EqevMultiScriptException(Format(SScriptFileDamaged, {FFileName, AReason}));
}

// Returns at once when already open, even in the other mode. A caller that needs write access must
// close first, as AddScript does.
void TqevDatabaseMultiScript::OpenMultiScript(bool AWriteable) {
  if (Active()) return;
  if (FFileName.empty()) throw EqevMultiScriptException(SNoScriptFile);
  if (!FileExists(FFileName)) throw EqevMultiScriptException(Format(SScriptFileNotFound, {FFileName}));
  OpenFile(AWriteable, false);
}

void TqevDatabaseMultiScript::CreateMultiScript() {
  if (Active()) return;
  if (FFileName.empty()) throw EqevMultiScriptException(SNoScriptFile);
  // Creates the file only when it is missing; the open is always writable.
  OpenFile(true, !FileExists(FFileName));
}

void TqevDatabaseMultiScript::OpenFile(bool AWriteable, bool ACreate) {
  int flags = (AWriteable ? O_RDWR : O_RDONLY) | O_CLOEXEC | (ACreate ? O_CREAT : 0);
  int fd = ::open(FFileName.c_str(), flags, 0644);
  if (fd < 0) throw EqevMultiScriptException(Format(SScriptFileIO, {FFileName, std::strerror(errno)}));
  // Readers share the file; a writer has it alone.
  if (::flock(fd, (AWriteable ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    ::close(fd);
    throw EqevMultiScriptException(Format(SScriptFileInUse, {FFileName}));
  }
  // Stored before ReadTable so that CloseMultiScript in the handler sees the file as active and
  // releases the descriptor and its lock.
  FMultiScrpt = fd;
  FWriteable = AWriteable;
  try {
    ReadTable();
  } catch (...) {
    CloseMultiScript();
    throw;
  }
}

void TqevDatabaseMultiScript::ReadTable() {
  FHeader = TScriptHeader();
  FVersionHeaders.clear();
  struct stat st {};
  if (::fstat(FMultiScrpt, &st) != 0) RaiseBadFile(std::strerror(errno));
  // FFileSize is the bound that every table field below is checked against.
  FFileSize = st.st_size;
  // A file just created holds nothing yet: no versions.
  if (FFileSize == 0) return;

  uint8_t header[TScriptHeader::Size];
  if (FFileSize < int64_t(sizeof(header)) || !ReadAt(FMultiScrpt, header, sizeof(header), 0))
    RaiseBadFile("rövid fejléc");
  std::memcpy(FHeader.Sign, header, sizeof(FHeader.Sign));
  // The count is read as signed, so a value with the high bit set becomes negative and is
  // rejected.
  int32_t count = static_cast<int32_t>(GetLE(header + 11, 4));
  // A count whose table could not fit in the file is rejected before the table buffer is
  // allocated.
  if (count < 0 || TableOffset(count) > FFileSize) RaiseBadFile("hibás verziószám");

  std::vector<uint8_t> table(size_t(count) * TVersionHeader::Size);
  if (!table.empty() && !ReadAt(FMultiScrpt, table.data(), table.size(), TScriptHeader::Size))
    RaiseBadFile("rövid verziótábla");
  FVersionHeaders.resize(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* entry = table.data() + size_t(i) * TVersionHeader::Size;
    TVersionHeader& h = FVersionHeaders[size_t(i)];
    // A length byte above MaxLength is rejected so that the memcpy stays inside Chars.
    if (entry[0] > TVersionString::MaxLength) RaiseBadFile("hibás verzióhossz");
    h.Version.Length = entry[0];
    std::memcpy(h.Version.Chars, entry + 1, h.Version.Length);
    h.ScriptPos = static_cast<int64_t>(GetLE(entry + 16, 8));
    h.ScriptLen = static_cast<int64_t>(GetLE(entry + 24, 8));
    // Length is checked against the space left after ScriptPos, so Pos+Len cannot overflow.
    // Example: size 100, pos 90, len 20 fails because 20 > 10.
    if (h.ScriptPos < 0 || h.ScriptLen < 0 || h.ScriptPos > FFileSize ||
        h.ScriptLen > FFileSize - h.ScriptPos)
      RaiseBadFile("hibás script pozíció");
  }
  // The count is set only after every entry has passed its checks.
  FHeader.VersionHeaderCount = count;
}

void TqevDatabaseMultiScript::CloseMultiScript() {
  if (!Active()) return;
  FVersionHeaders.clear();
  FHeader.VersionHeaderCount = 0;
  ::close(FMultiScrpt);
  FMultiScrpt = -1;
  FFileSize = 0;
}

int TqevDatabaseMultiScript::IndexOfVersion(const std::string& AVersion) const {
  // An empty version means the last entry; with no entries that gives -1.
  if (AVersion.empty()) return Count() - 1;
  // Going through FromText applies the same cut as stored versions, so a long version finds its
  // shortened entry.
  TVersionString wanted = TVersionString::FromText(AVersion);
  for (size_t i = 0; i < FVersionHeaders.size(); ++i)
    if (FVersionHeaders[i].Version == wanted) return static_cast<int>(i);
  return -1;
}

std::string TqevDatabaseMultiScript::MissingVersionMessage(const std::string& AVersion) const {
  return Format(SVersionNotFound, {AVersion, FFileName});
}

std::vector<uint8_t> TqevDatabaseMultiScript::ReadChunk(const TVersionHeader& AHeader) const {
  std::vector<uint8_t> chunk(static_cast<size_t>(AHeader.ScriptLen));
  if (!chunk.empty() && !ReadAt(FMultiScrpt, chunk.data(), chunk.size(), AHeader.ScriptPos))
    RaiseBadFile("rövid script");
  return chunk;
}

void TqevDatabaseMultiScript::ExtractScript(std::ostream& AStream, const std::string& AFromVersion,
                                            const std::string& AToVersion) {
  AStream.seekp(0);
  OpenMultiScript(false);
  // An empty start means the first entry and an empty end means the last one. With no entries, to
  // is -1 and nothing is written. When from is after to, the output stays empty.
  int from = AFromVersion.empty() ? 0 : IndexOfVersion(AFromVersion);
  if (from < 0) throw EqevMultiScriptException(MissingVersionMessage(AFromVersion));
  int to = IndexOfVersion(AToVersion);
  if (to < 0 && !AToVersion.empty()) throw EqevMultiScriptException(MissingVersionMessage(AToVersion));
  // Shared by every version in the range, so MaxScriptSize bounds the whole output, tails
  // included.
  size_t written = 0;
  for (int i = from; i <= to; ++i) {
    const TVersionHeader& h = FVersionHeaders[size_t(i)];
    if (!Inflate(ReadChunk(h), AStream, written, MaxScriptSize))
      RaiseBadFile(Format("sérült vagy túl nagy script (%s)", {h.Version.ToText()}));
    std::string tail = FAddCommit ? "\r\nCommit work;\r\n" : "\r\n";
    if (tail.size() > MaxScriptSize - written) RaiseBadFile("túl nagy script");
    AStream.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    written += tail.size();
  }
  // The stream state is checked once, after every write.
  if (!AStream) throw EqevMultiScriptException(Format(SScriptFileIO, {FFileName, "írási hiba"}));
}

void TqevDatabaseMultiScript::ExtractScript(const std::string& AFileName, const std::string& AFromVersion,
                                            const std::string& AToVersion) {
  // The range is built in memory first, so when extraction throws, the target file is never
  // touched.
  std::ostringstream text;
  ExtractScript(text, AFromVersion, AToVersion);
  ReplaceFile(AFileName, text.str());
}

void TqevDatabaseMultiScript::AddScript(std::istream& AStream, const std::string& AVersion) {
  const bool wasOpen = Active();
  const bool wasWriteable = FWriteable;
  // A read-only open has to be closed because OpenMultiScript will not upgrade it. A writable open
  // is kept, and CreateMultiScript then returns at once.
  if (wasOpen && !FWriteable) CloseMultiScript();
  CreateMultiScript();
  try {
    WriteWithScript(AStream, AVersion);
  } catch (...) {
    CloseMultiScript();
    if (wasOpen) OpenMultiScript(wasWriteable);
    throw;
  }
  // Reopened after writing so that the table in memory matches the rewritten file.
  CloseMultiScript();
  if (wasOpen) OpenMultiScript(wasWriteable);
}

void TqevDatabaseMultiScript::WriteWithScript(std::istream& AStream, const std::string& AVersion) {
  TVersionString version = TVersionString::FromText(AVersion);
  const std::string versionText = version.ToText();
  // As used here, CompareVersionStrings(a, b) gives 1 when a is higher, 2 when lower and 0 when
  // equal. A version above the last entry is appended; otherwise the scan from the end stops at
  // the first lower entry. Example: with 1.0 and 1.2 stored, 1.1 skips 1.2 (1), stops at 1.0 (2)
  // and lands at position 1. When no entry is lower, it goes first.
  int count = Count();
  int position = count;
  if (count > 0 && CompareVersionStrings(versionText, FVersionHeaders.back().Version.ToText()) != 1) {
    if (IndexOfVersion(versionText) >= 0)
      throw EqevMultiScriptException(Format(SVersionExists, {versionText}));
    position = 0;
    for (int i = count - 1; i >= 0; --i) {
      int cmp = CompareVersionStrings(FVersionHeaders[size_t(i)].Version.ToText(), versionText);
      if (cmp == 0) throw EqevMultiScriptException(Format(SVersionExists, {versionText}));
      if (cmp == 2) {
        position = i + 1;
        break;
      }
    }
  }

  AStream.clear();
  // The flags are cleared and the stream rewound, so a stream already read to its end is still
  // read whole.
  AStream.seekg(0);
  std::string script((std::istreambuf_iterator<char>(AStream)), std::istreambuf_iterator<char>());
  std::vector<std::vector<uint8_t>> chunks;
  // Every existing chunk is read into memory because each offset after the insertion point
  // changes.
  for (const TVersionHeader& h : FVersionHeaders) chunks.push_back(ReadChunk(h));
  chunks.insert(chunks.begin() + position, Deflate(script));
  std::vector<TVersionHeader> headers = FVersionHeaders;
  TVersionHeader added;
  added.Version = version;
  headers.insert(headers.begin() + position, added);

  std::string file;
  // The signature comes from the header last read. For a new, empty file that is a
  // default-constructed header.
  file.append(FHeader.Sign, sizeof(FHeader.Sign));
  PutLE(file, uint32_t(headers.size()), 4);
  int64_t pos = TableOffset(int64_t(headers.size()));
  for (size_t i = 0; i < headers.size(); ++i) {
    headers[i].ScriptPos = pos;
    headers[i].ScriptLen = int64_t(chunks[i].size());
    pos += headers[i].ScriptLen;
    file.push_back(static_cast<char>(headers[i].Version.Length));
    // All MaxLength bytes are written whatever the Length, so every table entry has the same size.
    file.append(headers[i].Version.Chars, TVersionString::MaxLength);
    PutLE(file, uint64_t(headers[i].ScriptPos), 8);
    PutLE(file, uint64_t(headers[i].ScriptLen), 8);
  }
  for (const auto& chunk : chunks) file.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());

  // The lock on the old file keeps writers out while the new one is written.
  ReplaceFile(FFileName, file);
}

void TqevDatabaseMultiScript::AddScript(const std::string& AFileName, const std::string& AVersion) {
  // A missing file is created empty, so an empty script is stored under the version.
  if (!FileExists(AFileName)) {
    std::ofstream create(AFileName, std::ios::binary);
    if (!create) throw EqevMultiScriptException(Format(SScriptFileIO, {AFileName, std::strerror(errno)}));
  }
  std::ifstream in(AFileName, std::ios::binary);
  if (!in) throw EqevMultiScriptException(Format(SScriptFileIO, {AFileName, std::strerror(errno)}));
  AddScript(in, AVersion);
}

std::string TqevDatabaseMultiScript::GetNextVersion(const std::string& AVersion) const {
  // Nothing is found when the file is closed or holds no versions. An empty AVersion resolves to
  // the last entry and so also gives "".
  if (FVersionHeaders.empty()) return {};
  int index = IndexOfVersion(AVersion);
  if (index >= 0)
    return index + 1 < Count() ? FVersionHeaders[size_t(index) + 1].Version.ToText() : std::string();
  // A version between entries goes on with the first entry above it.
  for (const TVersionHeader& h : FVersionHeaders)
    if (CompareVersionStrings(h.Version.ToText(), AVersion) == 1) return h.Version.ToText();
  return {};
}
