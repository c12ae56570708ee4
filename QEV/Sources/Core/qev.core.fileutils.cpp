/*
 * Sanitizes file names and paths character by character on decoded UTF-8. It writes files by
 * creating a uniquely named temporary file in the target's folder, filling and syncing it, then
 * renaming it over the target. The nothrow WriteFileWhole reports the failed step with its errno,
 * and the throwing form turns that into an exception.
 */
#include "qev.core.fileutils.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "platform.rtl.exceptions.h"
#include "platform.text.unicode.h"

using platform::text::DecodeUtf8;
using platform::text::EncodeUtf8;

namespace {

constexpr size_t MaxFileNameLength = 260;

bool IsValidPathChar(char32_t c) {
  // Control characters below 32 are invalid, while ':', '*', '?' and both slashes stay valid in
  // the folder part.
  return c >= 32 && c != '"' && c != '<' && c != '>' && c != '|';
}

bool IsValidFileNameChar(char32_t c) {
  return IsValidPathChar(c) && c != '*' && c != '/' && c != ':' && c != '?' && c != '\\';
}

std::u32string ReplaceInvalid(std::u32string_view text, bool (*isValid)(char32_t), char32_t replacement) {
  std::u32string result;
  result.reserve(text.size());
  for (char32_t c : text) result += isValid(c) ? c : replacement;
  return result;
}

}  // namespace

std::string MakeValidFilePath(std::string_view AFileName, char32_t AChar) {
  const std::u32string name = DecodeUtf8(AFileName);
  // Example with '_': "a<b/c?d" splits after the last slash into "a<b/" and "c?d", giving
  // "a_b/c_d".
  const size_t lastSeparator = name.find_last_of(U"/\\");
  const size_t nameStart = lastSeparator == std::u32string::npos ? 0 : lastSeparator + 1;
  const std::u32string_view whole(name);
  return EncodeUtf8(ReplaceInvalid(whole.substr(0, nameStart), IsValidPathChar, AChar) +
                    ReplaceInvalid(whole.substr(nameStart), IsValidFileNameChar, AChar));
}

std::string MakeValidFileName(std::string_view AFileName, char32_t AReplaceChar) {
  const bool replace = IsValidFileNameChar(AReplaceChar);
  std::u32string result;
  for (char32_t c : DecodeUtf8(AFileName)) {
    // The limit counts decoded characters, not bytes, and is checked before each append, so at
    // most 260 are kept; dropped characters do not count.
    if (result.size() == MaxFileNameLength) break;
    if (IsValidFileNameChar(c))
      result += c;
    else if (replace)
      result += AReplaceChar;
  }
  return EncodeUtf8(result);
}

namespace {

// A new file beside ATarget that no other writer has (O_EXCL), made with the usual permissions.
int CreateUniqueBeside(const std::string& ATarget, std::string& AName) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Process id, counter and random number keep concurrent writers apart. The file sits beside
    // the target, so the rename never crosses file systems.
    AName = ATarget + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
            std::to_string(random() % 1000000) + ".tmp";
    const int fd = ::open(AName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a clash with an existing name is retried; any other open error returns -1 with its
    // errno set.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int AFd, std::string_view ABytes) {
  while (!ABytes.empty()) {
    const ssize_t n = ::write(AFd, ABytes.data(), ABytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure so the loop cannot spin forever; a partial write
    // continues with the rest.
    if (n <= 0) return false;
    ABytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

TWriteFileFailure WriteFileWhole(const std::string& AFileName, std::string_view ABytes, std::nothrow_t) {
  std::string temporary;
  const int fd = CreateUniqueBeside(AFileName, temporary);
  if (fd < 0) return {TWriteFileFailure::wfCreate, std::error_code(errno, std::system_category())};
  const bool written = WriteAll(fd, ABytes) && ::fsync(fd) == 0;
  // errno is saved here because close may overwrite it.
  const int writeError = errno;
  if (::close(fd) != 0 || !written) {
    const std::error_code error(written ? errno : writeError, std::system_category());
    ::unlink(temporary.c_str());
    return {TWriteFileFailure::wfWrite, error};
  }
  // rename replaces the target in one step, so readers see either the old or the new content.
  if (std::rename(temporary.c_str(), AFileName.c_str()) != 0) {
    const std::error_code error(errno, std::system_category());
    ::unlink(temporary.c_str());
    return {TWriteFileFailure::wfCreate, error};
  }
  return {};
}

void WriteFileWhole(const std::string& AFileName, std::string_view ABytes) {
  const TWriteFileFailure failure = WriteFileWhole(AFileName, ABytes, std::nothrow);
  if (!failure) return;
  const std::string reason = ". " + failure.Error.message();
  if (failure.Step == TWriteFileFailure::wfWrite)
    throw platform::rtl::EWriteError("Cannot write file \"" + AFileName + "\"" + reason);
  throw platform::rtl::EFCreateError("Cannot create file \"" + AFileName + "\"" + reason);
}
