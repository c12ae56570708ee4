/*
 * Tests the XML serializer end to end: the exact bytes it writes in compact and indented form, how
 * it reads them back, and the limits and errors on both sides. Most checks go through StreamBytes
 * and XMLDeserializeBytes, which handle raw stream bytes in the declared encoding; XMLSerialize
 * and XMLDeserialize handle text converted through the ANSI code page. Objects get numeric ids in
 * the order they are met, and a later reference to the same object is written as that bare id. The
 * reader resolves such an id only against objects it has read. Two tests also check the output
 * with xmllint and python3 when those tools are installed.
 */
#include "qev.serialization.helper.h"
#include "qev.serialization.xml.h"

#include "serialization_fixture.h"

#include "platform.text.codepage.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

using platform::types::Currency;
using platform::types::EncodeDate;
using platform::types::EncodeDateTime;
using platform::types::NoDateValue;
using platform::types::TDate;
using platform::types::TDateTime;

namespace {

using namespace serialization_test;

class SerializationXml : public SerializationTest {};

// This is the declaration written when no encoding is set; most expected documents begin with it.
const std::string Declaration = "<?xml version=\"1.0\" encoding=\"iso-8859-2\"?>\n";

// "Kovács" with the latin-2 byte of "á".
const std::string SampleCompact = Declaration +
                                  "<TSample id=\"1\"><FName>Kov\xE1"
                                  "cs / Fiala</FName><FCount>3</FCount><FDate>2024-03-05</FDate>"
                                  "<FOwner>1</FOwner><FTags><item>a</item><item>b</item></FTags></TSample>\n";

// Indents two spaces per level with each element on its own line; the reading tests expect the
// same object from this form and the compact one.
const std::string SampleFormatted = Declaration +
                                    "<TSample id=\"1\">\n"
                                    "  <FName>Kov\xE1"
                                    "cs / Fiala</FName>\n"
                                    "  <FCount>3</FCount>\n"
                                    "  <FDate>2024-03-05</FDate>\n"
                                    "  <FOwner>1</FOwner>\n"
                                    "  <FTags>\n"
                                    "    <item>a</item>\n"
                                    "    <item>b</item>\n"
                                    "  </FTags>\n"
                                    "</TSample>\n";

// FOwner points at the sample itself, so it is written as the root's id 1 rather than as a nested
// element. The name holds a non-ASCII letter to exercise the encoding.
void FillSample(TSample& sample) {
  sample.FName = "Kov\u00e1cs / Fiala";
  sample.FCount = 3;
  sample.FDate = EncodeDate(2024, 3, 5);
  sample.FOwner = &sample;
  sample.FTags = {"a", "b"};
}

// Uses the stream API to get the raw encoded bytes. emptyClass is passed through: with it, a null
// object member is written as "null" instead of being left out.
std::string StreamBytes(platform::rtti::TObject* object, bool formated, bool emptyClass = false) {
  std::stringstream stream;
  XMLSerializeToStream(object, formated, stream, emptyClass);
  return stream.str();
}

// This is the reading counterpart of StreamBytes; it takes bytes, not converted text.
void XMLDeserializeBytes(platform::rtti::TObject* object, const std::string& bytes) {
  std::stringstream stream(bytes);
  XMLDeserializeFromStream(object, stream);
}

// Runs the probe through the shell; an exit status of zero means the tool is present.
bool HasProgram(const char* probe) {
  return std::system(probe) == 0;
}

}  // namespace

TEST_F(SerializationXml, SampleCompactAndFormatted) {
  TSample sample;
  FillSample(sample);
  EXPECT_EQ(SampleCompact, StreamBytes(&sample, false));
  EXPECT_EQ(SampleFormatted, StreamBytes(&sample, true));
  // As text the document goes through the ANSI code page.
  EXPECT_EQ(platform::text::AnsiToUtf8(SampleCompact), XMLSerialize(&sample, false, false));

  // The compact and indented texts must both read back to the same values.
  for (const std::string& text : {XMLSerialize(&sample, false, false), XMLSerialize(&sample, true, false)}) {
    TSample back;
    XMLDeserialize(&back, text);
    EXPECT_EQ(sample.FName, back.FName);
    EXPECT_EQ(3, back.FCount);
    EXPECT_EQ(sample.FDate.Value, back.FDate.Value);
    EXPECT_EQ(&back, back.FOwner);  // the back-reference to the root itself
    EXPECT_EQ(sample.FTags, back.FTags);
  }
  // The stream reader also takes the indented bytes directly.
  TSample fromBytes;
  XMLDeserializeBytes(&fromBytes, SampleFormatted);
  EXPECT_EQ(sample.FName, fromBytes.FName);
}

