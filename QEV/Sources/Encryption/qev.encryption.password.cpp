/*
 * Builds symmetric ciphers by algorithm and uses them to turn short texts into hexadecimal cipher
 * text and back, under one process-wide key guarded by a mutex. Each encode or decode creates a
 * fresh cipher in ECB mode with PKCS7 padding, keyed with a prefix of the stored key. Until
 * SetCipherKey has stored a key, both encode and decode throw.
 */
#include "qev.encryption.password.h"

#include <mutex>

#include "platform.text.codepage.h"
#include "platform.text.format.h"
#include "qev.core.guard.h"
#include "qev.encryption.aes.h"
#include "qev.encryption.des.h"

namespace {

constexpr int64_t CipherKeyBytes = 32;

std::mutex CipherKeyLock;
// Shared by all threads; read and written only while CipherKeyLock is held.
TqevBuffer CipherKey;

[[noreturn]] void RaiseInvalidAlgorithm() {
  throw EQEVInvalidEnumArgumentException(platform::text::Format(SInvalidEnumArgument, {"AAlgorithm"}));
}

TqevBuffer CurrentCipherKey() {
  std::lock_guard lock(CipherKeyLock);
  // Returns a copy taken under the lock, so a later SetCipherKey cannot change a key already
  // handed out.
  if (CipherKey.IsEmpty()) throw EqevCryptographicException(std::string(SCipherKeyNotSet));
  return CipherKey;
}

}  // namespace

std::shared_ptr<ISymmetricAlgorithm> CreateAlgorithm(TqevAlgorithm AAlgorithm) {
  switch (AAlgorithm) {
    case TqevAlgorithm::agDES:
      return CreateDES();
    case TqevAlgorithm::agTripleDES:
      return CreateTripleDES();
    case TqevAlgorithm::agAES128:
      return CreateAES128();
    case TqevAlgorithm::agAES192:
      return CreateAES192();
    case TqevAlgorithm::agAES256:
      return CreateAES256();
  }
  // Reached only for values outside the enumerators, such as an integer cast to TqevAlgorithm.
  RaiseInvalidAlgorithm();
}

void TqevPassword::SetCipherKey(const TqevBuffer& AKey) {
  // The size check runs before the lock is taken; an empty key passes it and clears the stored
  // key.
  if (!AKey.IsEmpty() && AKey.Size() != CipherKeyBytes)
    throw EqevCryptographicException(platform::text::Format(SIllegalKeySize, {AKey.Size()}));
  std::lock_guard lock(CipherKeyLock);
  CipherKey = AKey;
}

bool TqevPassword::HasCipherKey() {
  std::lock_guard lock(CipherKeyLock);
  return !CipherKey.IsEmpty();
}

std::shared_ptr<ISymmetricAlgorithm> TqevPassword::CreateCipher(TqevAlgorithm AAlgorithm) {
  std::shared_ptr<ISymmetricAlgorithm> cipher = CreateAlgorithm(AAlgorithm);
  cipher->SetCipherMode(TCipherMode::ECB);
  cipher->SetPaddingMode(TPaddingMode::PKCS7);
  // Takes the leading bytes that fit the algorithm's key size in bits, so a 128-bit size uses the
  // first 16 of the 32 bytes.
  cipher->SetKey(CurrentCipherKey().Left(cipher->KeySize() / 8));
  return cipher;
}

std::string TqevPassword::EncodePassword(TqevAlgorithm AAlgorithm, std::string_view APlaintText) {
  const std::shared_ptr<ISymmetricAlgorithm> cipher = CreateCipher(AAlgorithm);
  // The text is converted to ANSI bytes and wrapped as RawByteString, so those bytes, not
  // UTF-16LE, are enciphered.
  return cipher->Encrypt(RawByteString(platform::text::Utf8ToAnsi(APlaintText))).ToHexString();
}

std::string TqevPassword::DecodePassword(TqevAlgorithm AAlgorithm, std::string_view AEncodedText) {
  const std::shared_ptr<ISymmetricAlgorithm> cipher = CreateCipher(AAlgorithm);
  // Reverses EncodePassword: the hex becomes bytes, is deciphered, and ToString reads the ANSI
  // bytes back as UTF-8.
  return cipher->Decrypt(TqevBuffer::FromHexString(AEncodedText)).ToString();
}

std::string TqevPassword::AlgorithmStr(TqevAlgorithm AAlgorithm) {
  switch (AAlgorithm) {
    case TqevAlgorithm::agDES:
      return "DES";
    case TqevAlgorithm::agTripleDES:
      return "Triple DES";
    case TqevAlgorithm::agAES128:
      return "AES-128";
    case TqevAlgorithm::agAES192:
      return "AES-192";
    case TqevAlgorithm::agAES256:
      return "AES-256";
  }
  RaiseInvalidAlgorithm();
}

void TqevPassword::SetAlgorithmStrings(std::vector<std::string>& AStrings) {
  AStrings.clear();
  for (auto algorithm : {TqevAlgorithm::agDES, TqevAlgorithm::agTripleDES, TqevAlgorithm::agAES128,
                         TqevAlgorithm::agAES192, TqevAlgorithm::agAES256})
    AStrings.push_back(AlgorithmStr(algorithm));
}
