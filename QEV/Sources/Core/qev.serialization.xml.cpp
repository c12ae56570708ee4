/*
 * Writes an object graph into a DOM document, then turns its UTF-8 text into bytes in the chosen
 * encoding, and reads such documents back through the same DOM. Writing and reading share one
 * cursor. FCurrentNode is the element that takes or gives children, and FCurrentItems holds an
 * entered array's child elements for lookup by index. Push and Pop save and restore both on
 * FNodeStack, and ResetNodes empties them around every document. Outside input is bounded in size
 * and depth and refused with an exception; text that is not XML only records a read problem.
 */
#include "qev.serialization.xml.h"

#include "platform.text.codepage.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <charconv>
#include <cstdio>
#include <istream>

using platform::xml::Node;

namespace {

// The declaration libxml2 gives the UTF-8 text of a document, and the one we put in its place.
constexpr std::string_view Utf8Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

std::string Declaration(const std::string& encoding) {
  if (encoding.empty()) return "<?xml version=\"1.0\"?>";
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>";
}

struct TConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// UTF-8 document text in the named encoding; what the encoding lacks becomes a decimal character
// reference, as libxml2 writes it. Without an encoding the text is ASCII with hexadecimal references.
std::string EncodeDocumentText(std::string_view utf8, const std::string& encoding) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // A preflight with no buffer measures the UTF-16 length, so a buffer overflow is the expected
  // status. Malformed UTF-8 becomes U+FFFD.
  u_strFromUTF8WithSub(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr,
                       &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
    throw EQEVSerializationException("The XML document's text is not UTF-8");
  std::u16string text(static_cast<size_t>(length), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(text.data(), length, nullptr, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD,
                       nullptr, &status);

  status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, TConverterCloser> converter(
      ucnv_open(encoding.empty() ? "US-ASCII" : encoding.c_str(), &status));
  if (U_FAILURE(status)) throw EQEVSerializationException("Unknown XML encoding \"" + encoding + "\"");
  // With no encoding the output is US-ASCII with hexadecimal references such as &#x151;, otherwise
  // decimal ones such as &#337;, for each character the encoding lacks.
  ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_ESCAPE,
                        encoding.empty() ? UCNV_ESCAPE_XML_HEX : UCNV_ESCAPE_XML_DEC, nullptr, nullptr,
                        &status);
  // Measured first: a character reference is longer than any character.
  status = U_ZERO_ERROR;
  const int32_t needed =
      ucnv_fromUChars(converter.get(), nullptr, 0, text.data(), static_cast<int32_t>(text.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
    throw EQEVSerializationException("Cannot write the XML document as \"" + encoding + "\"");
  // The measuring pass leaves state in the converter, so it is reset before the real conversion.
  ucnv_resetFromUnicode(converter.get());
  std::string bytes(static_cast<size_t>(needed), '\0');
  status = U_ZERO_ERROR;
  const int32_t written = ucnv_fromUChars(converter.get(), bytes.data(), needed, text.data(),
                                          static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status))
    throw EQEVSerializationException("Cannot write the XML document as \"" + encoding + "\"");
  bytes.resize(static_cast<size_t>(written));
  return bytes;
}

// XML 1.0 cannot carry C0 controls other than tab, line feed and carriage return, nor U+FFFE and
// U+FFFF; a document holding them would not read back.
void CheckXmlText(const std::string& name, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    char32_t bad = 0;
    // Bytes are checked one at a time: control bytes below 0x20 other than tab, line feed and
    // carriage return, and the UTF-8 sequences EF BF BE and EF BF BF.
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
      bad = c;
    else if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
             (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE)
      bad = 0xFFFE + (static_cast<unsigned char>(text[i + 2]) & 1);
    // A hit names the character. Byte 0x1F is reported as "U+001F", and EF BF BF gives 0xFFFE plus
    // its low bit 1, "U+FFFF".
    if (bad) {
      char code[8];
      std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(bad));
      throw EQEVSerializationException("The character U+" + std::string(code) + " of \"" + name +
                                       "\" cannot be written in XML");
    }
  }
}

// Whether the element and its descendants span more than `levels` levels.
bool DeeperThan(const Node& node, int levels) {
  // The element itself counts as one level. A chain of 256 nested elements passes a limit of 256,
  // while 257 reach a call with 0 levels left and answer true.
  if (levels <= 0) return true;
  for (const Node& child : node.ChildElements())
    if (DeeperThan(child, levels - 1)) return true;
  return false;
}

// The parser's refusals that are limits of outside input, as against text that is not XML.
bool IsRefusal(const std::string& message) {
  // Only the parser's message text shows a limit, so these fragments tell refusals apart from
  // syntax errors.
  for (const char* mark : {"DOCTYPE", "Excessive depth", "exceeds the limit", "huge"})
    if (message.find(mark) != std::string::npos) return true;
  return false;
}

[[noreturn]] void Refuse(const std::string& reason) {
  throw EQEVSerializationException("The document is refused: " + reason);
}

std::string DepthRefusal() {
  return "nesting deeper than " + std::to_string(XMLMaxDepth) + " levels";
}

}  // namespace

TqevXMLSerializer::TqevXMLSerializer() = default;
TqevXMLSerializer::~TqevXMLSerializer() = default;

// ---- nodes ----

void TqevXMLSerializer::Push(Node ANode, std::vector<Node> AItems) {
  // The outer cursor and its array items are saved so Pop can restore them when the node is left.
  FNodeStack.push_back({FCurrentNode, std::move(FCurrentItems)});
  FCurrentNode = ANode;
  FCurrentItems = std::move(AItems);
}

