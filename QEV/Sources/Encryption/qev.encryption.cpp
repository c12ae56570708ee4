/*
 * Implements TqevBuffer, a byte array over a std::vector, with checked constructors, slicing, hex
 * text conversion, stream load and save, and byte-wise operators. Constructors reject negative
 * sizes, starts and counts with argument exceptions, and the text constructors turn a string into
 * UTF-16LE bytes. Slices go through Copy, which checks the range before copying; Left and Right
 * check their count first. The & | ^ operators share ByteWise and need equal sizes, while +
 * concatenates.
 */
#include "qev.encryption.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>

#include "platform.text.codepage.h"
#include "platform.text.unicode.h"
#include "qev.core.guard.h"

namespace {

constexpr std::string_view SBufferSizeMismatch = "Buffer size should be the same.";
// Uppercase digits, so ConvertToHexString writes 0x1F as "1F".
constexpr char HexDigits[] = "0123456789ABCDEF";

// Value of one hex digit in either case, or -1. FromHexString uses the -1 to drop any other
// character, such as spaces or commas.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Applies op to each pair of bytes at the same index. Sizes must match or EInvalidOpException is
// thrown, so a 4-byte and a 5-byte buffer cannot be combined.
template <typename Op>
TqevBuffer ByteWise(const TqevBuffer& A, const TqevBuffer& B, Op op) {
  if (A.Size() != B.Size()) throw platform::rtl::EInvalidOpException(std::string(SBufferSizeMismatch));
  TqevBuffer result(A.Size());
  for (int64_t i = 0; i < A.Size(); ++i) result.Memory()[i] = op(A.Memory()[i], B.Memory()[i]);
  return result;
}

}  // namespace

// A new buffer of ASize zero bytes; a size of 0 gives an empty buffer.
TqevBuffer::TqevBuffer(int64_t ASize) {
  if (ASize < 0) RaiseArgumentOutOfRangeException("size");
  FBytes.resize(static_cast<size_t>(ASize));
}

TqevBuffer::TqevBuffer(const void* ABuffer, int64_t ACount) : TqevBuffer(ABuffer, 0, ACount) {}

// A zero count returns before the null check, so (nullptr, 0, 0) gives an empty buffer. Only
// negative start and count are rejected, since a raw pointer carries no length to check against.
TqevBuffer::TqevBuffer(const void* ABuffer, int64_t AStartIndex, int64_t ACount) {
  if (AStartIndex < 0) RaiseArgumentOutOfRangeException("startIndex");
  if (ACount < 0) RaiseArgumentOutOfRangeException("count");
  if (ACount == 0) return;
  if (ABuffer == nullptr) RaiseArgumentNullException("buffer");
  const auto* start = static_cast<const uint8_t*>(ABuffer) + AStartIndex;
  FBytes.assign(start, start + ACount);
}

TqevBuffer::TqevBuffer(std::span<const uint8_t> ABuffer) : FBytes(ABuffer.begin(), ABuffer.end()) {}

// CheckRange validates startIndex and count against the span before any iterator is formed from
// them.
TqevBuffer::TqevBuffer(std::span<const uint8_t> ABuffer, int64_t AStartIndex, int64_t ACount) {
  CheckRange(ABuffer, AStartIndex, ACount);
  FBytes.assign(ABuffer.begin() + AStartIndex, ABuffer.begin() + AStartIndex + ACount);
}

// Text becomes its UTF-16LE bytes, so "AB" gives the 4 bytes 41 00 42 00.
TqevBuffer::TqevBuffer(std::string_view AText) : FBytes(platform::text::Utf8ToUtf16LEBytes(AText)) {}

TqevBuffer::TqevBuffer(std::u16string_view AText) : FBytes(platform::text::Utf16ToUtf16LEBytes(AText)) {}

// startIndex and count are in UTF-16 code units, not bytes: start 1 and count 2 on u"ABCD" give
// the bytes of "BC".
TqevBuffer::TqevBuffer(std::u16string_view AChars, int64_t AStartIndex, int64_t ACount) {
  CheckRange(std::span<const char16_t>(AChars.data(), AChars.size()), AStartIndex, ACount);
  FBytes = platform::text::Utf16ToUtf16LEBytes(
      AChars.substr(static_cast<size_t>(AStartIndex), static_cast<size_t>(ACount)));
}

TqevBuffer::TqevBuffer(const RawByteString& AText) : TqevBuffer(AText.AsSpan()) {}

