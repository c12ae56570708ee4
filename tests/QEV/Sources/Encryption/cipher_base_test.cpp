/*
 * Tests the padding, chaining, size checks and argument errors of TSymmetricAlgorithmBase through
 * TXorCipher, whose block function only XORs the block with the key. Its key is all zeros, so ECB
 * output equals the padded plaintext and the padding bytes can be read straight from the
 * ciphertext. In CBC the output shows the chaining XORs directly. EcbWith builds a fresh cipher
 * per call, so nothing carries over between cases, and the last test covers the random number
 * generator.
 */
#include <gtest/gtest.h>

#include "qev.encryption.base.h"
#include "test_helpers.h"

using testing_helpers::MessageOf;

namespace {

// A 16-byte "cipher" that XORs the block with the key, so padding and chaining stay visible.
class TXorCipher : public TSymmetricAlgorithmBase {
public:
  // The legal block and key sizes are both 128 bits only. The key is 16 zero bytes, which makes
  // each block function the identity.
  TXorCipher() : TSymmetricAlgorithmBase({128}, {128}) {
    SetBlockSize(128);
    SetKeySize(128);
    SetKey(TqevBuffer(int64_t{16}));
  }

protected:
  void EncryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) override {
    Xor(input, output);
  }
  void DecryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) override {
    Xor(input, output);
  }

private:
  void Xor(std::span<const uint8_t> input, std::span<uint8_t> output) {
    // The key is read again for each block, and the indexing assumes a block is no longer than the
    // 16-byte key.
    const TqevBuffer key = Key();
    for (size_t i = 0; i < input.size(); ++i) output[i] = input[i] ^ key.Memory()[i];
  }
};

TqevBuffer H(std::string_view hex) {
  return TqevBuffer::FromHexString(hex);
}

TqevBuffer EcbWith(TPaddingMode padding, const TqevBuffer& plain) {
  TXorCipher cipher;
  cipher.SetCipherMode(TCipherMode::ECB);
  cipher.SetPaddingMode(padding);
  return cipher.Encrypt(plain);
}

}  // namespace

