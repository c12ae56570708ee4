#pragma once

#include <cstdint>
#include <memory>

#include "qev.encryption.base.h"

class ICRC32 : public virtual IHashAlgorithm {
public:
  // After a digest: the final CRC, the same number the digest bytes show most significant first.
  virtual uint32_t CrcValue() const = 0;
};

class TCRC32 : public THashAlgorithmBase, public ICRC32 {
public:
  int HashSize() const override { return 32; }
  uint32_t CrcValue() const override { return fCRCValue; }

protected:
  void HashStart() override { fCRCValue = 0xFFFFFFFFu; }
  void HashAdd(const uint8_t* data, int64_t count) override;
  TqevBuffer HashFinish() override;

private:
  uint32_t fCRCValue = 0;
};

std::shared_ptr<ICRC32> CreateCRC32();
