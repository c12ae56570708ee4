#pragma once

#include "platform.rtl.exceptions.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The JSON object model: objects keep their pairs in the order they were added, strings hold UTF-8 text.
// Everything written is compact, pure ASCII JSON (see TJSONValue::ToJSON).

TLY_DECLARE_EXCEPTION(EJSONException, platform::rtl::Exception);
TLY_DECLARE_EXCEPTION(EJSONParseException, EJSONException);
// Nesting too deep or a text too long: refused before it is read.
TLY_DECLARE_EXCEPTION(EJSONLimitException, EJSONParseException);

enum class TJSONKind : uint8_t { String, Number, True, False, Null, Object, Array };

class TJSONValue {
public:
  virtual ~TJSONValue() = default;
  TJSONValue(const TJSONValue&) = delete;
  TJSONValue& operator=(const TJSONValue&) = delete;

  TJSONKind Kind() const { return FKind; }
  // The value as text: a string's content, a number's text (digits for a whole number, otherwise the
  // general floating-point text in the regional settings), "true", "false", "null"; "" for objects and
  // arrays.
  virtual std::string Value() const = 0;
  // Appends the compact JSON text.
  virtual void WriteJSON(std::string& out) const = 0;
  std::string ToJSON() const;

protected:
  explicit TJSONValue(TJSONKind kind) : FKind(kind) {}

private:
  TJSONKind FKind;
};

class TJSONString final : public TJSONValue {
public:
  explicit TJSONString(std::string value = {}) : TJSONValue(TJSONKind::String), FValue(std::move(value)) {}
  std::string Value() const override { return FValue; }
  const std::string& Text() const { return FValue; }  // the content without a copy
  void WriteJSON(std::string& out) const override;

private:
  std::string FValue;
};

class TJSONNumber final : public TJSONValue {
public:
  // `text` is a number in JSON syntax; it is written back as it stands.
  explicit TJSONNumber(std::string text);
  explicit TJSONNumber(int64_t value);
  std::string Value() const override;
  double AsDouble() const { return FDouble; }
  void WriteJSON(std::string& out) const override { out += FText; }

private:
  std::string FText;
  double FDouble;
  bool FWhole;
};

class TJSONBool final : public TJSONValue {
public:
  explicit TJSONBool(bool value) : TJSONValue(value ? TJSONKind::True : TJSONKind::False) {}
  bool AsBoolean() const { return Kind() == TJSONKind::True; }
  std::string Value() const override { return AsBoolean() ? "true" : "false"; }
  void WriteJSON(std::string& out) const override { out += Value(); }
};

class TJSONNull final : public TJSONValue {
public:
  TJSONNull() : TJSONValue(TJSONKind::Null) {}
  std::string Value() const override { return "null"; }
  void WriteJSON(std::string& out) const override { out += "null"; }
};

class TJSONPair {
public:
  TJSONPair(std::unique_ptr<TJSONString> jsonString, std::unique_ptr<TJSONValue> jsonValue);
  TJSONPair(std::string name, std::unique_ptr<TJSONValue> jsonValue);

  const TJSONString& JsonString() const { return FJsonString; }
  std::string Name() const { return FJsonString.Value(); }
  TJSONValue& JsonValue() const { return *FJsonValue; }

private:
  // The name lives in the pair: one allocation less for every member read.
  TJSONString FJsonString;
  std::unique_ptr<TJSONValue> FJsonValue;
};

class TJSONObject final : public TJSONValue {
public:
  TJSONObject() : TJSONValue(TJSONKind::Object) {}

  TJSONObject& AddPair(std::unique_ptr<TJSONPair> pair);
  TJSONObject& AddPair(std::unique_ptr<TJSONString> name, std::unique_ptr<TJSONValue> value);
  TJSONObject& AddPair(std::string name, std::unique_ptr<TJSONValue> value);
  TJSONObject& AddPair(std::string name, std::string text);
  // Takes the first pair of that name out of the object; nullptr when there is none.
  std::unique_ptr<TJSONPair> RemovePair(std::string_view pairName);
  int Count() const { return static_cast<int>(FPairs.size()); }
  // The pair at the index; nullptr when the index is out of range.
  TJSONPair* GetPair(int index) const;
  // The value of the first pair whose name equals `name` exactly; nullptr when there is none.
  TJSONValue* GetValue(std::string_view name) const;
  void Clear() { FPairs.clear(); }

  std::string Value() const override { return {}; }
  void WriteJSON(std::string& out) const override;

private:
  std::vector<std::unique_ptr<TJSONPair>> FPairs;
};

class TJSONArray final : public TJSONValue {
public:
  TJSONArray() : TJSONValue(TJSONKind::Array) {}

  TJSONArray& Add(std::unique_ptr<TJSONValue> element);
  TJSONArray& Add(std::string text) { return Add(std::make_unique<TJSONString>(std::move(text))); }
  int Count() const { return static_cast<int>(FElements.size()); }
  // The element at the index; nullptr when the index is out of range.
  TJSONValue* Get(int index) const;

  std::string Value() const override { return {}; }
  void WriteJSON(std::string& out) const override;

private:
  std::vector<std::unique_ptr<TJSONValue>> FElements;
};

// Appends `text` as a quoted JSON string: \" \\ \/ \b \f \n \r \t, \uXXXX (upper-case hexadecimal,
// surrogate pairs beyond U+FFFF) for every other character outside U+0020..U+007F.
void AppendJSONString(std::string& out, std::string_view text);

