#pragma once

#include "platform.xml.h"
#include "qev.serialization.base.h"

#include <memory>
#include <string>
#include <vector>

// Limits for reading XML documents that come from outside.
inline constexpr int XMLMaxDepth = 256;  // element levels
inline constexpr size_t XMLMaxDocumentSize = size_t{16} * 1024 * 1024;

// The XML back end: the root object is the document element, named by its class; every object
// element carries the attribute "id"; array elements are named "item".
class TqevXMLSerializer : public TqevSerializer {
public:
  TqevXMLSerializer();
  ~TqevXMLSerializer() override;

  void SerializeToStream(platform::rtti::TObject* AObject, std::iostream& AStream) override;

  bool Formated() const { return FFormated; }
  void SetFormated(bool value) { FFormated = value; }
  // The declaration's encoding and the bytes' encoding of the documents written.
  const std::string& Encoding() const { return FEncoding; }
  void SetEncoding(std::string value) { FEncoding = std::move(value); }

protected:
  void WriteValue(const std::string& AName, const std::string& AValue) override;
  void WriteAttribute(const std::string& AName, const std::string& AValue) override;
  void BeginObject(const std::string& AName) override { Push(AppendElement(AName)); }
  void EndObject() override { Pop(); }
  void BeginArray(const std::string& AName) override { Push(AppendElement(AName)); }
  void EndArray() override { Pop(); }
  void BeginRecord(const std::string& AName) override { Push(AppendElement(AName)); }
  void EndRecord() override { Pop(); }
  bool EnterNode(const std::string& AName) override;
  void LeaveNode() override { Pop(); }
  bool ReadAttribute(const std::string& AName, std::string& AValue) override;
  bool ReadValue(const std::string& AName, std::string& AValue) override;
  bool EnterArray(const std::string& AName, int& ACount) override;
  void LeaveArray() override { Pop(); }
  bool EnterRecord(const std::string& AName) override { return EnterNode(AName); }
  void LeaveRecord() override { Pop(); }
  void BeginRead() override { ResetNodes(); }
  void EndRead() override { ResetNodes(); }
  void LoadDocument(std::string_view ABytes) override;
  size_t MaxDocumentSize() const override { return XMLMaxDocumentSize; }

  // Texts are UTF-8 while the document's bytes are in its encoding: Serialize and Deserialize go
  // through the system's ANSI code page.
  std::string DocumentBytesToText(std::string ABytes) const override;
  std::string_view TextToDocumentBytes(std::string_view AText, std::string& AStore) const override;

private:
  // The element or the document that takes children at this point.
  platform::xml::Node Container() const { return FCurrentNode ? FCurrentNode : Fxml_DOC->AsNode(); }
  platform::xml::Node AppendElement(const std::string& AName);
  // The child element of that name, or inside an array the element at that index.
  platform::xml::Node Child(const std::string& AName) const;
  void Push(platform::xml::Node ANode, std::vector<platform::xml::Node> AItems = {});
  void Pop();
  void ResetNodes();

  std::shared_ptr<platform::xml::Document> Fxml_DOC;
  platform::xml::Node FCurrentNode;  // none at the document level
  bool FFormated = false;
  std::string FEncoding = "iso-8859-2";

  struct TLevel {
    platform::xml::Node Node;
    std::vector<platform::xml::Node> Items;
  };
  // The child elements of the current node when it was entered as an array, looked up by index.
  std::vector<platform::xml::Node> FCurrentItems;
  std::vector<TLevel> FNodeStack;
};
