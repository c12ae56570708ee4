#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qev.encryption.base.h"

class IAES128 : public virtual ISymmetricAlgorithm {};
class IAES192 : public virtual ISymmetricAlgorithm {};
class IAES256 : public virtual ISymmetricAlgorithm {};

// Whether this CPU has the AES instructions (AES-NI). They are used when it has them, unless switched
// off, which the tests do to check the portable rounds as well; both give the same bytes.
bool AESInstructionsAvailable();
void SetAESInstructionsEnabled(bool AEnabled);
bool AESInstructionsEnabled();

// What the three AES classes share: the key schedule, the table-driven rounds and the rounds on the
// CPU's AES instructions.
class TAESBase : public TSymmetricAlgorithmBase {
protected:
  explicit TAESBase(int keySize);

  void EncryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) override;
  void DecryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) override;
  // The round keys are made again on every call, so a key written between calls takes effect.
  TqevBuffer EncryptBytes(const uint8_t* data, int64_t count) override;
  TqevBuffer DecryptBytes(const uint8_t* data, int64_t count) override;
  void EncryptBlocks(uint8_t* blocks, size_t count, const uint8_t* iv) override;
  void DecryptBlocks(uint8_t* blocks, size_t count, const uint8_t* iv) override;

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
