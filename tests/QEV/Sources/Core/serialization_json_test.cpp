#include "qev.serialization.helper.h"
#include "qev.serialization.json.h"

#include "serialization_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace platform::rtti;
using platform::types::Currency;
using platform::types::EncodeDate;
using platform::types::EncodeDateTime;
using platform::types::NoDateValue;
using platform::types::TDate;
using platform::types::TDateTime;

namespace {

using namespace serialization_test;

class SerializationJson : public SerializationTest {};

const char* const SampleCompact =
    R"({"TSample":{"@id":"1","FName":"Kov\u00E1cs \/ Fiala","FCount":"3","FDate":"2024-03-05","FOwner":"1","FTags":["a","b"]}})";

}  // namespace

TEST_F(SerializationJson, SampleCompactAndFormatted) {
  TSample sample;
  sample.FName = "Kov\u00e1cs / Fiala";
  sample.FCount = 3;
  sample.FDate = EncodeDate(2024, 3, 5);
  sample.FOwner = &sample;
  sample.FTags = {"a", "b"};
  EXPECT_EQ(SampleCompact, JSonSerialize(&sample, false, false));
  EXPECT_EQ(TqevJsonDocument::FormatJsonString(SampleCompact), JSonSerialize(&sample, true, false));

  TSample back;
  JSonDeserialize(&back, SampleCompact);
  EXPECT_EQ(sample.FName, back.FName);
  EXPECT_EQ(3, back.FCount);
  EXPECT_EQ(sample.FDate.Value, back.FDate.Value);
  EXPECT_EQ(&back, back.FOwner);  // the back-reference to the root itself
  EXPECT_EQ(sample.FTags, back.FTags);
}

TEST_F(SerializationJson, EmptyObjectAndArray) {
  TSample empty;
  EXPECT_EQ(R"({"TSample":{"@id":"1","FName":"","FCount":"0","FDate":"1899-12-30","FTags":[]}})",
            JSonSerialize(&empty, false, false));
  EXPECT_EQ(
      R"({"TSample":{"@id":"1","FName":"","FCount":"0","FDate":"1899-12-30","FOwner":"null","FTags":[]}})",
      JSonSerialize(&empty, false, true));
  EXPECT_EQ(R"({"TOther":{"@id":"1"}})", JSonSerialize(std::make_unique<TOther>().get(), false, false));
}

TEST_F(SerializationJson, ScalarForms) {
  TScalars s;
  FillScalars(s);
  s.FText = "\u00e9/\"";
  const std::string json = JSonSerialize(&s, false, false);
  EXPECT_EQ(R"({"TScalars":{"@id":"1","FBig":"-9007199254740993","FFlag":"True","FKind":"ckBlue",)"
            R"("FKinds":"[ckRed,ckBlue]","FDouble":"0.1","FAmount":"1234.5","FStamp":"2024-03-05 14:07:09",)"
            R"("FDay":"0000-00-00","Text":"\u00E9\/\"","FPoint":{"x":"4","Y":"-5"},"FBytes":"AAEC\/w=="}})",
            json);

  TScalars back;
  JSonDeserialize(&back, json);
  ExpectScalarsRead(s, back);

  EXPECT_EQ(
      R"({"TScalars":{"@id":"1","FBig":"0","FFlag":"False","FKind":"ckRed","FKinds":"[]","FDouble":"1.5E-6",)"
      R"("FAmount":"0","FStamp":"2024-03-05","FDay":"1899-12-30","Text":"","FPoint":{"x":"0","Y":"0"},"FBytes":""}})",
      [] {
        TScalars z;
        z.FDouble = 1.5e-6;
        z.FStamp = TDateTime(EncodeDate(2024, 3, 5));
        return JSonSerialize(&z, false, false);
      }());
}

