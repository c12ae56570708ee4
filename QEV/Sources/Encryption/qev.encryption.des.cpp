/*
 * Implements DES and Triple DES over the block hooks of TSymmetricAlgorithmBase. DesBlock runs one
 * 8-byte block: it derives sixteen 48-bit subkeys from the key, then applies the initial
 * permutation, sixteen Feistel rounds and the final permutation, and it decrypts by taking the
 * subkeys in reverse. TTripleDES chains three DesBlock calls, encrypt-decrypt-encrypt, over keys
 * split from its 16- or 24-byte key and cached in fKey1, fKey2 and fKey3.
 */
#include "qev.encryption.des.h"

namespace {

// Bit positions count from 1 at the most significant bit, as the standard's tables do.
constexpr uint8_t InitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
    14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
    27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7,
};

// Built as the inverse of InitialPermutation: position InitialPermutation[i] maps back to i + 1,
// so the final step undoes the first.
constexpr std::array<uint8_t, 64> MakeFinalPermutation() {
  std::array<uint8_t, 64> inverse{};
  for (int i = 0; i < 64; ++i) inverse[InitialPermutation[i] - 1] = static_cast<uint8_t>(i + 1);
  return inverse;
}

constexpr std::array<uint8_t, 64> FinalPermutation = MakeFinalPermutation();

// 48 entries drawn from 32 positions, so some bits appear twice, widening the right half to the
// subkey's 48 bits.
constexpr uint8_t Expansion[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
    16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1,
};

constexpr uint8_t Permutation[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25,
};

// Selects 56 of the 64 key bits, which Subkeys splits into two 28-bit halves.
constexpr uint8_t PermutedChoice1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
    35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
    46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4,
};

// Selects 48 of the 56 rotated bits as each round's subkey.
constexpr uint8_t PermutedChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32,
};

// Per-round rotation of each 28-bit half. The shifts add up to 28, so after round 16 both halves
// are back where they began.
constexpr uint8_t LeftShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Eight substitution boxes of 64 four-bit entries each, indexed as row * 16 + column in Feistel.
constexpr uint8_t SBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11},
};

// Takes the bits that `table` names from the `inBits`-bit value `in` into a new value.
template <typename Table>
uint64_t Permute(uint64_t in, int inBits, const Table& table) {
  uint64_t out = 0;
  // Builds the output most significant bit first. Table {2, 1} on the 2-bit input 01 gives 10,
  // since position 2 is the low bit.
  for (const uint8_t position : table) out = out << 1 | ((in >> (inBits - position)) & 1);
  return out;
}

uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
  return v;
}

