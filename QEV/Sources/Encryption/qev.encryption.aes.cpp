/*
 * Implements the AES block cipher for the three key sizes in two ways that give the same bytes:
 * table-driven rounds, with all tables built at compile time from a computed S-box, and rounds on
 * the CPU's AES instructions. The instructions are chosen per run when the CPU reports them and
 * the global switch is on. EncryptBytes and DecryptBytes build the round-key schedule from Key()
 * into FExpandedKey, using the equivalent inverse cipher's schedule for decryption. They then hand
 * over to the base class, which pads the input and calls back into EncryptBlocks or DecryptBlocks.
 * Both block paths run ECB, or CBC when given an IV, in place over 16-byte blocks, and both read
 * the same schedule.
 */
#include "qev.encryption.aes.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Multiplies by 2 in the AES field: a left shift, and when the top bit falls out the reduction
// byte is folded back in.
constexpr uint8_t XTime(uint8_t a) {
  return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
}

// Shift-and-add multiplication: for each set bit of b the current multiple of a is XORed in, and a
// is doubled at each step, so Mul(a, 3) gives a ^ XTime(a).
constexpr uint8_t Mul(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  for (; b != 0; b >>= 1, a = XTime(a))
    if (b & 1) product ^= a;
  return product;
}

// Walks the multiplicative group with the generator 3: p runs over every non-zero element and q over
// its inverse, so the table takes 255 steps (a search for each inverse is too long for a compile-time loop).
constexpr std::array<uint8_t, 256> MakeSBox() {
  std::array<uint8_t, 256> box{};
  uint8_t p = 1, q = 1;
  do {
    // p is multiplied by 3, the generator; the loop ends when p comes back to 1 after all 255
    // non-zero elements.
    p = static_cast<uint8_t>(p ^ XTime(p));
    q = static_cast<uint8_t>(q ^ (q << 1));
    q = static_cast<uint8_t>(q ^ (q << 2));
    q = static_cast<uint8_t>(q ^ (q << 4));
    if (q & 0x80) q = static_cast<uint8_t>(q ^ 0x09);
    // The affine step: q XOR its four left rotations, with the constant added on the next line.
    const uint8_t affine =
        static_cast<uint8_t>(q ^ std::rotl(q, 1) ^ std::rotl(q, 2) ^ std::rotl(q, 3) ^ std::rotl(q, 4));
    box[p] = static_cast<uint8_t>(affine ^ 0x63);
  } while (p != 1);
  // Zero has no inverse and is never visited by the walk, so its entry is set apart; it is the
  // affine constant alone.
  box[0] = 0x63;
  return box;
}

// Every table below is derived from this one at compile time, so the file carries no literal
// tables.
constexpr std::array<uint8_t, 256> SBoxBytes = MakeSBox();

constexpr std::array<uint8_t, 256> MakeInverseSBox() {
  std::array<uint8_t, 256> box{};
  // Inverts the permutation: each x is stored at the index of its image, so
  // InverseSBoxBytes[SBoxBytes[x]] == x for all 256 values.
  for (int x = 0; x < 256; ++x) box[SBoxBytes[x]] = static_cast<uint8_t>(x);
  return box;
}

constexpr std::array<uint8_t, 256> InverseSBoxBytes = MakeInverseSBox();

// b0 is the most significant byte, which holds row 0 of a state column.
constexpr uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return uint32_t{b0} << 24 | uint32_t{b1} << 16 | uint32_t{b2} << 8 | b3;
}

// All four tables hold 32-bit entries, so the last round can shift an S-box entry left by 24
// without a cast.
struct TAESTables {
  uint32_t Forward[256];  // S[x] times the MixColumns column 02 01 01 03
  uint32_t Inverse[256];  // Si[x] times the InvMixColumns column 0E 09 0D 0B
  uint32_t SBox[256];
  uint32_t InverseSBox[256];
};

