/*
 * Parses JSON text into a flat array of nodes and builds, edits and writes a tree of JSON values.
 * TJSONNodeReader walks UTF-8 bytes by recursive descent and appends one TJSONNode per value to
 * TJSONNodes. Each container's End points past its subtree, so its children are walked by jumping
 * from End to End. Node texts are views into the source where no decoding is needed, else copies
 * kept in the nodes' chunk store. ToValue turns nodes into TJSONValue objects, whose WriteJSON
 * emits compact text, and TqevJsonDocument wraps one root object for parsing, serializing,
 * pretty-printing and saving.
 */
#include "qev.core.json.h"

#include "platform.text.format.h"
#include "platform.text.unicode.h"
#include "qev.core.fileutils.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>

namespace {

void AppendHex4(std::string& out, unsigned unit) {
  static constexpr char digits[] = "0123456789ABCDEF";
  const char escape[6] = {'\\',
                          'u',
                          digits[(unit >> 12) & 0xF],
                          digits[(unit >> 8) & 0xF],
                          digits[(unit >> 4) & 0xF],
                          digits[unit & 0xF]};
  out.append(escape, sizeof escape);
}

// Judged by the text alone: "12" and "-0" count as whole, "1.0" and "1e3" do not.
bool IsWholeNumberText(std::string_view text) {
  return text.find_first_of(".eE") == std::string_view::npos;
}

// A number's value; out of range gives infinity or zero with its sign.
double JSONNumberToDouble(std::string_view text) {
  // from_chars, not strtod: the process locale must not change how numbers read.
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  // On overflow the exponent's sign decides: "1e-400" gives 0.0 and "-1e400" gives minus infinity.
  // Any other conversion failure gives 0.0.
  if (ec == std::errc::result_out_of_range) {
    const bool negative = !text.empty() && text[0] == '-';
    const bool tiny = text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    return negative ? -value : value;
  }
  return ec == std::errc() ? value : 0.0;
}

}  // namespace

// Recursive-descent reader over UTF-8 bytes, appending the nodes in document order.
class TJSONNodeReader {
public:
  // Node texts may be views into data, so data must stay alive as long as the nodes are read.
  TJSONNodeReader(TJSONNodes& nodes, std::string_view data, int maxDepth)
      : FNodes(nodes), FData(data), FMaxDepth(maxDepth) {}

  // Exactly one value with optional blanks around it; anything after it, even a second value,
  // fails.
  void ReadDocument() {
    SkipBlanks();
    ReadValue(0, {});
    SkipBlanks();
    if (FPos != FData.size()) Fail("unexpected text after the JSON value");
  }

private:
  // Fail reports syntax errors and FailLimit the depth limit, as two exception types; both give
  // the byte offset FPos.
  [[noreturn]] void Fail(const std::string& what) const {
    throw EJSONParseException("JSON parse error at byte " + std::to_string(FPos) + ": " + what);
  }

  [[noreturn]] void FailLimit(const std::string& what) const {
    throw EJSONLimitException("JSON parse error at byte " + std::to_string(FPos) + ": " + what);
  }

  bool AtEnd() const { return FPos >= FData.size(); }
  char Peek() const { return AtEnd() ? '\0' : FData[FPos]; }

