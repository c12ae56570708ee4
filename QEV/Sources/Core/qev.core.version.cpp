/*
 * Parses, prints and compares dotted four-part version numbers, and reports the version texts of a
 * program file. TqevVersion holds four 16-bit parts, parses through SplitDots and compares part by
 * part. TqevVersionInfo's static helpers work on dotted strings directly and read missing pieces
 * as 0. An instance resolves its file name to an absolute path and refills every text on each
 * SetFileName; only the running program's own file gets non-empty texts, taken from the build's
 * version macro.
 */
#include "qev.core.version.h"

#include <unicode/uloc.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform.rtl.folders.h"
#include "platform.rtti.strconv.h"
#include "platform.text.format.h"
#include "platform.text.unicode.h"
#include "qev.core.guard.h"
#include "qev.core.list.h"
#include "tly.version.h"

namespace {

// An empty text has no pieces; otherwise every "." starts a new one, empty pieces included.
std::vector<std::string> SplitDots(std::string_view text) {
  if (text.empty()) return {};
  return TqevArray::FromSeparatedString(text, ".");
}

// Program folder joined with the program name; an empty name gives "", which ReadVersionBlock
// treats as no own file, so every text stays empty.
std::string RunningProgramFile() {
  const std::string name = platform::rtl::ProgramName();
  return name.empty() ? std::string() : platform::rtl::ProgramFolder() + "/" + name;
}

}  // namespace

TqevVersion TqevVersion::Create(uint16_t AMajor, uint16_t AMinor, uint16_t ARelease, uint16_t ABuild) {
  return TqevVersion{AMajor, AMinor, ARelease, ABuild};
}

// Maps an index to a field so that Parse and Compare can loop over the parts; any index outside
// the four cases, such as 4 or -1, falls past the switch to the range error.
uint16_t TqevVersion::GetPart(int AIndex) const {
  switch (AIndex) {
    case 0:
      return Major;
    case 1:
      return Minor;
    case 2:
      return Release;
    case 3:
      return Build;
  }
  RaiseArgumentOutOfRangeException("AIndex");
}

void TqevVersion::SetPart(int AIndex, uint16_t AValue) {
  switch (AIndex) {
    case 0:
      Major = AValue;
      return;
    case 1:
      Minor = AValue;
      return;
    case 2:
      Release = AValue;
      return;
    case 3:
      Build = AValue;
      return;
  }
  RaiseArgumentOutOfRangeException("AIndex");
}

void TqevVersion::Parse(std::string_view AText) {
  const auto pieces = SplitDots(AText);
  if (pieces.size() > 4) throw EQEVVersionException(std::string(STooManyVersionTag));
  TqevVersion parsed;
  for (std::size_t i = 0; i < pieces.size(); ++i)
    parsed.SetPart(static_cast<int>(i),
                   static_cast<uint16_t>(static_cast<uint32_t>(platform::rtti::StrToInt(pieces[i]))));
  *this = parsed;
}

std::string TqevVersion::ToString() const {
  return platform::text::Format("%d.%d.%d.%d", {Major, Minor, Release, Build});
}

// AOther is parsed first and may raise; parts then compare numerically from major to build, and
// the first difference decides, so 1.2.10 against 1.2.9 returns 1.
int TqevVersion::Compare(std::string_view AOther) const {
  TqevVersion other;
  other.Parse(AOther);
  for (int i = 0; i < 4; ++i) {
    if (GetPart(i) < other.GetPart(i)) return 2;
    if (GetPart(i) > other.GetPart(i)) return 1;
  }
  return 0;
}

// AFirst is parsed before ASecond, so a bad first text raises before the second is looked at.
int CompareVersionStrings(std::string_view AFirst, std::string_view ASecond) {
  TqevVersion first;
  first.Parse(AFirst);
  return first.Compare(ASecond);
}

TqevVersionInfo::TqevVersionInfo() {
  SetFileName(RunningProgramFile());
}

