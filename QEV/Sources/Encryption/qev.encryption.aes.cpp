#include "qev.encryption.aes.h"

#include <array>
#include <bit>

namespace {

constexpr uint8_t XTime(uint8_t a) {
  return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
}

constexpr uint8_t Mul(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  for (; b != 0; b >>= 1, a = XTime(a))
    if (b & 1) product ^= a;
  return product;
}

constexpr std::array<uint8_t, 256> MakeSBox() {
  std::array<uint8_t, 256> box{};
  for (int x = 0; x < 256; ++x) {
    uint8_t inverse = 0;
    for (int y = 1; y < 256 && x != 0; ++y)
      if (Mul(static_cast<uint8_t>(x), static_cast<uint8_t>(y)) == 1) inverse = static_cast<uint8_t>(y);
    uint8_t s = inverse;
    for (int shift = 1; shift <= 4; ++shift) s ^= std::rotl(inverse, shift);
    box[x] = static_cast<uint8_t>(s ^ 0x63);
  }
  return box;
}

constexpr std::array<uint8_t, 256> SBoxBytes = MakeSBox();

constexpr std::array<uint8_t, 256> MakeInverseSBox() {
  std::array<uint8_t, 256> box{};
  for (int x = 0; x < 256; ++x) box[SBoxBytes[x]] = static_cast<uint8_t>(x);
  return box;
}

constexpr std::array<uint8_t, 256> InverseSBoxBytes = MakeInverseSBox();

constexpr uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return uint32_t{b0} << 24 | uint32_t{b1} << 16 | uint32_t{b2} << 8 | b3;
}

struct TAESTables {
  uint32_t Forward[256];  // S[x] times the MixColumns column 02 01 01 03
  uint32_t Inverse[256];  // Si[x] times the InvMixColumns column 0E 09 0D 0B
  uint32_t SBox[256];
  uint32_t InverseSBox[256];
};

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

uint32_t LoadBigEndian32(const uint8_t* p) {
  return Word(p[0], p[1], p[2], p[3]);
}

void StoreBigEndian32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

uint32_t SubWord(uint32_t w) {
  return Word(SBoxBytes[w >> 24], SBoxBytes[(w >> 16) & 0xFF], SBoxBytes[(w >> 8) & 0xFF],
              SBoxBytes[w & 0xFF]);
}

std::vector<uint32_t> ExpandKey(const TqevBuffer& key) {
  const int nk = static_cast<int>(key.Size() / 4), rounds = nk + 6;
  std::vector<uint32_t> w(static_cast<size_t>(4 * (rounds + 1)));
  for (int i = 0; i < nk; ++i) w[i] = LoadBigEndian32(key.Memory() + 4 * i);
  uint8_t rcon = 1;
  for (int i = nk; i < static_cast<int>(w.size()); ++i) {
    uint32_t temp = w[i - 1];
    if (i % nk == 0) {
      temp = SubWord(std::rotl(temp, 8)) ^ uint32_t { rcon } << 24;
      rcon = XTime(rcon);
    } else if (nk > 6 && i % nk == 4) {
      temp = SubWord(temp);
    }
    w[i] = w[i - nk] ^ temp;
  }
  return w;
}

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
      const uint32_t k = w[static_cast<size_t>(4 * (rounds - r) + c)];
      d[static_cast<size_t>(4 * r + c)] = (r == 0 || r == rounds) ? k : InvMixColumn(k);
    }
  return d;
}

// One column of a round: the table used four times with byte rotations.
inline uint32_t Column(const uint32_t* T, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
  return T[a >> 24] ^ std::rotr(T[(b >> 16) & 0xFF], 8) ^ std::rotr(T[(c >> 8) & 0xFF], 16) ^
         std::rotr(T[d & 0xFF], 24) ^ k;
}

inline uint32_t LastColumn(const uint32_t* S, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
  return (S[a >> 24] << 24 | S[(b >> 16) & 0xFF] << 16 | S[(c >> 8) & 0xFF] << 8 | S[d & 0xFF]) ^ k;
}

// `Inverse` picks the inverse tables and the inverse row order (columns taken 3, 2, 1 after the first).
template <int Rounds, bool Inverse>
void RunRounds(const uint32_t* rk, const uint8_t* in, uint8_t* out) {
  const uint32_t* T = Inverse ? Tables.Inverse : Tables.Forward;
  const uint32_t* S = Inverse ? Tables.InverseSBox : Tables.SBox;
  uint32_t s0 = LoadBigEndian32(in) ^ rk[0], s1 = LoadBigEndian32(in + 4) ^ rk[1];
  uint32_t s2 = LoadBigEndian32(in + 8) ^ rk[2], s3 = LoadBigEndian32(in + 12) ^ rk[3];
#pragma GCC unroll 14
  for (int r = 1; r < Rounds; ++r) {
    rk += 4;
    uint32_t t0, t1, t2, t3;
    if constexpr (Inverse) {
      t0 = Column(T, s0, s3, s2, s1, rk[0]);
      t1 = Column(T, s1, s0, s3, s2, rk[1]);
      t2 = Column(T, s2, s1, s0, s3, rk[2]);
      t3 = Column(T, s3, s2, s1, s0, rk[3]);
    } else {
      t0 = Column(T, s0, s1, s2, s3, rk[0]);
      t1 = Column(T, s1, s2, s3, s0, rk[1]);
      t2 = Column(T, s2, s3, s0, s1, rk[2]);
      t3 = Column(T, s3, s0, s1, s2, rk[3]);
    }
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

}  // namespace

TAESBase::TAESBase(int keySize) : TSymmetricAlgorithmBase({128}, {keySize}) {
  SetBlockSize(128);
  SetKeySize(keySize);
}

void TAESBase::EncryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) {
  Transform<false>(FExpandedKey, input.data(), output.data());
}

void TAESBase::DecryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) {
  Transform<true>(FExpandedKey, input.data(), output.data());
}

TqevBuffer TAESBase::EncryptBytes(const uint8_t* data, int64_t count) {
  FExpandedKey.clear();
  FExpandedKey = ExpandKey(Key());
  return TSymmetricAlgorithmBase::EncryptBytes(data, count);
}

TqevBuffer TAESBase::DecryptBytes(const uint8_t* data, int64_t count) {
  FExpandedKey.clear();
  FExpandedKey = ExpandDecryptionKey(Key());
  return TSymmetricAlgorithmBase::DecryptBytes(data, count);
}

std::shared_ptr<IAES128> CreateAES128() {
  return std::make_shared<TAES128>();
}
std::shared_ptr<IAES192> CreateAES192() {
  return std::make_shared<TAES192>();
}
std::shared_ptr<IAES256> CreateAES256() {
  return std::make_shared<TAES256>();
}
