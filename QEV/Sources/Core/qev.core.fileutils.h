#pragma once

#include <new>
#include <string>
#include <string_view>
#include <system_error>

// Both "/" and "\" separate folders, so names coming from Windows settings are split the same way.

// The folder part with the characters invalid in a path replaced by AChar, then the file-name part
// with the characters invalid in a file name replaced by AChar.
std::string MakeValidFilePath(std::string_view AFileName, char32_t AChar);

// Invalid characters replaced by AReplaceChar, or dropped when AReplaceChar is itself invalid in a
// file name; at most the first 260 characters are kept.
std::string MakeValidFileName(std::string_view AFileName, char32_t AReplaceChar);

// Writes the bytes to a temporary file of its own beside the file and renames it over the file, so the
// file appears whole or not at all, whoever else writes it at the time. EFCreateError / EWriteError
// when that fails; the temporary file never stays behind.
void WriteFileWhole(const std::string& AFileName, std::string_view ABytes);

// Why WriteFileWhole failed: the step and the system's error (none: it did not fail).
struct TWriteFileFailure {
  enum TStep { wfNone, wfCreate, wfWrite };
  TStep Step = wfNone;
  std::error_code Error;
  explicit operator bool() const noexcept { return Step != wfNone; }
};
TWriteFileFailure WriteFileWhole(const std::string& AFileName, std::string_view ABytes, std::nothrow_t);
