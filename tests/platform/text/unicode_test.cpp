/*
 * Checks the UTF-8 helpers: conversion to UTF-16 units and UTF-16LE bytes and back, code point
 * counting, how malformed bytes decode to U+FFFD, and that RepairUtf8 changes a string in place
 * exactly as a decode and re-encode would.
 */
#include "platform.text.unicode.h"

#include <gtest/gtest.h>

using namespace platform::text;

TEST(Unicode, Utf16RoundTripWithSurrogatePairs) {
  const std::string text = "a\u00E9\u0151\u20AC\U0001F600";
  const std::u16string units = Utf8ToUtf16(text);
  // The four characters below U+10000 take one unit each and the emoji a surrogate pair, so 6
  // units hold 5 code points.
  EXPECT_EQ(6u, units.size());
  EXPECT_EQ(0xD83D, units[4]);
  EXPECT_EQ(0xDE00, units[5]);
  EXPECT_EQ(text, Utf16ToUtf8(units));
  EXPECT_EQ(5u, CharCount(text));
}

TEST(Unicode, Utf16LEBytes) {
  // Low byte first in each unit: 'A' is 0x41 0x00 and U+0151 is 0x51 0x01.
  const std::vector<uint8_t> expected{0x41, 0x00, 0x51, 0x01};  // "Aő"
  EXPECT_EQ(expected, Utf8ToUtf16LEBytes("A\u0151"));
  EXPECT_EQ("A\u0151", Utf16LEBytesToUtf8(expected));
}

TEST(Unicode, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string input;
    std::u32string expected;
  } cases[] = {
      {"\xC3", U"\uFFFD"},                      // cut short
      {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"a\xFF"
       "b",
       U"a\uFFFDb"},
  };
  // In the overlong and surrogate cases each byte of the rejected sequence becomes its own
  // replacement character.
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, DecodeUtf8(c.input)) << c.input;
    EXPECT_FALSE(IsValidUtf8(c.input));
  }
  // The replacement character itself, properly encoded, is valid UTF-8.
  EXPECT_TRUE(IsValidUtf8("\uFFFD ok"));
}

// The repair in place must give what the decode and encode round trip gives, byte for byte.
TEST(Unicode, RepairUtf8EqualsTheRoundTripThroughCodePoints) {
  // The cases cover text past eight bytes, sequences cut short in the middle and at the end, code
  // points past U+10FFFF and continuation bytes with no lead byte.
  const std::string cases[] = {
      "",
      "plain ASCII longer than eight bytes",
      "\u00E1rv\u00EDzt\u0171r\u0151 t\u00FCk\u00F6rf\u00FAr\u00F3g\u00E9p \U0001F600",
      "\uFFFD written properly",
      "\xC3",
      "\xC0\xAF overlong",
      "\xED\xA0\x80 surrogate",
      "a\xFF"
      "b",
      "twelve bytes\xE2\x82 cut short in the middle of a long text",
      "\xF4\x90\x80\x80 beyond U+10FFFF",
      "\x80\x80\x80\x80\x80\x80\x80\x80\x80 continuation bytes alone",
      "ends cut short \xF0\x9F\x98",
  };
  for (const std::string& input : cases) {
    std::string repaired = input;
    RepairUtf8(repaired);
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(input)), repaired) << input;
    EXPECT_TRUE(IsValidUtf8(repaired)) << input;
    // The repair leaves the string unchanged exactly when it was valid to begin with.
    EXPECT_EQ(input == repaired, IsValidUtf8(input)) << input;
  }
}

TEST(Unicode, LeftCharsCountsCharactersNotBytes) {
  // Two characters here are three bytes, since á takes two.
  EXPECT_EQ("\u00E1r", LeftChars("\u00E1rv\u00EDz", 2));
  // Asking for more characters than there are returns the whole string.
  EXPECT_EQ("ab", LeftChars("ab", 10));
}