TEST_F(SerializationXml, EmptyObjectArrayAndNil) {
  // A default TSample writes the empty name as a self-closed element and a zero date as
  // 1899-12-30. It leaves the null FOwner out, and emptyClass writes it as "null" instead.
  TSample empty;
  EXPECT_EQ(Declaration +
                "<TSample id=\"1\"><FName/><FCount>0</FCount><FDate>1899-12-30</FDate><FTags/></TSample>\n",
            StreamBytes(&empty, false));
  EXPECT_EQ(Declaration +
                "<TSample id=\"1\"><FName/><FCount>0</FCount><FDate>1899-12-30</FDate><FOwner>null</FOwner>"
                "<FTags/></TSample>\n",
            StreamBytes(&empty, false, true));
  // An object without members is one self-closed element in both forms, so formatting adds no line
  // break inside it.
  TOther other;
  EXPECT_EQ(Declaration + "<TOther id=\"1\"/>\n", StreamBytes(&other, false));
  EXPECT_EQ(Declaration + "<TOther id=\"1\"/>\n", StreamBytes(&other, true));

  // "null" in any case empties a member that holds nothing; an empty element is an empty text.
  TSample s;
  s.FName = "keep";
  s.FTags = {"x"};
  XMLDeserializeBytes(&s, Declaration + "<TSample id=\"1\"><FName/><FOwner>NULL</FOwner><FTags/></TSample>");
  EXPECT_EQ("", s.FName);
  EXPECT_EQ(nullptr, s.FOwner);
  EXPECT_TRUE(s.FTags.empty());
}

TEST_F(SerializationXml, ScalarFormsAndEscapes) {
  TScalars s;
  FillScalars(s);
  // Markup characters, a carriage return, a character latin-2 has (ő) and two it lacks (€, U+1F600).
  s.FText = "\u00e9/\"<&>'\r\n\t \u0151\u20ac\U0001F600";
  // The expected text shows the escape rules. &, < and > become entities while quotes stay. A
  // carriage return becomes &#13; so XML line-end handling cannot turn it into a newline.
  // Characters the encoding lacks become decimal references. Names on the wire can differ from
  // field names: FText is written as Text, and a point field as x.
  const std::string bytes = StreamBytes(&s, false);
  EXPECT_EQ(Declaration +
                "<TScalars id=\"1\"><FBig>-9007199254740993</FBig><FFlag>True</FFlag><FKind>ckBlue</FKind>"
                "<FKinds>[ckRed,ckBlue]</FKinds><FDouble>0.1</FDouble><FAmount>1234.5</FAmount>"
                "<FStamp>2024-03-05 14:07:09</FStamp><FDay>0000-00-00</FDay>"
                "<Text>\xE9/\"&lt;&amp;&gt;'&#13;\n\t \xF5&#8364;&#128512;</Text>"
                "<FPoint><x>4</x><Y>-5</Y></FPoint><FBytes>AAEC/w==</FBytes></TScalars>\n",
            bytes);

  TScalars back;
  XMLDeserializeBytes(&back, bytes);
  ExpectScalarsRead(s, back);

  // The same through the text form and the formatted document.
  TScalars again;
  XMLDeserialize(&again, XMLSerialize(&s, true, false));
  EXPECT_EQ(s.FText, again.FText);
  EXPECT_EQ(s.FBytes, again.FBytes);
}