void StoreBigEndian64(uint8_t* p, uint64_t v) {
  // Writes from the last byte back, so the most significant byte lands at p[0].
  for (int i = 7; i >= 0; --i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

uint32_t Rotate28(uint32_t half, int shift) {
  // Left rotation within 28 bits; the mask drops the bits pushed above bit 27.
  return ((half << shift) | (half >> (28 - shift))) & 0x0FFFFFFF;
}

std::array<uint64_t, 16> Subkeys(const uint8_t* key) {
  const uint64_t cd = Permute(LoadBigEndian64(key), 64, PermutedChoice1);
  // c takes the upper 28 bits of the 56-bit result and d the lower 28.
  uint32_t c = static_cast<uint32_t>(cd >> 28), d = static_cast<uint32_t>(cd & 0x0FFFFFFF);
  std::array<uint64_t, 16> subkeys{};
  for (int round = 0; round < 16; ++round) {
    c = Rotate28(c, LeftShifts[round]);
    d = Rotate28(d, LeftShifts[round]);
    // Rotations accumulate, so round n uses halves rotated by the sum of the first n + 1 shifts.
    subkeys[round] = Permute(uint64_t{c} << 28 | d, 56, PermutedChoice2);
  }
  return subkeys;
}

uint32_t Feistel(uint32_t r, uint64_t subkey) {
  // The expanded half is mixed with the subkey, and each S-box then takes six of the 48 bits, the
  // first box taking the most significant six.
  const uint64_t x = Permute(r, 32, Expansion) ^ subkey;
  uint32_t s = 0;
  for (int box = 0; box < 8; ++box) {
    const auto six = static_cast<unsigned>((x >> (42 - 6 * box)) & 0x3F);
    // The outer two of the six bits pick the row and the middle four pick the column: six =
    // 0b100101 gives row 3, column 2.
    const unsigned row = (six >> 4 & 2) | (six & 1), column = (six >> 1) & 0xF;
    s = s << 4 | SBoxes[box][row * 16 + column];
  }
  return static_cast<uint32_t>(Permute(s, 32, Permutation));
}

// One DES block under an 8-byte key; the subkeys are derived for every block.
void DesBlock(const uint8_t* key, const uint8_t* in, uint8_t* out, bool decrypt) {
  const std::array<uint64_t, 16> subkeys = Subkeys(key);
  const uint64_t ip = Permute(LoadBigEndian64(in), 64, InitialPermutation);
  uint32_t l = static_cast<uint32_t>(ip >> 32), r = static_cast<uint32_t>(ip);
  for (int round = 0; round < 16; ++round) {
    // Decryption runs the same rounds with subkeys taken from 15 down to 0.
    const uint32_t next = l ^ Feistel(r, subkeys[decrypt ? 15 - round : round]);
    l = r;
    r = next;
  }
  // The halves go in swapped, r before l, which undoes the swap made by the last round.
  StoreBigEndian64(out, Permute(uint64_t{r} << 32 | l, 64, FinalPermutation));
}

}  // namespace

// Both legal lists hold only 64; PermutedChoice1 uses 56 of the key's 64 bits.
TDES::TDES() : TSymmetricAlgorithmBase({64}, {64}) {
  SetBlockSize(64);
  SetKeySize(64);
}

void TDES::EncryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) {
  // Key() is fetched for every block, and DesBlock derives the subkeys again each time.
  DesBlock(Key().Memory(), input.data(), output.data(), false);
}

void TDES::DecryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) {
  DesBlock(Key().Memory(), input.data(), output.data(), true);
}

// Keys may be 128 or 192 bits, with 192 as the default.
TTripleDES::TTripleDES() : TSymmetricAlgorithmBase({64}, {128, 192}) {
  SetBlockSize(64);
  SetKeySize(192);
}

void TTripleDES::SetKey(const TqevBuffer& value) {
  // The base call runs first, so if it throws, the cached key parts stay as they were.
  TSymmetricAlgorithmBase::SetKey(value);
  SplitKey(value);
}

// Keying option 1 (K1, K2, K3) for 24 bytes, option 2 (K1, K2, K1) for 16.
void TTripleDES::SplitKey(const TqevBuffer& key) {
  const uint8_t* bytes = key.Memory();
  std::copy(bytes, bytes + 8, fKey1.begin());
  std::copy(bytes + 8, bytes + 16, fKey2.begin());
  // Any size other than 24 takes the K1, K2, K1 form.
  if (key.Size() == 24)
    std::copy(bytes + 16, bytes + 24, fKey3.begin());
  else
    fKey3 = fKey1;
  fKeysSplit = true;
}

// Splits from Key() on first use when SetKey was never called on this class. The split then
// happens only once, because fKeysSplit stays true.
void TTripleDES::EnsureKeys() {
  if (!fKeysSplit) SplitKey(Key());
}

void TTripleDES::EncryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) {
  EnsureKeys();
  uint8_t a[8], b[8];
  // Encrypt with K1, decrypt with K2, encrypt with K3. With K1 = K2 = K3, the first two steps
  // cancel and the result equals single DES under K1.
  DesBlock(fKey1.data(), input.data(), a, false);
  DesBlock(fKey2.data(), a, b, true);
  DesBlock(fKey3.data(), b, output.data(), false);
}

void TTripleDES::DecryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) {
  EnsureKeys();
  uint8_t a[8], b[8];
  // The exact reverse: decrypt with K3, encrypt with K2, decrypt with K1.
  DesBlock(fKey3.data(), input.data(), a, true);
  DesBlock(fKey2.data(), a, b, false);
  DesBlock(fKey1.data(), b, output.data(), true);
}

std::shared_ptr<IDES> CreateDES() {
  return std::make_shared<TDES>();
}
std::shared_ptr<ITripleDES> CreateTripleDES() {
  return std::make_shared<TTripleDES>();
}
