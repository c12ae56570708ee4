/*
 * Checks that the program folder and name locate the running test binary, and that the shared data
 * folder follows XDG_DATA_HOME or falls back under HOME.
 */
#include "platform.rtl.folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace platform::rtl;

TEST(Folders, ProgramFolderHoldsTheRunningExecutable) {
  EXPECT_TRUE(std::filesystem::exists(ProgramFolder() + "/" + ProgramName()));
  // The name of this test binary.
  EXPECT_EQ("test_platform_rtl", ProgramName());
}

TEST(Folders, CommonAppDataFollowsXdgDataHome) {
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ("/srv/data", CommonAppDataFolder());
  // A relative value is ignored, as the XDG rules say.
  setenv("XDG_DATA_HOME", "relative", 1);
  setenv("HOME", "/home/someone", 1);
  // With XDG_DATA_HOME relative, the folder is HOME plus .local/share.
  EXPECT_EQ("/home/someone/.local/share", CommonAppDataFolder());
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}
