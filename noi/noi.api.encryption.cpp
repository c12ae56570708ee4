/*
 * Implements the interface's encodings on top of the program's Base64, hash, CRC and AES helpers.
 * The hashes and the CRC work on the ANSI bytes that AnsiBytes makes from the UTF-8 text. Base64
 * encoding takes the UTF-8 bytes unconverted.
 */
#include "noi.api.encryption.h"

#include <cstdint>
#include <vector>

#include "platform.text.codepage.h"
#include "platform.text.unicode.h"
#include "qev.core.zip.h"
#include "qev.encryption.aes.h"
#include "qev.encryption.crc.h"
#include "qev.encryption.h"
#include "qev.encryption.sha.h"
#include "qev.encryption.sha3.h"

namespace {

RawByteString AnsiBytes(std::string_view AValue) {
  return RawByteString(platform::text::Utf8ToAnsi(AValue));
}

}  // namespace

std::string TNOIEncryption::Base64Encode(std::string_view AValue) {
  return TqevBase64::Encode(std::vector<uint8_t>(AValue.begin(), AValue.end()), false);
}

std::string TNOIEncryption::Base64Decode(std::string_view AValue) {
  const std::vector<uint8_t> bytes = TqevBase64::Decode(AValue);
  // Malformed sequences become U+FFFD, so the result is always valid UTF-8.
  std::string text(bytes.begin(), bytes.end());
  platform::text::RepairUtf8(text);
  return text;
}

std::string TNOIEncryption::SHA512Hash(std::string_view AValue) {
  return CreateSHA512()->ComputeHash(AnsiBytes(AValue)).ToHexString();
}

std::string TNOIEncryption::SHA3_512Hash(std::string_view AValue) {
  return CreateSHA3_512()->ComputeHash(AnsiBytes(AValue)).ToHexString();
}

std::string TNOIEncryption::CRC32Hash(std::string_view AValue) {
  // The CRC is read from the object after ComputeHash has run; the hash call's own result is not
  // used.
  auto crc = CreateCRC32();
  crc->ComputeHash(AnsiBytes(AValue));
  return std::to_string(crc->CrcValue());
}

std::string TNOIEncryption::DecryptAES128ECB(std::string_view ABase64Text, std::string_view APass) {
  auto aes = CreateAES128();
  aes->SetCipherMode(TCipherMode::ECB);
  aes->SetPaddingMode(TPaddingMode::PKCS7);
  // The key bytes are APass as given, without the ANSI conversion the hashes use. Cipher mode and
  // padding are set before the key and before the decryption.
  aes->SetKey(TqevBuffer(RawByteString(std::string(APass))));
  TqevBuffer plain = aes->Decrypt(TqevBuffer(TqevBase64::Decode(ABase64Text)));
  return plain.ToString();
}
