/*
 * Tests Nullable<T>: a value plus a has-value state, seen here through FHashValue ("" when empty,
 * "True" when set). Covered are IsNull/HasValue, Clear, conversions that yield defaults, equality,
 * the four arithmetic operators per value type, division-by-zero errors, type-name registration
 * and construction from a Variant. N and Show turn optional-based table rows into nullables and
 * readable failure text. RunArith drives each arithmetic table through Apply.
 */
#include "qev.core.nullable.h"

#include "platform.rtti.registry.h"
#include "platform.rtti.variant.h"
#include "qev.core.rtti.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

using platform::types::EncodeDate;

namespace {

// A nullable from an optional: nullopt is no value.
template <typename T>
Nullable<T> N(std::optional<T> v) {
  // Building from TNullRecord gives the empty state, so a nullopt row compares equal to any other
  // empty nullable.
  return v ? Nullable<T>(*v) : Nullable<T>(TNullRecord{});
}

template <typename T>
std::string Show(const Nullable<T>& n) {
  if (n.IsNull()) return "null";
  // The branches are tried in order, so Currency and string get their own text before the
  // arithmetic check. Types convertible to double print as long double, enums print as their
  // integer, and anything else prints only as "a value".
  if constexpr (std::is_same_v<T, Currency>)
    return n.FValue.ToString();
  else if constexpr (std::is_same_v<T, std::string>)
    return "'" + n.FValue + "'";
  else if constexpr (std::is_arithmetic_v<T> || std::is_convertible_v<T, double>)
    return std::to_string(static_cast<long double>(n.FValue));
  else if constexpr (std::is_enum_v<T>)
    return std::to_string(static_cast<int64_t>(n.FValue));
  else
    return "a value";
}

enum class Op { Add, Sub, Mul, Div };

template <typename T>
Nullable<T> Apply(Op op, const Nullable<T>& a, const Nullable<T>& b) {
  switch (op) {
    case Op::Add:
      return a + b;
    case Op::Sub:
      return a - b;
    case Op::Mul:
      return a * b;
    case Op::Div:
      return a / b;
  }
  return {};
}

template <typename T>
struct ArithCase {
  std::optional<T> a;
  Op op;
  std::optional<T> b;
  std::optional<T> expected;
};

template <typename T>
void RunArith(std::initializer_list<ArithCase<T>> cases) {
  int row = 0;
  for (const auto& c : cases) {
    const Nullable<T> got = Apply(c.op, N(c.a), N(c.b));
    // The comparison uses == on nullables, so a row expecting nullopt passes only when the result
    // is empty, whatever stale FValue it carries.
    EXPECT_TRUE(got == N(c.expected)) << Nullable<T>::TypeName << " row " << row << ": got " << Show(got);
    ++row;
  }
}

}  // namespace

TEST(Nullable, FreshAndClearedHaveNoValue) {
  Nullable<Integer> n;
  EXPECT_TRUE(n.IsNull());
  EXPECT_EQ("", n.FHashValue);
  n = 5;
  EXPECT_TRUE(n.HasValue());
  EXPECT_EQ("True", n.FHashValue);
  n.Clear();
  EXPECT_TRUE(n.IsNull());
  EXPECT_EQ(5, n.FValue);  // the old value stays but means nothing
  // GetValueOrDefault ignores the stale 5 and yields the type's default, 0.
  EXPECT_EQ(0, n.GetValueOrDefault());
  n = 9;
  n = TNullRecord{};
  EXPECT_TRUE(n.IsNull());
  EXPECT_EQ(7, Nullable<Integer>::Create(7, 99).FValue);
}

TEST(Nullable, ValueOrDefaultWithoutValueRaisesNothing) {
  // Converting an empty nullable yields the value type's default instead of throwing: 0, 0.0,
  // empty text, false, a zero GUID and zero currency.
  EXPECT_EQ(0, static_cast<Integer>(Nullable<Integer>()));
  EXPECT_EQ(0.0, Nullable<Double>::op_Explicit(Nullable<Double>()));
  EXPECT_EQ("", Nullable<std::string>::op_Implicit(Nullable<std::string>()));
  EXPECT_FALSE(static_cast<Boolean>(Nullable<Boolean>()));
  EXPECT_EQ(TGUID{}, static_cast<TGUID>(Nullable<TGUID>()));
  EXPECT_EQ(Currency(0), static_cast<Currency>(Nullable<Currency>()));
  EXPECT_EQ(42, static_cast<Integer>(Nullable<Integer>(42)));
}

TEST(Nullable, EqualityTable) {
  struct Case {
    std::optional<Integer> a, b;
    bool equal;
  } cases[] = {
      {std::nullopt, std::nullopt, true},
      {std::nullopt, 0, false},
      {0, std::nullopt, false},
      {0, 0, true},
      {3, 4, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.equal, Nullable<Integer>::op_Equality(N(c.a), N(c.b)));
    EXPECT_EQ(!c.equal, Nullable<Integer>::op_Inequality(N(c.a), N(c.b)));
    EXPECT_EQ(!c.equal, N(c.a) != N(c.b));
  }
  // A cleared nullable equals a fresh one, whatever its stale value.
  Nullable<std::string> s(std::string("x"));
  s.Clear();
  EXPECT_TRUE(s == Nullable<std::string>());
  // GUIDs that differ only in a D4 byte compare unequal, so equality covers the whole record.
  EXPECT_TRUE(Nullable<TGUID>(TGUID{1, 2, 3, {4}}) != Nullable<TGUID>(TGUID{1, 2, 3, {5}}));
}