  // Only the four JSON whitespace bytes are skipped.
  void SkipBlanks() {
    while (!AtEnd() &&
           (FData[FPos] == ' ' || FData[FPos] == '\t' || FData[FPos] == '\n' || FData[FPos] == '\r'))
      ++FPos;
  }

  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    ++FPos;
  }

  // A new node starts as a leaf, with End at its own index plus one and Count 0, until Close fixes
  // a container.
  uint32_t Add(TJSONKind kind, std::string_view name, std::string_view text = {}) {
    const auto index = static_cast<uint32_t>(FNodes.FNodes.size());
    FNodes.FNodes.push_back({kind, false, index + 1, 0, name, text});
    return index;
  }

  // Called after all children were appended, so End becomes the current node count and the subtree
  // runs from index + 1 to End - 1.
  void Close(uint32_t index, uint32_t count, bool uniqueNames = false) {
    TJSONNode& node = FNodes.FNodes[index];
    node.End = static_cast<uint32_t>(FNodes.FNodes.size());
    node.Count = count;
    node.UniqueNames = uniqueNames;
  }

  // Example: for "id" the print is 2<<24 ^ 'i'<<16 ^ 'd'<<8 ^ 'd'. Different names can share a
  // print, so a match is only a hint; all empty names give 0.
  static uint32_t NamePrint(std::string_view name) {
    if (name.empty()) return 0;
    return static_cast<uint32_t>(name.size()) << 24 ^ uint32_t(uint8_t(name.front())) << 16 ^
           uint32_t(uint8_t(name.back())) << 8 ^ uint8_t(name[name.size() / 2]);
  }

  // Whether a pair read so far in the object has the name.
  bool HasPair(uint32_t object, std::string_view name) const {
    const auto& nodes = FNodes.FNodes;
    // Visits only direct members: each step jumps to the member's End and skips its nested nodes.
    for (size_t i = object + 1; i < nodes.size(); i = nodes[i].End)
      if (nodes[i].Name == name) return true;
    return false;
  }

  // A text decoded into the scratch buffer moves to the store before the next text is read.
  std::string_view Kept(std::string_view text) {
    // FScratch is overwritten by the next ReadString, so decoded text is copied into the node
    // store; views into the source are kept as they are.
    return text.data() == FScratch.data() ? FNodes.Keep(text) : text;
  }

  // Depth grows only on entering a container, so the root container is at depth 1: maxDepth 2
  // accepts [[1]] and rejects [[[1]]] at the third bracket. Members are read at their container's
  // depth.
  void ReadValue(int depth, std::string_view name) {
    switch (Peek()) {
      case '{':
        return ReadObject(depth + 1, name);
      case '[':
        return ReadArray(depth + 1, name);
      case '"':
        Add(TJSONKind::String, name, Kept(ReadString()));
        return;
      case 't':
        ReadLiteral("true");
        Add(TJSONKind::True, name);
        return;
      case 'f':
        ReadLiteral("false");
        Add(TJSONKind::False, name);
        return;
      case 'n':
        ReadLiteral("null");
        Add(TJSONKind::Null, name);
        return;
      default:
        // A leading '+' or '.' does not start a number and fails here.
        if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) {
          Add(TJSONKind::Number, name, ReadNumber());
          return;
        }
        Fail(AtEnd() ? "unexpected end of the text" : "unexpected character");
    }
  }

  void CheckDepth(int depth) const {
    if (depth > FMaxDepth) FailLimit("nesting deeper than " + std::to_string(FMaxDepth) + " levels");
  }

  // A member name may repeat: both members are kept and only UniqueNames records it. An empty
  // object is marked unique.
  void ReadObject(int depth, std::string_view name) {
    CheckDepth(depth);
    Expect('{');
    const uint32_t object = Add(TJSONKind::Object, name);
    uint32_t count = 0;
    SkipBlanks();
    if (Peek() == '}') {
      ++FPos;
      Close(object, 0, true);
      return;
    }
    // Whether a name repeats, told by a fingerprint and checked by the names when two prints agree.
    uint32_t prints[JSONNodeMaxUniquePairs];
    bool unique = true;
    for (;;) {
      SkipBlanks();
      if (Peek() != '"') Fail("expected a member name");
      const std::string_view pairName = Kept(ReadString());
      // Past JSONNodeMaxUniquePairs members the object is marked not unique without a check, which
      // also keeps writes to prints inside its bounds.
      if (unique && count >= JSONNodeMaxUniquePairs) {
        unique = false;
      } else if (unique) {
        const uint32_t print = NamePrint(pairName);
        bool seen = false;
        for (uint32_t i = 0; i < count; ++i) seen |= prints[i] == print;
        // HasPair runs before this member's node is added, so it compares only with earlier
        // members.
        if (seen && HasPair(object, pairName)) unique = false;
        prints[count] = print;
      }
      SkipBlanks();
      Expect(':');
      SkipBlanks();
      ReadValue(depth, pairName);
      ++count;
      SkipBlanks();
      if (Peek() == ',') {
        ++FPos;
        continue;
      }
      Expect('}');
      Close(object, count, unique);
      return;
    }
  }

  // An empty array returns without Close, because the End and Count set by Add already describe a
  // node with no children.
  void ReadArray(int depth, std::string_view name) {
    CheckDepth(depth);
    Expect('[');
    const uint32_t array = Add(TJSONKind::Array, name);
    uint32_t count = 0;
    SkipBlanks();
    if (Peek() == ']') {
      ++FPos;
      return;
    }
    for (;;) {
      SkipBlanks();
      ReadValue(depth, {});
      ++count;
      SkipBlanks();
      if (Peek() == ',') {
        ++FPos;
        continue;
      }
      Expect(']');
      Close(array, count);
      return;
    }
  }

  void ReadLiteral(std::string_view word) {
    // Only the word itself is checked, so "nullx" reads as null and the stray 'x' fails later as
    // unexpected text.
    if (FData.substr(FPos, word.size()) != word) Fail("unknown literal");
    FPos += word.size();
  }

  // Follows the JSON number grammar and returns a view of the source, converted only when needed.
  // A leading zero takes one digit, so in "012" only "0" is read and the "12" fails later;
  // "-0.5e+3" is read whole, while "1." and "1e" fail for a missing digit.
  std::string_view ReadNumber() {
    const size_t start = FPos;
    auto digits = [&] {
      const size_t from = FPos;
      while (!AtEnd() && FData[FPos] >= '0' && FData[FPos] <= '9') ++FPos;
      if (FPos == from) Fail("expected a digit");
    };
    if (Peek() == '-') ++FPos;
    if (Peek() == '0') {
      ++FPos;
    } else {
      digits();
    }
    if (Peek() == '.') {
      ++FPos;
      digits();
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++FPos;
      if (Peek() == '+' || Peek() == '-') ++FPos;
      digits();
    }
    return FData.substr(start, FPos - start);
  }

  unsigned ReadHex4() {
    // Checks that four bytes remain before reading, so a cut-off escape fails instead of reading
    // past the end.
    if (FData.size() - FPos < 4) Fail("incomplete \\u escape");
    unsigned unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = FData[FPos++];
      unit <<= 4;
      if (c >= '0' && c <= '9')
        unit |= c - '0';
      else if (c >= 'a' && c <= 'f')
        unit |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        unit |= c - 'A' + 10;
      else
        Fail("bad hexadecimal digit in \\u escape");
    }
    return unit;
  }

  // A \u escape, with the low half of a surrogate pair when one follows; a lone half reads as U+FFFD.
  char32_t ReadUnicodeEscape() {
    const unsigned unit = ReadHex4();
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (FData.substr(FPos, 2) == "\\u") {
        const size_t back = FPos;
        FPos += 2;
        const unsigned low = ReadHex4();
        if (low >= 0xDC00 && low <= 0xDFFF) return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        FPos = back;
      }
      return 0xFFFD;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) return 0xFFFD;
    return unit;
  }

  // Moves past plain ASCII text eight bytes at a time, up to the first quote, backslash, control character
  // or byte from 0x80 on.
  void SkipPlainWords() {
    constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    while (FData.size() - FPos >= 8) {
      uint64_t word;
      std::memcpy(&word, FData.data() + FPos, 8);
      // Subtracting 0x20 from each byte and masking with ~word sets a byte's high bit when the
      // byte is below 0x20; the same test on the XORs flags bytes equal to a quote or backslash,
      // and OR-ing word flags bytes from 0x80 up.
      const uint64_t quotes = word ^ (ones * '"'), backslashes = word ^ (ones * '\\');
      // A byte below 0x20, a zero byte of either comparison, or a high bit; a hit can only give a false
      // alarm above a true one, and the byte loop looks at that.
      const uint64_t hits = ((word - ones * 0x20) & ~word) | ((quotes - ones) & ~quotes) |
                            ((backslashes - ones) & ~backslashes) | word;
      if (hits & highs) {
        // The lowest hit is a true one: the byte loop starts there.
        if constexpr (std::endian::native == std::endian::little) FPos += std::countr_zero(hits & highs) / 8;
        return;
      }
      FPos += 8;
    }
  }

  // The string's content: a view of the source while it needs no decoding, else the scratch buffer.
  std::string_view ReadString() {
    // Fast path: while the string has no escape and its non-ASCII runs are valid UTF-8, the result
    // is a view into FData with no copy.
    Expect('"');
    const size_t start = FPos;
    for (;;) {
      SkipPlainWords();
      if (AtEnd()) Fail("unterminated string");
      const unsigned char c = static_cast<unsigned char>(FData[FPos]);
      if (c == '"') {
        ++FPos;
        return FData.substr(start, FPos - 1 - start);
      }
      if (c < 0x20) Fail("control character in a string");
      if (c == '\\') break;
      if (c < 0x80) {
        ++FPos;
        continue;
      }
      const size_t from = FPos;
      while (!AtEnd() && static_cast<unsigned char>(FData[FPos]) >= 0x80) ++FPos;
      if (!platform::text::IsValidUtf8(FData.substr(from, FPos - from))) {
        // An invalid run sends the slow path back to the start of that run so the run can be
        // repaired there.
        FPos = from;
        break;
      }
    }
    // The slow path starts from a copy of the bytes already checked and goes on decoding from
    // FPos.
    FScratch.assign(FData, start, FPos - start);
    std::string& out = FScratch;
    for (;;) {
      if (AtEnd()) Fail("unterminated string");
      const unsigned char c = static_cast<unsigned char>(FData[FPos]);
      if (c == '"') {
        ++FPos;
        return out;
      }
      if (c < 0x20) Fail("control character in a string");
      if (c == '\\') {
        ++FPos;
        if (AtEnd()) Fail("unterminated string");
        const char e = FData[FPos++];
        switch (e) {
          case '"':
            out += '"';
            break;
          case '\\':
            out += '\\';
            break;
          case '/':
            out += '/';
            break;
          case 'b':
            out += '\b';
            break;
          case 'f':
            out += '\f';
            break;
          case 'n':
            out += '\n';
            break;
          case 'r':
            out += '\r';
            break;
          case 't':
            out += '\t';
            break;
          case 'u':
            platform::text::AppendUtf8(out, ReadUnicodeEscape());
            break;
          default:
            // Steps back so that the error offset points at the bad escape letter.
            --FPos;
            Fail("unknown escape");
        }
        continue;
      }
      if (c < 0x80) {
        // A run of plain ASCII goes in at once.
        const size_t from = FPos;
        while (FPos < FData.size()) {
          const unsigned char d = static_cast<unsigned char>(FData[FPos]);
          if (d < 0x20 || d >= 0x80 || d == '"' || d == '\\') break;
          ++FPos;
        }
        out.append(FData, from, FPos - from);
        continue;
      }
      // A run of non-ASCII bytes: copied when it is valid UTF-8, else decoded with replacement characters.
      const size_t from = FPos;
      while (!AtEnd() && static_cast<unsigned char>(FData[FPos]) >= 0x80) ++FPos;
      const std::string_view run = FData.substr(from, FPos - from);
      if (platform::text::IsValidUtf8(run))
        out += run;
      else
        out += platform::text::EncodeUtf8(platform::text::DecodeUtf8(run));
    }
  }

  TJSONNodes& FNodes;
  std::string_view FData;
  int FMaxDepth;
  size_t FPos = 0;
  std::string FScratch;
};

