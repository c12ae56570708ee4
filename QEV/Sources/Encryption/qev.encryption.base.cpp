/*
 * Supplies the shared plumbing for the hash and symmetric-cipher classes: argument checks, byte
 * and stream front ends, random bytes from the system, padding, and CBC or ECB chaining. Every
 * hash overload funnels into the concrete class's HashStart, HashAdd and HashFinish, and the
 * result is kept in fHash. Every cipher overload funnels into EncryptBytes or DecryptBytes. These
 * copy and pad the input, take an IV only in CBC mode, and hand a run of whole blocks to
 * EncryptBlocks or DecryptBlocks. The default runs chain one block at a time through EncryptBlock
 * and DecryptBlock, and a subclass may override them with faster runs; a key or IV not set
 * beforehand is drawn from random bytes on first use.
 */
#include "qev.encryption.base.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>

#include "platform.text.format.h"
#include "qev.core.guard.h"

namespace {

// One MiB, the read buffer for hashing a stream.
constexpr int64_t StreamChunkSize = 1048576;

// Formats the message with the offending number; used for the illegal-size errors.
[[noreturn]] void RaiseCryptographic(std::string_view format, int64_t value) {
  throw EqevCryptographicException(platform::text::Format(format, {value}));
}

[[noreturn]] void RaiseIllegalCipherText() {
  throw EqevCryptographicException(std::string(SIllegalCipherText));
}

bool Contains(const std::vector<int32_t>& sizes, int64_t value) {
  return std::find(sizes.begin(), sizes.end(), value) != sizes.end();
}

void FillFromSystem(uint8_t* data, size_t size) {
  // getrandom may return fewer bytes than asked, so the loop advances until every byte is filled;
  // an interrupted call is retried, and any other failure throws with the system's message.
  while (size > 0) {
    const ssize_t got = getrandom(data, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw platform::rtl::EOSError(std::string("The system's random generator failed: ") +
                                    std::strerror(errno));
    }
    data += got;
    size -= static_cast<size_t>(got);
  }
}

// Reads the rest of a stream in pieces of `chunk` bytes.
std::vector<uint8_t> ReadRest(std::istream& stream, size_t chunk) {
  std::vector<uint8_t> bytes;
  std::vector<char> piece(chunk);
  // A short last read fails the stream but still reports its gcount, so the final partial piece is
  // appended; the loop stops when a read yields nothing.
  while (stream.read(piece.data(), static_cast<std::streamsize>(chunk)) || stream.gcount() > 0)
    bytes.insert(bytes.end(), piece.begin(), piece.begin() + stream.gcount());
  // bad() separates a real read error from the end of the stream, which sets only eof and fail.
  if (stream.bad()) throw platform::rtl::EReadError("Stream read error");
  return bytes;
}

void WriteAll(std::ostream& stream, const TqevBuffer& bytes) {
  // A failed write throws; how many bytes reached the stream before the failure is not reported.
  if (!stream.write(reinterpret_cast<const char*>(bytes.Memory()), bytes.Size()))
    throw platform::rtl::EWriteError("Stream write error");
}

// The name of a cipher mode; a value outside the enumeration raises the invalid-enum error.
std::string CipherModeName(TCipherMode value) {
  switch (value) {
    case TCipherMode::CBC:
      return "CBC";
    case TCipherMode::ECB:
      return "ECB";
  }
  // Reached only by a value that no case names, since each member returns above.
  throw EQEVInvalidEnumArgumentException(platform::text::Format(SInvalidEnumArgument, {"value"}));
}

// An address without bytes behind it may only come with a count of 0.
void CheckAddress(const void* buffer, int64_t count) {
  // A negative count is rejected first; a null buffer passes when the count is 0, giving an empty
  // result.
  if (count < 0) RaiseArgumentOutOfRangeException("count");
  if (buffer == nullptr && count > 0) RaiseArgumentNullException("buffer");
}

}  // namespace

// ---- hash base ----

TqevBuffer THashAlgorithmBase::ComputeHash(std::span<const uint8_t> buffer) {
  return ComputeHash(buffer.data(), static_cast<int64_t>(buffer.size()));
}