TEST_F(SerializationXml, IndependentReaders) {
  TScalars s;
  s.FText = "\u00e9/\"<&>'\t \u0151\u20ac\U0001F600";
  s.FKinds = {TColorKind::ckGreen};
  s.FPoint = {4, -5};
  // The files go into a temporary folder so the outside programs can read them.
  tly_test::TTempFolder dir("tly_xmlser");
  const std::string compact = dir.File("compact.xml"), formatted = dir.File("formatted.xml");
  XMLSerializeToFile(&s, false, compact, false);
  XMLSerializeToFile(&s, true, formatted, false);

  // libxml2's own writer, reading our bytes and writing them again in the same encoding, gives them
  // unchanged.
  if (HasProgram("xmllint --version >/dev/null 2>&1")) {
    const std::string again = dir.File("again.xml");
    // The tool's output is redirected into the folder and compared byte for byte; ASSERT stops the
    // test if xmllint itself fails.
    ASSERT_EQ(0, std::system(("xmllint --encode iso-8859-2 " + compact + " >" + again).c_str()));
    EXPECT_EQ(tly_test::ReadFileBytes(compact), tly_test::ReadFileBytes(again));
    // --format reindents, so equal bytes mean the indented form uses the same indentation and line
    // breaks as xmllint.
    ASSERT_EQ(0, std::system(("xmllint --format --encode iso-8859-2 " + formatted + " >" + again).c_str()));
    EXPECT_EQ(tly_test::ReadFileBytes(formatted), tly_test::ReadFileBytes(again));
  }

  // Python's reader sees the same elements, attributes and texts in both forms.
  if (!HasProgram("python3 -c 'import xml.etree.ElementTree' >/dev/null 2>&1"))
    GTEST_SKIP() << "python3 not available";
  // The script prints one line per element with its tag, sorted attributes and text, indented by
  // depth. It keeps text only for elements without children, so the whitespace between children in
  // the indented form does not show.
  const std::string script =
      "import sys, xml.etree.ElementTree as ET\n"
      "def walk(e, depth, out):\n"
      "    text = (e.text or '') if len(e) == 0 else ''\n"
      "    attrs = ''.join(' %s=%s' % kv for kv in sorted(e.attrib.items()))\n"
      "    out.append('  ' * depth + e.tag + attrs + ' [' + text + ']')\n"
      "    for c in e: walk(c, depth + 1, out)\n"
      "out = []\n"
      "walk(ET.parse(sys.argv[1]).getroot(), 0, out)\n"
      "open(sys.argv[2], 'wb').write('\\n'.join(out).encode('utf-8'))\n";
  tly_test::WriteFileBytes(dir.File("walk.py"), script);
  // Members this test does not set show their defaults: FStamp and FDay as 1899-12-30, and FBytes
  // with no text.
  const std::string expected =
      "TScalars id=1 []\n"
      "  FBig [0]\n"
      "  FFlag [False]\n"
      "  FKind [ckRed]\n"
      "  FKinds [[ckGreen]]\n"
      "  FDouble [0]\n"
      "  FAmount [0]\n"
      "  FStamp [1899-12-30]\n"
      "  FDay [1899-12-30]\n"
      "  Text [\u00e9/\"<&>'\t \u0151\u20ac\U0001F600]\n"
      "  FPoint []\n"
      "    x [4]\n"
      "    Y [-5]\n"
      "  FBytes []";
  // Both files must give the same listing, which shows that indentation adds only whitespace
  // between elements.
  for (const std::string& file : {compact, formatted}) {
    const std::string out = dir.File("out.txt");
    ASSERT_EQ(0, std::system(("python3 " + dir.File("walk.py") + " " + file + " " + out).c_str()));
    EXPECT_EQ(expected, tly_test::ReadFileBytes(out)) << file;
  }
}

