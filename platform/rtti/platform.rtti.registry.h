#pragma once

// The shared type-information context and the builders that describe C++ types in it.
//
// Registration is explicit: each module has a registration function called from start-up (and from
// test set-up) that describes its types once, for example
//
//   RegisterClass<TSample, TObject>("noi.sample", "TSample")
//       .Constructor()
//       .Field("FName", &TSample::FName, mvPrivate, {Attr<ElementAttribute>("Name")})
//       .Field("FOwner", &TSample::FOwner, mvPrivate)
//       .Property("Name", &TSample::GetName, &TSample::SetName, mvPublished);
//
// Members are listed in declaration order. A member's type is looked up when first used, so a class
// may refer to classes registered after it. Registering a name or C++ type twice raises
// EInvalidOpException: guard a module's registration function with std::call_once.

#include <array>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform.rtl.exceptions.h"
#include "platform.rtti.types.h"

namespace platform::rtti {

class TTypeRegistry {
public:
  static TTypeRegistry& Shared();

  // Takes the description; raises EInvalidOpException for a qualified name or C++ type known already.
  TRttiType& Add(std::unique_ptr<TRttiType> type);
  // Another C++ type that stands for a registered type (the pointer type of a class).
  void AddAlias(std::type_index cppType, const TRttiType* type);