TqevBuffer THashAlgorithmBase::ComputeHash(std::span<const uint8_t> buffer, int64_t startIndex,
                                           int64_t count) {
  // The range is checked against the span before the start is added to its address.
  CheckRange(buffer, startIndex, count);
  return ComputeHash(buffer.data() + startIndex, count);
}

TqevBuffer THashAlgorithmBase::ComputeHash(const void* buffer, int64_t count) {
  // The checks run before HashStart, so a rejected argument leaves the hash state as it was.
  CheckAddress(buffer, count);
  // Start, add and finish run in this order on a fresh state each time, so one object can hash
  // again and again; the result is also kept in fHash.
  HashStart();
  HashAdd(static_cast<const uint8_t*>(buffer), count);
  fHash = HashFinish();
  return fHash;
}

TqevBuffer THashAlgorithmBase::ComputeHash(std::string_view inputString) {
  return ComputeHash(TqevBuffer(inputString));
}

TqevBuffer THashAlgorithmBase::ComputeHash(std::u16string_view inputString) {
  return ComputeHash(TqevBuffer(inputString));
}

TqevBuffer THashAlgorithmBase::ComputeHash(const RawByteString& inputString) {
  return ComputeHash(inputString.AsSpan());
}

TqevBuffer THashAlgorithmBase::ComputeHash(std::istream* inputStream) {
  if (inputStream == nullptr) RaiseArgumentNullException("inputStream");
  // The buffer is one MiB whatever the stream's size.
  std::vector<char> work(StreamChunkSize);
  HashStart();
  for (;;) {
    inputStream->read(work.data(), StreamChunkSize);
    const std::streamsize got = inputStream->gcount();
    // A read that reaches the end still returns its partial count, which is hashed; only the next
    // read returns 0.
    if (got == 0) break;
    HashAdd(reinterpret_cast<const uint8_t*>(work.data()), got);
  }
  if (inputStream->bad()) throw platform::rtl::EReadError("Stream read error");
  fHash = HashFinish();
  return fHash;
}

TqevBuffer THashAlgorithmBase::ComputeHashOfFile(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  // The errno left by the failed open is put into the message.
  if (!file)
    throw platform::rtl::EFOpenError(
        platform::text::Format("Cannot open file \"%s\". %s", {fileName, std::strerror(errno)}));
  return ComputeHash(&file);
}

// ---- random bytes ----

void TRandomNumberGenerator::GetBytes(std::vector<uint8_t>& data) {
  FillFromSystem(data.data(), data.size());
}

void TRandomNumberGenerator::GetNonZeroBytes(std::vector<uint8_t>& data) {
  // Fills the whole vector first; an empty vector asks the system for nothing.
  FillFromSystem(data.data(), data.size());
  for (uint8_t& b : data)
    while (b == 0) FillFromSystem(&b, 1);
}

std::shared_ptr<IRandomNumberGenerator> CreateRandomNumberGenerator() {
  return std::make_shared<TRandomNumberGenerator>();
}

// ---- cipher base ----

TSymmetricAlgorithmBase::TSymmetricAlgorithmBase(std::vector<int32_t> legalBlockSizes,
                                                 std::vector<int32_t> legalKeySizes)
    : fLegalBlockSizes(std::move(legalBlockSizes)), fLegalKeySizes(std::move(legalKeySizes)) {}

TqevBuffer TSymmetricAlgorithmBase::Key() {
  // A key drawn on first use is kept, so later calls, including the decryption that must follow,
  // see the same key; the caller reads it back to keep it.
  if (fKey.IsEmpty()) fKey = CreateRandomKey();
  return fKey;
}

TqevBuffer TSymmetricAlgorithmBase::IV() {
  // Same rule for the IV, which has BlockBytes bytes.
  if (fIV.IsEmpty()) fIV = CreateRandomIV();
  return fIV;
}

void TSymmetricAlgorithmBase::SetBlockSize(int value) {
  // Sizes are in bits and checked against the list given at construction; an illegal value throws
  // and the old size stays.
  if (!Contains(fLegalBlockSizes, value)) RaiseCryptographic(SIllegalBlockSize, value);
  fBlockSize = value;
}

