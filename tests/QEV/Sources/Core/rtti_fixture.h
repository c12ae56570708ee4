/*
 * Declares the sample types the RTTI tests work on: an enumeration with its set, two interfaces
 * and one implementing class, a style object with a getter/setter property, a collection item, and
 * a panel that aggregates them. RegisterTypes enters all of them in the RTTI registry, together
 * with the core types, the variants and the value converter factory. Tests call RegisterTypes
 * before looking any of these types up.
 */
#pragma once

// Types described for the conversion and member-access tests.

#include <mutex>

#include "qev.core.nullable.h"
#include "qev.core.rtti.h"
#include "qev.core.valueconverters.h"
#include "qev.core.variants.h"

namespace rtti_test {

enum class TFruit { Apple, Pear, Plum };

class IGreeter : public platform::rtti::IInterface {
public:
  virtual std::string Hello() const = 0;
};
class IOther : public platform::rtti::IInterface {};

class TGreeter : public platform::rtti::TObject, public IGreeter {
public:
  std::string Hello() const override { return "hello"; }
};

class TStyle : public platform::rtti::TObject {
public:
  platform::rtti::TColor FBorderColor{0};
  int32_t FWidth = 0;
  platform::rtti::TColor GetBorderColor() const { return FBorderColor; }
  void SetBorderColor(platform::rtti::TColor v) { FBorderColor = v; }
};

class TPanelItem : public platform::rtti::TCollectionItem {
public:
  std::string FCaption;
};

class TPanel : public platform::rtti::TObject {
public:
  // The collection receives a factory, so adding to it creates TPanelItem instances.
  TPanel() : FItems([] { return new TPanelItem(); }) {}
  std::string FName;
  TStyle FStyle;
  platform::rtti::TCollection FItems;
  platform::rtti::TStringList FLines;
  TFruit FFruit = TFruit::Apple;
  platform::rtti::TSet<TFruit> FFruits;
  platform::types::TDate FDay;
  double FRatio = 0;
  int64_t FBig = 0;
  TPanel* FNext = nullptr;
  // The getters hand out mutable pointers to embedded members, so read-only properties can still
  // be navigated into and written through.
  TStyle* GetStyle() const { return const_cast<TStyle*>(&FStyle); }
  platform::rtti::TCollection* GetItems() const { return const_cast<platform::rtti::TCollection*>(&FItems); }
  platform::rtti::TStringList* GetLines() const { return const_cast<platform::rtti::TStringList*>(&FLines); }
};

inline void RegisterTypes() {
  // call_once runs the registration once per process, even when tests or threads call this
  // concurrently.
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace platform::rtti;
    RegisterQevCoreRttiTypes();
    InitializeQevCoreVariants();
    RegisterEnum<TFruit>("test.fruit", "TFruit", {"Apple", "Pear", "Plum"});
    RegisterSet<TFruit>("test.fruit", "TFruits");
    RegisterInterface<IGreeter>("test.fruit", "IGreeter",
                                StringToGUID("{6A8F0D1E-0000-4000-8000-000000000001}"));
    RegisterInterface<IOther>("test.fruit", "IOther", StringToGUID("{6A8F0D1E-0000-4000-8000-000000000002}"));
    RegisterClass<TGreeter, TObject>("test.fruit", "TGreeter").Constructor();
    // BorderColor goes through accessor methods while Width binds the field directly, so both
    // property styles are exercised.
    RegisterClass<TStyle, TObject>("test.panel", "TStyle")
        .Constructor()
        .Property("BorderColor", &TStyle::GetBorderColor, &TStyle::SetBorderColor, mvPublished)
        .Property("Width", &TStyle::FWidth, mvPublished);
    RegisterClass<TPanelItem, TCollectionItem>("test.panel", "TPanelItem")
        .Constructor()
        .Property("Caption", &TPanelItem::FCaption, mvPublished);
    // FName and FNext are also exposed as private fields, which is what
    // GetFieldValue/SetFieldValue reach. Ten published properties are registered for GetProperties
    // to list.
    RegisterClass<TPanel, TObject>("test.panel", "TPanel")
        .Constructor()
        .Field("FName", &TPanel::FName, mvPrivate)
        .Field("FNext", &TPanel::FNext, mvPrivate)
        .Property("Name", &TPanel::FName, mvPublished)
        .ReadOnlyProperty("Style", &TPanel::GetStyle, mvPublished)
        .ReadOnlyProperty("Items", &TPanel::GetItems, mvPublished)
        .ReadOnlyProperty("Lines", &TPanel::GetLines, mvPublished)
        .Property("Fruit", &TPanel::FFruit, mvPublished)
        .Property("Fruits", &TPanel::FFruits, mvPublished)
        .Property("Day", &TPanel::FDay, mvPublished)
        .Property("Ratio", &TPanel::FRatio, mvPublished)
        .Property("Big", &TPanel::FBig, mvPublished)
        .Property("Next", &TPanel::FNext, mvPublished);
    TValueConverterFactory::Initialize();
  });
}

}  // namespace rtti_test
