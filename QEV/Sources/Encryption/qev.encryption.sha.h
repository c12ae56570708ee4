/*
 * Declares the SHA-512 hash class and its context: eight 64-bit state words, the count of bits
 * already compressed, and a 128-byte buffer for the partial block.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "qev.encryption.base.h"

struct TSHA512Ctx {
  std::array<uint64_t, 8> state{};
  int64_t length = 0;  // bits of the blocks already compressed
  int64_t curlen = 0;  // bytes waiting in buf
  std::array<uint8_t, 128> buf{};
};

class ISHA512 : public virtual IHashAlgorithm {};

class TSHA512 : public THashAlgorithmBase, public ISHA512 {
public:
  int HashSize() const override { return 512; }

protected:
  void HashStart() override;
  void HashAdd(const uint8_t* data, int64_t count) override;
  TqevBuffer HashFinish() override;

private:
  TSHA512Ctx fContext;
};

std::shared_ptr<ISHA512> CreateSHA512();
