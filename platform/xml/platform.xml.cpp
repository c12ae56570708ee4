/*
 * Wraps libxml2 trees. Node wraps one libxml2 node pointer and reads or edits its names, text,
 * attributes, namespace declarations and child elements. Document owns an xmlDoc, whose whole tree
 * it frees, and parses, serializes and schema-validates it. Parsing first calls InitParser and
 * CheckParseSize and refuses any DOCTYPE through a SAX hook. It turns conversion failures, which
 * libxml2 reports to the thread's handler, and well-formedness errors into EXMLError. Node methods
 * other than NameMatches throw on a null handle, and Nodes reached from a Document point into
 * memory that Document owns.
 */
#include "platform.xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <mutex>

namespace platform::xml {

namespace {

// libxml2 takes UTF-8 text as unsigned char strings; the pointer is valid only while s lives
// unchanged.
const xmlChar* X(const std::string& s) {
  return reinterpret_cast<const xmlChar*>(s.c_str());
}

// Null libxml2 strings become empty strings, so callers cannot tell a missing value from an empty
// one.
std::string S(const xmlChar* s) {
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// For strings libxml2 allocated for the caller: it copies the text, then releases the original
// with xmlFree.
std::string TakeString(xmlChar* s) {
  std::string result = S(s);
  xmlFree(s);
  return result;
}

// Splits at the first colon: "a:b" gives prefix "a" and local "b", "b" gives an empty prefix, and
// "a:b:c" gives prefix "a" and local "b:c".
void SplitQualified(std::string_view name, std::string& prefix, std::string& local) {
  auto colon = name.find(':');
  if (colon == std::string_view::npos) {
    prefix.clear();
    local = std::string(name);
  } else {
    prefix = std::string(name.substr(0, colon));
    local = std::string(name.substr(colon + 1));
  }
}

bool IsElementOrDocument(const xmlNode* node) {
  return node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE;
}

// Throws for a null handle and otherwise passes the node through, so the check can sit inside an
// expression.
_xmlNode* CheckNode(_xmlNode* node) {
  if (!node) throw EXMLError("XML node is not assigned");
  return node;
}

std::string_view View(const xmlChar* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// Whether `name` is the local name or prefix:local, compared in place without building either.
bool MatchesName(const xmlChar* local, const xmlNs* ns, std::string_view name) {
  const std::string_view l = View(local);
  // A bare local name matches whatever prefix the node has, so "item" also finds "x:item".
  if (name == l) return true;
  if (!ns || !ns->prefix) return false;
  const std::string_view p = View(ns->prefix);
  // Example: for prefix "x" and local "item", "x:item" has size 6 = 1 + 1 + 4, starts with "x",
  // has ':' at index 1 and ends with "item".
  return name.size() == p.size() + 1 + l.size() && name.starts_with(p) && name[p.size()] == ':' &&
         name.ends_with(l);
}

// The element's attribute of that qualified or local name; nullptr when it has none (or is no element).
xmlAttrPtr FindAttribute(const xmlNode* node, std::string_view name) {
  // Documents and other node types carry no attributes, so they report none instead of failing.
  if (node->type != XML_ELEMENT_NODE) return nullptr;
  for (xmlAttrPtr attr = node->properties; attr; attr = attr->next)
    if (MatchesName(attr->name, attr->ns, name)) return attr;
  return nullptr;
}

// Shared with the callbacks through the parser context's _private pointer and through the thread
// handler's context.
struct ParseState {
  bool DoctypeSeen = false;
  std::string EncodingError;  // the first failure of the character conversion
};

// libxml2 calls this SAX hook when a document type declaration is parsed; it flags the state and
// halts the parse, and Parse reports this before any other error.
void RefuseDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
  static_cast<ParseState*>(ctxt->_private)->DoctypeSeen = true;
  xmlStopParser(ctxt);
}

// Installed as the parser's structured error callback so that errors are not printed; Parse reads
// the last error from the context afterwards.
void IgnoreStructuredError(void*, xmlErrorPtr) {}

// libxml2's message without its line end, or the fallback when there is none.
std::string ErrorText(const xmlError* error, const char* fallback) {
  std::string message = error && error->message ? error->message : fallback;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

void CollectSchemaError(void* context, xmlErrorPtr error) {
  auto* errors = static_cast<std::vector<std::string>*>(context);
  std::string message = ErrorText(error, "schema validation error");
  if (error) message = "line " + std::to_string(error->line) + ": " + message;
  errors->push_back(message);
}

void IgnoreGenericError(void*, const char*, ...) {}

// libxml2 reports a failed character conversion without the parser context, so it reaches the
// thread's handler rather than the parser's; the parser then only sees the input end early.
void CollectEncodingError(void* context, xmlErrorPtr error) {
  auto* state = static_cast<ParseState*>(context);
  // Keeps only the first conversion failure and ignores other domains, whose errors the parser
  // context records itself.
  if (!error || !state->EncodingError.empty()) return;
  if (error->domain == XML_FROM_I18N || (error->domain == XML_FROM_IO && error->code == XML_IO_ENCODER))
    state->EncodingError = ErrorText(error, "character conversion failed");
}

// Sets the thread's structured error handler for the life of the object.
class ThreadErrorHandler {
public:
  // Saves the thread's current handler and context before replacing them, and the destructor puts
  // them back on every exit from the scope.
  ThreadErrorHandler(void* context, xmlStructuredErrorFunc handler)
      : FHandler(xmlStructuredError), FContext(xmlStructuredErrorContext) {
    xmlSetStructuredErrorFunc(context, handler);
  }
  ~ThreadErrorHandler() { xmlSetStructuredErrorFunc(FContext, FHandler); }
  ThreadErrorHandler(const ThreadErrorHandler&) = delete;
  ThreadErrorHandler& operator=(const ThreadErrorHandler&) = delete;

private:
  xmlStructuredErrorFunc FHandler;
  void* FContext;
};

}  // namespace

void InitParser() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    // Nothing of libxml2's goes to stderr: its errors reach callers as exceptions.
    xmlThrDefSetGenericErrorFunc(nullptr, IgnoreGenericError);
    xmlSetGenericErrorFunc(nullptr, IgnoreGenericError);
  });
}

