#include "platform.text.unicode.h"

#include <gtest/gtest.h>

using namespace platform::text;

TEST(Unicode, Utf16RoundTripWithSurrogatePairs) {
  const std::string text = "a\u00E9\u0151\u20AC\U0001F600";
  const std::u16string units = Utf8ToUtf16(text);
  EXPECT_EQ(6u, units.size());
  EXPECT_EQ(0xD83D, units[4]);
  EXPECT_EQ(0xDE00, units[5]);
  EXPECT_EQ(text, Utf16ToUtf8(units));
  EXPECT_EQ(5u, CharCount(text));
}

TEST(Unicode, Utf16LEBytes) {
  const std::vector<uint8_t> expected{0x41, 0x00, 0x51, 0x01};  // "Aő"
  EXPECT_EQ(expected, Utf8ToUtf16LEBytes("A\u0151"));
  EXPECT_EQ("A\u0151", Utf16LEBytesToUtf8(expected));
}

TEST(Unicode, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string input;
    std::u32string expected;
  } cases[] = {
      {"\xC3", U"\uFFFD"},                    // cut short
      {"\xC0\xAF", U"\uFFFD\uFFFD"},          // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"a\xFF" "b", U"a\uFFFDb"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, DecodeUtf8(c.input)) << c.input;
    EXPECT_FALSE(IsValidUtf8(c.input));
  }
  EXPECT_TRUE(IsValidUtf8("\uFFFD ok"));
}

TEST(Unicode, LeftCharsCountsCharactersNotBytes) {
  EXPECT_EQ("\u00E1r", LeftChars("\u00E1rv\u00EDz", 2));
  EXPECT_EQ("ab", LeftChars("ab", 10));
}
