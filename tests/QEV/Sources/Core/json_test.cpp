#include "qev.core.json.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "test_files.h"

namespace {

std::string Compact(const TJSONValue& value) {
  return value.ToJSON();
}

// The sample document: a small object in field mode as the serializer writes it.
std::unique_ptr<TqevJsonDocument> SampleDocument() {
  auto doc = std::make_unique<TqevJsonDocument>();
  auto sample = std::make_unique<TJSONObject>();
  sample->AddPair("@id", "1")
      .AddPair("FName", "Kov\u00e1cs / Fiala")
      .AddPair("FCount", "3")
      .AddPair("FDate", "2024-03-05")
      .AddPair("FOwner", "1");
  auto tags = std::make_unique<TJSONArray>();
  tags->Add("a").Add("b");
  sample->AddPair("FTags", std::move(tags));
  doc->AddPair("TSample", std::move(sample));
  return doc;
}

const char* const SampleCompact =
    R"({"TSample":{"@id":"1","FName":"Kov\u00E1cs \/ Fiala","FCount":"3","FDate":"2024-03-05","FOwner":"1","FTags":["a","b"]}})";

const char* const SampleFormatted =
    "{\r\n"
    "  \"TSample\": {\r\n"
    "    \"@id\": \"1\",\r\n"
    "    \"FName\": \"Kov\\u00E1cs \\/ Fiala\",\r\n"
    "    \"FCount\": \"3\",\r\n"
    "    \"FDate\": \"2024-03-05\",\r\n"
    "    \"FOwner\": \"1\",\r\n"
    "    \"FTags\": [\r\n"
    "      \"a\",\r\n"
    "      \"b\"\r\n"
    "    ]\r\n"
    "  }\r\n"
    "}";

std::string ParseError(std::string_view text, int maxDepth = JSONMaxDepth,
                       size_t maxSize = JSONMaxDocumentSize) {
  try {
    ParseJSONValue(text, maxDepth, maxSize);
  } catch (const EJSONParseException& e) {
    return e.Message();
  }
  return "";
}

}  // namespace

TEST(Json, SampleCompactAndFormatted) {
  auto doc = SampleDocument();
  EXPECT_EQ(SampleCompact, doc->ToString());
  doc->SetFormated(true);
  EXPECT_EQ(SampleFormatted, doc->ToString());
  EXPECT_EQ(SampleFormatted, TqevJsonDocument::FormatJsonString(SampleCompact));

  std::ostringstream stream;
  doc->Save(stream);
  EXPECT_EQ(SampleFormatted, stream.str());  // no byte-order mark, no final line break
}