TEST_F(SerializationXml, ReadingRules) {
  // The cases show these rules. "(empty)" clears a text. Booleans and enum names match in any
  // case. Numbers need the point, so "1,5" leaves 7.0. A bad date gives NoDateValue, and a
  // date-time may be a date alone. CDATA joins the text, base64 skips line breaks, and element
  // names match exactly.
  struct Case {
    const char* member;  // element inside the TScalars element
    void (*check)(const TScalars&);
  } cases[] = {
      {"<Text>(empty)</Text>", [](const TScalars& s) { EXPECT_EQ("", s.FText); }},
      {"<FFlag>TRUE</FFlag>", [](const TScalars& s) { EXPECT_TRUE(s.FFlag); }},
      {"<FFlag>true</FFlag>", [](const TScalars& s) { EXPECT_TRUE(s.FFlag); }},
      {"<FDouble>1,5</FDouble>", [](const TScalars& s) { EXPECT_EQ(7.0, s.FDouble); }},  // unchanged
      {"<FDouble>2.5E3</FDouble>", [](const TScalars& s) { EXPECT_EQ(2500.0, s.FDouble); }},
      {"<FDay>next week</FDay>", [](const TScalars& s) { EXPECT_EQ(NoDateValue, s.FDay.Value); }},
      {"<FStamp>2024-03-05</FStamp>",
       [](const TScalars& s) { EXPECT_EQ(EncodeDate(2024, 3, 5), s.FStamp.Value); }},
      {"<FKind>CKGREEN</FKind>", [](const TScalars& s) { EXPECT_EQ(TColorKind::ckGreen, s.FKind); }},
      {"<FKind>ckPink</FKind>", [](const TScalars& s) { EXPECT_EQ(TColorKind::ckRed, s.FKind); }},
      {"<FBig>12x</FBig>", [](const TScalars& s) { EXPECT_EQ(5, s.FBig); }},
      {"<FBig><x>1</x></FBig>",
       [](const TScalars& s) { EXPECT_EQ(5, s.FBig); }},  // an element node reads as ""
      {"<FPoint><Y>3</Y></FPoint>",
       [](const TScalars& s) {
         // A struct element resets its fields first: X ends as 0 rather than the prefilled 1.
         EXPECT_EQ(0, s.FPoint.X);
         EXPECT_EQ(3, s.FPoint.Y);
       }},
      {"<Text>a<![CDATA[<b>]]></Text>", [](const TScalars& s) { EXPECT_EQ("a<b>", s.FText); }},
      {"<Text>x</Text><Text>y</Text>",
       [](const TScalars& s) { EXPECT_EQ("x", s.FText); }},  // the first of a name
      {"<FBytes>AAEC\r\n/w==</FBytes>",
       [](const TScalars& s) {
         EXPECT_EQ(std::vector<uint8_t>({0, 1, 2, 255}), s.FBytes);
       }},
      {"<text>lower</text>", [](const TScalars& s) { EXPECT_EQ("keep", s.FText); }},  // names are exact
  };
  // Each object is prefilled, so an unread or refused value shows as "keep", 7.0, 5 or {1, 1}.
  for (const auto& c : cases) {
    TScalars s;
    s.FText = "keep";
    s.FDouble = 7.0;
    s.FBig = 5;
    s.FPoint = {1, 1};
    // Wraps the fragment into a full document with the root id the reader needs.
    XMLDeserializeBytes(&s, Declaration + "<TScalars id=\"1\">" + c.member + "</TScalars>");
    SCOPED_TRACE(c.member);
    c.check(s);
  }

  // A wrong root name, text that is not XML, an empty document and an undefined entity change
  // nothing and raise nothing; so does an object element without "id".
  for (const std::string& text : {Declaration + "<TOther id=\"1\"><Text>x</Text></TOther>",
                                  Declaration + "<TScalars id=\"1\"><Text>x</Text>", std::string(),
                                  std::string("<TScalars id=\"1\"><Text>&lol;</Text></TScalars>"),
                                  std::string("<TScalars><Text>x</Text></TScalars>")}) {
    TScalars s;
    s.FText = "keep";
    // FText staying "keep" shows that none of the document was applied, not even partly.
    EXPECT_NO_THROW(XMLDeserializeBytes(&s, text));
    EXPECT_EQ("keep", s.FText) << text;
  }
}

