/*
 * Checks conversion between UTF-8 and single-byte code pages: fixed byte strings for a sample
 * holding every Hungarian accented letter, round trips back to the sample, and what happens to
 * characters a page cannot hold.
 */
#include "platform.text.codepage.h"

#include <gtest/gtest.h>

using namespace platform::text;

namespace {
const std::string kSample =
    "\u00E1rv\u00EDzt\u0171r\u0151 t\u00FCk\u00F6rf\u00FAr\u00F3g\u00E9p";  // árvíztűrő tükörfúrógép
}

TEST(CodePage, HungarianSampleByteForByte) {
  EXPECT_EQ(std::string("\xE1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p"), Utf8ToAnsi(kSample));
  EXPECT_EQ(std::string("\xA0rv\xA1zt\xFBr\x8B t\x81k\x94rf\xA3r\xA2g\x82p"),
            EncodeCodePage(kSample, CodePage::Cp852));
  // Each encoded sample decodes back to the original, so no letter of the sample is lost.
  EXPECT_EQ(kSample, AnsiToUtf8(Utf8ToAnsi(kSample)));
  EXPECT_EQ(kSample, DecodeCodePage(EncodeCodePage(kSample, CodePage::Cp852), CodePage::Cp852));
}

TEST(CodePage, UnmappableCharactersBecomeOneQuestionMark) {
  struct Case {
    std::string input;
    std::string cp1250;
    std::string cp852;
  } cases[] = {
      {"\u20AC", "\x80", "?"},
      {"\u6F22", "?", "?"},
      {"x\U0001F600y", "x?y", "x?y"},
      {"\u0150\u0170", "\xD5\xDB", "\x8A\xEB"},
  };
  // A character with no byte in the page, even one taking four UTF-8 bytes, becomes a single '?',
  // not one per byte.
  for (const auto& c : cases) {
    EXPECT_EQ(c.cp1250, EncodeCodePage(c.input, CodePage::Windows1250)) << c.input;
    EXPECT_EQ(c.cp852, EncodeCodePage(c.input, CodePage::Cp852)) << c.input;
  }
}
