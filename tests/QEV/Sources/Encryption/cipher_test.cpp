/*
 * Checks the AES, DES and 3DES implementations against OpenSSL and against fixed published
 * vectors. Ciphers lists each algorithm with its factory, the matching OpenSSL ECB and CBC
 * ciphers, its key length in bytes, and a function that turns our key into the key OpenSSL needs
 * for the same result. OpenSSLCipher runs one whole operation through the EVP interface and
 * returns uppercase hex, ready to compare with ToHexString. Further tests cover default sizes, key
 * errors and key changes, the stream overloads, DES parity bits, and switching between portable
 * AES rounds and the CPU's AES instructions.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <functional>
#include <sstream>

#include "qev.encryption.aes.h"
#include "qev.encryption.des.h"
#include "test_helpers.h"

using testing_helpers::Hex;
using testing_helpers::MessageOf;
using testing_helpers::Pattern;

namespace {

TqevBuffer H(std::string_view hex) {
  return TqevBuffer::FromHexString(hex);
}

// OpenSSL without padding, or with its own PKCS#7 padding.
std::string OpenSSLCipher(const EVP_CIPHER* cipher, bool encrypt, std::span<const uint8_t> key,
                          std::span<const uint8_t> iv, std::span<const uint8_t> data, bool pkcs7 = false) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // Room for the data plus 32 bytes covers the extra padding block that OpenSSL's final step may
  // add.
  std::vector<uint8_t> out(data.size() + 32);
  int n = 0, tail = 0;
  // ECB takes no IV, so an empty span is passed to OpenSSL as a null IV.
  EVP_CipherInit_ex(ctx, cipher, nullptr, key.data(), iv.empty() ? nullptr : iv.data(), encrypt ? 1 : 0);
  EVP_CIPHER_CTX_set_padding(ctx, pkcs7 ? 1 : 0);
  EVP_CipherUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size()));
  EVP_CipherFinal_ex(ctx, out.data() + n, &tail);
  EVP_CIPHER_CTX_free(ctx);
  // The buffer is cut down to what the update and final steps actually wrote.
  out.resize(static_cast<size_t>(n + tail));
  return Hex(out);
}

// ecb and cbc are OpenSSL's matching ciphers, and keyBytes is the key length our cipher is given.
struct TCipherUnderTest {
  const char* name;
  std::function<std::shared_ptr<ISymmetricAlgorithm>()> create;
  const EVP_CIPHER* ecb;
  const EVP_CIPHER* cbc;
  size_t keyBytes;
  // OpenSSL's key for ours: single DES runs as 3DES with K1 = K2 = K3, 3DES option 2 as K1 K2 K1.
  std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> oracleKey;
};

std::vector<uint8_t> Same(const std::vector<uint8_t>& k) {
  return k;
}

std::vector<TCipherUnderTest> Ciphers() {
  return {
      {"AES-128", CreateAES128, EVP_aes_128_ecb(), EVP_aes_128_cbc(), 16, Same},
      {"AES-192", CreateAES192, EVP_aes_192_ecb(), EVP_aes_192_cbc(), 24, Same},
      {"AES-256", CreateAES256, EVP_aes_256_ecb(), EVP_aes_256_cbc(), 32, Same},
      {"DES", CreateDES, EVP_des_ede3_ecb(), EVP_des_ede3_cbc(), 8,
       [](const std::vector<uint8_t>& k) {
         // Repeating the 8-byte key three times makes encrypt-decrypt-encrypt reduce to a single
         // DES pass, because the first two passes cancel.
         std::vector<uint8_t> k3 = k;
         k3.insert(k3.end(), k.begin(), k.end());
         k3.insert(k3.end(), k.begin(), k.end());
         return k3;
       }},
      {"3DES option 1", CreateTripleDES, EVP_des_ede3_ecb(), EVP_des_ede3_cbc(), 24, Same},
      {"3DES option 2", CreateTripleDES, EVP_des_ede3_ecb(), EVP_des_ede3_cbc(), 16,
       [](const std::vector<uint8_t>& k) {
         // Appending the first 8 bytes turns the 16-byte K1 K2 into the 24-byte K1 K2 K1.
         std::vector<uint8_t> k3 = k;
         k3.insert(k3.end(), k.begin(), k.begin() + 8);
         return k3;
       }},
  };
}

}  // namespace

TEST(Cipher, MatchesOpenSSLInEcbAndCbcWithoutPadding) {
  for (const auto& c : Ciphers()) {
    for (unsigned seed = 0; seed < 4; ++seed) {
      const auto cipher = c.create();
      // BlockSize is in bits, so B is 16 bytes for AES and 8 for DES.
      const size_t B = static_cast<size_t>(cipher->BlockSize() / 8);
      const std::vector<uint8_t> key = Pattern(c.keyBytes, seed + 100), iv = Pattern(B, seed + 200);
      cipher->SetKey(TqevBuffer(std::span<const uint8_t>(key)));
      cipher->SetIV(TqevBuffer(std::span<const uint8_t>(iv)));
      // With no padding, whole-block plaintexts give ciphertexts of the same length, which can be
      // compared directly with OpenSSL's output.
      cipher->SetPaddingMode(TPaddingMode::None);
      for (size_t blocks : {1u, 2u, 5u, 33u}) {
        const std::vector<uint8_t> plain = Pattern(blocks * B, seed);
        for (TCipherMode mode : {TCipherMode::ECB, TCipherMode::CBC}) {
          // The IV set once serves every CBC call, since each call starts again from it.
          cipher->SetCipherMode(mode);
          const EVP_CIPHER* evp = mode == TCipherMode::ECB ? c.ecb : c.cbc;
          const std::vector<uint8_t> noIV;
          const std::span<const uint8_t> oracleIV = mode == TCipherMode::ECB ? noIV : iv;
          const std::string expected = OpenSSLCipher(evp, true, c.oracleKey(key), oracleIV, plain);
          const TqevBuffer encrypted = cipher->Encrypt(std::span<const uint8_t>(plain));
          ASSERT_EQ(expected, encrypted.ToHexString()) << c.name << " blocks " << blocks;
          ASSERT_EQ(Hex(plain), cipher->Decrypt(encrypted).ToHexString()) << c.name;
          // Decrypting the plaintext as if it were ciphertext checks decryption against OpenSSL on
          // its own, not only as the inverse of our encryption.
          ASSERT_EQ(OpenSSLCipher(evp, false, c.oracleKey(key), oracleIV, plain),
                    cipher->Decrypt(std::span<const uint8_t>(plain)).ToHexString())
              << c.name;
        }
      }
    }
  }
}

namespace {

// Switches the CPU's AES instructions for one scope.
class TAESInstructions {
public:
  // Saves the current setting before switching, and the destructor restores it, so later tests
  // start from the same state even when a failed assertion leaves the scope early.
  explicit TAESInstructions(bool AEnabled) : FSaved(AESInstructionsEnabled()) {
    SetAESInstructionsEnabled(AEnabled);
  }
  ~TAESInstructions() { SetAESInstructionsEnabled(FSaved); }
  // Copying is deleted so the saved setting is restored exactly once.
  TAESInstructions(const TAESInstructions&) = delete;
  TAESInstructions& operator=(const TAESInstructions&) = delete;

private:
  bool FSaved;
};

}  // namespace

// The portable rounds and, where the CPU has them, the AES instructions: both against OpenSSL, with
// runs of blocks around the four the instructions take at once and partial last blocks.
TEST(Cipher, AesOfBothImplementationsMatchesOpenSSLWithPadding) {
  // The portable rounds always run, and the instruction path is added only when the CPU reports
  // it.
  std::vector<bool> implementations{false};
  if (AESInstructionsAvailable()) implementations.push_back(true);
  for (const bool instructions : implementations) {
    const TAESInstructions use(instructions);
    // Stops early if the switch did not take effect, since both passes would then test the same
    // code.
    ASSERT_EQ(instructions, AESInstructionsEnabled());
    for (const auto& c : Ciphers()) {
      if (std::string_view(c.name).substr(0, 3) != "AES") continue;
      const auto cipher = c.create();
      const std::vector<uint8_t> key = Pattern(c.keyBytes, 7), iv = Pattern(16, 8);
      cipher->SetKey(TqevBuffer(std::span<const uint8_t>(key)));
      cipher->SetIV(TqevBuffer(std::span<const uint8_t>(iv)));
      cipher->SetPaddingMode(TPaddingMode::PKCS7);
      // Sizes fall around one block and around multiples of four blocks (64 bytes), so full runs
      // of four and leftovers are both reached. PKCS7 then adds either a partial or a whole last
      // block.
      for (size_t size : {1u, 15u, 16u, 17u, 48u, 63u, 64u, 65u, 80u, 127u, 1000u, 4096u}) {
        const std::vector<uint8_t> plain = Pattern(size, unsigned(size));
        for (TCipherMode mode : {TCipherMode::ECB, TCipherMode::CBC}) {
          cipher->SetCipherMode(mode);
          const EVP_CIPHER* evp = mode == TCipherMode::ECB ? c.ecb : c.cbc;
          const std::vector<uint8_t> noIV;
          const std::span<const uint8_t> oracleIV = mode == TCipherMode::ECB ? noIV : iv;
          const TqevBuffer encrypted = cipher->Encrypt(std::span<const uint8_t>(plain));
          // The key goes to OpenSSL unchanged because every AES entry uses Same, and OpenSSL adds
          // its own PKCS#7 padding.
          ASSERT_EQ(OpenSSLCipher(evp, true, key, oracleIV, plain, true), encrypted.ToHexString())
              << c.name << " instructions " << instructions << " size " << size;
          ASSERT_EQ(Hex(plain), cipher->Decrypt(encrypted).ToHexString()) << c.name << " size " << size;
        }
      }
    }
  }
}

TEST(Cipher, StandardVectors) {
  const struct {
    std::function<std::shared_ptr<ISymmetricAlgorithm>()> create;
    TCipherMode mode;
    const char *key, *iv, *plain, *cipherText;
  } cases[] = {
      // FIPS 197 appendix C
      {CreateAES128, TCipherMode::ECB, "000102030405060708090a0b0c0d0e0f", "",
       "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {CreateAES192, TCipherMode::ECB, "000102030405060708090a0b0c0d0e0f1011121314151617", "",
       "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {CreateAES256, TCipherMode::ECB, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "",
       "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
      // SP 800-38A F.1.1, F.2.1, F.2.5
      {CreateAES128, TCipherMode::ECB, "2b7e151628aed2a6abf7158809cf4f3c", "",
       "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
       "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"},
      {CreateAES128, TCipherMode::CBC, "2b7e151628aed2a6abf7158809cf4f3c", "000102030405060708090a0b0c0d0e0f",
       "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
       "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"},
      {CreateAES256, TCipherMode::CBC, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "000102030405060708090a0b0c0d0e0f", "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
       "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"},
      // The worked DES example of FIPS 46-3 teaching material (key 133457799BBCDFF1)
      {CreateDES, TCipherMode::ECB, "133457799BBCDFF1", "", "0123456789ABCDEF", "85E813540F0AB405"},
  };
  for (const auto& c : cases) {
    const auto cipher = c.create();
    cipher->SetCipherMode(c.mode);
    cipher->SetPaddingMode(TPaddingMode::None);
    cipher->SetKey(H(c.key));
    // An empty IV text marks an ECB case, which sets no IV.
    if (*c.iv) cipher->SetIV(H(c.iv));
    // Equals with a string_view compares against hex text, so the lowercase vectors need no
    // conversion.
    EXPECT_TRUE(cipher->Encrypt(H(c.plain)).Equals(std::string_view(c.cipherText))) << c.key;
    EXPECT_TRUE(cipher->Decrypt(H(c.cipherText)).Equals(std::string_view(c.plain))) << c.key;
  }
}

TEST(Cipher, AesEcbPkcs7OverOneBlockStartsWithTheFipsBlock) {
  const auto aes = CreateAES128();
  aes->SetCipherMode(TCipherMode::ECB);
  aes->SetKey(H("000102030405060708090a0b0c0d0e0f"));
  // With the default PKCS7 padding, one full block grows to 32 bytes. In ECB the first block is
  // encrypted on its own, so it still matches the vector.
  const TqevBuffer out = aes->Encrypt(H("00112233445566778899aabbccddeeff"));
  ASSERT_EQ(32, out.Size());
  EXPECT_EQ("69C4E0D86A7B0430D8CDB78070B4C55A", out.Left(16).ToHexString());
}

TEST(Cipher, SizesOfTheFiveCiphers) {
  const struct {
    std::function<std::shared_ptr<ISymmetricAlgorithm>()> create;
    int blockSize, keySize;
    std::vector<int32_t> legalKeys;
  } cases[] = {
      {CreateAES128, 128, 128, {128}},        {CreateAES192, 128, 192, {192}},
      {CreateAES256, 128, 256, {256}},        {CreateDES, 64, 64, {64}},
      {CreateTripleDES, 64, 192, {128, 192}},
  };
  // Sizes are in bits, and the key length in bytes is KeySize / 8, as in 192 / 8 = 24 for 3DES.
  for (const auto& c : cases) {
    const auto cipher = c.create();
    EXPECT_EQ(c.blockSize, cipher->BlockSize());
    EXPECT_EQ(c.keySize, cipher->KeySize());
    EXPECT_EQ(std::vector<int32_t>{c.blockSize}, cipher->LegalBlockSizes());
    EXPECT_EQ(c.legalKeys, cipher->LegalKeySizes());
    EXPECT_EQ(TCipherMode::CBC, cipher->CipherMode());
    EXPECT_EQ(TPaddingMode::PKCS7, cipher->PaddingMode());
    EXPECT_EQ(c.keySize / 8, cipher->Key().Size());  // made on first read, then kept
    EXPECT_EQ(cipher->Key(), cipher->Key());
  }
}

TEST(Cipher, KeyErrors) {
  // Key size errors report the buffer's length in bytes, not bits.
  EXPECT_EQ("Illegal key size: 16.",
            MessageOf<EqevCryptographicException>([] { CreateAES256()->SetKey(TqevBuffer(int64_t{16})); }));
  EXPECT_EQ("Illegal key size: 8.",
            MessageOf<EqevCryptographicException>([] { CreateTripleDES()->SetKey(TqevBuffer(int64_t{8})); }));
  EXPECT_EQ("Illegal key size: 7.",
            MessageOf<EqevCryptographicException>([] { CreateDES()->SetKey(TqevBuffer(int64_t{7})); }));
  EXPECT_EQ("Illegal key size: 0.",
            MessageOf<EqevCryptographicException>([] { CreateAES128()->SetKey(TqevBuffer()); }));
  // The key setter leaves KeySize alone: a 16-byte 3DES key keeps the 192-bit size.
  const auto des3 = CreateTripleDES();
  des3->SetKey(TqevBuffer(int64_t{16}));
  EXPECT_EQ(192, des3->KeySize());
  EXPECT_EQ(16, des3->Key().Size());
}

TEST(Cipher, TripleDesTwoKeysEqualsThreeKeysK1K2K1) {
  const TqevBuffer k1 = H("0123456789ABCDEF"), k2 = H("23456789ABCDEF01");
  const auto two = CreateTripleDES(), three = CreateTripleDES();
  // A 16-byte key is taken as K1 K2 and must act as K1 K2 K1.
  two->SetKey(k1 + k2);
  three->SetKey(k1 + k2 + k1);
  for (const auto& c : {two, three}) {
    c->SetCipherMode(TCipherMode::ECB);
  }
  // With ECB and the default PKCS7 padding, 40 bytes become six 8-byte blocks, and all of them
  // must match.
  const std::vector<uint8_t> plain = Pattern(40);
  EXPECT_EQ(three->Encrypt(std::span<const uint8_t>(plain)), two->Encrypt(std::span<const uint8_t>(plain)));
}

TEST(Cipher, RandomKeyOfTripleDesIsSplitOnFirstUse) {
  const auto des3 = CreateTripleDES();
  des3->SetCipherMode(TCipherMode::ECB);
  // No key was set, so Encrypt uses a randomly made key. Copying it through Key into a second
  // cipher must reproduce the ciphertext, which shows that Key returns the exact key used.
  const TqevBuffer cipherText = des3->Encrypt(std::string_view("secret"));
  const auto again = CreateTripleDES();
  again->SetCipherMode(TCipherMode::ECB);
  again->SetKey(des3->Key());
  EXPECT_EQ(cipherText, again->Encrypt(std::string_view("secret")));
}

TEST(Cipher, KeyWrittenBetweenCallsTakesEffect) {
  const auto aes = CreateAES128();
  aes->SetCipherMode(TCipherMode::ECB);
  aes->SetKey(H("000102030405060708090a0b0c0d0e0f"));
  const TqevBuffer first = aes->Encrypt(H("00112233445566778899aabbccddeeff"));
  aes->SetKey(H("2b7e151628aed2a6abf7158809cf4f3c"));
  // A key set after encrypting must replace the one already in use.
  EXPECT_NE(first, aes->Encrypt(H("00112233445566778899aabbccddeeff")));
}

TEST(Cipher, StreamForms) {
  for (const auto& c : Ciphers()) {
    const auto cipher = c.create();
    // Each cipher keeps its random key and IV across iterations, so the stream and buffer forms
    // must encrypt alike. Length 0 checks that empty input gives empty output through the stream
    // path as well.
    for (size_t length : {0u, 1u, 16u, 1000u}) {
      const std::vector<uint8_t> plain = Pattern(length);
      std::istringstream in(std::string(plain.begin(), plain.end()));
      std::stringstream encrypted;
      cipher->Encrypt(&in, &encrypted);
      EXPECT_EQ(cipher->Encrypt(std::span<const uint8_t>(plain)).ToHexString(),
                Hex(TqevBuffer(static_cast<std::istream*>(&encrypted))));
      // Loading the result left the stream at its end, so it is rewound before decrypting.
      encrypted.seekg(0);
      std::ostringstream decrypted;
      cipher->Decrypt(&encrypted, &decrypted);
      EXPECT_EQ(std::string(plain.begin(), plain.end()), decrypted.str()) << c.name;
    }
  }
  const auto aes = CreateAES128();
  // 17 bytes are not a whole number of AES blocks, and the error must come before anything is
  // written to out.
  std::istringstream partial(std::string(17, 'x'));
  std::ostringstream out;
  EXPECT_EQ("Illegal cipher text.",
            MessageOf<EqevCryptographicException>([&] { aes->Decrypt(&partial, &out); }));
  EXPECT_EQ("", out.str());
  EXPECT_EQ("Specified argument cannot be nil: inputStream", MessageOf<EQEVArgumentNullException>([&] {
              aes->Encrypt(static_cast<std::istream*>(nullptr), &out);
            }));
  EXPECT_EQ("Specified argument cannot be nil: outputStream", MessageOf<EQEVArgumentNullException>([&] {
              aes->Decrypt(&partial, static_cast<std::ostream*>(nullptr));
            }));
}

TEST(Cipher, DesIgnoresTheParityBitsOfTheKey) {
  const auto des = CreateDES(), flipped = CreateDES();
  des->SetCipherMode(TCipherMode::ECB);
  flipped->SetCipherMode(TCipherMode::ECB);
  des->SetKey(H("133457799BBCDFF1"));
  // XORing 01 into every byte flips only the lowest bit of each, the DES parity bit, so the result
  // must not change.
  flipped->SetKey(H("133457799BBCDFF1") ^ H("0101010101010101"));
  EXPECT_EQ(des->Encrypt(H("0123456789ABCDEF")), flipped->Encrypt(H("0123456789ABCDEF")));
}
