/*
 * Keeps the process-wide type registry, which owns every type description and indexes it four ways
 * (qualified name, C++ type, exact short name, upper-cased short name) under one reader-writer
 * lock. Lookups take the shared lock and registration takes the exclusive lock. The builder-access
 * functions create descriptions through the registry and fill in their private fields. The System
 * types are described once, on the first call to RegisterSystemTypes. The file also holds the
 * out-of-line members of the collection and the string list.
 */
#include "platform.rtti.registry.h"

#include <limits>

#include "platform.rtti.lists.h"
#include "platform.text.casing.h"
#include "platform.text.format.h"

namespace platform::rtti {

using platform::rtl::EInvalidOpException;

// A function-local static is built on first use, and C++ makes that first initialization
// thread-safe.
TTypeRegistry& TTypeRegistry::Shared() {
  static TTypeRegistry registry;
  return registry;
}

TRttiType& TTypeRegistry::Add(std::unique_ptr<TRttiType> type) {
  std::unique_lock lock(FLock);
  // Both checks run before any insert, so a duplicate leaves every map untouched. The lock is
  // released as the exception unwinds, and the rejected description is destroyed with its
  // unique_ptr.
  if (FByQualifiedName.contains(type->QualifiedName()) || FByCppType.contains(type->CppType())) {
    throw EInvalidOpException(
        platform::text::Format("Type %s is registered already", {type->QualifiedName()}));
  }
  TRttiType& t = *type;
  FByQualifiedName.emplace(t.QualifiedName(), &t);
  FByCppType.emplace(t.CppType(), &t);
  // emplace never replaces an entry, so the first type registered under a short name keeps it. For
  // example, if "Foo.TItem" and then "Bar.TItem" are registered, "TItem", "titem" and "TITEM" all
  // find Foo's type. The exact spelling is stored pointing at that same first type.
  const TRttiType* first = FByUpperName.emplace(platform::text::UpperCase(t.Name()), &t).first->second;
  FByShortName.emplace(t.Name(), first);
  // The maps keep raw pointers to the described objects. Moving the unique_ptr into FTypes does
  // not move the object, so those pointers stay valid as long as the registry lives.
  FTypes.push_back(std::move(type));
  return t;
}

void TTypeRegistry::AddAlias(std::type_index cppType, const TRttiType* type) {
  std::unique_lock lock(FLock);
  // Leaves an existing mapping for the C++ type in place, because emplace does not overwrite.
  FByCppType.emplace(cppType, type);
}

const TRttiType* TTypeRegistry::FindQualified(std::string_view qualifiedName) const {
  std::shared_lock lock(FLock);
  auto it = FByQualifiedName.find(std::string(qualifiedName));
  return it == FByQualifiedName.end() ? nullptr : it->second;
}

const TRttiType* TTypeRegistry::FindType(std::string_view name) const {
  const std::string key(name);
  std::shared_lock lock(FLock);
  // Looks up in a fixed order: the exact qualified name, then the exact short spelling, then the
  // upper-cased short name.
  if (auto it = FByQualifiedName.find(key); it != FByQualifiedName.end()) return it->second;
  if (auto it = FByShortName.find(key); it != FByShortName.end()) return it->second;
  // SameText is equality of the simple upper-case mappings.
  auto it = FByUpperName.find(platform::text::UpperCase(name));
  return it == FByUpperName.end() ? nullptr : it->second;
}

const TRttiType* TTypeRegistry::FindInterface(const TGUID& guid) const {
  std::shared_lock lock(FLock);
  // Scans every type in registration order, so the first interface registered with a given
  // identifier is returned.
  for (const auto& t : FTypes) {
    if (t->Kind() == tkInterface && t->Guid() == guid) return t.get();
  }
  return nullptr;
}

const TRttiType* TTypeRegistry::GetType(std::type_index cppType) const {
  std::shared_lock lock(FLock);
  auto it = FByCppType.find(cppType);
  return it == FByCppType.end() ? nullptr : it->second;
}

std::vector<const TRttiType*> TTypeRegistry::GetTypes() const {
  std::shared_lock lock(FLock);
  std::vector<const TRttiType*> out;
  out.reserve(FTypes.size());
  // The result is a copy taken under the lock, so callers can walk it while other threads register
  // types.
  for (const auto& t : FTypes) out.push_back(t.get());
  return out;
}

// ---- builder access -----------------------------------------------------------------------------

TRttiType& TTypeBuilderAccess::NewType(std::string_view unit, std::string_view name, TTypeKind kind,
                                       std::type_index cpp, TTypeOps ops) {
  // The registry takes ownership of the new description and raises on a duplicate name or C++
  // type.
  return TTypeRegistry::Shared().Add(
      std::make_unique<TRttiType>(std::string(unit), std::string(name), kind, cpp, ops));
}

void TTypeBuilderAccess::SetOrdinal(TRttiType& t, TOrdType ordType, int64_t min, int64_t max) {
  t.FOrdType = ordType;
  t.FMinValue = min;
  t.FMaxValue = max;
}

void TTypeBuilderAccess::SetEnumNames(TRttiType& t, std::vector<std::string> names) {
  t.FEnumNames = std::move(names);
}

void TTypeBuilderAccess::SetElement(TRttiType& t, std::type_index element, size_t staticLength) {
  // Only the type_index is kept; the element type is resolved later, so it may be registered after
  // the array or set.
  t.FElementType = std::make_unique<TLazyType>(element);
  t.FStaticLength = staticLength;
}

void TTypeBuilderAccess::AddField(TRttiType& t, std::string name, TMemberVisibility v, TAttributes a,
                                  std::type_index type, TMemberGetter g, TMemberSetter s,
                                  TMemberAddress address) {
  // A field read through functions, such as a list's FListHelper, has no address and gets void as
  // its storage type.
  const std::type_index storage = address ? type : std::type_index(typeid(void));
  t.FFields.push_back(std::make_unique<TRttiField>(std::move(name), v, std::move(a), &t, new TLazyType(type),
                                                   std::move(g), std::move(s), std::move(address), storage));
}

void TTypeBuilderAccess::AddProperty(TRttiType& t, std::string name, TMemberVisibility v, TAttributes a,
                                     std::type_index type, TMemberGetter g, TMemberSetter s) {
  t.FProperties.push_back(std::make_unique<TRttiProperty>(std::move(name), v, std::move(a), &t,
                                                          new TLazyType(type), std::move(g), std::move(s)));
}

void TTypeBuilderAccess::AddMethod(TRttiType& t, std::string name, TMemberVisibility v, bool isConstructor,
                                   int paramCount, TMethodInvoker invoker) {
  t.FMethods.push_back(std::make_unique<TRttiMethod>(std::move(name), v, TAttributes{}, &t, isConstructor,
                                                     paramCount, std::move(invoker)));
}

// ---- collections --------------------------------------------------------------------------------

TCollectionItem* TCollection::Add() {
  // The collection owns every item from its factory and deletes it in Clear, which the destructor
  // also calls. The back pointer lets an item find its collection.
  TCollectionItem* item = FItemFactory();
  item->FCollection = this;
  FItems.push_back(item);
  return item;
}

TCollectionItem* TCollection::GetItem(int index) const {
  // An index of -1 or of Count() or more raises "List index out of bounds (-1)" and so on, instead
  // of reading past the vector.
  if (index < 0 || index >= Count()) {
    throw platform::rtl::EListError(platform::text::Format("List index out of bounds (%d)", {index}));
  }
  return FItems[static_cast<size_t>(index)];
}

void TCollection::Clear() {
  for (TCollectionItem* item : FItems) delete item;
  FItems.clear();
}

std::string TStringList::Get(int index) const {
  if (index < 0 || index >= Count()) {
    throw platform::rtl::EListError(platform::text::Format("List index out of bounds (%d)", {index}));
  }
  return FStrings[static_cast<size_t>(index)];
}

// ---- the System types ---------------------------------------------------------------------------

namespace {

template <typename T>
void Ordinal(std::string_view unit, std::string_view name, TTypeKind kind, TOrdType ordType) {
  TRttiType& t = TTypeBuilderAccess::NewType(unit, name, kind, typeid(T), detail::MakeOps<T>());
  // TColor is not an arithmetic type, so its range is taken from its int32_t value.
  if constexpr (std::is_same_v<T, TColor>) {
    TTypeBuilderAccess::SetOrdinal(t, ordType, std::numeric_limits<int32_t>::min(),
                                   std::numeric_limits<int32_t>::max());
  } else if constexpr (std::is_same_v<T, uint64_t>) {
    // The maximum, 2^64−1, does not fit int64_t; -1 is its two's-complement bit pattern.
    TTypeBuilderAccess::SetOrdinal(t, ordType, 0, -1);
  } else {
    TTypeBuilderAccess::SetOrdinal(t, ordType, static_cast<int64_t>(std::numeric_limits<T>::min()),
                                   static_cast<int64_t>(std::numeric_limits<T>::max()));
  }
}

template <typename T>
void Float(std::string_view name, TFloatType floatType) {
  TRttiType& t = TTypeBuilderAccess::NewType("System", name, tkFloat, typeid(T), detail::MakeOps<T>());
  TTypeBuilderAccess::SetFloat(t, floatType);
}

void DoRegisterSystemTypes() {
  using namespace platform::types;
  // The integer types come first because the aliases below look them up through TypeOf.
  Ordinal<int32_t>("System", "Integer", tkInteger, otSLong);
  Ordinal<int8_t>("System", "ShortInt", tkInteger, otSByte);
  Ordinal<int16_t>("System", "SmallInt", tkInteger, otSWord);
  Ordinal<uint8_t>("System", "Byte", tkInteger, otUByte);
  Ordinal<uint16_t>("System", "Word", tkInteger, otUWord);
  Ordinal<uint32_t>("System", "Cardinal", tkInteger, otULong);
  Ordinal<int64_t>("System", "Int64", tkInt64, otSQWord);
  Ordinal<uint64_t>("System", "UInt64", tkInt64, otUQWord);
  TTypeRegistry& r = TTypeRegistry::Shared();
  // Where int64_t is long rather than long long, these aliases make long long resolve to Int64
  // too. Where the two types are the same, the existing mapping stays.
  r.AddAlias(typeid(long long), TypeOf<int64_t>());
  r.AddAlias(typeid(unsigned long long), TypeOf<uint64_t>());
  Ordinal<char>("System", "AnsiChar", tkChar, otUByte);
  Ordinal<char16_t>("System", "Char", tkWChar, otUWord);
  RegisterEnum<bool>("System", "Boolean", {"False", "True"});
  Float<float>("Single", ftSingle);
  Float<double>("Double", ftDouble);
  Float<long double>("Extended", ftExtended);
  Float<Currency>("Currency", ftCurr);
  // TDateTime, TDate and TTime are distinct C++ types sharing the double layout, so each gets its
  // own description with ftDouble.
  Float<TDateTime>("TDateTime", ftDouble);
  Float<TDate>("TDate", ftDouble);
  Float<TTime>("TTime", ftDouble);
  RegisterSimpleType<std::string>("System", "string", tkUString);
  RegisterSimpleType<AnsiString>("System", "AnsiString", tkLString);
  RegisterSimpleType<WideString>("System", "WideString", tkWString);
  RegisterSimpleType<Variant>("System", "Variant", tkVariant);
  Ordinal<TColor>("System.UITypes", "TColor", tkInteger, otSLong);
  RegisterRecord<TGUID>("System", "TGUID")
      .Field("D1", &TGUID::D1, mvPublic)
      .Field("D2", &TGUID::D2, mvPublic)
      .Field("D3", &TGUID::D3, mvPublic);
  RegisterRecord<TSQLTimeStamp>("Data.SqlTimSt", "TSQLTimeStamp")
      .Field("Year", &TSQLTimeStamp::Year, mvPublic)
      .Field("Month", &TSQLTimeStamp::Month, mvPublic)
      .Field("Day", &TSQLTimeStamp::Day, mvPublic)
      .Field("Hour", &TSQLTimeStamp::Hour, mvPublic)
      .Field("Minute", &TSQLTimeStamp::Minute, mvPublic)
      .Field("Second", &TSQLTimeStamp::Second, mvPublic)
      .Field("Fractions", &TSQLTimeStamp::Fractions, mvPublic);
  RegisterSimpleType<TClass>("System", "TClass", tkClassRef);
  RegisterRecord<platform::text::TFormatSettings>("System.SysUtils", "TFormatSettings");
  RegisterRecord<TValue>("System.Rtti", "TValue");
  // TObject is its own parent; RegisterClass skips the parent lookup for it, leaving no base type.
  // It must come before every other class, because each RegisterClass looks up its parent.
  RegisterClass<TObject, TObject>("System", "TObject").Constructor();
  RegisterClass<TCustomAttribute, TObject>("System", "TCustomAttribute");
  RegisterRecord<TListHelper>("System.Generics.Collections", "TListHelper")
      .Field("FCount", &TListHelper::FCount, mvPrivate);
  RegisterClass<TCollectionItem, TObject>("System.Classes", "TCollectionItem");
  // There is no Constructor here: TCollection has no parameterless constructor, since it needs an
  // item factory.
  RegisterClass<TCollection, TObject>("System.Classes", "TCollection")
      .ReadOnlyProperty("Count", &TCollection::Count, mvPublic);
  RegisterClass<TStrings, TObject>("System.Classes", "TStrings");
  // TStrings is abstract and so gets no Constructor; TStringList can be created through "Create".
  RegisterClass<TStringList, TStrings>("System.Classes", "TStringList").Constructor();
}

}  // namespace

void RegisterSystemTypes() {
  static std::once_flag once;
  // call_once runs the registration a single time even under concurrent calls. A second run would
  // raise EInvalidOpException at the first duplicate name.
  std::call_once(once, DoRegisterSystemTypes);
}

}  // namespace platform::rtti