void CheckParseSize(std::size_t size, const ParseOptions& options) {
  // The INT_MAX bound applies because the length is passed to libxml2 as an int; the message still
  // names MaxSize.
  if (size > options.MaxSize || size > static_cast<std::size_t>(INT_MAX))
    throw EXMLError("XML text of " + std::to_string(size) + " bytes exceeds the limit of " +
                    std::to_string(options.MaxSize) + " bytes");
}

// ---- Node ----

bool Node::IsDocument() const {
  return CheckNode(FNode)->type == XML_DOCUMENT_NODE;
}

std::string Node::LocalName() const {
  CheckNode(FNode);
  // A document node always reports an empty local name.
  return FNode->type == XML_DOCUMENT_NODE ? std::string() : S(FNode->name);
}

std::string Node::Prefix() const {
  CheckNode(FNode);
  // Only elements report a prefix or namespace here; every other node type gives empty strings.
  return (FNode->type == XML_ELEMENT_NODE && FNode->ns) ? S(FNode->ns->prefix) : std::string();
}

std::string Node::Name() const {
  std::string prefix = Prefix();
  // Example: prefix "x" and local "item" give "x:item"; without a prefix the result is just the
  // local name.
  return prefix.empty() ? LocalName() : prefix + ":" + LocalName();
}

std::string Node::NamespaceUri() const {
  CheckNode(FNode);
  return (FNode->type == XML_ELEMENT_NODE && FNode->ns) ? S(FNode->ns->href) : std::string();
}

bool Node::NameMatches(std::string_view name) const {
  // Unlike the other accessors, a null handle returns false here instead of throwing.
  if (!FNode || FNode->type != XML_ELEMENT_NODE) return false;
  return MatchesName(FNode->name, FNode->ns, name);
}

std::string Node::Text() const {
  CheckNode(FNode);
  // For an element, xmlNodeGetContent joins the text of all descendants, so nested markup is
  // flattened into one string.
  return TakeString(xmlNodeGetContent(FNode));
}

void Node::SetText(std::string_view text) {
  CheckNode(FNode);
  if (FNode->type != XML_ELEMENT_NODE) throw EXMLError("Only an element can hold text");
  // Every child is removed, elements and comments included, before one text node replaces them;
  // each child is unlinked before it is freed, so the element's child list stays consistent.
  while (FNode->children) {
    xmlNodePtr child = FNode->children;
    xmlUnlinkNode(child);
    xmlFreeNode(child);
  }
  std::string value(text);
  // The explicit length makes libxml2 copy exactly value.size() bytes.
  xmlNodePtr textNode = xmlNewDocTextLen(FNode->doc, X(value), static_cast<int>(value.size()));
  xmlAddChild(FNode, textNode);
}

