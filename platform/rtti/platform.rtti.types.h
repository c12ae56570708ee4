#pragma once

// Run-time type information: type kinds, the object root, type descriptions with their members,
// and the typed value TValue. Descriptions are made by the builders of platform.rtti.registry.h.

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform.rtti.strconv.h"
#include "platform.rtti.variant.h"

namespace platform::rtti {

// The 23 kinds, numbered as the original numbered them.
enum TTypeKind : uint8_t {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray,
  tkUString,
  tkClassRef,
  tkPointer,
  tkProcedure,
  tkMRecord
};
inline constexpr int TypeKindCount = 23;
std::string TypeKindName(TTypeKind kind);  // "tkInteger"

class TTypeKinds {
public:
  constexpr TTypeKinds() = default;
  constexpr TTypeKinds(std::initializer_list<TTypeKind> kinds) {
    for (auto k : kinds) FBits |= 1u << k;
  }
  constexpr bool Contains(TTypeKind k) const { return (FBits >> k) & 1u; }
  constexpr TTypeKinds operator|(TTypeKinds o) const { return FromBits(FBits | o.FBits); }
  constexpr bool operator==(const TTypeKinds&) const = default;
  std::vector<TTypeKind> ToVector() const;

private:
  static constexpr TTypeKinds FromBits(uint32_t bits) {
    TTypeKinds k;
    k.FBits = bits;
    return k;
  }
  uint32_t FBits = 0;
};

inline constexpr TTypeKinds StringKinds{tkString, tkLString, tkWString, tkUString};
inline constexpr TTypeKinds IntegerKinds{tkInteger, tkInt64};

enum TMemberVisibility : uint8_t { mvPrivate, mvProtected, mvPublic, mvPublished };
enum TOrdType : uint8_t { otSByte, otUByte, otSWord, otUWord, otSLong, otULong, otSQWord, otUQWord };
enum TFloatType : uint8_t { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

// The code-page string: bytes in the system's ANSI code page (Windows-1250).
struct AnsiString {
  std::string Bytes;
  bool operator==(const AnsiString&) const = default;
};
using WideString = std::u16string;
// A colour: the platform's 32-bit colour number, a type of its own so that it has its own converters.
struct TColor {
  int32_t Value = 0;
  bool operator==(const TColor&) const = default;
};

class TRttiType;
class TValue;
// A class reference: the class's description.
using TClass = const TRttiType*;

// Root of every class that has a type description. ClassType() finds the description of the
// object's dynamic class (nullptr when the class was never registered).
class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject() = default;

