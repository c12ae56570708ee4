/*
 * Computes TCRC32's least-significant-bit-first CRC in three tiers. The first is a carry-less
 * multiply fold on x86-64 CPUs that support it, the second a table path taking sixteen bytes a
 * step, and the third a byte-at-a-time tail. HashStart sets the register to all ones, HashAdd
 * carries it across calls in fCRCValue, and HashFinish inverts it and writes it most significant
 * byte first. The tables are built at compile time.
 */
#include "qev.encryption.crc.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Table 0 is the classic 256-entry table; tables 1..15 advance it by one more byte each, so
// sixteen bytes are folded per step ("slicing by 16") with the same result as byte by byte.
constexpr std::array<std::array<uint32_t, 256>, 16> MakeTables() {
  std::array<std::array<uint32_t, 256>, 16> tables{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Eight right-shift steps per byte, reducing by the polynomial whenever a set low bit falls
    // off, so bits are taken least significant first.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][n] = c;
  }
  for (size_t t = 1; t < 16; ++t)
    for (size_t n = 0; n < 256; ++n)
      tables[t][n] = (tables[t - 1][n] >> 8) ^ tables[0][tables[t - 1][n] & 0xFF];
  return tables;
}

constexpr std::array<std::array<uint32_t, 256>, 16> CrcTables = MakeTables();

// Little-endian load, matching the low-byte-first order in which the table path consumes input.
uint32_t LoadLittleEndian32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint32_t TableUpdate(uint32_t crc, const uint8_t* data, int64_t count) {
  // One byte a step: the register's low byte mixed with the input byte indexes table 0, and the
  // register shifts right by 8.
  for (int64_t i = 0; i < count; ++i) crc = CrcTables[0][(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

#if defined(__x86_64__)
// Carry-less multiplication folds 64 bytes a step (the folding method of Intel's white paper
// "Fast CRC Computation for Generic Polynomials Using PCLMULQDQ"); the last 16-byte remainder
// is then run through the table from a zero register. `count` is a multiple of 16, at least 64.
#define TLY_FOLD_TARGET __attribute__((target("pclmul,sse4.1")))

TLY_FOLD_TARGET inline __m128i load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

TLY_FOLD_TARGET inline __m128i fold(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

TLY_FOLD_TARGET uint32_t FoldUpdate(uint32_t crc, const uint8_t* data, int64_t count) {
  // The incoming CRC is XORed into the first four bytes, so the fold continues from the state of
  // earlier HashAdd calls.
  __m128i x0 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x1 = load(data + 16), x2 = load(data + 32), x3 = load(data + 48);
  data += 64;
  count -= 64;
  // by4 carries each of the four lanes forward across the 64 bytes they cover together.
  const __m128i by4 = _mm_set_epi64x(0x1C6E41596, 0x154442BD4);
  for (; count >= 64; count -= 64, data += 64) {
    x0 = _mm_xor_si128(fold(x0, by4), load(data));
    x1 = _mm_xor_si128(fold(x1, by4), load(data + 16));
    x2 = _mm_xor_si128(fold(x2, by4), load(data + 32));
    x3 = _mm_xor_si128(fold(x3, by4), load(data + 48));
  }
  // by1 carries one register forward 16 bytes. It first merges the four lanes into one, then takes
  // in any remaining 16-byte blocks.
  const __m128i by1 = _mm_set_epi64x(0x0CCAA009E, 0x1751997D0);
  __m128i x = _mm_xor_si128(fold(x0, by1), x1);
  x = _mm_xor_si128(fold(x, by1), x2);
  x = _mm_xor_si128(fold(x, by1), x3);
  for (; count >= 16; count -= 16, data += 16) x = _mm_xor_si128(fold(x, by1), load(data));
  alignas(16) uint8_t rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), x);
  return TableUpdate(0, rest, 16);
}

#undef TLY_FOLD_TARGET

// Checked once, on the first call, through a function-local static.
bool CanFold() {
  static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return supported;
}
#endif

}  // namespace

void TCRC32::HashAdd(const uint8_t* data, int64_t count) {
  const auto& T = CrcTables;
  uint32_t crc = fCRCValue;
#if defined(__x86_64__)
  // The fold runs only for 256 or more bytes and when the CPU has both instruction sets. folded is
  // count rounded down to a multiple of 16: 300 gives 288, leaving 12 bytes for the byte-at-a-time
  // tail.
  if (count >= 256 && CanFold()) {
    const int64_t folded = count & ~int64_t{15};
    crc = FoldUpdate(crc, data, folded);
    data += folded;
    count -= folded;
  }
#endif
  // Sixteen bytes per step. The register folds into the first word, and each byte looks up the
  // table that advances it by its distance from the block's end: T[15] for the first byte and T[0]
  // for the last.
  for (; count >= 16; count -= 16, data += 16) {
    const uint32_t a = LoadLittleEndian32(data) ^ crc, b = LoadLittleEndian32(data + 4);
    const uint32_t c = LoadLittleEndian32(data + 8), d = LoadLittleEndian32(data + 12);
    crc = T[15][a & 0xFF] ^ T[14][(a >> 8) & 0xFF] ^ T[13][(a >> 16) & 0xFF] ^ T[12][a >> 24] ^
          T[11][b & 0xFF] ^ T[10][(b >> 8) & 0xFF] ^ T[9][(b >> 16) & 0xFF] ^ T[8][b >> 24] ^ T[7][c & 0xFF] ^
          T[6][(c >> 8) & 0xFF] ^ T[5][(c >> 16) & 0xFF] ^ T[4][c >> 24] ^ T[3][d & 0xFF] ^
          T[2][(d >> 8) & 0xFF] ^ T[1][(d >> 16) & 0xFF] ^ T[0][d >> 24];
  }
  // Fewer than 16 bytes left go through one at a time.
  fCRCValue = TableUpdate(crc, data, count);
}

TqevBuffer TCRC32::HashFinish() {
  // Inverts fCRCValue itself so that CrcValue reports the final CRC. HashStart must run again
  // before the next digest.
  fCRCValue = ~fCRCValue;
  // Most significant byte first: a CRC of 0x1234ABCD gives the bytes 12 34 AB CD.
  const uint8_t digest[4] = {static_cast<uint8_t>(fCRCValue >> 24), static_cast<uint8_t>(fCRCValue >> 16),
                             static_cast<uint8_t>(fCRCValue >> 8), static_cast<uint8_t>(fCRCValue)};
  return TqevBuffer(digest, 4);
}

std::shared_ptr<ICRC32> CreateCRC32() {
  return std::make_shared<TCRC32>();
}
