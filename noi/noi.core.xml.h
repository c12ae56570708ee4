#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform.rtl.exceptions.h"
#include "platform.xml.h"

TLY_DECLARE_EXCEPTION(ENOIXMLException, platform::rtl::Exception);

// How AddNode encodes a value.
enum TNOIEncode : int { neNone, neSHA512, neSHA3_512, neBase64 };

using TXMLNode = platform::xml::Node;

// An XML document that is inactive (no tree) until it is activated or first used.
class TXMLDocument {
public:
  bool Active() const { return FDocument.has_value(); }
  void SetActive(bool AValue);
  // The tree; activates the document when it is inactive.
  platform::xml::Document& Document();
  // Replaces the tree by the parsed text.
  void LoadFromXML(std::string_view AText, const platform::xml::ParseOptions& AOptions = {});

private:
  std::optional<platform::xml::Document> FDocument;
};

// The owner of documents: they live as long as it does.
class TXMLDocumentOwner {
public:
  TXMLDocument* Adopt(std::unique_ptr<TXMLDocument> ADocument);

private:
  std::vector<std::unique_ptr<TXMLDocument>> FDocuments;
};

class TNOIXML {
public:
  TNOIXML() = delete;

  static TXMLDocument* CreateXMLDocument(TXMLDocumentOwner* AOwner);
  // Activates the document, version "1.0", encoding "UTF-8".
  static void AddXMLHeader(TXMLDocument* AXMLDoc);
  static void CheckXMLDocument(const TXMLDocument* AXMLDoc);
  static void ClearXMLDocument(TXMLDocument* AXMLDoc);

  // Walks ANamePath (names split at "/" and "\") from AParentNode, or from the document, reusing
  // existing elements unless AEnableDuplicates; sets the last element's text to AValue, encoded as
  // AEncode says. An empty value without AAddIfEmptyValue adds nothing and gives an empty node.
  static TXMLNode AddNode(TXMLDocument* AXMLDoc, TXMLNode AParentNode, std::string_view ANamePath,
                          std::string_view AValue, std::string_view ANameSpaceUri = {},
                          bool AAddIfEmptyValue = false, bool AEnableDuplicates = false,
                          TNOIEncode AEncode = neNone);
  static TXMLNode FindNode(TXMLDocument* AXMLDoc, TXMLNode AParentNode, std::string_view ANamePath,
                           bool ARaiseError = false);
  static bool GetNodeData(TXMLDocument* AXMLDoc, TXMLNode AParentNode, std::string_view ANamePath,
                          std::string& AData);
  static std::string GetNodeData(TXMLDocument* AXMLDoc, TXMLNode AParentNode, std::string_view ANamePath);
  static std::string GetXMLDocText(TXMLDocument* AXMLDoc);
  // The same XML re-serialised with indentation.
  static std::string FormatXMLData(TXMLDocumentOwner* AOwner, std::string_view AXMLText);
  // Each UTF-8 byte of the text taken as one ANSI character.
  static std::string StringToUTF8(std::string_view AValue);
};
