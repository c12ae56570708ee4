#pragma once

#include <string>
#include <string_view>

// The encodings of the tax authority's interface. Texts in and out are UTF-8; "ANSI bytes" are
// the text's Windows-1250 bytes.
class TNOIEncryption {
public:
  TNOIEncryption() = delete;

  // The UTF-8 bytes in standard Base64 without line breaks, and back.
  static std::string Base64Encode(std::string_view AValue);
  static std::string Base64Decode(std::string_view AValue);
  // Digests of the ANSI bytes as upper-case hexadecimal (128 characters).
  static std::string SHA512Hash(std::string_view AValue);
  static std::string SHA3_512Hash(std::string_view AValue);
  // CRC-32 of the ANSI bytes as an unsigned decimal number.
  static std::string CRC32Hash(std::string_view AValue);
  // The exchange token: Base64 in, AES-128-ECB with PKCS7 padding under the UTF-8 bytes of APass
  // (16 bytes), the plain bytes read as ANSI text.
  static std::string DecryptAES128ECB(std::string_view ABase64Text, std::string_view APass);
};
