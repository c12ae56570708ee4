/*
 * Implements a Keccak sponge for the SHA-3 family. A parameter table, chosen by algorithm, gives
 * the rate, capacity, output length and domain bits. Init loads them, and Absorb XORs rate-sized
 * blocks into the 1600-bit state and permutes it. Squeeze appends the domain bits and padding
 * once, then reads output from the state. TSHA3_Base maps the hash base's start, add and finish
 * onto Init, Update and FinalHash and then wipes the sponge with Burn.
 */
#include "qev.encryption.sha3.h"

#include <bit>
#include <cstring>

#include "platform.text.unicode.h"

namespace {

// The sponge's invariants; the hash classes cannot break them.
void SpongeAssert(bool condition, const char* message) {
  if (!condition) throw EqevCryptographicException(message);
}

struct TSpongeParams {
  int32_t Rate, Capacity, FixedOutputLength;
  uint8_t DomainBits, DomainBitCount;  // appended least significant bit first
};

// Indexed by the TSHA3_Algo value, and each rate plus capacity is 1600 bits. The first four rows
// append the bits 0 then 1; the last two append four 1 bits.
constexpr TSpongeParams SpongeParams[] = {
    {1152, 448, 224, 0b10, 2}, {1088, 512, 256, 0b10, 2},   {832, 768, 384, 0b10, 2},
    {576, 1024, 512, 0b10, 2}, {1344, 256, 256, 0b1111, 4}, {1088, 512, 512, 0b1111, 4},
};

// Round constants from the standard's linear feedback shift register.
constexpr std::array<uint64_t, 24> MakeRoundConstants() {
  std::array<uint64_t, 24> rc{};
  uint8_t lfsr = 1;
  for (int round = 0; round < 24; ++round) {
    for (int j = 0; j < 7; ++j) {
      // Each round takes seven register outputs and sets them at bit positions 2^j - 1, that is 0,
      // 1, 3, 7, 15, 31 and 63.
      if (lfsr & 1) rc[round] ^= uint64_t{1} << ((1 << j) - 1);
      lfsr = static_cast<uint8_t>((lfsr & 0x80) ? (lfsr << 1) ^ 0x71 : lfsr << 1);
    }
  }
  return rc;
}

constexpr std::array<uint64_t, 24> RoundConstants = MakeRoundConstants();

// rho offsets and pi targets, in the order the combined rho-pi step walks the lanes.
constexpr int RhoOffsets[24] = {1,  3,  6,  10, 15, 21, 28, 36, 45, 55, 2,  14,
                                27, 41, 56, 8,  25, 43, 62, 18, 39, 61, 20, 44};
constexpr int PiLanes[24] = {10, 7,  11, 17, 18, 3, 5,  16, 8,  21, 24, 4,
                             15, 23, 19, 13, 12, 2, 20, 14, 22, 9,  6,  1};

void KeccakF1600(std::array<uint64_t, 25>& A) {
  for (int round = 0; round < 24; ++round) {
    uint64_t C[5];
#pragma GCC unroll 5
    // Theta takes the parity of each column, then XORs every lane with one neighbour's parity and
    // the other neighbour's parity rotated by 1.
    for (int x = 0; x < 5; ++x) C[x] = A[x] ^ A[x + 5] ^ A[x + 10] ^ A[x + 15] ^ A[x + 20];
#pragma GCC unroll 5
    for (int x = 0; x < 5; ++x) {
      const uint64_t D = C[(x + 4) % 5] ^ std::rotl(C[(x + 1) % 5], 1);
#pragma GCC unroll 5
      for (int y = 0; y < 25; y += 5) A[y + x] ^= D;
    }
    // Rho and pi in one walk: starting from lane 1, each step rotates the held lane into its pi
    // target and picks up the lane it displaces. Lane 0 is never moved.
    uint64_t current = A[1];
#pragma GCC unroll 24
    for (int i = 0; i < 24; ++i) {
      const uint64_t next = A[PiLanes[i]];
      A[PiLanes[i]] = std::rotl(current, RhoOffsets[i]);
      current = next;
    }
#pragma GCC unroll 5
    for (int y = 0; y < 25; y += 5) {
      // Chi reads all five lanes of the row before writing, because each output uses two other
      // lanes of the row as they were.
      const uint64_t a0 = A[y], a1 = A[y + 1], a2 = A[y + 2], a3 = A[y + 3], a4 = A[y + 4];
      A[y] = a0 ^ (~a1 & a2);
      A[y + 1] = a1 ^ (~a2 & a3);
      A[y + 2] = a2 ^ (~a3 & a4);
      A[y + 3] = a3 ^ (~a4 & a0);
      A[y + 4] = a4 ^ (~a0 & a1);
    }
    // Iota changes lane 0 only.
    A[0] ^= RoundConstants[round];
  }
}

uint64_t LoadLittleEndian64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return std::endian::native == std::endian::little ? v : __builtin_bswap64(v);
}

}  // namespace

