#pragma once

#include "qev.database.controller.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A folder of its own for each test with the connection `con` set up to create main.db in it (not yet
// connected); both go afterwards.
class DatabaseFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    con.SetParam("Database", dbFile);
    con.SetParam("OpenMode", "Create");
  }
  void TearDown() override { con.Close(); }

  tly_test::TTempFolder folder{"tly_db"};
  std::filesystem::path dir = folder.Path();
  std::string dbFile = folder.File("main.db");
  TqevConnection con;
};