TEST_F(SerializationJson, ReadingRules) {
  struct Case {
    const char* member;  // pair inside the TScalars object
    void (*check)(const TScalars&);
  } cases[] = {
      {"\"Text\":\"(empty)\"", [](const TScalars& s) { EXPECT_EQ("", s.FText); }},
      {R"("FFlag":"TRUE")", [](const TScalars& s) { EXPECT_TRUE(s.FFlag); }},
      {R"("FFlag":true)", [](const TScalars& s) { EXPECT_TRUE(s.FFlag); }},
      {R"("FDouble":"1,5")", [](const TScalars& s) { EXPECT_EQ(7.0, s.FDouble); }},  // unchanged
      {R"("FDouble":"2.5E3")", [](const TScalars& s) { EXPECT_EQ(2500.0, s.FDouble); }},
      {R"("FDay":"next week")", [](const TScalars& s) { EXPECT_EQ(NoDateValue, s.FDay.Value); }},
      {R"("FStamp":"2024-03-05")",
       [](const TScalars& s) { EXPECT_EQ(EncodeDate(2024, 3, 5), s.FStamp.Value); }},
      {R"("FKind":"CKGREEN")", [](const TScalars& s) { EXPECT_EQ(TColorKind::ckGreen, s.FKind); }},
      {R"("FKind":"ckPink")", [](const TScalars& s) { EXPECT_EQ(TColorKind::ckRed, s.FKind); }},
      {R"("FKinds":"ckGreen,ckBlue")",
       [](const TScalars& s) {
         EXPECT_EQ(TSet<TColorKind>({TColorKind::ckGreen, TColorKind::ckBlue}), s.FKinds);
       }},
      {R"("FKinds":"[ckGreen,ckPink]")", [](const TScalars& s) { EXPECT_EQ(TSet<TColorKind>{}, s.FKinds); }},
      {R"("FBig":"12x")", [](const TScalars& s) { EXPECT_EQ(5, s.FBig); }},
      {R"("FPoint":{"Y":"3"})",
       [](const TScalars& s) {
         EXPECT_EQ(0, s.FPoint.X);
         EXPECT_EQ(3, s.FPoint.Y);
       }},
      {R"("FAmount":"0.00005")", [](const TScalars& s) { EXPECT_EQ(Currency::Parse("0.0000"), s.FAmount); }},
  };
  for (const auto& c : cases) {
    TScalars s;
    s.FText = "keep";
    s.FDouble = 7.0;
    s.FBig = 5;
    s.FPoint = {1, 1};
    JSonDeserialize(&s, std::string(R"({"TScalars":{"@id":"1",)") + c.member + "}}");
    SCOPED_TRACE(c.member);
    c.check(s);
  }

  // A wrong root name, a broken document and an empty one change nothing and raise nothing.
  for (const char* text :
       {R"({"TOther":{"@id":"1","Text":"x"}})", R"({"TScalars":{"@id":"1","Text":"x")", ""}) {
    TScalars s;
    s.FText = "keep";
    EXPECT_NO_THROW(JSonDeserialize(&s, text));
    EXPECT_EQ("keep", s.FText) << text;
  }
  // An object node without "id": its members are not read.
  TScalars s;
  s.FText = "keep";
  JSonDeserialize(&s, R"({"TScalars":{"Text":"x"}})");
  EXPECT_EQ("keep", s.FText);
}

TEST_F(SerializationJson, VariantIsNotSupported) {
  TVariantHolder v;
  try {
    JSonSerialize(&v, false, false);
    FAIL() << "no exception";
  } catch (const EQEVSerializationException& e) {
    EXPECT_EQ("Data type \"tkVariant\" not supported! (FPayload)", e.Message());
  }
  EXPECT_THROW(JSonDeserialize(&v, R"({"TVariantHolder":{"@id":"1","FPayload":"1"}})"),
               EQEVSerializationSupportedException);

  // The items made before the error go with the read.
  TObjectList<TVariantHolder> list;
  EXPECT_THROW(
      JSonDeserialize(&list, R"({"TObjectList<test.TVariantHolder>":{"@id":"1","FListHelper":{"List":[)"
                             R"({"@id":"2"},{"@id":"3"}]}}})"),
      EQEVSerializationSupportedException);
  EXPECT_EQ(0, list.Count());
}

TEST_F(SerializationJson, NothingMadeIsLost) {
  // Items without an id, or with one already given, are not read and not kept.
  TObjectList<TNode> list;
  JSonDeserialize(&list,
                  R"({"TObjectList<test.TNode>":{"@id":"1","FListHelper":{"List":[)"
                  R"({"FName":"no id"},{"@id":"2","FName":"a"},{"@id":"2","FName":"again"},{"@id":"x"}]}}})");
  ASSERT_EQ(1, list.Count());
  EXPECT_EQ("a", list[0]->FName);
  // The routines fill the object they are given; without one there is nothing to fill.
  EXPECT_NO_THROW(JSonDeserialize(nullptr, R"({"TObject":{"@id":"1"}})"));
}

