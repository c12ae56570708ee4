/*
 * Checks the message raised for a function that a database driver kind lacks. The kind number
 * picks the driver name shown in parentheses, and kinds without a name, such as 0 and 20, leave
 * the parentheses empty.
 */
#include "qev.database.h"

#include <gtest/gtest.h>

TEST(QevDatabase, NotDefinedInDriverNamesTheKind) {
  struct Case {
    int kind;
    const char* message;
  } cases[] = {
      {14, "This functions SendEvent is not defined in current driver (SQLite)!"},
      {12, "This functions SendEvent is not defined in current driver (Firebird)!"},
      {0, "This functions SendEvent is not defined in current driver ()!"},
      {3, "This functions SendEvent is not defined in current driver (MSSL)!"},
      {11, "This functions SendEvent is not defined in current driver (InterBase Lite)!"},
      {19, "This functions SendEvent is not defined in current driver (MongoDB)!"},
      {20, "This functions SendEvent is not defined in current driver ()!"},
  };
  for (const Case& c : cases) {
    try {
      RaiseNotDefinedInDriver("SendEvent", c.kind);
    } catch (const EQEVDatabaseException& e) {
      EXPECT_EQ(e.Message(), c.message);
      // Besides the message, the exception reports its class name as text.
      EXPECT_EQ(e.ClassName(), "EQEVDatabaseException");
    }
  }
}
