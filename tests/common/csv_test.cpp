/*
 * Tests TCSVWriter writing into an in-memory byte sink. A row is opened with AddRow, filled cell
 * by cell with AddValue, and written by WriteRow or by the next AddRow. Values are separated by
 * ';' and rows by CR LF, with none after the last row. Close drops an unwritten row, and text is
 * converted to a single-byte code page, with '?' for characters it cannot hold. The quoting rule
 * is tested on its own through the static QuoteValue.
 */
#include "common.csv.h"

#include <gtest/gtest.h>

#include <string>

#include "platform.rtl.exceptions.h"

namespace {

TEST(CSVWriterTest, QuotingRule) {
  // A value is quoted when it holds ';', a double quote or a single quote, or always when
  // AllDataQuoted is set. Double quotes inside become single quotes, so say "hi" is stored as "say
  // 'hi'".
  const struct {
    const char* Value;
    bool AllDataQuoted;
    const char* Stored;
  } cases[] = {
      {"plain", false, "plain"},
      {"a;b", false, "\"a;b\""},
      {"say \"hi\"", false, "\"say 'hi'\""},
      {"it's", false, "\"it's\""},
      {"\"x\";y", false, "\"'x';y\""},
      // Line breaks are not special.
      {"two\r\nlines", false, "two\r\nlines"},
      {"", false, ""},
      {"plain", true, "\"plain\""},
      {"", true, "\"\""},
      {"a;\"b\"", true, "\"a;'b'\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TCSVWriter::QuoteValue(c.Value, c.AllDataQuoted), c.Stored) << c.Value;
}

TEST(CSVWriterTest, RowsAreSeparatedByCRLFWithNoneAfterTheLast) {
  TStringByteSink sink;
  TCSVWriter csv(sink);
  csv.SetColumnCount(3);
  csv.AddRow();
  csv.AddValue(0, "a");
  csv.AddValue(2, "c;d");
  csv.AddRow();  // writes the pending row
  csv.AddValue(1, "árvíztűrő");
  // WriteRow writes the second row; its unassigned cells give bare separators, as in ;x;.
  csv.WriteRow();
  csv.Close();
  // Each accented letter of the second row comes out as one byte.
  EXPECT_EQ(sink.Bytes(), "a;;\"c;d\"\r\n;\xE1rv\xEDzt\xFBr\xF5;");
}

TEST(CSVWriterTest, AllDataQuotedLeavesUnassignedAndClearedCellsBare) {
  TStringByteSink sink;
  TCSVWriter csv(sink);
  csv.SetColumnCount(4);
  csv.SetAllDataQuoted(true);
  csv.AddRow();
  csv.AddValue(0, "x");
  // An explicit empty value and a Null both come out as quoted empties, while the never-assigned
  // cell 2 stays bare.
  csv.AddEmptyValue(1);
  csv.AddValue(3, platform::rtti::Variant::Null());
  csv.WriteRow();
  csv.AddRow();
  csv.AddValue(0, "y");
  // ClearRow discards y, so that cell is written bare.
  csv.ClearRow();
  csv.AddValue(2, "z");
  csv.WriteRow();
  csv.Close();
  EXPECT_EQ(sink.Bytes(), "\"x\";\"\";;\"\"\r\n;;\"z\";");
}

TEST(CSVWriterTest, APendingRowIsLostAtCloseAndNothingIsWrittenForNoRows) {
  TStringByteSink empty;
  TCSVWriter nothing(empty);
  nothing.Close();
  EXPECT_EQ(empty.Bytes(), "");

  TStringByteSink sink;
  TCSVWriter csv(sink);
  csv.SetColumnCount(1);
  csv.AddRow();
  csv.AddValue(0, "kept");
  csv.WriteRow();
  csv.AddRow();
  csv.AddValue(0, "lost");
  // Close does not write the pending row, so only "kept" reaches the sink.
  csv.Close();
  EXPECT_EQ(sink.Bytes(), "kept");
  // Index 1 lies beyond the single column and is rejected.
  EXPECT_THROW(csv.AddValue(1, "x"), platform::rtl::EArgumentOutOfRangeException);
}

TEST(CSVWriterTest, TextIsWrittenInTheCodePageWithAQuestionMarkForWhatItLacks) {
  TStringByteSink sink;
  TCSVWriter csv(sink);
  csv.SetColumnCount(1);
  csv.AddRow();
  csv.AddValue(0, "ŐőŰű € 中文 ß");
  csv.WriteRow();
  csv.Close();
  EXPECT_EQ(sink.Bytes(), "\xD5\xF5\xDB\xFB \x80 ?? \xDF");
}

TEST(CSVWriterTest, ManyRowsPassThroughTheBufferWhole) {
  TStringByteSink sink;
  TCSVWriter csv(sink);
  csv.SetColumnCount(2);
  std::string expected;
  // Enough rows that the output crosses the writer's buffer; the bytes must still arrive whole and
  // in order.
  for (int i = 0; i < 2000; ++i) {
    csv.AddRow();
    csv.AddValue(0, std::to_string(i));
    csv.AddValue(1, "ő");
    csv.WriteRow();
    // The separator goes before every row but the first, matching no CR LF after the last.
    if (i > 0) expected += "\r\n";
    expected += std::to_string(i) + ";\xF5";
  }
  csv.Close();
  EXPECT_EQ(sink.Bytes(), expected);
}

}  // namespace