// Each Forward entry is the column 2s, s, s, 3s with 2s on top; for x = 0x52, whose S-box byte is
// 0, it is 0, and for s = 1 it would be 0x02010103. Column gets the other three rows by rotating
// it, so one table serves all four.
constexpr TAESTables MakeTables() {
  TAESTables t{};
  for (int x = 0; x < 256; ++x) {
    const uint8_t s = SBoxBytes[x], si = InverseSBoxBytes[x];
    t.Forward[x] = Word(Mul(s, 2), s, s, Mul(s, 3));
    t.Inverse[x] = Word(Mul(si, 14), Mul(si, 9), Mul(si, 13), Mul(si, 11));
    t.SBox[x] = s;
    t.InverseSBox[x] = si;
  }
  return t;
}

constexpr TAESTables Tables = MakeTables();

// Reads one state column: p[0] to p[3] become rows 0 to 3.
uint32_t LoadBigEndian32(const uint8_t* p) {
  return Word(p[0], p[1], p[2], p[3]);
}

void StoreBigEndian32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// The S-box on each of the four bytes; only the key schedule uses it.
uint32_t SubWord(uint32_t w) {
  return Word(SBoxBytes[w >> 24], SBoxBytes[(w >> 16) & 0xFF], SBoxBytes[(w >> 8) & 0xFF],
              SBoxBytes[w & 0xFF]);
}

// nk is the key length in words and the round count is nk + 6. A 16-byte key gives nk 4, 10 rounds
// and 44 words; a 32-byte key gives nk 8, 14 rounds and 60 words. The key's length comes from
// Key(), which the base class's size rules bound.
std::vector<uint32_t> ExpandKey(const TqevBuffer& key) {
  const int nk = static_cast<int>(key.Size() / 4), rounds = nk + 6;
  std::vector<uint32_t> w(static_cast<size_t>(4 * (rounds + 1)));
  for (int i = 0; i < nk; ++i) w[i] = LoadBigEndian32(key.Memory() + 4 * i);
  // The round constant starts at 1 and is doubled in the field after each use: 1, 2, 4 up to 0x80,
  // then 0x1B.
  uint8_t rcon = 1;
  for (int i = nk; i < static_cast<int>(w.size()); ++i) {
    uint32_t temp = w[i - 1];
    // At the start of each group of nk words, the previous word is rotated one byte left and
    // substituted, and the constant is XORed into its top byte.
    if (i % nk == 0) {
      temp = SubWord(std::rotl(temp, 8)) ^ uint32_t { rcon } << 24;
      rcon = XTime(rcon);
    } else if (nk > 6 && i % nk == 4) {
      temp = SubWord(temp);
    }
    // Each word is the word nk places back XOR the processed previous word.
    w[i] = w[i - nk] ^ temp;
  }
  return w;
}

// Applies InvMixColumns to a round key through the decryption table. Inverse[x] holds Si[x] times
// the column, so indexing it with S[b] cancels the inverse S-box and leaves b times the column,
// rotated into each row.
uint32_t InvMixColumn(uint32_t w) {
  const auto& T = Tables.Inverse;
  return T[SBoxBytes[w >> 24]] ^ std::rotr(T[SBoxBytes[(w >> 16) & 0xFF]], 8) ^
         std::rotr(T[SBoxBytes[(w >> 8) & 0xFF]], 16) ^ std::rotr(T[SBoxBytes[w & 0xFF]], 24);
}

// The equivalent inverse cipher's schedule: round keys last to first, InvMixColumns on the inner ones.
std::vector<uint32_t> ExpandDecryptionKey(const TqevBuffer& key) {
  const std::vector<uint32_t> w = ExpandKey(key);
  const int rounds = static_cast<int>(w.size() / 4) - 1;
  std::vector<uint32_t> d(w.size());
  for (int r = 0; r <= rounds; ++r)
    for (int c = 0; c < 4; ++c) {
      // Decryption round r takes encryption round rounds - r; with 10 rounds, decryption round 0
      // is encryption round 10.
      const uint32_t k = w[static_cast<size_t>(4 * (rounds - r) + c)];
      // The first and last keys are only added, never mixed, so they are copied as they are.
      d[static_cast<size_t>(4 * r + c)] = (r == 0 || r == rounds) ? k : InvMixColumn(k);
    }
  return d;
}

