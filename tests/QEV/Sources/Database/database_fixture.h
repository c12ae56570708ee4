#pragma once

#include "qev.database.controller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// A folder of its own for each test with the connection `con` set up to create main.db in it (not yet
// connected); both go afterwards.
class DatabaseFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("tly_db_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    dbFile = (dir / "main.db").string();
    con.SetParam("Database", dbFile);
    con.SetParam("OpenMode", "Create");
  }
  void TearDown() override {
    con.Close();
    std::filesystem::remove_all(dir);
  }

  std::filesystem::path dir;
  std::string dbFile;
  TqevConnection con;
};
