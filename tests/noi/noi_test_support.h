/*
 * Wraps OpenSSL and zlib calls into small string-in, string-out helpers that tests use as
 * independent reference results for digests, Base64, AES-128-ECB encryption and gzip compression.
 * Each helper keeps no state between calls, and every input and output is a byte string held in
 * std::string.
 */
#pragma once

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_files.h"

using tly_test::NavDir;

// OpenSSL and zlib as the independent oracles of the digests, Base64, the token cipher and gzip.

// The digest of the bytes in upper-case hexadecimal.
inline std::string OpenSSLDigest(const EVP_MD* AMd, const std::string& ABytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // EXPECT_EQ records a failure when EVP_Digest does not return 1 but does not stop the test; size
  // then stays 0 and the result is an empty string.
  EXPECT_EQ(EVP_Digest(ABytes.data(), ABytes.size(), out, &size, AMd, nullptr), 1);
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  // Each byte becomes two digits, high nibble first: byte 0x3A gives '3' then 'A', so a 32-byte
  // digest yields 64 characters.
  for (unsigned int i = 0; i < size; ++i) {
    hex += digits[out[i] >> 4];
    hex += digits[out[i] & 15];
  }
  return hex;
}

// Standard Base64 without line breaks.
inline std::string OpenSSLBase64(const std::string& ABytes) {
  // Every started 3-byte group becomes 4 characters, plus one byte for the NUL that
  // EVP_EncodeBlock writes; 4 input bytes give 4*2+1 = 9.
  std::vector<unsigned char> out(4 * ((ABytes.size() + 2) / 3) + 1);
  const int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(ABytes.data()),
                                static_cast<int>(ABytes.size()));
  // The returned count excludes the NUL, so it is not copied into the result.
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(n));
}

// AES-128-ECB with PKCS7 padding.
inline std::string OpenSSLEncryptAES128ECB(const std::string& APlain, const std::string& AKey) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // PKCS7 padding adds 1 to 16 bytes, so 32 spare bytes cover the last block; 16 plain bytes
  // encrypt to 32.
  std::vector<unsigned char> out(APlain.size() + 32);
  int n1 = 0, n2 = 0;
  // ECB takes no IV; AES-128 reads 16 key bytes from AKey.
  EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(AKey.data()),
                     nullptr);
  EVP_EncryptUpdate(ctx, out.data(), &n1, reinterpret_cast<const unsigned char*>(APlain.data()),
                    static_cast<int>(APlain.size()));
  // Final writes the padded last block right after the bytes Update already produced.
  EVP_EncryptFinal_ex(ctx, out.data() + n1, &n2);
  EVP_CIPHER_CTX_free(ctx);
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(n1 + n2));
}

// The text as one gzip member.
inline std::string ZlibGzip(const std::string& AText, int ALevel = Z_DEFAULT_COMPRESSION) {
  z_stream stream{};
  // Window bits 15 plus 16 makes zlib write a gzip header and trailer instead of the zlib wrapper;
  // 8 is the memory level.
  deflateInit2(&stream, ALevel, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // deflateBound is the worst-case output size, so a single deflate call with Z_FINISH can
  // complete.
  std::string out(deflateBound(&stream, AText.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AText.data()));
  stream.avail_in = static_cast<uInt>(AText.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  // Trims the buffer to the bytes actually written.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}
