/*
 * Table-driven checks of the TqevArray helpers: splitting a delimited string into a string vector,
 * with optional removal of repeats; linear search that reports its index through an out parameter
 * and can take an equality comparer; and appending.
 */
#include "qev.core.list.h"

#include <gtest/gtest.h>

#include "platform.text.casing.h"

namespace {

using Strings = std::vector<std::string>;

}  // namespace

// With moDisableSomeValue a later repeat is dropped and the first occurrence keeps its place. So
// "a;b;a;" yields a, b and the trailing empty piece, and ";;" collapses its three empty pieces
// into one. An empty separator leaves the whole input as a single element.
TEST(List, FromSeparatedString) {
  struct Case {
    const char* values;
    const char* separator;
    TMergeOptions options;
    Strings expected;
  } cases[] = {
      {"a;b;a;", ";", {moDisableSomeValue}, {"a", "b", ""}},
      {"a;b;a;", ";", {}, {"a", "b", "a", ""}},
      {"a;;b", ";", {}, {"a", "", "b"}},
      {";;", ";", {moDisableSomeValue}, {""}},
      {"", ";", {}, {""}},
      {"abc", ";", {}, {"abc"}},
      // Duplicates are compared exactly, so case differences stay.
      {"A;a;A", ";", {moDisableSomeValue}, {"A", "a"}},
      {"x, y, x", ", ", {}, {"x", "y", "x"}},
      {"x, y,z", ", ", {}, {"x", "y,z"}},
      {"árvíz–tűrő–tükör", "–", {}, {"árvíz", "tűrő", "tükör"}},
      {"a;b", "", {}, {"a;b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, TqevArray::FromSeparatedString(c.values, c.separator, c.options))
        << c.values << " / " << c.separator;
  }
}

TEST(List, IndexOfAndContains) {
  // "Alma" and "alma" differ only in case, so exact and comparer searches part ways. "ALMA" misses
  // when compared exactly, but SameText finds it at 0, the first match.
  const Strings names = {"Alma", "körte", "alma", "szilva"};
  const TqevArray::TEqualityComparer<std::string> sameText = [](const std::string& a, const std::string& b) {
    return platform::text::SameText(a, b);
  };
  struct Case {
    const char* value;
    bool withComparer;
    int expectedIndex;
  } cases[] = {
      {"Alma", false, 0}, {"alma", false, 2},   {"ALMA", false, -1},  {"ALMA", true, 0},
      {"KÖRTE", true, 1}, {"szilva", false, 3}, {"barack", true, -1}, {"", false, -1},
  };
  for (const auto& c : cases) {
    // Seeded with 99 so that each row proves IndexOf overwrites the out parameter, writing -1 on a
    // miss instead of leaving it unchanged.
    int index = 99;
    const bool found = c.withComparer ? TqevArray::IndexOf(names, c.value, sameText, index)
                                      : TqevArray::IndexOf(names, c.value, index);
    EXPECT_EQ(c.expectedIndex, index) << c.value << (c.withComparer ? " (same text)" : "");
    EXPECT_EQ(c.expectedIndex >= 0, found) << c.value;
    // Contains must agree with IndexOf's boolean result for the same choice of comparer.
    EXPECT_EQ(found, c.withComparer ? TqevArray::Contains(names, c.value, sameText)
                                    : TqevArray::Contains(names, c.value))
        << c.value;
  }

  int index = 99;
  EXPECT_FALSE(TqevArray::IndexOf(std::vector<int>{}, 1, index));
  EXPECT_EQ(-1, index);
  // An empty comparer falls back to the element's own equality.
  EXPECT_TRUE(TqevArray::IndexOf(std::vector<int>{5, 7, 7}, 7, nullptr, index));
  EXPECT_EQ(1, index);
}

TEST(List, AddAppendsAtTheEnd) {
  std::vector<int> values;
  TqevArray::Add(values, 3);
  TqevArray::Add(values, 1);
  TqevArray::Add(values, 3);
  EXPECT_EQ((std::vector<int>{3, 1, 3}), values);
}