  const TRttiType* ClassType() const;
  std::string ClassName() const;
  bool InheritsFrom(const TRttiType* classType) const;
  // The object's text: its class name unless a class says otherwise.
  virtual std::string ToString() const { return ClassName(); }
};

// Root of the interfaces that have a type description; support is found by dynamic_cast.
class IInterface {
public:
  virtual ~IInterface() = default;
};

// Base of the attribute classes attached to types and members.
class TCustomAttribute : public TObject {};
using TAttributes = std::vector<std::shared_ptr<const TCustomAttribute>>;

// How a value of one C++ type is made, read and written without knowing the type; filled by MakeOps<T>.
struct TTypeOps {
  std::any (*Zero)() = nullptr;
  void* (*Address)(std::any&) = nullptr;
  const void* (*ConstAddress)(const std::any&) = nullptr;
  // Ordinal kinds (integers, characters, enumerations, sets): the value as an int64 bit pattern.
  int64_t (*ToOrdinal)(const std::any&) = nullptr;
  std::any (*FromOrdinal)(int64_t) = nullptr;
  // Float kind.
  long double (*ToFloat)(const std::any&) = nullptr;
  std::any (*FromFloat)(long double) = nullptr;
  // String kinds: UTF-8 text.
  std::string (*ToText)(const std::any&) = nullptr;
  std::any (*FromText)(std::string_view) = nullptr;
  // Arrays.
  size_t (*Length)(const std::any&) = nullptr;
  void (*SetLength)(std::any&, size_t) = nullptr;
  TValue (*GetElement)(const std::any&, size_t) = nullptr;
  void (*SetElement)(std::any&, size_t, const TValue&) = nullptr;
  // Interfaces: whether the interface pointer also supports this interface type.
  bool (*Supports)(IInterface*) = nullptr;
  // What FromOrdinal, FromFloat and FromText make, stored in place at the address of a value of the type
  // (a field's own storage), without a boxed value.
  void (*AssignOrdinal)(void*, int64_t) = nullptr;
  void (*AssignFloat)(void*, long double) = nullptr;
  void (*AssignText)(void*, std::string_view) = nullptr;
};

// A member's type is found when first asked for, so that classes may refer to each other in any
// registration order.
class TLazyType {
public:
  explicit TLazyType(std::type_index cppType) : FCppType(cppType) {}
  explicit TLazyType(const TRttiType* type) : FCppType(typeid(void)), FType(type) {}
  // Raises EInvalidOpException when the type was never registered.
  const TRttiType* Get(std::string_view memberName) const;

private:
  std::type_index FCppType;
  mutable std::atomic<const TRttiType*> FType{nullptr};
};

class TRttiMember {
public:
  TRttiMember(std::string name, TMemberVisibility visibility, TAttributes attributes, const TRttiType* parent)
      : FName(std::move(name)),
        FVisibility(visibility),
        FAttributes(std::move(attributes)),
        FParent(parent) {}
  virtual ~TRttiMember() = default;
  const std::string& Name() const { return FName; }
  TMemberVisibility Visibility() const { return FVisibility; }
  const TAttributes& GetAttributes() const { return FAttributes; }
  const TRttiType* Parent() const { return FParent; }  // the class or record that declares it

private:
  std::string FName;
  TMemberVisibility FVisibility;
  TAttributes FAttributes;
  const TRttiType* FParent;
};

// Members are read and written on an instance: the TObject* of an object, or the address of a
// record (TValue::GetReferenceToRawData).
using TMemberGetter = std::function<TValue(const void* instance)>;
using TMemberSetter = std::function<void(void* instance, const TValue& value)>;
// A field stored in the instance: the address of its storage.
using TMemberAddress = std::function<void*(void* instance)>;

class TRttiField : public TRttiMember {
public:
  TRttiField(std::string name, TMemberVisibility visibility, TAttributes attributes, const TRttiType* parent,
             TLazyType* type, TMemberGetter getter, TMemberSetter setter, TMemberAddress address = {},
             std::type_index storageType = typeid(void));
  const TRttiType* FieldType() const { return FType->Get(Name()); }
  TValue GetValue(const void* instance) const;
  void SetValue(void* instance, const TValue& value) const;
  // The field's storage in the instance, nullptr for a field computed by the class; StorageType is the
  // C++ type stored there (typeid(void) when there is no address).
  void* Address(void* instance) const { return FAddress ? FAddress(instance) : nullptr; }
  std::type_index StorageType() const { return FStorageType; }

private:
  std::unique_ptr<TLazyType> FType;
  TMemberGetter FGetter;
  TMemberSetter FSetter;
  TMemberAddress FAddress;
  std::type_index FStorageType;
};

class TRttiProperty : public TRttiMember {
public:
  TRttiProperty(std::string name, TMemberVisibility visibility, TAttributes attributes,
                const TRttiType* parent, TLazyType* type, TMemberGetter getter, TMemberSetter setter);
  const TRttiType* PropertyType() const { return FType->Get(Name()); }
  bool IsReadable() const { return static_cast<bool>(FGetter); }
  bool IsWritable() const { return static_cast<bool>(FSetter); }
  // Raise EInvalidOpException for a write-only / read-only property.
  TValue GetValue(const void* instance) const;
  void SetValue(void* instance, const TValue& value) const;

private:
  std::unique_ptr<TLazyType> FType;
  TMemberGetter FGetter;
  TMemberSetter FSetter;
};

// Only the methods the framework calls: constructors without parameters and a list's "Add".
using TMethodInvoker = std::function<TValue(void* instance, std::span<const TValue> args)>;
class TRttiMethod : public TRttiMember {
public:
  TRttiMethod(std::string name, TMemberVisibility visibility, TAttributes attributes, const TRttiType* parent,
              bool isConstructor, int paramCount, TMethodInvoker invoker);
  bool IsConstructor() const { return FIsConstructor; }
  int ParamCount() const { return FParamCount; }
  // A constructor ignores the instance and answers the new object (the caller owns it).
  TValue Invoke(void* instance, std::span<const TValue> args) const;

private:
  bool FIsConstructor;
  int FParamCount;
  TMethodInvoker FInvoker;
};

// A type description. One class for all kinds; the accessors of other kinds answer empty values.
class TRttiType {
public:
  TRttiType(std::string unitName, std::string name, TTypeKind kind, std::type_index cppType, TTypeOps ops);
  TRttiType(const TRttiType&) = delete;
  TRttiType& operator=(const TRttiType&) = delete;