  // The exact "unit.Name" look-up.
  const TRttiType* FindQualified(std::string_view qualifiedName) const;
  // The exact qualified name; else the first type, in registration order, whose short name equals
  // the text without regard to case; nullptr when none.
  const TRttiType* FindType(std::string_view name) const;
  const TRttiType* FindInterface(const TGUID& guid) const;
  const TRttiType* GetType(std::type_index cppType) const;  // nullptr when unregistered
  std::vector<const TRttiType*> GetTypes() const;           // in registration order

private:
  TTypeRegistry() = default;
  mutable std::shared_mutex FLock;
  std::vector<std::unique_ptr<TRttiType>> FTypes;
  std::unordered_map<std::string, const TRttiType*> FByQualifiedName;
  std::unordered_map<std::type_index, const TRttiType*> FByCppType;
  // FindType's answer for a short name: by the upper-cased name the first type registered with it,
  // and the same answer under each exact spelling seen, which saves upper-casing the common case.
  std::unordered_map<std::string, const TRttiType*> FByUpperName;
  std::unordered_map<std::string, const TRttiType*> FByShortName;
};

// Describes the System types (integers, floats, strings, Boolean, Variant, TDateTime, TColor, TGUID,
// TObject, the list helper record, the collection classes). Safe to call more than once.
void RegisterSystemTypes();

// The description of the C++ type T; EInvalidOpException "Type ... is not registered" when missing.
template <typename T>
const TRttiType* TypeOf();
template <typename T>
const TRttiType* TryTypeOf() {
  return TTypeRegistry::Shared().GetType(typeid(T));
}

// ---- how C++ values are held in a TValue --------------------------------------------------------

template <typename T>
struct TSet {
  uint64_t Bits = 0;
  TSet() = default;
  TSet(std::initializer_list<T> members) {
    for (T m : members) Include(m);
  }
  void Include(T m) { Bits |= uint64_t{1} << static_cast<int>(m); }
  void Exclude(T m) { Bits &= ~(uint64_t{1} << static_cast<int>(m)); }
  bool Contains(T m) const { return (Bits >> static_cast<int>(m)) & 1u; }
  bool operator==(const TSet&) const = default;
};

namespace detail {

template <typename T>
struct IsObjectPointer : std::false_type {};
template <typename U>
struct IsObjectPointer<U*> : std::is_base_of<TObject, U> {};
template <typename T>
struct IsInterfacePointer : std::false_type {};
template <typename U>
struct IsInterfacePointer<U*>
    : std::bool_constant<std::is_base_of_v<IInterface, U> && !std::is_base_of_v<TObject, U>> {};
template <typename T>
struct IsSet : std::false_type {};
template <typename E>
struct IsSet<TSet<E>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename E>
struct IsVector<std::vector<E>> : std::true_type {};
template <typename T>
struct IsStdArray : std::false_type {};
template <typename E, size_t N>
struct IsStdArray<std::array<E, N>> : std::true_type {};
template <typename T>
struct IsDateTimeValue : std::false_type {};
template <typename Tag>
struct IsDateTimeValue<platform::types::TDateTimeValue<Tag>> : std::true_type {};

// The type stored in the std::any of a TValue for a C++ type T.
template <typename T>
using Stored = std::conditional_t<IsObjectPointer<T>::value, TObject*,
                                  std::conditional_t<IsInterfacePointer<T>::value, IInterface*, T>>;

template <typename T>
constexpr bool IsOrdinalType = (std::is_integral_v<T> || std::is_enum_v<T> || std::is_same_v<T, TColor> ||
                                IsSet<T>::value);
template <typename T>
constexpr bool IsFloatType =
    std::is_floating_point_v<T> || std::is_same_v<T, platform::types::Currency> || IsDateTimeValue<T>::value;
template <typename T>
constexpr bool IsTextType =
    std::is_same_v<T, std::string> || std::is_same_v<T, AnsiString> || std::is_same_v<T, WideString>;

std::string AnsiToText(const AnsiString& s);
AnsiString TextToAnsi(std::string_view utf8);
std::string WideToText(const WideString& s);
WideString TextToWide(std::string_view utf8);
[[noreturn]] void RaiseNotRegistered(const std::type_info& type);
[[noreturn]] void RaiseInvalidCast(const TValue& value, const std::type_info& target);

template <typename T>
int64_t OrdinalOf(const T& v) {
  if constexpr (std::is_same_v<T, TColor>)
    return v.Value;
  else if constexpr (IsSet<T>::value)
    return static_cast<int64_t>(v.Bits);
  else if constexpr (std::is_enum_v<T>)
    return static_cast<int64_t>(v);
  else
    return static_cast<int64_t>(v);
}
template <typename T>
T OrdinalTo(int64_t o) {
  if constexpr (std::is_same_v<T, TColor>)
    return TColor{static_cast<int32_t>(o)};
  else if constexpr (IsSet<T>::value) {
    T s;
    s.Bits = static_cast<uint64_t>(o);
    return s;
  } else if constexpr (std::is_same_v<T, bool>)
    return o != 0;
  else
    return static_cast<T>(o);
}

template <typename T>
T FloatTo(long double f) {
  if constexpr (std::is_same_v<T, platform::types::Currency>) {
    return platform::types::Currency::FromDouble(static_cast<double>(f));
  } else if constexpr (IsDateTimeValue<T>::value) {
    return T(static_cast<double>(f));
  } else {
    return static_cast<T>(f);
  }
}

template <typename T>
auto TextTo(std::string_view s) {
  if constexpr (std::is_same_v<T, AnsiString>)
    return TextToAnsi(s);
  else if constexpr (std::is_same_v<T, WideString>)
    return TextToWide(s);
  else
    return std::string(s);
}

template <typename T>
TTypeOps MakeOps() {
  using S = Stored<T>;
  TTypeOps ops;
  ops.Zero = []() -> std::any { return S{}; };
  ops.Address = [](std::any& a) -> void* { return std::any_cast<S>(&a); };
  ops.ConstAddress = [](const std::any& a) -> const void* { return std::any_cast<S>(&a); };
  if constexpr (IsOrdinalType<T>) {
    ops.ToOrdinal = [](const std::any& a) { return OrdinalOf(std::any_cast<const T&>(a)); };
    ops.FromOrdinal = [](int64_t o) -> std::any { return OrdinalTo<T>(o); };
    ops.AssignOrdinal = [](void* p, int64_t o) { *static_cast<T*>(p) = OrdinalTo<T>(o); };
  } else if constexpr (IsFloatType<T>) {
    ops.ToFloat = [](const std::any& a) -> long double {
      const T& v = std::any_cast<const T&>(a);
      if constexpr (std::is_same_v<T, platform::types::Currency>) {
        return static_cast<long double>(v.Raw()) / platform::types::Currency::Scale;
      } else if constexpr (IsDateTimeValue<T>::value) {
        return v.Value;
      } else {
        return v;
      }
    };
    ops.FromFloat = [](long double f) -> std::any { return FloatTo<T>(f); };
    ops.AssignFloat = [](void* p, long double f) { *static_cast<T*>(p) = FloatTo<T>(f); };
  } else if constexpr (IsTextType<T>) {
    ops.ToText = [](const std::any& a) -> std::string {
      const T& v = std::any_cast<const T&>(a);
      if constexpr (std::is_same_v<T, AnsiString>)
        return AnsiToText(v);
      else if constexpr (std::is_same_v<T, WideString>)
        return WideToText(v);
      else
        return v;
    };
    ops.FromText = [](std::string_view s) -> std::any { return TextTo<T>(s); };
    ops.AssignText = [](void* p, std::string_view s) {
      if constexpr (std::is_same_v<T, std::string>)
        static_cast<std::string*>(p)->assign(s);  // keeps the field's buffer
      else
        *static_cast<T*>(p) = TextTo<T>(s);
    };
  } else if constexpr (IsVector<T>::value || IsStdArray<T>::value) {
    using E = typename T::value_type;
    ops.Length = [](const std::any& a) { return std::any_cast<const T&>(a).size(); };
    if constexpr (IsVector<T>::value) {
      ops.SetLength = [](std::any& a, size_t n) { std::any_cast<T&>(a).resize(n); };
    }
    ops.GetElement = [](const std::any& a, size_t i) {
      return TValue::From<E>(std::any_cast<const T&>(a).at(i));
    };
    ops.SetElement = [](std::any& a, size_t i, const TValue& v) {
      std::any_cast<T&>(a).at(i) = v.AsType<E>();
    };
  } else if constexpr (IsInterfacePointer<T>::value) {
    using I = std::remove_pointer_t<T>;
    ops.Supports = [](IInterface* p) { return dynamic_cast<I*>(p) != nullptr; };
  }
  return ops;
}

}  // namespace detail

template <typename T>
const TRttiType* TypeOf() {
  // A registered type stays registered, so its description is looked up once.
  static std::atomic<const TRttiType*> cached{nullptr};
  if (const TRttiType* t = cached.load(std::memory_order_acquire)) return t;
  const TRttiType* t = TTypeRegistry::Shared().GetType(typeid(T));
  if (!t) detail::RaiseNotRegistered(typeid(T));
  cached.store(t, std::memory_order_release);
  return t;
}

template <typename T>
TValue TValue::From(const T& value) {
  if constexpr (detail::IsObjectPointer<T>::value) {
    return TValue(TypeOf<T>(), static_cast<TObject*>(value));
  } else if constexpr (detail::IsInterfacePointer<T>::value) {
    return TValue(TypeOf<T>(), static_cast<IInterface*>(value));
  } else {
    return TValue(TypeOf<T>(), std::any(value));
  }
}

template <typename T>
bool TValue::TryAsType(T& result) const {
  using S = detail::Stored<T>;
  if constexpr (detail::IsObjectPointer<T>::value) {
    if (IsEmpty() && (!FType || FType->Kind() == tkClass)) {
      result = nullptr;
      return true;
    }
    if (Kind() != tkClass && Kind() != tkInterface) return false;
    TObject* o = Kind() == tkClass ? AsObject() : dynamic_cast<TObject*>(AsInterface());
    result = dynamic_cast<T>(o);
    return result != nullptr;
  } else if constexpr (detail::IsInterfacePointer<T>::value) {
    if (IsEmpty()) {
      result = nullptr;
      return true;
    }
    IInterface* i = Kind() == tkInterface ? AsInterface() : dynamic_cast<IInterface*>(AsObject());
    result = dynamic_cast<T>(i);
    return result != nullptr;
  } else {
    if (const S* p = std::any_cast<S>(&FData)) {
      result = *p;
      return true;
    }
    TValue cast;
    if (!TryCast(TypeOf<T>(), cast)) return false;
    if (const S* p = std::any_cast<S>(&cast.FData)) {
      result = *p;
      return true;
    }
    return false;
  }
}

template <typename T>
T TValue::AsType() const {
  T result{};
  if (!TryAsType(result)) detail::RaiseInvalidCast(*this, typeid(T));
  return result;
}

// ---- builders -----------------------------------------------------------------------------------

// Makes an attribute for a type or member: Attr<ElementAttribute>("Name").
template <typename A, typename... Args>
std::shared_ptr<const TCustomAttribute> Attr(Args&&... args) {
  return std::make_shared<const A>(std::forward<Args>(args)...);
}

class TTypeBuilderAccess {
public:
  static TRttiType& NewType(std::string_view unit, std::string_view name, TTypeKind kind, std::type_index cpp,
                            TTypeOps ops);
  static void SetOrdinal(TRttiType& t, TOrdType ordType, int64_t min, int64_t max);
  static void SetFloat(TRttiType& t, TFloatType floatType) { t.FFloatType = floatType; }
  static void SetEnumNames(TRttiType& t, std::vector<std::string> names);
  static void SetElement(TRttiType& t, std::type_index element, size_t staticLength);
  static void SetBase(TRttiType& t, const TRttiType* base) { t.FBaseType = base; }
  static void SetGuid(TRttiType& t, const TGUID& guid) { t.FGuid = guid; }
  static void AddAttribute(TRttiType& t, std::shared_ptr<const TCustomAttribute> a) {
    t.FAttributes.push_back(std::move(a));
  }
  static void AddField(TRttiType& t, std::string name, TMemberVisibility v, TAttributes a,
                       std::type_index type, TMemberGetter g, TMemberSetter s, TMemberAddress address = {});
  static void AddProperty(TRttiType& t, std::string name, TMemberVisibility v, TAttributes a,
                          std::type_index type, TMemberGetter g, TMemberSetter s);
  static void AddMethod(TRttiType& t, std::string name, TMemberVisibility v, bool isConstructor,
                        int paramCount, TMethodInvoker invoker);
};

// Members of a class (IsClass) or record, in declaration order.
template <typename T, bool IsClass>
class TMemberBuilder {
public:
  explicit TMemberBuilder(TRttiType& type) : FType(type) {}
  const TRttiType& Type() const { return FType; }