TEST(CipherBase, PaddingBytesOfEachMode) {
  // PKCS7 fills with the pad length itself, as in 15 bytes of 0F after one plain byte. ANSIX923
  // fills with zeros and ends in the length, and Zeros fills with zeros. A full block gains a
  // whole extra block, such as sixteen bytes of 10, while empty input stays empty with no padding
  // block.
  const struct {
    TPaddingMode mode;
    const char* plain;
    const char* padded;  // "" for random bytes, checked apart
  } cases[] = {
      {TPaddingMode::PKCS7, "41", "410F0F0F0F0F0F0F0F0F0F0F0F0F0F0F"},
      {TPaddingMode::Zeros, "41", "41000000000000000000000000000000"},
      {TPaddingMode::ANSIX923, "41", "4100000000000000000000000000000F"},
      {TPaddingMode::PKCS7, "", ""},
      {TPaddingMode::PKCS7, "000102030405060708090A0B0C0D0E0F",
       "000102030405060708090A0B0C0D0E0F10101010101010101010101010101010"},
      {TPaddingMode::ANSIX923, "000102030405060708090A0B0C0D0E0F",
       "000102030405060708090A0B0C0D0E0F00000000000000000000000000000010"},
      {TPaddingMode::None, "000102030405060708090A0B0C0D0E0F", "000102030405060708090A0B0C0D0E0F"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.padded, EcbWith(c.mode, H(c.plain)).ToHexString()) << c.plain;

  // Two plain bytes leave 14 bytes of padding, and the last padding byte holds that count.
  const TqevBuffer iso = EcbWith(TPaddingMode::ISO10126, H("4142"));
  ASSERT_EQ(16, iso.Size());
  EXPECT_EQ("4142", iso.Left(2).ToHexString());
  EXPECT_EQ(14, iso.Last());
  // 13 random bytes: all zero would be a sign that nothing was drawn.
  EXPECT_NE(TqevBuffer(int64_t{13}), iso.Mid(2, 13));
}

TEST(CipherBase, BlockCountsPerPadding) {
  // For each tested length a padding mode other than None adds at least one byte, so n rounds up
  // to the next multiple of 16 above it: 15 gives 16, 16 gives 32 and 33 gives 48.
  for (TPaddingMode mode :
       {TPaddingMode::PKCS7, TPaddingMode::Zeros, TPaddingMode::ANSIX923, TPaddingMode::ISO10126})
    for (int64_t n : {1, 15, 16, 17, 32, 33})
      EXPECT_EQ((n / 16 + 1) * 16, EcbWith(mode, TqevBuffer(n)).Size()) << n;
  // None accepts only whole blocks, so 33 bytes raise the missing padding error.
  EXPECT_EQ(32, EcbWith(TPaddingMode::None, TqevBuffer(int64_t{32})).Size());
  EXPECT_EQ("Padding mode is missing", MessageOf<EqevCryptographicException>(
                                           [] { EcbWith(TPaddingMode::None, TqevBuffer(int64_t{33})); }));
}

TEST(CipherBase, RoundTripOfEachPadding) {
  for (TPaddingMode mode :
       {TPaddingMode::PKCS7, TPaddingMode::ANSIX923, TPaddingMode::ISO10126, TPaddingMode::Zeros}) {
    for (int64_t n : {1, 15, 16, 31}) {
      // The cipher stays in its default CBC mode.
      TXorCipher cipher;
      cipher.SetPaddingMode(mode);
      // XORing zero bytes with 0x5A gives n bytes of 0x5A, none of them zero, so Zeros padding
      // cannot strip plain bytes on the way back.
      TqevBuffer plain = TqevBuffer(n) ^ TqevBuffer(std::vector<uint8_t>(static_cast<size_t>(n), 0x5A));
      EXPECT_EQ(plain, cipher.Decrypt(cipher.Encrypt(plain))) << n;
    }
  }
  // Zeros removes only trailing zeros: an inner zero survives.
  TXorCipher zeros;
  zeros.SetPaddingMode(TPaddingMode::Zeros);
  EXPECT_EQ("410042", zeros.Decrypt(zeros.Encrypt(H("410042"))).ToHexString());
}

TEST(CipherBase, StripPaddingReadsOnlyTheLastByte) {
  TXorCipher cipher;
  cipher.SetCipherMode(TCipherMode::ECB);
  cipher.SetPaddingMode(TPaddingMode::None);
  // With None and a zero key, ECB encryption returns the blocks unchanged, which lets the test
  // choose the ciphertext's last byte directly.
  const TqevBuffer lastZero = cipher.Encrypt(H("0102030405060708090A0B0C0D0E0F00"));
  const TqevBuffer lastSeventeen = cipher.Encrypt(H("0102030405060708090A0B0C0D0E0F11"));
  const TqevBuffer allPadding = cipher.Encrypt(H("10101010101010101010101010101010"));
  cipher.SetPaddingMode(TPaddingMode::PKCS7);
  // Under PKCS7 a last byte of 0 removes nothing and 16 removes the whole block. A last byte of
  // 17, more than one block, is rejected, and so is a 17-byte input that is not a whole number of
  // blocks.
  EXPECT_EQ(16, cipher.Decrypt(lastZero).Size());
  EXPECT_EQ(0, cipher.Decrypt(allPadding).Size());
  EXPECT_EQ("Illegal cipher text.",
            MessageOf<EqevCryptographicException>([&] { cipher.Decrypt(lastSeventeen); }));
  EXPECT_EQ("Illegal cipher text.",
            MessageOf<EqevCryptographicException>([&] { cipher.Decrypt(TqevBuffer(int64_t{17})); }));
  // Empty input gives empty output in both directions.
  EXPECT_EQ(0, cipher.Decrypt(TqevBuffer()).Size());
  EXPECT_EQ(0, cipher.Encrypt(TqevBuffer()).Size());
}

TEST(CipherBase, CbcCreatesOneIVAndChainsFromItOnEveryCall) {
  TXorCipher cipher;
  const TqevBuffer plain = H("000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F");
  // The first Encrypt makes a random 16-byte IV and keeps it. The second call starts from that
  // same IV, not from the last ciphertext, so equal plaintexts give equal ciphertexts.
  const TqevBuffer first = cipher.Encrypt(plain);
  const TqevBuffer iv = cipher.IV();
  EXPECT_EQ(16, iv.Size());
  EXPECT_EQ(first, cipher.Encrypt(plain));
  // With a zero key the first block is plain XOR IV, the second the next plain XOR the first.
  EXPECT_EQ(plain.Left(16) ^ iv, first.Left(16));
  EXPECT_EQ(plain.Mid(16, 16) ^ first.Left(16), first.Mid(16, 16));
  EXPECT_EQ(plain, cipher.Decrypt(first));
}

TEST(CipherBase, SetterErrors) {
  TXorCipher cipher;
  // Sizes given in bits are reported in bits, and key or IV buffers are reported in bytes, so a
  // 10-byte key reads "Illegal key size: 10.".
  const struct {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { cipher.SetBlockSize(64); }, "Illegal block size: 64."},
      {[&] { cipher.SetKeySize(192); }, "Illegal key size: 192."},
      {[&] { cipher.SetKey(TqevBuffer(int64_t{10})); }, "Illegal key size: 10."},
      {[&] { cipher.SetIV(TqevBuffer(int64_t{8})); }, "Illegal IV size: 8."},
  };
  for (const auto& c : cases) EXPECT_EQ(c.message, MessageOf<EqevCryptographicException>(c.call));
  // The value 2 is outside TCipherMode, so the setter rejects it with the parameter name "value".
  EXPECT_EQ("Invalid enum argument: value", MessageOf<EQEVInvalidEnumArgumentException>(
                                                [&] { cipher.SetCipherMode(static_cast<TCipherMode>(2)); }));
  cipher.SetCipherMode(TCipherMode::ECB);
  EXPECT_EQ(TCipherMode::ECB, cipher.CipherMode());
  EXPECT_EQ("Specified argument was out of the range of valid values: count",
            MessageOf<platform::rtl::EArgumentOutOfRangeException>([&] { cipher.Encrypt("", -1); }));
  // A missing address with a count is an error, not a read through null.
  EXPECT_EQ("Specified argument cannot be nil: buffer", MessageOf<EQEVArgumentNullException>([&] {
              cipher.Decrypt(static_cast<const void*>(nullptr), 16);
            }));
}

