/*
 * Checks the variant value that holds one database cell: how each kind converts on reading, which
 * conversions raise, and that equality compares the kind as well as the contents.
 */
#include "platform.sqlite.value.h"

#include "platform.rtl.exceptions.h"

#include <gtest/gtest.h>

using platform::sqlite::TBlob;
using platform::sqlite::TValue;

TEST(SQLiteValue, ReadersTable) {
  struct Case {
    TValue value;
    TValue::TKind kind;
    std::int64_t asInteger;
    double asFloat;
    const char* asText;
  } cases[] = {
      {TValue(), TValue::TKind::Null, 0, 0.0, ""},
      {TValue(nullptr), TValue::TKind::Null, 0, 0.0, ""},
      {TValue(42), TValue::TKind::Integer, 42, 42.0, "42"},
      {TValue(std::int64_t{-9007199254740993}), TValue::TKind::Integer, -9007199254740993,
       -9007199254740992.0, "-9007199254740993"},
      {TValue(1.5), TValue::TKind::Float, 2, 1.5, "1.5"},
      {TValue(0.1), TValue::TKind::Float, 0, 0.1, "0.1"},
      {TValue("17"), TValue::TKind::Text, 17, 17.0, "17"},
      {TValue(TBlob{'a', 'b'}), TValue::TKind::Blob, 0, 0, "ab"},
  };
  // The int64 case is 2^53 + 1 in magnitude, which a double cannot hold, so AsFloat gives the
  // nearest double; the float 1.5 reads as integer 2 and 0.1 as 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asText);
    EXPECT_EQ(c.value.Kind(), c.kind);
    // Numeric reads of a blob raise, as the next test shows, so only its text is checked here: its
    // bytes.
    if (c.kind != TValue::TKind::Blob) {
      EXPECT_EQ(c.value.AsInteger(), c.asInteger);
      EXPECT_DOUBLE_EQ(c.value.AsFloat(), c.asFloat);
    }
    EXPECT_EQ(c.value.AsText(), c.asText);
  }
}

TEST(SQLiteValue, BadConversionsRaise) {
  EXPECT_THROW(TValue("12x").AsInteger(), platform::rtl::EConvertError);
  EXPECT_THROW(TValue("").AsFloat(), platform::rtl::EConvertError);
  EXPECT_THROW(TValue(TBlob{1}).AsInteger(), platform::rtl::EConvertError);
  // 1e30 is beyond the int64 range, so it raises instead of wrapping.
  EXPECT_THROW(TValue(1e30).AsInteger(), platform::rtl::EConvertError);
}

TEST(SQLiteValue, EqualityKeepsKinds) {
  EXPECT_EQ(TValue(1), TValue(std::int64_t{1}));
  // The same number in different kinds compares unequal, and an empty text is not null.
  EXPECT_NE(TValue(1), TValue(1.0));
  EXPECT_NE(TValue(""), TValue());
  EXPECT_EQ(TValue("a").AsBlob(), (TBlob{'a'}));
}
