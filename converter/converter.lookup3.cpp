#include "converter.lookup3.h"

namespace {

constexpr uint32_t Rot(uint32_t AValue, int ABits) {
  return (AValue << ABits) | (AValue >> (32 - ABits));
}

void Mix(uint32_t& a, uint32_t& b, uint32_t& c) {
  a -= c;
  a ^= Rot(c, 4);
  c += b;
  b -= a;
  b ^= Rot(a, 6);
  a += c;
  c -= b;
  c ^= Rot(b, 8);
  b += a;
  a -= c;
  a ^= Rot(c, 16);
  c += b;
  b -= a;
  b ^= Rot(a, 19);
  a += c;
  c -= b;
  c ^= Rot(b, 4);
  b += a;
}

void Final(uint32_t& a, uint32_t& b, uint32_t& c) {
  c ^= b;
  c -= Rot(b, 14);
  a ^= c;
  a -= Rot(c, 11);
  b ^= a;
  b -= Rot(a, 25);
  c ^= b;
  c -= Rot(b, 16);
  a ^= c;
  a -= Rot(c, 4);
  b ^= a;
  b -= Rot(a, 14);
  c ^= b;
  c -= Rot(b, 24);
}

// Up to four bytes from AAt as a little-endian word; missing bytes count as zero.
uint32_t Word(const unsigned char* AAt, size_t ACount) {
  uint32_t value = 0;
  for (size_t i = 0; i < ACount && i < 4; ++i) value |= static_cast<uint32_t>(AAt[i]) << (8 * i);
  return value;
}

}  // namespace

// The byte-at-a-time form of hashlittle, which gives the same value as the word-reading forms on
// a little-endian machine without reading past the end.
uint32_t HashLittle(std::string_view ABytes, uint32_t AInitVal) {
  const auto* k = reinterpret_cast<const unsigned char*>(ABytes.data());
  size_t length = ABytes.size();
  uint32_t a = 0xdeadbeef + static_cast<uint32_t>(length) + AInitVal;
  uint32_t b = a;
  uint32_t c = a;
  while (length > 12) {
    a += Word(k, 4);
    b += Word(k + 4, 4);
    c += Word(k + 8, 4);
    Mix(a, b, c);
    length -= 12;
    k += 12;
  }
  if (length == 0) return c;
  a += Word(k, length);
  if (length > 4) b += Word(k + 4, length - 4);
  if (length > 8) c += Word(k + 8, length - 8);
  Final(a, b, c);
  return c;
}
