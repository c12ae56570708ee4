/*
 * Computes SHA-512 digests. HashStart loads the initial hash, HashAdd compresses 128-byte blocks
 * and keeps any partial block in the context, and HashFinish pads, stores the bit length and
 * writes out the state big-endian. The context's length counts only bits already compressed until
 * HashFinish adds the bytes still waiting. On x86-64 the same round code is built twice, and the
 * BMI2 build is chosen at run time when the CPU supports it.
 */
#include "qev.encryption.sha.h"

#include <bit>
#include <cstring>

namespace {

constexpr std::array<uint64_t, 8> InitialHash = {
    0x6A09E667F3BCC908ULL, 0xBB67AE8584CAA73BULL, 0x3C6EF372FE94F82BULL, 0xA54FF53A5F1D36F1ULL,
    0x510E527FADE682D1ULL, 0x9B05688C2B3E6C1FULL, 0x1F83D9ABFB41BD6BULL, 0x5BE0CD19137E2179ULL,
};

constexpr uint64_t RoundConstants[80] = {
    0x428A2F98D728AE22ULL, 0x7137449123EF65CDULL, 0xB5C0FBCFEC4D3B2FULL, 0xE9B5DBA58189DBBCULL,
    0x3956C25BF348B538ULL, 0x59F111F1B605D019ULL, 0x923F82A4AF194F9BULL, 0xAB1C5ED5DA6D8118ULL,
    0xD807AA98A3030242ULL, 0x12835B0145706FBEULL, 0x243185BE4EE4B28CULL, 0x550C7DC3D5FFB4E2ULL,
    0x72BE5D74F27B896FULL, 0x80DEB1FE3B1696B1ULL, 0x9BDC06A725C71235ULL, 0xC19BF174CF692694ULL,
    0xE49B69C19EF14AD2ULL, 0xEFBE4786384F25E3ULL, 0x0FC19DC68B8CD5B5ULL, 0x240CA1CC77AC9C65ULL,
    0x2DE92C6F592B0275ULL, 0x4A7484AA6EA6E483ULL, 0x5CB0A9DCBD41FBD4ULL, 0x76F988DA831153B5ULL,
    0x983E5152EE66DFABULL, 0xA831C66D2DB43210ULL, 0xB00327C898FB213FULL, 0xBF597FC7BEEF0EE4ULL,
    0xC6E00BF33DA88FC2ULL, 0xD5A79147930AA725ULL, 0x06CA6351E003826FULL, 0x142929670A0E6E70ULL,
    0x27B70A8546D22FFCULL, 0x2E1B21385C26C926ULL, 0x4D2C6DFC5AC42AEDULL, 0x53380D139D95B3DFULL,
    0x650A73548BAF63DEULL, 0x766A0ABB3C77B2A8ULL, 0x81C2C92E47EDAEE6ULL, 0x92722C851482353BULL,
    0xA2BFE8A14CF10364ULL, 0xA81A664BBC423001ULL, 0xC24B8B70D0F89791ULL, 0xC76C51A30654BE30ULL,
    0xD192E819D6EF5218ULL, 0xD69906245565A910ULL, 0xF40E35855771202AULL, 0x106AA07032BBD1B8ULL,
    0x19A4C116B8D2D0C8ULL, 0x1E376C085141AB53ULL, 0x2748774CDF8EEB99ULL, 0x34B0BCB5E19B48A8ULL,
    0x391C0CB3C5C95A63ULL, 0x4ED8AA4AE3418ACBULL, 0x5B9CCA4F7763E373ULL, 0x682E6FF3D6B2B8A3ULL,
    0x748F82EE5DEFB2FCULL, 0x78A5636F43172F60ULL, 0x84C87814A1F0AB72ULL, 0x8CC702081A6439ECULL,
    0x90BEFFFA23631E28ULL, 0xA4506CEBDE82BDE9ULL, 0xBEF9A3F7B2C67915ULL, 0xC67178F2E372532BULL,
    0xCA273ECEEA26619CULL, 0xD186B8C721C0C207ULL, 0xEADA7DD6CDE0EB1EULL, 0xF57D4F7FEE6ED178ULL,
    0x06F067AA72176FBAULL, 0x0A637DC5A2C898A6ULL, 0x113F9804BEF90DAEULL, 0x1B710B35131C471BULL,
    0x28DB77F523047D84ULL, 0x32CAAB7B40C72493ULL, 0x3C9EBE0A15C9BEBCULL, 0x431D67C49C100D4CULL,
    0x4CC5D4BECB3E42B6ULL, 0x597F299CFC657E2AULL, 0x5FCB6FAB3AD6FAECULL, 0x6C44198C4A475817ULL,
};

// Message words and the length field are big-endian, so bytes are swapped on little-endian hosts.
uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
}

