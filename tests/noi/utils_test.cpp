/*
 * Checks how ValueToXMLText turns a Variant into element text for each integer kind code, how it
 * reports values that do not fit a kind, a few numeric and text helpers, and the TNOIValidation
 * record lists. Each conversion test walks a table of cases through one shared assertion, so a
 * case's streamed kind and expected text are the only clue to which one failed. Failed conversions
 * must throw ENAVXMLInvoiceFormatException, whose message ends with CRLF and the element name
 * passed in. Only the NOIUtilsTest fixture calls InitializeNOICoreUtils first; the NOIValidation
 * test runs without it.
 */
#include <gtest/gtest.h>

#include <string>

#include "noi.core.utils.h"
#include "noi.core.validation.h"
#include "platform.types.currency.h"
#include "platform.types.datetime.h"

using platform::rtti::Variant;
using platform::types::EncodeDateTime;

namespace {

class NOIUtilsTest : public ::testing::Test {
protected:
  // Runs before every NOIUtilsTest test, so each one starts from the same initialization; the
  // NOIValidation test at the end does not get it.
  void SetUp() override { InitializeNOICoreUtils(); }
};

}  // namespace

TEST_F(NOIUtilsTest, ValueToXMLTextByKind) {
  struct Case {
    Variant value;
    int kind;
    std::string expected;
  };
  // One moment feeds both kind 3 and kind 4, so the date-only and date-time texts are compared for
  // the same value; its 456 ms never appear in the kind 4 text.
  const Variant moment = EncodeDateTime(2024, 3, 5, 14, 7, 9, 456);
  // Read from the expectations: kinds 0 and 99 pass text through; 1 is an integer; 2 gives true
  // only for true or a positive integer (3 true, 0 and -1 false); 5 keeps two to six decimals (1.5
  // gives "1.50", 1.23456789 gives "1.234568", 1e-7 gives "0.00"); 6 and 7 keep two decimals; 8
  // keeps up to four and drops trailing zeros (0.99999 gives "1"); 9 maps 0 and 4 to words; 10 and
  // 11 keep only ASCII letters and digits, and kind 10 gives "0000" for null or blank input.
  const Case cases[] = {
      {Variant("szöveg"), 0, "szöveg"},
      {Variant("x"), 99, "x"},
      {Variant(int32_t{-42}), 1, "-42"},
      {Variant(int64_t{1234567890123}), 1, "1234567890123"},
      {Variant(true), 2, "true"},
      {Variant(false), 2, "false"},
      {Variant(int32_t{3}), 2, "true"},
      {Variant(int32_t{0}), 2, "false"},
      {Variant(int32_t{-1}), 2, "false"},
      {moment, 3, "2024-03-05"},
      {moment, 4, "2024-03-05T14:07:09.000Z"},  // no zone conversion, no milliseconds
      {Variant(1.5), 5, "1.50"},
      {Variant(1.23456789), 5, "1.234568"},
      {Variant(1.5), 6, "1.50"},
      {Variant(0.125), 6, "0.13"},  // half away from zero
      {Variant(1.005), 6, "1.01"},  // on the value's decimal digits, not its binary expansion
      {Variant(-2.675), 6, "-2.68"},
      {Variant(-0.001), 6, "0.00"},
      {Variant(1234567.891), 6, "1234567.89"},  // no thousands separator
      {Variant(2.0), 7, "2.00"},
      {Variant(1.23456789), 8, "1.2346"},
      {Variant(3.0), 8, "3"},
      {Variant(0.99999), 8, "1"},
      {Variant(int32_t{27}), 8, "27"},
      {Variant(platform::types::Currency::Parse("12.3400")), 6, "12.34"},
      {Variant(1e-7), 5, "0.00"},
      {Variant(int32_t{0}), 9, "TRANSFER"},
      {Variant(int32_t{4}), 9, "OTHER"},
      {Variant::Null(), 10, "0000"},
      {Variant(" \t "), 10, "0000"},
      {Variant("HU-12 34"), 10, "HU1234"},
      {Variant("AB-12 3"), 11, "AB123"},
      {Variant("ő-x"), 11, "x"},
  };
  // The kind and expected text are streamed because all cases share this one assertion.
  for (const auto& c : cases)
    EXPECT_EQ(ValueToXMLText(c.value, c.kind, "elem"), c.expected) << "kind " << c.kind << " " << c.expected;
}

