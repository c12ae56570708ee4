#pragma once

#include "platform.sqlite.connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_files.h"

// A fresh database file in a folder of its own, removed afterwards.
class SQLiteFileTest : public ::testing::Test {
protected:
  void SetUp() override { db.Open(FFile, platform::sqlite::TOpenMode::omCreate); }
  void TearDown() override { db.Close(); }

  tly_test::TTempFolder FFolder{"tly_sqlite"};
  const std::filesystem::path FDir = FFolder.Path();
  std::string FFile = FFolder.File("test.db");
  platform::sqlite::TSQLiteConnection db;
};