// One column of a round: the table used four times with byte rotations.
inline uint32_t Column(const uint32_t* T, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
  // a supplies row 0, b row 1, c row 2 and d row 3; rotating the entry right by 8 moves it down
  // one row, which is the product for that row.
  return T[a >> 24] ^ std::rotr(T[(b >> 16) & 0xFF], 8) ^ std::rotr(T[(c >> 8) & 0xFF], 16) ^
         std::rotr(T[d & 0xFF], 24) ^ k;
}

inline uint32_t LastColumn(const uint32_t* S, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
  // The last round has no MixColumns: the plain S-box bytes of the four rows are put back in place
  // and the key is added.
  return (S[a >> 24] << 24 | S[(b >> 16) & 0xFF] << 16 | S[(c >> 8) & 0xFF] << 8 | S[d & 0xFF]) ^ k;
}

// `Inverse` picks the inverse tables and the inverse row order (columns taken 3, 2, 1 after the first).
template <int Rounds, bool Inverse>
void RunRounds(const uint32_t* rk, const uint8_t* in, uint8_t* out) {
  // Chosen at compile time from the template argument, so each instantiation reads one pair of
  // tables.
  const uint32_t* T = Inverse ? Tables.Inverse : Tables.Forward;
  const uint32_t* S = Inverse ? Tables.InverseSBox : Tables.SBox;
  // The first round key is only added.
  uint32_t s0 = LoadBigEndian32(in) ^ rk[0], s1 = LoadBigEndian32(in + 4) ^ rk[1];
  uint32_t s2 = LoadBigEndian32(in + 8) ^ rk[2], s3 = LoadBigEndian32(in + 12) ^ rk[3];
#pragma GCC unroll 14
  // Rounds - 1 full rounds; the count is a template constant, so the loop can be unrolled.
  for (int r = 1; r < Rounds; ++r) {
    rk += 4;
    uint32_t t0, t1, t2, t3;
    if constexpr (Inverse) {
      // Inverse ShiftRows takes row 1 from the column to the left (s3 for column 0) instead of the
      // one to the right.
      t0 = Column(T, s0, s3, s2, s1, rk[0]);
      t1 = Column(T, s1, s0, s3, s2, rk[1]);
      t2 = Column(T, s2, s1, s0, s3, rk[2]);
      t3 = Column(T, s3, s2, s1, s0, rk[3]);
    } else {
      // ShiftRows: column j takes row i from column j + i, so t0 reads rows 1 to 3 from s1, s2 and
      // s3.
      t0 = Column(T, s0, s1, s2, s3, rk[0]);
      t1 = Column(T, s1, s2, s3, s0, rk[1]);
      t2 = Column(T, s2, s3, s0, s1, rk[2]);
      t3 = Column(T, s3, s0, s1, s2, rk[3]);
    }
    // All four new columns are computed from the old state before any of it is replaced.
    s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  }
  rk += 4;
  if constexpr (Inverse) {
    StoreBigEndian32(out, LastColumn(S, s0, s3, s2, s1, rk[0]));
    StoreBigEndian32(out + 4, LastColumn(S, s1, s0, s3, s2, rk[1]));
    StoreBigEndian32(out + 8, LastColumn(S, s2, s1, s0, s3, rk[2]));
    StoreBigEndian32(out + 12, LastColumn(S, s3, s2, s1, s0, rk[3]));
  } else {
    StoreBigEndian32(out, LastColumn(S, s0, s1, s2, s3, rk[0]));
    StoreBigEndian32(out + 4, LastColumn(S, s1, s2, s3, s0, rk[1]));
    StoreBigEndian32(out + 8, LastColumn(S, s2, s3, s0, s1, rk[2]));
    StoreBigEndian32(out + 12, LastColumn(S, s3, s0, s1, s2, rk[3]));
  }
}