// ---- values ----

std::string TJSONValue::ToJSON() const {
  std::string out;
  WriteJSON(out);
  return out;
}

void AppendJSONString(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  for (size_t i = 0; i < text.size();) {
    // A run of characters written as they stand goes in at once.
    size_t plain = i;
    while (plain < text.size()) {
      const unsigned char c = static_cast<unsigned char>(text[plain]);
      if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\' || c == '/') break;
      ++plain;
    }
    out.append(text, i, plain - i);
    i = plain;
    if (i == text.size()) break;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '/':
          out += "\\/";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          AppendHex4(out, c);
      }
      ++i;
      continue;
    }
    // A run of non-ASCII bytes, decoded in place; a sequence cut short by an ASCII byte is malformed.
    while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x80) {
      const char32_t codePoint = platform::text::NextCodePoint(text, i);
      if (codePoint >= 0x10000) {
        AppendHex4(out, 0xD800 + ((codePoint - 0x10000) >> 10));
        AppendHex4(out, 0xDC00 + ((codePoint - 0x10000) & 0x3FF));
      } else {
        AppendHex4(out, codePoint);
      }
    }
  }
  out += '"';
}

void TJSONString::WriteJSON(std::string& out) const {
  AppendJSONString(out, FValue);
}

// Keeps the source text and works out the double and whether the number is whole once; text that
// does not convert gives a double of 0.0.
TJSONNumber::TJSONNumber(std::string text)
    : TJSONValue(TJSONKind::Number),
      FText(std::move(text)),
      FDouble(JSONNumberToDouble(FText)),
      FWhole(IsWholeNumberText(FText)) {}