void StoreBigEndian64(uint8_t* p, uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

// Round functions on a and e, built from three rotations each; Gamma0 and Gamma1 below expand the
// schedule using two rotations and a shift.
constexpr uint64_t Sigma0(uint64_t x) {
  return std::rotr(x, 28) ^ std::rotr(x, 34) ^ std::rotr(x, 39);
}
constexpr uint64_t Sigma1(uint64_t x) {
  return std::rotr(x, 14) ^ std::rotr(x, 18) ^ std::rotr(x, 41);
}
constexpr uint64_t Gamma0(uint64_t x) {
  return std::rotr(x, 1) ^ std::rotr(x, 8) ^ (x >> 7);
}
constexpr uint64_t Gamma1(uint64_t x) {
  return std::rotr(x, 19) ^ std::rotr(x, 61) ^ (x >> 6);
}

// One round on the eight working words, named by position so that eight rounds in a row
// need no moves: each round's roles shift by one name.
#define SHA512_ROUND(a, b, c, d, e, f, g, h, i)                                                       \
  {                                                                                                   \
    if ((i) >= 16) W[(i)&15] += Gamma1(W[((i)-2) & 15]) + W[((i)-7) & 15] + Gamma0(W[((i)-15) & 15]); \
    const uint64_t t1 = h + Sigma1(e) + (((f ^ g) & e) ^ g) + RoundConstants[i] + W[(i)&15];          \
    d += t1;                                                                                          \
    h = t1 + Sigma0(a) + (((a | b) & c) | (a & b));                                                   \
  }

// The rounds of one block, built twice below: as they stand and with BMI2's non-destructive rotate.
[[gnu::always_inline]] inline void CompressRounds(std::array<uint64_t, 8>& state, const uint8_t* block) {
  // Only 16 schedule words are kept. Word i lives at i & 15, and from round 16 on it is
  // overwritten in place, since that slot still holds word i-16 and the ring also holds words i-2,
  // i-7 and i-15.
  uint64_t W[16];
  for (int i = 0; i < 16; ++i) W[i] = LoadBigEndian64(block + 8 * i);
  uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
#pragma GCC unroll 10
  // Ten passes of eight rounds each. Every round names the working words shifted by one, so after
  // eight rounds the names line up again and no values are moved between rounds.
  for (int i = 0; i < 80; i += 8) {
    SHA512_ROUND(a, b, c, d, e, f, g, h, i);
    SHA512_ROUND(h, a, b, c, d, e, f, g, i + 1);
    SHA512_ROUND(g, h, a, b, c, d, e, f, i + 2);
    SHA512_ROUND(f, g, h, a, b, c, d, e, i + 3);
    SHA512_ROUND(e, f, g, h, a, b, c, d, i + 4);
    SHA512_ROUND(d, e, f, g, h, a, b, c, i + 5);
    SHA512_ROUND(c, d, e, f, g, h, a, b, i + 6);
    SHA512_ROUND(b, c, d, e, f, g, h, a, i + 7);
  }
  // The block's result is added into the chaining state word by word, modulo 2^64.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

#undef SHA512_ROUND

// Chosen at run time rather than through target clones, whose resolver a ThreadSanitizer build
// cannot run.
#if defined(__x86_64__)
__attribute__((target("bmi2"))) void CompressBMI2(std::array<uint64_t, 8>& state, const uint8_t* block) {
  CompressRounds(state, block);
}

bool CpuHasBMI2() {
  // The CPU check runs once, because a function-local static is initialized on first use and C++
  // makes that initialization thread-safe.
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("bmi2") != 0;
  }();
  return has;
}
#endif

void CompressPortable(std::array<uint64_t, 8>& state, const uint8_t* block) {
  CompressRounds(state, block);
}

// Falls back to the portable build on other architectures or when BMI2 is absent; both builds run
// the same rounds.
void Compress(std::array<uint64_t, 8>& state, const uint8_t* block) {
#if defined(__x86_64__)
  if (CpuHasBMI2()) return CompressBMI2(state, block);
#endif
  CompressPortable(state, block);
}

}  // namespace

void TSHA512::HashStart() {
  fContext.state = InitialHash;
  fContext.length = 0;
  fContext.curlen = 0;
}

// Whole blocks are compressed straight from the input; the digest is the same as filling
// the block buffer byte by byte.
void TSHA512::HashAdd(const uint8_t* data, int64_t count) {
  while (count > 0) {
    // Taken only when nothing is waiting, so bytes already buffered are never overtaken by later
    // input.
    if (fContext.curlen == 0 && count >= 128) {
      Compress(fContext.state, data);
      fContext.length += 1024;
      data += 128;
      count -= 128;
      continue;
    }
    // Otherwise the buffer is filled up to 128 bytes; with 100 waiting and 50 given, 28 are
    // copied, the block is compressed, and 22 remain for the next pass.
    const int64_t n = std::min<int64_t>(count, 128 - fContext.curlen);
    std::memcpy(fContext.buf.data() + fContext.curlen, data, static_cast<size_t>(n));
    fContext.curlen += n;
    data += n;
    count -= n;
    if (fContext.curlen == 128) {
      Compress(fContext.state, fContext.buf.data());
      fContext.length += 1024;
      fContext.curlen = 0;
    }
  }
}

TqevBuffer TSHA512::HashFinish() {
  // Adds the waiting bytes to the bit count, so 5 compressed blocks plus 3 waiting bytes give
  // 5*1024 + 24 = 5144.
  fContext.length += fContext.curlen * 8;
  fContext.buf[fContext.curlen++] = 0x80;
  // The last 16 bytes of the final block hold the length, so if the 0x80 pushes curlen past 112, a
  // zero-filled extra block is compressed first; 115 waiting bytes, for example, make curlen 116.
  if (fContext.curlen > 112) {
    std::memset(fContext.buf.data() + fContext.curlen, 0, static_cast<size_t>(128 - fContext.curlen));
    Compress(fContext.state, fContext.buf.data());
    fContext.curlen = 0;
  }
  // Bytes 112 to 119 stay zero as the high half of the 128-bit length field; only the low 64 bits
  // are stored at 120.
  std::memset(fContext.buf.data() + fContext.curlen, 0, static_cast<size_t>(120 - fContext.curlen));
  StoreBigEndian64(fContext.buf.data() + 120, static_cast<uint64_t>(fContext.length));
  Compress(fContext.state, fContext.buf.data());
  TqevBuffer digest(int64_t{64});
  for (int i = 0; i < 8; ++i) StoreBigEndian64(digest.Memory() + 8 * i, fContext.state[i]);
  return digest;
}

std::shared_ptr<ISHA512> CreateSHA512() {
  return std::make_shared<TSHA512>();
}
