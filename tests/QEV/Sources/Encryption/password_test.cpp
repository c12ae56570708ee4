/*
 * Tests TqevPassword, which encrypts a text under a process-wide installation key with the chosen
 * algorithm, returns the cipher text as hex and decodes it back. The key is static state set by
 * SetCipherKey. The Password fixture therefore installs a 32-byte key before each test and clears
 * it afterwards, while the PasswordKey test runs without the fixture and clears the key itself.
 * Other tests tie the output to ECB encryption under a prefix of that key. They also check hex
 * parsing, error messages, algorithm names and key sizes.
 */
#include <gtest/gtest.h>

#include "qev.encryption.aes.h"
#include "qev.encryption.password.h"
#include "test_helpers.h"

using testing_helpers::MessageOf;

namespace {

constexpr TqevAlgorithm AllAlgorithms[] = {TqevAlgorithm::agDES, TqevAlgorithm::agTripleDES,
                                           TqevAlgorithm::agAES128, TqevAlgorithm::agAES192,
                                           TqevAlgorithm::agAES256};

// Sets a test key for the life of one test and forgets it afterwards.
class Password : public testing::Test {
protected:
  void SetUp() override { TqevPassword::SetCipherKey(Key); }
  void TearDown() override { TqevPassword::SetCipherKey(TqevBuffer()); }

  // The key is 32 bytes. AES-256 uses all of them, while AES-128 and Triple DES use their first 16
  // and 24 bytes, as the tests below rebuild.
  const TqevBuffer Key =
      TqevBuffer::FromHexString("000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F");
};

}  // namespace

TEST_F(Password, RoundTripForEveryAlgorithm) {
  for (TqevAlgorithm a : AllAlgorithms)
    for (const char* text : {"a", "jelszó", "Árvíztűrő tükörfúrógép", "0123456789ABCDEF", "x y"})
      EXPECT_EQ(text, TqevPassword::DecodePassword(a, TqevPassword::EncodePassword(a, text)))
          << TqevPassword::AlgorithmStr(a);
  // A character the ANSI code page lacks comes back as its substitute.
  EXPECT_EQ("a?b",
            TqevPassword::DecodePassword(TqevAlgorithm::agAES128,
                                         TqevPassword::EncodePassword(TqevAlgorithm::agAES128, "a☃b")));
}

TEST_F(Password, LengthsOfTheHexText) {
  // Padding always adds at least one byte. 15 bytes pad to one 16-byte block, giving 32 hex
  // digits, while 16 bytes need a second block, giving 64. DES pads 7 bytes to one 8-byte block,
  // giving 16 digits.
  EXPECT_EQ(32u, TqevPassword::EncodePassword(TqevAlgorithm::agAES256, std::string(15, 'x')).size());
  EXPECT_EQ(64u, TqevPassword::EncodePassword(TqevAlgorithm::agAES256, std::string(16, 'x')).size());
  EXPECT_EQ(16u, TqevPassword::EncodePassword(TqevAlgorithm::agDES, "1234567").size());
  for (TqevAlgorithm a : AllAlgorithms) {
    // Empty text encodes to empty hex and decodes back to empty text, with no padding block.
    EXPECT_EQ("", TqevPassword::EncodePassword(a, ""));
    EXPECT_EQ("", TqevPassword::DecodePassword(a, ""));
  }
}

TEST_F(Password, IsAesEcbPkcs7UnderTheKeyPrefix) {
  const auto aes = CreateAES128();
  aes->SetCipherMode(TCipherMode::ECB);
  aes->SetKey(Key.Left(16));
  // The text is first converted to a single-byte code page, where ő is 0xF5, and then encrypted in
  // ECB mode.
  const std::string encoded = TqevPassword::EncodePassword(TqevAlgorithm::agAES128, "őz");
  EXPECT_EQ(aes->Encrypt(RawByteString("\xF5z")).ToHexString(), encoded);
}