TEST_F(SerializationJson, SharedReferencesIdsAndRoundTrip) {
  TNode root;
  root.FName = "root";
  root.FChild = new TNode;
  root.FChild->FName = "child";
  root.FChild->FChild = new TNode;
  root.FChild->FChild->FName = "grandchild";
  root.FLink = root.FChild->FChild;  // met second: a back-reference
  const std::string json = JSonSerialize(&root, false, false);
  EXPECT_EQ(R"({"TNode":{"@id":"1","FName":"root","FChild":{"@id":"2","FName":"child","FChild":)"
            R"({"@id":"3","FName":"grandchild"}},"FLink":"3"}})",
            json);
  TqevJSONSerializer writer;
  EXPECT_EQ(json, writer.Serialize(&root));
  EXPECT_EQ(json, writer.Serialize(&root));  // ids start again in every document

  // The members are named like no class, so the reader fills existing objects only.
  TNode back;
  back.FChild = new TNode;
  back.FChild->FChild = new TNode;
  JSonDeserialize(&back, json);
  EXPECT_EQ("grandchild", back.FChild->FChild->FName);
  EXPECT_EQ(back.FChild->FChild, back.FLink);
}

TEST_F(SerializationJson, RefusedReferences) {
  // A back-reference to an object of another class, "null" or a back-reference over an object it
  // holds: the member keeps its value.
  TNode n;
  n.FChild = new TNode;
  JSonDeserialize(&n, R"({"TNode":{"@id":"1","FChild":"null","FLink":"1"}})");
  EXPECT_NE(nullptr, n.FChild);
  EXPECT_EQ(&n, n.FLink);

  TSample s;
  JSonDeserialize(&s, R"({"TSample":{"@id":"1","FOwner":{"@id":"2"}}})");  // no class named FOwner
  EXPECT_EQ(nullptr, s.FOwner);

  TObjectList<TNode> list;
  JSonDeserialize(&list, R"({"TObjectList<test.TNode>":{"@id":"1","FListHelper":{"List":[)"
                         R"({"@id":"2","FName":"a"},"2","null","1",{"@id":"3","FName":"b"}]}}})");
  ASSERT_EQ(2, list.Count());  // the aliases and nil are not taken into the owning list
  EXPECT_EQ("a", list[0]->FName);
  EXPECT_EQ("b", list[1]->FName);
}

// A reference to an object owned elsewhere follows the document, and the object it held is not freed.
TEST_F(SerializationJson, NotOwnedReferencesFollowTheDocument) {
  TNode n;
  TNode elsewhere;  // freeing it would be caught
  n.FLink = &elsewhere;
  JSonDeserialize(&n, R"({"TNode":{"@id":"1","FLink":"null"}})");
  EXPECT_EQ(nullptr, n.FLink);
  n.FLink = &elsewhere;
  JSonDeserialize(&n, R"({"TNode":{"@id":"1","FLink":"1"}})");
  EXPECT_EQ(&n, n.FLink);
  n.FLink = &elsewhere;
  JSonDeserialize(&n, R"({"TNode":{"@id":"1","FLink":"7"}})");  // an unknown id changes nothing
  EXPECT_EQ(&elsewhere, n.FLink);

  // The list is read anew, so the old favourite is gone: the member must take the new one.
  TGraph g;
  g.FItems->Add(new TNode);
  g.FFavourite = (*g.FItems)[0];
  JSonDeserialize(&g, R"({"TGraph":{"@id":"1","FItems":{"@id":"2","FListHelper":{"List":[)"
                      R"({"@id":"3","FName":"a"},{"@id":"4","FName":"b","FLink":"3"}]}},"FFavourite":"4"}})");
  ASSERT_EQ(2, g.FItems->Count());
  EXPECT_EQ((*g.FItems)[1], g.FFavourite);
  EXPECT_EQ((*g.FItems)[0], (*g.FItems)[1]->FLink);
}

