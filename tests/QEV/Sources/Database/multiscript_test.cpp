/*
 * Exercises the versioned script container, which stores one zlib-compressed SQL script per
 * four-part version in a single file, by checking its exact byte layout, version ordering,
 * duplicate rejection, range extraction, next-version lookup, open errors, file sharing and
 * damaged input. The fixture gives every test its own temporary folder and file path. The helpers
 * LE, Zlib, Entry and FileOf build bytes by hand, either to compare with what the container wrote
 * or to write damaged files over it. Add and Extract route strings through the container's
 * stream-based AddScript and ExtractScript.
 */
#include "qev.database.multiscript.h"
#include "test_files.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

class MultiScriptTest : public ::testing::Test {
protected:
  // Dir is declared before File on purpose: members initialise in declaration order, so the folder
  // exists before File asks it for a path.
  tly_test::TTempFolder Dir{"tly_multiscript"};
  std::string File = Dir.File("tly_sqlupd.dat");

  void Add(TqevDatabaseMultiScript& AFile, const std::string& AVersion, const std::string& AScript) {
    std::istringstream in(AScript);
    AFile.AddScript(in, AVersion);
  }
  std::string Bytes() const { return tly_test::ReadFileBytes(File); }
  void WriteBytes(const std::string& ABytes) const { tly_test::WriteFileBytes(File, ABytes); }
  std::vector<std::string> Versions(TqevDatabaseMultiScript& AFile) {
    std::vector<std::string> result;
    for (const TVersionHeader& h : AFile.VersionHeaders()) result.push_back(h.Version.ToText());
    return result;
  }
  std::string Extract(TqevDatabaseMultiScript& AFile, const std::string& AFrom, const std::string& ATo) {
    std::ostringstream out;
    AFile.ExtractScript(out, AFrom, ATo);
    return out.str();
  }
};

// Encodes the low ABytes bytes little-endian, e.g. LE(47, 8) gives 0x2F then seven zero bytes; a
// negative value cast to uint64_t, such as -1, gives all 0xFF bytes.
std::string LE(uint64_t AValue, int ABytes) {
  std::string s;
  for (int i = 0; i < ABytes; ++i) s.push_back(char((AValue >> (8 * i)) & 0xFF));
  return s;
}

std::string Zlib(const std::string& AText) {
  // compressBound gives the worst-case output size, compress2 overwrites size with the real
  // length, and the resize trims the buffer to it.
  uLongf size = compressBound(uLong(AText.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(AText.data()),
            uLong(AText.size()), Z_DEFAULT_COMPRESSION);
  out.resize(size);
  return out;
}

// Header, one entry per (version, chunk) with the given positions and lengths, then the chunk bytes.
std::string FileOf(int32_t ACount, const std::string& AEntries, const std::string& AChunks) {
  return "MultiScript" + LE(uint32_t(ACount), 4) + AEntries + AChunks;
}

// The one-byte length sits inside the 16-byte version field, so at most 15 version characters fit;
// ALength overrides the stored length so that a damaged entry can be built.
std::string Entry(const std::string& AVersion, int64_t APos, int64_t ALen, uint8_t ALength = 0) {
  std::string e(1, char(ALength ? ALength : AVersion.size()));
  e += AVersion;
  e.resize(16, '\0');
  return e + LE(uint64_t(APos), 8) + LE(uint64_t(ALen), 8);
}

}  // namespace

// The minimal file: signature, count 1, one entry at 47 with the chunk right behind.
TEST_F(MultiScriptTest, MinimalFileLayout) {
  TqevDatabaseMultiScript file;
  file.SetFileName(File);
  Add(file, "2024.3.0.0", "SELECT 1;");
  std::string chunk = Zlib("SELECT 1;");
  // The chunk starts at offset 47: 11 signature bytes, plus 4 for the count, plus one 32-byte
  // entry (16 version, 8 position, 8 length).
  EXPECT_EQ(FileOf(1, Entry("2024.3.0.0", 47, int64_t(chunk.size())), chunk), Bytes());
  EXPECT_FALSE(file.Active());
}

