/*
 * Checks the Variant type and the string conversion helpers. It covers type codes and null tests,
 * and conversions to and from text under the default format settings, which print a decimal comma
 * and True. Failures are raised as EVariantError. It checks integer, float, Boolean and GUID
 * parsing, and that float reading is the same when the C library's numeric locale uses a comma.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "platform.rtl.exceptions.h"
#include "platform.rtti.strconv.h"
#include "platform.rtti.variant.h"
#include "platform.types.datetime.h"

using namespace platform::rtti;
using platform::types::Currency;

namespace {

TEST(VariantTest, TypeCodesAndNullTests) {
  EXPECT_EQ(Variant().VarType(), varEmpty);
  EXPECT_EQ(Variant::Null().VarType(), varNull);
  EXPECT_EQ(Variant(int32_t{1}).VarType(), varInteger);
  EXPECT_EQ(Variant(int64_t{1}).VarType(), varInt64);
  EXPECT_EQ(Variant(true).VarType(), varBoolean);
  EXPECT_EQ(Variant("x").VarType(), varUString);
  EXPECT_EQ(Variant(Currency(2)).VarType(), varCurrency);
  EXPECT_EQ(VarSQLTimeStampCreate(TSQLTimeStamp{2024, 3, 5, 10, 20, 30, 0}).VarType(), varSQLTimeStamp);
  EXPECT_TRUE(VarIsNull(Variant::Null()));
  // Null and empty differ: VarIsNull holds only for the null value.
  EXPECT_FALSE(VarIsNull(Variant()));
  EXPECT_TRUE(VarIsEmpty(Variant()));
  EXPECT_TRUE(VarIsNullOrEmpty(Variant::Null()));
  EXPECT_TRUE(VarIsNumeric(Variant(2.5)));
  EXPECT_FALSE(VarIsNumeric(Variant("2")));
}

TEST(VariantTest, Conversions) {
  EXPECT_EQ(VarToStr(Variant::Null()), "");
  EXPECT_EQ(VarToStr(Variant()), "");
  EXPECT_EQ(VarToStrDef(Variant::Null(), "-"), "-");
  EXPECT_EQ(VarToStr(Variant(int32_t{-12})), "-12");
  // Text uses a decimal comma.
  EXPECT_EQ(VarToStr(Variant(2.5)), "2,5");
  EXPECT_EQ(VarToStr(Variant(true)), "True");
  // FromRaw counts ten-thousandths, so 15000 is 1.5.
  EXPECT_EQ(VarToStr(Variant(Currency::FromRaw(15000))), "1,5");
  // Dates print as year, month and day, each followed by a point.
  EXPECT_EQ(VarToStr(Variant(platform::types::EncodeDate(2024, 3, 5))), "2024. 03. 05.");
  EXPECT_EQ(Variant("42").AsInteger(), 42);
  EXPECT_EQ(Variant("2,5").AsDouble(), 2.5);
  EXPECT_EQ(Variant(2.5).AsInt64(), 2);  // ties to even
  EXPECT_EQ(Variant(3.5).AsInt64(), 4);
  EXPECT_TRUE(Variant("true").AsBoolean());
  EXPECT_EQ(Variant("1,25").AsCurrency(), Currency::FromRaw(12500));
  auto ts =
      VarToSQLTimeStamp(VarSQLTimeStampCreate(platform::types::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0)));
  EXPECT_EQ(ts, (TSQLTimeStamp{2024, 3, 5, 10, 20, 30, 0}));
  EXPECT_EQ(VarToDateTime(Variant(ts)).Value,
            platform::types::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0).Value);
  // Equality compares numeric values across types, so integer 2 equals 2.0.
  EXPECT_EQ(Variant(int32_t{2}), Variant(2.0));
  // Null and empty are not equal.
  EXPECT_FALSE(Variant::Null() == Variant());
}

TEST(VariantTest, FailedConversionsRaiseVariantError) {
  try {
    (void)Variant::Null().AsInteger();
    FAIL();
  } catch (const platform::rtl::EVariantError& e) {
    // The message names both types in parentheses.
    EXPECT_STREQ(e.what(), "Could not convert variant of type (Null) into type (Int64)");
  }
  EXPECT_THROW((void)Variant("abc").AsDouble(), platform::rtl::EVariantError);
  EXPECT_THROW((void)Variant().AsString(), platform::rtl::EVariantError);
  // 1 << 40 needs more than 32 bits, so AsInteger refuses it instead of truncating.
  EXPECT_THROW((void)Variant(int64_t{1} << 40).AsInteger(), platform::rtl::EVariantError);
}

TEST(StrConvTest, IntegersFloatsBooleansAndGuids) {
  // Leading spaces and a sign are allowed, and $ or 0x marks hexadecimal. Trailing text, an empty
  // string, a point and one more than INT64_MAX fail.
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  } cases[] = {{"12", true, 12},
               {" -7", true, -7},
               {"$FF", true, 255},
               {"0x10", true, 16},
               {"12a", false, 0},
               {"", false, 0},
               {"1.5", false, 0},
               {"9223372036854775807", true, INT64_MAX},
               {"9223372036854775808", false, 0}};
  for (const auto& c : cases) {
    int64_t v = 0;
    EXPECT_EQ(TryStrToInt64(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // The 32-bit reader: only a hexadecimal text may use the full unsigned pattern.
  struct Case32 {
    const char* text;
    bool ok;
    int32_t value;
  } cases32[] = {{"$FFFFFFFF", true, -1},
                 {"0x80000000", true, INT32_MIN},
                 {"-$10", true, -16},
                 {"2147483647", true, INT32_MAX},
                 {"-2147483648", true, INT32_MIN},
                 {"2147483648", false, 0},
                 {"4294967295", false, 0},
                 {"$100000000", false, 0},
                 {"$", false, 0},
                 {"0x", false, 0}};
  // $FFFFFFFF and 0x80000000 wrap into negative values, while decimal 4294967295 is out of range;
  // more than 32 bits, or a prefix with no digits, fails.
  for (const auto& c : cases32) {
    int32_t v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // The default separator is the comma: 1,5e2 is 150, and a point is refused.
  long double f = 0;
  EXPECT_TRUE(TryStrToFloat("1,5e2", f));
  EXPECT_EQ(f, 150);
  EXPECT_FALSE(TryStrToFloat("1.5", f));
  // -1 reads as true, case is ignored for FALSE, and other words throw EConvertError.
  EXPECT_TRUE(StrToBool("-1"));
  EXPECT_FALSE(StrToBool("FALSE"));
  EXPECT_THROW(StrToBool("yes"), platform::rtl::EConvertError);
  TGUID g = StringToGUID("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}");
  // GUIDs print in upper case within braces, whatever the input case.
  EXPECT_EQ(GUIDToString(g), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  // Without braces the text is refused.
  EXPECT_THROW(StringToGUID("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"), platform::rtl::EConvertError);
}

// A Qt program sets the C library's locale from the user's, which on a Hungarian desktop has a decimal
// comma; the number texts name their own separator.
TEST(StrConv, FloatsReadTheSameUnderADecimalCommaLocale) {
  // A per-process folder under the temporary directory holds the compiled locale.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tly_locale_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string build =
      "localedef -i hu_HU -f UTF-8 '" + (dir / "hu_HU.UTF-8").string() + "' >/dev/null 2>&1";
  // If localedef or the hu_HU source is missing, no locale appears and the test is skipped.
  if (std::system(build.c_str()) < 0 || !std::filesystem::exists(dir / "hu_HU.UTF-8")) {
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "localedef and the hu_HU source (package locales) are needed";
  }
  ::setenv("LOCPATH", dir.c_str(), 1);
  const bool hungarian = std::setlocale(LC_NUMERIC, "hu_HU.UTF-8") != nullptr;
  // Read while the locale is active and checked later against a comma.
  const char point = *std::localeconv()->decimal_point;
  // A copy of the settings with a point shows that the caller's separator is used, not the
  // locale's.
  platform::text::TFormatSettings dot = platform::text::FormatSettings();
  dot.DecimalSeparator = '.';
  long double withDot = 0, withComma = 0;
  const bool readDot = TryStrToFloat("1234.5", withDot, dot);
  // Default settings use the comma separator: -2,25e1 is -22.5.
  const bool readComma = TryStrToFloat("-2,25e1", withComma);
  // Locale and environment are restored before the assertions, so a failing ASSERT cannot return
  // while they are still set.
  std::setlocale(LC_NUMERIC, "C");
  ::unsetenv("LOCPATH");
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(hungarian);
  ASSERT_EQ(',', point);
  EXPECT_TRUE(readDot);
  EXPECT_EQ(1234.5L, withDot);
  EXPECT_TRUE(readComma);
  EXPECT_EQ(-22.5L, withComma);
}

}  // namespace
