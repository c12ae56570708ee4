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
  bool ReadText(const std::string& AName, std::string_view& AText) override;
  bool EnterArray(const std::string& AName, int& ACount) override;
  void LeaveArray() override { Pop(); }
  bool EnterRecord(const std::string& AName) override { return EnterNode(AName); }
  void LeaveRecord() override { Pop(); }
  void BeginRead() override;
  void EndRead() override;
  void LoadDocument(std::string_view ABytes) override;
  size_t MaxDocumentSize() const override { return JSONMaxDocumentSize; }

  std::string SerializeToBytes(platform::rtti::TObject* AObject) override;

private:
  // Writing goes straight into one text. A frame is an object or array being written; a node that
  // has no place in its parent (a value in an array outside an array walk) is walked but not written,
  // and neither is anything in it.
  struct TWriteFrame {
    TJSONKind Kind;
    bool Written;
    bool Empty = true;
  };
  std::string WriteDocument(platform::rtti::TObject* AObject);
  // Starts a child under the name in the current frame; answers whether it is written.
  bool BeginChild(const std::string& AName);
  void WriteString(const std::string& AName, const std::string& AValue);
  void Open(const std::string& AName, TJSONKind AKind);

  // Reading walks the document's nodes. A frame is a node entered; members are mostly read in the order
  // they were written, so a search starts after the child found last.
  struct TReadFrame {
    uint32_t Node;
    uint32_t Last = 0;  // the child found last; 0, the root's index, for none
    uint32_t LastOrdinal = 0;
  };
  const TJSONNode* Child(const std::string& AName);
  const TJSONNode* FindPair(TReadFrame& AFrame, std::string_view AName);
  bool Enter(const TJSONNode* ANode);
  void Pop();

  std::unique_ptr<TJSONNodes> FNodes;
  std::vector<TReadFrame> FReadFrames;
  std::string FValueText;  // a non-string node's text for ReadText
  std::string FText;
  std::vector<TWriteFrame> FFrames;
  bool FWriting = false;
  bool FFormated = false;
};
