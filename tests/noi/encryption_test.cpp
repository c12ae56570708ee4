/*
 * Checks TNOIEncryption's helpers against OpenSSL and zlib results that the test computes on its
 * own. Digests and the CRC are taken over the bytes Utf8ToAnsi produces, Base64 works on the UTF-8
 * text as given, and AES-128-ECB token decryption converts its result from ANSI back to UTF-8 and
 * rejects any key that is not 16 bytes. TNOIXML::AddNode's encoding argument runs a node's value
 * through the matching helper before storing it. Each test stands alone; the XML test only needs
 * its document owner to exist before any node is made.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "noi.api.encryption.h"
#include "noi.core.xml.h"
#include "noi_test_support.h"
#include "platform.text.codepage.h"
#include "qev.encryption.h"

// The texts cover the empty input, a plain ASCII text, mixed accented text, and a 301-byte text
// whose only non-ASCII character is at the end. The CRC is compared as decimal text, not as raw
// bytes.
TEST(NOIEncryption, DigestsTakeTheAnsiBytes) {
  const std::string texts[] = {"", "abc", "Jelszó-ő-Ű 123", std::string(300, 'x') + "ő"};
  for (const auto& text : texts) {
    const std::string ansi = platform::text::Utf8ToAnsi(text);
    EXPECT_EQ(TNOIEncryption::SHA512Hash(text), OpenSSLDigest(EVP_sha512(), ansi)) << text;
    EXPECT_EQ(TNOIEncryption::SHA3_512Hash(text), OpenSSLDigest(EVP_sha3_512(), ansi)) << text;
    EXPECT_EQ(
        TNOIEncryption::CRC32Hash(text),
        std::to_string(crc32(0, reinterpret_cast<const Bytef*>(ansi.data()), static_cast<uInt>(ansi.size()))))
        << text;
  }
  // "ő" is the single byte F5 in Windows-1250, two bytes in UTF-8.
  EXPECT_EQ(TNOIEncryption::SHA512Hash("ő"), OpenSSLDigest(EVP_sha512(), "\xF5"));
  // This negative check proves the conversion really happens: hashing the two raw UTF-8 bytes
  // gives a different digest.
  EXPECT_NE(TNOIEncryption::SHA512Hash("ő"), OpenSSLDigest(EVP_sha512(), "ő"));
  // SHA-512 yields 64 bytes, so a length of 128 means the result is hex text with two characters
  // per byte.
  EXPECT_EQ(TNOIEncryption::SHA512Hash("x").size(), 128u);
}

// The published sample's request signature: requestId, the timestamp without separators, the signing key.
TEST(NOIEncryption, SampleRequestSignature) {
  // The three parts are joined with no separator into one hash input. The expected hex is split
  // over several literals only to keep the lines short.
  EXPECT_EQ(TNOIEncryption::SHA3_512Hash("RID215118906689"
                                         "20190911111108"
                                         "ac-ac3a-7f661bff7d342N43CYX4U9FG"),
            "C5ADE8A2231C509D2887E6C2C4406CC5F72CA25B070AD3E94FADFA3F91A8A3667AF882DEDC7D67E9086E3D34A95886E9"
            "29ACD8C"
            "924CD1E8357C89BEF43BA9126");
}

TEST(NOIEncryption, Base64OfUtf8Text) {
  // Inputs of 0, 1, 2 and 3 bytes cover every Base64 padding case: two '=' signs, one, or none.
  const std::string texts[] = {"", "a", "ab", "abc", "árvíztűrő tükörfúrógép"};
  for (const auto& text : texts) {
    EXPECT_EQ(TNOIEncryption::Base64Encode(text), OpenSSLBase64(text)) << text;
    EXPECT_EQ(TNOIEncryption::Base64Decode(TNOIEncryption::Base64Encode(text)), text);
  }
  // No line breaks in long output.
  EXPECT_EQ(TNOIEncryption::Base64Encode(std::string(200, 'z')).find('\n'), std::string::npos);
  // Bytes that are not UTF-8 come back as replacement characters, not as broken text.
  EXPECT_EQ(TNOIEncryption::Base64Decode(OpenSSLBase64("a\xFF")), "a\xEF\xBF\xBD");
}

TEST(NOIEncryption, TokenDecryptionRoundTripAndKeySize) {
  const std::string key = "0123456789abcdef";
  // The tokens cover the empty text, exactly 16 characters, and the Windows-1250 byte F5, which
  // must come back as its UTF-8 form.
  const std::string tokens[] = {"", "x", "0123456789ABCDEF", "b5d-93e2-c5f14e7b9d3b2A", "token-\xF5-1250"};
  for (const auto& token : tokens) {
    std::string cipher = OpenSSLBase64(OpenSSLEncryptAES128ECB(token, key));
    // The expected value is AnsiToUtf8 of the plain token, so decryption converts its output from
    // ANSI to UTF-8.
    EXPECT_EQ(TNOIEncryption::DecryptAES128ECB(cipher, key), platform::text::AnsiToUtf8(token));
  }
  const std::string cipher = OpenSSLBase64(OpenSSLEncryptAES128ECB("token", key));
  // The bad keys are 15, 32 and 0 bytes long. A 32-byte key is refused as well, so exactly 16
  // bytes is the only accepted size.
  for (const std::string& badKey : {std::string("0123456789abcde"), std::string(32, 'k'), std::string()}) {
    // try/catch is used instead of EXPECT_THROW because the exception's message text must also be
    // checked.
    try {
      TNOIEncryption::DecryptAES128ECB(cipher, badKey);
      ADD_FAILURE() << "key of " << badKey.size() << " bytes accepted";
    } catch (const EqevCryptographicException& e) {
      EXPECT_EQ(std::string(e.what()), "Illegal key size: " + std::to_string(badKey.size()) + ".");
    }
  }
  // A cipher text that is not a whole number of blocks is an error, not garbage.
  EXPECT_THROW(TNOIEncryption::DecryptAES128ECB(OpenSSLBase64("short"), key), EqevCryptographicException);
}

TEST(NOIEncryption, AddNodeEncodesTheValue) {
  TXMLDocumentOwner owner;
  TXMLDocument* doc = TNOIXML::CreateXMLDocument(&owner);
  TXMLNode root = TNOIXML::AddNode(doc, TXMLNode(), "r", "", "", true);
  EXPECT_EQ(TNOIXML::AddNode(doc, root, "p", "jelszó", "", false, false, neSHA512).Text(),
            TNOIEncryption::SHA512Hash("jelszó"));
  EXPECT_EQ(TNOIXML::AddNode(doc, root, "s", "jelszó", "", false, false, neSHA3_512).Text(),
            TNOIEncryption::SHA3_512Hash("jelszó"));
  // Base64 is checked against OpenSSL over the UTF-8 bytes, unlike the digests, which use the ANSI
  // bytes.
  EXPECT_EQ(TNOIXML::AddNode(doc, root, "b", "jelszó", "", false, false, neBase64).Text(),
            OpenSSLBase64("jelszó"));
}
