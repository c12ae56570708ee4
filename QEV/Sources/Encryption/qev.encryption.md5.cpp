/*
 * Computes MD5 digests incrementally. HashStart sets the four state words. HashAdd feeds bytes
 * through a 64-byte block buffer into Transform. HashFinish pads, appends the bit length and
 * writes the digest. The number of buffered bytes is never stored on its own; it is recovered from
 * the bit count in two 32-bit words.
 */
#include "qev.encryption.md5.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint32_t SineConstants[64] = {
    0xD76AA478u, 0xE8C7B756u, 0x242070DBu, 0xC1BDCEEEu, 0xF57C0FAFu, 0x4787C62Au, 0xA8304613u, 0xFD469501u,
    0x698098D8u, 0x8B44F7AFu, 0xFFFF5BB1u, 0x895CD7BEu, 0x6B901122u, 0xFD987193u, 0xA679438Eu, 0x49B40821u,
    0xF61E2562u, 0xC040B340u, 0x265E5A51u, 0xE9B6C7AAu, 0xD62F105Du, 0x02441453u, 0xD8A1E681u, 0xE7D3FBC8u,
    0x21E1CDE6u, 0xC33707D6u, 0xF4D50D87u, 0x455A14EDu, 0xA9E3E905u, 0xFCEFA3F8u, 0x676F02D9u, 0x8D2A4C8Au,
    0xFFFA3942u, 0x8771F681u, 0x6D9D6122u, 0xFDE5380Cu, 0xA4BEEA44u, 0x4BDECFA9u, 0xF6BB4B60u, 0xBEBFBC70u,
    0x289B7EC6u, 0xEAA127FAu, 0xD4EF3085u, 0x04881D05u, 0xD9D4D039u, 0xE6DB99E5u, 0x1FA27CF8u, 0xC4AC5665u,
    0xF4292244u, 0x432AFF97u, 0xAB9423A7u, 0xFC93A039u, 0x655B59C3u, 0x8F0CCC92u, 0xFFEFF47Du, 0x85845DD1u,
    0x6FA87E4Fu, 0xFE2CE6E0u, 0xA3014314u, 0x4E0811A1u, 0xF7537E82u, 0xBD3AF235u, 0x2AD7D2BBu, 0xEB86D391u,
};

// Rotation amounts, indexed by the group of sixteen steps (i / 16) and then by i % 4.
constexpr int Shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

uint32_t LoadLittleEndian32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return std::endian::native == std::endian::little ? v : __builtin_bswap32(v);
}

void StoreLittleEndian32(uint8_t* p, uint32_t v) {
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}

void Transform(TMD5State& state, const uint8_t* block) {
  uint32_t X[16];
  for (int i = 0; i < 16; ++i) X[i] = LoadLittleEndian32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
#pragma GCC unroll 64
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    // Each group of 16 steps has its own mixing function and its own order of message words; step
    // 17, for example, reads word (5*17+1) % 16 = 6.
    if (i < 16) {
      f = d ^ (b & (c ^ d));
      g = i;
    } else if (i < 32) {
      f = c ^ (d & (b ^ c));
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // After the add and rotate the words shift one place: a takes d, d takes c, c takes b, and b
    // takes the new word.
    const uint32_t rotated = b + std::rotl(a + f + SineConstants[i] + X[g], Shifts[i / 16][i % 4]);
    a = d;
    d = c;
    c = b;
    b = rotated;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void TMD5::HashStart() {
  fContext.State = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
  fContext.Count = {0, 0};
  fContext.Buffer.fill(0);
}

void TMD5::HashAdd(const uint8_t* data, int64_t count) {
  if (count <= 0) return;
  // The bytes waiting are the bit count divided by 8, modulo 64; after 70 bytes Count[0] is 560,
  // so 6 bytes wait.
  size_t used = (fContext.Count[0] >> 3) & 63;
  // The two words are joined into 64 bits before adding, so a carry out of the low word reaches
  // the high word.
  const uint64_t bits =
      (static_cast<uint64_t>(fContext.Count[1]) << 32 | fContext.Count[0]) + static_cast<uint64_t>(count) * 8;
  fContext.Count = {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
  auto rest = static_cast<size_t>(count);
  if (used > 0) {
    const size_t n = std::min(rest, 64 - used);
    std::memcpy(fContext.Buffer.data() + used, data, n);
    used += n;
    data += n;
    rest -= n;
    if (used < 64) return;
    Transform(fContext.State, fContext.Buffer.data());
  }
  // Whole blocks are transformed straight from the input, and a tail shorter than 64 bytes is kept
  // for the next call.
  for (; rest >= 64; rest -= 64, data += 64) Transform(fContext.State, data);
  if (rest > 0) std::memcpy(fContext.Buffer.data(), data, rest);
}

TqevBuffer TMD5::HashFinish() {
  // The length is captured before padding because the HashAdd calls below also advance Count.
  uint8_t lengthBytes[8];
  StoreLittleEndian32(lengthBytes, fContext.Count[0]);
  StoreLittleEndian32(lengthBytes + 4, fContext.Count[1]);
  const size_t used = (fContext.Count[0] >> 3) & 63;
  static constexpr uint8_t Padding[64] = {0x80};
  // Pads with 0x80 and then zeros until 56 bytes sit in the last block; with 60 bytes waiting, 120
  // - 60 = 60 padding bytes are added, and the 8 length bytes then close a second block.
  HashAdd(Padding, static_cast<int64_t>(used < 56 ? 56 - used : 120 - used));
  HashAdd(lengthBytes, 8);
  for (int i = 0; i < 4; ++i) StoreLittleEndian32(fDigest.data() + 4 * i, fContext.State[i]);
  // The context is cleared once the state has been written out, while fDigest keeps the last
  // result.
  fContext = TMD5Context{};
  return TqevBuffer(fDigest.data(), static_cast<int64_t>(fDigest.size()));
}

std::shared_ptr<IMD5> CreateMD5() {
  return std::make_shared<TMD5>();
}