  const std::string& Name() const { return FName; }          // "Integer", "TList<unit.TItem>"
  const std::string& UnitName() const { return FUnitName; }  // "System"
  const std::string& QualifiedName() const { return FQualifiedName; }
  TTypeKind Kind() const { return FKind; }
  std::type_index CppType() const { return FCppType; }
  const TTypeOps& Ops() const { return FOps; }
  bool IsOrdinal() const;

  // Integers, characters, enumerations: the lowest and highest value (UInt64: 0 and -1 as a bit pattern).
  TOrdType OrdType() const { return FOrdType; }
  int64_t MinValue() const { return FMinValue; }
  int64_t MaxValue() const { return FMaxValue; }
  bool InRange(int64_t ordinal) const;
  // Whether an ordinal of the source type (its bit pattern for UInt64) lies in this type's range.
  bool CanHold(const TRttiType* source, int64_t ordinal) const;
  TFloatType FloatType() const { return FFloatType; }

  // Enumerations: the identifiers in ordinal order, from MinValue.
  const std::vector<std::string>& EnumNames() const { return FEnumNames; }
  std::string GetEnumName(int64_t ordinal) const;     // "" outside the range
  int64_t GetEnumValue(std::string_view name) const;  // without regard to case; -1 when unknown
  // Sets: the enumeration of the members.
  const TRttiType* SetElementType() const { return FElementType ? FElementType->Get(FName) : nullptr; }
  // Arrays: the element type, and the fixed length of a static array.
  const TRttiType* ElementType() const { return SetElementType(); }
  size_t StaticLength() const { return FStaticLength; }

  // Classes and records.
  const TRttiType* BaseType() const { return FBaseType; }
  bool InheritsFrom(const TRttiType* ancestor) const;  // itself included
  const TAttributes& GetAttributes() const { return FAttributes; }
  std::span<const std::unique_ptr<TRttiField>> GetDeclaredFields() const { return FFields; }
  std::span<const std::unique_ptr<TRttiProperty>> GetDeclaredProperties() const { return FProperties; }
  std::span<const std::unique_ptr<TRttiMethod>> GetDeclaredMethods() const { return FMethods; }
  // Own members first in declaration order, then the ancestors'.
  std::vector<const TRttiField*> GetFields() const;
  std::vector<const TRttiProperty*> GetProperties() const;
  std::vector<const TRttiMethod*> GetMethods() const;
  // The first member of that name without regard to case, own members first; nullptr when none.
  const TRttiField* GetField(std::string_view name) const;
  const TRttiProperty* GetProperty(std::string_view name) const;
  const TRttiMethod* GetMethod(std::string_view name) const;