  TMemberBuilder& Attribute(std::shared_ptr<const TCustomAttribute> attribute) {
    TTypeBuilderAccess::AddAttribute(FType, std::move(attribute));
    return *this;
  }

  // A data member.
  template <typename M>
  TMemberBuilder& Field(std::string name, M T::*member, TMemberVisibility visibility,
                        TAttributes attributes = {}) {
    TTypeBuilderAccess::AddField(
        FType, std::move(name), visibility, std::move(attributes), typeid(M),
        [member](const void* i) { return TValue::From<M>(Self(i)->*member); },
        [member](void* i, const TValue& v) { Self(i)->*member = v.AsType<M>(); },
        [member](void* i) -> void* { return &(Self(i)->*member); });
    return *this;
  }
  // A field computed by the class (a list's helper record): read and write through functions.
  template <typename M>
  TMemberBuilder& Field(std::string name, std::function<M(const T&)> get,
                        std::function<void(T&, const M&)> set, TMemberVisibility visibility,
                        TAttributes attributes = {}) {
    TTypeBuilderAccess::AddField(
        FType, std::move(name), visibility, std::move(attributes), typeid(M),
        [get](const void* i) { return TValue::From<M>(get(*Self(i))); },
        [set](void* i, const TValue& v) { set(*Self(i), v.AsType<M>()); });
    return *this;
  }

