/*
 * Declares the contracts for hashing, random bytes and block ciphers, with base classes that carry
 * the shared work. A hash derives from THashAlgorithmBase and supplies the three protected hooks
 * that start, feed and finish one digest, as TCRC32 does. A block cipher derives from
 * TSymmetricAlgorithmBase, passes its legal block and key sizes to the constructor, and supplies
 * EncryptBlock and DecryptBlock for a single block. The base keeps the mode, padding, key and IV.
 * Sizes are in bits throughout and become bytes by dividing by eight.
 */
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qev.encryption.h"

// Message formats for the exceptions the ciphers raise: the %d ones take an integer and the %s one
// a text.
inline constexpr std::string_view SIllegalBlockSize = "Illegal block size: %d.";
inline constexpr std::string_view SIllegalKeySize = "Illegal key size: %d.";
inline constexpr std::string_view SIllegalIVSize = "Illegal IV size: %d.";
inline constexpr std::string_view SPaddingModeMissing = "Padding mode is missing";
inline constexpr std::string_view SIllegalCipherText = "Illegal cipher text.";
inline constexpr std::string_view SCipherModeNotSupported = "The cipher mode \"%s\" is not supported.";

// Byte overloads take bytes (span, TqevBuffer, address and count); a std::string_view is a UTF-8
// text and is hashed as its UTF-16LE bytes; RawByteString is hashed byte for byte.
class IHashAlgorithm {
public:
  virtual ~IHashAlgorithm() = default;

  // In bits: TCRC32 returns 32 for its 4-byte digest.
  virtual int HashSize() const = 0;
  virtual TqevBuffer ComputeHash(std::span<const uint8_t> buffer) = 0;
  virtual TqevBuffer ComputeHash(std::span<const uint8_t> buffer, int64_t startIndex, int64_t count) = 0;
  virtual TqevBuffer ComputeHash(const void* buffer, int64_t count) = 0;
  virtual TqevBuffer ComputeHash(std::string_view inputString) = 0;
  virtual TqevBuffer ComputeHash(std::u16string_view inputString) = 0;
  virtual TqevBuffer ComputeHash(const RawByteString& inputString) = 0;
  virtual TqevBuffer ComputeHash(std::istream* inputStream) = 0;
  virtual TqevBuffer ComputeHashOfFile(const std::string& fileName) = 0;
};

// Virtual inheritance lets a class such as TCRC32 also derive from ICRC32, which derives virtually
// from IHashAlgorithm, and still hold one IHashAlgorithm subobject.
class THashAlgorithmBase : public virtual IHashAlgorithm {
public:
  TqevBuffer ComputeHash(std::span<const uint8_t> buffer) override;
  TqevBuffer ComputeHash(std::span<const uint8_t> buffer, int64_t startIndex, int64_t count) override;
  TqevBuffer ComputeHash(const void* buffer, int64_t count) override;
  TqevBuffer ComputeHash(std::string_view inputString) override;
  TqevBuffer ComputeHash(std::u16string_view inputString) override;
  TqevBuffer ComputeHash(const RawByteString& inputString) override;
  TqevBuffer ComputeHash(std::istream* inputStream) override;
  TqevBuffer ComputeHashOfFile(const std::string& fileName) override;

protected:
  // A digest runs HashStart, then HashAdd for each piece of input, then HashFinish. TCRC32 carries
  // its running value between HashAdd calls, so input split into any number of pieces gives the
  // same digest.
  virtual void HashStart() = 0;
  // count is the number of bytes at data.
  virtual void HashAdd(const uint8_t* data, int64_t count) = 0;
  virtual TqevBuffer HashFinish() = 0;

  TqevBuffer fHash;
};

class IRandomNumberGenerator {
public:
  virtual ~IRandomNumberGenerator() = default;
  virtual void GetBytes(std::vector<uint8_t>& data) = 0;
  virtual void GetNonZeroBytes(std::vector<uint8_t>& data) = 0;
};

