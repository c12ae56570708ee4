/*
 * Turns an object graph into one JSON text and reads it back from a parsed, flat node array.
 * Writing appends straight into FText. A stack of write frames records, for each open object or
 * array, whether it reached the text and whether it already holds a member, and BeginChild uses
 * this to place commas and keys. Reading keeps a stack of read frames holding node indexes: Child
 * finds a member or element, Enter pushes it, and Pop leaves it. Pop serves both directions,
 * chosen by FWriting.
 */
#include "qev.serialization.json.h"

#include "platform.text.format.h"

#include <charconv>
#include <istream>
#include <iterator>

TqevJSONSerializer::TqevJSONSerializer() = default;
TqevJSONSerializer::~TqevJSONSerializer() = default;

// A frame that BeginChild refused never got an opening bracket, so it is popped without a closing
// one. Reading never pops the root object's frame.
void TqevJSONSerializer::Pop() {
  if (FWriting) {
    if (FFrames.size() <= 1) return;  // the root closes when the document ends
    const TWriteFrame frame = FFrames.back();
    FFrames.pop_back();
    if (frame.Written) FText += frame.Kind == TJSONKind::Array ? ']' : '}';
    return;
  }
  if (FReadFrames.size() > 1) FReadFrames.pop_back();
}

bool TqevJSONSerializer::BeginChild(const std::string& AName) {
  TWriteFrame& parent = FFrames.back();
  const bool element = InArray() && parent.Kind == TJSONKind::Array;
  // A named child of an array outside an array walk, or anything under an unwritten frame, is not
  // written, and neither is anything nested in it.
  if (!element && parent.Kind != TJSONKind::Object) return false;
  if (!parent.Written) return false;
  if (!parent.Empty) FText += ',';
  parent.Empty = false;
  if (!element) {
    AppendJSONString(FText, AName);
    FText += ':';
  }
  return true;
}

void TqevJSONSerializer::WriteString(const std::string& AName, const std::string& AValue) {
  if (BeginChild(AName)) AppendJSONString(FText, AValue);
}

void TqevJSONSerializer::Open(const std::string& AName, TJSONKind AKind) {
  const bool written = BeginChild(AName);
  if (written) FText += AKind == TJSONKind::Array ? '[' : '{';
  // The frame is pushed even when not written, so the matching End call pops this frame and not
  // its parent.
  FFrames.push_back({AKind, written});
}

const TJSONNode* TqevJSONSerializer::FindPair(TReadFrame& AFrame, std::string_view AName) {
  const TJSONNodes& nodes = *FNodes;
  const TJSONNode& object = nodes[AFrame.Node];
  if (object.Kind != TJSONKind::Object) return nullptr;
  // The child found last is the first of its name: found from the start, or its name does not repeat.
  if (AFrame.Last && nodes[AFrame.Last].Name == AName) return &nodes[AFrame.Last];
  const uint32_t first = AFrame.Node + 1;
  // With unique names the search starts past the last hit and wraps round, so members read in
  // written order cost one step each. With repeated names it starts at the first child, so the
  // first pair of that name wins. Stepping to a node's End skips its whole subtree.
  const uint32_t from = AFrame.Last && object.UniqueNames ? nodes[AFrame.Last].End : first;
  auto search = [&](uint32_t begin, uint32_t end) -> const TJSONNode* {
    for (uint32_t i = begin; i < end; i = nodes[i].End) {
      if (nodes[i].Name != AName) continue;
      AFrame.Last = i;
      return &nodes[i];
    }
    return nullptr;
  };
  if (const TJSONNode* found = search(from, object.End)) return found;
  return from == first ? nullptr : search(first, from);
}

const TJSONNode* TqevJSONSerializer::Child(const std::string& AName) {
  if (FReadFrames.empty()) return nullptr;
  TReadFrame& frame = FReadFrames.back();
  if (!InArray()) return FindPair(frame, AName);
  const TJSONNodes& nodes = *FNodes;
  const TJSONNode& array = nodes[frame.Node];
  if (array.Kind != TJSONKind::Array) return nullptr;
  uint32_t index = 0;
  const auto [end, ec] = std::from_chars(AName.data(), AName.data() + AName.size(), index);
  // The whole name must be a decimal index below Count: "2x", "-1" or "5" in a five-element array
  // all give null.
  if (ec != std::errc() || end != AName.data() + AName.size() || index >= array.Count) return nullptr;
  // Elements are read one after the other: walk on from the one found last.
  uint32_t at = frame.Node + 1, ordinal = 0;
  // Siblings can only be walked forward, so the cache helps only for indexes at or after it. With
  // the last hit at 3, index 5 takes two hops from it, while index 2 restarts at the first
  // element.
  if (frame.Last && frame.LastOrdinal <= index) {
    at = frame.Last;
    ordinal = frame.LastOrdinal;
  }
  for (; ordinal < index; ++ordinal) at = nodes[at].End;
  frame.Last = at;
  frame.LastOrdinal = ordinal;
  return &nodes[at];
}