  // A property read by a getter and written by a setter (either may be nullptr).
  template <typename R, typename S>
  TMemberBuilder& Property(std::string name, R (T::*getter)() const, void (T::*setter)(S),
                           TMemberVisibility visibility, TAttributes attributes = {}) {
    using M = std::decay_t<R>;
    TMemberGetter g;
    TMemberSetter s;
    if (getter) g = [getter](const void* i) { return TValue::From<M>((Self(i)->*getter)()); };
    if (setter) s = [setter](void* i, const TValue& v) { (Self(i)->*setter)(v.AsType<std::decay_t<S>>()); };
    TTypeBuilderAccess::AddProperty(FType, std::move(name), visibility, std::move(attributes), typeid(M),
                                    std::move(g), std::move(s));
    return *this;
  }
  template <typename R>
  TMemberBuilder& ReadOnlyProperty(std::string name, R (T::*getter)() const, TMemberVisibility visibility,
                                   TAttributes attributes = {}) {
    using M = std::decay_t<R>;
    TTypeBuilderAccess::AddProperty(
        FType, std::move(name), visibility, std::move(attributes), typeid(M),
        [getter](const void* i) { return TValue::From<M>((Self(i)->*getter)()); }, nullptr);
    return *this;
  }
  // A property that reads and writes a data member directly.
  template <typename M>
  TMemberBuilder& Property(std::string name, M T::*member, TMemberVisibility visibility,
                           TAttributes attributes = {}) {
    TTypeBuilderAccess::AddProperty(
        FType, std::move(name), visibility, std::move(attributes), typeid(M),
        [member](const void* i) { return TValue::From<M>(Self(i)->*member); },
        [member](void* i, const TValue& v) { Self(i)->*member = v.AsType<M>(); });
    return *this;
  }

