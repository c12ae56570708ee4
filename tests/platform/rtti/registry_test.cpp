/*
 * Exercises the run-time type registry with a small set of test types: an enum, a set, an array, a
 * record, classes with fields, attributes and a property, an object list, and two interfaces.
 * RegisterTestTypes runs before every test but registers only once per process, since registering
 * a type again throws. The tests look types up by name or GUID and walk fields, properties and
 * attributes. They also read and write values through TValue, invoke a constructor and list
 * methods, and repeat lookups from eight threads at once.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform.rtti.lists.h"

using namespace platform::rtti;

namespace {

// Registered with its three names in declaration order.
enum class TFruit { Apple, Pear, Plum };

// An attribute carrying a string, registered as a class so attribute lookups can match it or its
// subclass.
class TagAttribute : public TCustomAttribute {
public:
  explicit TagAttribute(std::string tag) : Tag(std::move(tag)) {}
  std::string Tag;
};
// Inherits the constructor, and matches lookups for TagAttribute as well as for its own class.
class SpecialTagAttribute : public TagAttribute {
public:
  using TagAttribute::TagAttribute;
};

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

class TShape : public TObject {
public:
  std::string FName;
  TFruit FFruit = TFruit::Apple;
  // A pointer to a registered class; its field type resolves to TShape itself, as the members test
  // checks.
  TShape* FOwner = nullptr;
  std::string GetName() const { return FName; }
  void SetName(const std::string& v) { FName = v; }
};

class TCircle : public TShape {
public:
  double FRadius = 0;
  TPoint FCentre;
  TSet<TFruit> FFruits;
  std::vector<int32_t> FNumbers;
};

// Interfaces with no members, used for GUID lookup and an interface parent.
class IShapeVisitor : public IInterface {};
class IShapeCounter : public IShapeVisitor {};
class TCounter : public TObject, public IShapeCounter {};

void RegisterTestTypes() {
  // call_once keeps registration to a single run in the process, although SetUp calls this before
  // every test.
  static std::once_flag once;
  std::call_once(once, [] {
    // System types come first, so names such as System.Integer and the string property type
    // resolve.
    RegisterSystemTypes();
    RegisterClass<TagAttribute, TCustomAttribute>("test.attr", "TagAttribute");
    RegisterClass<SpecialTagAttribute, TagAttribute>("test.attr", "SpecialTagAttribute");
    RegisterEnum<TFruit>("test.shapes", "TFruit", {"Apple", "Pear", "Plum"});
    RegisterSet<TFruit>("test.shapes", "TFruits");
    RegisterArray<std::vector<int32_t>>("test.shapes", "TIntegers");
    // Each Field call on the builder adds a member in the order written.
    RegisterRecord<TPoint>("test.shapes", "TPoint")
        .Field("X", &TPoint::X, mvPublic)
        .Field("Y", &TPoint::Y, mvPublic);
    RegisterClass<TShape, TObject>("test.shapes", "TShape")
        .Attribute(Attr<TagAttribute>("shape"))
        .Constructor()
        .Field("FName", &TShape::FName, mvPrivate,
               {Attr<SpecialTagAttribute>("name"), Attr<TagAttribute>("n2")})
        .Field("FFruit", &TShape::FFruit, mvPrivate)
        .Field("FOwner", &TShape::FOwner, mvPrivate)
        .Property("Name", &TShape::GetName, &TShape::SetName, mvPublished);
    RegisterClass<TCircle, TShape>("test.shapes", "TCircle")
        .Constructor()
        .Field("FRadius", &TCircle::FRadius, mvProtected)
        .Field("FCentre", &TCircle::FCentre, mvPublic)
        .Field("FFruits", &TCircle::FFruits, mvPublic)
        .Field("FNumbers", &TCircle::FNumbers, mvPublic);
    RegisterObjectList<TShape>();
    RegisterList<int32_t>();
    RegisterInterface<IShapeVisitor>("test.shapes", "IShapeVisitor",
                                     StringToGUID("{11111111-2222-3333-4444-555555555555}"));
    RegisterInterface<IShapeCounter>("test.shapes", "IShapeCounter",
                                     StringToGUID("{11111111-2222-3333-4444-666666666666}"),
                                     TypeOf<IShapeVisitor*>());
    RegisterClass<TCounter, TObject>("test.shapes", "TCounter").Constructor();
  });
}

class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterTestTypes(); }
};

TEST_F(RegistryTest, FindsTypesByQualifiedNameThenShortNameIgnoringCase) {
  auto& r = TTypeRegistry::Shared();
  EXPECT_EQ(r.FindType("test.shapes.TCircle"), TypeOf<TCircle>());
  // A short name matches whatever its case.
  EXPECT_EQ(r.FindType("tcircle"), TypeOf<TCircle>());
  EXPECT_EQ(r.FindType("System.Integer"), TypeOf<int32_t>());
  // FindQualified is case-sensitive, unlike FindType.
  EXPECT_EQ(r.FindQualified("test.shapes.tcircle"), nullptr);
  EXPECT_EQ(r.FindType("TNoSuchType"), nullptr);
  // A generic name is found with its type argument written qualified.
  EXPECT_EQ(r.FindType("TObjectList<test.shapes.TShape>"), TypeOf<TObjectList<TShape>>());
  EXPECT_EQ(TypeOf<TObjectList<TShape>>()->QualifiedName(),
            "System.Generics.Collections.TObjectList<test.shapes.TShape>");
  EXPECT_EQ(r.FindInterface(StringToGUID("{11111111-2222-3333-4444-666666666666}")),
            TypeOf<IShapeCounter*>());
  // A class and a pointer to it share one type entry.
  EXPECT_EQ(TypeOf<TShape*>(), TypeOf<TShape>());
}

// Two units with the same short name in different case: the one registered first answers every
// spelling but the exact qualified names, also the exact spelling of the later one.
class TLaterCircle : public platform::rtti::TObject {};
class TLaterCircleUpper : public platform::rtti::TObject {};

TEST_F(RegistryTest, ShortNamesFindTheFirstRegisteredTypeWhateverTheSpelling) {
  // A flag of its own, because running the test again in one process would register the same names
  // again and throw.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterClass<TLaterCircle, TObject>("test.later", "tcircle");
    RegisterClass<TLaterCircleUpper, TObject>("test.later", "TCIRCLE");
  });
  auto& r = TTypeRegistry::Shared();
  for (const char* spelling : {"TCircle", "tcircle", "TCIRCLE", "tCiRcLe"})
    EXPECT_EQ(r.FindType(spelling), TypeOf<TCircle>()) << spelling;
  // Only an exact qualified name reaches the later types.
  EXPECT_EQ(r.FindType("test.later.tcircle"), TypeOf<TLaterCircle>());
  EXPECT_EQ(r.FindType("test.later.TCIRCLE"), TypeOf<TLaterCircleUpper>());
}

TEST_F(RegistryTest, DuplicateRegistrationRaises) {
  // TFruit is already registered, so a second registration throws even with different value names.
  EXPECT_THROW(RegisterEnum<TFruit>("test.shapes", "TFruit", {"A"}), platform::rtl::EInvalidOpException);
}

TEST_F(RegistryTest, MembersComeOwnFirstInDeclarationOrder) {
  std::vector<std::string> names;
  // TCircle's own fields come first in registration order, then TShape's.
  for (auto* f : TypeOf<TCircle>()->GetFields()) names.push_back(f->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"FRadius", "FCentre", "FFruits", "FNumbers", "FName", "FFruit",
                                             "FOwner"}));
  names.clear();
  for (auto* f : TypeOf<TObjectList<TShape>>()->GetFields()) names.push_back(f->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"FOwnsObjects", "FListHelper"}));
  // Member lookup by name ignores case.
  EXPECT_EQ(TypeOf<TCircle>()->GetField("fradius")->Visibility(), mvProtected);
  EXPECT_EQ(TypeOf<TCircle>()->GetField("FName")->Parent(), TypeOf<TShape>());
  EXPECT_EQ(TypeOf<TCircle>()->GetProperty("name")->PropertyType(), TypeOf<std::string>());
  EXPECT_EQ(TypeOf<TCircle>()->GetField("FOwner")->FieldType(), TypeOf<TShape>());
  EXPECT_TRUE(TypeOf<TCircle>()->InheritsFrom(TypeOf<TObject>()));
  EXPECT_FALSE(TypeOf<TShape>()->InheritsFrom(TypeOf<TCircle>()));
}

TEST_F(RegistryTest, AttributesMatchByClassOrAncestorInDeclarationOrder) {
  const auto& attrs = TypeOf<TShape>()->GetField("FName")->GetAttributes();
  // Matching by class takes TagAttribute and its subclass, so both of FName's attributes count.
  auto tags = GetAttributesOfClass(attrs, TypeOf<TagAttribute>());
  ASSERT_EQ(tags.size(), 2u);
  // Index 0 is the SpecialTagAttribute, registered first.
  EXPECT_EQ(static_cast<const TagAttribute*>(tags[0])->Tag, "name");
  EXPECT_EQ(GetAttributesOfClass(attrs, TypeOf<SpecialTagAttribute>()).size(), 1u);
  EXPECT_EQ(FindAttribute<TagAttribute>(attrs)->Tag, "name");
  EXPECT_EQ(FindAttribute<TagAttribute>(TypeOf<TShape>()->GetAttributes())->Tag, "shape");
  // TCircle's own attribute list does not include the attribute registered on TShape.
  EXPECT_EQ(FindAttribute<TagAttribute>(TypeOf<TCircle>()->GetAttributes()), nullptr);
}

TEST_F(RegistryTest, FieldsAndPropertiesReadAndWrite) {
  TCircle c;
  const TRttiType* t = c.ClassType();
  ASSERT_EQ(t, TypeOf<TCircle>());
  EXPECT_EQ(c.ClassName(), "TCircle");
  t->GetField("FName")->SetValue(&c, TValue::From<std::string>("disc"));
  t->GetField("FRadius")->SetValue(&c, TValue::From<int32_t>(3));  // integers cast to floats
  t->GetField("FOwner")->SetValue(&c, TValue::FromObject(&c));
  EXPECT_EQ(c.FName, "disc");
  EXPECT_EQ(c.FRadius, 3.0);
  EXPECT_EQ(c.FOwner, &c);
  EXPECT_EQ(t->GetProperty("Name")->GetValue(&c).AsString(), "disc");
  t->GetProperty("Name")->SetValue(&c, TValue::From<std::string>("ring"));
  EXPECT_EQ(c.FName, "ring");
  // A record field is read as a copy and written back whole.
  TValue centre = t->GetField("FCentre")->GetValue(&c);
  // Writes into the copy's raw storage, so c is unchanged until the copy is written back.
  TypeOf<TPoint>()->GetField("Y")->SetValue(centre.GetReferenceToRawData(), TValue::From<int32_t>(7));
  t->GetField("FCentre")->SetValue(&c, centre);
  EXPECT_EQ(c.FCentre.Y, 7);
  // A string field refuses an integer with EInvalidCast, whereas the float field accepted one.
  EXPECT_THROW(t->GetField("FName")->SetValue(&c, TValue::From<int32_t>(1)), platform::rtl::EInvalidCast);
}

TEST_F(RegistryTest, ConstructorsAndListMethods) {
  // The registered constructor is the first of TCircle's methods.
  const TRttiMethod* create = TypeOf<TCircle>()->GetMethods().front();
  EXPECT_TRUE(create->IsConstructor());
  EXPECT_EQ(create->ParamCount(), 0);
  // A constructor is invoked with no instance, and the unique_ptr deletes the object it makes.
  std::unique_ptr<TObject> made(create->Invoke(nullptr, {}).AsObject());
  EXPECT_EQ(made->ClassType(), TypeOf<TCircle>());

  TObjectList<TShape> list;
  const TRttiType* lt = list.ClassType();
  TValue item = TValue::FromObject(new TShape());
  // The single argument is passed as a one-element span.
  lt->GetMethod("Add")->Invoke(&list, std::span<const TValue>(&item, 1));
  EXPECT_EQ(list.Count(), 1);
  // The helper record comes back as a copy, whose raw data is read through TListHelper's own type.
  TValue helper = lt->GetField("FListHelper")->GetValue(&list);
  EXPECT_EQ(TypeOf<TListHelper>()->GetField("FCount")->GetValue(helper.GetReferenceToRawData()).AsOrdinal(),
            1);
  TValue items = lt->GetProperty("List")->GetValue(&list);
  // The List property gives a dynamic array holding the same object as list[0].
  EXPECT_EQ(items.TypeInfo()->Kind(), tkDynArray);
  ASSERT_EQ(items.GetArrayLength(), 1u);
  EXPECT_EQ(items.GetArrayElement(0).AsObject(), list[0]);
  EXPECT_TRUE(lt->GetField("FOwnsObjects")->GetValue(&list).AsBoolean());
}

TEST_F(RegistryTest, EightThreadsLookUpAndReadMembersConcurrently) {
  TCircle c;
  c.FName = "shared";
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  // Eight threads run 2000 rounds each and count any wrong lookup or value.
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < 2000; ++j) {
        auto& r = TTypeRegistry::Shared();
        if (r.FindType("tcircle") != TypeOf<TCircle>()) ++failures;
        if (c.ClassType()->GetField("FName")->GetValue(&c).AsString() != "shared") ++failures;
        if (c.ClassType()->GetField("FOwner")->FieldType() != TypeOf<TShape>()) ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