TEST(Json, EveryEscape) {
  struct Case {
    std::string text, json;
  } cases[] = {
      {"\"", R"("\"")"},
      {"\\", R"("\\")"},
      {"/", R"("\/")"},
      {"\b", R"("\b")"},
      {"\f", R"("\f")"},
      {"\n", R"("\n")"},
      {"\r", R"("\r")"},
      {"\t", R"("\t")"},
      {std::string(1, '\0'), R"("\u0000")"},
      {"\x01", R"("\u0001")"},
      {"\x1f", R"("\u001F")"},
      {" ~\x7f", "\" ~\x7f\""},  // U+0020..U+007F stand for themselves
      {"\u0080", R"("\u0080")"},
      {"\u00e9", R"("\u00E9")"},
      {"\u0151\u0171", R"("\u0151\u0171")"},  // Hungarian o and u with double acute
      {"\u20ac", R"("\u20AC")"},
      {"\uffff", R"("\uFFFF")"},
      {"\U0001F600", R"("\uD83D\uDE00")"},  // beyond U+FFFF: a surrogate pair
      {"\U0010FFFF", R"("\uDBFF\uDFFF")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.json, Compact(TJSONString(c.text))) << c.json;
    auto back = ParseJSONValue(c.json);
    ASSERT_EQ(TJSONKind::String, back->Kind());
    EXPECT_EQ(c.text, back->Value()) << c.json;
  }
  // Lower-case escapes read as well.
  EXPECT_EQ("\u00e9\U0001F600", ParseJSONValue(R"("\u00e9\ud83d\ude00")")->Value());
}

TEST(Json, IndependentReaderAgreesOnEscapes) {
  if (std::system("python3 -c 'import json' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
  const std::string text = "\"\\/\b\f\n\r\t\x01\x7f \u00e9\u0151\U0001F600 Kov\u00e1cs";
  TqevJsonDocument doc;
  doc.AddPair("s", text);
  const tly_test::TTempFolder dir("tly_json");
  const std::string in = dir.File("in.json"), out = dir.File("out.txt");
  doc.Save(in);
  const std::string command =
      "python3 -c 'import json,sys; d=json.load(open(sys.argv[1],encoding=\"ascii\")); "
      "open(sys.argv[2],\"wb\").write(d[\"s\"].encode(\"utf-8\"))' " +
      in + " " + out;
  ASSERT_EQ(0, std::system(command.c_str()));
  EXPECT_EQ(text, tly_test::ReadFileBytes(out));
}

TEST(Json, FormattedEmptyContainersAndQuotedStrings) {
  EXPECT_EQ("{\r\n  \r\n}", TqevJsonDocument::FormatJsonString("{}"));
  EXPECT_EQ("{\r\n  \"a\": [\r\n    \r\n  ],\r\n  \"b\": {\r\n    \r\n  }\r\n}",
            TqevJsonDocument::FormatJsonString(R"({"a":[],"b":{}})"));

  // Brackets, commas and colons inside strings, also after an escaped quotation mark, stay as they are.
  TqevJsonDocument doc;
  doc.SetFormated(true);
  doc.AddPair("k\"{", "x\\\"y, [z]: {w}\\");
  const std::string formatted = doc.ToString();
  EXPECT_EQ("{\r\n  \"k\\\"{\": \"x\\\\\\\"y, [z]: {w}\\\\\"\r\n}", formatted);
  TqevJsonDocument again;
  ASSERT_GE(again.FromString(formatted), 0);
  EXPECT_EQ("x\\\"y, [z]: {w}\\", again.GetValue("k\"{")->Value());
}

TEST(Json, ParsesAndWritesBack) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"( { "a" : 1 , "b" : [ true , false , null , -0.5e+3 , {} , [] ] } )",
       R"({"a":1,"b":[true,false,null,-0.5e+3,{},[]]})"},
      {R"({"dup":"1","dup":"2"})", R"({"dup":"1","dup":"2"})"},  // both pairs kept, in order
      {"[\r\n\t]", "[]"},
      {R"("a\/b")", R"("a\/b")"},
      {"0", "0"},
      {"-12", "-12"},
      {"1E20", "1E20"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.out, ParseJSONValue(c.in)->ToJSON()) << c.in;
}

TEST(Json, ValueTexts) {
  struct Case {
    const char* json;
    const char* value;
  } cases[] = {
      {R"("text")", "text"}, {"12", "12"},     {"-7", "-7"},       {"1.5", "1,5"},  // regional decimal comma
      {"1e2", "100"},        {"true", "true"}, {"false", "false"}, {"null", "null"}, {"{}", ""}, {"[1]", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, ParseJSONValue(c.json)->Value()) << c.json;
}

TEST(Json, RefusesBadText) {
  struct Case {
    const char* json;
    const char* error;  // part of the message
  } cases[] = {
      {"", "byte 0: unexpected end"},
      {"{", "byte 1: expected a member name"},
      {R"({"a")", "byte 4: expected ':'"},
      {R"({"a":1,})", "byte 7: expected a member name"},
      {"[1,]", "byte 3: unexpected character"},
      {"[1 2]", "byte 3: expected ']'"},
      {R"("abc)", "unterminated string"},
      {"\"a\tb\"", "control character"},
      {R"("\x")", "byte 2: unknown escape"},
      {R"("\u12G4")", "bad hexadecimal digit"},
      {R"("\u12")", "incomplete"},
      {"01", "byte 1: unexpected text after"},
      {"-", "expected a digit"},
      {"1.", "expected a digit"},
      {"1e", "expected a digit"},
      {"tru", "unknown literal"},
      {"True", "unexpected character"},
      {"{} {}", "byte 3: unexpected text after"},
      {"'a'", "unexpected character"},
  };
  for (const auto& c : cases) {
    const std::string message = ParseError(c.json);
    EXPECT_NE(std::string::npos, message.find(c.error)) << c.json << " -> " << message;
  }
}

TEST(Json, NestingAndSizeLimits) {
  auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  EXPECT_EQ("", ParseError(nested(JSONMaxDepth)));
  EXPECT_NE(std::string::npos, ParseError(nested(JSONMaxDepth + 1)).find("nesting deeper than 256 levels"));
  // Objects and arrays count alike.
  std::string mixed;
  for (int i = 0; i < JSONMaxDepth + 1; ++i) mixed += i % 2 ? "[" : "{\"a\":";
  EXPECT_NE(std::string::npos, ParseError(mixed).find("nesting deeper"));
  // Far deeper input is refused at the limit, long before the stack is at risk.
  EXPECT_NE(std::string::npos, ParseError(std::string(1000000, '[')).find("nesting deeper"));

  EXPECT_EQ("", ParseError(R"({"a":"12345"})", JSONMaxDepth, 13));
  EXPECT_EQ("JSON text of 14 bytes exceeds the limit of 13 bytes",
            ParseError(R"({"a":"123456"})", JSONMaxDepth, 13));
}

TEST(Json, UnpairedSurrogatesAndMalformedUtf8ReadAsReplacement) {
  struct Case {
    std::string json, text;
  } cases[] = {
      {R"("\uD83D")", "\ufffd"},
      {R"("\uD83Dx")", "\ufffdx"},
      {R"("\uDE00")", "\ufffd"},
      {R"("\uD83D\u0041")", "\ufffdA"},
      {"\"a\xff"
       "b\"",
       "a\ufffd"
       "b"},
      {"\"\xc3\xa9\"", "\u00e9"},  // raw UTF-8 is taken as it stands
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, ParseJSONValue(c.json)->Value()) << c.json;
}

TEST(Json, WritesMalformedUtf8AsReplacement) {
  struct Case {
    std::string text, json;
  } cases[] = {
      {"a\xff"
       "b",
       R"("a\uFFFDb")"},
      {"\xc3"
       "A",
       R"("\uFFFDA")"},                             // a sequence cut short by an ASCII byte
      {"\xe2\x82", R"("\uFFFD\uFFFD")"},            // cut short by the end
      {"\xed\xa0\x80", R"("\uFFFD\uFFFD\uFFFD")"},  // an encoded surrogate half
      {"\xc3\xa9\xff\xf0\x9f\x98\x80", R"("\u00E9\uFFFD\uD83D\uDE00")"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.json, Compact(TJSONString(c.text))) << c.json;
}

TEST(Json, NodesViewTheTextAndKeepDecodedStrings) {
  // Enough decoded strings to fill several pieces of the nodes' own store.
  std::string json = "{";
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    const std::string plain = "plain " + std::to_string(i);
    expected.push_back(std::string(40, 'x') + "\u00e9" + std::to_string(i));
    json += "\"p" + std::to_string(i) + "\":\"" + plain + "\",";
    json += "\"e\\u00e9" + std::to_string(i) + "\":\"" + std::string(40, 'x') + "\\u00E9" +
            std::to_string(i) + "\",";
  }
  json += "\"n\":[1.5,-2,true,false,null,{}]}";
  TJSONNodes nodes;
  nodes.Parse(json);
  ASSERT_EQ(TJSONKind::Object, nodes[0].Kind);
  ASSERT_EQ(6001u, nodes[0].Count);
  uint32_t at = 1;
  for (int i = 0; i < 3000; ++i, at = nodes[at].End) {
    const TJSONNode& plain = nodes[at];
    EXPECT_EQ("p" + std::to_string(i), plain.Name);
    // A text that needs no decoding is the source's own bytes.
    EXPECT_TRUE(plain.Text.data() > json.data() && plain.Text.data() < json.data() + json.size());
    at = plain.End;
    EXPECT_EQ("e\u00e9" + std::to_string(i), nodes[at].Name);
    EXPECT_EQ(expected[i], nodes[at].Text);
  }
  const TJSONNode& numbers = nodes[at];
  ASSERT_EQ(TJSONKind::Array, numbers.Kind);
  EXPECT_EQ(6u, numbers.Count);
  EXPECT_EQ(nodes.Count(), numbers.End);
  std::vector<std::string> values;
  for (uint32_t i = at + 1; i < numbers.End; i = nodes[i].End) values.push_back(JSONNodeValue(nodes[i]));
  EXPECT_EQ((std::vector<std::string>{"1,5", "-2", "true", "false", "null", ""}), values);
  // The tree from the nodes writes the text back.
  EXPECT_EQ(ParseJSONValue(json)->ToJSON(), nodes.ToValue()->ToJSON());
}

TEST(Json, NodesTellObjectsWithRepeatedNames) {
  std::string wide = "{";
  for (int i = 0; i < 70; ++i) wide += "\"k" + std::to_string(i) + "\":0,";
  wide += "\"z\":0}";
  const struct {
    std::string json;
    bool unique;
  } cases[] = {
      {"{}", true},
      {R"({"a":1,"b":2,"ab":3,"ba":4})", true},
      {R"({"abc":1,"acc":2,"abc":3})", false},  // same length, ends and middle
      {R"({"":1,"":2})", false},
      {R"({"x":{"a":1,"a":2},"y":3})", true},  // a repeat inside a child is the child's
      {wide, false},                           // too many pairs to tell
  };
  for (const auto& c : cases) {
    TJSONNodes nodes;
    nodes.Parse(c.json);
    EXPECT_EQ(c.unique, nodes[0].UniqueNames) << c.json;
  }
}

TEST(Json, DocumentParse) {
  const std::string text = std::string("xx") + SampleCompact + "yy";
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  TqevJsonDocument doc;
  const int length = static_cast<int>(text.size()) - 4;
  EXPECT_EQ(length, doc.Parse(bytes, 2, length));
  EXPECT_EQ(1, doc.Count());
  auto* sample = dynamic_cast<TJSONObject*>(doc.GetValue("TSample"));
  ASSERT_NE(nullptr, sample);
  EXPECT_EQ("Kov\u00e1cs / Fiala", sample->GetValue("FName")->Value());
  EXPECT_EQ(nullptr, sample->GetValue("fname"));  // names match exactly
  EXPECT_EQ(SampleCompact, doc.ToString());

  // Failures leave the root empty: not JSON, not an object, trailing bytes, a range outside the data.
  EXPECT_LT(doc.Parse(bytes, 0), 0);
  EXPECT_EQ(0, doc.Count());
  struct Bad {
    const char* text;
  } bad[] = {{""}, {"[]"}, {"\"x\""}, {"{\"a\":"}, {"{}x"}};
  for (const auto& b : bad) {
    doc.AddPair("keep", "1");
    const std::string s = b.text;
    EXPECT_LT(doc.Parse(std::vector<uint8_t>(s.begin(), s.end()), 0), 0) << s;
    EXPECT_EQ(0, doc.Count()) << s;
  }
  EXPECT_LT(doc.Parse(bytes, 5, static_cast<int>(bytes.size())), 0);
  EXPECT_LT(doc.Parse(bytes, -1, 2), 0);
}

TEST(Json, DocumentPairs) {
  TqevJsonDocument doc;
  doc.AddPair(std::make_unique<TJSONPair>("a", std::make_unique<TJSONString>("1")))
      .AddPair(std::make_unique<TJSONString>("b"), std::make_unique<TJSONNumber>(int64_t{-2}))
      .AddPair("c", std::make_unique<TJSONBool>(true))
      .AddPair("a", "4");
  EXPECT_EQ(R"({"a":"1","b":-2,"c":true,"a":"4"})", doc.ToString());
  EXPECT_EQ("b", doc.GetPair(1)->Name());
  EXPECT_EQ(nullptr, doc.GetPair(4));
  EXPECT_EQ(nullptr, doc.GetPair(-1));
  auto removed = doc.RemovePair("a");
  ASSERT_NE(nullptr, removed);
  EXPECT_EQ("1", removed->JsonValue().Value());
  EXPECT_EQ(nullptr, doc.RemovePair("x"));
  EXPECT_EQ(R"({"b":-2,"c":true,"a":"4"})", doc.ToString());
  EXPECT_EQ(3, doc.Count());

  std::vector<uint8_t> bytes{'#'};
  EXPECT_EQ(1 + static_cast<int>(doc.ToString().size()), doc.ToBytes(bytes, 1));
  EXPECT_EQ("#" + doc.ToString(), std::string(bytes.begin(), bytes.end()));

  doc.SetFormated(true);
  bytes.clear();
  doc.ToBytes(bytes, 0);  // always compact
  EXPECT_EQ(R"({"b":-2,"c":true,"a":"4"})", std::string(bytes.begin(), bytes.end()));
}

TEST(Json, SaveToFile) {
  const tly_test::TTempFolder dir("tly_jsonsave");
  const std::string name = dir.File("doc.json");
  tly_test::WriteFileBytes(name, "a longer text that the save must replace entirely");
  auto doc = SampleDocument();
  doc->Save(name);
  EXPECT_EQ(SampleCompact, tly_test::ReadFileBytes(name));
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.Path()),
                             std::filesystem::directory_iterator()));
  EXPECT_THROW(doc->Save((dir.Path() / "missing" / "doc.json").string()), platform::rtl::EFCreateError);
}
