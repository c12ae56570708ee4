/*
 * Exercises the RTTI layer end to end on the fixture types. It covers TryConvertValue/ConvertValue
 * over a table of source values and target types, the individual converters and their messages,
 * the nullable helpers, converter lookup caching, member paths read and written by TqevRTTI, type
 * lookup, Variant unwrapping and a concurrent run. Each test first calls RegisterTypes through the
 * RttiTest fixture. Expected texts assume format settings with a comma decimal separator and a
 * year. month. day. date layout. Errors are compared as class name, colon and message.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform.types.datetime.h"
#include "platform.types.datetimeformat.h"
#include "rtti_fixture.h"

using namespace rtti_test;
using platform::rtti::TValue;
using platform::rtti::TypeOf;
using platform::types::Currency;
using platform::types::EncodeDate;
using platform::types::EncodeDateTime;
using platform::types::EncodeTime;
using platform::types::TDate;
using platform::types::TDateTime;
using platform::types::TTime;
namespace rtti = platform::rtti;

namespace {

class RttiTest : public ::testing::Test {
protected:
  // RegisterTypes does its work only once, so calling it before every test keeps the tests
  // independent of their order.
  void SetUp() override { RegisterTypes(); }
};

template <typename T>
TValue V(const T& v) {
  // Boxes a value as a TValue typed by T. Rows pass an explicit T where a literal alone would pick
  // another type, as in V<int32_t>(300).
  return TValue::From<T>(v);
}

// Builds a boxed Nullable<Integer>. With hasValue false, v is ignored and the result holds the
// empty state.
TValue NullableInt(bool hasValue, int32_t v) {
  Nullable<Integer> n;
  if (hasValue) n = v;
  return V(n);
}

// Turns the exception that f throws into "ClassName: message", the form the expected rows use. A
// call that succeeds gives "(no error)", so a missing throw still fails the comparison.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return platform::rtl::ExceptionClassName(e) + ": " + e.what();
  }
  return "(no error)";
}

// Every row of the kind table and the edge cases: the result's type and text, or the error of
// ConvertValue.
TEST_F(RttiTest, ConversionTable) {
  TGreeter greeter;
  rtti::TObject plain;
  IGreeter* greeterIntf = &greeter;
  const auto* Str = TypeOf<std::string>();
  // Notable rows: string 300 to Byte keeps the low byte, 300 - 256 = 44. Double to Int64 succeeds
  // only for whole values (2.0, 5e9) and fails for 2.5. Text is parsed with comma decimals, so
  // "2.5" is rejected for Double, and "12:00:00" reads as 0,5 of a day. Char 'A' gives its code,
  // 65.
  struct Case {
    const char* label;
    TValue from;
    const rtti::TRttiType* to;
    std::string expected;  // the result's ToString, or the error text when it fails
    // A failing row sets ok to false, and its expected text is then the message from ConvertValue
    // instead of a result.
    bool ok = true;
  } cases[] = {
      {"empty to Integer", TValue(), TypeOf<int32_t>(), "0"},
      {"empty to string", TValue(), Str, ""},
      {"nil object to Boolean", TValue::FromObject(nullptr), TypeOf<bool>(), "False"},
      // ordinal -> ordinal within the target's range
      {"Integer to Int64", V<int32_t>(5), TypeOf<int64_t>(), "5"},
      {"Integer 300 to Byte", V<int32_t>(300), TypeOf<uint8_t>(),
       "EConvertError: Integer cannot be converted to Byte", false},
      {"Integer 255 to Byte", V<int32_t>(255), TypeOf<uint8_t>(), "255"},
      {"Int64 -1 to UInt64", V<int64_t>(-1), TypeOf<uint64_t>(),
       "EConvertError: Int64 cannot be converted to UInt64", false},
      {"Char to Integer", V<char16_t>(u'A'), TypeOf<int32_t>(), "65"},
      {"Boolean to Integer", V(true), TypeOf<int32_t>(), "1"},
      {"Integer 1 to Boolean", V<int32_t>(1), TypeOf<bool>(), "True"},
      {"Integer 2 to Boolean (converter)", V<int32_t>(2), TypeOf<bool>(), "True"},
      {"Integer to enumeration", V<int32_t>(2), TypeOf<TFruit>(), "Plum"},
      {"Integer out of the enumeration", V<int32_t>(7), TypeOf<TFruit>(),
       "EConvertError: Integer cannot be converted to TFruit", false},
      {"Integer to Double", V<int32_t>(3), TypeOf<double>(), "3"},
      {"Integer to Currency", V<int32_t>(3), TypeOf<Currency>(), "3"},
      // ordinals and floats to text
      {"Integer to string", V<int32_t>(-42), Str, "-42"},
      {"Int64 to string", V<int64_t>(5000000000), Str, "5000000000"},
      {"enumeration to string", V(TFruit::Pear), Str, "Pear"},
      {"Boolean to string", V(true), Str, "True"},
      {"TColor to string (table: decimal)", V(rtti::TColor{255}), Str, "255"},
      {"Double 2.0 to Int64", V(2.0), TypeOf<int64_t>(), "2"},
      {"Double 2.5 to Int64", V(2.5), TypeOf<int64_t>(), "EConvertError: Double cannot be converted to Int64",
       false},
      {"Double 5e9 to Int64", V(5e9), TypeOf<int64_t>(), "5000000000"},
      {"Double to string", V(2.5), Str, "2,5"},
      {"Double with 15 digits", V(1.0 / 3), Str, "0,333333333333333"},
      {"Currency to string", V(Currency::FromRaw(15000)), Str, "1,5"},
      {"TDate to string", V(EncodeDate(2024, 3, 5)), Str, "2024. 03. 05."},
      {"TDateTime at midnight", V(TDateTime(EncodeDate(2024, 3, 5))), Str, "2024. 03. 05."},
      {"TDateTime with time", V(EncodeDateTime(2024, 3, 5, 10, 20, 30, 0)), Str, "2024. 03. 05. 10:20:30"},
      {"TTime to string", V(EncodeTime(9, 5, 7, 0)), Str, "9:05:07"},
      // text to ordinals and floats
      {"string to Integer", V<std::string>("42"), TypeOf<int32_t>(), "42"},
      {"string 300 to Byte keeps the low bits", V<std::string>("300"), TypeOf<uint8_t>(), "44"},
      {"string no integer", V<std::string>("4x"), TypeOf<int32_t>(),
       "EConvertError: string cannot be converted to Integer", false},
      {"string to enumeration, any case", V<std::string>("pEAR"), TypeOf<TFruit>(), "Pear"},
      {"unknown identifier", V<std::string>("Kiwi"), TypeOf<TFruit>(),
       "EConvertError: string cannot be converted to TFruit", false},
      {"string to Boolean", V<std::string>("true"), TypeOf<bool>(), "True"},
      {"string 1 to Boolean (converter)", V<std::string>("1"), TypeOf<bool>(), "True"},
      {"string to Double", V<std::string>("2,5"), TypeOf<double>(), "2,5"},
      {"string with a point to Double", V<std::string>("2.5"), TypeOf<double>(),
       "EConvertError: string cannot be converted to Double", false},
      {"string to Currency rounds to four decimals", V<std::string>("1,23456"), TypeOf<Currency>(), "1,2346"},
      {"string to TDate", V<std::string>("2024. 03. 05."), TypeOf<TDate>(), "45356"},
      {"bad date text", V<std::string>("tomorrow"), TypeOf<TDate>(),
       "EConvertError: string cannot be converted to TDate", false},
      {"string to TDateTime", V<std::string>("2024. 03. 05. 12:00:00"), TypeOf<TDateTime>(), "45356,5"},
      {"string to TTime", V<std::string>("12:00:00"), TypeOf<TTime>(), "0,5"},
      {"string to set", V<std::string>("[plum, apple]"), TypeOf<rtti::TSet<TFruit>>(), "[Apple,Plum]"},
      {"set to string", V(rtti::TSet<TFruit>{TFruit::Pear}), Str, "[Pear]"},
      {"string to WideString", V<std::string>("ő"), TypeOf<rtti::WideString>(), "ő"},
      {"WideString to string", V<rtti::WideString>(u"ű"), Str, "ű"},
      {"string to GUID", V<std::string>("{6a8f0d1e-0000-4000-8000-000000000001}"), TypeOf<rtti::TGUID>(),
       "(record)"},
      {"GUID to string", V(rtti::StringToGUID("{6a8f0d1e-0000-4000-8000-00000000000a}")), Str,
       "{6A8F0D1E-0000-4000-8000-00000000000A}"},
      // objects and interfaces
      {"object to Boolean", TValue::FromObject(&plain), TypeOf<bool>(), "True"},
      {"object to its class", TValue::FromObject(&greeter), TypeOf<rtti::TObject>(), "(TGreeter @"},
      {"object to another class", TValue::FromObject(&plain), TypeOf<TStyle>(),
       "EConvertError: TObject cannot be converted to TStyle", false},
      {"object to string", TValue::FromObject(&plain), Str, "TObject"},
      {"object to its interface", TValue::FromObject(&greeter), TypeOf<IGreeter*>(), "(IGreeter)"},
      {"object without the interface", TValue::FromObject(&greeter), TypeOf<IOther*>(),
       "EConvertError: TGreeter cannot be converted to IOther", false},
      {"interface to its object", V(greeterIntf), TypeOf<TGreeter>(), "(TGreeter @"},
      {"interface to an unsupported one (converter answers nil)", V(greeterIntf), TypeOf<IOther*>(),
       "(IOther)"},
      // nullables
      {"nullable 5 to Integer", NullableInt(true, 5), TypeOf<int32_t>(), "5"},
      {"nullable without value to Integer", NullableInt(false, 5), TypeOf<int32_t>(), "0"},
      {"nullable 5 to string", NullableInt(true, 5), Str, "5"},
      {"text 5 to Nullable<Integer>", V<std::string>("5"), TypeOf<Nullable<Integer>>(), "5"},
      {"text x to Nullable<Integer>", V<std::string>("x"), TypeOf<Nullable<Integer>>(), "(none)"},
      {"Double to Nullable<Double>", V(1.25), TypeOf<Nullable<Double>>(), "1,25"},
      // variants and nested values
      {"variant to Integer", V(rtti::Variant("12")), TypeOf<int32_t>(), "12"},
      {"variant Null to Integer", V(rtti::Variant::Null()), TypeOf<int32_t>(),
       "EConvertError: Variant cannot be converted to Integer", false},
      {"Integer to Variant", V<int32_t>(7), TypeOf<rtti::Variant>(), "7"},
      {"nested value", V(V<int32_t>(9)), Str, "9"},
      {"any value to no type", V<int32_t>(9), nullptr, "(empty)"},
  };
  for (const auto& c : cases) {
    TValue result;
    // TryConvertValue reports failure without raising, so the row's ok flag is checked first and
    // ConvertValue runs separately to obtain the message.
    bool ok = TryConvertValue(c.from, c.to, result);
    EXPECT_EQ(ok, c.ok) << c.label;
    if (!ok) {
      EXPECT_EQ(MessageOf([&] { ConvertValue(c.from, c.to); }), c.expected) << c.label;
      continue;
    }
    // A successful conversion is typed exactly as the requested target; a nullptr target gives an
    // untyped empty value.
    EXPECT_EQ(result.TypeInfo(), c.to) << c.label;
    std::string text = result.ToString();
    // A nullable result prints its inner value, or "(none)" when empty, and an interface prints
    // only its type name.
    if (IsNullableType(result.TypeInfo())) {
      TValue inner = GetNullableValue(result);
      text = inner.IsEmpty() ? "(none)" : inner.ToString();
    } else if (result.Kind() == rtti::tkInterface) {
      text = "(" + result.TypeInfo()->Name() + ")";
    }
    // Rows ending in "@" are matched by prefix only; these are object results whose text goes on
    // after the class name.
    if (c.expected.ends_with("@")) {
      EXPECT_TRUE(text.starts_with(c.expected)) << c.label << ": " << text;
    } else {
      EXPECT_EQ(text, c.expected) << c.label;
    }
  }
  // The interface converter hands out the same interface.
  TValue asIntf = ConvertValue(TValue::FromObject(&greeter), TypeOf<IGreeter*>());
  EXPECT_EQ(asIntf.AsType<IGreeter*>()->Hello(), "hello");
}

// The converters and the routines around the table, each with its own message.
TEST_F(RttiTest, ConvertersAndTheirErrors) {
  const auto* Str = TypeOf<std::string>();
  // Each row runs one converter directly, so its errors carry that converter's own message
  // ("Trying to convert ...") rather than the generic "cannot be converted" text.
  struct Case {
    const char* label;
    std::function<std::string()> run;
    std::string expected;
  } cases[] = {
      {"string 300 through TStringToIntegerConverter",
       [] {
         // TStringToIntegerConverter parses 300 and keeps only its low byte for Byte: 300 - 256 =
         // 44.
         return TStringToIntegerConverter().ConvertTo(V<std::string>("300"), TypeOf<uint8_t>()).ToString();
       },
       "44"},
      {"string to Double through TStringToIntegerConverter",
       [] { return TStringToIntegerConverter().ConvertTo(V<std::string>("3"), TypeOf<double>()).ToString(); },
       "EConvertError: Trying to convert string to Double"},
      {"double 5e9 through TFloatToIntegerConverter",
       [] { return TFloatToIntegerConverter().ConvertTo(V(5e9), TypeOf<int64_t>()).ToString(); },
       "5000000000"},
      {"double 2.5 through TFloatToIntegerConverter",
       [] { return TFloatToIntegerConverter().ConvertTo(V(2.5), TypeOf<int64_t>()).ToString(); },
       "EConvertError: Trying to convert Double to Int64"},
      {"Int64 beyond 32 bits through TIntegerToStringConverter",
       [Str] { return TIntegerToStringConverter().ConvertTo(V<int64_t>(5000000000), Str).ToString(); },
       "EInvalidCast: Invalid class typecast"},
      {"integer outside the enumeration",
       [] { return TIntegerToEnumConverter().ConvertTo(V<int32_t>(3), TypeOf<TFruit>()).ToString(); },
       "EArgumentOutOfRangeException: Specified argument was out of the range of valid values: value"},
      {"colour name",
       [Str] { return TColorToStringConverter().ConvertTo(V(rtti::TColor{255}), Str).ToString(); }, "clRed"},
      {"colour without name",
       [Str] { return TColorToStringConverter().ConvertTo(V(rtti::TColor{0x123456}), Str).ToString(); },
       "$00123456"},
      {"colour from a name",
       [] {
         // Colour names are matched whatever their case, and the printed number is the colour's
         // integer value.
         return TStringToColorConverter()
             .ConvertTo(V<std::string>("clblue"), TypeOf<rtti::TColor>())
             .ToString();
       },
       "16711680"},
      {"float picture",
       [Str] {
         // In the picture, "," groups thousands and "." marks decimals. Both are printed with the
         // settings' separators: a non-breaking space and a comma.
         return TFloatToStringConverter().ConvertTo(V(1234.5), Str, V<std::string>("#,##0.00")).ToString();
       },
       "1\u00A0234,50"},
      {"currency picture",
       [Str] {
         // FromRaw scales by 10000, as FromRaw(15000) printing "1,5" shows, so FromRaw(25000) is
         // 2.5.
         return TCurrencyToStringConverter()
             .ConvertTo(V(Currency::FromRaw(25000)), Str, V<std::string>("0.0"))
             .ToString();
       },
       "2,5"},
      {"date text by the locale",
       [] {
         return TStringToDateConverter()
             .ConvertTo(V<std::string>("2024. 03. 05."), TypeOf<TDate>())
             .ToString();
       },
       "45356"},
      {"date text by given settings",
       [] {
         // The invariant settings go in as the third argument, so the text made with them parses
         // back to the same date whatever the current locale is.
         auto s = platform::text::TFormatSettings::Invariant();
         return TStringToDateConverter()
             .ConvertTo(V<std::string>(platform::types::DateToStr(EncodeDate(2024, 3, 5), s)),
                        TypeOf<TDate>(), V(s))
             .ToString();
       },
       "45356"},
      {"date to text by given settings",
       [Str] {
         // Changing both the format and the separator shows that the given settings, not the
         // current ones, decide the output.
         auto s = platform::text::TFormatSettings::Hungarian();
         s.ShortDateFormat = "dd/MM/yyyy";
         s.DateSeparator = '/';
         return TDateToStringConverter().ConvertTo(V(EncodeDate(2024, 3, 5)), Str, V(s)).ToString();
       },
       "05/03/2024"},
      {"date-time picture",
       [Str] {
         return TDateTimeToStringConverter()
             .ConvertTo(V(EncodeDateTime(2024, 3, 5, 10, 20, 0, 0)), Str, V<std::string>("yyyy-mm-dd hh:nn"))
             .ToString();
       },
       "2024-03-05 10:20"},
      {"date-time text by a picture",
       [] {
         // The picture is read whatever its case, and 12:00 becomes half a day, the ",5".
         return TStringToDateTimeConverter()
             .ConvertTo(V<std::string>("2024.03.05 12:00"), TypeOf<TDateTime>(),
                        V<std::string>("YYYY.MM.DD HH:NN"))
             .ToString();
       },
       "45356,5"},
      {"nullable without value through TNullableToTypeConverter",
       [] {
         // An empty nullable converts to the empty value, not to the target type's default.
         return TNullableToTypeConverter().ConvertTo(NullableInt(false, 1), TypeOf<int32_t>()).ToString();
       },
       "(empty)"},
      {"nullable to text through TNullableToTypeConverter",
       [Str] { return TNullableToTypeConverter().ConvertTo(NullableInt(true, 8), Str).ToString(); }, "8"},
      {"TTypeToNullableConverter to a plain type",
       [] { return TTypeToNullableConverter().ConvertTo(V<std::string>("1"), TypeOf<int32_t>()).ToString(); },
       "EConvertError: Trying to convert string to Integer"},
      {"object to variant in the default converter",
       [] {
         rtti::TObject o;
         // The default converter has no route from an object to Variant and raises a plain
         // Exception naming both types.
         return TValueConverter::Default()
             ->ConvertTo(TValue::FromObject(&o), TypeOf<rtti::Variant>())
             .ToString();
       },
       "Exception: Could not convert value: TObject to Variant."},
      {"CastValue that cannot cast",
       [] { return CastValue(V<std::string>("1"), TypeOf<int32_t>()).ToString(); },
       "EQEVInvalidCastException: Invalid cast: string to Integer."},
      {"CastValue of the empty value", [] { return CastValue(TValue(), TypeOf<double>()).ToString(); }, "0"},
      {"RaiseConvertError without a source type",
       [] {
         // A null source type is named "<unknown>" in the message.
         RaiseConvertError(nullptr, TypeOf<int32_t>());
         return std::string();
       },
       "EConvertError: <unknown> cannot be converted to Integer"},
      {"ValueToStr", [] { return ValueToStr(V(TFruit::Plum)); }, "Plum"},
      {"ValueToStr of an object",
       [] {
         TGreeter g;
         return ValueToStr(TValue::FromObject(&g));
       },
       "TGreeter"},
      {"ConvertValueTo<Integer>",
       [] { return std::to_string(ConvertValueTo<int32_t>(V<std::string>("17"))); }, "17"},
      {"MakeFloatValue rounds currency to even",
       [] { return MakeFloatValue(TypeOf<Currency>(), 0.00005L).ToString(); }, "0"},
      {"StringToValue of (empty)", [] { return StringToValue("(empty)").ToString(); }, "(empty)"},
      {"GetNullableValue of a plain value", [] { return GetNullableValue(V<int32_t>(1)).ToString(); },
       "EQEVRttiException: Value does not contain a nullable value."},
  };
  for (const auto& c : cases) {
    std::string got;
    try {
      // Errors are folded into the same "Class: message" text, so rows that succeed and rows that
      // fail compare alike.
      got = c.run();
    } catch (const std::exception& e) {
      got = platform::rtl::ExceptionClassName(e) + ": " + e.what();
    }
    EXPECT_EQ(got, c.expected) << c.label;
  }
}

TEST_F(RttiTest, TryFormsNeverRaise) {
  TValue r;
  // Unparseable text, a Null variant and a non-nullable value make the Try forms return false
  // instead of raising.
  EXPECT_FALSE(TStringToIntegerConverter().TryConvertTo(V<std::string>("x"), TypeOf<int32_t>(), r));
  EXPECT_FALSE(TValueConverter::Default()->TryConvertTo(V<std::string>("x"), TypeOf<double>(), r));
  std::string text;
  EXPECT_FALSE(TryValueToStr(V(rtti::Variant::Null()), text));
  EXPECT_FALSE(TryGetNullableValue(V<int32_t>(1), r));
}

TEST_F(RttiTest, NullableBridges) {
  TValue n = V(Nullable<Integer>());
  // SetNullableValue writes into the boxed nullable in place, and an empty TValue clears it.
  SetNullableValue(n, V<int32_t>(12));
  EXPECT_EQ(n.AsType<Nullable<Integer>>().GetValueOrDefault(), 12);
  SetNullableValue(n, TValue());
  EXPECT_FALSE(n.AsType<Nullable<Integer>>().HasValue());
  SetNullableFromText(n, "5");
  EXPECT_EQ(GetNullableValue(n).AsOrdinal(), 5);
  // "(empty)" is the text form of no value, while any other unparseable text raises EConvertError.
  SetNullableFromText(n, "(empty)");
  EXPECT_TRUE(GetNullableValue(n).IsEmpty());
  EXPECT_THROW(SetNullableFromText(n, "x"), platform::rtl::EConvertError);
  // The value types of their own are described by the platform's types.
  TValue colour = V(Nullable<TColor>());
  // clRed maps to 255 through the colour-name converter, and the GUID below keeps its last D4
  // byte, 9.
  SetNullableFromText(colour, "clRed");
  EXPECT_EQ(static_cast<int32_t>(colour.AsType<Nullable<TColor>>().FValue), 255);
  TValue guid =
      ConvertValue(V<std::string>("{6A8F0D1E-0000-4000-8000-000000000009}"), TypeOf<Nullable<TGUID>>());
  EXPECT_EQ(guid.AsType<Nullable<TGUID>>().FValue.D4[7], 9);
  EXPECT_EQ(ValueToStr(guid), "{6A8F0D1E-0000-4000-8000-000000000009}");
  // The qualified name carries the nullable unit prefix, while the part inside the brackets keeps
  // the value type's own qualified name.
  EXPECT_EQ(TypeOf<Nullable<Integer>>()->QualifiedName(), "qev.core.nullable.Nullable<System.Integer>");
  EXPECT_EQ(GetNullableValueType(TypeOf<Nullable<std::string>>()), TypeOf<std::string>());
  EXPECT_EQ(GetNullableValueType(TypeOf<int32_t>()), nullptr);
  // Nullables of dates, times, currency and GUIDs from numbers have no converter of their own.
  EXPECT_EQ(TValueConverterFactory::GetConverter(TypeOf<int32_t>(), TypeOf<Nullable<Currency>>()), nullptr);
}

TEST_F(RttiTest, ConverterLookUpCachesKindHits) {
  // The first lookup matches by type kinds (an integer to a wide string) and caches the result.
  // The repeated lookup must return the very same converter object.
  auto byKinds = TValueConverterFactory::GetConverter(TypeOf<int16_t>(), TypeOf<rtti::WideString>());
  ASSERT_NE(byKinds, nullptr);
  EXPECT_NE(dynamic_cast<TIntegerToStringConverter*>(byKinds.get()), nullptr);
  EXPECT_EQ(TValueConverterFactory::GetConverter(TypeOf<int16_t>(), TypeOf<rtti::WideString>()), byKinds);
  EXPECT_NE(dynamic_cast<TBooleanToIntegerConverter*>(
                TValueConverterFactory::GetConverter(TypeOf<bool>(), TypeOf<int32_t>()).get()),
            nullptr);
  // A null source type yields no converter rather than raising.
  EXPECT_EQ(TValueConverterFactory::GetConverter(nullptr, TypeOf<int32_t>()), nullptr);
}

// Member paths read and written through TqevRTTI.
TEST_F(RttiTest, MemberPaths) {
  TPanel panel;
  // Paths are dotted member names matched whatever their case. "add" on a collection or string
  // list appends an item and continues into it, and a number indexes an existing item.
  struct Case {
    const char* path;
    const char* write;  // text written with SetPropertyValue, or nullptr
    std::string read;   // ValueToStr of GetPropertyValue afterwards, or the error text
  } cases[] = {
      {"Name", "main", "main"},
      {"Style.BorderColor", "255", "255"},
      {"style.width", "12", "12"},
      {"Items.add.Caption", "first", ""},
      {"Items.add.Caption", "second", ""},
      {"Items.0.Caption", nullptr, "first"},
      {"Items.1.Caption", nullptr, "second"},
      {"Items.2.Caption", nullptr, "EListError: List index out of bounds (2)"},
      {"Lines.add.Anything", "ignored", "(empty)"},
      {"Fruit", "plum", "Plum"},
      {"Fruits", "[Pear,Apple]", "[Apple,Pear]"},
      {"Day", "2024. 03. 05.", "2024. 03. 05."},
      {"Ratio", "2,5", "2,5"},
      {"Big", "5000000000", "5000000000"},
      {"Big", "x", "EConvertError: 'x' is not a valid integer value"},
      {"Missing.X", nullptr, "EQEVRttiException: Property \"Missing\" not found in TPanel class!"},
      {"Style.Nope", nullptr, "EQEVRttiException: Property \"Nope\" not found in TStyle class!"},
      {"Next", "x", "EQEVRttiException: Not supported type"},
  };
  for (const auto& c : cases) {
    // "add" on a collection makes a new item each time, so those rows are only written.
    const bool writeOnly = std::string(c.path).starts_with("Items.add.");
    std::string got;
    try {
      // Text is converted to the member's type on write. Writing "x" to Big fails in this step, so
      // that error is what the row records.
      if (c.write) TqevRTTI::SetPropertyValue(&panel, c.path, std::string(c.write));
      if (writeOnly) continue;
      TValue v = TqevRTTI::GetPropertyValue(&panel, c.path);
      // Empty results print as "(empty)", which the Lines row expects.
      got = v.IsEmpty() ? "(empty)" : ValueToStr(v);
    } catch (const std::exception& e) {
      got = platform::rtl::ExceptionClassName(e) + ": " + e.what();
    }
    EXPECT_EQ(got, c.read) << c.path;
  }
  EXPECT_EQ(panel.FStyle.FBorderColor.Value, 255);
  EXPECT_EQ(panel.FStyle.FWidth, 12);
  EXPECT_EQ(panel.FLines.Count(), 2);  // the write and the read each appended one empty line
  EXPECT_EQ(panel.FLines.Get(0), "");
  EXPECT_EQ(panel.FItems.Count(), 2);
  // A bad date text gives the no-date value.
  TqevRTTI::SetPropertyValue(&panel, "Day", std::string("tomorrow"));
  EXPECT_EQ(panel.FDay.Value, platform::types::NoDateValue);
  // Typed values are cast by the platform.
  TqevRTTI::SetPropertyValue(&panel, "Style.Width", V<int16_t>(30));
  EXPECT_EQ(panel.FStyle.FWidth, 30);
  TPanel other;
  // Once an object is assigned to Next, later paths walk through it: Next.Style.Width then writes
  // into other.
  TqevRTTI::SetPropertyValue(&panel, "Next", TValue::FromObject(&other));
  EXPECT_EQ(panel.FNext, &other);
  TqevRTTI::SetPropertyValue(&panel, "Next.Style.Width", V<int32_t>(4));
  EXPECT_EQ(other.FStyle.FWidth, 4);
}

TEST_F(RttiTest, PropertyExistenceAndFields) {
  TPanel panel;
  // On this fresh panel Next is nullptr. Paths through it, paths through "add", and the empty path
  // all report false.
  struct Case {
    const char* path;
    bool exists;
  } cases[] = {{"Name", true},
               {"name", true},
               {"Style.BorderColor", true},
               {"Style.Nope", false},
               {"Nope.Width", false},
               {"Next.Style.Width", false},
               {"Items.add.Caption", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(TqevRTTI::IsPropertyExists(&panel, c.path), c.exists) << c.path;
  TqevRTTI::SetFieldValue(&panel, "FName", V<std::string>("f"));
  // Field names are matched whatever their case.
  EXPECT_EQ(TqevRTTI::GetFieldValue(&panel, "fname").AsString(), "f");
  TValue missing = TqevRTTI::GetFieldValue(&panel, "FNothing");
  EXPECT_TRUE(missing.IsEmpty());
  // A missing field gives an empty value of class kind, and writing to it is silently skipped.
  EXPECT_EQ(missing.Kind(), rtti::tkClass);
  TqevRTTI::SetFieldValue(&panel, "FNothing", V<int32_t>(1));  // nothing happens
  std::vector<std::string> names;
  for (auto* p : TqevRTTI::GetProperties(&panel)) names.push_back(p->Name());
  EXPECT_EQ(names.front(), "Name");
  // All ten published properties of TPanel are listed, with Name first.
  EXPECT_EQ(names.size(), 10u);
}

TEST_F(RttiTest, TypeLookUp) {
  const rtti::TRttiType* t = nullptr;
  // FindType accepts short or unit-qualified names in any case, and a GUID finds the registered
  // interface.
  EXPECT_EQ(TqevType::FindType("tqevrtti"), TypeOf<TqevRTTI>());
  EXPECT_TRUE(TqevRTTI::FindType("TPANEL", t));
  EXPECT_EQ(t, TypeOf<TPanel>());
  EXPECT_TRUE(TqevRTTI::FindType("test.panel.TPanel", t));
  EXPECT_FALSE(TqevRTTI::FindType("test.panel.TNothing", t));
  EXPECT_TRUE(TqevRTTI::FindType(rtti::StringToGUID("{6A8F0D1E-0000-4000-8000-000000000002}"), t));
  EXPECT_EQ(t, TypeOf<IOther*>());
  EXPECT_EQ(TqevType::GetType(typeid(TPanel)), TypeOf<TPanel>());
  EXPECT_EQ(TqevRTTI::GetType(typeid(int32_t)), TypeOf<int32_t>());
  EXPECT_EQ(TqevType::GetType(rtti::TClass(TypeOf<TStyle>())), TypeOf<TStyle>());
  EXPECT_EQ(TqevRTTI::StripUnitName("System.Integer"), "Integer");
  // StripUnitName drops unit prefixes inside generic arguments too, whatever their case.
  EXPECT_EQ(TqevRTTI::StripUnitName("TList<system.Integer>"), "TList<Integer>");
  const rtti::TRttiMethod* ctor = FindDefaultConstructor(TypeOf<TPanelItem>());
  ASSERT_NE(ctor, nullptr);
  EXPECT_EQ(ConstructorParamCount(ctor), 0);
  // Invoke returns a new TPanelItem, and the unique_ptr takes ownership of it.
  std::unique_ptr<rtti::TObject> made(ctor->Invoke(nullptr, {}).AsObject());
  EXPECT_EQ(made->ClassName(), "TPanelItem");
  // For TCollection, the default constructor found is the same one found for TObject.
  EXPECT_EQ(FindDefaultConstructor(TypeOf<rtti::TCollection>()),
            FindDefaultConstructor(TypeOf<rtti::TObject>()));
}

TEST_F(RttiTest, ValuesFromVariants) {
  EXPECT_TRUE(TqevRTTI::ValueFromVariant(rtti::Variant()).IsEmpty());
  TValue null = TqevRTTI::ValueFromVariant(rtti::Variant::Null());
  // A Null variant stays a Variant-typed value, unlike an unassigned Variant, which becomes empty.
  EXPECT_EQ(null.TypeInfo(), TypeOf<rtti::Variant>());
  EXPECT_TRUE(null.AsVariant().IsNull());
  TValue stamp =
      TqevRTTI::ValueFromVariant(rtti::VarSQLTimeStampCreate(rtti::TSQLTimeStamp{2024, 3, 5, 12, 0, 0, 0}));
  EXPECT_TRUE(IsDateTimeValue(stamp));
  // An SQL timestamp variant is unwrapped to a date-time value, and noon gives the .5 fraction.
  EXPECT_EQ(stamp.AsExtended(), 45356.5);
  EXPECT_EQ(TqevRTTI::ValueFromVariant(rtti::Variant(int32_t{3})).TypeInfo(), TypeOf<int32_t>());
  EXPECT_EQ(SQLTimeStampVarType, rtti::varSQLTimeStamp);
  EXPECT_TRUE(IsBooleanValue(V(true)));
  EXPECT_TRUE(IsDateValue(V(EncodeDate(2024, 1, 1))));
  EXPECT_TRUE(IsTimeValue(V(EncodeTime(1, 0, 0, 0))));
  // A plain Double is not treated as a date.
  EXPECT_FALSE(IsDateValue(V(2.0)));
}

// Lookups, conversions (with their caching) and paths from eight threads at once.
TEST_F(RttiTest, EightThreadsConvertConcurrently) {
  // Each thread owns its panel, so only the registry, the converter cache and the lookups are
  // shared. Every mismatch bumps an atomic counter that is checked after all threads join.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&failures, i] {
      TPanel panel;
      for (int j = 0; j < 300; ++j) {
        if (ValueToStr(V<int32_t>(j)) != std::to_string(j)) ++failures;
        if (ConvertValue(V<std::string>("7"), TypeOf<Nullable<Integer>>())
                .AsType<Nullable<Integer>>()
                .FValue != 7) {
          ++failures;
        }
        TValue r;
        // Each pass repeats the uint16_t-to-WideString conversion, so the cached kind lookup is
        // hit from all threads.
        if (!TryConvertValue(V<uint16_t>(static_cast<uint16_t>(j)), TypeOf<rtti::WideString>(), r))
          ++failures;
        if (TryConvertValue(V<std::string>("x"), TypeOf<double>(), r)) ++failures;
        // Odd-numbered threads look up the lower-case name "tqevrtti" and even-numbered ones look
        // up TPanel, so both lookups run across threads.
        if (TqevType::FindType(i % 2 ? "tqevrtti" : "TPanel") == nullptr) ++failures;
        TqevRTTI::SetPropertyValue(&panel, "Style.Width", std::to_string(j));
        // Each write of j must land, unchanged, in this thread's own panel.
        if (panel.FStyle.FWidth != j) ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