TEST_F(NOIUtilsTest, UnfitValuesNameTheElement) {
  struct Case {
    Variant value;
    int kind;
    std::string message;
  };
  // Each message quotes the refused value and ends with CRLF and the element name; 1.5 is quoted
  // with a decimal comma and a boolean as "True". Kind 9 refuses 5 although it accepts 0 and 4.
  const Case cases[] = {
      {Variant("12"), 1, "Nem lehet átalakítani \"12\" értéket egész számmá!\r\ninvoiceNumber"},
      {Variant(1.5), 1, "Nem lehet átalakítani \"1,5\" értéket egész számmá!\r\ninvoiceNumber"},
      {Variant("igen"), 2, "Nem lehet átalakítani \"igen\" értéket logikai adattipusra!\r\ninvoiceNumber"},
      {Variant("2024-01-01"), 3, "Nem lehet átalakítani \"2024-01-01\" értéket dátummá!\r\ninvoiceNumber"},
      {Variant(int32_t{5}), 4, "Nem lehet átalakítani \"5\" értéket dátummá!\r\ninvoiceNumber"},
      {Variant("1.5"), 6, "Nem lehet átalakítani \"1.5\" értéket lebegőpontos számmá!\r\ninvoiceNumber"},
      {Variant(true), 8, "Nem lehet átalakítani \"True\" értéket lebegőpontos számmá!\r\ninvoiceNumber"},
      {Variant(int32_t{5}), 9, "Nem lehet átalakítani \"5\" értéket egész számmá!\r\ninvoiceNumber"},
  };
  for (const auto& c : cases) {
    try {
      ValueToXMLText(c.value, c.kind, "invoiceNumber");
      // Reached only when no exception was thrown; ADD_FAILURE records the miss and lets the loop
      // go on to the remaining cases.
      ADD_FAILURE() << "kind " << c.kind << " accepted " << c.message;
    } catch (const ENAVXMLInvoiceFormatException& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_EQ(e.ClassName(), "ENAVXMLInvoiceFormatException");
    }
  }
}

TEST_F(NOIUtilsTest, SmallHelpers) {
  EXPECT_TRUE(IsEmptyText(""));
  EXPECT_FALSE(IsEmptyText(" "));
  // RoundUp rounds halves away from zero at the given number of digits: 1.231 to 2 digits is 1.23,
  // 0.125 is 0.13, and at 0 digits 2.5 becomes 3 while -2.5 becomes -3, not -2.
  EXPECT_DOUBLE_EQ(RoundUp(1.231, 2), 1.23);
  EXPECT_DOUBLE_EQ(RoundUp(0.125, 2), 0.13);
  EXPECT_DOUBLE_EQ(RoundUp(-2.5, 0), -3.0);
  EXPECT_DOUBLE_EQ(RoundUp(2.5, 0), 3.0);
  // The settings use '.' as the separator, as the kind 5 to 8 texts do, while the refusal messages
  // above show 1.5 as "1,5".
  EXPECT_EQ(NOIFormatSettings().DecimalSeparator, '.');
}

// A plain TEST, so the fixture's SetUp does not run here.
TEST(NOIValidation, RecordsAndLists) {
  TValidationRecords list;
  TNOIValidation::Add(vaTechnical, Variant("CRITICAL"), Variant("INVALID_REQUEST"), "Hibás kérés", list);
  TNOIValidation::Add(vaLog, Variant::Null(), Variant::Null(), "napló", list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].ValidationType, vaTechnical);
  EXPECT_EQ(list[0].ResultCode.AsString(), "CRITICAL");
  EXPECT_EQ(list[0].ErrorCode.AsString(), "INVALID_REQUEST");
  EXPECT_EQ(list[0].Message, "Hibás kérés");
  EXPECT_TRUE(list[1].ResultCode.IsNull());

  TValidationRecords all;
  TNOIValidation::Add(vaException, Variant(int32_t{500}), Variant::Null(), "x", all);
  // Appends the source list to the end of the destination, so the earlier 500 record stays at
  // index 0 and the two copied records follow in their own order.
  TNOIValidation::Add(list, all);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].ResultCode.AsInteger(), 500);
  EXPECT_EQ(all[1].Message, "Hibás kérés");
  EXPECT_EQ(all[2].Message, "napló");
  // A list appended to itself doubles, in order.
  TNOIValidation::Add(all, all);
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[3].Message, "x");
  EXPECT_EQ(all[5].Message, "napló");

  const std::pair<TValidationType, const char*> names[] = {{vaException, "Exception"},
                                                           {vaGeneralError, "General error"},
                                                           {vaTechnical, "Technical validation"},
                                                           {vaBusiness, "Business validation"},
                                                           {vaLog, "Log"}};
  // Every validation type in the list maps to a fixed English label.
  for (const auto& [type, name] : names) EXPECT_EQ(TNOIValidation::ValidationTypeToStr(type), name);
}