void TSymmetricAlgorithmBase::SetKeySize(int value) {
  if (!Contains(fLegalKeySizes, value)) RaiseCryptographic(SIllegalKeySize, value);
  fKeySize = value;
}

void TSymmetricAlgorithmBase::SetCipherMode(TCipherMode value) {
  // The name is computed first, so a value outside the enumeration raises the invalid-enum error
  // before the support check.
  const std::string name = CipherModeName(value);
  if (value != TCipherMode::CBC && value != TCipherMode::ECB)
    throw platform::rtl::ENotSupportedException(platform::text::Format(SCipherModeNotSupported, {name}));
  fCipherMode = value;
}

void TSymmetricAlgorithmBase::ValidateKey(const TqevBuffer& key) {
  // The key's length is checked in bits, so a 16-byte key counts as 128, while the error reports
  // the byte count.
  if (!Contains(fLegalKeySizes, key.Size() * 8)) RaiseCryptographic(SIllegalKeySize, key.Size());
}

void TSymmetricAlgorithmBase::SetKey(const TqevBuffer& value) {
  ValidateKey(value);
  fKey = value;
}

void TSymmetricAlgorithmBase::SetIV(const TqevBuffer& value) {
  // The IV must be exactly one block, 16 bytes for a 128-bit block.
  if (value.Size() != BlockBytes()) RaiseCryptographic(SIllegalIVSize, value.Size());
  fIV = value;
}

TqevBuffer TSymmetricAlgorithmBase::CreateRandomIV() {
  std::vector<uint8_t> bytes(static_cast<size_t>(BlockBytes()));
  CreateRandomNumberGenerator()->GetBytes(bytes);
  return TqevBuffer(std::move(bytes));
}

TqevBuffer TSymmetricAlgorithmBase::CreateRandomKey() {
  std::vector<uint8_t> bytes(static_cast<size_t>(KeyBytes()));
  CreateRandomNumberGenerator()->GetBytes(bytes);
  return TqevBuffer(std::move(bytes));
}

TqevBuffer TSymmetricAlgorithmBase::Encrypt(const TqevBuffer& buffer) {
  return EncryptBytes(buffer.Memory(), buffer.Size());
}

TqevBuffer TSymmetricAlgorithmBase::Encrypt(std::span<const uint8_t> buffer) {
  return EncryptBytes(buffer.data(), static_cast<int64_t>(buffer.size()));
}

TqevBuffer TSymmetricAlgorithmBase::Encrypt(std::span<const uint8_t> buffer, int64_t startIndex,
                                            int64_t count) {
  CheckRange(buffer, startIndex, count);
  return EncryptBytes(buffer.data() + startIndex, count);
}

TqevBuffer TSymmetricAlgorithmBase::Encrypt(const void* buffer, int64_t count) {
  // Null with a positive count throws; null with 0 gives an empty result.
  CheckAddress(buffer, count);
  return EncryptBytes(static_cast<const uint8_t*>(buffer), count);
}

TqevBuffer TSymmetricAlgorithmBase::Encrypt(std::string_view inputString) {
  return Encrypt(TqevBuffer(inputString));
}

TqevBuffer TSymmetricAlgorithmBase::Encrypt(std::u16string_view inputString) {
  return Encrypt(TqevBuffer(inputString));
}

TqevBuffer TSymmetricAlgorithmBase::Encrypt(const RawByteString& inputString) {
  return Encrypt(inputString.AsSpan());
}

// The stream forms read their input one block at a time and write the result only once the
// whole run has succeeded, so a failed run leaves the output stream untouched.
void TSymmetricAlgorithmBase::Encrypt(std::istream* inputStream, std::ostream* outputStream) {
  if (inputStream == nullptr) RaiseArgumentNullException("inputStream");
  if (outputStream == nullptr) RaiseArgumentNullException("outputStream");
  // The whole input is gathered in memory before the single encryption run.
  const std::vector<uint8_t> plain = ReadRest(*inputStream, static_cast<size_t>(BlockBytes()));
  WriteAll(*outputStream, Encrypt(std::span<const uint8_t>(plain)));
}