TJSONNumber::TJSONNumber(int64_t value) : TJSONNumber(std::to_string(value)) {}

// Whole numbers keep their text exactly, so large integers lose no digits; others are formatted
// again from the double, so "1.50" comes back as FloatToStr(1.5).
std::string TJSONNumber::Value() const {
  return FWhole ? FText : platform::text::FloatToStr(FDouble);
}

namespace {

// Throws before the delegating constructor could dereference a null name.
const std::string& CheckedName(const std::unique_ptr<TJSONString>& jsonString) {
  if (!jsonString) throw EJSONException("A JSON pair needs a name and a value");
  return jsonString->Text();
}

}  // namespace

TJSONPair::TJSONPair(std::unique_ptr<TJSONString> jsonString, std::unique_ptr<TJSONValue> jsonValue)
    : TJSONPair(CheckedName(jsonString), std::move(jsonValue)) {}

TJSONPair::TJSONPair(std::string name, std::unique_ptr<TJSONValue> jsonValue)
    : FJsonString(std::move(name)), FJsonValue(std::move(jsonValue)) {
  if (!FJsonValue) throw EJSONException("A JSON pair needs a name and a value");
}

// A null pair is ignored; names are not checked, so duplicates can be added.
TJSONObject& TJSONObject::AddPair(std::unique_ptr<TJSONPair> pair) {
  if (pair) FPairs.push_back(std::move(pair));
  return *this;
}

