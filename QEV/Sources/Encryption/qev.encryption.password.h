#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qev.encryption.base.h"

enum class TqevAlgorithm { agDES, agTripleDES, agAES128, agAES192, agAES256 };

inline constexpr std::string_view SCipherKeyNotSet = "The cipher key of the installation is not set.";

std::shared_ptr<ISymmetricAlgorithm> CreateAlgorithm(TqevAlgorithm AAlgorithm);

// Enciphers short texts as upper-case hexadecimal text under the installation's 32-byte key.
class TqevPassword {
public:
  TqevPassword() = delete;

  // The installation supplies the key at start-up; an empty buffer forgets it again.
  static void SetCipherKey(const TqevBuffer& AKey);
  static bool HasCipherKey();

  static std::string EncodePassword(TqevAlgorithm AAlgorithm, std::string_view APlaintText);
  static std::string DecodePassword(TqevAlgorithm AAlgorithm, std::string_view AEncodedText);
  static std::string AlgorithmStr(TqevAlgorithm AAlgorithm);
  static void SetAlgorithmStrings(std::vector<std::string>& AStrings);

private:
  static std::shared_ptr<ISymmetricAlgorithm> CreateCipher(TqevAlgorithm AAlgorithm);
};
