#include "noi.api.encryption.h"

#include <cstdint>
#include <vector>

#include "platform.rtl.exceptions.h"
#include "platform.text.unicode.h"
#include "qev.core.zip.h"

std::string TNOIEncryption::Base64Encode(std::string_view AValue) {
  return TqevBase64::Encode(std::vector<uint8_t>(AValue.begin(), AValue.end()), false);
}

std::string TNOIEncryption::Base64Decode(std::string_view AValue) {
  std::vector<uint8_t> bytes = TqevBase64::Decode(AValue);
  // Malformed sequences become U+FFFD, so the result is always valid UTF-8.
  return platform::text::EncodeUtf8(platform::text::DecodeUtf8(std::string_view(
      reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

// The digests and the token cipher come with the cryptography library.
std::string TNOIEncryption::SHA512Hash(std::string_view) {
  throw platform::rtl::ENotImplemented("SHA-512 is not available in this build");
}

std::string TNOIEncryption::SHA3_512Hash(std::string_view) {
  throw platform::rtl::ENotImplemented("SHA3-512 is not available in this build");
}

std::string TNOIEncryption::CRC32Hash(std::string_view) {
  throw platform::rtl::ENotImplemented("CRC-32 is not available in this build");
}

std::string TNOIEncryption::DecryptAES128ECB(std::string_view, std::string_view) {
  throw platform::rtl::ENotImplemented("AES is not available in this build");
}
