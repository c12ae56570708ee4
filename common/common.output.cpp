/*
 * Implements the two stores behind IOutputFiles and the temporary file that the on-disk store
 * uses. The memory store keeps one string sink per name and records the order in which names were
 * first opened. The file store creates a TTemporaryFile beside each target, optionally puts a
 * wrapper sink in front of it, and on Commit closes every file before renaming any of them. A
 * TTemporaryFile batches writes in a 64 KiB buffer and flushes them with a retrying write loop;
 * Commit closes it and renames it over the target. Its destructor discards anything not committed.
 */
#include "common.output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform.rtl.exceptions.h"

using platform::rtl::EArgumentException;
using platform::rtl::EFCreateError;
using platform::rtl::EWriteError;

namespace {

// Bytes reach the descriptor only once this many are buffered, so many small writes become few
// system calls.
constexpr size_t FileBufferSize = 64 * 1024;

std::string RandomSuffix() {
  // Each thread seeds its own generator once; 64 bits printed as 16 hex digits plus the terminator
  // fill the 17-byte buffer exactly.
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
  return text;
}

}  // namespace

// ---- TMemoryOutputFiles ----

IByteSink& TMemoryOutputFiles::Open(const std::string& AFileName) {
  // operator[] inserts a null pointer for a new name, so a null sink marks the first open. The
  // name is recorded only then, so reopening a name neither resets its bytes nor repeats it in
  // FNames.
  auto& sink = FFiles[AFileName];
  if (!sink) {
    sink = std::make_unique<TStringByteSink>();
    FNames.push_back(AFileName);
  }
  return *sink;
}

const std::string& TMemoryOutputFiles::Bytes(const std::string& AFileName) const {
  const auto file = FFiles.find(AFileName);
  if (file == FFiles.end()) throw EArgumentException("No file \"" + AFileName + "\" was written");
  return file->second->Bytes();
}

// ---- TTemporaryFile ----

TTemporaryFile::TTemporaryFile(std::string ATargetName) : FTargetName(std::move(ATargetName)) {
  // Beside the target, so that the rename stays on one file system and replaces it in one step.
  for (int attempt = 0; attempt < 100 && FHandle < 0; ++attempt) {
    FTemporaryName = FTargetName + ".~" + RandomSuffix();
    // O_EXCL makes the open fail with EEXIST when the name is taken, and the loop then tries a
    // fresh suffix, up to 100 times. Any other error ends the loop at once.
    FHandle = ::open(FTemporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (FHandle < 0 && errno != EEXIST) break;
  }
  if (FHandle < 0) {
    // errno is saved before the string building below can overwrite it.
    const int error = errno;
    FTemporaryName.clear();
    throw EFCreateError("Cannot create file \"" + FTargetName + "\". " + std::strerror(error));
  }
  FBuffer.reserve(FileBufferSize);
}

TTemporaryFile::~TTemporaryFile() {
  Discard();
}

void TTemporaryFile::Write(std::string_view ABytes) {
  if (FHandle < 0) throw EWriteError("Cannot write file \"" + FTargetName + "\". The file is closed");
  FBuffer.append(ABytes);
  // For example, 60 KiB buffered plus an 8 KiB write gives 68 KiB, which is at least 64 KiB, so
  // all 68 KiB are written out.
  if (FBuffer.size() >= FileBufferSize) Flush();
}

void TTemporaryFile::Flush() {
  const char* data = FBuffer.data();
  size_t left = FBuffer.size();
  while (left > 0) {
    // write may store fewer bytes than asked, so the loop advances by what was written. A call
    // interrupted by a signal (EINTR) is retried.
    const ssize_t written = ::write(FHandle, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail("write", errno);
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  FBuffer.clear();
}

void TTemporaryFile::Fail(const char* AWhat, int AErrno) {
  // The buffer is emptied before throwing so that a later Flush or Close does not write the same
  // bytes again.
  FBuffer.clear();
  throw EWriteError("Cannot " + std::string(AWhat) + " file \"" + FTargetName + "\". " +
                    std::strerror(AErrno));
}

void TTemporaryFile::Close() {
  // A second Close does nothing, which lets Commit call it after TFileOutputFiles::Commit has
  // already closed the file.
  if (FHandle < 0) return;
  Flush();
  const int handle = FHandle;
  // The handle is marked closed before close runs, so a failing close is never retried by Discard.
  FHandle = -1;
  if (::close(handle) != 0) Fail("write", errno);
}

void TTemporaryFile::Commit() {
  // The temporary name is empty after a successful Commit, a Discard or a failed creation, so
  // committing twice throws.
  if (FTemporaryName.empty())
    throw EWriteError("Cannot write file \"" + FTargetName + "\". The file is closed");
  Close();
  // When the rename fails the temporary name is kept, and the destructor's Discard later unlinks
  // the file.
  if (std::rename(FTemporaryName.c_str(), FTargetName.c_str()) != 0) Fail("replace", errno);
  FTemporaryName.clear();
}

void TTemporaryFile::Discard() {
  // Discard ignores close and unlink errors because the destructor calls it.
  if (FHandle >= 0) {
    ::close(FHandle);
    FHandle = -1;
  }
  if (!FTemporaryName.empty()) {
    ::unlink(FTemporaryName.c_str());
    FTemporaryName.clear();
  }
  FBuffer.clear();
}

// ---- TFileOutputFiles ----

IByteSink& TFileOutputFiles::Open(const std::string& AFileName) {
  // A linear search by target name, so opening the same name again returns the sink that already
  // exists.
  for (const TEntry& entry : FEntries)
    if (entry.File->TargetName() == AFileName) return *entry.Sink;
  TEntry entry;
  entry.File = std::make_unique<TTemporaryFile>(AFileName);
  entry.Wrapper = WrapSink(*entry.File);
  // Both the file and the wrapper are owned through unique_ptr, so Sink stays valid when the
  // vector grows and moves its entries.
  entry.Sink = entry.Wrapper ? entry.Wrapper.get() : entry.File.get();
  FEntries.push_back(std::move(entry));
  return *FEntries.back().Sink;
}

void TFileOutputFiles::Commit() {
  // Every file is written out before the first one replaces its target.
  for (TEntry& entry : FEntries) entry.File->Close();
  // A failed rename throws and stops the loop. Targets renamed before it stay replaced, and the
  // remaining temporary files are removed when their TTemporaryFile objects are destroyed.
  for (TEntry& entry : FEntries) entry.File->Commit();
}

// A null result makes Open hand out the temporary file itself.
std::unique_ptr<IByteSink> TFileOutputFiles::WrapSink(TTemporaryFile&) {
  return nullptr;
}