TJSONObject& TJSONObject::AddPair(std::unique_ptr<TJSONString> name, std::unique_ptr<TJSONValue> value) {
  return AddPair(std::make_unique<TJSONPair>(std::move(name), std::move(value)));
}

TJSONObject& TJSONObject::AddPair(std::string name, std::unique_ptr<TJSONValue> value) {
  return AddPair(std::make_unique<TJSONPair>(std::move(name), std::move(value)));
}

TJSONObject& TJSONObject::AddPair(std::string name, std::string text) {
  return AddPair(std::move(name), std::make_unique<TJSONString>(std::move(text)));
}

// Takes out and hands back the first pair with that name, or null when none matches.
std::unique_ptr<TJSONPair> TJSONObject::RemovePair(std::string_view pairName) {
  for (auto it = FPairs.begin(); it != FPairs.end(); ++it) {
    if ((*it)->JsonString().Text() == pairName) {
      auto pair = std::move(*it);
      FPairs.erase(it);
      return pair;
    }
  }
  return nullptr;
}

TJSONPair* TJSONObject::GetPair(int index) const {
  return index >= 0 && index < Count() ? FPairs[index].get() : nullptr;
}

// When names repeat, the first match wins.
TJSONValue* TJSONObject::GetValue(std::string_view name) const {
  for (const auto& pair : FPairs)
    if (pair->JsonString().Text() == name) return &pair->JsonValue();
  return nullptr;
}

void TJSONObject::WriteJSON(std::string& out) const {
  out += '{';
  for (size_t i = 0; i < FPairs.size(); ++i) {
    if (i > 0) out += ',';
    FPairs[i]->JsonString().WriteJSON(out);
    out += ':';
    FPairs[i]->JsonValue().WriteJSON(out);
  }
  out += '}';
}

// A null element is ignored.
TJSONArray& TJSONArray::Add(std::unique_ptr<TJSONValue> element) {
  if (element) FElements.push_back(std::move(element));
  return *this;
}

TJSONValue* TJSONArray::Get(int index) const {
  return index >= 0 && index < Count() ? FElements[index].get() : nullptr;
}

void TJSONArray::WriteJSON(std::string& out) const {
  out += '[';
  for (size_t i = 0; i < FElements.size(); ++i) {
    if (i > 0) out += ',';
    FElements[i]->WriteJSON(out);
  }
  out += ']';
}

// The nodes are local, so their views into data are turned into owned values before returning.
std::unique_ptr<TJSONValue> ParseJSONValue(std::string_view data, int maxDepth, size_t maxSize) {
  TJSONNodes nodes;
  nodes.Parse(data, maxDepth, maxSize);
  return nodes.ToValue();
}

// ---- the nodes ----

