#include "qev.serialization.json.h"

#include "platform.text.format.h"

#include <charconv>
#include <istream>
#include <iterator>

TqevJSONSerializer::TqevJSONSerializer() = default;
TqevJSONSerializer::~TqevJSONSerializer() = default;

void TqevJSONSerializer::Pop() {
  if (FWriting) {
    if (FFrames.size() <= 1) return;  // the root closes when the document ends
    const TWriteFrame frame = FFrames.back();
    FFrames.pop_back();
    if (frame.Written) FText += frame.Kind == TJSONKind::Array ? ']' : '}';
    return;
  }
  if (!FNodeStack || FNodeStack->empty()) return;
  FCurrentNode = FNodeStack->back();
  FNodeStack->pop_back();
}

bool TqevJSONSerializer::BeginChild(const std::string& AName) {
  TWriteFrame& parent = FFrames.back();
  const bool element = InArray() && parent.Kind == TJSONKind::Array;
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
  FFrames.push_back({AKind, written});
}

TJSONValue* TqevJSONSerializer::Child(const std::string& AName) const {
  if (!FCurrentNode) return nullptr;
  if (InArray()) {
    if (FCurrentNode->Kind() != TJSONKind::Array) return nullptr;
    int index = -1;
    const auto [end, ec] = std::from_chars(AName.data(), AName.data() + AName.size(), index);
    if (ec != std::errc() || end != AName.data() + AName.size()) return nullptr;
    return static_cast<TJSONArray*>(FCurrentNode)->Get(index);
  }
  if (FCurrentNode->Kind() != TJSONKind::Object) return nullptr;
  return static_cast<TJSONObject*>(FCurrentNode)->GetValue(AName);
}

void TqevJSONSerializer::WriteValue(const std::string& AName, const std::string& AValue) {
  WriteString(AName, AValue);
}

void TqevJSONSerializer::WriteAttribute(const std::string& AName, const std::string& AValue) {
  const TWriteFrame& frame = FFrames.back();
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
  TJSONValue* child = Child(AName);
  if (!child) return false;
  FNodeStack->push_back(FCurrentNode);
  FCurrentNode = child;
  return true;
}

bool TqevJSONSerializer::EnterArray(const std::string& AName, int& ACount) {
  TJSONValue* child = Child(AName);
  if (!child || child->Kind() != TJSONKind::Array) return false;
  FNodeStack->push_back(FCurrentNode);
  FCurrentNode = child;
  ACount = static_cast<TJSONArray*>(child)->Count();
  return true;
}

bool TqevJSONSerializer::ReadValue(const std::string& AName, std::string& AValue) {
  TJSONValue* child = Child(AName);
  if (!child) return false;
  AValue = child->Value();
  return true;
}

bool TqevJSONSerializer::ReadAttribute(const std::string& AName, std::string& AValue) {
  if (!FCurrentNode || FCurrentNode->Kind() != TJSONKind::Object) return false;
  TJSONValue* value = static_cast<TJSONObject*>(FCurrentNode)->GetValue("@" + AName);
  if (!value) return false;
  AValue = value->Value();
  return true;
}

void TqevJSONSerializer::BeginRead() {
  FNodeStack = std::make_unique<std::vector<TJSONValue*>>();
}

void TqevJSONSerializer::EndRead() {
  FNodeStack.reset();
  FCurrentNode = nullptr;
}

void TqevJSONSerializer::LoadDocument(std::istream& AStream) {
  const std::string bytes = ReadDocumentBytes(AStream, JSONMaxDocumentSize);
  Fjson_DOC = std::make_unique<TqevJsonDocument>();
  FCurrentNode = &Fjson_DOC->Root();
  try {
    auto value = ParseJSONValue(bytes);
    if (value->Kind() == TJSONKind::Object) {
      Fjson_DOC->SetRoot(std::unique_ptr<TJSONObject>(static_cast<TJSONObject*>(value.release())));
      FCurrentNode = &Fjson_DOC->Root();
    }
  } catch (const EJSONLimitException& e) {
    throw EQEVSerializationException("The document is refused: " + e.Message());
  } catch (const EJSONParseException& e) {
    AddReadProblem("The document is not JSON: " + e.Message());  // nothing is read
  }
}

std::string TqevJSONSerializer::WriteDocument(platform::rtti::TObject* AObject) {
  FText.clear();
  FFrames.assign(1, TWriteFrame{TJSONKind::Object, true});
  FText += '{';
  FWriting = true;
  try {
    WriteRoot(AObject);
  } catch (...) {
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
  AStream.seekp(0);
  AStream.seekg(0);
}
