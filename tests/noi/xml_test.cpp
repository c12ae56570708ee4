/*
 * Exercises the TNOIXML helpers on a document that the fixture creates for FOwner: nodes added and
 * read by slash or backslash paths, lookups that ignore prefixes, pretty-printing, refusal of
 * documents with DTD entities, clearing and byte-wise UTF-8 conversion. gtest builds a new fixture
 * for each test, so every test gets a new owner and document. One test builds a whole request path
 * by path, validates it against all.xsd and compares its flattened elements with the published
 * sample.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "noi.core.xml.h"
#include "noi_test_support.h"

namespace {

// The API namespace; the root and the software and taxNumber elements of the built request live in
// it.
const std::string kApi = "http://schemas.nav.gov.hu/OSA/3.0/api";
// The common namespace; the root declares it under the prefix common, so header and user elements
// print as common:....
const std::string kCommon = "http://schemas.nav.gov.hu/NTCA/1.0/common";

class NOIXMLTest : public ::testing::Test {
protected:
  TXMLDocumentOwner FOwner;
  // Relies on FOwner being declared first: members are initialized in declaration order, so the
  // owner exists before the document is created for it.
  TXMLDocument* FDoc = TNOIXML::CreateXMLDocument(&FOwner);
};

// Elements in document order as "uri|local=text" (text of leaves only), comments and blanks left out.
void Flatten(const TXMLNode& node, std::vector<std::string>& out) {
  auto children = node.ChildElements();
  // Leaves add "=" and their text, parents add nothing. For <a><b>1</b></a> the output is "uri|a"
  // then "uri|b=1"; attributes are never included.
  out.push_back(node.NamespaceUri() + "|" + node.LocalName() + (children.empty() ? "=" + node.Text() : ""));
  for (const auto& child : children) Flatten(child, out);
}

}  // namespace

TEST_F(NOIXMLTest, RequiresOwnerAndDocument) {
  try {
    TNOIXML::CreateXMLDocument(nullptr);
    FAIL();
  } catch (const ENOIXMLException& e) {
    EXPECT_STREQ(e.what(), "XML component requied an owner component!");
    EXPECT_EQ(e.ClassName(), "ENOIXMLException");
  }
  try {
    TNOIXML::CheckXMLDocument(nullptr);
    FAIL();
  } catch (const ENOIXMLException& e) {
    EXPECT_STREQ(e.what(), "XML Document not assigned!");
  }
  // A null document is refused before the empty parent node or the path is looked at.
  EXPECT_THROW(TNOIXML::AddNode(nullptr, TXMLNode(), "a", "1"), ENOIXMLException);
}

TEST_F(NOIXMLTest, CommonBeginningsShareAParentUnlessDuplicatesAreEnabled) {
  // The sixth argument lets a node with empty text be created; without it an empty value adds
  // nothing, as the EmptyValues test shows.
  TXMLNode root = TNOIXML::AddNode(FDoc, TXMLNode(), "root", "", "", true);
  TNOIXML::AddNode(FDoc, root, "header/requestId", "R1");
  TXMLNode last = TNOIXML::AddNode(FDoc, root, "header\\timestamp", "T1");
  EXPECT_EQ(last.Name(), "timestamp");
  // Both paths begin with header, so they share one header element with two children.
  ASSERT_EQ(root.ChildElements().size(), 1u);
  EXPECT_EQ(root.ChildElements()[0].ChildElements().size(), 2u);

  // The seventh argument forces a new header branch next to the first one instead of reusing it.
  TNOIXML::AddNode(FDoc, root, "header/requestId", "R2", "", false, true);
  ASSERT_EQ(root.ChildElements().size(), 2u);
  EXPECT_EQ(TNOIXML::GetNodeData(FDoc, root.ChildElements()[1], "requestId"), "R2");
  // The reused path overwrites the text of the first match.
  TNOIXML::AddNode(FDoc, root, "header/requestId", "R3");
  // Lookup from the document top also follows the first header, so it reads R3, not the R2 of the
  // second header.
  EXPECT_EQ(TNOIXML::GetNodeData(FDoc, TXMLNode(), "root/header/requestId"), "R3");
  // A document has one root: a duplicate at the top is refused instead of replacing the tree.
  EXPECT_THROW(TNOIXML::AddNode(FDoc, TXMLNode(), "root/x", "1", "", false, true), ENOIXMLException);
  // The refused add leaves the existing tree in place.
  EXPECT_TRUE(TNOIXML::FindNode(FDoc, TXMLNode(), "root/header"));
}

TEST_F(NOIXMLTest, EmptyValues) {
  TXMLNode root = TNOIXML::AddNode(FDoc, TXMLNode(), "root", "", "", true);
  EXPECT_FALSE(TNOIXML::AddNode(FDoc, root, "a/b", ""));
  EXPECT_TRUE(root.ChildElements().empty());
  TXMLNode empty = TNOIXML::AddNode(FDoc, root, "a/b", "", "", true);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty.Text(), "");
  // Starting from "stale" shows that the out parameter is overwritten: set to "" for the found
  // empty node and also cleared when the path is not found.
  std::string data = "stale";
  EXPECT_TRUE(TNOIXML::GetNodeData(FDoc, root, "a/b", data));
  EXPECT_EQ(data, "");
  EXPECT_FALSE(TNOIXML::GetNodeData(FDoc, root, "a/c", data));
  EXPECT_EQ(data, "");
}

TEST_F(NOIXMLTest, FindNodeBySlashOrBackslashAndByLocalName) {
  FDoc->LoadFromXML("<r xmlns:common='" + kCommon + "'><a><b>1</b></a><common:header>h</common:header></r>");
  TXMLNode byBackslash = TNOIXML::FindNode(FDoc, TXMLNode(), "r\\a\\b");
  ASSERT_TRUE(byBackslash);
  EXPECT_EQ(byBackslash, TNOIXML::FindNode(FDoc, TXMLNode(), "r/a/b"));
  TXMLNode root = TNOIXML::FindNode(FDoc, TXMLNode(), "r");
  // Lookups compare local names, so the prefix is optional and both forms find the same node.
  EXPECT_EQ(TNOIXML::FindNode(FDoc, root, "header"), TNOIXML::FindNode(FDoc, root, "common:header"));
  EXPECT_EQ(TNOIXML::GetNodeData(FDoc, root, "header"), "h");
  EXPECT_FALSE(TNOIXML::FindNode(FDoc, root, "a/x"));
  try {
    // With the fourth argument true, a missing step throws, and the message names the first
    // missing step, "x", not the last one.
    TNOIXML::FindNode(FDoc, root, "a/x/y", true);
    FAIL();
  } catch (const ENOIXMLException& e) {
    EXPECT_STREQ(e.what(), "\"x\" node not found!");
  }
}

// A request built path by path, as the REST client does, against the published sample.
TEST_F(NOIXMLTest, RequestBuiltByPathValidatesAndMatchesTheSample) {
  // Both hex values are copied from the sample so that the leaf texts of the flattened comparison
  // match.
  const std::string signature =
      "C5ADE8A2231C509D2887E6C2C4406CC5F72CA25B070AD3E94FADFA3F91A8A3667AF882DEDC7D67E9086E3D34A95886E929ACD8"
      "C924"
      "CD1E8357C89BEF43BA9126";
  const std::string password =
      "2F43840A882CFDB7DB0FEC07D419D030D864B47B6B541DC280EF81B937B7A176E33C052B0D26638CC18A7A2C08D8D311733078"
      "A774"
      "BF43F6CA57FE8CD74DC28E";
  TNOIXML::AddXMLHeader(FDoc);
  TXMLNode root = TNOIXML::AddNode(FDoc, TXMLNode(), "QueryTaxpayerRequest", "", kApi, true);
  root.SetAttribute("xmlns:common", kCommon);
  struct Step {
    const char* path;
    std::string value;
    // A reference bound to kApi or kCommon, which outlive the steps array.
    const std::string& ns;
  };
  const Step steps[] = {
      {"header/requestId", "RID215118906689", kCommon},
      {"header/timestamp", "2019-09-11T11:11:08.579Z", kCommon},
      {"header/requestVersion", "3.0", kCommon},
      {"header/headerVersion", "1.0", kCommon},
      {"user/login", "lwilsmn0uqdxe6u", kCommon},
      {"user/passwordHash", password, kCommon},
      {"user/taxNumber", "11111111", kCommon},
      {"user/requestSignature", signature, kCommon},
      {"software/softwareId", "123456789123456789", kApi},
      {"software/softwareName", "string", kApi},
      {"software/softwareOperation", "LOCAL_SOFTWARE", kApi},
      {"software/softwareMainVersion", "string", kApi},
      {"software/softwareDevName", "string", kApi},
      {"software/softwareDevContact", "string", kApi},
      {"software/softwareDevCountryCode", "HU", kApi},
      {"software/softwareDevTaxNumber", "string", kApi},
      {"taxNumber", "22222222", kApi},
  };
  // ASSERT stops at the first path that returns no node, and the streamed path names it.
  for (const auto& s : steps) ASSERT_TRUE(TNOIXML::AddNode(FDoc, root, s.path, s.value, s.ns)) << s.path;
  // Attributes are set after building because AddNode takes only text; Flatten ignores them, so
  // they matter only for schema validation.
  TNOIXML::FindNode(FDoc, root, "user/passwordHash").SetAttribute("cryptoType", "SHA-512");
  TNOIXML::FindNode(FDoc, root, "user/requestSignature").SetAttribute("cryptoType", "SHA3-512");

  std::string text = TNOIXML::GetXMLDocText(FDoc);
  // Shows that the root's common declaration is used when elements of that namespace are written
  // out.
  EXPECT_NE(text.find("<common:header>"), std::string::npos) << text;
  auto built = platform::xml::Document::Parse(text);
  // An empty list of errors means the document is valid against the full schema set.
  EXPECT_EQ(built.ValidateAgainstSchema(NavDir() + "/schemas/3.0/all.xsd"), std::vector<std::string>());

  auto sample = platform::xml::Document::ParseFile(NavDir() + "/api-samples/queryTaxpayer.xml");
  std::vector<std::string> expected, actual;
  Flatten(sample.Root(), expected);
  Flatten(built.Root(), actual);
  // Compares element order, namespaces, names and leaf text; attributes and whitespace are not
  // compared.
  EXPECT_EQ(actual, expected);
}

TEST_F(NOIXMLTest, HostileDocumentsAreRefused) {
  // An external file entity, an external DTD at a local address and nested entity expansion (eight
  // references to an eight-letter entity); each must be refused.
  const char* const texts[] = {
      "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r>&e;</r>",
      "<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/r.dtd\"><r/>",
      "<!DOCTYPE r [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><r>&b;</r>",
  };
  for (const char* text : texts) {
    EXPECT_THROW(FDoc->LoadFromXML(text), platform::xml::EXMLError) << text;
    // FormatXMLData must refuse the same input, reporting it as ENOIXMLException rather than the
    // parser's own error type.
    EXPECT_THROW(TNOIXML::FormatXMLData(&FOwner, text), ENOIXMLException) << text;
  }
}

TEST_F(NOIXMLTest, FormatXMLDataIndentsAndKeepsContent) {
  const std::string source =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><a x=\"1\"><b>t &amp; "
      "ő</b><!--c--><c/></a>";
  // The output puts the declaration on its own line, indents by two spaces, keeps the comment, the
  // &amp; escape, the non-ASCII text and the self-closing element, and ends with a newline.
  EXPECT_EQ(TNOIXML::FormatXMLData(&FOwner, source),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<a x=\"1\">\n  <b>t &amp; ő</b>\n"
            "  <!--c-->\n  <c/>\n</a>\n");
  // A null owner is refused even for well-formed input.
  EXPECT_THROW(TNOIXML::FormatXMLData(nullptr, source), ENOIXMLException);
}

TEST_F(NOIXMLTest, ClearDeactivatesAndStringToUTF8TakesEachByte) {
  TNOIXML::AddNode(FDoc, TXMLNode(), "a", "1");
  EXPECT_TRUE(FDoc->Active());
  TNOIXML::ClearXMLDocument(FDoc);
  EXPECT_FALSE(FDoc->Active());
  // A cleared, inactive document gives empty text rather than an empty root.
  EXPECT_EQ(TNOIXML::GetXMLDocText(FDoc), "");
  // "ő" is C5 91 in UTF-8: in Windows-1250 those bytes are "Ĺ" and "‘".
  EXPECT_EQ(TNOIXML::StringToUTF8("ő"), "Ĺ‘");
  // ASCII bytes map to themselves, so plain text is unchanged.
  EXPECT_EQ(TNOIXML::StringToUTF8("abc"), "abc");
}
