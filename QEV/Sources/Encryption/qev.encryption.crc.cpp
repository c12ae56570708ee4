#include "qev.encryption.crc.h"

#include <array>

namespace {

// Table 0 is the classic 256-entry table; tables 1..15 advance it by one more byte each, so
// sixteen bytes are folded per step ("slicing by 16") with the same result as byte by byte.
constexpr std::array<std::array<uint32_t, 256>, 16> MakeTables() {
  std::array<std::array<uint32_t, 256>, 16> tables{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][n] = c;
  }
  for (size_t t = 1; t < 16; ++t)
    for (size_t n = 0; n < 256; ++n) tables[t][n] = (tables[t - 1][n] >> 8) ^ tables[0][tables[t - 1][n] & 0xFF];
  return tables;
}

constexpr std::array<std::array<uint32_t, 256>, 16> CrcTables = MakeTables();

uint32_t LoadLittleEndian32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

void TCRC32::HashAdd(const uint8_t* data, int64_t count) {
  const auto& T = CrcTables;
  uint32_t crc = fCRCValue;
  for (; count >= 16; count -= 16, data += 16) {
    const uint32_t a = LoadLittleEndian32(data) ^ crc, b = LoadLittleEndian32(data + 4);
    const uint32_t c = LoadLittleEndian32(data + 8), d = LoadLittleEndian32(data + 12);
    crc = T[15][a & 0xFF] ^ T[14][(a >> 8) & 0xFF] ^ T[13][(a >> 16) & 0xFF] ^ T[12][a >> 24] ^
          T[11][b & 0xFF] ^ T[10][(b >> 8) & 0xFF] ^ T[9][(b >> 16) & 0xFF] ^ T[8][b >> 24] ^
          T[7][c & 0xFF] ^ T[6][(c >> 8) & 0xFF] ^ T[5][(c >> 16) & 0xFF] ^ T[4][c >> 24] ^
          T[3][d & 0xFF] ^ T[2][(d >> 8) & 0xFF] ^ T[1][(d >> 16) & 0xFF] ^ T[0][d >> 24];
  }
  for (int64_t i = 0; i < count; ++i) crc = T[0][(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  fCRCValue = crc;
}

TqevBuffer TCRC32::HashFinish() {
  fCRCValue = ~fCRCValue;
  const uint8_t digest[4] = {static_cast<uint8_t>(fCRCValue >> 24), static_cast<uint8_t>(fCRCValue >> 16),
                             static_cast<uint8_t>(fCRCValue >> 8), static_cast<uint8_t>(fCRCValue)};
  return TqevBuffer(digest, 4);
}

std::shared_ptr<ICRC32> CreateCRC32() { return std::make_shared<TCRC32>(); }