// Draws from the operating system's secure generator: keys, IVs and padding must not be guessable.
class TRandomNumberGenerator : public IRandomNumberGenerator {
public:
  void GetBytes(std::vector<uint8_t>& data) override;
  void GetNonZeroBytes(std::vector<uint8_t>& data) override;
};

std::shared_ptr<IRandomNumberGenerator> CreateRandomNumberGenerator();

// Block and key sizes are in bits: TDES reports 64 and 64, and TTripleDES reports 64 and 192 by
// default.
class ISymmetricAlgorithm {
public:
  virtual ~ISymmetricAlgorithm() = default;

  virtual int BlockSize() const = 0;
  virtual int KeySize() const = 0;
  // The sizes in bits that a cipher passes to its constructor as legal; TTripleDES lists 128 and
  // 192 for keys.
  virtual const std::vector<int32_t>& LegalBlockSizes() const = 0;
  virtual const std::vector<int32_t>& LegalKeySizes() const = 0;
  virtual TCipherMode CipherMode() const = 0;
  virtual TPaddingMode PaddingMode() const = 0;
  virtual TqevBuffer Key() = 0;
  virtual TqevBuffer IV() = 0;
  virtual void SetBlockSize(int value) = 0;
  virtual void SetKeySize(int value) = 0;
  virtual void SetCipherMode(TCipherMode value) = 0;
  virtual void SetPaddingMode(TPaddingMode value) = 0;
  virtual void SetKey(const TqevBuffer& value) = 0;
  virtual void SetIV(const TqevBuffer& value) = 0;

  virtual TqevBuffer Encrypt(const TqevBuffer& buffer) = 0;
  virtual TqevBuffer Encrypt(std::span<const uint8_t> buffer) = 0;
  virtual TqevBuffer Encrypt(std::span<const uint8_t> buffer, int64_t startIndex, int64_t count) = 0;
  virtual TqevBuffer Encrypt(const void* buffer, int64_t count) = 0;
  virtual TqevBuffer Encrypt(std::string_view inputString) = 0;
  virtual TqevBuffer Encrypt(std::u16string_view inputString) = 0;
  virtual TqevBuffer Encrypt(const RawByteString& inputString) = 0;
  virtual void Encrypt(std::istream* inputStream, std::ostream* outputStream) = 0;
  virtual TqevBuffer Decrypt(const TqevBuffer& buffer) = 0;
  virtual TqevBuffer Decrypt(std::span<const uint8_t> buffer) = 0;
  virtual TqevBuffer Decrypt(std::span<const uint8_t> buffer, int64_t startIndex, int64_t count) = 0;
  virtual TqevBuffer Decrypt(const void* buffer, int64_t count) = 0;
  virtual TqevBuffer Decrypt(std::string_view inputString) = 0;
  virtual TqevBuffer Decrypt(std::u16string_view inputString) = 0;
  virtual TqevBuffer Decrypt(const RawByteString& inputString) = 0;
  virtual void Decrypt(std::istream* inputStream, std::ostream* outputStream) = 0;
};

class TSymmetricAlgorithmBase : public virtual ISymmetricAlgorithm {
public:
  // Stores only the legal lists. Block and key size stay 0 until the cipher calls SetBlockSize and
  // SetKeySize, as both DES constructors do right after.
  TSymmetricAlgorithmBase(std::vector<int32_t> legalBlockSizes, std::vector<int32_t> legalKeySizes);