TEST(CipherBase, WhichBytesTheTextOverloadsEncrypt) {
  TXorCipher cipher;
  cipher.SetCipherMode(TCipherMode::ECB);
  cipher.SetPaddingMode(TPaddingMode::Zeros);
  // string_view and u16string_view text both encrypt as UTF-16 little-endian bytes, and
  // RawByteString as one byte per character. The span overload takes only the byte at index 1 when
  // the count is 1.
  EXPECT_EQ("61006200630000000000000000000000", cipher.Encrypt(std::string_view("abc")).ToHexString());
  EXPECT_EQ("61006200630000000000000000000000", cipher.Encrypt(std::u16string_view(u"abc")).ToHexString());
  EXPECT_EQ("61626300000000000000000000000000", cipher.Encrypt(RawByteString("abc")).ToHexString());
  const std::vector<uint8_t> data = {9, 0x61, 9};
  EXPECT_EQ("61000000000000000000000000000000",
            cipher.Encrypt(std::span<const uint8_t>(data), 1, 1).ToHexString());
}

TEST(RandomNumberGenerator, FillsTheWholeArray) {
  const auto random = CreateRandomNumberGenerator();
  std::vector<uint8_t> data(4096);
  // None of the 4096 bytes may be zero, which also shows that the whole array was written.
  random->GetNonZeroBytes(data);
  EXPECT_EQ(data.end(), std::find(data.begin(), data.end(), 0));
  std::vector<uint8_t> other(4096);
  random->GetBytes(other);
  EXPECT_NE(data, other);
}
