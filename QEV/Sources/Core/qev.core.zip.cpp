/*
 * Compresses and decompresses gzip data with zlib over byte vectors, streams and Base64 text, and
 * implements the Base64 codec itself. Deflate and Inflate pull input through a Reader until it
 * returns an empty view and push each output chunk to a Writer, so the public methods only pick
 * adapters: FromBytes or FromStream for input, ToBytes, ToStream or a capped vector writer for
 * output. Text variants convert the text to the chosen byte encoding, gzip it and Base64-encode
 * the result; decompression runs the chain backwards. Decompression counts its output and raises
 * once it passes the caller's limit.
 */
#include "qev.core.zip.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "platform.text.codepage.h"
#include "platform.text.unicode.h"

namespace {

// zlib reads window bits above 15 as a request for a gzip header and trailer: 15 + 16 = 31, used
// in both directions.
constexpr int GzipWindowBits = 31;
// Size of the output buffer in both loops and of each stream read.
constexpr size_t ChunkSize = 64 * 1024;

// Pulls input pieces; an empty view means the input is exhausted.
using Reader = std::function<std::string_view()>;
using Writer = std::function<void(const uint8_t*, size_t)>;

// Each piece read goes to deflate; the first empty piece switches to Z_FINISH, after which the
// loop stops. A memLevel of 8 and the default strategy are zlib's usual settings.
void Deflate(const Reader& read, const Writer& write, int level) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, GzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw EZCompressionError("Compression could not start");
  std::array<uint8_t, ChunkSize> out;
  try {
    int flush = Z_NO_FLUSH;
    while (flush != Z_FINISH) {
      std::string_view piece = read();
      flush = piece.empty() ? Z_FINISH : Z_NO_FLUSH;
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
      z.avail_in = static_cast<uInt>(piece.size());
      int rc;
      // Drains output until a call leaves room in the buffer, which means deflate has taken all of
      // the current piece, so the reader may reuse its memory on the next call; the writer can
      // receive a zero-length chunk.
      do {
        z.next_out = out.data();
        z.avail_out = out.size();
        rc = deflate(&z, flush);
        if (rc == Z_STREAM_ERROR) throw EZCompressionError("Compression failed");
        write(out.data(), out.size() - z.avail_out);
      } while (z.avail_out == 0);
      // After Z_FINISH the stream must report its end; anything else means the trailer was not
      // completed.
      if (flush == Z_FINISH && rc != Z_STREAM_END) throw EZCompressionError("Compression failed");
    }
  } catch (...) {
    // Frees zlib's state before the exception leaves, whether it came from zlib, the reader or the
    // writer.
    deflateEnd(&z);
    throw;
  }
  deflateEnd(&z);
}

// New input is read only when zlib has used up the last piece and the previous call did not fill
// the whole buffer; a full buffer means output may still be pending, so inflate runs again without
// new input. The loop ends only when the reader returns an empty piece at such a point.
void Inflate(const Reader& read, const Writer& write, size_t maxOutput) {
  z_stream z{};
  if (inflateInit2(&z, GzipWindowBits) != Z_OK) throw EZDecompressionError("Decompression could not start");
  std::array<uint8_t, ChunkSize> out;
  size_t total = 0;
  bool inMember = false;  // bytes of a gzip member have been read and its end not yet met
  bool anyMember = false;
  bool outputFull = false;  // zlib may hold more output although the input is used up
  try {
    while (true) {
      if (z.avail_in == 0 && !outputFull) {
        std::string_view piece = read();
        if (piece.empty()) break;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        z.avail_in = static_cast<uInt>(piece.size());
      }
      if (z.avail_in > 0) inMember = true;
      z.next_out = out.data();
      z.avail_out = out.size();
      int rc = inflate(&z, Z_NO_FLUSH);
      // Z_BUF_ERROR only means that no progress was possible with the current buffers; other
      // codes, such as a data error, raise with zlib's message when it gives one.
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
        throw EZDecompressionError(z.msg ? std::string("Invalid gzip data: ") + z.msg : "Invalid gzip data");
      size_t produced = out.size() - z.avail_out;
      outputFull = z.avail_out == 0;
      total += produced;
      // The total is checked before the chunk is written, so the output already delivered stays
      // within the limit: with a limit of 100000 the first 65536-byte chunk is written and the
      // second raises at 131072.
      if (total > maxOutput)
        throw EZDecompressionError("The decompressed data exceeds " + std::to_string(maxOutput) + " bytes");
      write(out.data(), produced);
      if (rc == Z_STREAM_END) {
        // Concatenated gzip members form one stream.
        inMember = false;
        anyMember = true;
        outputFull = false;
        // The reset leaves unused input in z, so the next pass starts the following member where
        // this one ended.
        inflateReset(&z);
      }
    }
    // Input that stops inside a member, or holds no complete member at all, an empty input
    // included, is rejected.
    if (inMember || !anyMember) throw EZDecompressionError("The gzip data is truncated");
  } catch (...) {
    inflateEnd(&z);
    throw;
  }
  inflateEnd(&z);
}

