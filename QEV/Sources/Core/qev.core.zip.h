#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform.rtl.exceptions.h"

TLY_DECLARE_EXCEPTION(EZLibError, platform::rtl::Exception);
TLY_DECLARE_EXCEPTION(EZCompressionError, EZLibError);
TLY_DECLARE_EXCEPTION(EZDecompressionError, EZLibError);

// The encodings a text is turned into bytes with before compression, and read back with after.
enum class TGzipTextEncoding { UTF8, Unicode /* UTF-16LE */, ANSI /* Windows-1250 */ };

// Gzip streams only (zlib window bits 31); a zlib or raw deflate stream is refused.
class TGzip {
public:
  // Inflating stops with an error beyond this many bytes, so a small bomb cannot fill memory or disk.
  static constexpr size_t DefaultMaxOutputSize = size_t(256) << 20;

  static void Compress(std::istream& AInputStream, std::ostream& AOutputStream);
  static std::vector<uint8_t> Compress(const std::vector<uint8_t>& AInput);
  static std::string Compress(std::string_view AInput, TGzipTextEncoding AInputEncoding);

  static std::vector<uint8_t> DeCompress(const std::vector<uint8_t>& AInput,
                                         size_t AMaxOutputSize = DefaultMaxOutputSize);
  static std::string DeCompress(std::string_view AInput, TGzipTextEncoding AOutputEncoding,
                                size_t AMaxOutputSize = DefaultMaxOutputSize);
  static void DeCompress(std::istream& AInputStream, std::ostream& AOutputStream,
                         size_t AMaxOutputSize = DefaultMaxOutputSize);
};

// Standard Base64 (RFC 4648 alphabet, "=" padding).
class TqevBase64 {
public:
  // With ALineBreaks a CR LF follows every 76 output characters.
  static std::string Encode(const std::vector<uint8_t>& ABytes, bool ALineBreaks = false);
  // CR and LF are skipped; any other character outside the alphabet raises EConvertError.
  static std::vector<uint8_t> Decode(std::string_view AText);
  // The number of bytes Decode makes of a well-formed text (never fewer for any text), counted
  // without decoding, so that a size limit can refuse the text first.
  static size_t DecodedSize(std::string_view AText);
};