  // The constructor without parameters.
  TMemberBuilder& Constructor(TMemberVisibility visibility = mvPublic) requires IsClass {
    const TRttiType* type = &FType;
    TTypeBuilderAccess::AddMethod(
        FType, "Create", visibility, true, 0,
        [type](void*, std::span<const TValue>) { return TValue::FromObject(new T(), type); });
    return *this;
  }
  // A method with its parameter count; the invoker gets the instance and the arguments.
  TMemberBuilder& Method(std::string name, int paramCount,
                         std::function<TValue(T& self, std::span<const TValue> args)> invoke,
                         TMemberVisibility visibility = mvPublic) {
    TTypeBuilderAccess::AddMethod(
        FType, std::move(name), visibility, false, paramCount,
        [invoke](void* i, std::span<const TValue> args) { return invoke(*Self(i), args); });
    return *this;
  }

private:
  static T* Self(const void* instance) {
    if constexpr (IsClass) {
      return static_cast<T*>(static_cast<TObject*>(const_cast<void*>(instance)));
    } else {
      return static_cast<T*>(const_cast<void*>(instance));
    }
  }
  TRttiType& FType;
};

template <typename T>
using TClassBuilder = TMemberBuilder<T, true>;
template <typename T>
using TRecordBuilder = TMemberBuilder<T, false>;

// A class derived (directly) from TParent, which must be registered already.
template <typename T, typename TParent>
TClassBuilder<T> RegisterClass(std::string_view unit, std::string_view name) {
  static_assert(std::is_base_of_v<TParent, T> && std::is_base_of_v<TObject, T>);
  const TRttiType* parent = nullptr;
  if constexpr (!std::is_same_v<T, TObject>) parent = TypeOf<TParent>();
  TRttiType& t = TTypeBuilderAccess::NewType(unit, name, tkClass, typeid(T), detail::MakeOps<T*>());
  TTypeBuilderAccess::SetBase(t, parent);
  TTypeRegistry::Shared().AddAlias(typeid(T*), &t);
  return TClassBuilder<T>(t);
}

// A record (a struct copied by value).
template <typename T>
TRecordBuilder<T> RegisterRecord(std::string_view unit, std::string_view name) {
  return TRecordBuilder<T>(
      TTypeBuilderAccess::NewType(unit, name, tkRecord, typeid(T), detail::MakeOps<T>()));
}

// An enumeration whose ordinals run from 0 in the order of the names.
template <typename E>
const TRttiType& RegisterEnum(std::string_view unit, std::string_view name, std::vector<std::string> names) {
  TRttiType& t = TTypeBuilderAccess::NewType(unit, name, tkEnumeration, typeid(E), detail::MakeOps<E>());
  TTypeBuilderAccess::SetOrdinal(t, names.size() <= 256 ? otUByte : otUWord, 0,
                                 static_cast<int64_t>(names.size()) - 1);
  TTypeBuilderAccess::SetEnumNames(t, std::move(names));
  return t;
}

// A set of a registered enumeration.
template <typename E>
const TRttiType& RegisterSet(std::string_view unit, std::string_view name) {
  TRttiType& t = TTypeBuilderAccess::NewType(unit, name, tkSet, typeid(TSet<E>), detail::MakeOps<TSet<E>>());
  TTypeBuilderAccess::SetElement(t, typeid(E), 0);
  return t;
}

// A dynamic (std::vector) or static (std::array) array.
template <typename A>
const TRttiType& RegisterArray(std::string_view unit, std::string_view name) {
  constexpr bool isStatic = detail::IsStdArray<A>::value;
  TRttiType& t = TTypeBuilderAccess::NewType(unit, name, isStatic ? tkArray : tkDynArray, typeid(A),
                                             detail::MakeOps<A>());
  size_t length = 0;
  if constexpr (isStatic) length = std::tuple_size_v<A>;
  TTypeBuilderAccess::SetElement(t, typeid(typename A::value_type), length);
  return t;
}

// An interface with its identifier, derived from IInterface (or from a registered interface).
template <typename I>
const TRttiType& RegisterInterface(std::string_view unit, std::string_view name, const TGUID& guid,
                                   const TRttiType* parent = nullptr) {
  static_assert(std::is_base_of_v<IInterface, I>);
  TRttiType& t = TTypeBuilderAccess::NewType(unit, name, tkInterface, typeid(I*), detail::MakeOps<I*>());
  TTypeBuilderAccess::SetGuid(t, guid);
  TTypeBuilderAccess::SetBase(t, parent);
  return t;
}

// An integer, character, float or string type of a unit other than System (TColor-like types).
template <typename T>
const TRttiType& RegisterSimpleType(std::string_view unit, std::string_view name, TTypeKind kind) {
  return TTypeBuilderAccess::NewType(unit, name, kind, typeid(T), detail::MakeOps<T>());
}

}  // namespace platform::rtti
