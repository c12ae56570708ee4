/*
 * Declares the MD5 hash class and its context: four state words, a 64-bit bit count split into two
 * words, and a 64-byte block buffer, with the 16-byte digest kept alongside.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "qev.encryption.base.h"

using TMD5State = std::array<uint32_t, 4>;
using TMD5Count = std::array<uint32_t, 2>;  // message length in bits, low word first
using TMD5Buffer = std::array<uint8_t, 64>;
using TMD5Digest = std::array<uint8_t, 16>;

struct TMD5Context {
  TMD5State State{};
  TMD5Count Count{};
  TMD5Buffer Buffer{};
};

class IMD5 : public virtual IHashAlgorithm {};

class TMD5 : public THashAlgorithmBase, public IMD5 {
public:
  int HashSize() const override { return 128; }

protected:
  void HashStart() override;
  void HashAdd(const uint8_t* data, int64_t count) override;
  TqevBuffer HashFinish() override;

private:
  TMD5Context fContext;
  TMD5Digest fDigest{};
};

std::shared_ptr<IMD5> CreateMD5();