// Takes the stream's bytes from its current position to the end.
TqevBuffer::TqevBuffer(std::istream* AStream) {
  LoadFromStream(AStream);
}

// Collects the hex digits and drops everything else, then pairs them into bytes.
TqevBuffer TqevBuffer::FromHexString(std::string_view AText) {
  std::string digits;
  digits.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    // A '0' right before 'x' or 'X' is dropped along with it, so "0x1A 0x2B" leaves the digits
    // "1A2B", which become the bytes 1A 2B.
    if (AText[i] == '0' && i + 1 < AText.size() && (AText[i + 1] == 'x' || AText[i + 1] == 'X')) {
      ++i;
      continue;
    }
    if (HexValue(AText[i]) >= 0) digits += AText[i];
  }
  // An odd digit count drops the last digit: "ABC" gives the single byte 0xAB.
  TqevBuffer result(static_cast<int64_t>(digits.size() / 2));
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    result.FBytes[i / 2] = static_cast<uint8_t>(HexValue(digits[i]) << 4 | HexValue(digits[i + 1]));
  return result;
}

std::string TqevBuffer::ConvertToHexString(const void* ABuffer, int64_t ACount) {
  return ConvertToHexString(ABuffer, ACount, {}, {});
}

// Each byte becomes the prefix plus two digits, with the delimiter only between bytes: {0x1F,
// 0xA0} with prefix "0x" and delimiter ", " gives "0x1F, 0xA0".
std::string TqevBuffer::ConvertToHexString(const void* ABuffer, int64_t ACount, std::string_view APrefix,
                                           std::string_view ADelimiter) {
  std::string text;
  // A zero or negative count yields empty text without reading ABuffer.
  if (ACount <= 0) return text;
  text.reserve(static_cast<size_t>(ACount) * (2 + APrefix.size() + ADelimiter.size()));
  const auto* bytes = static_cast<const uint8_t*>(ABuffer);
  for (int64_t i = 0; i < ACount; ++i) {
    if (i > 0) text += ADelimiter;
    text += APrefix;
    text += HexDigits[bytes[i] >> 4];
    text += HexDigits[bytes[i] & 0x0F];
  }
  return text;
}

std::vector<uint8_t> TqevBuffer::BytesOf(uint8_t AValue, int64_t ACount) {
  if (ACount < 0) RaiseArgumentOutOfRangeException("count");
  return std::vector<uint8_t>(static_cast<size_t>(ACount), AValue);
}

uint8_t TqevBuffer::GetByte(const void* ABuffer, int64_t AIndex) {
  if (AIndex < 0) RaiseArgumentOutOfRangeException("index");
  return static_cast<const uint8_t*>(ABuffer)[AIndex];
}

void TqevBuffer::SetByte(void* ABuffer, int64_t AIndex, uint8_t AValue) {
  if (AIndex < 0) RaiseArgumentOutOfRangeException("index");
  static_cast<uint8_t*>(ABuffer)[AIndex] = AValue;
}

// Growing fills the new bytes with 0; shrinking drops bytes from the end.
void TqevBuffer::SetSize(int64_t ASize) {
  if (ASize < 0) RaiseArgumentOutOfRangeException("size");
  FBytes.resize(static_cast<size_t>(ASize), 0);
}

// Both Items overloads check 0 <= index < Size(). GetByte and SetByte check only the lower bound.
uint8_t& TqevBuffer::Items(int64_t AIndex) {
  if (AIndex < 0 || AIndex >= Size()) RaiseArgumentOutOfRangeException("index");
  return FBytes[static_cast<size_t>(AIndex)];
}

uint8_t TqevBuffer::Items(int64_t AIndex) const {
  if (AIndex < 0 || AIndex >= Size()) RaiseArgumentOutOfRangeException("index");
  return FBytes[static_cast<size_t>(AIndex)];
}

std::vector<uint8_t> TqevBuffer::Copy(int64_t AStartIndex, int64_t ACount) const {
  CheckRange(FBytes, AStartIndex, ACount);
  return std::vector<uint8_t>(FBytes.begin() + AStartIndex, FBytes.begin() + AStartIndex + ACount);
}

// Copy checks the range, so Mid needs no check of its own.
TqevBuffer TqevBuffer::Mid(int64_t AStartIndex, int64_t ACount) const {
  return TqevBuffer(Copy(AStartIndex, ACount));
}

