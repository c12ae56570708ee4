#include "qev.serialization.json.h"

#include "platform.text.format.h"

#include <charconv>
#include <istream>
#include <iterator>

TqevJSONSerializer::TqevJSONSerializer() = default;
TqevJSONSerializer::~TqevJSONSerializer() = default;

void TqevJSONSerializer::Pop() {
  if (!FNodeStack || FNodeStack->empty()) return;
  FCurrentNode = FNodeStack->back();
  FNodeStack->pop_back();
}

void TqevJSONSerializer::AddChild(const std::string& AName, std::unique_ptr<TJSONValue> AChild) {
  if (InArray() && FCurrentNode->Kind() == TJSONKind::Array) static_cast<TJSONArray*>(FCurrentNode)->Add(std::move(AChild));
  else if (FCurrentNode->Kind() == TJSONKind::Object) static_cast<TJSONObject*>(FCurrentNode)->AddPair(AName, std::move(AChild));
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
  AddChild(AName, std::make_unique<TJSONString>(AValue));
}

void TqevJSONSerializer::WriteAttribute(const std::string& AName, const std::string& AValue) {
  if (InArray() && FCurrentNode->Kind() == TJSONKind::Array) {
    static_cast<TJSONArray*>(FCurrentNode)->Add("@" + AName + ":" + AValue);
    return;
  }
  if (FCurrentNode->Kind() != TJSONKind::Object) throw EQEVSerializationException(SOnlyJsonObjectHaveAttribute);
  static_cast<TJSONObject*>(FCurrentNode)->AddPair("@" + AName, AValue);
}

void TqevJSONSerializer::Push(const std::string& AName, std::unique_ptr<TJSONValue> ANode) {
  TJSONValue* raw = ANode.get();
  AddChild(AName, std::move(ANode));
  FNodeStack->push_back(FCurrentNode);
  FCurrentNode = raw;
}

void TqevJSONSerializer::BeginObject(const std::string& AName) { Push(AName, std::make_unique<TJSONObject>()); }

void TqevJSONSerializer::BeginArray(const std::string& AName) { Push(AName, std::make_unique<TJSONArray>()); }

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

void TqevJSONSerializer::BeginRead() { FNodeStack = std::make_unique<std::vector<TJSONValue*>>(); }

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

void TqevJSONSerializer::SerializeToStream(platform::rtti::TObject* AObject, std::iostream& AStream) {
  FNodeStack = std::make_unique<std::vector<TJSONValue*>>();
  try {
    Fjson_DOC = std::make_unique<TqevJsonDocument>();
    Fjson_DOC->SetFormated(FFormated);
    FCurrentNode = &Fjson_DOC->Root();
    WriteRoot(AObject);
    Fjson_DOC->Save(AStream);
    AStream.flush();
    AStream.seekp(0);
    AStream.seekg(0);
  } catch (...) {
    FNodeStack.reset();
    FCurrentNode = nullptr;
    throw;
  }
  FNodeStack.reset();
  FCurrentNode = nullptr;
}