std::string JSONNodeValue(const TJSONNode& node) {
  // Containers give an empty string; numbers follow the same rule as TJSONNumber::Value.
  switch (node.Kind) {
    case TJSONKind::String:
      return std::string(node.Text);
    case TJSONKind::Number:
      return IsWholeNumberText(node.Text) ? std::string(node.Text)
                                          : platform::text::FloatToStr(JSONNumberToDouble(node.Text));
    case TJSONKind::True:
      return "true";
    case TJSONKind::False:
      return "false";
    case TJSONKind::Null:
      return "null";
    default:
      return {};
  }
}

TJSONNodes::TJSONNodes() = default;
TJSONNodes::~TJSONNodes() = default;

// Starts from an empty state, then rejects text longer than maxSize before reading anything.
void TJSONNodes::Parse(std::string_view data, int maxDepth, size_t maxSize) {
  FNodes.clear();
  FStore.clear();
  FStoreUsed = FStoreSize = 0;
  if (data.size() > maxSize)
    throw EJSONLimitException("JSON text of " + std::to_string(data.size()) + " bytes exceeds the limit of " +
                              std::to_string(maxSize) + " bytes");
  // Nodes need at least two bytes each but for the first: a guess that saves most regrowing.
  FNodes.reserve(std::min<size_t>(data.size() / 8 + 1, size_t{1} << 20));
  try {
    TJSONNodeReader(*this, data, maxDepth).ReadDocument();
  } catch (...) {
    FNodes.clear();
    FStore.clear();
    FStoreUsed = FStoreSize = 0;
    throw;
  }
}

// Copies text into the current chunk and opens a new chunk of at least 64 KiB (or the text's size
// if larger) when it does not fit. Earlier chunks stay, so returned views remain valid until the
// next Parse; the unused tail of the previous chunk stays empty.
std::string_view TJSONNodes::Keep(std::string_view text) {
  if (FStoreSize - FStoreUsed < text.size()) {
    FStoreSize = std::max<size_t>(text.size(), 64 * 1024);
    FStore.push_back(std::make_unique<char[]>(FStoreSize));
    FStoreUsed = 0;
  }
  char* kept = FStore.back().get() + FStoreUsed;
  std::copy(text.begin(), text.end(), kept);
  FStoreUsed += text.size();
  return {kept, text.size()};
}

// Builds values recursively and walks children by End; each member node's Name becomes its pair
// name. A kind not listed gives null.
std::unique_ptr<TJSONValue> TJSONNodes::ToValue(uint32_t index) const {
  const TJSONNode& node = FNodes[index];
  switch (node.Kind) {
    case TJSONKind::String:
      return std::make_unique<TJSONString>(std::string(node.Text));
    case TJSONKind::Number:
      return std::make_unique<TJSONNumber>(std::string(node.Text));
    case TJSONKind::True:
      return std::make_unique<TJSONBool>(true);
    case TJSONKind::False:
      return std::make_unique<TJSONBool>(false);
    case TJSONKind::Null:
      return std::make_unique<TJSONNull>();
    case TJSONKind::Object: {
      auto object = std::make_unique<TJSONObject>();
      for (uint32_t i = index + 1; i < node.End; i = FNodes[i].End)
        object->AddPair(std::string(FNodes[i].Name), ToValue(i));
      return object;
    }
    case TJSONKind::Array: {
      auto array = std::make_unique<TJSONArray>();
      for (uint32_t i = index + 1; i < node.End; i = FNodes[i].End) array->Add(ToValue(i));
      return array;
    }
  }
  return nullptr;
}

// ---- the document ----

TqevJsonDocument::TqevJsonDocument() : FRoot(std::make_unique<TJSONObject>()) {}
TqevJsonDocument::~TqevJsonDocument() = default;

TqevJsonDocument& TqevJsonDocument::AddPair(std::unique_ptr<TJSONPair> pair) {
  FRoot->AddPair(std::move(pair));
  return *this;
}

TqevJsonDocument& TqevJsonDocument::AddPair(std::unique_ptr<TJSONString> name,
                                            std::unique_ptr<TJSONValue> value) {
  FRoot->AddPair(std::move(name), std::move(value));
  return *this;
}

TqevJsonDocument& TqevJsonDocument::AddPair(std::string name, std::unique_ptr<TJSONValue> value) {
  FRoot->AddPair(std::move(name), std::move(value));
  return *this;
}

TqevJsonDocument& TqevJsonDocument::AddPair(std::string name, std::string text) {
  FRoot->AddPair(std::move(name), std::move(text));
  return *this;
}

