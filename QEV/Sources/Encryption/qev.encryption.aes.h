#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qev.encryption.base.h"

class IAES128 : public virtual ISymmetricAlgorithm {};
class IAES192 : public virtual ISymmetricAlgorithm {};
class IAES256 : public virtual ISymmetricAlgorithm {};

// What the three AES classes share: the key schedule and the table-driven rounds.
class TAESBase : public TSymmetricAlgorithmBase {
protected:
  explicit TAESBase(int keySize);

  void EncryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) override;
  void DecryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) override;
  // The round keys are made again on every call, so a key written between calls takes effect.
  TqevBuffer EncryptBytes(const uint8_t* data, int64_t count) override;
  TqevBuffer DecryptBytes(const uint8_t* data, int64_t count) override;

  std::vector<uint32_t> FExpandedKey;
};

class TAES128 : public TAESBase, public IAES128 {
public:
  TAES128() : TAESBase(128) {}
};

class TAES192 : public TAESBase, public IAES192 {
public:
  TAES192() : TAESBase(192) {}
};

class TAES256 : public TAESBase, public IAES256 {
public:
  TAES256() : TAESBase(256) {}
};

std::shared_ptr<IAES128> CreateAES128();
std::shared_ptr<IAES192> CreateAES192();
std::shared_ptr<IAES256> CreateAES256();