TEST_F(Password, DecodeSkipsWhatIsNotAHexDigit) {
  const std::string encoded = TqevPassword::EncodePassword(TqevAlgorithm::agAES128, "titok");
  std::string lower, spaced;
  for (size_t i = 0; i < encoded.size(); i += 2) {
    lower += static_cast<char>(std::tolower(encoded[i]));
    lower += static_cast<char>(std::tolower(encoded[i + 1]));
    spaced += encoded.substr(i, 2) + " ";
  }
  // Lower-case digits, a leading "0x" and spaces between byte pairs all decode to the same text.
  for (const std::string& variant : {lower, "0x" + encoded, spaced})
    EXPECT_EQ("titok", TqevPassword::DecodePassword(TqevAlgorithm::agAES128, variant)) << variant;
}

TEST_F(Password, IllegalCipherTexts) {
  const std::string encoded = TqevPassword::EncodePassword(TqevAlgorithm::agAES128, "titok");
  // 31 digits leave half a byte, and "11" is one byte, less than an AES block. Both are refused
  // with the same message.
  for (const std::string& bad : {encoded.substr(0, 31), std::string("11")})
    EXPECT_EQ("Illegal cipher text.", MessageOf<EqevCryptographicException>([&] {
                TqevPassword::DecodePassword(TqevAlgorithm::agAES128, bad);
              }))
        << bad;
}

TEST_F(Password, TripleDesUsesKeyBytes0To23) {
  const auto des3 = CreateAlgorithm(TqevAlgorithm::agTripleDES);
  des3->SetCipherMode(TCipherMode::ECB);
  des3->SetKey(Key.Left(24));
  EXPECT_EQ(des3->Encrypt(RawByteString("abc")).ToHexString(),
            TqevPassword::EncodePassword(TqevAlgorithm::agTripleDES, "abc"));
}

TEST(PasswordKey, UnsetOrWrongKeyIsAnError) {
  // Without the fixture the key is cleared here, so every algorithm must refuse both to encode and
  // to decode.
  TqevPassword::SetCipherKey(TqevBuffer());
  EXPECT_FALSE(TqevPassword::HasCipherKey());
  for (TqevAlgorithm a : AllAlgorithms) {
    EXPECT_EQ("The cipher key of the installation is not set.",
              MessageOf<EqevCryptographicException>([&] { TqevPassword::EncodePassword(a, "x"); }));
    EXPECT_EQ("The cipher key of the installation is not set.",
              MessageOf<EqevCryptographicException>([&] { TqevPassword::DecodePassword(a, "00"); }));
  }
  // A 16-byte buffer is rejected by its size, and the failed call leaves the key unset.
  EXPECT_EQ("Illegal key size: 16.", MessageOf<EqevCryptographicException>(
                                         [] { TqevPassword::SetCipherKey(TqevBuffer(int64_t{16})); }));
  EXPECT_FALSE(TqevPassword::HasCipherKey());
}

TEST(PasswordNames, AlgorithmStrings) {
  std::vector<std::string> list = {"other", "lines"};
  // SetAlgorithmStrings replaces the list's contents with the names, in enum order.
  TqevPassword::SetAlgorithmStrings(list);
  EXPECT_EQ(std::vector<std::string>({"DES", "Triple DES", "AES-128", "AES-192", "AES-256"}), list);
  const struct {
    TqevAlgorithm algorithm;
    int keySize;
  } sizes[] = {{TqevAlgorithm::agDES, 64},
               {TqevAlgorithm::agTripleDES, 192},
               {TqevAlgorithm::agAES128, 128},
               {TqevAlgorithm::agAES192, 192},
               {TqevAlgorithm::agAES256, 256}};
  // KeySize is in bits; DES reports 64 and Triple DES reports 192.
  for (const auto& s : sizes) EXPECT_EQ(s.keySize, CreateAlgorithm(s.algorithm)->KeySize());
}
