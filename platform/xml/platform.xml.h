#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform.rtl.exceptions.h"

struct _xmlNode;
struct _xmlDoc;

namespace platform::xml {

TLY_DECLARE_EXCEPTION(EXMLError, platform::rtl::Exception);

// Initialises libxml2 once; start-up calls it before any thread parses.
void InitParser();

// Limits for parsing text that comes from outside.
struct ParseOptions {
  std::size_t MaxSize = 16 * 1024 * 1024;  // bytes
  bool DropBlankText = false;              // whitespace-only text between elements
};

// Raises EXMLError when a text of that many bytes is over the parser's limit, so that a caller can
// refuse it before making it.
void CheckParseSize(std::size_t size, const ParseOptions& options = {});

class Document;

// A handle of one element (or of the document itself); valid while its document lives.
// Iteration and lookup see elements only; a name matches an element's qualified or local name.
class Node {
public:
  Node() = default;
  explicit Node(_xmlNode* node) : FNode(node) {}

  explicit operator bool() const noexcept { return FNode != nullptr; }
  bool operator==(const Node& other) const noexcept { return FNode == other.FNode; }
  _xmlNode* Handle() const noexcept { return FNode; }

  bool IsDocument() const;
  std::string Name() const;  // qualified: prefix:local
  std::string LocalName() const;
  std::string Prefix() const;
  std::string NamespaceUri() const;
  bool NameMatches(std::string_view name) const;

  // Concatenated text of the node and its descendants.
  std::string Text() const;
  // Replaces the node's children by one text node (stored as given, escaped when written).
  void SetText(std::string_view text);

  bool HasAttribute(std::string_view name) const;
  std::string Attribute(std::string_view name) const;
  // "xmlns" and "xmlns:p" declare a namespace node instead of an attribute.
  void SetAttribute(std::string_view name, std::string_view value);
  void DeclareNamespace(std::string_view prefix, std::string_view uri);
  // The prefix declared for uri on this element or an ancestor; found reports whether there is one.
  std::string LookupPrefix(std::string_view uri, bool& found) const;

  std::vector<Node> ChildElements() const;
  Node FirstChildElement(std::string_view name) const;
  // Walks names split at "/" and "\"; an empty result when a level is missing.
  Node FindPath(std::string_view path) const;

  // Appends an element: without a namespace when nsUri is empty, else in nsUri with the prefix
  // an ancestor declares for it, or with a new prefix declared on the new element.
  // On the document node the new element becomes the root, and a namespace that it brings
  // becomes the default namespace; a document has one root element only.
  Node AppendElement(std::string_view name, std::string_view nsUri = {});
  void AppendComment(std::string_view text);

private:
  _xmlNode* FNode = nullptr;
};

// An XML document that owns its libxml2 tree. Parsing refuses a DOCTYPE (so no DTD and no
// entity definitions), never touches the network and caps the input size.
class Document {
public:
  Document();  // empty, version "1.0"
  ~Document();
  Document(Document&& other) noexcept;
  Document& operator=(Document&& other) noexcept;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  static Document Parse(std::string_view text, const ParseOptions& options = {});
  static Document ParseFile(const std::string& fileName, const ParseOptions& options = {});

  Node AsNode() const;  // the document node: parent of the root element
  Node Root() const;

  std::string Version() const;
  std::string Encoding() const;  // empty when the source declared none
  int Standalone() const;        // -1 not declared, 0 no, 1 yes

  // The text with the declaration <?xml version="1.0" encoding="UTF-8"?>.
  std::string Serialize(bool indent = false) const;

  // Errors of validating against an XSD file; empty when the document is valid.
  std::vector<std::string> ValidateAgainstSchema(const std::string& xsdFileName) const;

  _xmlDoc* Handle() const noexcept { return FDoc; }

private:
  explicit Document(_xmlDoc* doc) : FDoc(doc) {}
  _xmlDoc* FDoc = nullptr;
};

}  // namespace platform::xml