  int BlockSize() const override { return fBlockSize; }
  int KeySize() const override { return fKeySize; }
  const std::vector<int32_t>& LegalBlockSizes() const override { return fLegalBlockSizes; }
  const std::vector<int32_t>& LegalKeySizes() const override { return fLegalKeySizes; }
  TCipherMode CipherMode() const override { return fCipherMode; }
  TPaddingMode PaddingMode() const override { return fPaddingMode; }
  TqevBuffer Key() override;
  TqevBuffer IV() override;
  void SetBlockSize(int value) override;
  void SetKeySize(int value) override;
  void SetCipherMode(TCipherMode value) override;
  // Stores the mode with no check, unlike the setters defined out of line.
  void SetPaddingMode(TPaddingMode value) override { fPaddingMode = value; }
  void SetKey(const TqevBuffer& value) override;
  void SetIV(const TqevBuffer& value) override;

  TqevBuffer Encrypt(const TqevBuffer& buffer) override;
  TqevBuffer Encrypt(std::span<const uint8_t> buffer) override;
  TqevBuffer Encrypt(std::span<const uint8_t> buffer, int64_t startIndex, int64_t count) override;
  TqevBuffer Encrypt(const void* buffer, int64_t count) override;
  TqevBuffer Encrypt(std::string_view inputString) override;
  TqevBuffer Encrypt(std::u16string_view inputString) override;
  TqevBuffer Encrypt(const RawByteString& inputString) override;
  void Encrypt(std::istream* inputStream, std::ostream* outputStream) override;
  TqevBuffer Decrypt(const TqevBuffer& buffer) override;
  TqevBuffer Decrypt(std::span<const uint8_t> buffer) override;
  TqevBuffer Decrypt(std::span<const uint8_t> buffer, int64_t startIndex, int64_t count) override;
  TqevBuffer Decrypt(const void* buffer, int64_t count) override;
  TqevBuffer Decrypt(std::string_view inputString) override;
  TqevBuffer Decrypt(std::u16string_view inputString) override;
  TqevBuffer Decrypt(const RawByteString& inputString) override;
  void Decrypt(std::istream* inputStream, std::ostream* outputStream) override;

protected:
  // A 64-bit block gives 8 bytes and a 192-bit key gives 24. BlockBytes goes through the virtual
  // BlockSize while KeyBytes reads the field, so an override of BlockSize affects only BlockBytes.
  int BlockBytes() const { return BlockSize() / 8; }
  int KeyBytes() const { return fKeySize / 8; }

  virtual void ValidateKey(const TqevBuffer& key);
  virtual TqevBuffer CreateRandomIV();
  virtual TqevBuffer CreateRandomKey();
  // Both blocks are BlockBytes long; the output is sized by the caller.
  virtual void EncryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) = 0;
  virtual void DecryptBlock(std::span<const uint8_t> input, std::span<uint8_t> output) = 0;
  virtual TqevBuffer EncryptBytes(const uint8_t* data, int64_t count);
  virtual TqevBuffer DecryptBytes(const uint8_t* data, int64_t count);
  // Whole runs of `count` blocks in place; CBC when `iv` is given, ECB when it is nullptr. The base
  // goes block by block through EncryptBlock and DecryptBlock; a cipher may do the run at once.
  virtual void EncryptBlocks(uint8_t* blocks, size_t count, const uint8_t* iv);
  virtual void DecryptBlocks(uint8_t* blocks, size_t count, const uint8_t* iv);

  void ApplyPadding(std::span<uint8_t> block, int64_t index, int64_t count);
  // Takes the vector by non-const reference, so the decrypted bytes are changed where they lie.
  void StripPadding(std::vector<uint8_t>& block);

private:
  // Defaults before any setter runs: CBC chaining with PKCS7 padding.
  TCipherMode fCipherMode = TCipherMode::CBC;
  TPaddingMode fPaddingMode = TPaddingMode::PKCS7;
  // Both are 0 until set, and while they are 0, BlockBytes and KeyBytes are 0 too.
  int32_t fBlockSize = 0;
  int32_t fKeySize = 0;
  TqevBuffer fKey;
  TqevBuffer fIV;
  std::vector<int32_t> fLegalBlockSizes;
  std::vector<int32_t> fLegalKeySizes;
};