// Yields the whole view once, then empty ones; the viewed bytes must outlive the reader.
Reader FromBytes(std::string_view bytes) {
  return [bytes, done = false]() mutable {
    if (done) return std::string_view();
    done = true;
    return bytes;
  };
}

// Clears the error flags and rewinds to position 0, so the whole stream is processed whatever its
// current position; a seek that fails leaves the stream failed, and the reader then yields
// nothing.
Reader FromStream(std::istream& in) {
  in.clear();
  in.seekg(0);
  return [&in, buffer = std::string(ChunkSize, '\0')]() mutable {
    // The buffer is reused, so each view lasts until the next call; a short final read still
    // returns its bytes, and the failed state it leaves ends the input on the following call.
    if (!in) return std::string_view();
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    return std::string_view(buffer.data(), static_cast<size_t>(in.gcount()));
  };
}

Writer ToStream(std::ostream& out) {
  return [&out](const uint8_t* data, size_t size) {
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // A failed write raises at once instead of carrying on into a broken stream.
    if (!out) throw EZLibError("The output stream could not be written");
  };
}

Writer ToBytes(std::vector<uint8_t>& out) {
  return [&out](const uint8_t* data, size_t size) { out.insert(out.end(), data, data + size); };
}

std::string_view View(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Unicode means UTF-16LE bytes, ANSI the Utf8ToAnsi conversion, and UTF8 the text's own bytes.
std::vector<uint8_t> TextToBytes(std::string_view text, TGzipTextEncoding encoding) {
  switch (encoding) {
    case TGzipTextEncoding::Unicode:
      return platform::text::Utf8ToUtf16LEBytes(text);
    case TGzipTextEncoding::ANSI: {
      std::string ansi = platform::text::Utf8ToAnsi(text);
      return {ansi.begin(), ansi.end()};
    }
    case TGzipTextEncoding::UTF8:
      break;
  }
  return {text.begin(), text.end()};
}

std::string BytesToText(const std::vector<uint8_t>& bytes, TGzipTextEncoding encoding) {
  switch (encoding) {
    case TGzipTextEncoding::Unicode:
      return platform::text::Utf16LEBytesToUtf8(bytes);
    case TGzipTextEncoding::ANSI:
      return platform::text::AnsiToUtf8(View(bytes));
    case TGzipTextEncoding::UTF8:
      break;
  }
  // Malformed sequences become U+FFFD, as a UTF-8 decoder does.
  std::string text(View(bytes));
  platform::text::RepairUtf8(text);
  return text;
}

// Maps a sextet value to its character: 0 is 'A' and 63 is '/'.
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each byte's sextet, or one of the marks below.
constexpr uint8_t Base64Invalid = 0xFF, Base64LineBreak = 0xFE, Base64Pad = 0xFD;

// The reverse of Alphabet for every byte value; the marks are all 64 or more, so a single >= 64
// test separates alphabet characters from everything else.
constexpr std::array<uint8_t, 256> MakeBase64Table() {
  std::array<uint8_t, 256> table{};
  table.fill(Base64Invalid);
  for (uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(Alphabet[i])] = i;
  table['\r'] = table['\n'] = Base64LineBreak;
  table['='] = Base64Pad;
  return table;
}

constexpr std::array<uint8_t, 256> Base64Table = MakeBase64Table();

}  // namespace