  // Interfaces.
  const TGUID& Guid() const { return FGuid; }

private:
  friend class TTypeBuilderAccess;
  std::string FUnitName, FName, FQualifiedName;
  TTypeKind FKind;
  std::type_index FCppType;
  TTypeOps FOps;
  TOrdType FOrdType = otSLong;
  int64_t FMinValue = 0, FMaxValue = 0;
  TFloatType FFloatType = ftDouble;
  std::vector<std::string> FEnumNames;
  std::unique_ptr<TLazyType> FElementType;
  size_t FStaticLength = 0;
  const TRttiType* FBaseType = nullptr;
  TAttributes FAttributes;
  std::vector<std::unique_ptr<TRttiField>> FFields;
  std::vector<std::unique_ptr<TRttiProperty>> FProperties;
  std::vector<std::unique_ptr<TRttiMethod>> FMethods;
  TGUID FGuid;
};

// The first attribute of the class A (or a class derived from it), or nullptr.
template <typename A>
const A* FindAttribute(const TAttributes& attributes) {
  for (const auto& a : attributes) {
    if (auto p = dynamic_cast<const A*>(a.get())) return p;
  }
  return nullptr;
}
// All attributes whose class is attributeClass or derived from it, in declaration order.
std::vector<const TCustomAttribute*> GetAttributesOfClass(const TAttributes& attributes,
                                                          const TRttiType* attributeClass);

// A typed value: a type description and the data, or the empty value (no type).
// Objects are held as TObject* (not owned), interfaces as IInterface*.
class TValue {
public:
  TValue() = default;
  TValue(const TRttiType* type, std::any data) : FType(type), FData(std::move(data)) {}

  static TValue Empty() { return TValue(); }
  // The zero value of a type ("0", 0.0, "", nil, an all-zero record).
  static TValue Zero(const TRttiType* type);
  // A value of the C++ type T; its description must be registered.
  template <typename T>
  static TValue From(const T& value);
  static TValue FromObject(TObject* object, const TRttiType* declaredClass = nullptr);
  static TValue FromOrdinal(const TRttiType* type, int64_t ordinal);
  static TValue FromFloat(const TRttiType* type, long double value);
  static TValue FromText(const TRttiType* type, std::string_view utf8);
  static TValue FromVariant(const Variant& v);

  const TRttiType* TypeInfo() const { return FType; }
  TTypeKind Kind() const;
  // No type, or a nil object or interface, as the original's IsEmpty.
  bool IsEmpty() const;
  bool IsObject() const { return Kind() == tkClass; }
  bool IsOrdinal() const;
  const std::any& Data() const { return FData; }

  template <typename T>
  T AsType() const;  // raises EInvalidCast when the value does not cast to T
  template <typename T>
  bool TryAsType(T& result) const;
  int64_t AsOrdinal() const;
  long double AsExtended() const;
  int64_t AsInt64() const { return AsOrdinal(); }
  bool AsBoolean() const;
  std::string AsString() const;  // the string kinds and characters
  TObject* AsObject() const;     // nil for the empty value
  IInterface* AsInterface() const;
  Variant AsVariant() const;

  // The platform's cast: the same type; the empty value to the zero value; integers between integer
  // types (within the target's range) and to floats; floats between float types; characters and strings
  // between the string kinds; an object to a class it inherits from or an interface it supports; an interface
  // to one it supports; anything to Variant and a variant to what its value converts to.
  bool TryCast(const TRttiType* target, TValue& result) const;
  TValue Cast(const TRttiType* target) const;  // EInvalidCast "Invalid class typecast"

  // The value's general text: identifiers, decimal numbers, "(empty)", "(ClassName @ ...)" for objects.
  std::string ToString() const;

  // Records: the address of the held record, for its fields. Objects: the object.
  void* GetReferenceToRawData();
  const void* GetReferenceToRawData() const;

  // Arrays.
  size_t GetArrayLength() const;
  TValue GetArrayElement(size_t index) const;
  void SetArrayLength(size_t length);
  void SetArrayElement(size_t index, const TValue& value);

private:
  const TRttiType* FType = nullptr;
  std::any FData;
};

}  // namespace platform::rtti