template <bool Inverse>
void Transform(const std::vector<uint32_t>& rk, const uint8_t* in, uint8_t* out) {
  // The schedule's length gives the rounds: 44 words give 10 and 52 words give 12; any other size
  // runs 14 rounds.
  switch (rk.size() / 4 - 1) {
    case 10:
      RunRounds<10, Inverse>(rk.data(), in, out);
      break;
    case 12:
      RunRounds<12, Inverse>(rk.data(), in, out);
      break;
    default:
      RunRounds<14, Inverse>(rk.data(), in, out);
      break;
  }
}

// A run of blocks in place through the table-driven rounds, CBC when `iv` is given.
template <bool Inverse>
void TransformBlocks(const std::vector<uint32_t>& rk, uint8_t* blocks, size_t count, const uint8_t* iv) {
  uint8_t chain[16], cipher[16];
  if (iv) std::memcpy(chain, iv, 16);
  for (size_t n = 0; n < count; ++n, blocks += 16) {
    if constexpr (Inverse) {
      // Working in place overwrites the cipher block, so it is saved first to become the next
      // chain.
      if (iv) std::memcpy(cipher, blocks, 16);
      Transform<true>(rk, blocks, blocks);
      if (iv) {
        // XORs with the previous cipher block, or with the IV for the first block.
        for (int i = 0; i < 16; ++i) blocks[i] ^= chain[i];
        std::memcpy(chain, cipher, 16);
      }
    } else {
      if (iv) {
        // CBC XORs the chain in before the block is enciphered.
        for (int i = 0; i < 16; ++i) blocks[i] ^= chain[i];
      }
      Transform<false>(rk, blocks, blocks);
      // The cipher block just written chains into the next block.
      if (iv) std::memcpy(chain, blocks, 16);
    }
  }
}

// ---- the CPU's AES instructions ----
// Compiled for the instructions only in these functions; they run only where the CPU reports them.
#if defined(__x86_64__)
#define TLY_AES_NI 1
#define TLY_AES_TARGET __attribute__((target("aes")))

// Loads the schedule's round keys in the byte order of the state (each word big-endian); answers
// the number of rounds.
TLY_AES_TARGET int LoadRoundKeys(const std::vector<uint32_t>& rk, __m128i* k) {
  const int rounds = static_cast<int>(rk.size() / 4) - 1;
  uint8_t bytes[16];
  for (int r = 0; r <= rounds; ++r) {
    // Storing each word big-endian puts row 0 first, the byte order the instructions see in a
    // loaded block.
    for (int c = 0; c < 4; ++c) StoreBigEndian32(bytes + 4 * c, rk[static_cast<size_t>(4 * r + c)]);
    k[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  }
  return rounds;
}

// One block: the first key is added, then rounds - 1 full rounds, then the last round without
// MixColumns.
TLY_AES_TARGET inline __m128i EncryptNI(const __m128i* k, int rounds, __m128i b) {
  b = _mm_xor_si128(b, k[0]);
  for (int r = 1; r < rounds; ++r) b = _mm_aesenc_si128(b, k[r]);
  return _mm_aesenclast_si128(b, k[rounds]);
}

// The decryption instructions follow the equivalent inverse cipher, which is why DecryptBytes
// builds the schedule with InvMixColumns on the inner keys.
TLY_AES_TARGET inline __m128i DecryptNI(const __m128i* k, int rounds, __m128i b) {
  b = _mm_xor_si128(b, k[0]);
  for (int r = 1; r < rounds; ++r) b = _mm_aesdec_si128(b, k[r]);
  return _mm_aesdeclast_si128(b, k[rounds]);
}

TLY_AES_TARGET void EncryptBlocksNI(const std::vector<uint32_t>& rk, uint8_t* blocks, size_t count,
                                    const uint8_t* iv) {
  // Room for 15 round keys, enough for the 14 rounds of a 256-bit key.
  __m128i k[15];
  const int rounds = LoadRoundKeys(rk, k);
  // Blocks have no alignment guarantee, so every load and store below is unaligned.
  auto* p = reinterpret_cast<__m128i*>(blocks);
  if (iv) {
    // Each block waits for the one before it.
    __m128i chain = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iv));
    for (size_t n = 0; n < count; ++n) {
      chain = EncryptNI(k, rounds, _mm_xor_si128(_mm_loadu_si128(p + n), chain));
      _mm_storeu_si128(p + n, chain);
    }
    return;
  }
  size_t n = 0;
  // Without chaining the blocks are independent, so four go through each round together; the
  // remaining zero to three blocks go one at a time below.
  for (; n + 4 <= count; n += 4) {
    __m128i b0 = _mm_xor_si128(_mm_loadu_si128(p + n), k[0]),
            b1 = _mm_xor_si128(_mm_loadu_si128(p + n + 1), k[0]);
    __m128i b2 = _mm_xor_si128(_mm_loadu_si128(p + n + 2), k[0]),
            b3 = _mm_xor_si128(_mm_loadu_si128(p + n + 3), k[0]);
    for (int r = 1; r < rounds; ++r) {
      b0 = _mm_aesenc_si128(b0, k[r]);
      b1 = _mm_aesenc_si128(b1, k[r]);
      b2 = _mm_aesenc_si128(b2, k[r]);
      b3 = _mm_aesenc_si128(b3, k[r]);
    }
    _mm_storeu_si128(p + n, _mm_aesenclast_si128(b0, k[rounds]));
    _mm_storeu_si128(p + n + 1, _mm_aesenclast_si128(b1, k[rounds]));
    _mm_storeu_si128(p + n + 2, _mm_aesenclast_si128(b2, k[rounds]));
    _mm_storeu_si128(p + n + 3, _mm_aesenclast_si128(b3, k[rounds]));
  }
  for (; n < count; ++n) _mm_storeu_si128(p + n, EncryptNI(k, rounds, _mm_loadu_si128(p + n)));
}

