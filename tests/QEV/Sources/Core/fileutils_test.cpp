#include "qev.core.fileutils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform.rtl.exceptions.h"
#include "platform.text.unicode.h"
#include "test_files.h"

TEST(FileUtils, MakeValidFileName) {
  struct Case {
    const char* name;
    char32_t replacement;
    const char* expected;
  } cases[] = {
      {"a:b?.txt", '_', "a_b_.txt"},
      // A replacement that is itself invalid drops the invalid characters.
      {"a:b?.txt", ':', "ab.txt"},
      {"a:b?.txt", '/', "ab.txt"},
      {"a:b?.txt", 0, "ab.txt"},
      {"a\"*/:<>?\\|b", '-', "a---------b"},
      {"a\x01\t\x1f"
       "b",
       '_', "a___b"},
      {"C:\\dir\\x.txt", '_', "C__dir_x.txt"},
      {"Számla 2024. (május).xlsx", '_', "Számla 2024. (május).xlsx"},
      {"a:b", U'–', "a–b"},
      {"", '_', ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, MakeValidFileName(c.name, c.replacement)) << c.name;
  }
}

TEST(FileUtils, MakeValidFileNameKeepsAtMost260Characters) {
  struct Case {
    std::string name;
    char32_t replacement;
    std::string expected;
  } cases[] = {
      {std::string(300, 'a'), '_', std::string(260, 'a')},
      {std::string(260, 'a'), '_', std::string(260, 'a')},
      // The limit counts characters, not bytes.
      {std::string(150, 'a') + platform::text::EncodeUtf8(std::u32string(150, U'ő')), '_',
       std::string(150, 'a') + platform::text::EncodeUtf8(std::u32string(110, U'ő'))},
      // Dropped characters do not count.
      {std::string(50, '?') + std::string(300, 'b'), '?', std::string(260, 'b')},
  };
  for (const auto& c : cases) {
    const std::string got = MakeValidFileName(c.name, c.replacement);
    EXPECT_EQ(c.expected, got);
    EXPECT_LE(platform::text::CharCount(got), 260u);
  }
}

TEST(FileUtils, MakeValidFilePath) {
  struct Case {
    const char* path;
    char32_t replacement;
    const char* expected;
  } cases[] = {
      {"C:\\dir\\x|y.txt", '_', "C:\\dir\\x_y.txt"},
      {"/home/user/a:b?.csv", '_', "/home/user/a_b_.csv"},
      // The folder part keeps ":", "?" and "*" but not "<", ">", "|" and the quotation mark.
      {"C:\\a<b>\\c|d\"e\\f:g*h?.txt", '_', "C:\\a_b_\\c_d_e\\f_g_h_.txt"},
      {"dir/sub\\name.txt", '_', "dir/sub\\name.txt"},
      {"dir\x01/x\x02.txt", '_', "dir_/x_.txt"},
      {"x|y.txt", '_', "x_y.txt"},
      {"C:\\dir\\", '_', "C:\\dir\\"},
      {"C:\\mappa\\számla:1.csv", '-', "C:\\mappa\\számla-1.csv"},
      {"", '_', ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, MakeValidFilePath(c.path, c.replacement)) << c.path;
  }
}

namespace {

std::vector<std::string> FolderContents(const std::filesystem::path& AFolder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(AFolder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Another writer's "<name>.tmp" is its own: the save neither truncates nor takes it.
TEST(FileUtils, WriteFileWholeLeavesAnotherWritersTemporaryFileAlone) {
  tly_test::TTempFolder dir;
  const std::string target = dir.File("settings.json");
  tly_test::WriteFileBytes(target + ".tmp", "the other writer's half");
  WriteFileWhole(target, "{\"a\":1}");
  EXPECT_EQ(tly_test::ReadFileBytes(target), "{\"a\":1}");
  EXPECT_EQ(tly_test::ReadFileBytes(target + ".tmp"), "the other writer's half");
  EXPECT_EQ(FolderContents(dir.Path()), (std::vector<std::string>{"settings.json", "settings.json.tmp"}));
}

// Writers at the same time each rename a whole file of their own: the file is always one of them, whole.
TEST(FileUtils, WriteFileWholeFromSeveralThreadsLeavesOneWholeFile) {
  tly_test::TTempFolder dir;
  const std::string target = dir.File("out.dat");
  constexpr int Writers = 4;
  std::vector<std::string> contents;
  for (int i = 0; i < Writers; ++i)
    contents.push_back(std::string(64 * 1024 + i, static_cast<char>('a' + i)));
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < Writers; ++i)
    threads.emplace_back([&, i] {
      for (int round = 0; round < 25; ++round) {
        try {
          WriteFileWhole(target, contents[i]);
        } catch (const std::exception&) {
          ++failures;
        }
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_NE(std::find(contents.begin(), contents.end(), tly_test::ReadFileBytes(target)), contents.end());
  EXPECT_EQ(FolderContents(dir.Path()), (std::vector<std::string>{"out.dat"}));
}

TEST(FileUtils, WriteFileWholeIntoAMissingFolderSaysWhyAndLeavesNothing) {
  tly_test::TTempFolder dir;
  const std::string target = (dir.Path() / "missing" / "out.dat").string();
  try {
    WriteFileWhole(target, "x");
    FAIL() << "wrote into a missing folder";
  } catch (const platform::rtl::EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"" + target + "\". No such file or directory");
  }
  EXPECT_EQ(WriteFileWhole(target, "x", std::nothrow).Step, TWriteFileFailure::wfCreate);
  EXPECT_TRUE(FolderContents(dir.Path()).empty());
}