TEST_F(MultiScriptTest, AddKeepsVersionsInFourPartOrder) {
  TqevDatabaseMultiScript file;
  file.SetFileName(File);
  for (const char* v : {"2024.3.0.0", "2024.10.0.0", "2024.5.0.0", "2024.1.0.0", "2024.4.0.0"})
    Add(file, v, v);
  file.OpenMultiScript(false);
  // Parts compare as numbers, not as text: 2024.10 sorts after 2024.5 even though "10" is less
  // than "5" as a string.
  EXPECT_EQ((std::vector<std::string>{"2024.1.0.0", "2024.3.0.0", "2024.4.0.0", "2024.5.0.0", "2024.10.0.0"}),
            Versions(file));
  // Every chunk still holds its own script after the moves.
  EXPECT_EQ("2024.4.0.0\r\n2024.5.0.0\r\n", Extract(file, "2024.4.0.0", "2024.5.0.0"));
}

TEST_F(MultiScriptTest, AddingAnExistingVersionRaisesAndLeavesTheFile) {
  TqevDatabaseMultiScript file;
  file.SetFileName(File);
  Add(file, "2024.3.0.0", "a");
  Add(file, "2024.5.0.0", "b");
  const std::string before = Bytes();
  // The short form 2024.3 is expected to match the stored 2024.3.0.0 and be refused as a
  // duplicate.
  for (const char* v : {"2024.3.0.0", "2024.5.0.0", "2024.3"}) {
    try {
      Add(file, v, "c");
      ADD_FAILURE() << v;
    } catch (const EqevMultiScriptException& e) {
      EXPECT_EQ(std::string("Ez a verzió ") + v + ", már létezik a scriptben!", e.Message());
    }
    // A refused add must leave the file byte-for-byte as it was and the container closed.
    EXPECT_EQ(before, Bytes()) << v;
    EXPECT_FALSE(file.Active()) << v;
  }
}

TEST_F(MultiScriptTest, ExtractRanges) {
  TqevDatabaseMultiScript file;
  file.SetFileName(File);
  Add(file, "2024.3.0.0", "A;");
  Add(file, "2024.4.0.0", "B;");
  Add(file, "2024.5.0.0", "C;");
  struct Case {
    const char* From;
    const char* To;
    bool AddCommit;
    const char* Text;
  };
  // An empty From starts at the first entry and an empty To ends at the last; when From is above
  // To nothing is extracted; AddCommit puts a "Commit work;" line after every script.
  const Case cases[] = {
      {"", "", false, "A;\r\nB;\r\nC;\r\n"},
      {"2024.4.0.0", "", false, "B;\r\nC;\r\n"},
      {"", "2024.3.0.0", false, "A;\r\n"},
      {"2024.5.0.0", "2024.3.0.0", false, ""},
      {"2024.4.0.0", "2024.5.0.0", true, "B;\r\nCommit work;\r\nC;\r\nCommit work;\r\n"},
  };
  for (const Case& c : cases) {
    file.SetAddCommit(c.AddCommit);
    EXPECT_EQ(c.Text, Extract(file, c.From, c.To)) << c.From << ".." << c.To;
  }
  EXPECT_TRUE(file.Active());  // extraction leaves the file open
  try {
    // Extraction is expected to report 2024.3 as missing, even though Add treated the same text as
    // 2024.3.0.0.
    Extract(file, "2024.3", "");
    ADD_FAILURE();
  } catch (const EqevMultiScriptException& e) {
    EXPECT_EQ("Nem található a(z) 2024.3 verzió a script fájlban " + File + "!", e.Message());
  }
}

