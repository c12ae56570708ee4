/*
 * Tests TqevBuffer, a byte buffer with value semantics, through hex parsing and printing,
 * constructors, bounds-checked access and slicing, comparison, bytewise operators and streams.
 * Each argument error is checked by its full message, built by OutOfRange from a fixed prefix and
 * the parameter's name, so a renamed parameter fails a test. Most assertions compare ToHexString
 * output, which is uppercase with no separators by default.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "qev.encryption.h"
#include "test_helpers.h"

using platform::rtl::EArgumentOutOfRangeException;
using testing_helpers::MessageOf;

namespace {

TqevBuffer Bytes(std::initializer_list<uint8_t> bytes) {
  return TqevBuffer(std::vector<uint8_t>(bytes));
}

// Rebuilds the message EArgumentOutOfRangeException carries: the fixed text, then the parameter
// name, so OutOfRange("count") ends in ": count".
std::string OutOfRange(const char* name) {
  return std::string("Specified argument was out of the range of valid values: ") + name;
}

}  // namespace

TEST(Buffer, FromHexString) {
  // Parsing keeps only hex digits and skips every "0x" or "0X" prefix and any other character. An
  // odd trailing digit is dropped, so "ABC" yields AB and "a1b" yields A1, and lowercase digits
  // print back in uppercase.
  const struct {
    const char* text;
    const char* hex;
  } cases[] = {
      {"0x0A, 0xff", "0AFF"},
      {"ABC", "AB"},
      {"", ""},
      {"xyz", ""},
      {"0X1f", "1F"},
      {"a1b", "A1"},
      {"de ad\tBE,EF", "DEADBEEF"},
      {"0x0x12", "12"},
      {"GG12ä34", "1234"},
      {"00x1", "01"},  // "0x" goes first, the zero before it stays a digit
  };
  for (const auto& c : cases) EXPECT_EQ(c.hex, TqevBuffer::FromHexString(c.text).ToHexString()) << c.text;
}

TEST(Buffer, HexPrinting) {
  // Each byte prints as two uppercase digits with its leading zero kept, so 0x0F becomes "0F".
  EXPECT_EQ("000FA0", Bytes({0x00, 0x0F, 0xA0}).ToHexString());
  EXPECT_EQ("", TqevBuffer().ToHexString());
  // The first argument prefixes every byte and the second only goes between bytes, so a single
  // byte gets no separator.
  EXPECT_EQ("0x01, 0xAB", Bytes({0x01, 0xAB}).ToHexString("0x", ", "));
  EXPECT_EQ("0x01", Bytes({0x01}).ToHexString("0x", ", "));
  const uint8_t raw[] = {0xDE, 0xAD};
  EXPECT_EQ("DEAD", TqevBuffer::ConvertToHexString(raw, 2));
  // A zero or negative count gives an empty string rather than an error.
  EXPECT_EQ("", TqevBuffer::ConvertToHexString(raw, 0));
  EXPECT_EQ("", TqevBuffer::ConvertToHexString(raw, -1));
}

TEST(Buffer, ConstructorsAndTheirErrors) {
  // An int64_t argument is a size and makes that many zero bytes.
  EXPECT_EQ("000000", TqevBuffer(int64_t{3}).ToHexString());
  const uint8_t raw[] = {1, 2, 3, 4, 5};
  // With three arguments the second is a start index and the third a count, so raw from index 2
  // for 2 bytes gives 03 04. With two arguments the second is a count from the start.
  EXPECT_EQ("0304", TqevBuffer(raw, 2, 2).ToHexString());
  EXPECT_EQ("0102", TqevBuffer(raw, 2).ToHexString());
  const std::vector<uint8_t> array(raw, raw + 5);
  EXPECT_EQ("020304", TqevBuffer(std::span<const uint8_t>(array), 1, 3).ToHexString());
  // Text in a string_view is stored as UTF-16 little-endian, two bytes per character, so "á"
  // becomes the code unit 00E1 written as E1 00.
  EXPECT_EQ("610062006300", TqevBuffer(std::string_view("abc")).ToHexString());
  EXPECT_EQ("E100", TqevBuffer(std::string_view("á")).ToHexString());
  EXPECT_EQ("610062006300", TqevBuffer(std::u16string_view(u"abc")).ToHexString());
  // This overload counts its index and count in characters, not bytes: characters 1 and 2 are
  // "bc", which is four bytes.
  EXPECT_EQ("62006300", TqevBuffer(std::u16string_view(u"abc"), 1, 2).ToHexString());
  EXPECT_EQ("616263", TqevBuffer(RawByteString("abc")).ToHexString());

  // An index equal to the size fails even with a zero count. An index plus count past the end
  // fails on count, as in 2 + 4 = 6 > 5.
  const struct {
    std::function<void()> call;
    const char* name;
  } errors[] = {
      {[] { TqevBuffer(int64_t{-1}); }, "size"},
      {[&] { TqevBuffer(raw, -1); }, "count"},
      {[&] { TqevBuffer(raw, -1, 1); }, "startIndex"},
      {[&] { TqevBuffer(std::span<const uint8_t>(array), 5, 0); }, "index"},
      {[&] { TqevBuffer(std::span<const uint8_t>(array), 2, 4); }, "count"},
      {[] { TqevBuffer(std::u16string_view(u"abc"), 1, 3); }, "count"},
      {[] { TqevBuffer::BytesOf(1, -1); }, "count"},
      {[&] { TqevBuffer::GetByte(raw, -1); }, "index"},
  };
  for (const auto& e : errors) EXPECT_EQ(OutOfRange(e.name), MessageOf<EArgumentOutOfRangeException>(e.call));
  EXPECT_EQ(std::vector<uint8_t>({7, 7, 7}), TqevBuffer::BytesOf(7, 3));
}

TEST(Buffer, AccessorsAndSlices) {
  TqevBuffer b = Bytes({1, 2, 3, 4});
  EXPECT_EQ(4, b.Size());
  EXPECT_EQ(1, b.First());
  EXPECT_EQ(4, b.Last());
  b[1] = 0x20;
  EXPECT_EQ(0x20, b.Items(1));
  // Both indexing and First check the index, so an empty buffer has no first byte to return.
  EXPECT_EQ(OutOfRange("index"), MessageOf<EArgumentOutOfRangeException>([&] { b[4]; }));
  EXPECT_EQ(OutOfRange("index"), MessageOf<EArgumentOutOfRangeException>([] { TqevBuffer().First(); }));
  // Mid takes a start and a count: from index 1, two bytes give 20 03 after the write above.
  EXPECT_EQ("2003", b.Mid(1, 2).ToHexString());
  EXPECT_EQ("0120", b.Left(2).ToHexString());
  EXPECT_EQ("0304", b.Right(2).ToHexString());
  EXPECT_EQ("04032001", b.Reverse().ToHexString());
  EXPECT_EQ("01200304", b.ToHexString());  // slices never change their source
  // SetSize grows the buffer with zero bytes and shrinks it by cutting the tail.
  b.SetSize(6);
  EXPECT_EQ("012003040000", b.ToHexString());
  b.SetSize(2);
  EXPECT_EQ("0120", b.ToHexString());
  EXPECT_TRUE(TqevBuffer().IsEmpty());
  EXPECT_EQ(nullptr, TqevBuffer().Memory());

  const TqevBuffer four = Bytes({1, 2, 3, 4});
  // EnsureSize never shrinks: a smaller size returns the contents as they are. A larger size pads
  // with the given byte, with a char such as 'A' (0x41), or with zero by default.
  EXPECT_EQ("01020304", four.EnsureSize(2).ToHexString());
  EXPECT_EQ("0102FFFFFFFF", Bytes({1, 2}).EnsureSize(6, uint8_t{0xFF}).ToHexString());
  EXPECT_EQ("01024141", Bytes({1, 2}).EnsureSize(4, 'A').ToHexString());
  EXPECT_EQ("01020000", Bytes({1, 2}).EnsureSize(4).ToHexString());

  // The slice's start must lie inside the buffer, even for an empty slice.
  EXPECT_EQ(OutOfRange("index"), MessageOf<EArgumentOutOfRangeException>([] { TqevBuffer().Left(0); }));
  // Right(0) on four bytes would start at index 4, which equals the size and so fails.
  EXPECT_EQ(OutOfRange("index"), MessageOf<EArgumentOutOfRangeException>([&] { four.Right(0); }));
  EXPECT_EQ(OutOfRange("count"), MessageOf<EArgumentOutOfRangeException>([&] { four.Left(5); }));
  // Copy(3, 2) would need bytes 3 and 4, and byte 4 is one past the end, so the count is rejected.
  EXPECT_EQ(OutOfRange("count"), MessageOf<EArgumentOutOfRangeException>([&] { four.Copy(3, 2); }));
  EXPECT_EQ(OutOfRange("size"),
            MessageOf<EArgumentOutOfRangeException>([&] { TqevBuffer(four).SetSize(-1); }));
}

TEST(Buffer, ValueSemantics) {
  TqevBuffer a = Bytes({1, 2});
  // Copy construction and Clone each give independent storage, so writing to the copy leaves a
  // unchanged.
  TqevBuffer b = a;
  b[0] = 9;
  EXPECT_EQ("0102", a.ToHexString());
  TqevBuffer c = a.Clone();
  c[1] = 9;
  EXPECT_EQ("0102", a.ToHexString());
}

TEST(Buffer, Equality) {
  EXPECT_TRUE(TqevBuffer().Equals(TqevBuffer()));
  // Equals with a string_view parses the text as hex, case-insensitively, whereas the constructor
  // stores text as UTF-16.
  EXPECT_TRUE(Bytes({0xAB}).Equals(std::string_view("ab")));
  EXPECT_TRUE(Bytes({0xAB}) == TqevBuffer::FromHexString("AB"));
  EXPECT_TRUE(Bytes({1}) != Bytes({1, 0}));
  const std::vector<uint8_t> array = {1, 2};
  EXPECT_TRUE(Bytes({1, 2}).Equals(std::span<const uint8_t>(array)));
  EXPECT_TRUE(Bytes({1, 2}).Equals(array.data(), 2));
  EXPECT_FALSE(Bytes({1, 2}).Equals(array.data(), 1));
  // An empty buffer equals a null pointer with a zero count.
  EXPECT_TRUE(TqevBuffer().Equals(nullptr, 0));
  EXPECT_EQ(OutOfRange("count"),
            MessageOf<EArgumentOutOfRangeException>([&] { Bytes({1}).Equals(array.data(), -1); }));
}

TEST(Buffer, Operators) {
  const TqevBuffer a = Bytes({0xF0, 0x0F}), b = Bytes({0xFF, 0x01});
  // + concatenates two buffers, and a single byte on either side is prepended or appended.
  EXPECT_EQ("F00FFF01", (a + b).ToHexString());
  EXPECT_EQ("F00F07", (a + uint8_t{7}).ToHexString());
  EXPECT_EQ("07F00F", (uint8_t{7} + a).ToHexString());
  // The bitwise operators work byte by byte, e.g. F0 & FF = F0, 0F & 01 = 01, F0 ^ FF = 0F and 0F
  // ^ 01 = 0E.
  EXPECT_EQ("F001", (a & b).ToHexString());
  EXPECT_EQ("FF0F", (a | b).ToHexString());
  EXPECT_EQ("0F0E", (a ^ b).ToHexString());
  const TqevBuffer sixteen(int64_t{16}), fifteen(int64_t{15});
  // The unary + turns each captureless lambda into a function pointer, so the initializer list has
  // one element type. Each operator must refuse a 16-byte and a 15-byte buffer.
  for (auto op : {+[](const TqevBuffer&x, const TqevBuffer&y) { return x ^ y; },
                  +[](const TqevBuffer&x, const TqevBuffer&y) { return x & y; },
                  +[](const TqevBuffer&x, const TqevBuffer&y) { return x | y; }})
    EXPECT_EQ("Buffer size should be the same.",
              MessageOf<platform::rtl::EInvalidOpException>([&] { op(sixteen, fifteen); }));
  const std::span<const uint8_t> asArray = a;
  EXPECT_EQ(2u, asArray.size());
}

TEST(Buffer, Streams) {
  std::istringstream in(std::string("\x01\x02\x03\x04\x05", 5));
  // Loading starts at the stream's current position and reads to its end, so skipping two bytes
  // leaves 03 04 05.
  in.seekg(2);
  const TqevBuffer loaded(&in);
  EXPECT_EQ("030405", loaded.ToHexString());
  std::ostringstream out;
  out << "x";
  // Saving writes at the current output position, after the "x" already there, and adds nothing
  // else.
  loaded.SaveToStream(&out);
  EXPECT_EQ(std::string("x\x03\x04\x05", 4), out.str());
  // Both the loading constructor and SaveToStream refuse a null stream with the parameter name
  // "stream".
  const std::string nil = "Specified argument cannot be nil: stream";
  EXPECT_EQ(nil,
            MessageOf<EQEVArgumentNullException>([] { TqevBuffer(static_cast<std::istream*>(nullptr)); }));
  EXPECT_EQ(nil, MessageOf<EQEVArgumentNullException>([&] { loaded.SaveToStream(nullptr); }));
}

TEST(Buffer, ToStringReadsAnsi) {
  // 0xF5 is "ő" in Windows-1250.
  EXPECT_EQ("ő!", Bytes({0xF5, 0x21}).ToString());
}

TEST(Buffer, GetAndSetByteOnMemory) {
  uint8_t raw[3] = {1, 2, 3};
  // SetByte and GetByte work in place on caller memory, and a negative index is rejected with the
  // name "index".
  TqevBuffer::SetByte(raw, 1, 9);
  EXPECT_EQ(9, TqevBuffer::GetByte(raw, 1));
  EXPECT_EQ(OutOfRange("index"),
            MessageOf<EArgumentOutOfRangeException>([&] { TqevBuffer::SetByte(raw, -1, 0); }));
}
