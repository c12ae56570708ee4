/*
 * Tests TranslateUniqueError, which rewrites a qualifying error's message in place and returns
 * whether the error qualified, and tests its helpers. Only an ESQLiteError with code
 * SQLITE_CONSTRAINT_UNIQUE and 'UNIQUE' in its text qualifies. A single table.column that
 * GetConstraintMessage knows gets its friendly text. Other qualifying texts stay as the database
 * gave them, except a wording without the usual form, which comes out upper-cased.
 * IsPlainErrorClass accepts ETLYException in either spelling shown, and EcxEditValidationError.
 */
#include "app.uniqueerror.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "common.tly.h"
#include "platform.sqlite.errors.h"

using platform::sqlite::ESQLiteError;

TEST(UniqueError, FriendlyTextForTheFirmTaxNumberOnly) {
  struct Case {
    const char* name;
    int code;
    std::string message;
    bool translated;
    std::string shown;
  } cases[] = {
      {"the firm's tax number", SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed: FIRM.FIRM_TAXNUMBER",
       true, "Ilyen adószámmal már van rögzítve cég!"},
      {"another column keeps the database's own text", SQLITE_CONSTRAINT_UNIQUE,
       "UNIQUE constraint failed: customer.Tax_Number", true,
       "UNIQUE constraint failed: customer.Tax_Number"},
      {"two columns have no row", SQLITE_CONSTRAINT_UNIQUE,
       "UNIQUE constraint failed: FIRM.FIRM_TAXNUMBER, FIRM.FIRM_NAME", true,
       "UNIQUE constraint failed: FIRM.FIRM_TAXNUMBER, FIRM.FIRM_NAME"},
      // Without the usual wording there is nothing to look up: the text stays in its upper-case form.
      {"a unique error without the usual wording", SQLITE_CONSTRAINT_UNIQUE, "unique index broken", true,
       "UNIQUE INDEX BROKEN"},
      {"the unique code without UNIQUE in the text", SQLITE_CONSTRAINT_UNIQUE, "constraint failed", false,
       "constraint failed"},
      {"a primary-key failure is another code", SQLITE_CONSTRAINT_PRIMARYKEY,
       "UNIQUE constraint failed: FIRM.FIRM_ID", false, "UNIQUE constraint failed: FIRM.FIRM_ID"},
      {"a foreign-key failure", SQLITE_CONSTRAINT_FOREIGNKEY, "FOREIGN KEY constraint failed", false,
       "FOREIGN KEY constraint failed"},
  };
  // Each case checks both the return value and the message afterwards. translated is true even
  // where the text comes out unchanged, because the error still qualified.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ESQLiteError error(c.code, c.message);
    EXPECT_EQ(TranslateUniqueError(error), c.translated);
    EXPECT_EQ(error.Message(), c.shown);
  }
}

// Errors of the program's own class or of the standard library never qualify, whatever their text,
// and they keep their message.
TEST(UniqueError, OnlyErrorsOfTheDatabaseQualify) {
  ETLYException program("UNIQUE constraint failed: FIRM.FIRM_TAXNUMBER");
  EXPECT_FALSE(TranslateUniqueError(program));
  EXPECT_EQ(program.Message(), "UNIQUE constraint failed: FIRM.FIRM_TAXNUMBER");
  std::runtime_error foreign("UNIQUE constraint failed: FIRM.FIRM_TAXNUMBER");
  EXPECT_FALSE(TranslateUniqueError(foreign));
}

TEST(UniqueError, ConstraintTableAndPlainErrorClasses) {
  EXPECT_EQ(GetConstraintMessage("FIRM.FIRM_TAXNUMBER"), "Ilyen adószámmal már van rögzítve cég!");
  EXPECT_EQ(GetConstraintMessage("firm.firm_taxnumber"), "");  // the key is compared exactly
  EXPECT_EQ(GetConstraintMessage(""), "");
  for (const char* plain : {"ETLYException", "ETLYEXCEPTION", "EcxEditValidationError"})
    EXPECT_TRUE(IsPlainErrorClass(plain)) << plain;
  for (const char* other : {"ESQLiteError", "Exception", "ETLYExceptionX", ""})
    EXPECT_FALSE(IsPlainErrorClass(other)) << other;
}