// Decryption is independent block by block (the chain is cipher text), so four run side by side.
TLY_AES_TARGET void DecryptBlocksNI(const std::vector<uint32_t>& rk, uint8_t* blocks, size_t count,
                                    const uint8_t* iv) {
  __m128i k[15];
  const int rounds = LoadRoundKeys(rk, k);
  auto* p = reinterpret_cast<__m128i*>(blocks);
  // Without an IV the chain stays zero and is never used.
  __m128i chain = iv ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(iv)) : _mm_setzero_si128();
  size_t n = 0;
  for (; n + 4 <= count; n += 4) {
    const __m128i c0 = _mm_loadu_si128(p + n), c1 = _mm_loadu_si128(p + n + 1);
    const __m128i c2 = _mm_loadu_si128(p + n + 2), c3 = _mm_loadu_si128(p + n + 3);
    __m128i b0 = _mm_xor_si128(c0, k[0]), b1 = _mm_xor_si128(c1, k[0]);
    __m128i b2 = _mm_xor_si128(c2, k[0]), b3 = _mm_xor_si128(c3, k[0]);
    for (int r = 1; r < rounds; ++r) {
      b0 = _mm_aesdec_si128(b0, k[r]);
      b1 = _mm_aesdec_si128(b1, k[r]);
      b2 = _mm_aesdec_si128(b2, k[r]);
      b3 = _mm_aesdec_si128(b3, k[r]);
    }
    b0 = _mm_aesdeclast_si128(b0, k[rounds]);
    b1 = _mm_aesdeclast_si128(b1, k[rounds]);
    b2 = _mm_aesdeclast_si128(b2, k[rounds]);
    b3 = _mm_aesdeclast_si128(b3, k[rounds]);
    // Each block XORs the cipher text before it: b0 the carried chain, b1 c0, b2 c1, b3 c2, and c3
    // carries on to the next group or the tail.
    if (iv) {
      b0 = _mm_xor_si128(b0, chain);
      b1 = _mm_xor_si128(b1, c0);
      b2 = _mm_xor_si128(b2, c1);
      b3 = _mm_xor_si128(b3, c2);
      chain = c3;
    }
    _mm_storeu_si128(p + n, b0);
    _mm_storeu_si128(p + n + 1, b1);
    _mm_storeu_si128(p + n + 2, b2);
    _mm_storeu_si128(p + n + 3, b3);
  }
  for (; n < count; ++n) {
    const __m128i c = _mm_loadu_si128(p + n);
    __m128i b = DecryptNI(k, rounds, c);
    if (iv) {
      b = _mm_xor_si128(b, chain);
      chain = c;
    }
    _mm_storeu_si128(p + n, b);
  }
}

