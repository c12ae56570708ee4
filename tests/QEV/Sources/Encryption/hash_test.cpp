/*
 * Checks the four hash algorithms (SHA-512, SHA3-512, MD5, CRC-32) against digests computed
 * independently by OpenSSL and zlib, and also tests the SHA-3 sponge state on its own. Hashes()
 * gives each algorithm a factory, a piecewise driver and a reference, so the table-driven tests
 * run every case for all four. The other tests cover stream and file input, published test
 * vectors, which bytes each ComputeHash overload feeds in, and reuse of one object. They also
 * cover the sponge's guards and its SHAKE output. Digests are compared as upper-case hex strings.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "qev.encryption.crc.h"
#include "qev.encryption.md5.h"
#include "qev.encryption.sha.h"
#include "qev.encryption.sha3.h"
#include "test_files.h"
#include "test_helpers.h"

using testing_helpers::Hex;
using testing_helpers::MessageOf;
using testing_helpers::OpenSSLDigest;
using testing_helpers::Pattern;

namespace {

// Opens the three hashing steps, so a test can feed the input in pieces.
template <typename Hash>
class TPiecewise : public Hash {
public:
  // Derives from the algorithm class to reach its start, add and finish steps. The last piece is
  // whatever remains, so 10 bytes in pieces of 7 go in as 7 then 3, and empty data goes straight
  // from HashStart to HashFinish.
  std::string Digest(std::span<const uint8_t> data, size_t piece) {
    this->HashStart();
    for (size_t at = 0; at < data.size(); at += piece)
      this->HashAdd(data.data() + at, static_cast<int64_t>(std::min(piece, data.size() - at)));
    return this->HashFinish().ToHexString();
  }
};

// The reference CRC comes from zlib, seeded with 0. It is laid out most significant byte first so
// that its hex matches ToHexString: a CRC of 0xCBF43926 becomes the bytes CB F4 39 26.
std::string ZlibCrc(std::span<const uint8_t> data) {
  const auto crc = static_cast<uint32_t>(crc32(0L, data.data(), static_cast<uInt>(data.size())));
  const uint8_t bytes[4] = {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                            static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
  return Hex(bytes);
}

// One row of the algorithm table. hashSize is in bits, as HashSize() reports it: 512, 512, 128 and
// 32.
struct THashUnderTest {
  const char* name;
  std::function<std::shared_ptr<IHashAlgorithm>()> create;
  std::function<std::string(std::span<const uint8_t>, size_t)> piecewise;
  // Computes the expected digest outside the code under test.
  std::function<std::string(std::span<const uint8_t>)> oracle;
  int hashSize;
};

std::vector<THashUnderTest> Hashes() {
  return {
      {"SHA-512", [] { return CreateSHA512(); },
       [](std::span<const uint8_t> d, size_t p) { return TPiecewise<TSHA512>().Digest(d, p); },
       [](std::span<const uint8_t> d) { return OpenSSLDigest(EVP_sha512(), d); }, 512},
      {"SHA3-512", [] { return CreateSHA3_512(); },
       [](std::span<const uint8_t> d, size_t p) { return TPiecewise<TSHA3_512>().Digest(d, p); },
       [](std::span<const uint8_t> d) { return OpenSSLDigest(EVP_sha3_512(), d); }, 512},
      {"MD5", [] { return CreateMD5(); },
       [](std::span<const uint8_t> d, size_t p) { return TPiecewise<TMD5>().Digest(d, p); },
       [](std::span<const uint8_t> d) { return OpenSSLDigest(EVP_md5(), d); }, 128},
      {"CRC-32", [] { return CreateCRC32(); },
       [](std::span<const uint8_t> d, size_t p) { return TPiecewise<TCRC32>().Digest(d, p); }, ZlibCrc, 32},
  };
}

}  // namespace

// Every length up to 300 covers the block and padding boundaries of all four (55/56/64,
// 71/72/73, 111/112/127/128/129); each input is fed whole and in pieces of 1, 7 and 128.
TEST(Hash, MatchesOracleForEveryLengthAndPiece) {
  for (const auto& h : Hashes()) {
    // One object serves all 301 lengths, so this also checks that each ComputeHash call starts
    // from a fresh state.
    const auto hash = h.create();
    EXPECT_EQ(h.hashSize, hash->HashSize()) << h.name;
    for (size_t length = 0; length <= 300; ++length) {
      // Seeding with the length gives each length different content, rather than prefixes of one
      // stream.
      const std::vector<uint8_t> data = Pattern(length, static_cast<unsigned>(length));
      const std::string expected = h.oracle(data);
      // ASSERT stops at the first mismatch instead of reporting every length and piece size of a
      // broken algorithm.
      ASSERT_EQ(expected, hash->ComputeHash(data).ToHexString()) << h.name << " length " << length;
      for (size_t piece : {1u, 7u, 128u})
        ASSERT_EQ(expected, h.piecewise(data, piece)) << h.name << " length " << length << " piece " << piece;
    }
  }
}

TEST(Hash, StreamPastOneMebibyteAndFromTheMiddle) {
  // Two mebibytes plus 333 bytes, so the input spans more than one mebibyte and is not a multiple
  // of one.
  const std::vector<uint8_t> data = Pattern(1048576 * 2 + 333, 5);
  const std::string bytes(data.begin(), data.end());
  for (const auto& h : Hashes()) {
    std::istringstream whole(bytes);
    EXPECT_EQ(h.oracle(data), h.create()->ComputeHash(&whole).ToHexString()) << h.name;
    std::istringstream middle(bytes);
    // The stream overload hashes from the current position to the end. After seekg(1000) the
    // result must therefore equal the digest of the data past the first 1000 bytes.
    middle.seekg(1000);
    EXPECT_EQ(h.oracle(std::span<const uint8_t>(data).subspan(1000)),
              h.create()->ComputeHash(&middle).ToHexString())
        << h.name;
  }
  // A null stream pointer raises the argument-null error naming inputStream, rather than hashing
  // nothing.
  EXPECT_EQ("Specified argument cannot be nil: inputStream", MessageOf<EQEVArgumentNullException>([] {
              CreateMD5()->ComputeHash(static_cast<std::istream*>(nullptr));
            }));
}

TEST(Hash, OfFile) {
  const std::vector<uint8_t> data = Pattern(5000, 9);
  // TempDir ends with a separator, so the file name is appended directly.
  const std::string path = testing::TempDir() + "hash_of_file.bin";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), 5000);
  EXPECT_EQ(OpenSSLDigest(EVP_sha512(), data), CreateSHA512()->ComputeHashOfFile(path).ToHexString());
  std::remove(path.c_str());
  // Once the file is removed, the file overload raises EFOpenError instead of returning a digest.
  EXPECT_THROW(CreateSHA512()->ComputeHashOfFile(path), platform::rtl::EFOpenError);
}

TEST(Hash, StandardVectors) {
  const std::string million(1000000, 'a');
  const struct {
    std::function<std::shared_ptr<IHashAlgorithm>()> create;
    std::string input;
    const char* digest;
  } cases[] = {
      // FIPS 180-4 (the NIST examples)
      {CreateSHA512, "",
       "CF83E1357EEFB8BDF1542850D66D8007D620E4050B5715DC83F4A921D36CE9CE47D0D13C5D85F2B0FF8318D2877EEC2F63B93"
       "1BD47417A81A538327AF927DA3E"},
      {CreateSHA512, "abc",
       "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A2192992A274FC1A836BA3C23A3FEEBBD454D4"
       "423643CE80E2A9AC94FA54CA49F"},
      {CreateSHA512,
       "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopq"
       "rstnopqrstu",
       "8E959B75DAE313DA8CF4F72814FC143F8F7779C6EB9F7FA17299AEADB6889018501D289E4900F7E4331B99DEC4B5433AC7D32"
       "9EEB6DD26545E96E55B874BE909"},
      {CreateSHA512, million,
       "E718483D0CE769644E2E42C7BC15B4638E1F98B13B2044285632A803AFA973EBDE0FF244877EA60A4CB0432CE577C31BEB009"
       "C5C2C49AA2E4EADB217AD8CC09B"},
      // FIPS 202
      {CreateSHA3_512, "",
       "A69F73CCA23A9AC5C8B567DC185A756E97C982164FE25859E0D1DCC1475C80A615B2123AF1F5F94C11E3E9402C3AC558F5001"
       "99D95B6D3E301758586281DCD26"},
      {CreateSHA3_512, "abc",
       "B751850B1A57168A5693CD924B6B096E08F621827444F70D884F5D0240D2712E10E116E9192AF3C91A7EC57647E3934057340"
       "B4CF408D5A56592F8274EEC53F0"},
      {CreateSHA3_512, million,
       "3C3A876DA14034AB60627C077BB98F7E120A2A5370212DFFB3385A18D4F38859ED311D0A9D5141CE9CC5C66EE689B266A8AA1"
       "8ACE8282A0E0DB596C90B0A7B87"},
      // RFC 1321
      {CreateMD5, "", "D41D8CD98F00B204E9800998ECF8427E"},
      {CreateMD5, "a", "0CC175B9C0F1B6A831C399E269772661"},
      {CreateMD5, "abc", "900150983CD24FB0D6963F7D28E17F72"},
      {CreateMD5, "message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {CreateMD5, "abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {CreateMD5, "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
      // CRC-32 of the empty message and the check value of "123456789"
      {CreateCRC32, "", "00000000"},
      {CreateCRC32, "123456789", "CBF43926"},
  };
  // Each input is wrapped in RawByteString so its chars are hashed one byte each. The failure
  // message shows only the first 20 characters, which keeps the million-'a' case readable.
  for (const auto& c : cases)
    EXPECT_EQ(c.digest, c.create()->ComputeHash(RawByteString(c.input)).ToHexString())
        << c.input.substr(0, 20);
}

TEST(Hash, WhichBytesEachOverloadHashes) {
  const auto md5 = CreateMD5();
  // The expected value for the wide overloads is the MD5 of "abc" taken as little-endian UTF-16
  // code units.
  const std::string utf16 = OpenSSLDigest(EVP_md5(), std::vector<uint8_t>{0x61, 0, 0x62, 0, 0x63, 0});
  // A narrow string_view is also hashed as UTF-16, so it matches the u16string_view result. Only
  // RawByteString hashes the three bytes themselves, which gives the standard MD5 of "abc".
  EXPECT_EQ(utf16, md5->ComputeHash(std::string_view("abc")).ToHexString());
  EXPECT_EQ(utf16, md5->ComputeHash(std::u16string_view(u"abc")).ToHexString());
  EXPECT_EQ("900150983CD24FB0D6963F7D28E17F72", md5->ComputeHash(RawByteString("abc")).ToHexString());
  EXPECT_NE(utf16, md5->ComputeHash(RawByteString("abc")).ToHexString());

  const std::vector<uint8_t> data = {'x', 'a', 'b', 'c', 'y'};
  // Offset 1 and count 3 pick "abc" out of "xabcy".
  EXPECT_EQ("900150983CD24FB0D6963F7D28E17F72",
            md5->ComputeHash(std::span<const uint8_t>(data), 1, 3).ToHexString());
  EXPECT_EQ("900150983CD24FB0D6963F7D28E17F72", md5->ComputeHash(data.data() + 1, 3).ToHexString());
  // Offset 1 plus count 5 runs one byte past the 5-byte buffer, so the range error names count.
  EXPECT_EQ("Specified argument was out of the range of valid values: count",
            MessageOf<platform::rtl::EArgumentOutOfRangeException>(
                [&] { md5->ComputeHash(std::span<const uint8_t>(data), 1, 5); }));
  EXPECT_EQ("Specified argument cannot be nil: buffer", MessageOf<EQEVArgumentNullException>([&] {
              md5->ComputeHash(static_cast<const void*>(nullptr), 3);
            }));
  // A null buffer is accepted when the count is 0, and it yields the MD5 of the empty message.
  EXPECT_EQ("D41D8CD98F00B204E9800998ECF8427E",
            md5->ComputeHash(static_cast<const void*>(nullptr), 0).ToHexString());
}

TEST(Hash, RepeatedDigestsOnOneObject) {
  for (const auto& h : Hashes()) {
    const auto hash = h.create();
    const std::vector<uint8_t> data = Pattern(200);
    // Hashing other data in between must leave no state behind, so the third digest has to equal
    // the first.
    const TqevBuffer first = hash->ComputeHash(data);
    hash->ComputeHash(Pattern(17, 3));
    EXPECT_EQ(first, hash->ComputeHash(data)) << h.name;
  }
}

TEST(Hash, CrcValueMatchesTheDigest) {
  const auto crc = CreateCRC32();
  EXPECT_EQ("352441C2", crc->ComputeHash(RawByteString("abc")).ToHexString());
  // CrcValue returns the last digest as an integer, with the first hex byte as its most
  // significant byte.
  EXPECT_EQ(0x352441C2u, crc->CrcValue());
}

TEST(Hash, SpongeGuards) {
  TSpongeState sponge;
  EXPECT_EQ("Invalid algorithm",
            MessageOf<EqevCryptographicException>([&] { sponge.Init(static_cast<TSHA3_Algo>(6)); }));
  sponge.Init(TSHA3_Algo::SHA3_512);
  uint8_t digest[64];
  // The 64-byte buffer fits the SHA3-512 output. After FinalHash the state is closed, so any
  // further Update raises.
  sponge.FinalHash(digest);
  EXPECT_EQ("Too late for additional input",
            MessageOf<EqevCryptographicException>([&] { sponge.Update("a", 1); }));
}

TEST(Hash, SpongeShortcutsAndOtherAlgorithms) {
  const struct {
    TSHA3_Algo algo;
    const EVP_MD* md;
    int bytes;
  } cases[] = {
      {TSHA3_Algo::SHA3_224, EVP_sha3_224(), 28},
      {TSHA3_Algo::SHA3_256, EVP_sha3_256(), 32},
      {TSHA3_Algo::SHA3_384, EVP_sha3_384(), 48},
      {TSHA3_Algo::SHA3_512, EVP_sha3_512(), 64},
  };
  const std::vector<uint8_t> data = Pattern(500);
  for (const auto& c : cases) {
    TSpongeState sponge;
    sponge.Init(c.algo);
    sponge.Update(data.data(), 500);
    // The buffer is sized for the largest output. Each algorithm writes only its own size, so only
    // the first c.bytes bytes are compared.
    uint8_t digest[64];
    sponge.FinalHash(digest);
    EXPECT_EQ(OpenSSLDigest(c.md, data), Hex({digest, static_cast<size_t>(c.bytes)}));
  }
  // SHAKE: a fixed output longer than one SHAKE128 block would need squeezing again.
  TSpongeState shake;
  shake.Init(TSHA3_Algo::SHAKE_256);
  shake.UpdateString("ab");
  shake.UpdateInt64(0x0102030405060708);
  shake.UpdateInteger(0x0A0B0C0D);
  uint8_t out[64];
  shake.FinalHash(out);
  // The reference input spells out how the typed updates encode their values. The string goes in
  // as little-endian UTF-16 code units, and the 64-bit and 32-bit integers as little-endian bytes.
  const std::vector<uint8_t> fed = {'a', 0, 'b', 0, 8, 7, 6, 5, 4, 3, 2, 1, 0x0D, 0x0C, 0x0B, 0x0A};
  unsigned char expected[64];
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_shake256(), nullptr);
  EVP_DigestUpdate(ctx, fed.data(), fed.size());
  // EVP_DigestFinalXOF squeezes exactly 64 bytes, the same amount FinalHash wrote into out.
  EVP_DigestFinalXOF(ctx, expected, 64);
  EVP_MD_CTX_free(ctx);
  EXPECT_EQ(Hex({expected, 64}), Hex({out, 64}));
}

// The tax authority's samples: SHA3-512 of requestId + timestamp (yyyyMMddHHmmss) + signing key.
TEST(Hash, RequestSignatureOfThePublishedSamples) {
  // Each sample must exist under NavDir; ASSERT ends the test if a file or one of the four fields
  // is missing.
  for (const char* sample : {"queryTaxpayer.xml", "tokenExchange.xml", "queryTransactionStatus.xml"}) {
    std::ifstream file(tly_test::NavDir() + "/api-samples/" + sample);
    ASSERT_TRUE(file) << sample;
    const std::string xml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::smatch id, time, signature, key;
    ASSERT_TRUE(std::regex_search(xml, id, std::regex("<common:requestId>([^<]+)<")));
    ASSERT_TRUE(std::regex_search(
        xml, time, std::regex(R"(<common:timestamp>(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)[^<]*<)")));
    // The expected signature is upper-case hex, the form that ToHexString returns.
    ASSERT_TRUE(std::regex_search(xml, signature, std::regex("<common:requestSignature[^>]*>([0-9A-F]+)<")));
    ASSERT_TRUE(std::regex_search(xml, key, std::regex("<signKey>([^<]+)</signKey>")));
    // Only the date and time digits are kept. Any fraction or zone after the seconds is matched by
    // [^<]* and dropped, and the signing key is appended last.
    const std::string text = id[1].str() + time[1].str() + time[2].str() + time[3].str() + time[4].str() +
                             time[5].str() + time[6].str() + key[1].str();
    EXPECT_EQ(signature[1].str(), CreateSHA3_512()->ComputeHash(RawByteString(text)).ToHexString()) << sample;
  }
}
