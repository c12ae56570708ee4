#include "qev.database.sqlparameters.h"

#include <gtest/gtest.h>

TEST(QevSQLParameters, ParameterFindingTable) {
  struct Case {
    const char* sql;
    const char* name;
    bool used;
  } cases[] = {
      {"select * from firm where FIRM_ID = :FIRM_ID", "FIRM_ID", true},
      {"select * from firm where FIRM_ID = :firm_id", "FIRM_ID", true},
      {"select * from firm where FIRM_ID = :FIRM_ID", "firm_Id", true},
      {"select FIRM_ID from firm", "FIRM_ID", false},
      {"where APPVERSION = :APPVERSION", "APPVER", false},
      {"where X = :APPVER and Y = 1", "APPVER", true},
      {"where X = :APPVER\r\n", "APPVER", true},
      {"where X=:APPVER)", "APPVER", true},
      {"where X = : APPVER", "APPVER", false},
      {"where X = :XAPPVER", "APPVER", false},
      {"where X = ::APPVER", "APPVER", true},
      {"where X = :NÉV", "N", true},  // an accented letter is no word character
      {"", "A", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sql) + " / " + c.name);
    EXPECT_EQ(SQLUsesParameter(c.sql, c.name), c.used);
  }
}

TEST(QevSQLParameters, NameMustBeAnIdentifierBeforeItEntersThePattern) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {{"A", true},      {"_x1", true},  {"FIRM_ID", true}, {"", false},
               {"1A", false},    {"A B", false}, {"A|B", false},    {".*", false},
               {"A)(?=", false}, {"NÉV", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsValidParamName(c.name), c.valid);
    if (!c.valid) {
      EXPECT_THROW(SQLUsesParameter("select :A", c.name), EQEVDatabaseException);
    }
  }
}
