#pragma once

#include "platform.sqlite.connection.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

// A fresh database file in a folder of its own, removed afterwards.
class SQLiteFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    FDir = std::filesystem::temp_directory_path() /
           ("tly_sqlite_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(FDir);
    std::filesystem::create_directories(FDir);
    FFile = (FDir / "test.db").string();
    db.Open(FFile, platform::sqlite::TOpenMode::omCreate);
  }
  void TearDown() override {
    db.Close();
    std::filesystem::remove_all(FDir);
  }

  std::filesystem::path FDir;
  std::string FFile;
  platform::sqlite::TSQLiteConnection db;
};