TEST_F(MultiScriptTest, NextVersion) {
  TqevDatabaseMultiScript file;
  file.SetFileName(File);
  // A freshly created file has no entries, so any version has no next one.
  file.CreateMultiScript();
  EXPECT_EQ("", file.GetNextVersion("2024.3.0.0"));
  file.CloseMultiScript();
  Add(file, "2024.3.0.0", "A");
  Add(file, "2024.4.0.0", "B");
  Add(file, "2024.5.0.0", "C");
  file.OpenMultiScript(false);
  struct Case {
    const char* Version;
    const char* Next;
  };
  const Case cases[] = {
      {"2024.3.0.0", "2024.4.0.0"},  {"2024.5.0.0", ""},           {"", ""},  // empty is the last entry
      {"2024.3.5.0", "2024.4.0.0"},  // between entries: the first above it, not the first entry
      {"2024.03.0.0", "2024.4.0.0"}, {"2024.1.0.0", "2024.3.0.0"}, {"2024.6.0.0", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Next, file.GetNextVersion(c.Version)) << c.Version;
}

TEST_F(MultiScriptTest, OpenErrors) {
  TqevDatabaseMultiScript file;
  try {
    file.OpenMultiScript(false);
    ADD_FAILURE();
  } catch (const EqevMultiScriptException& e) {
    EXPECT_EQ("Nincs megadva script fájl!", e.Message());
  }
  file.SetFileName(File);
  try {
    file.OpenMultiScript(false);
    ADD_FAILURE();
  } catch (const EqevMultiScriptException& e) {
    EXPECT_EQ("Nem található a(z) " + File + " fájl!", e.Message());
  }
  // A failed open leaves no version information behind.
  EXPECT_EQ("", file.LastVersion());
}

// While one writer has the file, nobody else opens it; readers share it.
TEST_F(MultiScriptTest, WriterHasTheFileAlone) {
  TqevDatabaseMultiScript writer, reader, other;
  for (auto* f : {&writer, &reader, &other}) f->SetFileName(File);
  // Add leaves the writer closed, so the two readers below can open the file.
  Add(writer, "2024.3.0.0", "A");
  reader.OpenMultiScript(false);
  other.OpenMultiScript(false);
  EXPECT_THROW(writer.OpenMultiScript(true), EqevMultiScriptException);
  reader.CloseMultiScript();
  other.CloseMultiScript();
  writer.OpenMultiScript(true);
  EXPECT_THROW(reader.OpenMultiScript(false), EqevMultiScriptException);
}

// The file comes from outside: every damaged form gives the exception, never a crash or a huge allocation.
TEST_F(MultiScriptTest, DamagedFilesRaise) {
  const std::string chunk = Zlib("SELECT 1;");
  const int64_t n = int64_t(chunk.size());
  // One byte past the size cap, yet all spaces, so it compresses to a tiny chunk; it is cleared
  // once compressed to free the memory.
  std::string bomb(size_t(TqevDatabaseMultiScript::MaxScriptSize) + 1, ' ');
  const std::string bombChunk = Zlib(bomb);
  bomb.clear();
  struct Case {
    const char* Name;
    std::string Bytes;
    bool FailsOnOpen;
  };
  const Case cases[] = {
      {"short header", "MultiScr", true},
      {"negative count", FileOf(-1, "", ""), true},
      {"count beyond the file", FileOf(1000000, Entry("1.0.0.0", 47, 0), ""), true},
      {"version length 16", FileOf(1, Entry("1.0.0.0", 47, n, 16), chunk), true},
      {"position beyond the file", FileOf(1, Entry("1.0.0.0", 4700, n), chunk), true},
      {"negative position", FileOf(1, Entry("1.0.0.0", -1, n), chunk), true},
      {"length beyond the file", FileOf(1, Entry("1.0.0.0", 47, n + 1), chunk), true},
      {"huge length", FileOf(1, Entry("1.0.0.0", 47, INT64_MAX), chunk), true},
      {"not zlib", FileOf(1, Entry("1.0.0.0", 47, 4), "junk"), false},
      {"truncated zlib", FileOf(1, Entry("1.0.0.0", 47, n - 3), chunk.substr(0, size_t(n - 3))), false},
      {"inflates beyond the cap", FileOf(1, Entry("1.0.0.0", 47, int64_t(bombChunk.size())), bombChunk),
       false},
  };
  for (const Case& c : cases) {
    WriteBytes(c.Bytes);
    TqevDatabaseMultiScript file;
    file.SetFileName(File);
    if (c.FailsOnOpen) {
      EXPECT_THROW(file.OpenMultiScript(false), EqevMultiScriptException) << c.Name;
      EXPECT_FALSE(file.Active()) << c.Name;
    } else {
      std::ostringstream out;
      EXPECT_THROW(file.ExtractScript(out, "", ""), EqevMultiScriptException) << c.Name;
    }
  }
}

// An empty file (as CreateMultiScript leaves one) holds no versions.
TEST_F(MultiScriptTest, EmptyFileHasNoVersions) {
  // A zero-byte file, unlike the short-header case above, counts as valid and simply holds no
  // entries.
  WriteBytes("");
  TqevDatabaseMultiScript file;
  file.SetFileName(File);
  file.SetActive(true);
  EXPECT_TRUE(file.Active());
  EXPECT_EQ(0, file.Count());
  EXPECT_EQ("", file.LastVersion());
}