void TSpongeState::Init(TSHA3_Algo AAlgo) {
  const auto index = static_cast<size_t>(AAlgo);
  SpongeAssert(index < std::size(SpongeParams), "Invalid algorithm");
  const TSpongeParams& p = SpongeParams[index];
  SpongeAssert(p.Rate + p.Capacity == 1600, "Rate+Capacity should be 1600");
  SpongeAssert(p.Rate > 0 && p.Rate < 1600 && p.Rate % 64 == 0, "Invalid Rate");
  Rate = p.Rate;
  Capacity = p.Capacity;
  StateB.fill(0);
  DataQueue.fill(0);
  BitsInQueue = 0;
  BitsAvailableForSqueezing = 0;
  Squeezing = 0;
  FixedOutputLength = p.FixedOutputLength;
  Algo = AAlgo;
}

void TSpongeState::AbsorbBlock(const uint8_t* block) {
  // Only Rate / 64 lanes take input, so a rate of 1088 bits gives 17 lanes, or 136 bytes; the
  // capacity lanes are left alone.
  for (int i = 0; i < Rate / 64; ++i) StateB[i] ^= LoadLittleEndian64(block + 8 * i);
  KeccakF1600(StateB);
}

void TSpongeState::AbsorbQueue() {
  AbsorbBlock(DataQueue.data());
  DataQueue.fill(0);
  BitsInQueue = 0;
}

void TSpongeState::Absorb(const uint8_t* data, uint64_t databitlen) {
  // A partial byte leaves BitsInQueue off a byte boundary, and this check then rejects any later
  // call.
  SpongeAssert(BitsInQueue % 8 == 0, "Only the last call may contain a partial byte");
  SpongeAssert(Squeezing == 0, "Too late for additional input");
  const uint64_t rateBytes = static_cast<uint64_t>(Rate) / 8;
  uint64_t bytes = databitlen / 8;
  while (bytes > 0) {
    if (BitsInQueue == 0 && bytes >= rateBytes) {
      AbsorbBlock(data);
      data += rateBytes;
      bytes -= rateBytes;
      continue;
    }
    const uint64_t queued = static_cast<uint64_t>(BitsInQueue) / 8;
    const uint64_t n = std::min(bytes, rateBytes - queued);
    std::memcpy(DataQueue.data() + queued, data, n);
    BitsInQueue += static_cast<int32_t>(n * 8);
    data += n;
    bytes -= n;
    if (BitsInQueue == Rate) AbsorbQueue();
  }
  // Trailing bits keep only the low bits of the next byte; 12 bits give one whole byte plus the
  // mask 0x0F on the second.
  if (const unsigned partial = databitlen % 8; partial > 0) {
    DataQueue[static_cast<size_t>(BitsInQueue / 8)] = static_cast<uint8_t>(*data & ((1u << partial) - 1));
    BitsInQueue += static_cast<int32_t>(partial);
  }
}

void TSpongeState::AppendBit(bool bit) {
  // Sets bit number BitsInQueue, counting from the least significant bit of each byte, and absorbs
  // the queue once it reaches Rate bits.
  if (bit) DataQueue[static_cast<size_t>(BitsInQueue / 8)] |= static_cast<uint8_t>(1u << (BitsInQueue % 8));
  if (++BitsInQueue == Rate) AbsorbQueue();
}

void TSpongeState::Update(const void* msg, int64_t len) {
  Absorb(static_cast<const uint8_t*>(msg), static_cast<uint64_t>(len) * 8);
}

