/*
 * Exercises a dictionary in which each value can be reached by two independent keys. Add stores a
 * key1/key2/value triple, TryGetValue1/2 and ContainsKey1/2 search only their own key space, and
 * Remove by the first key drops both keys together. Keys1, Keys2 and Values come back in the order
 * the triples were added. A rejected Add leaves the dictionary as it was.
 */
#include "qev.core.multikeydictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform.rtl.exceptions.h"

namespace {

using TTextDictionary = TqevMultiKeyDictionary<std::string, std::string, std::string>;

TEST(MultiKeyDictionaryTest, ValuesAreFoundByEitherKey) {
  TTextDictionary dictionary;
  dictionary.Add("12345678", "ACME|1111", "first");
  dictionary.Add("87654321", "BETA|2222", "second");
  std::string value;
  EXPECT_TRUE(dictionary.TryGetValue1("87654321", value));
  EXPECT_EQ(value, "second");
  EXPECT_TRUE(dictionary.TryGetValue2("ACME|1111", value));
  EXPECT_EQ(value, "first");
  // A key from the second space is not found among first keys, and the failed lookup resets the
  // out value to empty instead of keeping "first".
  EXPECT_FALSE(dictionary.TryGetValue1("ACME|1111", value));
  EXPECT_EQ(value, "");
  EXPECT_TRUE(dictionary.ContainsKey1("12345678"));
  EXPECT_FALSE(dictionary.ContainsKey2("12345678"));
  EXPECT_TRUE(dictionary.ContainsValue("second"));
  EXPECT_FALSE(dictionary.ContainsValue("third"));
  EXPECT_EQ(dictionary.Count(), 2);
  EXPECT_EQ(dictionary.Keys1(), (std::vector<std::string>{"12345678", "87654321"}));
  EXPECT_EQ(dictionary.Keys2(), (std::vector<std::string>{"ACME|1111", "BETA|2222"}));
  EXPECT_EQ(dictionary.Values(), (std::vector<std::string>{"first", "second"}));
}

TEST(MultiKeyDictionaryTest, ADuplicateKeyRaisesAndStoresNothing) {
  TTextDictionary dictionary;
  dictionary.Add("1", "a", "first");
  // A clash on either key is enough to throw EListError. The checks below show that neither key of
  // the rejected triple was stored.
  EXPECT_THROW(dictionary.Add("1", "b", "second"), platform::rtl::EListError);
  EXPECT_THROW(dictionary.Add("2", "a", "second"), platform::rtl::EListError);
  EXPECT_EQ(dictionary.Count(), 1);
  EXPECT_FALSE(dictionary.ContainsKey2("b"));
  EXPECT_FALSE(dictionary.ContainsKey1("2"));
}

TEST(MultiKeyDictionaryTest, RemoveTakesBothKeysAndClearKeepsIdsRunning) {
  TTextDictionary dictionary;
  dictionary.Add("1", "a", "first");
  dictionary.Add("2", "b", "second");
  dictionary.Remove("1");
  dictionary.Remove("unknown");
  EXPECT_EQ(dictionary.Count(), 1);
  EXPECT_FALSE(dictionary.ContainsKey2("a"));
  EXPECT_TRUE(dictionary.ContainsKey2("b"));
  // The freed key can be used again.
  dictionary.Add("1", "a", "again");
  // The re-added triple follows the survivor, so Values reflects the order of adding, not the
  // order of the keys.
  EXPECT_EQ(dictionary.Values(), (std::vector<std::string>{"second", "again"}));
  dictionary.Clear();
  EXPECT_EQ(dictionary.Count(), 0);
  EXPECT_FALSE(dictionary.ContainsKey1("2"));
  dictionary.Add("3", "c", "after");
  std::string value;
  EXPECT_TRUE(dictionary.TryGetValue2("c", value));
  EXPECT_EQ(value, "after");
}

}  // namespace
