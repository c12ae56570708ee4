/*
 * Helpers for test files: the source root comes from TLY_SOURCE_DIR or else the current folder,
 * whole files are read and written as raw bytes, and TTempFolder makes a unique folder with
 * mkdtemp and deletes it with its contents on destruction.
 */
#include "test_files.h"

#include <stdlib.h>

#include <cstdlib>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tly_test {

std::string SourceDir() {
  const char* dir = std::getenv("TLY_SOURCE_DIR");
  return dir ? dir : ".";
}

std::string NavDir() {
  return SourceDir() + "/tests/nav";
}

std::string ReadFileBytes(const std::filesystem::path& AFileName) {
  std::ifstream in(AFileName, std::ios::binary);
  // A missing file leaves the stream failed, so the range is empty and the result is an empty
  // string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::filesystem::path& AFileName, std::string_view ABytes) {
  std::ofstream out(AFileName, std::ios::binary | std::ios::trunc);
  out.write(ABytes.data(), static_cast<std::streamsize>(ABytes.size()));
  if (!out) throw std::runtime_error("cannot write " + AFileName.string());
}

TTempFolder::TTempFolder(std::string_view APrefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / APrefix).string() + "_XXXXXX";
  // mkdtemp replaces the trailing XXXXXX in place, so pattern then holds the created folder's
  // name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder " + pattern);
  FPath = pattern;
}

TTempFolder::~TTempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

}  // namespace tly_test