TEST(Nullable, IntegerArithmeticWrapsAndTruncates) {
  const auto none = std::nullopt;
  // Integer kinds wrap in two's complement: INT_MAX+1 becomes INT_MIN, and INT_MIN/-1 also yields
  // INT_MIN. 65536*65536 is 2^32, whose low 32 bits are all zero.
  RunArith<Integer>({
      {7, Op::Div, 2, 3},
      {-7, Op::Div, 2, -3},  // toward zero
      {none, Op::Add, 1, none},
      {1, Op::Mul, none, none},
      {INT_MAX, Op::Add, 1, INT_MIN},
      {INT_MIN, Op::Sub, 1, INT_MAX},
      {INT_MIN, Op::Div, -1, INT_MIN},
      {65536, Op::Mul, 65536, 0},
  });
  RunArith<ShortInt>({{127, Op::Add, 1, -128}, {-128, Op::Div, -1, -128}, {16, Op::Mul, 16, 0}});
  // 300*300 = 90000, and 90000 - 65536 = 24464, which is below 32768 and so stays positive in
  // SmallInt.
  RunArith<SmallInt>({{-32768, Op::Sub, 1, 32767}, {300, Op::Mul, 300, 24464}});
  // Byte wraps modulo 256: 0-1 is 255, 16*17 = 272 leaves 16, and 200/3 truncates to 66.
  RunArith<Byte>({{0, Op::Sub, 1, 255}, {16, Op::Mul, 17, 16}, {200, Op::Div, 3, 66}});
  RunArith<Word>({{65535, Op::Add, 1, 0}, {65535, Op::Mul, 65535, 1}});
  RunArith<Cardinal>({{0, Op::Sub, 1, UINT32_MAX}});
  RunArith<Int64>({{INT64_MAX, Op::Add, 1, INT64_MIN}, {INT64_MIN, Op::Div, -1, INT64_MIN}});
  // UINT64_MAX squared is (2^64-1)^2, which is 1 modulo 2^64.
  RunArith<UInt64>({{UINT64_MAX, Op::Mul, UINT64_MAX, 1}, {10, Op::Div, 4, 2}});
  // TColor wraps as a signed 32-bit value: 0x7FFFFFFF + 1 gives INT32_MIN.
  RunArith<TColor>({{TColor{0x7FFFFFFF}, Op::Add, TColor{1}, TColor{INT32_MIN}}});
}

TEST(Nullable, FloatAndMoneyArithmetic) {
  // Currency keeps exact decimals, so 7/2 gives exactly 3.5.
  RunArith<Currency>({
      {Currency::Parse("1.5"), Op::Add, Currency::Parse("2.25"), Currency::Parse("3.75")},
      {Currency(7), Op::Div, Currency(2), Currency::Parse("3.5")},
      {std::nullopt, Op::Sub, Currency(1), std::nullopt},
  });
  RunArith<Double>({{7.0, Op::Div, 2.0, 3.5}, {1.5, Op::Mul, 2.0, 3.0}, {0.5, Op::Sub, 2.0, -1.5}});
  RunArith<Single>({{1.5f, Op::Add, 2.25f, 3.75f}});
  RunArith<Extended>({{1.0L, Op::Div, 4.0L, 0.25L}});
  const TDate d = EncodeDate(2021, 3, 5);
  // Date kinds add and subtract as day counts: adding TDate(1.0) gives the next day, and d minus d
  // is day zero.
  RunArith<TDate>({{d, Op::Add, TDate(1.0), EncodeDate(2021, 3, 6)}, {d, Op::Sub, d, TDate(0.0)}});
  RunArith<TDateTime>({{TDateTime(1.5), Op::Mul, TDateTime(2.0), TDateTime(3.0)}});
  RunArith<TTime>({{TTime(0.5), Op::Div, TTime(2.0), TTime(0.25)}});
}

TEST(Nullable, DivisionByZeroRaises) {
  // EZeroDivide is raised for float, currency and date kinds too, so Double 1/0.0 raises rather
  // than giving infinity.
  EXPECT_THROW(Nullable<Integer>(1) / Nullable<Integer>(0), platform::rtl::EZeroDivide);
  EXPECT_THROW(Nullable<Byte>(1) / Nullable<Byte>(0), platform::rtl::EZeroDivide);
  EXPECT_THROW(Nullable<Double>(1) / Nullable<Double>(0.0), platform::rtl::EZeroDivide);
  EXPECT_THROW(Nullable<Currency>(Currency(1)) / Nullable<Currency>(Currency(0)), platform::rtl::EZeroDivide);
  EXPECT_THROW(Nullable<TDate>(TDate(1)) / Nullable<TDate>(TDate(0)), platform::rtl::EZeroDivide);
  // Without a value there is nothing to divide.
  EXPECT_TRUE((Nullable<Integer>() / Nullable<Integer>(0)).IsNull());
}

