/*
 * Declares single and triple DES on the shared symmetric algorithm base, with factories that
 * return them through their marker interfaces. TTripleDES also overrides SetKey and keeps three
 * subkeys of its own next to a flag.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "qev.encryption.base.h"

class IDES : public virtual ISymmetricAlgorithm {};
class ITripleDES : public virtual ISymmetricAlgorithm {};

class TDES : public TSymmetricAlgorithmBase, public IDES {
public:
  TDES();

protected:
  void EncryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) override;
  void DecryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) override;
};

class TTripleDES : public TSymmetricAlgorithmBase, public ITripleDES {
public:
  TTripleDES();
  void SetKey(const TqevBuffer& value) override;

protected:
  void EncryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) override;
  void DecryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) override;

private:
  void SplitKey(const TqevBuffer& key);
  void EnsureKeys();

  /* Three zero-initialized 8-byte subkeys, each the width of one DES key. */
  std::array<uint8_t, 8> fKey1{}, fKey2{}, fKey3{};
  bool fKeysSplit = false;
};

std::shared_ptr<IDES> CreateDES();
std::shared_ptr<ITripleDES> CreateTripleDES();
