#include "qev.encryption.crc.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> CrcTable = MakeTable();

}  // namespace

void TCRC32::HashAdd(const uint8_t* data, int64_t count) {
  uint32_t crc = fCRCValue;
  for (int64_t i = 0; i < count; ++i) crc = CrcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  fCRCValue = crc;
}

TqevBuffer TCRC32::HashFinish() {
  fCRCValue = ~fCRCValue;
  const uint8_t digest[4] = {static_cast<uint8_t>(fCRCValue >> 24), static_cast<uint8_t>(fCRCValue >> 16),
                             static_cast<uint8_t>(fCRCValue >> 8), static_cast<uint8_t>(fCRCValue)};
  return TqevBuffer(digest, 4);
}

std::shared_ptr<ICRC32> CreateCRC32() { return std::make_shared<TCRC32>(); }
