/*
 * Tests nullable members of TNullables through both the JSON and the XML serializers. BackEnds
 * gives each format a pair of functions: one writes the whole object, and the other reads a
 * document holding a single member into an object that FillAll has prefilled. A text that does not
 * convert therefore shows up as the prefilled value surviving. Describe turns any member into
 * comparable text through the type's field lookup, so written and read objects are compared member
 * by member without knowing each member's type.
 */
#include "qev.serialization.helper.h"

#include "serialization_fixture.h"

#include <gtest/gtest.h>

using platform::types::EncodeDate;
using platform::types::EncodeDateTime;

namespace {

using namespace serialization_test;

class SerializationNullable : public SerializationTest {};

// The member's value in the user's locale, or "(none)".
std::string Describe(const TNullables& object, const std::string& member) {
  // GetValue yields the member's nullable holder and GetNullableValue takes the inner value out of
  // it; an empty inner value means the member holds nothing.
  const TValue value = GetNullableValue(TypeOf<TNullables>()->GetField(member)->GetValue(&object));
  return value.IsEmpty() ? "(none)" : ValueToStr(value);
}

// Every value differs from the ones the tests write or read, so a case that leaves a member alone
// is visible: "4x" into FInteger still describes as "7".
void FillAll(TNullables& n) {
  n.FInteger = 7;
  n.FDouble = 7.5;
  n.FBoolean = false;
  n.FStamp = TDateTime(EncodeDate(2020, 1, 2));
  n.FAmount = Currency::Parse("1");
}

// One format: write returns the whole object as text, and read feeds a document with one member
// set to the given text, so the same case table runs against both formats.
struct TBackEnd {
  const char* name;
  std::string (*write)(TNullables&);
  void (*read)(TNullables&, const std::string& member, const std::string& text);
};

const TBackEnd BackEnds[] = {
    {"JSON", [](TNullables& n) { return JSonSerialize(&n, false, false); },
     [](TNullables& n, const std::string& member, const std::string& text) {
       // The text is pasted in without escaping, so case texts must hold no quote or backslash;
       // "@id" 1 marks the root as in the written form.
       JSonDeserialize(&n, "{\"TNullables\":{\"@id\":\"1\",\"" + member + "\":\"" + text + "\"}}");
     }},
    {"XML", [](TNullables& n) { return XMLSerialize(&n, false, false); },
     [](TNullables& n, const std::string& member, const std::string& text) {
       // The member becomes an element named after the field, the same shape XMLSerialize writes.
       XMLDeserialize(&n, "<TNullables id=\"1\"><" + member + ">" + text + "</" + member + "></TNullables>");
     }},
};

}  // namespace

// FAmount is never set here and is written as the marker "(empty)"; the other members use the
// locale forms, with 1.5 written as "1,5".
TEST_F(SerializationNullable, WrittenAsTheValuesTextOrEmpty) {
  TNullables n;
  n.FInteger = -5;
  n.FDouble = 1.5;
  n.FBoolean = true;
  n.FStamp = TDateTime(EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
  EXPECT_EQ(R"j({"TNullables":{"@id":"1","FInteger":"-5","FDouble":"1,5","FBoolean":"True",)j"
            R"j("FStamp":"2024. 03. 05. 14:07:09","FAmount":"(empty)"}})j",
            JSonSerialize(&n, false, false));
  EXPECT_EQ(
      "<?xml version=\"1.0\" encoding=\"iso-8859-2\"?>\n<TNullables id=\"1\"><FInteger>-5</FInteger>"
      "<FDouble>1,5</FDouble><FBoolean>True</FBoolean><FStamp>2024. 03. 05. 14:07:09</FStamp>"
      "<FAmount>(empty)</FAmount></TNullables>\n",
      XMLSerialize(&n, false, false));

  // Reading into a FillAll object shows that the reader sets every member, including putting
  // FAmount back to empty, instead of keeping old values.
  for (const TBackEnd& b : BackEnds) {
    TNullables back;
    FillAll(back);
    const std::string text = b.write(n);
    // Only write comes from the table; the whole document is read with the matching full
    // deserializer, because read builds single-member documents.
    if (std::string(b.name) == "JSON")
      JSonDeserialize(&back, text);
    else
      XMLDeserialize(&back, text);
    for (const char* member : {"FInteger", "FDouble", "FBoolean", "FStamp", "FAmount"})
      EXPECT_EQ(Describe(n, member), Describe(back, member)) << b.name << " " << member;
  }
}

TEST_F(SerializationNullable, ReadFromText) {
  struct Case {
    const char* member;
    const char* text;
    const char* expected;  // the member afterwards; a text that does not convert leaves its value
  } cases[] = {
      {"FInteger", "42", "42"},
      {"FInteger", "-2147483648", "-2147483648"},
      {"FInteger", "(empty)", "(none)"},
      {"FInteger", "null", "7"},
      {"FInteger", "4x", "7"},
      {"FInteger", "", "7"},
      {"FDouble", "1,25", "1,25"},
      {"FDouble", "abc", "7,5"},
      {"FDouble", "(empty)", "(none)"},
      {"FBoolean", "true", "True"},
      {"FBoolean", "TRUE", "True"},
      {"FBoolean", "maybe", "False"},
      {"FStamp", "2024. 03. 05. 14:07:09", "2024. 03. 05. 14:07:09"},
      {"FStamp", "2024. 03. 05.", "2024. 03. 05."},
      {"FStamp", "next week", "2020. 01. 02."},
      {"FStamp", "(empty)", "(none)"},
      {"FAmount", "1234,5", "1234,5"},
      {"FAmount", "x", "1"},
  };
  // Each case starts from a fresh FillAll object. "(empty)" is the text that empties a member,
  // while "null", "" and "4x" leave FInteger at 7.
  for (const TBackEnd& b : BackEnds) {
    for (const auto& c : cases) {
      TNullables n;
      FillAll(n);
      // No input may raise; a failed conversion is silent and only the value shows it.
      EXPECT_NO_THROW(b.read(n, c.member, c.text));
      EXPECT_EQ(c.expected, Describe(n, c.member)) << b.name << " " << c.member << " <- " << c.text;
    }
  }
}
