/*
 * Tests the output-file sets that converters write through. TFileOutputFiles stages its writes so
 * targets change only at Commit. Before Commit the old target keeps its contents and new names do
 * not exist. A set destroyed without Commit, or whose sink fails, leaves no file of its own.
 * TMemoryOutputFiles keeps the bytes for each name in memory so tests can check them.
 */
#include "common.output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform.rtl.exceptions.h"
#include "test_files.h"
#include "test_output_files.h"

namespace fs = std::filesystem;

namespace {

// Sorted names of the folder's direct entries, so any leftover staging file shows up as an extra
// name.
std::vector<std::string> FolderEntries(const fs::path& AFolder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(AFolder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Opening the same name twice appends to one sink, so the target ends as "new " plus 100000 x's;
// even that much data stays invisible until Commit.
TEST(FileOutputFilesTest, FilesAppearOnlyAtCommit) {
  tly_test::TTempFolder folder;
  const std::string target = folder.File("out.csv");
  tly_test::WriteFileBytes(target, "old contents");
  {
    TFileOutputFiles files;
    files.Open(target).Write("new ");
    files.Open(folder.File("out.001")).Write("side");
    files.Open(target).Write(std::string(100000, 'x'));
    EXPECT_EQ(tly_test::ReadFileBytes(target), "old contents");
    EXPECT_FALSE(fs::exists(folder.File("out.001")));
    files.Commit();
  }
  EXPECT_EQ(tly_test::ReadFileBytes(target), "new " + std::string(100000, 'x'));
  EXPECT_EQ(tly_test::ReadFileBytes(folder.File("out.001")), "side");
  // Exactly the two target names remain: no staging file survives the commit.
  EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"out.001", "out.csv"}));
}

TEST(FileOutputFilesTest, AnUncommittedRunLeavesNothingBehind) {
  tly_test::TTempFolder folder;
  {
    TFileOutputFiles files;
    files.Open(folder.File("out.csv")).Write("partial");
  }
  EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

// Open fails at once for a missing folder, and the message quotes the path and the system's
// reason.
TEST(FileOutputFilesTest, AMissingFolderIsACreationError) {
  tly_test::TTempFolder folder;
  TFileOutputFiles files;
  const std::string target = folder.File("missing/out.csv");
  const std::string message = [&] {
    try {
      files.Open(target);
    } catch (const platform::rtl::EFCreateError& e) {
      return e.Message();
    }
    return std::string();
  }();
  EXPECT_EQ(message, "Cannot create file \"" + target + "\". No such file or directory");
}

// The test set takes 100 bytes. The first 60 fit, but the next 60 would bring the total to 120 and
// throw EWriteError before Commit. The old target therefore stays, and the staging file is gone.
TEST(FileOutputFilesTest, AFailingSinkLeavesTheOldTargetAndNoTemporaryFile) {
  tly_test::TTempFolder folder;
  const std::string target = folder.File("out.csv");
  tly_test::WriteFileBytes(target, "old contents");
  std::string message;
  {
    tly_test::TFullDiskOutputFiles files(100);
    IByteSink& sink = files.Open(target);
    sink.Write(std::string(60, 'a'));
    try {
      sink.Write(std::string(60, 'b'));
      files.Commit();
    } catch (const platform::rtl::EWriteError& e) {
      message = e.Message();
    }
  }
  EXPECT_EQ(message, "No space left on device");
  EXPECT_EQ(tly_test::ReadFileBytes(target), "old contents");
  EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"out.csv"}));
}

// Writes under one name append in order ("1" then "3"), and each name is listed once. Asking for
// the bytes of an unknown name throws.
TEST(MemoryOutputFilesTest, KeepsEachFileUnderItsName) {
  TMemoryOutputFiles files;
  files.Open("a").Write("1");
  files.Open("b").Write("2");
  files.Open("a").Write("3");
  EXPECT_EQ(files.Bytes("a"), "13");
  EXPECT_EQ(files.FileNames(), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(files.Committed());
  EXPECT_THROW(files.Bytes("c"), platform::rtl::EArgumentException);
}

}  // namespace