bool Node::HasAttribute(std::string_view name) const {
  return FindAttribute(CheckNode(FNode), name) != nullptr;
}

std::string Node::Attribute(std::string_view name) const {
  xmlAttrPtr attr = FindAttribute(CheckNode(FNode), name);
  // With inLine set to 1, libxml2 substitutes entity references; a missing attribute gives an
  // empty string, so use HasAttribute to tell absent from empty.
  return attr ? TakeString(xmlNodeListGetString(FNode->doc, attr->children, 1)) : std::string();
}

void Node::SetAttribute(std::string_view name, std::string_view value) {
  CheckNode(FNode);
  if (FNode->type != XML_ELEMENT_NODE) throw EXMLError("Only an element can hold attributes");
  // xmlns attributes are namespace declarations in libxml2, not properties, so they go through
  // DeclareNamespace.
  if (name == "xmlns") return DeclareNamespace({}, value);
  if (name.starts_with("xmlns:")) return DeclareNamespace(name.substr(6), value);
  std::string prefix, local;
  SplitQualified(name, prefix, local);
  std::string text(value);
  if (!prefix.empty()) {
    if (xmlNsPtr ns = xmlSearchNs(FNode->doc, FNode, X(prefix))) {
      xmlSetNsProp(FNode, ns, X(local), X(text));
      return;
    }
    // An undeclared prefix is not an error: the attribute is stored without a namespace under its
    // full name, such as "p:id".
    local = std::string(name);
  }
  xmlSetProp(FNode, X(local), X(text));
}

void Node::DeclareNamespace(std::string_view prefix, std::string_view uri) {
  CheckNode(FNode);
  if (FNode->type != XML_ELEMENT_NODE) throw EXMLError("Only an element can declare a namespace");
  std::string p(prefix), u(uri);
  // Only this element's own declarations are checked, so a prefix an ancestor binds may be
  // redeclared here; declaring the same prefix and URI again does nothing.
  for (xmlNsPtr ns = FNode->nsDef; ns; ns = ns->next) {
    if (S(ns->prefix) == p) {
      if (S(ns->href) != u) throw EXMLError("Namespace prefix \"" + p + "\" is already declared");
      return;
    }
  }
  xmlNsPtr ns = xmlNewNs(FNode, X(u), p.empty() ? nullptr : X(p));
  if (!ns) throw EXMLError("Cannot declare namespace \"" + u + "\"");
  // An element that was created before its own default namespace was declared joins it.
  if (p.empty() && !FNode->ns) xmlSetNs(FNode, ns);
}

std::string Node::LookupPrefix(std::string_view uri, bool& found) const {
  CheckNode(FNode);
  // found tells the default namespace, whose prefix is empty, apart from no match at all.
  found = false;
  if (FNode->type != XML_ELEMENT_NODE) return {};
  std::string u(uri);
  // Searches this element and then its ancestors, so the nearest declaration of the URI wins.
  xmlNsPtr ns = xmlSearchNsByHref(FNode->doc, FNode, X(u));
  if (!ns) return {};
  found = true;
  return S(ns->prefix);
}

std::vector<Node> Node::ChildElements() const {
  CheckNode(FNode);
  std::vector<Node> result;
  for (xmlNodePtr child = FNode->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE) result.emplace_back(child);
  return result;
}

Node Node::FirstChildElement(std::string_view name) const {
  CheckNode(FNode);
  for (xmlNodePtr child = FNode->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE && MatchesName(child->name, child->ns, name)) return Node(child);
  // Returns a null Node when there is no match; FindPath stops on that.
  return Node();
}

Node Node::FindPath(std::string_view path) const {
  Node current = *this;
  std::size_t start = 0;
  // Trace for "a/b": "a" spans 0..1; from start 2 no separator is found, so "b" spans 2..3 and
  // start becomes 4, which ends the loop. Empty segments from "//" or edge slashes are skipped,
  // and an empty path returns this node.
  while (current && start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view name = path.substr(start, end - start);
    if (!name.empty()) current = current.FirstChildElement(name);
    start = end + 1;
  }
  return current;
}

