#pragma once

#include "qev.core.json.h"
#include "qev.serialization.base.h"

#include <memory>
#include <vector>

// The JSON back end: every scalar is a JSON string; objects carry "@id".
class TqevJSONSerializer : public TqevSerializer {
public:
  TqevJSONSerializer();
  ~TqevJSONSerializer() override;

  void SerializeToStream(platform::rtti::TObject* AObject, std::iostream& AStream) override;

  bool Formated() const { return FFormated; }
  void SetFormated(bool value) { FFormated = value; }

protected:
  void WriteValue(const std::string& AName, const std::string& AValue) override;
  void WriteAttribute(const std::string& AName, const std::string& AValue) override;
  void BeginObject(const std::string& AName) override;
  void EndObject() override { Pop(); }
  void BeginArray(const std::string& AName) override;
  void EndArray() override { Pop(); }
  void BeginRecord(const std::string& AName) override { BeginObject(AName); }
  void EndRecord() override { Pop(); }
  bool EnterNode(const std::string& AName) override;
  void LeaveNode() override { Pop(); }
  bool ReadAttribute(const std::string& AName, std::string& AValue) override;
  bool ReadValue(const std::string& AName, std::string& AValue) override;
  bool EnterArray(const std::string& AName, int& ACount) override;
  void LeaveArray() override { Pop(); }
  bool EnterRecord(const std::string& AName) override { return EnterNode(AName); }
  void LeaveRecord() override { Pop(); }
  void BeginRead() override;
  void EndRead() override;
  void LoadDocument(std::istream& AStream) override;

private:
  void AddChild(const std::string& AName, std::unique_ptr<TJSONValue> AChild);
  TJSONValue* Child(const std::string& AName) const;
  // Adds a new object or array node under the name and makes it current.
  void Push(const std::string& AName, std::unique_ptr<TJSONValue> ANode);
  void Pop();

  std::unique_ptr<TqevJsonDocument> Fjson_DOC;
  TJSONValue* FCurrentNode = nullptr;
  std::unique_ptr<std::vector<TJSONValue*>> FNodeStack;
  bool FFormated = false;
};