// What a reading leaves out reaches the caller, though the reading itself does not raise for it.
TEST_F(SerializationJson, PairsReadInAnyOrderAndTheFirstOfARepeatedName) {
  std::string wide = R"({"TSample":{"@id":"1",)";
  for (int i = 0; i < 70; ++i) wide += "\"X" + std::to_string(i) + "\":\"0\",";
  wide += R"("FCount":"4","FName":"first","FCount":"5","FName":"second"}})";
  const struct {
    const char* Why;
    std::string Document;
    std::string Name;
    int Count;
    std::vector<std::string> Tags;
  } cases[] = {
      {"reversed",
       R"({"TSample":{"FTags":["a","b","c"],"FCount":"3","FName":"x","@id":"1"}})",
       "x",
       3,
       {"a", "b", "c"}},
      {"repeated after",
       R"({"TSample":{"@id":"1","FName":"first","FCount":"3","FName":"second"}})",
       "first",
       3,
       {}},
      {"repeated before",
       R"({"TSample":{"@id":"1","FCount":"3","FName":"a","FCount":"4","FTags":["t"]}})",
       "a",
       3,
       {"t"}},
      {"wide object", wide, "first", 4, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    TSample s;
    JSonDeserialize(&s, c.Document);
    EXPECT_EQ(c.Name, s.FName);
    EXPECT_EQ(c.Count, s.FCount);
    EXPECT_EQ(c.Tags, s.FTags);
  }
}

TEST_F(SerializationJson, ReadProblemsTellWhatWasLeftOut) {
  TSample s;
  s.FCount = 5;
  TqevJSONSerializer reader;
  platform::rtti::TObject* object = &s;
  reader.Deserialize(object, R"({"TSample":{"@id":"1","FCount":"abc","FName":"x"}})");
  EXPECT_EQ(5, s.FCount);
  EXPECT_EQ("x", s.FName);
  EXPECT_EQ(reader.ReadProblems(), (std::vector<std::string>{"FCount: 'abc' is not a valid integer value"}));
  reader.Deserialize(object, R"({"TSample":{"@id":"1","FCount":"6"}})");
  EXPECT_TRUE(reader.ReadProblems().empty()) << "each reading starts afresh";

  const struct {
    const char* Why;
    std::string Document;
    bool Xml;
    std::string Problem;  // its start
  } cases[] = {
      {"not JSON", "FCount=7", false, "The document is not JSON: "},
      {"another class", R"({"TOther":{"@id":"1"}})", false, "The document holds no TSample"},
      {"not XML", "<TSample id=\"1\"><FCount>7</FCount>", true, "The document is not XML: "},
      {"a value in XML", "<TSample id=\"1\"><FCount>7x</FCount></TSample>", true,
       "FCount: '7x' is not a valid integer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    std::vector<std::string> problems;
    if (c.Xml)
      XMLDeserialize(&s, c.Document, &problems);
    else
      JSonDeserialize(&s, c.Document, &problems);
    EXPECT_EQ(6, s.FCount);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind(c.Problem, 0), 0u) << problems[0];
  }
}

TEST_F(SerializationJson, ListLayoutAndRoundTrip) {
  TObjectList<TNode> list;
  list.Add(new TNode);
  list.Add(new TNode);
  list[0]->FName = "first";
  list[1]->FName = "second";
  list[1]->FLink = list[0];
  const std::string json = JSonSerialize(&list, false, false);
  EXPECT_EQ(R"({"TObjectList<test.TNode>":{"@id":"1","FOwnsObjects":"True","FListHelper":{"FCount":"2",)"
            R"("List":[{"@id":"2","FName":"first"},{"@id":"3","FName":"second","FLink":"2"}]}}})",
            json);

  TObjectList<TNode> back;
  back.Add(new TNode);  // cleared by the read
  JSonDeserialize(&back, json);
  ASSERT_EQ(2, back.Count());
  EXPECT_EQ("first", back[0]->FName);
  EXPECT_EQ("second", back[1]->FName);
  EXPECT_EQ(back[0], back[1]->FLink);
  EXPECT_EQ(json, JSonSerialize(&back, false, false));
}

TEST_F(SerializationJson, OutsideInputLimits) {
  TNode n;
  n.FName = "keep";
  std::string deep = R"({"TNode":{"@id":"1","FName":)";
  for (int i = 0; i < 300; ++i) deep += "[";
  for (int i = 0; i < 300; ++i) deep += "]";
  deep += "}}";
  try {
    JSonDeserialize(&n, deep);
    FAIL() << "no exception";
  } catch (const EQEVSerializationException& e) {
    EXPECT_NE(std::string::npos, e.Message().find("nesting deeper than 256 levels")) << e.Message();
  }
  EXPECT_EQ("keep", n.FName);

  std::string big = R"({"TNode":{"@id":"1","FName":")" + std::string(JSONMaxDocumentSize, 'x') + "\"}}";
  EXPECT_THROW(JSonDeserialize(&n, big), EQEVSerializationException);
  EXPECT_EQ("keep", n.FName);
}

TEST_F(SerializationJson, DisabledMembersObjectsAndClasses) {
  TNode root;
  root.FName = "r";
  root.FChild = new TNode;
  TqevJSONSerializer s;
  s.AddDisabledMembers({"FName", "FName"});
  s.AddDisabledObjects({root.FChild});
  EXPECT_EQ(R"({"TNode":{"@id":"1"}})", s.Serialize(&root));
  TqevJSONSerializer c;
  c.AddDisabledClassNames({"TNode"});
  EXPECT_EQ("{}", c.Serialize(&root));
}