Node Node::AppendElement(std::string_view name, std::string_view nsUri) {
  CheckNode(FNode);
  if (!IsElementOrDocument(FNode)) throw EXMLError("Only an element or a document can hold elements");
  std::string prefix, local;
  SplitQualified(name, prefix, local);
  // Both parts must be NCNames, so an empty local name or a second colon is refused before
  // anything is created.
  if (local.empty() || xmlValidateNCName(X(local), 0) != 0 ||
      (!prefix.empty() && xmlValidateNCName(X(prefix), 0) != 0))
    throw EXMLError("Invalid element name \"" + std::string(name) + "\"");

  xmlDocPtr doc = FNode->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDocPtr>(FNode) : FNode->doc;
  // A document holds one root element; a second one is refused rather than replacing the first.
  if (FNode->type == XML_DOCUMENT_NODE && xmlDocGetRootElement(doc))
    throw EXMLError("The document already has a root element");
  xmlNodePtr element = xmlNewDocNode(doc, nullptr, X(local), nullptr);
  if (!element) throw EXMLError("Cannot create element \"" + std::string(name) + "\"");

  // The element is attached before namespaces are resolved, so the searches below see its
  // ancestors' declarations.
  if (FNode->type == XML_DOCUMENT_NODE) {
    xmlDocSetRootElement(doc, element);
  } else {
    xmlAddChild(FNode, element);
  }

  std::string uri(nsUri);
  xmlNsPtr ns = nullptr;
  if (!uri.empty()) {
    // A URI already declared in scope is reused with its existing prefix, even when name asked for
    // a different prefix.
    ns = xmlSearchNsByHref(doc, element, X(uri));
    if (!ns && FNode->type == XML_DOCUMENT_NODE && prefix.empty()) {
      // A root element takes an undeclared namespace as its default one.
      ns = xmlNewNs(element, X(uri), nullptr);
    } else if (!ns) {
      std::string made = prefix;
      // Keeps the requested prefix unless it is empty or already bound in scope, then tries ns1,
      // ns2 and so on; for example, a prefix "x" bound to another URI becomes "ns1" if that name
      // is free.
      for (int i = 1; made.empty() || xmlSearchNs(doc, element, X(made)); ++i)
        made = "ns" + std::to_string(i);
      ns = xmlNewNs(element, X(uri), X(made));
    }
  } else if (!prefix.empty()) {
    // Without a URI, the prefix must already be declared on this element's ancestors.
    ns = xmlSearchNs(doc, element, X(prefix));
    if (!ns) throw EXMLError("Namespace prefix \"" + prefix + "\" is not declared");
  }
  if (ns) xmlSetNs(element, ns);
  return Node(element);
}

void Node::AppendComment(std::string_view text) {
  CheckNode(FNode);
  std::string value(text);
  // Comments may be added under the document node as well as under elements.
  xmlDocPtr doc = FNode->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDocPtr>(FNode) : FNode->doc;
  xmlAddChild(FNode, xmlNewDocComment(doc, X(value)));
}

// ---- Document ----

Document::Document() : FDoc(xmlNewDoc(X(std::string("1.0")))) {
  // The new document has version "1.0" and no root element until AppendElement is called on
  // AsNode().
  if (!FDoc) throw EXMLError("Cannot create an XML document");
}

Document::~Document() {
  // A moved-from document holds a null pointer and frees nothing.
  if (FDoc) xmlFreeDoc(FDoc);
}

Document::Document(Document&& other) noexcept : FDoc(other.FDoc) {
  other.FDoc = nullptr;
}

Document& Document::operator=(Document&& other) noexcept {
  if (this != &other) {
    // Frees the tree this document held before taking over the other's; self-assignment changes
    // nothing.
    if (FDoc) xmlFreeDoc(FDoc);
    FDoc = other.FDoc;
    other.FDoc = nullptr;
  }
  return *this;
}