TEST_F(SerializationXml, SharedReferencesListsAndRoundTrip) {
  TGraph graph;
  graph.FTitle = "graph";
  graph.FItems->Add(new TNode);
  graph.FItems->Add(new TNode);
  TNode* first = (*graph.FItems)[0];
  TNode* second = (*graph.FItems)[1];
  first->FName = "first";
  first->FChild = new TNode;
  first->FChild->FName = "child";
  second->FName = "second";
  second->FLink = first->FChild;  // met second: a back-reference
  graph.FFavourite = second;
  // Ids follow writing order, and the list itself takes id 2. Meeting the child a second time
  // through FLink writes the bare id 4, and FFavourite becomes the bare id 5.
  const std::string bytes = StreamBytes(&graph, false);
  EXPECT_EQ(Declaration +
                "<TGraph id=\"1\"><FTitle>graph</FTitle><FItems id=\"2\"><FOwnsObjects>True</FOwnsObjects>"
                "<FListHelper><FCount>2</FCount><List>"
                "<item id=\"3\"><FName>first</FName><FChild id=\"4\"><FName>child</FName></FChild></item>"
                "<item id=\"5\"><FName>second</FName><FLink>4</FLink></item>"
                "</List></FListHelper></FItems><FFavourite>5</FFavourite></TGraph>\n",
            bytes);
  TqevXMLSerializer writer;
  EXPECT_EQ(writer.Serialize(&graph), writer.Serialize(&graph));  // ids start again in every document

  // The reader clears the list and makes its items; a member named like no class is filled only
  // when it holds an object already.
  for (const std::string& document : {bytes, StreamBytes(&graph, true)}) {
    TGraph back;
    // The stale item shows that the reader clears the list: afterwards Count is 2, not 3.
    back.FItems->Add(new TNode);
    XMLDeserializeBytes(&back, document);
    ASSERT_EQ(2, back.FItems->Count());
    EXPECT_EQ("graph", back.FTitle);
    EXPECT_EQ("first", (*back.FItems)[0]->FName);
    // A fresh TNode has a null FChild, so the child element is skipped and never created; that
    // leaves id 4 unknown for FLink.
    EXPECT_EQ(nullptr, (*back.FItems)[0]->FChild);
    EXPECT_EQ("second", (*back.FItems)[1]->FName);
    // Id 5 resolves to the second item read, so FFavourite points into the list rather than at a
    // copy.
    EXPECT_EQ((*back.FItems)[1], back.FFavourite);
    EXPECT_EQ(nullptr, (*back.FItems)[1]->FLink);  // its target was not read
  }
  // Writing the read graph again numbers the items 3 and 4, because the child and its link are
  // gone.
  TGraph full;
  full.FItems->Add(new TNode);
  XMLDeserializeBytes(&full, bytes);
  ASSERT_EQ(2, full.FItems->Count());
  EXPECT_EQ(StreamBytes(&full, false),
            Declaration +
                "<TGraph id=\"1\"><FTitle>graph</FTitle><FItems id=\"2\"><FOwnsObjects>True</FOwnsObjects>"
                "<FListHelper><FCount>2</FCount><List>"
                "<item id=\"3\"><FName>first</FName></item>"
                "<item id=\"4\"><FName>second</FName></item>"
                "</List></FListHelper></FItems><FFavourite>4</FFavourite></TGraph>\n");

  // With the nested objects present beforehand, the whole graph comes back, shared references included.
  TNode root;
  root.FName = "root";
  root.FChild = new TNode;
  root.FChild->FName = "child";
  root.FChild->FChild = new TNode;
  root.FChild->FChild->FName = "grandchild";
  root.FLink = root.FChild->FChild;
  const std::string nodes = StreamBytes(&root, true);
  TNode nodesBack;
  // Creating both levels beforehand lets the reader fill them. FLink's id then resolves to the
  // grandchild, and rewriting gives the same bytes.
  nodesBack.FChild = new TNode;
  nodesBack.FChild->FChild = new TNode;
  XMLDeserializeBytes(&nodesBack, nodes);
  EXPECT_EQ("grandchild", nodesBack.FChild->FChild->FName);
  EXPECT_EQ(nodesBack.FChild->FChild, nodesBack.FLink);
  EXPECT_EQ(nodes, StreamBytes(&nodesBack, true));
}

