/*
 * Checks the version value type and its helpers: parsing dotted text into four 16-bit parts,
 * printing it back, indexed part access, and two comparison functions that use opposite result
 * conventions. Each table case starts from a version whose parts are not zero, so a part the parse
 * leaves untouched, or a parse that fails, shows up in the printed text. The last tests tie the
 * running program's version info to the build's version text and check the language-name lookup.
 */
#include "qev.core.version.h"

#include <gtest/gtest.h>

#include "tly.version.h"

using platform::rtl::EConvertError;

TEST(Version, ParseAndPrintTable) {
  // Each piece keeps only its low 16 bits. For example, 65537 - 65536 = 1, so "65537.65535" prints
  // as 1.65535.0.0. Leading zeros are dropped, so "007" reads as 7.
  struct Case {
    const char* text;
    const char* printed;
  } cases[] = {
      {"", "0.0.0.0"},
      {"3.1", "3.1.0.0"},
      {"1.2.3.4", "1.2.3.4"},
      {"65536.0.0.1", "0.0.0.1"},  // parts are 16 bits
      {"65537.65535", "1.65535.0.0"},
      {"007.08", "7.8.0.0"},
      {"1.$A.0x10", "1.10.16.0"},  // the run-time library's integer reader takes hexadecimal too
  };
  for (const auto& c : cases) {
    TqevVersion v = TqevVersion::Create(9, 9, 9, 9);
    v.Parse(c.text);
    EXPECT_EQ(c.printed, v.ToString()) << c.text;
  }
}

TEST(Version, ParseErrors) {
  struct Case {
    const char* text;
    const char* message;
    // tooMany picks the expected exception. EQEVVersionException comes for more than four pieces;
    // "...." holds four dots, so it splits into five empty pieces. EConvertError comes from the
    // integer reader for an empty or non-numeric piece.
    bool tooMany;
  } cases[] = {
      {"1.2.3.4.5", "Too many version tag!", true},
      {"....", "Too many version tag!", true},
      {"1..2", "'' is not a valid integer value", false},
      {"1.2.", "'' is not a valid integer value", false},
      {"1.x", "'x' is not a valid integer value", false},
      {"1.2b", "'2b' is not a valid integer value", false},
  };
  for (const auto& c : cases) {
    TqevVersion v = TqevVersion::Create(1, 1, 1, 1);
    try {
      v.Parse(c.text);
      ADD_FAILURE() << c.text << " parsed";
    } catch (const EQEVVersionException& e) {
      EXPECT_TRUE(c.tooMany) << c.text;
      EXPECT_EQ(c.message, e.Message());
      EXPECT_EQ("EQEVVersionException", e.ClassName());
    } catch (const EConvertError& e) {
      EXPECT_FALSE(c.tooMany) << c.text;
      EXPECT_EQ(c.message, e.Message());
    }
    EXPECT_EQ("1.1.1.1", v.ToString()) << "a failed parse leaves the version alone: " << c.text;
  }
}

TEST(Version, PartsByIndex) {
  TqevVersion v = TqevVersion::Create(1, 2, 3, 4);
  // GetPart takes indexes 0 to 3 in printed order. Index 4 and index -1 are out of range for both
  // the getter and the setter.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(i + 1, v.GetPart(i));
  v.SetPart(2, 30);
  EXPECT_EQ("1.2.30.4", v.ToString());
  EXPECT_THROW(v.GetPart(4), platform::rtl::EArgumentOutOfRangeException);
  EXPECT_THROW(v.SetPart(-1, 0), platform::rtl::EArgumentOutOfRangeException);
}

