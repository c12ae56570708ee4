/*
 * Checks the string field classes that RegisterFieldClasses installs. Narrow and wide string and
 * fixed-char fields trim assigned text by their TrimOption, which defaults to toTrim, and text
 * that is empty after trimming is stored as null. A wide memo field does not become one of these
 * classes and keeps its text as given.
 */
#include "qev.database.fields.h"

#include <gtest/gtest.h>

using namespace platform::sqlite;

TEST(QevFields, TrimmedStringFieldsTable) {
  // Registration has to happen before CreateDataSet, which creates the fields the casts below
  // inspect.
  RegisterFieldClasses();
  struct Case {
    TFieldType type;
    TFieldTrimOptions option;
    const char* text;
    TValue stored;
  } cases[] = {
      {TFieldType::ftString, toTrim, "  Kft. \t", TValue("Kft.")},
      {TFieldType::ftString, toTrim, "   ", TValue()},
      {TFieldType::ftString, toTrim, "", TValue()},
      {TFieldType::ftString, toNoTrim, "  a  ", TValue("  a  ")},
      {TFieldType::ftString, toNoTrim, "", TValue()},
      {TFieldType::ftString, toRight, "  a \r\n", TValue("  a")},
      {TFieldType::ftString, toLeft, "\t a ", TValue("a ")},
      {TFieldType::ftFixedChar, toTrim, " x ", TValue("x")},
      {TFieldType::ftWideString, toTrim, "  árvíztűrő  ", TValue("árvíztűrő")},
      {TFieldType::ftWideString, toTrim, " \r\n ", TValue()},
      {TFieldType::ftFixedWideChar, toRight, " ő ", TValue(" ő")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TDataSet ds;
    ds.FieldDefs = {{"S", c.type, 40}};
    ds.CreateDataSet();
    TField& f = ds.Fields(0);
    // The option lives on two separate classes, so each cast is tried in turn. Any other field
    // class fails the case.
    if (auto* s = dynamic_cast<TqevStringField*>(&f))
      s->TrimOption = c.option;
    else if (auto* w = dynamic_cast<TqevWideStringField*>(&f))
      w->TrimOption = c.option;
    else
      FAIL() << "not a trimmed string field";
    ds.Append();
    f.SetAsString(c.text);
    ds.Post();
    // RowValue reads what Post stored, so a null TValue shows the empty-after-trim rule. For
    // example, toRight strips a trailing CR LF, and tab and CR LF count as whitespace throughout.
    EXPECT_EQ(ds.RowValue(0, 0), c.stored);
  }
}

TEST(QevFields, DefaultOptionTrimsAndOtherTypesAreUntouched) {
  RegisterFieldClasses();
  TDataSet ds;
  ds.FieldDefs = {{"S", TFieldType::ftWideString, 10}, {"M", TFieldType::ftWideMemo}};
  ds.CreateDataSet();
  EXPECT_EQ(static_cast<TqevWideStringField&>(ds.Fields(0)).TrimOption, toTrim);
  // The memo field is not a trimmed wide string field, so its spaces survive.
  EXPECT_EQ(dynamic_cast<TqevWideStringField*>(&ds.Fields(1)), nullptr);
  ds.Append();
  ds.Fields(1).SetAsString("  memo  ");
  EXPECT_EQ(ds.Fields(1).AsString(), "  memo  ");
}