TEST_F(SerializationXml, RefusedReferences) {
  // "null" or a back-reference over an object the member holds, and a back-reference to an object of
  // another class: the member keeps its value.
  TNode n;
  n.FChild = new TNode;
  TNode* child = n.FChild;
  // FChild holds an object, so "null" does not clear it. FLink's id 1 is the root, which it
  // accepts.
  XMLDeserializeBytes(&n, Declaration + "<TNode id=\"1\"><FChild>null</FChild><FLink>1</FLink></TNode>");
  EXPECT_EQ(child, n.FChild);
  EXPECT_EQ(&n, n.FLink);
  XMLDeserializeBytes(&n, Declaration + "<TNode id=\"1\"><FChild>1</FChild></TNode>");
  EXPECT_EQ(child, n.FChild);
  // A reference owned elsewhere follows the document.
  XMLDeserializeBytes(&n, Declaration + "<TNode id=\"1\"><FLink>null</FLink></TNode>");
  EXPECT_EQ(nullptr, n.FLink);
  n.FLink = child;
  XMLDeserializeBytes(&n, Declaration + "<TNode id=\"1\"><FLink>1</FLink></TNode>");
  EXPECT_EQ(&n, n.FLink);

  TGraph g;
  XMLDeserializeBytes(&g,
                      Declaration + "<TGraph id=\"1\"><FItems id=\"2\"/><FFavourite>2</FFavourite></TGraph>");
  EXPECT_EQ(nullptr, g.FFavourite);  // id 2 is the list, not a node

  // The owning list takes only the items made for it: not an alias, not nil, not the root.
  XMLDeserializeBytes(
      &g, Declaration +
              "<TGraph id=\"1\"><FItems id=\"2\"><FListHelper><List>"
              "<item id=\"3\"><FName>a</FName></item><item>3</item><item>null</item><item>1</item>"
              "<item id=\"4\"><FName>b</FName></item><item id=\"3\"><FName>dup</FName></item>"
              "</List></FListHelper></FItems></TGraph>");
  // Of the six items, the alias "3", "null", the root "1" and the second id 3 are dropped, leaving
  // "a" and "b".
  ASSERT_EQ(2, g.FItems->Count());
  EXPECT_EQ("a", (*g.FItems)[0]->FName);
  EXPECT_EQ("b", (*g.FItems)[1]->FName);
}

TEST_F(SerializationXml, OutsideInputLimits) {
  // The depth is levels: the root plus levels-1 nested unknown elements, which the reader ignores,
  // and then FName at the second level.
  auto nested = [](int levels) {
    std::string text = "<TNode id=\"1\">";
    for (int i = 1; i < levels; ++i) text += "<a>";
    for (int i = 1; i < levels; ++i) text += "</a>";
    return text + "<FName>read</FName></TNode>";
  };
  struct Case {
    std::string text;
    const char* message;  // part of the refusal; nullptr when the document is read
  } cases[] = {
      {nested(256), nullptr},
      {nested(257), "nesting deeper than 256 levels"},
      {nested(300), "nesting deeper than 256 levels"},
      {"<!DOCTYPE TNode [<!ENTITY x \"y\">]><TNode id=\"1\"><FName>&x;</FName></TNode>", "DOCTYPE"},
      {"<TNode id=\"1\"><FName>" + std::string(XMLMaxDocumentSize, 'x') + "</FName></TNode>", "larger than"},
  };
  // A refusal must raise EQEVSerializationException carrying the fixed prefix and the reason, and
  // it must leave FName untouched. The DOCTYPE is refused outright instead of having its entity
  // expanded.
  for (const auto& c : cases) {
    TNode n;
    n.FName = "keep";
    if (!c.message) {
      EXPECT_NO_THROW(XMLDeserializeBytes(&n, c.text));
      EXPECT_EQ("read", n.FName);
      continue;
    }
    try {
      XMLDeserializeBytes(&n, c.text);
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const EQEVSerializationException& e) {
      EXPECT_NE(std::string::npos, e.Message().find("The document is refused")) << e.Message();
      EXPECT_NE(std::string::npos, e.Message().find(c.message)) << e.Message();
    }
    EXPECT_EQ("keep", n.FName);
  }
}