// The name is made absolute and normalised so that the file comparison in ReadVersionBlock gets a
// full path; when that fails, or the name is empty, the text is kept as given. Every call rereads
// the block, so texts from a previous file do not survive.
void TqevVersionInfo::SetFileName(const std::string& AFileName) {
  std::error_code ec;
  const auto full = std::filesystem::absolute(AFileName, ec);
  FFileName = ec || AFileName.empty() ? AFileName : full.lexically_normal().string();
  ReadVersionBlock();
}

// Everything is cleared first, so each early return below leaves a blank block with no
// translation.
void TqevVersionInfo::ReadVersionBlock() {
  FLanguage = FCodePage = 0;
  FHasTranslation = false;
  CompanyName = FileDescription = FileVersion = InternalName = LegalCopyright = LegalTradeMarks =
      OriginalFileName = ProductName = ProductVersion = Comments = "";
  std::error_code ec;
  const std::string own = RunningProgramFile();
  // Only a file that is the same file as the running program gets texts; equivalent() reporting an
  // error, such as for a missing file, also counts as no match.
  if (own.empty() || FFileName.empty() || !std::filesystem::equivalent(FFileName, own, ec) || ec) return;
  // The build writes the program's version; the rest of the block describes the program itself.
  FileVersion = ProductVersion = TLY_VERSION_TEXT;
  ProductName = FileDescription = "Tallyra";
  InternalName = OriginalFileName = std::filesystem::path(own).filename().string();
}

std::string TqevVersionInfo::LanguageCodePage() const {
  if (!FHasTranslation) return "00000000";
  // Nine bytes hold the eight hex digits and the terminator: language 0x040E with code page 1250
  // (0x04E2) gives "040E04E2".
  char text[9];
  std::snprintf(text, sizeof text, "%04X%04X", static_cast<unsigned>(FLanguage),
                static_cast<unsigned>(FCodePage));
  return text;
}

int TqevVersionInfo::GetVersionTag(std::string_view AVersion, int ATag) {
  const auto pieces = SplitDots(AVersion);
  if (ATag < 0 || static_cast<std::size_t>(ATag) >= pieces.size()) return 0;
  return platform::rtti::StrToInt(pieces[static_cast<std::size_t>(ATag)]);
}

int TqevVersionInfo::CompareVersions(std::string_view ALeftVersion, std::string_view ARightVersion) {
  for (int tag = 0; tag < 4; ++tag) {
    const int left = GetVersionTag(ALeftVersion, tag), right = GetVersionTag(ARightVersion, tag);
    if (right < left) return -1;
    if (left < right) return 1;
  }
  return 0;
}

// Two ICU steps: the language number becomes a locale id, then that locale's display name in
// English; any failure or empty result gives "".
std::string TqevVersionInfo::LanguageStr(uint16_t ALanguage) {
  UErrorCode status = U_ZERO_ERROR;
  char locale[ULOC_FULLNAME_CAPACITY] = {};
  const int32_t length = uloc_getLocaleForLCID(ALanguage, locale, sizeof locale, &status);
  if (U_FAILURE(status) || length <= 0) return "";
  UChar name[256] = {};
  status = U_ZERO_ERROR;
  // A capacity of 255 out of 256 keeps a zero unit at the end; a longer name reports a buffer
  // overflow, which U_FAILURE catches, so the clamp below only bounds the copied length.
  const int32_t nameLength = uloc_getDisplayName(locale, "en", name, 255, &status);
  if (U_FAILURE(status) || nameLength <= 0) return "";
  return platform::text::Utf16ToUtf8(std::u16string_view(
      reinterpret_cast<const char16_t*>(name), static_cast<std::size_t>(std::min(nameLength, 255))));
}

// Builds a fresh info on every call, so the result is the build's version text when the program's
// own file is found, and "" otherwise.
std::string GetAppVersion() {
  return TqevVersionInfo().FileVersion;
}
