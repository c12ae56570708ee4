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

constexpr int64_t StreamChunkSize = 1048576;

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
  while (stream.read(piece.data(), static_cast<std::streamsize>(chunk)) || stream.gcount() > 0)
    bytes.insert(bytes.end(), piece.begin(), piece.begin() + stream.gcount());
  if (stream.bad()) throw platform::rtl::EReadError("Stream read error");
  return bytes;
}

void WriteAll(std::ostream& stream, const TqevBuffer& bytes) {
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
  throw EQEVInvalidEnumArgumentException(platform::text::Format(SInvalidEnumArgument, {"value"}));
}

// An address without bytes behind it may only come with a count of 0.
void CheckAddress(const void* buffer, int64_t count) {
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
  CheckRange(buffer, startIndex, count);
  return ComputeHash(buffer.data() + startIndex, count);
}

TqevBuffer THashAlgorithmBase::ComputeHash(const void* buffer, int64_t count) {
  CheckAddress(buffer, count);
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
  std::vector<char> work(StreamChunkSize);
  HashStart();
  for (;;) {
    inputStream->read(work.data(), StreamChunkSize);
    const std::streamsize got = inputStream->gcount();
    if (got == 0) break;
    HashAdd(reinterpret_cast<const uint8_t*>(work.data()), got);
  }
  if (inputStream->bad()) throw platform::rtl::EReadError("Stream read error");
  fHash = HashFinish();
  return fHash;
}

TqevBuffer THashAlgorithmBase::ComputeHashOfFile(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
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
  if (fKey.IsEmpty()) fKey = CreateRandomKey();
  return fKey;
}

TqevBuffer TSymmetricAlgorithmBase::IV() {
  if (fIV.IsEmpty()) fIV = CreateRandomIV();
  return fIV;
}

void TSymmetricAlgorithmBase::SetBlockSize(int value) {
  if (!Contains(fLegalBlockSizes, value)) RaiseCryptographic(SIllegalBlockSize, value);
  fBlockSize = value;
}

void TSymmetricAlgorithmBase::SetKeySize(int value) {
  if (!Contains(fLegalKeySizes, value)) RaiseCryptographic(SIllegalKeySize, value);
  fKeySize = value;
}

void TSymmetricAlgorithmBase::SetCipherMode(TCipherMode value) {
  const std::string name = CipherModeName(value);
  if (value != TCipherMode::CBC && value != TCipherMode::ECB)
    throw platform::rtl::ENotSupportedException(platform::text::Format(SCipherModeNotSupported, {name}));
  fCipherMode = value;
}

void TSymmetricAlgorithmBase::ValidateKey(const TqevBuffer& key) {
  if (!Contains(fLegalKeySizes, key.Size() * 8)) RaiseCryptographic(SIllegalKeySize, key.Size());
}

void TSymmetricAlgorithmBase::SetKey(const TqevBuffer& value) {
  ValidateKey(value);
  fKey = value;
}

void TSymmetricAlgorithmBase::SetIV(const TqevBuffer& value) {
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
  if (cipher.size() % static_cast<size_t>(BlockBytes()) != 0) RaiseIllegalCipherText();
  WriteAll(*outputStream, Decrypt(std::span<const uint8_t>(cipher)));
}

TqevBuffer TSymmetricAlgorithmBase::EncryptBytes(const uint8_t* data, int64_t count) {
  if (count < 0) RaiseArgumentOutOfRangeException("count");
  std::vector<uint8_t> result;
  if (count == 0) return TqevBuffer();
  const int64_t B = BlockBytes();
  std::vector<uint8_t> block(static_cast<size_t>(B)), previous(static_cast<size_t>(B));
  result.reserve(static_cast<size_t>((count / B + 1) * B));
  const bool cbc = fCipherMode == TCipherMode::CBC;
  TqevBuffer iv;
  bool firstBlock = true;
  for (int64_t remaining = count; remaining >= 0; remaining -= B, data += B) {
    if (remaining >= B) {
      std::memcpy(block.data(), data, static_cast<size_t>(B));
    } else {
      if (fPaddingMode == TPaddingMode::None) {
        if (remaining == 0) break;
        throw EqevCryptographicException(std::string(SPaddingModeMissing));
      }
      if (remaining > 0) std::memcpy(block.data(), data, static_cast<size_t>(remaining));
      const int64_t pad = B - remaining % B;
      ApplyPadding(block, B - pad, pad);
    }
    if (cbc) {
      if (firstBlock) iv = IV();
      const uint8_t* chain = firstBlock ? iv.Memory() : previous.data();
      for (int64_t i = 0; i < B; ++i) block[i] ^= chain[i];
      firstBlock = false;
    }
    EncryptBlock(block, previous);
    result.insert(result.end(), previous.begin(), previous.end());
    if (remaining < B) break;
  }
  return TqevBuffer(std::move(result));
}

TqevBuffer TSymmetricAlgorithmBase::DecryptBytes(const uint8_t* data, int64_t count) {
  if (count < 0) RaiseArgumentOutOfRangeException("count");
  std::vector<uint8_t> result;
  const int64_t B = BlockBytes();
  std::vector<uint8_t> out(static_cast<size_t>(B)), previous(static_cast<size_t>(B));
  result.reserve(static_cast<size_t>(count));
  const bool cbc = fCipherMode == TCipherMode::CBC;
  TqevBuffer iv;
  bool firstBlock = true;
  int64_t remaining = count;
  for (; remaining >= B; remaining -= B, data += B) {
    const std::span<const uint8_t> cipher(data, static_cast<size_t>(B));
    DecryptBlock(cipher, out);
    if (cbc) {
      if (firstBlock) iv = IV();
      const uint8_t* chain = firstBlock ? iv.Memory() : previous.data();
      for (int64_t i = 0; i < B; ++i) out[i] ^= chain[i];
      std::memcpy(previous.data(), data, static_cast<size_t>(B));
      firstBlock = false;
    }
    if (remaining == B) StripPadding(out);
    result.insert(result.end(), out.begin(), out.end());
  }
  if (remaining > 0) RaiseIllegalCipherText();
  return TqevBuffer(std::move(result));
}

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
      const size_t n = block.back();
      if (n > B) RaiseIllegalCipherText();
      block.resize(B - n);
      break;
    }
    case TPaddingMode::Zeros:
      while (!block.empty() && block.back() == 0) block.pop_back();
      break;
    default:
      break;
  }
}