TEST_F(SerializationXml, WritingErrors) {
  struct Case {
    // Each write runs in a lambda, so one catch can compare the whole message text.
    std::function<void()> write;
    std::string message;
  } cases[] = {
      {[] {
         TVariantHolder v;
         XMLSerialize(&v, false, false);
       },
       "Data type \"tkVariant\" not supported! (FPayload)"},
      {[] {
         TSample s;
         // XML 1.0 does not allow this control character even as a reference, so writing fails
         // instead of escaping it.
         s.FName = "a\x01z";
         XMLSerialize(&s, false, false);
       },
       "The character U+0001 of \"FName\" cannot be written in XML"},
      {[] {
         TSample s;
         // The message names the element, item, because list entries are written as item elements.
         s.FTags = {"\xEF\xBF\xBF"};
         XMLSerialize(&s, false, false);
       },
       "The character U+FFFF of \"item\" cannot be written in XML"},
      // A generic class's name is no XML name.
      {[] {
         TObjectList<TNode> list;
         XMLSerialize(&list, false, false);
       },
       "Invalid element name \"TObjectList<test.TNode>\""},
      {[] {
         TSample s;
         TqevXMLSerializer writer;
         writer.SetEncoding("no-such-encoding");
         writer.Serialize(&s);
       },
       "Unknown XML encoding \"no-such-encoding\""},
  };
  for (const auto& c : cases) {
    try {
      c.write();
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const EQEVSerializationException& e) {
      EXPECT_EQ(c.message, e.Message());
    }
  }
  // Reading a variant member raises the unsupported-type exception, unlike the silent failures in
  // ReadingRules.
  TVariantHolder v;
  EXPECT_THROW(XMLDeserializeBytes(
                   &v, Declaration + "<TVariantHolder id=\"1\"><FPayload>1</FPayload></TVariantHolder>"),
               EQEVSerializationSupportedException);
}

TEST_F(SerializationXml, EncodingSetting) {
  TSample sample;
  FillSample(sample);
  sample.FName = "\u0151\u20ac";
  // With no encoding, the declaration leaves the attribute out and non-ASCII characters become
  // hexadecimal references, so every byte stays ASCII.
  struct Case {
    const char* encoding;
    std::string bytes;  // the declaration and the FName element
  } cases[] = {
      {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TSample id=\"1\"><FName>\u0151\u20ac</FName>"},
      {"windows-1250",
       "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<TSample id=\"1\"><FName>\xF5\x80</FName>"},
      {"", "<?xml version=\"1.0\"?>\n<TSample id=\"1\"><FName>&#x151;&#x20AC;</FName>"},
  };
  for (const auto& c : cases) {
    TqevXMLSerializer writer;
    writer.SetEncoding(c.encoding);
    std::stringstream stream;
    writer.SerializeToStream(&sample, stream);
    const std::string bytes = stream.str();
    // Only the start up to FName is compared. Reading back checks that the reader decodes by the
    // declared encoding.
    EXPECT_EQ(c.bytes, bytes.substr(0, c.bytes.size())) << c.encoding;
    TSample back;
    XMLDeserializeBytes(&back, bytes);
    EXPECT_EQ(sample.FName, back.FName) << c.encoding;
  }
}

TEST_F(SerializationXml, HelperFilesAndDisabledMembers) {
  TSample sample;
  FillSample(sample);
  tly_test::TTempFolder dir("tly_xmlser");
  const std::string file = dir.File("sample.xml");
  XMLSerializeToFile(&sample, true, file, false);
  EXPECT_EQ(SampleFormatted, tly_test::ReadFileBytes(file));
  TSample back;
  XMLDeserializeFromFile(&back, file);
  EXPECT_EQ(sample.FName, back.FName);
  EXPECT_EQ(&back, back.FOwner);
  // A missing file raises, whereas an empty or malformed document read from bytes is ignored.
  EXPECT_THROW(XMLDeserializeFromFile(&back, dir.File("missing.xml")), platform::rtl::Exception);

  TNode root;
  root.FName = "r";
  root.FChild = new TNode;
  TqevXMLSerializer s;
  // FName is skipped by name and the child object as a whole. The null FLink is left out as usual,
  // so only the root's self-closed element remains.
  s.AddDisabledMembers({"FName"});
  s.AddDisabledObjects({root.FChild});
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"iso-8859-2\"?>\n<TNode id=\"1\"/>\n", s.Serialize(&root));
}