Document Document::Parse(std::string_view text, const ParseOptions& options) {
  InitParser();
  CheckParseSize(text.size(), options);
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) throw EXMLError("Cannot create an XML parser");
  ParseState state;
  // The callbacks reach the local state through _private, so the state must outlive the read
  // below.
  ctxt->_private = &state;
  ctxt->sax->internalSubset = RefuseDoctype;
  ctxt->sax->serror = IgnoreStructuredError;
  // XML_PARSE_NONET stops libxml2 from fetching anything over the network; NOERROR and NOWARNING
  // silence its own reports.
  int flags = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  // NOBLANKS drops whitespace-only text between elements.
  if (options.DropBlankText) flags |= XML_PARSE_NOBLANKS;
  xmlDocPtr doc = nullptr;
  {
    // The conversion handler is installed only around the read, so the thread's previous handler
    // is back before errors are examined.
    ThreadErrorHandler handler(&state, CollectEncodingError);
    doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), nullptr, nullptr, flags);
  }
  std::string error;
  // Reasons are ranked: a DOCTYPE first, then a conversion failure, and only then the parser's
  // last error, because a stopped or cut-short parse also looks malformed.
  if (state.DoctypeSeen) {
    error = "XML with a DOCTYPE declaration is not accepted";
  } else if (!state.EncodingError.empty()) {
    error = "The XML text does not match its encoding: " + state.EncodingError;
  } else if (!doc || !ctxt->wellFormed) {
    xmlErrorPtr last = xmlCtxtGetLastError(ctxt);
    error = ErrorText(last, "XML text is not well-formed");
    if (last) error = "Invalid XML (line " + std::to_string(last->line) + "): " + error;
  }
  // Frees the context, and on failure also the partial document, before throwing, so nothing
  // leaks.
  xmlFreeParserCtxt(ctxt);
  if (!error.empty()) {
    if (doc) xmlFreeDoc(doc);
    throw EXMLError(error);
  }
  return Document(doc);
}

Document Document::ParseFile(const std::string& fileName, const ParseOptions& options) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EXMLError("Cannot open XML file \"" + fileName + "\"");
  in.seekg(0, std::ios::end);
  // The size comes from seeking to the end, and the whole file is read into memory at once; Parse
  // then applies its size checks again.
  auto size = static_cast<std::size_t>(in.tellg());
  if (size > options.MaxSize)
    throw EXMLError("XML file \"" + fileName + "\" exceeds the limit of " + std::to_string(options.MaxSize) +
                    " bytes");
  in.seekg(0);
  std::string text(size, '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  return Parse(text, options);
}

Node Document::AsNode() const {
  // Gives a document-typed Node, on which AppendElement sets the root and AppendComment adds
  // top-level comments.
  return Node(reinterpret_cast<xmlNodePtr>(FDoc));
}

Node Document::Root() const {
  // Returns a null Node when the document has no root element or was moved from.
  return Node(FDoc ? xmlDocGetRootElement(FDoc) : nullptr);
}

std::string Document::Version() const {
  return S(FDoc->version);
}

std::string Document::Encoding() const {
  // Empty when the document records no encoding.
  return S(FDoc->encoding);
}

int Document::Standalone() const {
  // Any negative value libxml2 stores is reported as -1; otherwise the stored value is returned.
  return FDoc->standalone < 0 ? -1 : FDoc->standalone;
}

std::string Document::Serialize(bool indent) const {
  xmlChar* buffer = nullptr;
  int size = 0;
  // The output is always UTF-8, whatever encoding the input declared; indent asks libxml2 to
  // format the output with line breaks and indentation.
  xmlDocDumpFormatMemoryEnc(FDoc, &buffer, &size, "UTF-8", indent ? 1 : 0);
  if (!buffer) throw EXMLError("Cannot serialize the XML document");
  // The text is copied by the length libxml2 reported rather than up to a terminator.
  std::string result(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
  xmlFree(buffer);
  return result;
}

std::vector<std::string> Document::ValidateAgainstSchema(const std::string& xsdFileName) const {
  InitParser();
  std::vector<std::string> errors;
  // The schema is read from its file on every call and freed before returning.
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(xsdFileName.c_str());
  if (!parser) throw EXMLError("Cannot open schema \"" + xsdFileName + "\"");
  std::vector<std::string> schemaErrors;
  xmlSchemaSetParserStructuredErrors(parser, CollectSchemaError, &schemaErrors);
  xmlSchemaPtr schema = xmlSchemaParse(parser);
  xmlSchemaFreeParserCtxt(parser);
  // A schema that cannot be read throws with the first collected message, while the document's own
  // errors below are returned instead of thrown.
  if (!schema) {
    std::string message = "Cannot read schema \"" + xsdFileName + "\"";
    if (!schemaErrors.empty()) message += ": " + schemaErrors.front();
    throw EXMLError(message);
  }
  xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
  xmlSchemaSetValidStructuredErrors(valid, CollectSchemaError, &errors);
  int rc = xmlSchemaValidateDoc(valid, FDoc);
  xmlSchemaFreeValidCtxt(valid);
  xmlSchemaFree(schema);
  // An empty result means the document is valid; a failure that produced no messages still yields
  // one entry, so callers cannot mistake it for success.
  if (rc != 0 && errors.empty()) errors.push_back("schema validation failed");
  return errors;
}

}  // namespace platform::xml
