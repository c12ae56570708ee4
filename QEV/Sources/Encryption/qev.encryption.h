/*
 * Defines the byte value in which keys, digests and cipher texts travel, along with the cipher and
 * padding mode enumerations and the exception type for cryptographic failures. TqevBuffer wraps
 * one std::vector of bytes. It can be built from raw memory, spans, texts, hex and streams, and it
 * offers slicing, comparison and bytewise operators. RawByteString means an 8-bit string reaches
 * the byte constructor only after it has been wrapped on purpose.
 */
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Qev.Core.h"

TLY_DECLARE_EXCEPTION(EqevCryptographicException, EQEVException);

// Both enums give explicit numbers, so each member keeps its value even if the members are
// reordered.
enum class TCipherMode { CBC = 0, ECB = 1 };

enum class TPaddingMode { None = 0, PKCS7 = 1, Zeros = 2, ANSIX923 = 3, ISO10126 = 4 };

// An 8-bit string taken byte for byte. Construction is explicit, so a UTF-8 text never
// passes for bytes by accident: texts go through the UTF-16LE overloads instead.
class RawByteString {
public:
  RawByteString() = default;
  explicit RawByteString(std::string bytes) : FBytes(std::move(bytes)) {}

  const std::string& Bytes() const noexcept { return FBytes; }
  // Views the string's chars as unsigned bytes without copying them; the span is valid only while
  // this object and its string stay unchanged.
  std::span<const uint8_t> AsSpan() const noexcept {
    return {reinterpret_cast<const uint8_t*>(FBytes.data()), FBytes.size()};
  }

private:
  std::string FBytes;
};

// The byte value in which every digest, key, IV, plain text and cipher text travels.
// Texts given as std::string are UTF-8 and are taken as their UTF-16LE bytes.
class TqevBuffer {
public:
  TqevBuffer() = default;
  explicit TqevBuffer(int64_t ASize);
  TqevBuffer(const void* ABuffer, int64_t ACount);
  TqevBuffer(const void* ABuffer, int64_t AStartIndex, int64_t ACount);
  // A byte array converts implicitly, as the original's byte-array operator did.
  TqevBuffer(std::span<const uint8_t> ABuffer);  // NOLINT(google-explicit-constructor)
  TqevBuffer(std::span<const uint8_t> ABuffer, int64_t AStartIndex, int64_t ACount);
  explicit TqevBuffer(std::string_view AText);
  explicit TqevBuffer(std::u16string_view AText);
  TqevBuffer(std::u16string_view AChars, int64_t AStartIndex, int64_t ACount);
  explicit TqevBuffer(const RawByteString& AText);
  explicit TqevBuffer(std::istream* AStream);
  // Takes over the vector's storage by move, leaving the argument moved-from.
  explicit TqevBuffer(std::vector<uint8_t>&& ABytes) noexcept : FBytes(std::move(ABytes)) {}

  static TqevBuffer FromHexString(std::string_view AText);
  static std::string ConvertToHexString(const void* ABuffer, int64_t ACount);
  static std::string ConvertToHexString(const void* ABuffer, int64_t ACount, std::string_view APrefix,
                                        std::string_view ADelimiter);
  static std::vector<uint8_t> BytesOf(uint8_t AValue, int64_t ACount);
  static uint8_t GetByte(const void* ABuffer, int64_t AIndex);
  static void SetByte(void* ABuffer, int64_t AIndex, uint8_t AValue);

  int64_t Size() const noexcept { return static_cast<int64_t>(FBytes.size()); }
  void SetSize(int64_t ASize);
  bool IsEmpty() const noexcept { return FBytes.empty(); }
  // Returns nullptr instead of a pointer into an empty vector, so callers can test for having no
  // storage.
  const uint8_t* Memory() const noexcept { return FBytes.empty() ? nullptr : FBytes.data(); }
  uint8_t* Memory() noexcept { return FBytes.empty() ? nullptr : FBytes.data(); }
  uint8_t& Items(int64_t AIndex);
  uint8_t Items(int64_t AIndex) const;
  uint8_t& operator[](int64_t AIndex) { return Items(AIndex); }
  uint8_t operator[](int64_t AIndex) const { return Items(AIndex); }

  // Copying the object copies the byte vector, so the clone shares no storage with this buffer.
  TqevBuffer Clone() const { return *this; }
  std::vector<uint8_t> Copy(int64_t AStartIndex, int64_t ACount) const;
  TqevBuffer Mid(int64_t AStartIndex, int64_t ACount) const;
  TqevBuffer Left(int64_t ACount) const;
  TqevBuffer Right(int64_t ACount) const;
  TqevBuffer Reverse() const;
  uint8_t First() const { return Items(0); }
  uint8_t Last() const { return Items(Size() - 1); }
  TqevBuffer EnsureSize(int64_t ASize) const { return EnsureSize(ASize, uint8_t{0}); }
  TqevBuffer EnsureSize(int64_t ASize, uint8_t AValue) const;
  // Lets a char fill value match exactly and forwards it as its byte value, so '0' fills with
  // 0x30.
  TqevBuffer EnsureSize(int64_t ASize, char AValue) const {
    return EnsureSize(ASize, static_cast<uint8_t>(AValue));
  }

  // Buffers are equal only when their lengths and every byte match, because std::vector equality
  // checks both.
  bool Equals(const TqevBuffer& ABuffer) const { return FBytes == ABuffer.FBytes; }
  bool Equals(std::span<const uint8_t> ABuffer) const;
  bool Equals(const void* ABuffer, int64_t ACount) const;
  // Parses the text with FromHexString and compares the resulting bytes, so a buffer can be
  // checked directly against a hex literal.
  bool Equals(std::string_view AHexString) const { return Equals(FromHexString(AHexString)); }

  void LoadFromStream(std::istream* AStream);
  void SaveToStream(std::ostream* AStream) const;

  const std::vector<uint8_t>& ToBytes() const noexcept { return FBytes; }
  // The bytes read as Windows ANSI text, returned as UTF-8.
  std::string ToString() const;
  std::string ToHexString() const { return ConvertToHexString(FBytes.data(), Size()); }
  std::string ToHexString(std::string_view APrefix, std::string_view ADelimiter) const {
    return ConvertToHexString(FBytes.data(), Size(), APrefix, ADelimiter);
  }

  // Converts implicitly to a read-only span over the bytes, which lets a buffer go wherever
  // std::span<const uint8_t> is expected. The span is valid only until the buffer is resized or
  // destroyed.
  operator std::span<const uint8_t>() const noexcept { return FBytes; }  // NOLINT

  friend TqevBuffer operator+(const TqevBuffer& A, const TqevBuffer& B);
  friend TqevBuffer operator+(const TqevBuffer& A, uint8_t B);
  friend TqevBuffer operator+(uint8_t A, const TqevBuffer& B);
  // Goes through Equals, so == compares contents rather than identity.
  friend bool operator==(const TqevBuffer& A, const TqevBuffer& B) { return A.Equals(B); }
  friend TqevBuffer operator&(const TqevBuffer& A, const TqevBuffer& B);
  friend TqevBuffer operator|(const TqevBuffer& A, const TqevBuffer& B);
  friend TqevBuffer operator^(const TqevBuffer& A, const TqevBuffer& B);

private:
  std::vector<uint8_t> FBytes;
};