TqevBuffer TSymmetricAlgorithmBase::Decrypt(const TqevBuffer& buffer) {
  return DecryptBytes(buffer.Memory(), buffer.Size());
}

TqevBuffer TSymmetricAlgorithmBase::Decrypt(std::span<const uint8_t> buffer) {
  return DecryptBytes(buffer.data(), static_cast<int64_t>(buffer.size()));
}

TqevBuffer TSymmetricAlgorithmBase::Decrypt(std::span<const uint8_t> buffer, int64_t startIndex,
                                            int64_t count) {
  CheckRange(buffer, startIndex, count);
  return DecryptBytes(buffer.data() + startIndex, count);
}

TqevBuffer TSymmetricAlgorithmBase::Decrypt(const void* buffer, int64_t count) {
  CheckAddress(buffer, count);
  return DecryptBytes(static_cast<const uint8_t*>(buffer), count);
}

TqevBuffer TSymmetricAlgorithmBase::Decrypt(std::string_view inputString) {
  return Decrypt(TqevBuffer(inputString));
}

TqevBuffer TSymmetricAlgorithmBase::Decrypt(std::u16string_view inputString) {
  return Decrypt(TqevBuffer(inputString));
}

TqevBuffer TSymmetricAlgorithmBase::Decrypt(const RawByteString& inputString) {
  return Decrypt(inputString.AsSpan());
}

void TSymmetricAlgorithmBase::Decrypt(std::istream* inputStream, std::ostream* outputStream) {
  if (inputStream == nullptr) RaiseArgumentNullException("inputStream");
  if (outputStream == nullptr) RaiseArgumentNullException("outputStream");
  const std::vector<uint8_t> cipher = ReadRest(*inputStream, static_cast<size_t>(BlockBytes()));
  // Input that is not a whole number of blocks is rejected before anything is decrypted or
  // written.
  if (cipher.size() % static_cast<size_t>(BlockBytes()) != 0) RaiseIllegalCipherText();
  WriteAll(*outputStream, Decrypt(std::span<const uint8_t>(cipher)));
}

// The input is copied and padded once, then its blocks are enciphered in place in one run.
TqevBuffer TSymmetricAlgorithmBase::EncryptBytes(const uint8_t* data, int64_t count) {
  if (count < 0) RaiseArgumentOutOfRangeException("count");
  // Empty input gives empty output, with not even a padding block.
  if (count == 0) return TqevBuffer();
  const int64_t B = BlockBytes();
  const int64_t tail = count % B;
  // With no padding the input must fill whole blocks.
  if (fPaddingMode == TPaddingMode::None && tail != 0)
    throw EqevCryptographicException(std::string(SPaddingModeMissing));
  // Every mode but None pads, a whole block when the input fills its last one.
  const int64_t size = fPaddingMode == TPaddingMode::None ? count : count - tail + B;
  std::vector<uint8_t> result;
  result.reserve(static_cast<size_t>(size));
  result.assign(data, data + count);
  result.resize(static_cast<size_t>(size));
  // With 16-byte blocks, 20 bytes give a tail of 4 and a size of 32, and the last block gets 12
  // pad bytes from index 4; 32 bytes give a size of 48, and the added block is all padding.
  if (size > count) ApplyPadding(std::span<uint8_t>(result).last(static_cast<size_t>(B)), tail, B - tail);
  // Only CBC asks for an IV, which makes a random one if none is set; ECB passes an empty buffer.
  const TqevBuffer iv = fCipherMode == TCipherMode::CBC ? IV() : TqevBuffer();
  EncryptBlocks(result.data(), static_cast<size_t>(size / B), iv.Memory());
  return TqevBuffer(std::move(result));
}

