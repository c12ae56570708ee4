#include "platform.text.casing.h"

#include <gtest/gtest.h>

using namespace platform::text;

TEST(Casing, HungarianLettersMapOneToOne) {
  EXPECT_EQ("\u00C1RV\u00CDZT\u0170R\u0150", UpperCase("\u00E1rv\u00EDzt\u0171r\u0151"));
  EXPECT_EQ("\u00E1rv\u00EDzt\u0171r\u0151", LowerCase("\u00C1RV\u00CDZT\u0170R\u0150"));
  // Simple mapping: the sharp s keeps its length instead of becoming "SS".
  EXPECT_EQ("STRA\u00DFE", UpperCase("stra\u00DFe"));
}

TEST(Casing, SameTextAndCompareText) {
  EXPECT_TRUE(SameText("queryInvoiceDigest", "QUERYINVOICEDIGEST"));
  EXPECT_TRUE(SameText("\u0151", "\u0150"));
  EXPECT_FALSE(SameText("a", "b"));
  EXPECT_EQ(-1, CompareText("abc", "ABD"));
  EXPECT_EQ(1, CompareText("b", "A"));
  EXPECT_EQ(0, CompareText("", ""));
  // Both sides are upper-cased first: "[" (5B) lies between "Z" (5A) and "a" (61).
  EXPECT_EQ(1, CompareText("[", "a"));
  EXPECT_EQ(-1, CompareText("z", "["));
  EXPECT_EQ(-1, CompareText("ab", "ABC"));
  EXPECT_EQ(1, CompareText("abc", "AB"));
  // Non-ASCII on one side goes through the full mapping.
  EXPECT_EQ(0, CompareText("\u00E1rv\u00EDz", "\u00C1RV\u00CDZ"));
  EXPECT_EQ(1, CompareText("\u00E1", "Z"));
}
