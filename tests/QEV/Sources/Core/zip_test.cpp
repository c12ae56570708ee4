/*
 * Checks the gzip and Base64 codecs against independent references: zlib's gzip file functions and
 * OpenSSL's Base64 encoder. Round trips run at several sizes with seeded, compressible noise.
 * Other tests cover streams, text encodings, refusal of malformed input, concatenated members, an
 * output cap on decompression, Base64 line breaks and invalid text. The gzio helpers go through a
 * temporary file because gzopen works on paths.
 */
#include "qev.core.zip.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>

#include "test_files.h"

namespace {

std::vector<uint8_t> Bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

// The fixed seed gives the same bytes on every run. Values below 16 compress well but are not one
// repeated byte.
std::vector<uint8_t> Noise(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(gen() % 16);  // compressible, not trivial
  return v;
}

// zlib's gzip file functions: an independent writer and reader of the gzip format.
std::vector<uint8_t> GzioCompress(const std::vector<uint8_t>& data) {
  const tly_test::TTempFolder folder("tly-gzio-w");
  const std::string path = folder.File("data.gz");
  // The file is written as a gzip member and read back before the temporary folder goes out of
  // scope.
  gzFile f = gzopen(path.c_str(), "wb");
  gzwrite(f, data.data(), static_cast<unsigned>(data.size()));
  gzclose(f);
  return Bytes(tly_test::ReadFileBytes(path));
}

std::vector<uint8_t> GzioDecompress(const std::vector<uint8_t>& gz) {
  const tly_test::TTempFolder folder("tly-gzio-r");
  const std::string path = folder.File("data.gz");
  tly_test::WriteFileBytes(path, std::string_view(reinterpret_cast<const char*>(gz.data()), gz.size()));
  gzFile f = gzopen(path.c_str(), "rb");
  std::vector<uint8_t> out;
  uint8_t buf[4096];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  gzclose(f);
  return out;
}

TEST(GzipTest, BytesRoundTripAndAgreeWithAnIndependentGzipCodec) {
  // Size 0 checks that empty input still yields a whole gzip member, with at least the two magic
  // bytes.
  for (size_t size : {size_t(0), size_t(1), size_t(1000), size_t(300000)}) {
    SCOPED_TRACE(size);
    auto data = Noise(size, static_cast<unsigned>(size));
    auto ours = TGzip::Compress(data);
    ASSERT_GE(ours.size(), 2u);
    // 0x1f 0x8b is the gzip magic, so a zlib or raw deflate stream would fail here.
    EXPECT_EQ(ours[0], 0x1f);
    EXPECT_EQ(ours[1], 0x8b);
    EXPECT_EQ(TGzip::DeCompress(ours), data);
    EXPECT_EQ(GzioDecompress(ours), data);
    EXPECT_EQ(TGzip::DeCompress(GzioCompress(data)), data);
  }
}

TEST(GzipTest, StreamsAreReadFromTheirStart) {
  auto data = Noise(200000, 7);
  std::stringstream in(std::string(data.begin(), data.end()));
  // Both input streams are left positioned at their end. The codec must read from the start, as
  // the test name says, or it would see no data.
  in.seekg(0, std::ios::end);
  std::stringstream packed;
  TGzip::Compress(in, packed);
  packed.seekg(0, std::ios::end);
  std::stringstream unpacked;
  TGzip::DeCompress(packed, unpacked);
  EXPECT_EQ(unpacked.str(), std::string(data.begin(), data.end()));
}

TEST(GzipTest, TextRoundTripsThroughBase64InEachEncoding) {
  const std::string text =
      "\xC3\x81rv\xC3\xADzt\xC5\xB1r\xC5\x91 t\xC3\xBCk\xC3\xB6rf\xC3\xBAr\xC3\xB3g\xC3\xA9p";
  for (auto encoding : {TGzipTextEncoding::UTF8, TGzipTextEncoding::Unicode, TGzipTextEncoding::ANSI}) {
    SCOPED_TRACE(static_cast<int>(encoding));
    // The text is compressed, then Base64-encoded. The 2000-letter prefix makes the output long
    // enough that any 76-column line breaks would show, and the next check demands none.
    std::string packed = TGzip::Compress(std::string(2000, 'a') + text, encoding);
    EXPECT_EQ(packed.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(TGzip::DeCompress(packed, encoding), std::string(2000, 'a') + text);
  }
  // The bytes inside are those of the encoding: ANSI is one byte per letter.
  auto ansi = TGzip::DeCompress(TqevBase64::Decode(TGzip::Compress(text, TGzipTextEncoding::ANSI)));
  // Under ANSI, each letter of the UTF-8 text becomes a single byte, so the decompressed bytes
  // number 22 rather than the longer UTF-8 length.
  EXPECT_EQ(ansi.size(), 22u);
}

TEST(GzipTest, MalformedInputIsRefused) {
  auto data = Noise(5000, 3);
  auto gz = TGzip::Compress(data);
  // A zlib-format stream of the same data has a different header and must be refused as gzip.
  // compressBound gives the worst-case buffer, and resize trims it to the real size.
  std::vector<uint8_t> zlibStream(compressBound(data.size()));
  uLongf zlibSize = zlibStream.size();
  ASSERT_EQ(compress2(zlibStream.data(), &zlibSize, data.data(), data.size(), 6), Z_OK);
  zlibStream.resize(zlibSize);
  auto trailing = gz;
  trailing.push_back('x');
  // Each row is cut from a valid member: without the 4-byte size trailer, half the body, only the
  // 10-byte header, nothing at all, or one extra byte after the member.
  struct Case {
    const char* name;
    std::vector<uint8_t> input;
  } cases[] = {
      {"zlib stream", zlibStream},
      {"truncated trailer", {gz.begin(), gz.end() - 4}},
      {"truncated body", {gz.begin(), gz.begin() + gz.size() / 2}},
      {"header only", {gz.begin(), gz.begin() + 10}},
      {"empty", {}},
      {"trailing garbage", trailing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(TGzip::DeCompress(c.input), EZDecompressionError);
  }
}

TEST(GzipTest, ConcatenatedMembersAreOneStream) {
  auto a = TGzip::Compress(Bytes("first "));
  auto b = TGzip::Compress(Bytes("second"));
  a.insert(a.end(), b.begin(), b.end());
  // Two members back to back decode as one stream, with their outputs joined.
  EXPECT_EQ(TGzip::DeCompress(a), Bytes("first second"));
}

TEST(GzipTest, BombStopsAtTheOutputCap) {
  // Sixteen MiB of zeros (16 << 20 = 16777216 bytes) compress to under 100000 bytes. With a 1 MiB
  // cap, both the buffer form and the stream form throw, and the stream has written at most the
  // cap. A cap of exactly 16 MiB lets the full output through.
  auto bomb = TGzip::Compress(std::vector<uint8_t>(16 << 20, 0));
  ASSERT_LT(bomb.size(), 100000u);
  constexpr size_t cap = 1 << 20;
  EXPECT_THROW(TGzip::DeCompress(bomb, cap), EZDecompressionError);
  std::stringstream in(std::string(bomb.begin(), bomb.end()));
  std::stringstream out;
  EXPECT_THROW(TGzip::DeCompress(in, out, cap), EZDecompressionError);
  EXPECT_LE(out.str().size(), cap);
  EXPECT_EQ(TGzip::DeCompress(bomb, 16 << 20).size(), size_t(16) << 20);
}

TEST(Base64Test, KnownVectorsAndLineBreaks) {
  struct Case {
    const char* plain;
    const char* encoded;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}};
  // The vectors cover every tail length: 1 or 4 bytes end with two pad characters, 2 or 5 bytes
  // with one, and 3 or 6 bytes with none. DecodedSize must agree with the real decoded length.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(TqevBase64::Encode(Bytes(c.plain)), c.encoded);
    EXPECT_EQ(TqevBase64::Decode(c.encoded), Bytes(c.plain));
    EXPECT_EQ(TqevBase64::DecodedSize(c.encoded), std::strlen(c.plain));
  }
  auto data = Noise(1000, 11);
  // With line breaks on, a CRLF follows each 76 characters, and both Decode and DecodedSize skip
  // it.
  std::string broken = TqevBase64::Encode(data, true);
  EXPECT_EQ(broken.substr(76, 2), "\r\n");
  EXPECT_EQ(TqevBase64::Decode(broken), data);
  EXPECT_EQ(TqevBase64::DecodedSize(broken), data.size());
  // A final group of three characters without padding decodes to 2 bytes, so 3 + 2 gives 5.
  EXPECT_EQ(TqevBase64::Decode("Zm9v\nYmE"), Bytes("fooba"));  // unpadded last group
  EXPECT_EQ(TqevBase64::DecodedSize("Zm9v\nYmE"), 5u);
}

TEST(Base64Test, AgreesWithOpenSsl) {
  for (size_t size : {size_t(1), size_t(2), size_t(3), size_t(1000), size_t(1001)}) {
    auto data = Noise(size, 100 + static_cast<unsigned>(size));
    // Multiplying by 17 spreads 0..15 over 0..255 (15 × 17 = 255), so high bytes and all parts of
    // the alphabet appear.
    for (auto& b : data) b = static_cast<uint8_t>(b * 17);
    // The expected text has 4 × ceil(n / 3) characters; for 1001 bytes that is 334 groups, or 1336
    // characters, with padding as OpenSSL writes it.
    std::string expected(4 * ((size + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(expected.data()), data.data(), static_cast<int>(size));
    EXPECT_EQ(TqevBase64::Encode(data), expected);
    EXPECT_EQ(TqevBase64::Decode(expected), data);
  }
}

TEST(Base64Test, InvalidTextIsRefused) {
  // Refused inputs: a character outside the alphabet, a lone character, data after padding,
  // padding alone, too much padding, padding after a full group, and a space or tab, although a
  // newline is accepted.
  for (const char* text : {"Zm9v!", "Z", "Zg=a", "====", "Zm9vYg===", "Zm9v=", "Zm 9v", "Zm9v\t"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(TqevBase64::Decode(text), platform::rtl::EConvertError);
  }
}

}  // namespace