TEST(Nullable, BooleanStringAndOtherKinds) {
  const auto none = std::nullopt;
  // In these rows Boolean + behaves as logical and (true+false is false). Subtraction,
  // multiplication and division give an empty result.
  RunArith<Boolean>({
      {true, Op::Add, true, true},
      {true, Op::Add, false, false},
      {true, Op::Sub, true, none},
      {true, Op::Mul, true, none},
      {true, Op::Div, true, none},
  });
  using S = std::string;
  // Only std::string concatenates. AnsiString, WideString and TGUID addition give an empty result,
  // as does string subtraction.
  RunArith<S>({{S("ab"), Op::Add, S("cd"), S("abcd")},
               {S("ab"), Op::Sub, S("b"), none},
               {S("a"), Op::Add, none, none}});
  RunArith<AnsiString>({{AnsiString{"a"}, Op::Add, AnsiString{"b"}, none}});
  RunArith<WideString>({{WideString(u"a"), Op::Add, WideString(u"b"), none}});
  RunArith<TGUID>({{TGUID{1}, Op::Add, TGUID{2}, none}});
}

TEST(Nullable, Description) {
  EXPECT_EQ("Nullable<System.Integer>", Nullable<Integer>::TypeName);
  EXPECT_EQ("Nullable<System.string>", Nullable<std::string>::TypeName);
  EXPECT_EQ("Nullable<System.UITypes.TColor>", Nullable<TColor>::TypeName);
  EXPECT_EQ("Currency", Nullable<Currency>::ValueTypeName);
  // TNullableTypes lists 21 nullable types. The std::apply below default-constructs one of each
  // and checks its registered RTTI name.
  EXPECT_EQ(21u, std::tuple_size_v<TNullableTypes>);
  // Every nullable's own name is the name it is registered under, built from its value type's description.
  RegisterQevCoreRttiTypes();
  std::apply(
      [](auto... n) {
        auto check = [](auto nullable) {
          using N = decltype(nullable);
          const platform::rtti::TRttiType* type = platform::rtti::TypeOf<N>();
          EXPECT_EQ(N::TypeName, type->Name());
          // GetNullableValueType recovers the value type from the registered nullable type, and
          // that type's qualified name must rebuild TypeName exactly.
          EXPECT_EQ(N::TypeName, "Nullable<" + GetNullableValueType(type)->QualifiedName() + ">");
        };
        (check(n), ...);
      },
      TNullableTypes{});
  struct Case {
    const char* name;
    bool nullable;
  } cases[] = {{"Nullable<Integer>", true}, {"nullable<x>", true}, {"TNullRecord", false}, {"Null", false}};
  for (const auto& c : cases) EXPECT_EQ(c.nullable, IsNullableTypeName(c.name)) << c.name;
}

TEST(Nullable, FromVariant) {
  using platform::rtti::Variant;
  // Null and unassigned clear; a value of its own type is cast to T.
  EXPECT_TRUE(Nullable<Integer>::op_Implicit(Variant::Null()).IsNull());
  EXPECT_TRUE(Nullable<Integer>::op_Explicit(Variant()).IsNull());
  Nullable<Integer> twelve = Nullable<Integer>::op_Implicit(Variant(12));
  ASSERT_TRUE(twelve.HasValue());
  EXPECT_EQ(12, twelve.FValue);
  EXPECT_EQ(Int64{1} << 40, Nullable<Int64>::op_Implicit(Variant(Int64{1} << 40)).FValue);
  EXPECT_EQ(2.5, Nullable<Double>::op_Implicit(Variant(2.5)).FValue);
  // An integer Variant is accepted for Double, and a float Variant for Currency. Only
  // text-to-number and lossy narrowing are refused below.
  EXPECT_EQ(7.0, Nullable<Double>::op_Implicit(Variant(7)).FValue);
  EXPECT_EQ("abc", Nullable<std::string>::op_Explicit(Variant(std::string("abc"))).FValue);
  EXPECT_TRUE(Nullable<Boolean>::op_Implicit(Variant(true)).FValue);
  EXPECT_EQ(Currency::Parse("1.5"), Nullable<Currency>::op_Implicit(Variant(1.5)).FValue);
  EXPECT_EQ(TColor{255}, Nullable<TColor>::op_Implicit(Variant(255)).FValue);
  // The platform's cast does not read text as a number, nor narrow a value that does not fit.
  EXPECT_THROW(Nullable<Integer>::op_Implicit(Variant(std::string("12"))), platform::rtl::EInvalidCast);
  EXPECT_THROW(Nullable<Byte>::op_Implicit(Variant(300)), platform::rtl::EInvalidCast);
  EXPECT_THROW(Nullable<Integer>::op_Implicit(Variant(2.5)), platform::rtl::EInvalidCast);
}