void TqevXMLSerializer::Pop() {
  if (FNodeStack.empty()) return;
  FCurrentNode = FNodeStack.back().Node;
  FCurrentItems = std::move(FNodeStack.back().Items);
  FNodeStack.pop_back();
}

void TqevXMLSerializer::ResetNodes() {
  FNodeStack.clear();
  FCurrentItems.clear();
  FCurrentNode = Node();
}

Node TqevXMLSerializer::AppendElement(const std::string& AName) {
  return Container().AppendElement(AName);
}

Node TqevXMLSerializer::Child(const std::string& AName) const {
  if (!Fxml_DOC) return Node();
  if (InArray()) {
    size_t index = 0;
    const auto [end, ec] = std::from_chars(AName.data(), AName.data() + AName.size(), index);
    if (ec != std::errc() || end != AName.data() + AName.size()) return Node();
    // Inside an array the name is a decimal index into the items captured by EnterArray; a
    // malformed or out-of-range index gives no node.
    return index < FCurrentItems.size() ? FCurrentItems[index] : Node();
  }
  // Elsewhere the first child element of that name is taken, so repeated names always read the
  // first one.
  return Container().FirstChildElement(AName);
}

// ---- writing ----

void TqevXMLSerializer::WriteValue(const std::string& AName, const std::string& AValue) {
  CheckXmlText(AName, AValue);
  Node element = AppendElement(AName);
  if (!AValue.empty()) element.SetText(AValue);
}

void TqevXMLSerializer::WriteAttribute(const std::string& AName, const std::string& AValue) {
  CheckXmlText(AName, AValue);
  FCurrentNode.SetAttribute(AName, AValue);
}

void TqevXMLSerializer::SerializeToStream(platform::rtti::TObject* AObject, std::iostream& AStream) {
  Fxml_DOC = std::make_shared<platform::xml::Document>();
  ResetNodes();
  std::string bytes;
  try {
    WriteRoot(AObject);
    std::string text = Fxml_DOC->Serialize(FFormated);
    // The swap makes the declaration name the encoding that EncodeDocumentText writes the bytes
    // in.
    if (text.starts_with(Utf8Declaration)) text.replace(0, Utf8Declaration.size(), Declaration(FEncoding));
    bytes = EncodeDocumentText(text, FEncoding);
  } catch (const platform::xml::EXMLError& e) {
    // The cursor is emptied on every path, so no node of a failed document stays current.
    ResetNodes();
    throw EQEVSerializationException(e.Message());
  } catch (...) {
    ResetNodes();
    throw;
  }
  ResetNodes();
  AStream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  AStream.flush();
  AStream.seekp(0);
  AStream.seekg(0);
}

// ---- reading ----

void TqevXMLSerializer::LoadDocument(std::string_view bytes) {
  Fxml_DOC = std::make_shared<platform::xml::Document>();
  ResetNodes();
  // Oversized input is refused before parsing, and the parser gets the same limit too.
  if (bytes.size() > XMLMaxDocumentSize)
    Refuse("larger than " + std::to_string(XMLMaxDocumentSize) + " bytes");
  platform::xml::ParseOptions options;
  options.MaxSize = XMLMaxDocumentSize;
  options.DropBlankText = true;  // the indentation of a formatted document
  try {
    *Fxml_DOC = platform::xml::Document::Parse(bytes, options);
  } catch (const platform::xml::EXMLError& e) {
    // The parser's depth error is reported with this file's own limit, and other limit messages
    // pass on as they are. Anything else is text that is not XML: it is recorded as a problem and
    // the document is left empty.
    if (e.Message().find("Excessive depth") != std::string::npos) Refuse(DepthRefusal());
    if (IsRefusal(e.Message())) Refuse(e.Message());
    AddReadProblem("The document is not XML: " + e.Message());  // nothing is read
    return;
  }
  // After a successful parse the depth is counted again against XMLMaxDepth. The document is
  // emptied before the refusal so nothing of it stays readable.
  if (const Node root = Fxml_DOC->Root(); root && DeeperThan(root, XMLMaxDepth)) {
    *Fxml_DOC = platform::xml::Document();
    Refuse(DepthRefusal());
  }
}

bool TqevXMLSerializer::ReadValue(const std::string& AName, std::string& AValue) {
  const Node node = Child(AName);
  if (!node) return false;
  // The content of a text-only element; an element with child elements (an object, a record or an
  // array) reads as an empty text.
  AValue = node.ChildElements().empty() ? node.Text() : std::string();
  return true;
}

bool TqevXMLSerializer::ReadAttribute(const std::string& AName, std::string& AValue) {
  // Attributes belong to the current element; at the document level there is none, and the read
  // fails.
  if (!FCurrentNode || !FCurrentNode.HasAttribute(AName)) return false;
  AValue = FCurrentNode.Attribute(AName);
  return true;
}

bool TqevXMLSerializer::EnterNode(const std::string& AName) {
  const Node node = Child(AName);
  if (!node) return false;
  Push(node);
  return true;
}

bool TqevXMLSerializer::EnterArray(const std::string& AName, int& ACount) {
  const Node node = Child(AName);
  if (!node) return false;
  // The child elements are captured once, giving both the count and the index lookup that Child
  // uses.
  std::vector<Node> items = node.ChildElements();
  ACount = static_cast<int>(items.size());
  Push(node, std::move(items));
  return true;
}

// ---- texts ----

std::string TqevXMLSerializer::DocumentBytesToText(std::string ABytes) const {
  return platform::text::AnsiToUtf8(ABytes);
}

std::string_view TqevXMLSerializer::TextToDocumentBytes(std::string_view AText, std::string& AStore) const {
  AStore = platform::text::Utf8ToAnsi(AText);
  return AStore;
}
