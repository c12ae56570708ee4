/*
 * Wraps a platform XML tree in documents that have no tree until first used, kept alive by an
 * owner that holds them. The TNOIXML helpers check that a document is given, walk slash-separated
 * name paths to add or find elements, and read, serialise or reformat text. AddNode and FindNode
 * share ForEachName and StartNode. Both start at the given parent or at the document root, and
 * both return an empty node rather than the document itself. Parse and append errors from the XML
 * library are rethrown as ENOIXMLException with the same message.
 */
#include "noi.core.xml.h"

#include "noi.api.encryption.h"
#include "platform.text.codepage.h"
#include "platform.text.format.h"

namespace {

// Calls AVisit with each name of a path split at "/" and "\\" until it answers false; answers whether
// every name was visited.
template <typename Visit>
bool ForEachName(std::string_view APath, Visit AVisit) {
  // Empty names are skipped because a name is visited only when end > start. For example, "a//b"
  // and "/a/b" both visit only "a" and "b". An empty path visits nothing and answers true.
  std::size_t start = 0;
  // The loop runs while start <= size, so the last name is still reached when no separator follows
  // it. For "a/b" (size 3), "a" is visited at 0..1 and "b" at 2..3, and then start becomes 4 and
  // the loop ends.
  while (start <= APath.size()) {
    std::size_t end = APath.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = APath.size();
    if (end > start && !AVisit(APath.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

// Going through Document() activates the document, so a walk from the root creates an empty tree
// when there was none.
TXMLNode StartNode(TXMLDocument* AXMLDoc, TXMLNode AParentNode) {
  return AParentNode ? AParentNode : AXMLDoc->Document().AsNode();
}

// Any value other than the three hash or Base64 cases, neNone included, returns the text
// unchanged.
std::string EncodeValue(std::string_view AValue, TNOIEncode AEncode) {
  switch (AEncode) {
    case neSHA512:
      return TNOIEncryption::SHA512Hash(AValue);
    case neSHA3_512:
      return TNOIEncryption::SHA3_512Hash(AValue);
    case neBase64:
      return TNOIEncryption::Base64Encode(AValue);
    case neNone:
      break;
  }
  return std::string(AValue);
}

void CheckOwner(const TXMLDocumentOwner* AOwner) {
  if (!AOwner) throw ENOIXMLException("XML component requied an owner component!");
}

}  // namespace

// Activating keeps an existing tree and creates one only when there is none; deactivating discards
// the tree.
void TXMLDocument::SetActive(bool AValue) {
  if (!AValue)
    FDocument.reset();
  else if (!FDocument)
    FDocument.emplace();
}

platform::xml::Document& TXMLDocument::Document() {
  SetActive(true);
  return *FDocument;
}

void TXMLDocument::LoadFromXML(std::string_view AText, const platform::xml::ParseOptions& AOptions) {
  FDocument.reset();
  // The tree is dropped before parsing, so a parse that throws leaves the document inactive rather
  // than holding the old tree.
  FDocument.emplace(platform::xml::Document::Parse(AText, AOptions));
}

// The returned pointer stays valid only as long as the owner that now holds the document.
TXMLDocument* TXMLDocumentOwner::Adopt(std::unique_ptr<TXMLDocument> ADocument) {
  FDocuments.push_back(std::move(ADocument));
  return FDocuments.back().get();
}

TXMLDocument* TNOIXML::CreateXMLDocument(TXMLDocumentOwner* AOwner) {
  CheckOwner(AOwner);
  return AOwner->Adopt(std::make_unique<TXMLDocument>());
}

void TNOIXML::AddXMLHeader(TXMLDocument* AXMLDoc) {
  CheckXMLDocument(AXMLDoc);
  // The tree always carries version "1.0" and is written as UTF-8.
  AXMLDoc->SetActive(true);
}

void TNOIXML::CheckXMLDocument(const TXMLDocument* AXMLDoc) {
  if (!AXMLDoc) throw ENOIXMLException("XML Document not assigned!");
}

void TNOIXML::ClearXMLDocument(TXMLDocument* AXMLDoc) {
  CheckXMLDocument(AXMLDoc);
  AXMLDoc->SetActive(false);
}

TXMLNode TNOIXML::AddNode(TXMLDocument* AXMLDoc, TXMLNode AParentNode, std::string_view ANamePath,
                          std::string_view AValue, std::string_view ANameSpaceUri, bool AAddIfEmptyValue,
                          bool AEnableDuplicates, TNOIEncode AEncode) {
  CheckXMLDocument(AXMLDoc);
  // This returns before the document is touched, so an empty value without AAddIfEmptyValue does
  // not even activate the document.
  if (AValue.empty() && !AAddIfEmptyValue) return TXMLNode();
  TXMLNode node = StartNode(AXMLDoc, AParentNode);
  ForEachName(ANamePath, [&](std::string_view name) {
    // With duplicates enabled, every name on the path gets a new element, not only the last one.
    // Otherwise the first existing child of that name is reused.
    TXMLNode child = AEnableDuplicates ? TXMLNode() : node.FirstChildElement(name);
    if (!child) {
      try {
        child = node.AppendElement(name, ANameSpaceUri);
      } catch (const platform::xml::EXMLError& e) {
        throw ENOIXMLException(e.Message());
      }
    }
    node = child;
    return true;
  });
  // An empty path leaves node at the document itself. No text is set then, and the result is an
  // empty node.
  if (!AValue.empty() && !node.IsDocument()) node.SetText(EncodeValue(AValue, AEncode));
  return node.IsDocument() ? TXMLNode() : node;
}

TXMLNode TNOIXML::FindNode(TXMLDocument* AXMLDoc, TXMLNode AParentNode, std::string_view ANamePath,
                           bool ARaiseError) {
  CheckXMLDocument(AXMLDoc);
  TXMLNode node = StartNode(AXMLDoc, AParentNode);
  // The walk stops at the first missing name. With ARaiseError the exception names that element;
  // otherwise the result is an empty node.
  const bool found = ForEachName(ANamePath, [&](std::string_view name) {
    node = node.FirstChildElement(name);
    if (!node && ARaiseError)
      throw ENOIXMLException(platform::text::Format("\"%s\" node not found!", {name}));
    return static_cast<bool>(node);
  });
  if (!found) return TXMLNode();
  return node.IsDocument() ? TXMLNode() : node;
}

bool TNOIXML::GetNodeData(TXMLDocument* AXMLDoc, TXMLNode AParentNode, std::string_view ANamePath,
                          std::string& AData) {
  TXMLNode node = FindNode(AXMLDoc, AParentNode, ANamePath, false);
  // This answers true with empty text for an element that exists but has no text, so the return
  // value, not the text, tells whether the element was found.
  AData = node ? node.Text() : std::string();
  return static_cast<bool>(node);
}

std::string TNOIXML::GetNodeData(TXMLDocument* AXMLDoc, TXMLNode AParentNode, std::string_view ANamePath) {
  std::string data;
  GetNodeData(AXMLDoc, AParentNode, ANamePath, data);
  return data;
}

std::string TNOIXML::GetXMLDocText(TXMLDocument* AXMLDoc) {
  CheckXMLDocument(AXMLDoc);
  // An inactive document gives the empty text. Active() is checked first because Document() would
  // otherwise create an empty tree.
  return AXMLDoc->Active() ? AXMLDoc->Document().Serialize(false) : std::string();
}

std::string TNOIXML::FormatXMLData(TXMLDocumentOwner* AOwner, std::string_view AXMLText) {
  CheckOwner(AOwner);
  platform::xml::ParseOptions options;
  // Blank text is dropped while parsing, so the indented output takes the place of the input's own
  // whitespace.
  options.DropBlankText = true;
  try {
    return platform::xml::Document::Parse(AXMLText, options).Serialize(true);
  } catch (const platform::xml::EXMLError& e) {
    throw ENOIXMLException(e.Message());
  }
}

std::string TNOIXML::StringToUTF8(std::string_view AValue) {
  return platform::text::AnsiToUtf8(AValue);
}