// CompareVersionStrings: 0 equal, 1 the FIRST is higher, 2 the SECOND is higher.
TEST(Version, CompareVersionStringsFirstHigherIsOne) {
  // Parts compare as numbers, not as text, so "1.10" beats "1.9". "65536.1" wraps to 0.1 and so
  // compares equal to "0.1". Missing parts count as zero.
  struct Case {
    const char* first;
    const char* second;
    int result;
  } cases[] = {
      {"1.2", "1.2.0.0", 0}, {"1.10", "1.9", 1},    {"2.0.0.1", "2.0.1", 2},     {"", "0.0.0.0", 0},
      {"1.0", "0.65535", 1}, {"65536.1", "0.1", 0}, {"2024.3", "2024.3.0.1", 2}, {"3", "2.99.99.99", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result, CompareVersionStrings(c.first, c.second)) << c.first << " vs " << c.second;
    TqevVersion v;
    v.Parse(c.first);
    // Compare on a parsed version must give the same 0/1/2 result as the free function, with the
    // receiver as the first operand.
    EXPECT_EQ(c.result, v.Compare(c.second)) << c.first << " vs " << c.second;
  }
  // A second string with five pieces raises an exception instead of returning a result.
  EXPECT_THROW(CompareVersionStrings("1", "1.2.3.4.5"), EQEVVersionException);
}

// TqevVersionInfo::CompareVersions has the opposite sense: -1 when the LEFT is higher, 1 when the
// RIGHT is higher.
TEST(Version, CompareVersionsLeftHigherIsMinusOne) {
  // Unlike Parse, CompareVersions accepts a fifth piece and ignores it. A non-numeric piece still
  // raises EConvertError, as checked after the loop.
  struct Case {
    const char* left;
    const char* right;
    int result;
  } cases[] = {
      {"2.0", "1.9", -1},  {"1.9", "2.0", 1}, {"1.2", "1.2.0.0", 0},
      {"1.10", "1.9", -1}, {"", "0", 0},      {"1.2.3.4.9", "1.2.3.4", 0},  // a fifth piece is not compared
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.result, TqevVersionInfo::CompareVersions(c.left, c.right)) << c.left << " vs " << c.right;
  EXPECT_THROW(TqevVersionInfo::CompareVersions("1.a", "1.0"), EConvertError);
}

TEST(Version, GetVersionTag) {
  // GetVersionTag returns the numeric piece at a zero-based index, or 0 when that piece is
  // missing. "70000" comes back whole, so this path does not apply the 16-bit wrap that Parse
  // does.
  struct Case {
    const char* version;
    int tag;
    int value;
  } cases[] = {
      {"1.22.333", 1, 22}, {"1.22.333", 2, 333}, {"1.22.333", 3, 0}, {"", 0, 0}, {"70000", 0, 70000}};
  for (const auto& c : cases)
    EXPECT_EQ(c.value, TqevVersionInfo::GetVersionTag(c.version, c.tag)) << c.version;
}

TEST(Version, OwnProgramAnswersWithTheBuildVersion) {
  // A default-constructed info describes the running test binary. Its FileVersion equals
  // TLY_VERSION_TEXT from the build header, its file name is an absolute path, and its language
  // and code page read as eight zeros.
  TqevVersionInfo info;
  EXPECT_EQ(TLY_VERSION_TEXT, info.FileVersion);
  EXPECT_EQ(TLY_VERSION_TEXT, GetAppVersion());
  EXPECT_EQ(0, CompareVersionStrings(GetAppVersion(), TLY_VERSION_TEXT));
  EXPECT_EQ('/', info.FileName().front());
  EXPECT_EQ("00000000", info.LanguageCodePage());

  // Pointing the info at a file without version data clears the fields instead of keeping the
  // values of the previous file.
  info.SetFileName("/bin/sh");
  EXPECT_EQ("", info.FileVersion);
  EXPECT_EQ("", info.ProductName);
}

TEST(Version, LanguageStr) {
  // LanguageStr turns a numeric language id into a "Language (Country)" name.
  EXPECT_EQ("Hungarian (Hungary)", TqevVersionInfo::LanguageStr(0x040E));
  EXPECT_EQ("English (United States)", TqevVersionInfo::LanguageStr(0x0409));
}
