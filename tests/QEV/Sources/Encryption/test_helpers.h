/*
 * Shared helpers for the encryption tests. Pattern makes reproducible pseudo-random bytes from a
 * seed, Hex formats bytes the way TqevBuffer does, and OpenSSLDigest computes a reference digest
 * through EVP_Digest.
 */
#pragma once

#include <openssl/evp.h>

#include <string>
#include <vector>

#include "qev.encryption.h"
#include "test_exceptions.h"

namespace testing_helpers {

using tly_test::MessageOf;

inline std::vector<uint8_t> Pattern(size_t size, unsigned seed = 1) {
  std::vector<uint8_t> data(size);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return data;
}

inline std::string Hex(std::span<const uint8_t> bytes) {
  return TqevBuffer::ConvertToHexString(bytes.data(), static_cast<int64_t>(bytes.size()));
}

inline std::string OpenSSLDigest(const EVP_MD* md, std::span<const uint8_t> data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The length written back is the digest size of md, so the hex has that algorithm's own length.
  EVP_Digest(data.data(), data.size(), digest, &length, md, nullptr);
  return Hex({digest, length});
}

}  // namespace testing_helpers