TqevBuffer TSymmetricAlgorithmBase::DecryptBytes(const uint8_t* data, int64_t count) {
  if (count < 0) RaiseArgumentOutOfRangeException("count");
  const int64_t B = BlockBytes();
  // Cipher text must be whole blocks; the check comes before the empty case, which 0 passes.
  if (count % B != 0) RaiseIllegalCipherText();
  if (count == 0) return TqevBuffer();
  std::vector<uint8_t> result(data, data + count);
  const TqevBuffer iv = fCipherMode == TCipherMode::CBC ? IV() : TqevBuffer();
  DecryptBlocks(result.data(), static_cast<size_t>(count / B), iv.Memory());
  // Only the last block carries padding, so it alone is stripped: 32 bytes whose last block ends
  // in 12 pad bytes leave 16 + 4 = 20 bytes.
  std::vector<uint8_t> last(result.end() - B, result.end());
  StripPadding(last);
  result.resize(static_cast<size_t>(count - B) + last.size());
  return TqevBuffer(std::move(result));
}

void TSymmetricAlgorithmBase::EncryptBlocks(uint8_t* blocks, size_t count, const uint8_t* iv) {
  const size_t B = static_cast<size_t>(BlockBytes());
  std::vector<uint8_t> in(B);
  for (size_t n = 0; n < count; ++n, blocks += B) {
    // EncryptBlock reads a copy, so its output can go straight back into the same place.
    std::memcpy(in.data(), blocks, B);
    if (iv) {
      for (size_t i = 0; i < B; ++i) in[i] ^= iv[i];
      iv = blocks;  // the chain is the cipher block written next
    }
    EncryptBlock(in, std::span<uint8_t>(blocks, B));
  }
}

void TSymmetricAlgorithmBase::DecryptBlocks(uint8_t* blocks, size_t count, const uint8_t* iv) {
  const size_t B = static_cast<size_t>(BlockBytes());
  std::vector<uint8_t> in(B), chain;
  if (iv) chain.assign(iv, iv + B);
  for (size_t n = 0; n < count; ++n, blocks += B) {
    // The cipher block is saved in `in` before decryption overwrites it.
    std::memcpy(in.data(), blocks, B);
    DecryptBlock(in, std::span<uint8_t>(blocks, B));
    if (iv) {
      for (size_t i = 0; i < B; ++i) blocks[i] ^= chain[i];
      // Swapping makes the saved cipher block the next chain and reuses the old chain's storage as
      // the next copy buffer.
      chain.swap(in);
    }
  }
}

// Fills count bytes from index in the last block. For count 12 at index 4, PKCS7 writes twelve
// bytes of 12, ANSIX923 eleven zeros then 12, and ISO10126 eleven random bytes then 12; None
// writes nothing.
void TSymmetricAlgorithmBase::ApplyPadding(std::span<uint8_t> block, int64_t index, int64_t count) {
  CheckRange(block, index, count);
  if (count == 0) return;
  uint8_t* pad = block.data() + index;
  switch (fPaddingMode) {
    case TPaddingMode::PKCS7:
      std::memset(pad, static_cast<int>(count), static_cast<size_t>(count));
      break;
    case TPaddingMode::Zeros:
      std::memset(pad, 0, static_cast<size_t>(count));
      break;
    case TPaddingMode::ANSIX923:
      std::memset(pad, 0, static_cast<size_t>(count - 1));
      pad[count - 1] = static_cast<uint8_t>(count);
      break;
    case TPaddingMode::ISO10126: {
      std::vector<uint8_t> random(static_cast<size_t>(count - 1));
      CreateRandomNumberGenerator()->GetBytes(random);
      std::copy(random.begin(), random.end(), pad);
      pad[count - 1] = static_cast<uint8_t>(count);
      break;
    }
    default:
      break;
  }
}

void TSymmetricAlgorithmBase::StripPadding(std::vector<uint8_t>& block) {
  const size_t B = block.size();
  switch (fPaddingMode) {
    case TPaddingMode::PKCS7:
    case TPaddingMode::ANSIX923:
    case TPaddingMode::ISO10126: {
      // The last byte gives the pad length: a value above the block size is refused, and 0 strips
      // nothing.
      const size_t n = block.back();
      if (n > B) RaiseIllegalCipherText();
      block.resize(B - n);
      break;
    }
    case TPaddingMode::Zeros:
      while (!block.empty() && block.back() == 0) block.pop_back();
      break;
    // None keeps the whole block.
    default:
      break;
  }
}
