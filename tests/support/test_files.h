#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Files and folders the tests make and read back.
namespace tly_test {

// The source tree's folder, and the tax authority's published schemas and samples copied into it.
std::string SourceDir();
std::string NavDir();

std::string ReadFileBytes(const std::filesystem::path& AFileName);  // empty when the file is missing
void WriteFileBytes(const std::filesystem::path& AFileName, std::string_view ABytes);

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TTempFolder {
public:
  explicit TTempFolder(std::string_view APrefix = "tly_test");
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  std::string File(std::string_view AName) const { return (FPath / AName).string(); }

private:
  std::filesystem::path FPath;
};

}  // namespace tly_test
