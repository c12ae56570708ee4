#include "qev.core.str.h"

#include <gtest/gtest.h>

TEST(Str, FindText) {
  struct Case {
    const char* sub;
    const char* text;
    int start;
    TqevSearchOptions options;
    int expected;
  } cases[] = {
      {"ID", "SELECT ID, FIRM_ID FROM T", 1, {}, 8},
      // The underscore before the second ID is no separator.
      {"ID", "SELECT ID, FIRM_ID FROM T", 9, {}, 0},
      {"ID", "SELECT ID, FIRM_ID FROM T", 9, {soPartial}, 17},
      {"ID", "SELECT ID, FIRM_ID FROM T", 8, {}, 8},
      // The equals sign is no separator.
      {":ID", "WHERE X=:ID", 1, {}, 0},
      {":ID", "WHERE X=:ID", 1, {soPartial}, 9},
      {":ID", "WHERE X = :ID", 1, {}, 11},
      // A hit inside a longer word is skipped and the search goes on behind it.
      {"ID", "IDX ID", 1, {}, 5},
      {"ID", "XID,ID", 1, {}, 5},
      {"ID", "ID", 1, {}, 1},
      {"id", "SELECT ID FROM T", 1, {}, 0},
      {"id", "SELECT ID FROM T", 1, {soCaseInSensitive}, 8},
      {"id", "SELECT FIRM_ID FROM T", 1, {soCaseInSensitive, soPartial}, 13},
      // Separators: codes 1 to 47, ":", ";", "{", "|", "}".
      {"A", "(A)", 1, {}, 2},
      {"A", "{A}", 1, {}, 2},
      {"A", "|A;", 1, {}, 2},
      {"A", "\tA\x01", 1, {}, 2},
      {"A", "/A:", 1, {}, 2},
      {"A", "[A]", 1, {}, 0},
      {"A", "<A>", 1, {}, 0},
      {"A", "A~", 1, {}, 0},
      {"A", "@A", 1, {}, 0},
      {"A", "A?", 1, {}, 0},
      {"A", "A^", 1, {}, 0},
      {"A", "`A", 1, {}, 0},
      {"A", "A\\", 1, {}, 0},
      {"A", "A0", 1, {}, 0},
      {"A", "éA", 1, {}, 0},
      {"A", "A\xC2\xA0", 1, {}, 0},      // no-break space, code 160
      {"A", "A\xE2\x80\x94", 1, {}, 0},  // em dash, above 255
      // Positions count characters, not bytes.
      {"ár", "ÁRVÍZ tűrő ár", 1, {}, 12},
      {"ár", "ÁRVÍZ tűrő ÁR", 1, {soCaseInSensitive}, 12},
      {"ÁRVÍZ", "árvíz tűrő", 1, {soCaseInSensitive}, 1},
      {"tűrő", "árvíz tűrő", 2, {}, 7},
      // Start positions outside the text and an empty search text find nothing.
      {"ID", "ID", 0, {}, 0},
      {"ID", "ID", -3, {}, 0},
      {"ID", "ID", 2, {}, 0},
      {"ID", "ID", 100, {}, 0},
      {"", "ID", 1, {}, 0},
      {"ID", "", 1, {soPartial}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, FindText(c.sub, c.text, c.start, c.options))
        << "'" << c.sub << "' in '" << c.text << "' from " << c.start;
  }
}

TEST(Str, FindTextPositions) {
  struct Case {
    const char* sub;
    const char* text;
    int start;
    TqevSearchOptions options;
    std::vector<int> expected;
  } cases[] = {
      // "=" is no separator, so the ID before it is part of a longer word.
      {"ID", "SELECT ID, FIRM_ID, ID FROM T WHERE ID=:ID", 1, {}, {8, 21, 41}},
      {"ID", "SELECT ID, FIRM_ID, ID FROM T WHERE ID=:ID", 1, {soPartial}, {8, 17, 21, 37, 41}},
      {"ID", "SELECT ID, FIRM_ID, ID FROM T WHERE ID=:ID", 9, {}, {21, 41}},
      {"id", "ID id Id", 1, {soCaseInSensitive}, {1, 4, 7}},
      // The next search starts behind the hit, so hits do not overlap.
      {"AA", "AAAA", 1, {soPartial}, {1, 3}},
      {"AA", "AAA", 1, {soPartial}, {1}},
      {"ár", "ár,ár", 1, {}, {1, 4}},
      {"ID", "ID ID", 0, {}, {}},
      {"ID", "ID ID", -1, {}, {}},
      {"", "ID ID", 1, {}, {}},
  };
  for (const auto& c : cases) {
    std::vector<int> positions;
    FindTextPositions(c.sub, c.text, c.start, positions, c.options);
    EXPECT_EQ(c.expected, positions) << "'" << c.sub << "' in '" << c.text << "' from " << c.start;
  }
}

TEST(Str, FilterChars) {
  const TqevCharSet digits = CharSetOf("0123456789");
  TqevCharSet latin1;
  latin1.set(0xE9);  // é
  struct Case {
    const char* text;
    const TqevCharSet* set;
    bool include;
    const char* expected;
  } cases[] = {
      {"12345678-2-42", &digits, true, "12345678242"},
      {"12345678-2-42", &digits, false, "--"},
      {"a1b2", &digits, true, "12"},
      {"", &digits, true, ""},
      {"abc", &digits, true, ""},
      // Members below 256 compare by code point; characters above 255 are never members.
      {"café ő", &latin1, true, "é"},
      {"café ő", &latin1, false, "caf ő"},
      {"ő€7", &digits, false, "ő€"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, FilterChars(c.text, *c.set, c.include)) << c.text << " " << c.include;
  }
}

TEST(Str, ReplaceChars) {
  struct Case {
    const char* text;
    std::vector<char32_t> chars;
    const char* newText;
    const char* expected;
  } cases[] = {
      {"a.b,c", {'.', ','}, "", "abc"},
      {"a.b,c", {'.', ','}, "_", "a_b_c"},
      {"aAa", {'a'}, "x", "xAx"},
      {"ő-ű", {U'ő', U'ű'}, "o", "o-o"},
      {"a-b", {'-'}, "–", "a–b"},
      // Each character works on the text as the ones before left it.
      {"a-b", {'-', '+'}, "+", "a+b"},
      {"a-b", {'+', '-'}, "+", "a+b"},
      {"a-b", {'-', 'x'}, "xy", "axyyb"},
      {"", {'a'}, "b", ""},
      {"abc", {}, "_", "abc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, ReplaceChars(c.text, c.chars, c.newText)) << c.text;
  }
  EXPECT_EQ("a__b", ReplaceChars("a/\\b", {U'/', U'\\'}, "_"));
}

TEST(Str, MakeSingleLineAndTrimWhiteSpace) {
  struct Case {
    const char* text;
    const char* singleLine;
    const char* trimmed;
  } cases[] = {
      {"a\r\nb", "a b", "a\r\nb"},
      {"a\nb\bc", "a b c", "a\nb\bc"},
      {"a\r\rb", "ab", "a\r\rb"},
      {"\r\n x \b\r\n", "  x   ", "x"},
      {" \t x \t ", " \t x \t ", "\t x \t"},
      {"\r\n\b ", "   ", ""},
      {"", "", ""},
      {"árvíz\r\ntűrő", "árvíz tűrő", "árvíz\r\ntűrő"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.singleLine, MakeSingleLine(c.text)) << c.text;
    EXPECT_EQ(c.trimmed, TrimWhiteSpace(c.text)) << c.text;
  }
}