std::unique_ptr<TJSONPair> TqevJsonDocument::RemovePair(std::string_view pairName) {
  return FRoot->RemovePair(pairName);
}

TJSONPair* TqevJsonDocument::GetPair(int index) const {
  return FRoot->GetPair(index);
}
TJSONValue* TqevJsonDocument::GetValue(std::string_view name) const {
  return FRoot->GetValue(name);
}

// The root becomes an empty object first, so a failed parse leaves an empty document. A root that
// is not an object, such as [1], gives -1; on success the whole length is returned, because the
// reader accepts only text fully consumed.
int TqevJsonDocument::ParseRange(std::string_view data) {
  FRoot = std::make_unique<TJSONObject>();
  try {
    auto value = ParseJSONValue(data);
    if (value->Kind() != TJSONKind::Object) return -1;
    FRoot.reset(static_cast<TJSONObject*>(value.release()));
    return static_cast<int>(data.size());
  } catch (const EJSONParseException&) {
    return -1;
  }
}

// The count runs from pos to the end of data.
int TqevJsonDocument::Parse(const std::vector<uint8_t>& data, int pos, bool useBool) {
  return Parse(data, pos, static_cast<int>(data.size()) - pos, useBool);
}

int TqevJsonDocument::Parse(const std::vector<uint8_t>& data, int pos, int count, bool /*useBool*/) {
  // Example: pos 2 and count 5 need data.size() of at least 7, else the root is emptied and -1
  // returned. The sum is taken in size_t after the sign checks, so it cannot overflow int.
  if (pos < 0 || count < 0 || static_cast<size_t>(pos) + static_cast<size_t>(count) > data.size()) {
    FRoot = std::make_unique<TJSONObject>();
    return -1;
  }
  return ParseRange(std::string_view(reinterpret_cast<const char*>(data.data()) + pos, count));
}

int TqevJsonDocument::FromString(std::string_view jsonString) {
  return ParseRange(jsonString);
}

// Writes the compact form at idx, growing data when needed but never shrinking it, and returns the
// index past the text. Example: idx 3, a 10-byte text and a 5-byte vector give size 13 and return
// 13. A negative idx writes from 0.
int TqevJsonDocument::ToBytes(std::vector<uint8_t>& data, int idx) const {
  const std::string text = FRoot->ToJSON();
  if (idx < 0) idx = 0;
  if (data.size() < idx + text.size()) data.resize(idx + text.size());
  std::copy(text.begin(), text.end(), data.begin() + idx);
  return idx + static_cast<int>(text.size());
}

std::string TqevJsonDocument::ToString() const {
  const std::string compact = FRoot->ToJSON();
  // Formatting applies only to ToString and Save, not to ToBytes.
  return FFormated ? FormatJsonString(compact) : compact;
}

void TqevJsonDocument::Save(std::ostream& stream) const {
  const std::string text = ToString();
  if (text.empty()) return;
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!stream) throw platform::rtl::EWriteError("Stream write error");
}

void TqevJsonDocument::Save(const std::string& fileName) const {
  WriteFileWhole(fileName, ToString());
}

// Indents compact JSON by two spaces per level with CRLF breaks and copies string contents
// untouched; a backslash and the byte after it are copied together, so \" does not end a string.
// Example: {"a":[1]} becomes lines {, "a": [, 1, ], } indented 0, 2, 4, 2 and 0 spaces. Blanks
// already in the input are copied too, and empty containers get a blank indented line.
std::string TqevJsonDocument::FormatJsonString(std::string_view data) {
  std::string out;
  out.reserve(data.size() * 2);
  int depth = 0;
  bool inString = false;
  auto newLine = [&] {
    out += "\r\n";
    // The depth is clamped at 0, so surplus closing brackets give no negative indent.
    out.append(static_cast<size_t>(depth < 0 ? 0 : depth) * 2, ' ');
  };
  for (size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (inString) {
      out += c;
      if (c == '\\' && i + 1 < data.size())
        out += data[++i];
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"':
        out += c;
        inString = true;
        break;
      case '{':
      case '[':
        out += c;
        ++depth;
        newLine();
        break;
      case '}':
      case ']':
        --depth;
        newLine();
        out += c;
        break;
      case ',':
        out += c;
        newLine();
        break;
      case ':':
        out += ": ";
        break;
      default:
        out += c;
    }
  }
  return out;
}
