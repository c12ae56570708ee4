/*
 * Checks the data-set error messages before and after HookDataResourceStrings swaps in their
 * Hungarian texts, and checks that RestoreOriginal brings back the English ones. It also checks
 * how a float field parses text. The hook is global state, so the English cases run first and the
 * test restores them at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform.sqlite.dataset.h"
#include "qev.core.resourcestring.h"
#include "qevvcl.dialogs.h"

using namespace platform::sqlite;

namespace {

// The two field messages of the data set, as raised before and after the Hungarian texts are hooked.
std::string RaisedBy(void (*AStep)(TDataSet&)) {
  // Each call builds a fresh data set in which NEV is required, so each step raises on its own.
  TDataSet ds;
  ds.FieldDefs = {{"NEV", TFieldType::ftWideString, 20, true}, {"ARFOLYAM", TFieldType::ftFloat}};
  ds.CreateDataSet();
  ds.Append();
  try {
    AStep(ds);
  } catch (const EDatabaseError& error) {
    return error.what();
  }
  return "nothing raised";
}

void PostWithoutName(TDataSet& ADataSet) {
  ADataSet.Post();
}
void RateAsText(TDataSet& ADataSet) {
  ADataSet.FieldByName("ARFOLYAM").SetAsString("12x");
}

TEST(DataResourceStrings, TheFieldMessagesInEnglishThenInHungarian) {
  EXPECT_EQ(RaisedBy(PostWithoutName), "Field 'NEV' must have a value");
  EXPECT_EQ(RaisedBy(RateAsText), "'12x' is not a valid floating point value for field 'ARFOLYAM'");
  HookDataResourceStrings();
  EXPECT_EQ(RaisedBy(PostWithoutName), "A(z) 'NEV' adatot kötelező kitölteni!");
  EXPECT_EQ(RaisedBy(RateAsText), "A(z) '12x' adat nem megfelelő érték a következő mezőnek: 'ARFOLYAM'!");
  TqevResourceString::RestoreOriginal();
  EXPECT_EQ(RaisedBy(PostWithoutName), "Field 'NEV' must have a value");
}

TEST(DataResourceStrings, AFloatFieldTakesTheRegionalNumberForm) {
  TDataSet ds;
  ds.FieldDefs = {{"ARFOLYAM", TFieldType::ftFloat}};
  ds.CreateDataSet();
  ds.Append();
  TField& rate = ds.FieldByName("ARFOLYAM");
  // Surrounding spaces are ignored and the comma is read as the decimal separator. An empty text
  // sets the field to null.
  rate.SetAsString(" 385,5 ");
  EXPECT_EQ(rate.Value().AsFloat(), 385.5);
  rate.SetAsString("");
  EXPECT_TRUE(rate.Value().IsNull());
  // With "," as the decimal separator a "." is no number.
  EXPECT_THROW(rate.SetAsString("385.5"), EDatabaseError);
}

}  // namespace