void TGzip::Compress(std::istream& AInputStream, std::ostream& AOutputStream) {
  Deflate(FromStream(AInputStream), ToStream(AOutputStream), Z_DEFAULT_COMPRESSION);
}

// The in-memory variants compress at Z_BEST_SPEED, while the stream variant uses zlib's default
// level.
std::vector<uint8_t> TGzip::Compress(const std::vector<uint8_t>& AInput) {
  std::vector<uint8_t> out;
  Deflate(FromBytes(View(AInput)), ToBytes(out), Z_BEST_SPEED);
  return out;
}

std::string TGzip::Compress(std::string_view AInput, TGzipTextEncoding AInputEncoding) {
  return TqevBase64::Encode(Compress(TextToBytes(AInput, AInputEncoding)));
}

std::vector<uint8_t> TGzip::DeCompress(const std::vector<uint8_t>& AInput, size_t AMaxOutputSize) {
  std::vector<uint8_t> out;
  // A gzip stream ends with its inflated size (modulo 2^32). It comes from outside, so it is only
  // the first guess, and neither it nor any later growth reserves more than the cap.
  if (AInput.size() >= 18) {
    // 18 bytes is the smallest gzip member, a 10-byte header and an 8-byte trailer; the last four
    // bytes hold the size in little-endian order, so 00 10 00 00 reserves 4096 bytes.
    const uint8_t* size = AInput.data() + AInput.size() - 4;
    out.reserve(
        std::min<size_t>(size[0] | size[1] << 8 | size[2] << 16 | uint32_t(size[3]) << 24, AMaxOutputSize));
  }
  Inflate(
      FromBytes(View(AInput)),
      [&out, AMaxOutputSize](const uint8_t* data, size_t size) {
        // Doubling keeps appends cheap, and the reserve never goes past the limit; Inflate raises
        // before calling this once the total passes the limit, so the capped reserve still fits
        // the chunk.
        if (out.size() + size > out.capacity())
          out.reserve(std::min(std::max(out.capacity() * 2, out.size() + size), AMaxOutputSize));
        out.insert(out.end(), data, data + size);
      },
      AMaxOutputSize);
  return out;
}

std::string TGzip::DeCompress(std::string_view AInput, TGzipTextEncoding AOutputEncoding,
                              size_t AMaxOutputSize) {
  // The Base64 text goes through Utf8ToAnsi to get single-byte characters before decoding.
  std::string ansi = platform::text::Utf8ToAnsi(AInput);
  return BytesToText(DeCompress(TqevBase64::Decode(ansi), AMaxOutputSize), AOutputEncoding);
}

// The input stream is rewound to its start, as in Compress.
void TGzip::DeCompress(std::istream& AInputStream, std::ostream& AOutputStream, size_t AMaxOutputSize) {
  Inflate(FromStream(AInputStream), ToStream(AOutputStream), AMaxOutputSize);
}

std::string TqevBase64::Encode(const std::vector<uint8_t>& ABytes, bool ALineBreaks) {
  std::string out;
  // Four characters for each started group of three bytes, plus two break characters per 57 input
  // bytes, one full 76-character line.
  out.reserve((ABytes.size() + 2) / 3 * 4 + (ALineBreaks ? ABytes.size() / 57 * 2 : 0));
  size_t lineLength = 0;
  auto put = [&](char c) {
    // A break goes before the 77th character of a line, so the text never starts or ends with one.
    if (ALineBreaks && lineLength == 76) {
      out += "\r\n";
      lineLength = 0;
    }
    out += c;
    ++lineLength;
  };
  // Each group of three bytes becomes four characters, and a short last group is padded: bytes
  // 0x4D 0x61 give n = 0x4D6100 and "TWE=".
  for (size_t i = 0; i < ABytes.size(); i += 3) {
    uint32_t n = uint32_t(ABytes[i]) << 16;
    size_t left = ABytes.size() - i;
    if (left > 1) n |= uint32_t(ABytes[i + 1]) << 8;
    if (left > 2) n |= ABytes[i + 2];
    put(Alphabet[(n >> 18) & 63]);
    put(Alphabet[(n >> 12) & 63]);
    put(left > 1 ? Alphabet[(n >> 6) & 63] : '=');
    put(left > 2 ? Alphabet[n & 63] : '=');
  }
  return out;
}