void TSpongeState::Squeeze(uint8_t* output, int64_t outputLength) {
  SpongeAssert(outputLength % 8 == 0, "Only multiple of 8 bits are allowed for output digest length");
  if (Squeezing == 0) {
    const TSpongeParams& p = SpongeParams[static_cast<size_t>(Algo)];
    for (int i = 0; i < p.DomainBitCount; ++i) AppendBit((p.DomainBits >> i) & 1);
    // pad10*1: the first 1 may close a block, then the last 1 ends the next one.
    AppendBit(true);
    // The queue bits after the first 1 are already zero, so jumping to the block's last bit writes
    // the zeros without touching them.
    BitsInQueue = Rate - 1;
    AppendBit(true);
    Squeezing = 1;
    BitsAvailableForSqueezing = 0;
  }
  int64_t done = 0;
  while (done < outputLength) {
    if (BitsAvailableForSqueezing == 0) {
      // The state left by the last absorb is read as it is for the first block; each further block
      // of output needs another permutation.
      if (done > 0) KeccakF1600(StateB);
      for (int i = 0; i < Rate / 64; ++i) {
        uint64_t lane = StateB[i];
        if constexpr (std::endian::native == std::endian::big) lane = __builtin_bswap64(lane);
        std::memcpy(DataQueue.data() + 8 * i, &lane, 8);
      }
      BitsAvailableForSqueezing = Rate;
    }
    // Copies whole bytes from where the last read stopped; with a rate of 576 and 512 output bits,
    // a single pass copies 64 bytes.
    const int64_t n = std::min<int64_t>(BitsAvailableForSqueezing, outputLength - done);
    std::memcpy(output + done / 8, DataQueue.data() + (Rate - BitsAvailableForSqueezing) / 8,
                static_cast<size_t>(n / 8));
    BitsAvailableForSqueezing -= static_cast<int32_t>(n);
    done += n;
  }
}

void TSpongeState::FinalHash(uint8_t* digest) {
  Squeeze(digest, FixedOutputLength);
}

// Zeroes the state, the queue and every counter, so no hash data stays in the object.
void TSpongeState::Burn() {
  StateB.fill(0);
  DataQueue.fill(0);
  Rate = Capacity = BitsInQueue = FixedOutputLength = BitsAvailableForSqueezing = Squeezing = 0;
  Algo = TSHA3_Algo::SHA3_224;
}

void TSpongeState::UpdateString(std::string_view s) {
  // Texts are hashed as their UTF-16LE bytes.
  const std::vector<uint8_t> bytes = platform::text::Utf8ToUtf16LEBytes(s);
  Update(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TSpongeState::UpdateInt64(int64_t i) {
  uint8_t bytes[8];
  // Written little-endian byte by byte, so the result does not depend on host byte order; a
  // double, below, goes in host memory order.
  for (int k = 0; k < 8; ++k) bytes[k] = static_cast<uint8_t>(static_cast<uint64_t>(i) >> (8 * k));
  Update(bytes, 8);
}

void TSpongeState::UpdateDouble(double d) {
  Update(&d, sizeof d);
}

void TSpongeState::UpdateInteger(int32_t i) {
  uint8_t bytes[4];
  for (int k = 0; k < 4; ++k) bytes[k] = static_cast<uint8_t>(static_cast<uint32_t>(i) >> (8 * k));
  Update(bytes, 4);
}

void TSHA3_Base::HashStart() {
  FSponge.Init(FSHA3Algo);
}

void TSHA3_Base::HashAdd(const uint8_t* data, int64_t count) {
  FSponge.Update(data, count);
}

TqevBuffer TSHA3_Base::HashFinish() {
  // 64 bytes hold the longest fixed output in the table, 512 bits; only the first FHashSize / 8
  // bytes are returned.
  std::array<uint8_t, 64> output{};
  FSponge.FinalHash(output.data());
  // Burn runs right after the digest is read out, so the next hash depends on HashStart calling
  // Init again.
  FSponge.Burn();
  return TqevBuffer(output.data(), FHashSize / 8);
}

std::shared_ptr<ISHA3_512> CreateSHA3_512() {
  return std::make_shared<TSHA3_512>();
}
