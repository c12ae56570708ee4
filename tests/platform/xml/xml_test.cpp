/*
 * Tests the XML wrapper. Document::Parse refuses DTDs, entities, malformed or empty input and
 * oversized input, and reports encoding errors without writing to stderr. Nodes are found by
 * qualified or local names. Documents are built with real namespace declarations. Serialization is
 * checked with and without indentation, and documents are validated against XSD files from the
 * test data folder.
 */
#include "platform.xml.h"

#include <gtest/gtest.h>

#include "test_files.h"

#include <cstdlib>
#include <string>

using platform::xml::Document;
using platform::xml::EXMLError;
using platform::xml::Node;
using platform::xml::ParseOptions;

namespace {

// These two namespace URIs are used both when parsing and when building documents.
const std::string kApi = "http://schemas.nav.gov.hu/OSA/3.0/api";
const std::string kCommon = "http://schemas.nav.gov.hu/NTCA/1.0/common";

}  // namespace

TEST(XmlParse, RefusesHostileOrBrokenInput) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"internal DTD", "<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a ANY>]><a/>"},
      {"entity expansion", "<!DOCTYPE a [<!ENTITY x \"xx\"><!ENTITY y \"&x;&x;&x;\">]><a>&y;</a>"},
      {"external entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>"},
      {"external DTD", "<!DOCTYPE a SYSTEM \"http://example.com/a.dtd\"><a/>"},
      {"undeclared entity", "<a>&e;</a>"},
      {"not well-formed", "<a><b></a>"},
      {"empty", ""},
  };
  // Every DOCTYPE is refused, including a harmless internal DTD, so no entity can ever be
  // declared; a reference to an undeclared entity fails as well.
  for (const auto& c : cases) EXPECT_THROW(Document::Parse(c.text), EXMLError) << c.what;
}

TEST(XmlParse, SizeCapAndDoctypeMessage) {
  ParseOptions small;
  // With MaxSize 10, the 17-character "<a>0123456789</a>" is refused and the 4-character "<a/>" is
  // accepted.
  small.MaxSize = 10;
  EXPECT_THROW(Document::Parse("<a>0123456789</a>", small), EXMLError);
  EXPECT_NO_THROW(Document::Parse("<a/>", small));
  try {
    Document::Parse("<!DOCTYPE a><a/>");
    FAIL() << "DOCTYPE accepted";
  } catch (const EXMLError& e) {
    // The message must mention DOCTYPE, so the reason for the refusal is visible.
    EXPECT_NE(std::string(e.what()).find("DOCTYPE"), std::string::npos) << e.what();
  }
}

// Text that its declared encoding cannot carry is reported as that, quietly: nothing of libxml2's
// reaches stderr, and the message is not the parser's later "Premature end of data".
TEST(XmlParse, EncodingErrorsAreReportedAsSuchAndNotPrinted) {
  struct Case {
    const char* what;
    std::string text;
    const char* expected;
  };
  const Case cases[] = {
      {"bytes that Shift_JIS cannot convert",
       "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\x82\xff\x82zzzzzzzzzzzzzzzzzzzzzzzzzzzz</a>",
       "does not match its encoding: input conversion failed"},
      {"malformed UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>x\xC3\x28yyyyyyyyyy</a>",
       "Input is not proper UTF-8"},
  };
  for (const auto& c : cases) {
    // CaptureStderr collects everything written to stderr during parsing, so an empty capture
    // shows the parser printed nothing.
    testing::internal::CaptureStderr();
    std::string message;
    // If parsing does not throw, message stays empty and the find below fails.
    try {
      Document::Parse(c.text);
    } catch (const EXMLError& e) {
      message = e.what();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    EXPECT_NE(message.find(c.expected), std::string::npos) << c.what << ": " << message;
    EXPECT_EQ(message.find("Premature end"), std::string::npos) << c.what << ": " << message;
  }
}

TEST(XmlParse, NamesMatchQualifiedOrLocalAndIterationSkipsNonElements) {
  auto doc = Document::Parse(
      "<r xmlns='" + kApi + "' xmlns:common='" + kCommon +
      "'> text <!-- c --><common:header a='1'><common:requestId>R1</common:requestId></common:header>"
      "<?pi x?><software/></r>");
  Node root = doc.Root();
  ASSERT_TRUE(root);
  auto children = root.ChildElements();
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].Name(), "common:header");
  EXPECT_EQ(children[0].LocalName(), "header");
  EXPECT_EQ(children[0].NamespaceUri(), kCommon);
  EXPECT_EQ(children[1].NamespaceUri(), kApi);
  // FindPath accepts "/" or "\\" as the separator, and a local name matches a prefixed element.
  EXPECT_EQ(root.FindPath("header/requestId"), root.FindPath("common:header\\common:requestId"));
  EXPECT_EQ(root.FindPath("header/requestId").Text(), "R1");
  EXPECT_EQ(root.FindPath("header").Attribute("a"), "1");
  // A missing path yields a Node that tests false.
  EXPECT_FALSE(root.FindPath("header/missing"));
  // The document node lies above the root, so a path from it starts with the root's name.
  EXPECT_EQ(doc.AsNode().FindPath("r/software"), children[1]);
}