size_t TqevBase64::DecodedSize(std::string_view AText) {
  // Estimates without validating: every character other than a line break or "=" counts as a
  // sextet, and only trailing "=" is dropped as padding.
  size_t sextets = 0, padding = 0;
  for (char c : AText) {
    if (c == '\r' || c == '\n') continue;
    if (c == '=') {
      ++padding;
    } else {
      sextets += padding + 1;  // a "=" inside the text is no padding
      padding = 0;
    }
  }
  // Full groups give 3 bytes each and a partial group 6 bits per sextet, rounded down: "TWE=" has
  // 3 sextets, so 0 + 18 / 8 = 2 bytes.
  return sextets / 4 * 3 + (sextets % 4) * 6 / 8;
}

std::vector<uint8_t> TqevBase64::Decode(std::string_view AText) {
  // Upper bound of 3 bytes per 4 characters plus one partial group; the vector is cut to the bytes
  // actually written at the end.
  std::vector<uint8_t> out(AText.size() / 4 * 3 + 3);
  uint8_t* put = out.data();
  uint32_t bits = 0;
  int count = 0;    // sextets in the current group
  int padding = 0;  // "=" seen; only more "=" (and line breaks) may follow
  const auto* text = reinterpret_cast<const unsigned char*>(AText.data());
  const size_t size = AText.size();
  for (size_t i = 0; i < size; ++i) {
    // Whole groups of four alphabet characters, the bulk of any text, at once.
    while (count == 0 && padding == 0 && i + 4 <= size) {
      // Any character outside the alphabet, whether a break, "=" or an invalid byte, stops the
      // fast path, and the per-character code below handles it.
      const uint32_t a = Base64Table[text[i]], b = Base64Table[text[i + 1]], c = Base64Table[text[i + 2]],
                     d = Base64Table[text[i + 3]];
      if ((a | b | c | d) >= 64) break;
      const uint32_t group = a << 18 | b << 12 | c << 6 | d;
      put[0] = uint8_t(group >> 16);
      put[1] = uint8_t(group >> 8);
      put[2] = uint8_t(group);
      put += 3;
      i += 4;
    }
    // The fast path can consume the text to its end.
    if (i == size) break;
    const uint8_t sextet = Base64Table[text[i]];
    // An alphabet character after padding fails this test and reaches the invalid-character error,
    // so "TW=E" is rejected.
    if (sextet < 64 && padding == 0) {
      bits = (bits << 6) | sextet;
      if (++count == 4) {
        put[0] = uint8_t(bits >> 16);
        put[1] = uint8_t(bits >> 8);
        put[2] = uint8_t(bits);
        put += 3;
        bits = 0;
        count = 0;
      }
      continue;
    }
    if (sextet == Base64LineBreak) continue;
    if (sextet == Base64Pad) {
      // Padding may start only after 2 or 3 sextets and may fill the group up to four but not
      // beyond: "TW==" and "TWE=" pass, while "T===", "TWE==" and a "=" after a complete group
      // raise.
      if (count < 2 || count + padding >= 4) throw platform::rtl::EConvertError("Invalid Base64 padding");
      ++padding;
      continue;
    }
    throw platform::rtl::EConvertError("Invalid character in Base64 text");
  }
  // A last group of 2 or 3 characters, padded or not.
  if (count == 1) throw platform::rtl::EConvertError("Truncated Base64 text");
  // Padding that stops short of four, as in "TW=", is rejected, while an unpadded 2- or
  // 3-character tail is accepted.
  if (padding > 0 && count + padding != 4) throw platform::rtl::EConvertError("Invalid Base64 padding");
  // Two sextets carry 12 bits, whose top 8 form one byte; three carry 18 bits, whose top 16 form
  // two bytes, and the low 2 bits are dropped.
  if (count == 2) *put++ = uint8_t(bits >> 4);
  if (count == 3) {
    put[0] = uint8_t(bits >> 10);
    put[1] = uint8_t(bits >> 2);
    put += 2;
  }
  out.resize(static_cast<size_t>(put - out.data()));
  return out;
}