bool CpuHasAES() {
  // The function-local static is initialized once, even when several threads call at the same
  // time.
  static const bool has = [] {
    // Fills in the CPU data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    return __builtin_cpu_supports("aes") != 0;
  }();
  return has;
}
#endif

std::atomic<bool>& InstructionsEnabled() {
  // A function-local static, so the flag exists before its first use, even from another static
  // initializer.
  static std::atomic<bool> enabled{true};
  return enabled;
}

bool UseInstructions() {
  // Read relaxed: the flag guards no other data and only picks the path.
  return InstructionsEnabled().load(std::memory_order_relaxed) && AESInstructionsAvailable();
}

}  // namespace

bool AESInstructionsAvailable() {
#ifdef TLY_AES_NI
  // Builds without the x86-64 code always answer false, whatever the CPU.
  return CpuHasAES();
#else
  return false;
#endif
}

void SetAESInstructionsEnabled(bool AEnabled) {
  // Takes effect at the next block run; a run already under way keeps its path.
  InstructionsEnabled().store(AEnabled);
}
bool AESInstructionsEnabled() {
  // True only when the switch is on and the CPU has the instructions, so it can differ from the
  // last value set.
  return UseInstructions();
}

// The only legal block size is 128 bits and the only legal key size is the class's own, so SetKey
// rejects a key of any other length.
TAESBase::TAESBase(int keySize) : TSymmetricAlgorithmBase({128}, {keySize}) {
  SetBlockSize(128);
  SetKeySize(keySize);
}

void TAESBase::EncryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) {
  // Uses whatever schedule FExpandedKey holds; EncryptBytes builds the encryption schedule before
  // the base class calls down.
  Transform<false>(FExpandedKey, input.data(), output.data());
}

void TAESBase::DecryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) {
  // Needs the decryption schedule, which DecryptBytes builds before the base class calls down.
  Transform<true>(FExpandedKey, input.data(), output.data());
}

TqevBuffer TAESBase::EncryptBytes(const uint8_t* data, int64_t count) {
  FExpandedKey.clear();
  // Key() creates a random key when none is set, so the schedule is built from a key the caller
  // can read back afterwards.
  FExpandedKey = ExpandKey(Key());
  return TSymmetricAlgorithmBase::EncryptBytes(data, count);
}

TqevBuffer TAESBase::DecryptBytes(const uint8_t* data, int64_t count) {
  FExpandedKey.clear();
  FExpandedKey = ExpandDecryptionKey(Key());
  return TSymmetricAlgorithmBase::DecryptBytes(data, count);
}

void TAESBase::EncryptBlocks(uint8_t* blocks, size_t count, const uint8_t* iv) {
#ifdef TLY_AES_NI
  // UseInstructions is read once per run, so a run never mixes the two paths.
  if (UseInstructions()) return EncryptBlocksNI(FExpandedKey, blocks, count, iv);
#endif
  TransformBlocks<false>(FExpandedKey, blocks, count, iv);
}

void TAESBase::DecryptBlocks(uint8_t* blocks, size_t count, const uint8_t* iv) {
#ifdef TLY_AES_NI
  if (UseInstructions()) return DecryptBlocksNI(FExpandedKey, blocks, count, iv);
#endif
  TransformBlocks<true>(FExpandedKey, blocks, count, iv);
}

std::shared_ptr<IAES128> CreateAES128() {
  // Each call makes a new instance with its own key, IV and schedule.
  return std::make_shared<TAES128>();
}
std::shared_ptr<IAES192> CreateAES192() {
  return std::make_shared<TAES192>();
}
std::shared_ptr<IAES256> CreateAES256() {
  return std::make_shared<TAES256>();
}
