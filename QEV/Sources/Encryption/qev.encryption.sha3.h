/*
 * Declares a Keccak-f[1600] sponge that takes raw bytes or typed values through its Update methods
 * and yields a digest, and a SHA3-512 hash object for the program's hash-algorithm interface that
 * wraps such a sponge. TSHA3_Base holds one sponge per object behind the start, add and finish
 * hooks it overrides, with the digest size and algorithm fixed by its constructor. TSHA3_512 fixes
 * these to 512 and SHA3_512, and CreateSHA3_512 hands such an object out as a shared ISHA3_512.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "qev.encryption.base.h"

enum class TSHA3_Algo { SHA3_224, SHA3_256, SHA3_384, SHA3_512, SHAKE_128, SHAKE_256 };

// The Keccak-f[1600] sponge. The 25 lanes are kept as 64-bit words; their bytes in memory are
// the little-endian state of the standard on a little-endian host.
struct TSpongeState {
  std::array<uint64_t, 25> StateB{};
  std::array<uint8_t, 192> DataQueue{};
  int32_t Rate = 0;
  // By the sponge construction, Rate plus Capacity is the 1600-bit state width.
  int32_t Capacity = 0;
  int32_t BitsInQueue = 0;
  int32_t FixedOutputLength = 0;
  int32_t BitsAvailableForSqueezing = 0;
  int32_t Squeezing = 0;
  TSHA3_Algo Algo = TSHA3_Algo::SHA3_224;

  void Init(TSHA3_Algo AAlgo);
  void Update(const void* msg, int64_t len);
  // Writes FixedOutputLength bits to `digest`.
  void FinalHash(uint8_t* digest);
  void Burn();

  void UpdateString(std::string_view s);
  void UpdateInt64(int64_t i);
  void UpdateDouble(double d);
  void UpdateInteger(int32_t i);

private:
  void Absorb(const uint8_t* data, uint64_t databitlen);
  void AbsorbBlock(const uint8_t* block);
  void AbsorbQueue();
  void AppendBit(bool bit);
  void Squeeze(uint8_t* output, int64_t outputLength);
};

class ISHA3_512 : public virtual IHashAlgorithm {};

class TSHA3_Base : public THashAlgorithmBase {
public:
  int HashSize() const override { return FHashSize; }

protected:
  TSHA3_Base(int hashSize, TSHA3_Algo algo) : FHashSize(hashSize), FSHA3Algo(algo) {}
  void HashStart() override;
  void HashAdd(const uint8_t* data, int64_t count) override;
  TqevBuffer HashFinish() override;

  int32_t FHashSize;
  TSHA3_Algo FSHA3Algo;
  TSpongeState FSponge;
};

class TSHA3_512 : public TSHA3_Base, public ISHA3_512 {
public:
  TSHA3_512() : TSHA3_Base(512, TSHA3_Algo::SHA3_512) {}
};

std::shared_ptr<ISHA3_512> CreateSHA3_512();
