/*
 * Checks the window shown when a schema update fails. Fill puts both version strings into line
 * edits and the error text and SQL command into read-only memos, passing the command through
 * TrimSQLCommand first. The table test pins what that trimming removes at the ends (spaces,
 * carriage returns, line feeds and backspaces) and shows that tabs stay.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "app_test_support.h"
#include "frmsqlupdateerror.h"

TEST(SQLUpdateErrorWindow, ShowsBothVersionsTheErrorAndTheTrimmedCommand) {
  tly_app_test::StartedProgram();
  Tfrm_SQLUPDATEERROR window;
  window.Fill("2024.3.0.0", "2024.4.0.0", "\r\n\b  update TLY\r\n  set X = 1 \r\n", "no such column: X");
  EXPECT_EQ(window.windowTitle().toStdString(), "Hiba az adatbázis frissítése során");
  EXPECT_EQ(window.ed_DBVERSION->text().toStdString(), "2024.3.0.0");
  EXPECT_EQ(window.ed_SCRVERSION->text().toStdString(), "2024.4.0.0");
  EXPECT_FALSE(window.ed_DBVERSION->isEnabled());
  EXPECT_TRUE(window.mm_ERRORMSG->isReadOnly() && window.mm_SQLCOMMAND->isReadOnly());
  EXPECT_EQ(window.mm_ERRORMSG->toPlainText().toStdString(), "no such column: X");
  // The leading CR, LF, backspace and blanks are gone, as are the trailing blank and CRLF. The
  // inner CRLF comes back as a single line feed.
  EXPECT_EQ(window.mm_SQLCOMMAND->toPlainText().toStdString(), "update TLY\n  set X = 1");
}

TEST(SQLUpdateErrorWindow, CommandTrimsOnlyBlanksLineEndsAndBackspaces) {
  struct TCase {
    const char* Command;
    const char* Trimmed;
  } cases[] = {
      {"", ""},
      {" \r\n\b", ""},
      {"\tselect 1\t", "\tselect 1\t"},  // tabs stay
      {"\b\bselect 1;\r\n", "select 1;"},
  };
  for (const TCase& c : cases) EXPECT_EQ(TrimSQLCommand(c.Command), c.Trimmed) << c.Command;
}