TEST(XmlBuild, NamespacesAreRealNodesAndPrefixesAreReused) {
  Document doc;
  Node root = doc.AsNode().AppendElement("QueryTaxpayerRequest", kApi);
  // Declaring xmlns:common on the root lets later elements in kCommon reuse the "common" prefix.
  root.SetAttribute("xmlns:common", kCommon);
  Node header = root.AppendElement("header", kCommon);
  header.AppendElement("requestId", kCommon).SetText("a<&>b");
  Node other = root.AppendElement("x", "urn:other");
  other.SetAttribute("plain", "\"q\"");

  EXPECT_EQ(header.Name(), "common:header");
  EXPECT_EQ(root.Prefix(), "");
  // A namespace with no declaration in scope gets the generated prefix "ns1", while the root's
  // namespace is the default and needs none.
  EXPECT_EQ(other.Prefix(), "ns1");
  // Reparsing shows the namespaces were declared, not just written as attribute text.
  auto again = Document::Parse(doc.Serialize());
  Node id = again.Root().FindPath("header/requestId");
  EXPECT_EQ(id.NamespaceUri(), kCommon);
  EXPECT_EQ(id.Text(), "a<&>b");
  EXPECT_EQ(again.Root().NamespaceUri(), kApi);
  EXPECT_EQ(again.Root().FindPath("x").Attribute("plain"), "\"q\"");
  EXPECT_EQ(doc.Serialize().rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  // A name with a space, an undeclared prefix, and a second root element each throw.
  EXPECT_THROW(root.AppendElement("bad name"), EXMLError);
  EXPECT_THROW(root.AppendElement("undeclared:name"), EXMLError);
  EXPECT_THROW(doc.AsNode().AppendElement("second"), EXMLError);
}

TEST(XmlBuild, IndentedSerialization) {
  // DropBlankText removes whitespace-only text nodes, so Serialize(true) lays out the indentation
  // anew and Serialize(false) puts no whitespace between elements.
  auto doc = Document::Parse("<a>\n  <b>1</b>   <c/></a>", ParseOptions{.DropBlankText = true});
  EXPECT_EQ(doc.Serialize(true),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n  <b>1</b>\n  <c/>\n</a>\n");
  EXPECT_EQ(doc.Serialize(false), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a><b>1</b><c/></a>\n");
}

TEST(XmlSchema, PublishedSampleValidatesAndABrokenOneDoesNot) {
  const std::string xsd = tly_test::NavDir() + "/schemas/3.0/all.xsd";
  auto sample = Document::ParseFile(tly_test::NavDir() + "/api-samples/queryTaxpayer.xml");
  // ValidateAgainstSchema returns the validation errors, and an empty result means the document is
  // valid.
  EXPECT_TRUE(sample.ValidateAgainstSchema(xsd).empty());
  // A value that breaks the schema's rules for taxNumber must produce errors.
  sample.Root().FindPath("taxNumber").SetText("not a tax number");
  EXPECT_FALSE(sample.ValidateAgainstSchema(xsd).empty());
  // A file that does not exist makes ParseFile throw EXMLError.
  EXPECT_THROW(Document::ParseFile("/nonexistent/file.xml"), EXMLError);
}