bool TqevJSONSerializer::Enter(const TJSONNode* ANode) {
  if (!ANode) return false;
  // The node's index is the pointer's distance from the first node, so the pointer must come from
  // this document's nodes.
  FReadFrames.push_back({static_cast<uint32_t>(ANode - &(*FNodes)[0])});
  return true;
}

void TqevJSONSerializer::WriteValue(const std::string& AName, const std::string& AValue) {
  WriteString(AName, AValue);
}

void TqevJSONSerializer::WriteAttribute(const std::string& AName, const std::string& AValue) {
  const TWriteFrame& frame = FFrames.back();
  // Arrays have no keys, so the attribute becomes an element string of the form "@name:value".
  if (InArray() && frame.Kind == TJSONKind::Array) {
    WriteString(AName, "@" + AName + ":" + AValue);
    return;
  }
  if (frame.Kind != TJSONKind::Object) throw EQEVSerializationException(SOnlyJsonObjectHaveAttribute);
  WriteString("@" + AName, AValue);
}

void TqevJSONSerializer::BeginObject(const std::string& AName) {
  Open(AName, TJSONKind::Object);
}

void TqevJSONSerializer::BeginArray(const std::string& AName) {
  Open(AName, TJSONKind::Array);
}

bool TqevJSONSerializer::EnterNode(const std::string& AName) {
  return Enter(Child(AName));
}

bool TqevJSONSerializer::EnterArray(const std::string& AName, int& ACount) {
  const TJSONNode* child = Child(AName);
  if (!child || child->Kind != TJSONKind::Array) return false;
  ACount = static_cast<int>(child->Count);
  return Enter(child);
}

bool TqevJSONSerializer::ReadValue(const std::string& AName, std::string& AValue) {
  const TJSONNode* child = Child(AName);
  if (!child) return false;
  AValue = JSONNodeValue(*child);
  return true;
}

bool TqevJSONSerializer::ReadText(const std::string& AName, std::string_view& AText) {
  const TJSONNode* child = Child(AName);
  if (!child) return false;
  // A string node's view stays valid while the nodes live. Any other node's text lives in
  // FValueText only until the next non-string ReadText.
  if (child->Kind == TJSONKind::String) {
    AText = child->Text;
  } else {
    FValueText = JSONNodeValue(*child);
    AText = FValueText;
  }
  return true;
}

bool TqevJSONSerializer::ReadAttribute(const std::string& AName, std::string& AValue) {
  if (FReadFrames.empty()) return false;
  const TJSONNode* value = FindPair(FReadFrames.back(), "@" + AName);
  if (!value) return false;
  AValue = JSONNodeValue(*value);
  return true;
}

void TqevJSONSerializer::BeginRead() {
  FReadFrames.clear();
}

void TqevJSONSerializer::EndRead() {
  FReadFrames.clear();
  FNodes.reset();
}

void TqevJSONSerializer::LoadDocument(std::string_view ABytes) {
  FNodes = std::make_unique<TJSONNodes>();
  FReadFrames.clear();
  try {
    FNodes->Parse(ABytes);
    // With any other root, or after a parse error, no read frame exists and every lookup answers
    // null.
    if ((*FNodes)[0].Kind == TJSONKind::Object) FReadFrames.push_back({0});
  } catch (const EJSONLimitException& e) {
    // Exceeded parser limits abort the read, while malformed text only records a read problem.
    throw EQEVSerializationException("The document is refused: " + e.Message());
  } catch (const EJSONParseException& e) {
    AddReadProblem("The document is not JSON: " + e.Message());  // nothing is read
  }
}

std::string TqevJSONSerializer::WriteDocument(platform::rtti::TObject* AObject) {
  FText.clear();
  // The root frame starts written and open, so the root's members go straight inside the first
  // brace.
  FFrames.assign(1, TWriteFrame{TJSONKind::Object, true});
  FText += '{';
  FWriting = true;
  try {
    WriteRoot(AObject);
  } catch (...) {
    // The partial text and frames are dropped before the exception goes on.
    FWriting = false;
    FFrames.clear();
    FText.clear();
    throw;
  }
  FWriting = false;
  FFrames.clear();
  FText += '}';
  std::string text = std::move(FText);
  FText.clear();
  return FFormated ? TqevJsonDocument::FormatJsonString(text) : text;
}

std::string TqevJSONSerializer::SerializeToBytes(platform::rtti::TObject* AObject) {
  return WriteDocument(AObject);
}

void TqevJSONSerializer::SerializeToStream(platform::rtti::TObject* AObject, std::iostream& AStream) {
  const std::string text = WriteDocument(AObject);
  AStream.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!AStream) throw platform::rtl::EWriteError("Stream write error");
  AStream.flush();
  // Both positions are rewound so the caller can read the document back from the same stream.
  AStream.seekp(0);
  AStream.seekg(0);
}
