/*
 * Checks TValue: the empty value and zero values, and TryCast between ordinal, float, currency,
 * string, character and Variant types, succeeding or refusing. It also checks typed access and
 * conversion to and from Variants. SetUp registers the system types before each test so their
 * entries exist.
 */
#include <gtest/gtest.h>

#include "platform.rtti.lists.h"

using namespace platform::rtti;
using platform::types::Currency;

namespace {

class ValueTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterSystemTypes(); }
};

TEST_F(ValueTest, EmptyAndZeroValues) {
  EXPECT_TRUE(TValue().IsEmpty());
  EXPECT_EQ(TValue().ToString(), "(empty)");
  EXPECT_TRUE(TValue::FromObject(nullptr).IsEmpty());
  EXPECT_EQ(TValue::Zero(TypeOf<int32_t>()).AsOrdinal(), 0);
  EXPECT_EQ(TValue::Zero(TypeOf<std::string>()).AsString(), "");
  // Casting the empty value gives the target type's zero.
  EXPECT_EQ(TValue().Cast(TypeOf<double>()).AsExtended(), 0);
}

TEST_F(ValueTest, PlatformCast) {
  // A cast may not lose value: 300 does not fit uint8_t, -1 does not fit uint64_t and 2.5 is no
  // integer. Integers and Booleans do not change kind into strings or integers, and Currency
  // prints with a decimal comma.
  struct Case {
    TValue from;
    const TRttiType* to;
    bool ok;
    std::string text;  // ToString of the result
  } cases[] = {
      {TValue::From<int32_t>(300), TypeOf<int64_t>(), true, "300"},
      {TValue::From<int32_t>(300), TypeOf<uint8_t>(), false, ""},
      {TValue::From<int32_t>(-1), TypeOf<uint64_t>(), false, ""},
      {TValue::From<int32_t>(3), TypeOf<double>(), true, "3"},
      {TValue::From<double>(2.5), TypeOf<int32_t>(), false, ""},
      {TValue::From<double>(2.5), TypeOf<Currency>(), true, "2,5"},
      {TValue::From<std::string>("árvíz"), TypeOf<WideString>(), true, "árvíz"},
      {TValue::From<std::string>("árvíz"), TypeOf<AnsiString>(), true, "árvíz"},
      {TValue::From<char16_t>(u'ő'), TypeOf<std::string>(), true, "ő"},
      {TValue::From<int32_t>(1), TypeOf<std::string>(), false, ""},
      {TValue::From<bool>(true), TypeOf<int32_t>(), false, ""},
      {TValue::From<int32_t>(5), TypeOf<Variant>(), true, "5"},
      {TValue::From<Variant>(Variant("12")), TypeOf<int32_t>(), true, "12"},
      {TValue::From<Variant>(Variant::Null()), TypeOf<int32_t>(), false, ""},
      {TValue::From<Variant>(Variant("x")), TypeOf<std::string>(), true, "x"},
  };
  // Each case must succeed or fail as listed; on success the result carries the target type and
  // prints as listed.
  for (const auto& c : cases) {
    TValue r;
    EXPECT_EQ(c.from.TryCast(c.to, r), c.ok) << c.from.ToString() << " to " << c.to->Name();
    if (c.ok) {
      EXPECT_EQ(r.TypeInfo(), c.to);
      EXPECT_EQ(r.ToString(), c.text) << c.from.ToString() << " to " << c.to->Name();
    }
  }
}

TEST_F(ValueTest, TypedAccessAndVariants) {
  // Widening a uint8_t into int32_t keeps 200.
  EXPECT_EQ(TValue::From<uint8_t>(200).AsType<int32_t>(), 200);
  EXPECT_EQ(TValue::From<uint64_t>(UINT64_MAX).ToString(), "18446744073709551615");
  EXPECT_EQ(TValue::From<bool>(true).ToString(), "True");
  EXPECT_EQ(TValue::From<std::string>("a").AsVariant(), Variant("a"));
  EXPECT_EQ(TValue::FromVariant(Variant(int16_t{4})).TypeInfo(), TypeOf<int16_t>());
  // A null Variant keeps the Variant type, while an empty Variant gives the empty TValue.
  EXPECT_EQ(TValue::FromVariant(Variant::Null()).TypeInfo(), TypeOf<Variant>());
  EXPECT_TRUE(TValue::FromVariant(Variant()).IsEmpty());
  EXPECT_THROW(TValue::From<std::string>("a").AsType<int32_t>(), platform::rtl::EInvalidCast);
}

}  // namespace
