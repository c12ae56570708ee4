#include "qev.core.json.h"

#include "platform.text.format.h"
#include "platform.text.unicode.h"
#include "qev.core.fileutils.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <limits>

namespace {

void AppendHex4(std::string& out, unsigned unit) {
  static constexpr char digits[] = "0123456789ABCDEF";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[(unit >> shift) & 0xF];
}

bool IsWholeNumberText(std::string_view text) {
  return text.find_first_of(".eE") == std::string_view::npos;
}

// Recursive-descent reader over UTF-8 bytes.
class TJSONReader {
public:
  TJSONReader(std::string_view data, int maxDepth) : FData(data), FMaxDepth(maxDepth) {}

  std::unique_ptr<TJSONValue> ReadDocument() {
    SkipBlanks();
    auto value = ReadValue(0);
    SkipBlanks();
    if (FPos != FData.size()) Fail("unexpected text after the JSON value");
    return value;
  }

private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw EJSONParseException("JSON parse error at byte " + std::to_string(FPos) + ": " + what);
  }

  [[noreturn]] void FailLimit(const std::string& what) const {
    throw EJSONLimitException("JSON parse error at byte " + std::to_string(FPos) + ": " + what);
  }

  bool AtEnd() const { return FPos >= FData.size(); }
  char Peek() const { return AtEnd() ? '\0' : FData[FPos]; }

  void SkipBlanks() {
    while (!AtEnd() &&
           (FData[FPos] == ' ' || FData[FPos] == '\t' || FData[FPos] == '\n' || FData[FPos] == '\r'))
      ++FPos;
  }

  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    ++FPos;
  }

  std::unique_ptr<TJSONValue> ReadValue(int depth) {
    switch (Peek()) {
      case '{':
        return ReadObject(depth + 1);
      case '[':
        return ReadArray(depth + 1);
      case '"':
        return std::make_unique<TJSONString>(ReadString());
      case 't':
        ReadLiteral("true");
        return std::make_unique<TJSONBool>(true);
      case 'f':
        ReadLiteral("false");
        return std::make_unique<TJSONBool>(false);
      case 'n':
        ReadLiteral("null");
        return std::make_unique<TJSONNull>();
      default:
        if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) return ReadNumber();
        Fail(AtEnd() ? "unexpected end of the text" : "unexpected character");
    }
  }

  void CheckDepth(int depth) const {
    if (depth > FMaxDepth) FailLimit("nesting deeper than " + std::to_string(FMaxDepth) + " levels");
  }

  std::unique_ptr<TJSONObject> ReadObject(int depth) {
    CheckDepth(depth);
    Expect('{');
    auto object = std::make_unique<TJSONObject>();
    SkipBlanks();
    if (Peek() == '}') {
      ++FPos;
      return object;
    }
    for (;;) {
      SkipBlanks();
      if (Peek() != '"') Fail("expected a member name");
      std::string name = ReadString();
      SkipBlanks();
      Expect(':');
      SkipBlanks();
      object->AddPair(std::move(name), ReadValue(depth));
      SkipBlanks();
      if (Peek() == ',') {
        ++FPos;
        continue;
      }
      Expect('}');
      return object;
    }
  }

  std::unique_ptr<TJSONArray> ReadArray(int depth) {
    CheckDepth(depth);
    Expect('[');
    auto array = std::make_unique<TJSONArray>();
    SkipBlanks();
    if (Peek() == ']') {
      ++FPos;
      return array;
    }
    for (;;) {
      SkipBlanks();
      array->Add(ReadValue(depth));
      SkipBlanks();
      if (Peek() == ',') {
        ++FPos;
        continue;
      }
      Expect(']');
      return array;
    }
  }

  void ReadLiteral(std::string_view word) {
    if (FData.substr(FPos, word.size()) != word) Fail("unknown literal");
    FPos += word.size();
  }

  std::unique_ptr<TJSONNumber> ReadNumber() {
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
    return std::make_unique<TJSONNumber>(std::string(FData.substr(start, FPos - start)));
  }

  unsigned ReadHex4() {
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

  std::string ReadString() {
    Expect('"');
    std::string out;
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

  std::string_view FData;
  int FMaxDepth;
  size_t FPos = 0;
};

}  // namespace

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
    size_t end = i + 1;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
    for (char16_t unit : platform::text::Utf8ToUtf16(text.substr(i, end - i))) AppendHex4(out, unit);
    i = end;
  }
  out += '"';
}

void TJSONString::WriteJSON(std::string& out) const {
  AppendJSONString(out, FValue);
}

TJSONNumber::TJSONNumber(std::string text)
    : TJSONValue(TJSONKind::Number), FText(std::move(text)), FWhole(IsWholeNumberText(FText)) {
  // from_chars, not strtod: the process locale must not change how numbers read.
  const char* first = FText.data();
  const char* last = first + FText.size();
  const auto [end, ec] = std::from_chars(first, last, FDouble);
  if (ec == std::errc::result_out_of_range) {
    const bool negative = !FText.empty() && FText[0] == '-';
    const bool tiny = FText.find("e-") != std::string::npos || FText.find("E-") != std::string::npos;
    FDouble = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    if (negative) FDouble = -FDouble;
  } else if (ec != std::errc()) {
    FDouble = 0.0;
  }
  (void)end;
}

TJSONNumber::TJSONNumber(int64_t value) : TJSONNumber(std::to_string(value)) {}

std::string TJSONNumber::Value() const {
  return FWhole ? FText : platform::text::FloatToStr(FDouble);
}

namespace {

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

std::unique_ptr<TJSONValue> ParseJSONValue(std::string_view data, int maxDepth, size_t maxSize) {
  if (data.size() > maxSize)
    throw EJSONLimitException("JSON text of " + std::to_string(data.size()) + " bytes exceeds the limit of " +
                              std::to_string(maxSize) + " bytes");
  return TJSONReader(data, maxDepth).ReadDocument();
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

int TqevJsonDocument::Parse(const std::vector<uint8_t>& data, int pos, bool useBool) {
  return Parse(data, pos, static_cast<int>(data.size()) - pos, useBool);
}

int TqevJsonDocument::Parse(const std::vector<uint8_t>& data, int pos, int count, bool /*useBool*/) {
  if (pos < 0 || count < 0 || static_cast<size_t>(pos) + static_cast<size_t>(count) > data.size()) {
    FRoot = std::make_unique<TJSONObject>();
    return -1;
  }
  return ParseRange(std::string_view(reinterpret_cast<const char*>(data.data()) + pos, count));
}

int TqevJsonDocument::FromString(std::string_view jsonString) {
  return ParseRange(jsonString);
}

int TqevJsonDocument::ToBytes(std::vector<uint8_t>& data, int idx) const {
  const std::string text = FRoot->ToJSON();
  if (idx < 0) idx = 0;
  if (data.size() < idx + text.size()) data.resize(idx + text.size());
  std::copy(text.begin(), text.end(), data.begin() + idx);
  return idx + static_cast<int>(text.size());
}

std::string TqevJsonDocument::ToString() const {
  const std::string compact = FRoot->ToJSON();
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

std::string TqevJsonDocument::FormatJsonString(std::string_view data) {
  std::string out;
  out.reserve(data.size() * 2);
  int depth = 0;
  bool inString = false;
  auto newLine = [&] {
    out += "\r\n";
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
