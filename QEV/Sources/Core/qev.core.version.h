#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Qev.Core.h"

TLY_DECLARE_EXCEPTION(EQEVVersionException, EQEVException);

inline constexpr std::string_view STooManyVersionTag = "Too many version tag!";

// major.minor.release.build, each part 16 bits.
struct TqevVersion {
  uint16_t Major = 0;
  uint16_t Minor = 0;
  uint16_t Release = 0;
  uint16_t Build = 0;

  static TqevVersion Create(uint16_t AMajor, uint16_t AMinor, uint16_t ARelease, uint16_t ABuild);
  // Index 0..3: major, minor, release, build.
  uint16_t GetPart(int AIndex) const;
  void SetPart(int AIndex, uint16_t AValue);
  // Parts not given stay 0; a part is kept to its low 16 bits. "Too many version tag!" for more
  // than four parts, EConvertError for a part that is not a decimal integer.
  void Parse(std::string_view AText);
  std::string ToString() const;
  // 0 equal, 1 this version is higher, 2 this version is lower.
  int Compare(std::string_view AOther) const;
};

// 0 equal, 1 the first is higher, 2 the second is higher.
int CompareVersionStrings(std::string_view AFirst, std::string_view ASecond);

// The version texts of a program file. Linux files carry no version resource: the running
// program's own file answers with the version it was built with, any other file with empty texts.
class TqevVersionInfo {
public:
  TqevVersionInfo();

  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& AFileName);

  uint16_t Language() const { return FLanguage; }
  uint16_t CodePage() const { return FCodePage; }
  // Language then code page as 8 upper-case hex digits; "00000000" without a translation table.
  std::string LanguageCodePage() const;

  std::string CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright, LegalTradeMarks,
      OriginalFileName, ProductName, ProductVersion, Comments;

  // The ATag-th (from 0) dotted piece of AVersion; 0 when there are not that many pieces.
  static int GetVersionTag(std::string_view AVersion, int ATag);
  // -1 when the right version is lower, 1 when the left one is lower, 0 when equal: the opposite
  // sense of TqevVersion::Compare, kept because its callers expect it.
  static int CompareVersions(std::string_view ALeftVersion, std::string_view ARightVersion);
  // The English name of a Windows language number ("Hungarian (Hungary)" for $040E); "" if unknown.
  static std::string LanguageStr(uint16_t ALanguage);

private:
  void ReadVersionBlock();

  std::string FFileName;
  uint16_t FLanguage = 0;
  uint16_t FCodePage = 0;
  bool FHasTranslation = false;
};

// The running program's FileVersion.
std::string GetAppVersion();
