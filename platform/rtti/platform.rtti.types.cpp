/*
 * Implements the reflection model. Each TRttiType describes one registered C++ type by name, kind,
 * ordinal range, enumeration names, base type and a TTypeOps table of conversion callbacks, and
 * owns fields, properties and methods that read, write or call through stored closures. TValue
 * pairs a type pointer with data held in an std::any, and its As, From and array operations go
 * through that type's TTypeOps entries, raising EInvalidCast when one is absent. TObject finds its
 * description in the shared TTypeRegistry by dynamic typeid, and member types are resolved there
 * on first use. TryCast is the central conversion between kinds, with Cast as its raising form.
 */
#include "platform.rtti.types.h"

#include <cstdio>

#include "platform.rtl.exceptions.h"
#include "platform.rtti.registry.h"
#include "platform.text.casing.h"
#include "platform.text.codepage.h"
#include "platform.text.format.h"
#include "platform.text.unicode.h"

namespace platform::rtti {

using platform::rtl::EInvalidCast;
using platform::rtl::EInvalidOpException;

namespace {

// Indexed by TTypeKind value, so the order of these names must follow the enumeration's order.
constexpr const char* kKindNames[TypeKindCount] = {
    "tkUnknown", "tkInteger",  "tkChar",    "tkEnumeration", "tkFloat",   "tkString",
    "tkSet",     "tkClass",    "tkMethod",  "tkWChar",       "tkLString", "tkWString",
    "tkVariant", "tkArray",    "tkRecord",  "tkInterface",   "tkInt64",   "tkDynArray",
    "tkUString", "tkClassRef", "tkPointer", "tkProcedure",   "tkMRecord"};

// Common failure for every conversion in this file that has no matching operation or kind.
[[noreturn]] void RaiseCast() {
  throw EInvalidCast("Invalid class typecast");
}

bool IsIntegerKind(TTypeKind k) {
  return k == tkInteger || k == tkInt64;
}
bool IsCharKind(TTypeKind k) {
  return k == tkChar || k == tkWChar;
}

// A tkChar code is one byte read through the ANSI code page; a wide character keeps only its low
// 16 bits and is encoded as one code point, e.g. 0x20AC gives the three UTF-8 bytes of the euro
// sign.
std::string CharText(const TValue& v) {
  int64_t code = v.AsOrdinal();
  if (v.Kind() == tkChar) return platform::text::AnsiToUtf8(std::string(1, static_cast<char>(code)));
  std::string out;
  platform::text::AppendUtf8(out, static_cast<char32_t>(code & 0xFFFF));
  return out;
}

// The members of one sort (fields, properties or methods) of a type and its ancestors, own first.
template <typename M>
using TDeclaredMembers = std::span<const std::unique_ptr<M>> (TRttiType::*)() const;

// Walks the type and then each BaseType in turn, so own members come first and an ancestor's
// member with the same name is still listed.
template <typename M>
std::vector<const M*> CollectMembers(const TRttiType* type, TDeclaredMembers<M> declared) {
  std::vector<const M*> out;
  for (const TRttiType* t = type; t; t = t->BaseType()) {
    for (const auto& m : (t->*declared)()) out.push_back(m.get());
  }
  return out;
}

// Returns the first case-insensitive match on the same walk, so a descendant's member hides an
// ancestor's one of that name; nullptr when none matches.
template <typename M>
const M* FindMember(const TRttiType* type, TDeclaredMembers<M> declared, std::string_view name) {
  for (const TRttiType* t = type; t; t = t->BaseType()) {
    for (const auto& m : (t->*declared)()) {
      if (platform::text::SameText(m->Name(), name)) return m.get();
    }
  }
  return nullptr;
}

}  // namespace

std::string TypeKindName(TTypeKind kind) {
  // A kind outside the table reads as "tkUnknown" instead of indexing past the array.
  return kind < TypeKindCount ? kKindNames[kind] : "tkUnknown";
}

std::vector<TTypeKind> TTypeKinds::ToVector() const {
  // Tests every kind in ascending order, so the vector comes out sorted by kind value.
  std::vector<TTypeKind> out;
  for (int k = 0; k < TypeKindCount; ++k) {
    if (Contains(static_cast<TTypeKind>(k))) out.push_back(static_cast<TTypeKind>(k));
  }
  return out;
}

// ---- TObject ------------------------------------------------------------------------------------

const TRttiType* TObject::ClassType() const {
  // typeid on the object gives its most derived type, so a subclass registered on its own reports
  // its own description; the caller must cope with nullptr for an unregistered class.
  return TTypeRegistry::Shared().GetType(typeid(*this));
}

std::string TObject::ClassName() const {
  const TRttiType* t = ClassType();
  // An unregistered class still reports "TObject" rather than an empty name.
  return t ? t->Name() : "TObject";
}

bool TObject::InheritsFrom(const TRttiType* classType) const {
  const TRttiType* t = ClassType();
  // An unregistered class inherits from nothing.
  return t && t->InheritsFrom(classType);
}

std::vector<const TCustomAttribute*> GetAttributesOfClass(const TAttributes& attributes,
                                                          const TRttiType* attributeClass) {
  // Null attribute entries are skipped; matches keep their declared order and include subclasses
  // of attributeClass.
  std::vector<const TCustomAttribute*> out;
  for (const auto& a : attributes) {
    if (a && a->InheritsFrom(attributeClass)) out.push_back(a.get());
  }
  return out;
}

// ---- members ------------------------------------------------------------------------------------

const TRttiType* TLazyType::Get(std::string_view memberName) const {
  // The type is looked up on first use rather than when the member is built, so it only needs to
  // be registered by then. The acquire load pairs with the release store below; two threads racing
  // here may both look it up and store the registry's answer.
  const TRttiType* t = FType.load(std::memory_order_acquire);
  if (t) return t;
  t = TTypeRegistry::Shared().GetType(FCppType);
  if (!t) {
    throw EInvalidOpException(
        platform::text::Format("The type of %s (%s) is not registered", {memberName, FCppType.name()}));
  }
  FType.store(t, std::memory_order_release);
  return t;
}

TRttiField::TRttiField(std::string name, TMemberVisibility visibility, TAttributes attributes,
                       const TRttiType* parent, TLazyType* type, TMemberGetter getter, TMemberSetter setter,
                       TMemberAddress address, std::type_index storageType)
    : TRttiMember(std::move(name), visibility, std::move(attributes), parent),
      FType(type),
      FGetter(std::move(getter)),
      FSetter(std::move(setter)),
      FAddress(std::move(address)),
      FStorageType(storageType) {}

TValue TRttiField::GetValue(const void* instance) const {
  return FGetter(instance);
}
void TRttiField::SetValue(void* instance, const TValue& value) const {
  FSetter(instance, value);
}

TRttiProperty::TRttiProperty(std::string name, TMemberVisibility visibility, TAttributes attributes,
                             const TRttiType* parent, TLazyType* type, TMemberGetter getter,
                             TMemberSetter setter)
    : TRttiMember(std::move(name), visibility, std::move(attributes), parent),
      FType(type),
      FGetter(std::move(getter)),
      FSetter(std::move(setter)) {}

TValue TRttiProperty::GetValue(const void* instance) const {
  // A property without a getter is write-only and one without a setter read-only; both raise
  // EInvalidOpException instead of calling an empty closure.
  if (!FGetter) throw EInvalidOpException("Property " + Name() + " is write-only");
  return FGetter(instance);
}

void TRttiProperty::SetValue(void* instance, const TValue& value) const {
  if (!FSetter) throw EInvalidOpException("Property " + Name() + " is read-only");
  FSetter(instance, value);
}

TRttiMethod::TRttiMethod(std::string name, TMemberVisibility visibility, TAttributes attributes,
                         const TRttiType* parent, bool isConstructor, int paramCount, TMethodInvoker invoker)
    : TRttiMember(std::move(name), visibility, std::move(attributes), parent),
      FIsConstructor(isConstructor),
      FParamCount(paramCount),
      FInvoker(std::move(invoker)) {}

TValue TRttiMethod::Invoke(void* instance, std::span<const TValue> args) const {
  // Only the count is checked here; the argument values are passed through unchanged to the stored
  // invoker.
  if (static_cast<int>(args.size()) != FParamCount) {
    throw EInvalidOpException(platform::text::Format("Parameter count mismatch calling %s", {Name()}));
  }
  return FInvoker(instance, args);
}

// ---- TRttiType ----------------------------------------------------------------------------------

TRttiType::TRttiType(std::string unitName, std::string name, TTypeKind kind, std::type_index cppType,
                     TTypeOps ops)
    : FUnitName(std::move(unitName)),
      FName(std::move(name)),
      FQualifiedName(FUnitName.empty() ? FName : FUnitName + "." + FName),
      FKind(kind),
      FCppType(cppType),
      FOps(ops) {}

bool TRttiType::IsOrdinal() const {
  // Sets, floats and strings are not ordinal even when TTypeOps can turn them into an int64.
  return FKind == tkInteger || FKind == tkChar || FKind == tkEnumeration || FKind == tkWChar ||
         FKind == tkInt64;
}

bool TRttiType::InRange(int64_t ordinal) const {
  // An unsigned 64-bit type keeps its value's bit pattern in the int64 ordinal, so the signed
  // FMinValue/FMaxValue bounds cannot judge it and every ordinal is accepted.
  if (FOrdType == otUQWord) return true;
  return ordinal >= FMinValue && ordinal <= FMaxValue;
}

bool TRttiType::CanHold(const TRttiType* source, int64_t ordinal) const {
  // Judges the ordinal by both signs: an int64 -1 cannot go into an unsigned 64-bit target, while
  // an unsigned 64-bit source whose ordinal is negative (2^63 or more) fits another unsigned
  // 64-bit type but no signed one.
  const bool sourceUnsigned64 = source && source->FOrdType == otUQWord;
  if (FOrdType == otUQWord) return sourceUnsigned64 || ordinal >= 0;
  if (sourceUnsigned64 && ordinal < 0) return false;
  return InRange(ordinal);
}

std::string TRttiType::GetEnumName(int64_t ordinal) const {
  // Names are stored from FMinValue upward; with FMinValue 1 and names {a, b}, ordinal 2 gives "b"
  // and 0 or 3 give "".
  int64_t i = ordinal - FMinValue;
  if (i < 0 || i >= static_cast<int64_t>(FEnumNames.size())) return "";
  return FEnumNames[static_cast<size_t>(i)];
}

int64_t TRttiType::GetEnumValue(std::string_view name) const {
  for (size_t i = 0; i < FEnumNames.size(); ++i) {
    // First case-insensitive match wins; -1 when no name matches.
    if (platform::text::SameText(FEnumNames[i], name)) return FMinValue + static_cast<int64_t>(i);
  }
  return -1;
}

bool TRttiType::InheritsFrom(const TRttiType* ancestor) const {
  // A type inherits from itself; a null ancestor never matches, so the result is then false.
  for (const TRttiType* t = this; t; t = t->FBaseType) {
    if (t == ancestor) return true;
  }
  return false;
}

std::vector<const TRttiField*> TRttiType::GetFields() const {
  return CollectMembers(this, &TRttiType::GetDeclaredFields);
}

std::vector<const TRttiProperty*> TRttiType::GetProperties() const {
  return CollectMembers(this, &TRttiType::GetDeclaredProperties);
}

std::vector<const TRttiMethod*> TRttiType::GetMethods() const {
  return CollectMembers(this, &TRttiType::GetDeclaredMethods);
}

const TRttiField* TRttiType::GetField(std::string_view name) const {
  return FindMember(this, &TRttiType::GetDeclaredFields, name);
}

const TRttiProperty* TRttiType::GetProperty(std::string_view name) const {
  return FindMember(this, &TRttiType::GetDeclaredProperties, name);
}

const TRttiMethod* TRttiType::GetMethod(std::string_view name) const {
  return FindMember(this, &TRttiType::GetDeclaredMethods, name);
}

// ---- TValue -------------------------------------------------------------------------------------

TValue TValue::Zero(const TRttiType* type) {
  // A null type gives the empty TValue.
  if (!type) return TValue();
  return TValue(type, type->Ops().Zero());
}

TValue TValue::FromObject(TObject* object, const TRttiType* declaredClass) {
  // An explicit declaredClass wins over the object's own class; with neither, even a null object
  // is typed as TObject.
  const TRttiType* type = declaredClass;
  if (!type && object) type = object->ClassType();
  if (!type) type = TypeOf<TObject>();
  return TValue(type, object);
}

TValue TValue::FromOrdinal(const TRttiType* type, int64_t ordinal) {
  // type must not be null; a type without the matching TTypeOps entry raises EInvalidCast, and
  // FromFloat and FromText below follow the same rule.
  if (!type->Ops().FromOrdinal) RaiseCast();
  return TValue(type, type->Ops().FromOrdinal(ordinal));
}

TValue TValue::FromFloat(const TRttiType* type, long double value) {
  if (!type->Ops().FromFloat) RaiseCast();
  return TValue(type, type->Ops().FromFloat(value));
}

TValue TValue::FromText(const TRttiType* type, std::string_view utf8) {
  if (!type->Ops().FromText) RaiseCast();
  return TValue(type, type->Ops().FromText(utf8));
}

TValue TValue::FromVariant(const Variant& v) {
  return std::visit(
      [&v](const auto& x) -> TValue {
        using T = std::decay_t<decltype(x)>;
        // Null and SQL timestamp variants stay wrapped as Variant; every other alternative becomes
        // a TValue of its own C++ type.
        if constexpr (std::is_same_v<T, std::monostate>) {
          return TValue();
        } else if constexpr (std::is_same_v<T, TVariantNull> || std::is_same_v<T, TSQLTimeStamp>) {
          return TValue(TypeOf<Variant>(), v);
        } else {
          return TValue::From<T>(x);
        }
      },
      v.Data());
}

TTypeKind TValue::Kind() const {
  return FType ? FType->Kind() : tkUnknown;
}

bool TValue::IsEmpty() const {
  // Only a missing type or a nil object or interface counts as empty; a zero number or empty
  // string does not.
  if (!FType) return true;
  if (FType->Kind() == tkClass) return AsObject() == nullptr;
  if (FType->Kind() == tkInterface) return AsInterface() == nullptr;
  return false;
}

bool TValue::IsOrdinal() const {
  return FType && FType->IsOrdinal();
}

int64_t TValue::AsOrdinal() const {
  if (!FType || !FType->Ops().ToOrdinal) RaiseCast();
  return FType->Ops().ToOrdinal(FData);
}

long double TValue::AsExtended() const {
  // A type's own ToFloat wins; integers without one fall back to their ordinal, an unsigned 64-bit
  // ordinal of -1 reading as 18446744073709551615.
  if (FType && FType->Ops().ToFloat) return FType->Ops().ToFloat(FData);
  if (FType && IsIntegerKind(FType->Kind())) {
    if (FType->OrdType() == otUQWord) return static_cast<long double>(static_cast<uint64_t>(AsOrdinal()));
    return static_cast<long double>(AsOrdinal());
  }
  RaiseCast();
}

bool TValue::AsBoolean() const {
  return AsType<bool>();
}

std::string TValue::AsString() const {
  // ToText wins; character kinds without it go through CharText.
  if (FType && FType->Ops().ToText) return FType->Ops().ToText(FData);
  if (FType && IsCharKind(FType->Kind())) return CharText(*this);
  RaiseCast();
}

TObject* TValue::AsObject() const {
  // An empty TValue gives nullptr; any other kind than tkClass raises.
  if (!FType) return nullptr;
  if (FType->Kind() != tkClass) RaiseCast();
  return std::any_cast<TObject*>(FData);
}

IInterface* TValue::AsInterface() const {
  if (!FType) return nullptr;
  if (FType->Kind() != tkInterface) RaiseCast();
  return std::any_cast<IInterface*>(FData);
}

Variant TValue::AsVariant() const {
  if (!FType) return Variant();
  const std::type_index t = FType->CppType();
  // bool-typed enumerations become Boolean variants and other enumerations int32; uint32 and
  // unsigned 64-bit integers keep their unsigned form; date and time types become TDateTime, float
  // stays float and other floats become double; all text and character kinds become strings.
  switch (FType->Kind()) {
    case tkVariant:
      return std::any_cast<const Variant&>(FData);
    case tkEnumeration:
      if (t == typeid(bool)) return Variant(std::any_cast<bool>(FData));
      return Variant(static_cast<int32_t>(AsOrdinal()));
    case tkInteger:
      if (t == typeid(uint32_t)) return Variant(static_cast<uint32_t>(AsOrdinal()));
      return Variant(static_cast<int32_t>(AsOrdinal()));
    case tkInt64:
      if (FType->OrdType() == otUQWord) return Variant(static_cast<uint64_t>(AsOrdinal()));
      return Variant(static_cast<int64_t>(AsOrdinal()));
    case tkFloat:
      if (t == typeid(platform::types::Currency))
        return Variant(std::any_cast<platform::types::Currency>(FData));
      if (FType->Ops().ToFloat &&
          (t == typeid(platform::types::TDateTime) || t == typeid(platform::types::TDate) ||
           t == typeid(platform::types::TTime))) {
        return Variant(platform::types::TDateTime(static_cast<double>(AsExtended())));
      }
      if (t == typeid(float)) return Variant(std::any_cast<float>(FData));
      return Variant(static_cast<double>(AsExtended()));
    case tkChar:
    case tkWChar:
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      return Variant(AsString());
    default:
      RaiseCast();
  }
}

bool TValue::TryCast(const TRttiType* target, TValue& result) const {
  if (!target) return false;
  // An empty source casts to the target's zero value.
  if (!FType) {
    result = Zero(target);
    return true;
  }
  if (FType == target) {
    result = *this;
    return true;
  }
  const TTypeKind sk = FType->Kind(), tk = target->Kind();
  // A platform exception from a conversion callback turns into false; other exception types pass
  // through.
  try {
    if (tk == tkVariant) {
      result = TValue(target, AsVariant());
      return true;
    }
    // A null variant fails; a SQL timestamp is first turned into a TDateTime value and cast from
    // there.
    if (sk == tkVariant) {
      const Variant& v = std::any_cast<const Variant&>(FData);
      if (v.IsNull()) return false;
      if (v.VarType() == varSQLTimeStamp) {
        return TValue::From(SQLTimeStampToDateTime(v.AsSQLTimeStamp())).TryCast(target, result);
      }
      TValue inner = FromVariant(v);
      // The unwrapped value would still be a variant, and retrying it would recurse on the same
      // variant.
      if (inner.Kind() == tkVariant) return false;
      if (inner.TryCast(target, result)) return true;
      // A variant converts as its own rules allow: text to numbers and back.
      if (IsIntegerKind(tk) || (tk == tkEnumeration && target->CppType() == typeid(bool))) {
        result = tk == tkEnumeration ? TValue(target, v.AsBoolean()) : FromOrdinal(target, v.AsInt64());
        return true;
      }
      if (tk == tkFloat) {
        result = target->CppType() == typeid(platform::types::Currency) ? TValue(target, v.AsCurrency())
                                                                        : FromFloat(target, v.AsDouble());
        return true;
      }
      if (StringKinds.Contains(tk)) {
        result = FromText(target, v.AsString());
        return true;
      }
      return false;
    }
    if (IsIntegerKind(sk) && IsIntegerKind(tk)) {
      // Only values the target can hold.
      const int64_t o = AsOrdinal();
      // Narrowing is refused rather than truncated: 300 cast to a type ranging 0..255 fails.
      if (!target->CanHold(FType, o)) return false;
      result = FromOrdinal(target, o);
      return true;
    }
    if (IsIntegerKind(sk) && tk == tkFloat) {
      result = FromFloat(target, AsExtended());
      return true;
    }
    if (sk == tkFloat && tk == tkFloat) {
      result = FromFloat(target, AsExtended());
      return true;
    }
    // Text and single characters convert to any string kind through UTF-8.
    if ((StringKinds.Contains(sk) || IsCharKind(sk)) && StringKinds.Contains(tk)) {
      result = FromText(target, AsString());
      return true;
    }
    // A character converts only to the same character kind, so tkChar to tkWChar fails.
    if (sk == tk && IsCharKind(sk)) {
      result = FromOrdinal(target, AsOrdinal());
      return true;
    }
    // Sets convert only when both share the same element type pointer, keeping the bit mask's
    // meaning.
    if (sk == tkSet && tk == tkSet && FType->SetElementType() == target->SetElementType()) {
      result = FromOrdinal(target, AsOrdinal());
      return true;
    }
    if (sk == tkClass || sk == tkInterface) {
      // Objects and interfaces are cross-cast through dynamic_cast, so either side may be null.
      TObject* object = sk == tkClass ? AsObject() : dynamic_cast<TObject*>(AsInterface());
      IInterface* intf = sk == tkInterface ? AsInterface() : dynamic_cast<IInterface*>(AsObject());
      if (tk == tkClass) {
        // An interface cast to a class needs an object behind it; a nil object passes any class
        // check.
        if (sk == tkInterface && !object) return false;
        if (object && !object->InheritsFrom(target)) return false;
        result = TValue(target, object);
        return true;
      }
      if (tk == tkInterface) {
        if (IsEmpty()) {
          result = TValue(target, static_cast<IInterface*>(nullptr));
          return true;
        }
        // The target's Supports operation decides whether the interface can be held as that
        // interface type.
        if (!intf || !target->Ops().Supports(intf)) return false;
        result = TValue(target, intf);
        return true;
      }
    }
  } catch (const platform::rtl::Exception&) {
    return false;
  }
  return false;
}

TValue TValue::Cast(const TRttiType* target) const {
  TValue result;
  if (!TryCast(target, result)) RaiseCast();
  return result;
}

std::string TValue::ToString() const {
  // Every text here is for display only and is not parsed back.
  if (!FType) return "(empty)";
  switch (FType->Kind()) {
    case tkInteger:
    case tkInt64:
      if (FType->OrdType() == otUQWord) return std::to_string(static_cast<uint64_t>(AsOrdinal()));
      return std::to_string(AsOrdinal());
    case tkEnumeration:
      return FType->GetEnumName(AsOrdinal());
    case tkChar:
    case tkWChar:
      return CharText(*this);
    case tkFloat:
      return platform::text::FloatToStr(static_cast<double>(AsExtended()));
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      return AsString();
    case tkSet: {
      std::string out = "[";
      const TRttiType* element = FType->SetElementType();
      // Bit i of the ordinal is element i; bits 0 and 2 set give "[a,c]" with element names {a, b,
      // c}, or "[0,2]" without an element type.
      uint64_t bits = static_cast<uint64_t>(AsOrdinal());
      for (int i = 0; i < 64; ++i) {
        if ((bits >> i) & 1u) {
          if (out.size() > 1) out += ',';
          out += element ? element->GetEnumName(i) : std::to_string(i);
        }
      }
      return out + "]";
    }
    case tkClass: {
      TObject* o = AsObject();
      if (!o) return "(empty)";
      char address[32];
      std::snprintf(address, sizeof address, "%p", static_cast<void*>(o));
      return "(" + o->ClassName() + " @ " + address + ")";
    }
    case tkVariant:
      return VarToStr(std::any_cast<const Variant&>(FData));
    case tkRecord:
      return "(record)";
    default:
      return "(" + FType->Name() + ")";
  }
}

void* TValue::GetReferenceToRawData() {
  if (!FType) return nullptr;
  // For a class the object pointer itself is returned, not the address of the pointer held in
  // FData; other kinds point into FData through TTypeOps.
  if (FType->Kind() == tkClass) return AsObject();
  return FType->Ops().Address(FData);
}

const void* TValue::GetReferenceToRawData() const {
  if (!FType) return nullptr;
  if (FType->Kind() == tkClass) return AsObject();
  return FType->Ops().ConstAddress(FData);
}

size_t TValue::GetArrayLength() const {
  // Array operations exist only for types whose TTypeOps supplies them; others raise EInvalidCast.
  if (!FType || !FType->Ops().Length) RaiseCast();
  return FType->Ops().Length(FData);
}

TValue TValue::GetArrayElement(size_t index) const {
  if (!FType || !FType->Ops().GetElement) RaiseCast();
  return FType->Ops().GetElement(FData, index);
}

void TValue::SetArrayLength(size_t length) {
  if (!FType || !FType->Ops().SetLength) RaiseCast();
  FType->Ops().SetLength(FData, length);
}

void TValue::SetArrayElement(size_t index, const TValue& value) {
  if (!FType || !FType->Ops().SetElement) RaiseCast();
  FType->Ops().SetElement(FData, index, value);
}

namespace detail {

std::string AnsiToText(const AnsiString& s) {
  // The ANSI, UTF-16 and UTF-8 conversions used by string TValues go through the platform text
  // helpers.
  return platform::text::AnsiToUtf8(s.Bytes);
}
AnsiString TextToAnsi(std::string_view utf8) {
  return AnsiString{platform::text::Utf8ToAnsi(utf8)};
}
std::string WideToText(const WideString& s) {
  return platform::text::Utf16ToUtf8(s);
}
WideString TextToWide(std::string_view utf8) {
  return platform::text::Utf8ToUtf16(utf8);
}

void RaiseNotRegistered(const std::type_info& type) {
  throw EInvalidOpException(platform::text::Format("Type %s is not registered", {type.name()}));
}

// The value and type are ignored; the raised error is always the same invalid typecast.
void RaiseInvalidCast(const TValue&, const std::type_info&) {
  RaiseCast();
}

}  // namespace detail

}  // namespace platform::rtti