TqevBuffer TqevBuffer::Left(int64_t ACount) const {
  if (ACount < 0 || ACount > Size()) RaiseArgumentOutOfRangeException("count");
  return Mid(0, ACount);
}

// Right(2) on a 5-byte buffer is Mid(3, 2), the last two bytes.
TqevBuffer TqevBuffer::Right(int64_t ACount) const {
  if (ACount < 0 || ACount > Size()) RaiseArgumentOutOfRangeException("count");
  return Mid(Size() - ACount, ACount);
}

TqevBuffer TqevBuffer::Reverse() const {
  TqevBuffer result = *this;
  std::reverse(result.FBytes.begin(), result.FBytes.end());
  return result;
}

// Only grows: a buffer already at least ASize long comes back unchanged, never shortened. Growing
// 2 bytes to size 4 with 0xFF appends FF FF.
TqevBuffer TqevBuffer::EnsureSize(int64_t ASize, uint8_t AValue) const {
  TqevBuffer result = *this;
  if (Size() < ASize) result.FBytes.resize(static_cast<size_t>(ASize), AValue);
  return result;
}

// The four-iterator std::equal also compares lengths, so a mere prefix match is not equal.
bool TqevBuffer::Equals(std::span<const uint8_t> ABuffer) const {
  return std::equal(FBytes.begin(), FBytes.end(), ABuffer.begin(), ABuffer.end());
}

bool TqevBuffer::Equals(const void* ABuffer, int64_t ACount) const {
  if (ACount < 0) RaiseArgumentOutOfRangeException("count");
  if (ACount != Size()) return false;
  // memcmp is skipped for zero length, where FBytes.data() may be null.
  return ACount == 0 || std::memcmp(FBytes.data(), ABuffer, static_cast<size_t>(ACount)) == 0;
}

void TqevBuffer::LoadFromStream(std::istream* AStream) {
  if (AStream == nullptr) RaiseArgumentNullException("stream");
  // Finds the remaining length by seeking to the end and back to the saved position, so the read
  // starts where the stream was.
  const std::istream::pos_type position = AStream->tellg();
  AStream->seekg(0, std::ios::end);
  const std::istream::pos_type end = AStream->tellg();
  AStream->seekg(position);
  // tellg reports -1 on failure, for example on a stream that cannot seek.
  if (position == std::istream::pos_type(-1) || end == std::istream::pos_type(-1))
    throw platform::rtl::EReadError("Stream read error");
  FBytes.assign(static_cast<size_t>(end - position), 0);
  // An empty remainder skips the read. A short read fails the stream and throws EReadError.
  if (!FBytes.empty() && !AStream->read(reinterpret_cast<char*>(FBytes.data()), end - position))
    throw platform::rtl::EReadError("Stream read error");
}

void TqevBuffer::SaveToStream(std::ostream* AStream) const {
  if (AStream == nullptr) RaiseArgumentNullException("stream");
  if (!AStream->write(reinterpret_cast<const char*>(FBytes.data()), Size()))
    throw platform::rtl::EWriteError("Stream write error");
}

// Treats the bytes as single-byte text for AnsiToUtf8. This is not the reverse of the
// std::string_view constructor, which produces UTF-16LE.
std::string TqevBuffer::ToString() const {
  return platform::text::AnsiToUtf8(
      std::string_view(reinterpret_cast<const char*>(FBytes.data()), FBytes.size()));
}

TqevBuffer operator+(const TqevBuffer& A, const TqevBuffer& B) {
  TqevBuffer result = A;
  result.FBytes.insert(result.FBytes.end(), B.FBytes.begin(), B.FBytes.end());
  return result;
}

// Appends one byte; the next overload prepends one.
TqevBuffer operator+(const TqevBuffer& A, uint8_t B) {
  TqevBuffer result = A;
  result.FBytes.push_back(B);
  return result;
}

TqevBuffer operator+(uint8_t A, const TqevBuffer& B) {
  TqevBuffer result = B;
  result.FBytes.insert(result.FBytes.begin(), A);
  return result;
}

// All three operators need equal sizes; see ByteWise.
TqevBuffer operator&(const TqevBuffer& A, const TqevBuffer& B) {
  return ByteWise(A, B, [](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x & y); });
}

TqevBuffer operator|(const TqevBuffer& A, const TqevBuffer& B) {
  return ByteWise(A, B, [](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x | y); });
}

TqevBuffer operator^(const TqevBuffer& A, const TqevBuffer& B) {
  return ByteWise(A, B, [](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x ^ y); });
}