// Limits for reading JSON that comes from outside.
inline constexpr int JSONMaxDepth = 256;
inline constexpr size_t JSONMaxDocumentSize = size_t{64} * 1024 * 1024;

// Parses one JSON value (surrounding whitespace allowed, nothing else after it).
// Raises EJSONParseException, naming the byte offset, for a syntax error, nesting deeper than
// `maxDepth` levels or a text longer than `maxSize` bytes. Malformed UTF-8 in strings reads as U+FFFD.
std::unique_ptr<TJSONValue> ParseJSONValue(std::string_view data, int maxDepth = JSONMaxDepth,
                                           size_t maxSize = JSONMaxDocumentSize);

inline constexpr uint32_t JSONNodeMaxUniquePairs = 64;

// One value of a JSON text read into TJSONNodes: an object's pairs or an array's elements follow it in
// order, and End is the index after its last descendant, so the next sibling is at End.
struct TJSONNode {
  TJSONKind Kind;
  bool UniqueNames;  // an object of at most JSONNodeMaxUniquePairs pairs whose names do not repeat
  uint32_t End;
  uint32_t Count;         // pairs of an object, elements of an array
  std::string_view Name;  // the pair's name when the node is an object's value
  std::string_view Text;  // a string's content, a number's text as written
};

// The node's text as TJSONValue::Value gives it.
std::string JSONNodeValue(const TJSONNode& node);

// A JSON text read into one array of nodes without a tree: texts view the source where they stand in it
// unchanged and the nodes' own store where escapes or malformed UTF-8 were decoded. The source must
// outlive the nodes.
class TJSONNodes {
public:
  TJSONNodes();
  ~TJSONNodes();
  TJSONNodes(const TJSONNodes&) = delete;
  TJSONNodes& operator=(const TJSONNodes&) = delete;

  // Reads one JSON value under the rules and limits of ParseJSONValue, raising as it does.
  void Parse(std::string_view data, int maxDepth = JSONMaxDepth, size_t maxSize = JSONMaxDocumentSize);
  uint32_t Count() const { return static_cast<uint32_t>(FNodes.size()); }
  const TJSONNode& operator[](uint32_t index) const { return FNodes[index]; }
  // The node and its descendants as a tree.
  std::unique_ptr<TJSONValue> ToValue(uint32_t index = 0) const;

private:
  friend class TJSONNodeReader;
  // A copy of the text in the store; it stays where it is as long as the nodes live.
  std::string_view Keep(std::string_view text);

  std::vector<TJSONNode> FNodes;
  std::vector<std::unique_ptr<char[]>> FStore;
  size_t FStoreUsed = 0;
  size_t FStoreSize = 0;
};

// A JSON document: one root object and the choice between compact and formatted text.
class TqevJsonDocument {
public:
  TqevJsonDocument();
  ~TqevJsonDocument();
  TqevJsonDocument(const TqevJsonDocument&) = delete;
  TqevJsonDocument& operator=(const TqevJsonDocument&) = delete;

  TJSONObject& Root() const { return *FRoot; }
  // Replaces the root by an object read elsewhere (nullptr: an empty root).
  void SetRoot(std::unique_ptr<TJSONObject> root) {
    FRoot = root ? std::move(root) : std::make_unique<TJSONObject>();
  }
  bool Formated() const { return FFormated; }
  void SetFormated(bool value) { FFormated = value; }
  int Count() const { return FRoot->Count(); }

  TqevJsonDocument& AddPair(std::unique_ptr<TJSONPair> pair);
  TqevJsonDocument& AddPair(std::unique_ptr<TJSONString> name, std::unique_ptr<TJSONValue> value);
  TqevJsonDocument& AddPair(std::string name, std::unique_ptr<TJSONValue> value);
  TqevJsonDocument& AddPair(std::string name, std::string text);
  std::unique_ptr<TJSONPair> RemovePair(std::string_view pairName);
  TJSONPair* GetPair(int index) const;
  TJSONValue* GetValue(std::string_view name) const;

  // Parses UTF-8 bytes from `pos` (to the end, or `count` bytes) into the root, replacing its pairs.
  // Answers the number of bytes read, or a negative value when the bytes are not one JSON object;
  // the root is then empty. `useBool` is accepted for callers of the original signature: both
  // Boolean literals always read as TJSONBool.
  int Parse(const std::vector<uint8_t>& data, int pos, bool useBool = false);
  int Parse(const std::vector<uint8_t>& data, int pos, int count, bool useBool = false);
  // Parses a text; answers as Parse.
  int FromString(std::string_view jsonString);
  // Writes the root's compact text into `data` from `idx` (growing it as needed); answers the index after it.
  int ToBytes(std::vector<uint8_t>& data, int idx) const;
  // The compact text, pretty-printed when Formated is set.
  std::string ToString() const;
  // Writes ToString; a file appears whole or not at all.
  void Save(const std::string& fileName) const;
  void Save(std::ostream& stream) const;

  // Pretty-prints compact JSON text: CR LF line breaks, two blanks a level, one blank after ":".
  static std::string FormatJsonString(std::string_view data);

private:
  int ParseRange(std::string_view data);

  std::unique_ptr<TJSONObject> FRoot;
  bool FFormated = false;
};
