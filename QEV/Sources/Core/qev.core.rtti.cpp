/*
 * Converts TValue instances between runtime types, and reads and writes object properties by
 * dotted path. TryConvertValue tries these steps in order: empty input, identical type, the kind
 * pairs in ConvertByKinds, unwrapping a nullable source, wrapping into a nullable target, unknown
 * kind, a TValue boxed in a TValue, and finally the default TValueConverter. Nullable records are
 * recognized by kind and name, and are read through their first two declared fields, the value and
 * then the marker. TqevRTTI walks dotted paths through properties, collections and string lists
 * before it acts on the last segment. RegisterQevCoreRttiTypes registers these types once per
 * process.
 */
#include "qev.core.rtti.h"

#include <cmath>
#include <mutex>

#include "platform.text.casing.h"
#include "platform.text.format.h"
#include "platform.types.datetimeformat.h"
#include "qev.core.guard.h"
#include "qev.core.list.h"
#include "qev.core.nullable.h"
#include "qev.core.valueconverters.h"

using platform::rtti::TObject;
using platform::rtti::TRttiProperty;
using platform::rtti::TRttiType;
using platform::rtti::TryTypeOf;
using platform::rtti::TTypeKind;
using platform::rtti::TTypeKinds;
using platform::rtti::TValue;
using platform::rtti::TypeOf;
using platform::types::TDate;
using platform::types::TDateTime;
using platform::types::TTime;
namespace rtti = platform::rtti;

namespace {

// A null type prints as <unknown>, so the error messages never dereference it.
std::string TypeName(const TRttiType* type) {
  return type ? type->Name() : "<unknown>";
}

// True only for a non-null type that is the identical descriptor of T; a T that TryTypeOf cannot
// find gives false.
template <typename T>
bool Is(const TRttiType* type) {
  return type && type == TryTypeOf<T>();
}

// Step 4: the common pairs of kinds.
bool ConvertByKinds(const TValue& v, const TRttiType* t, TValue& r) {
  using namespace platform::rtti;
  const TTypeKind sk = v.Kind(), tk = t->Kind();
  // The char kinds count as ordinal sources, but below tkWChar is not accepted as a target.
  constexpr TTypeKinds ordinals{tkInteger, tkChar, tkEnumeration, tkWChar, tkInt64};
  if (ordinals.Contains(sk)) {
    if (TTypeKinds{tkInteger, tkChar, tkEnumeration, tkInt64}.Contains(tk)) {
      int64_t o = v.AsOrdinal();
      // Fails when the target reports that it cannot hold o coming from this source type, instead
      // of storing a value out of range.
      if (!t->CanHold(v.TypeInfo(), o)) return false;
      r = TValue::FromOrdinal(t, o);
      return true;
    }
    if (tk == tkFloat) {
      r = MakeFloatValue(t, v.AsExtended());
      return true;
    }
  }
  // Integers convert to both string kinds, while enumerations and Int64 convert only to tkUString;
  // the text comes from the value's own ToString.
  if ((sk == tkInteger && (tk == tkString || tk == tkUString)) ||
      ((sk == tkEnumeration || sk == tkInt64) && tk == tkUString)) {
    r = TValue::FromText(t, v.ToString());
    return true;
  }
  if (sk == tkFloat && (tk == tkInteger || tk == tkInt64)) {
    long double f = v.AsExtended();
    // Only whole numbers below 9.2e18 in magnitude pass, which keeps the cast to int64_t in range:
    // 3.0 becomes 3, and 3.5 fails.
    if (f != std::trunc(f) || std::fabs(f) >= 9.2e18L) return false;
    r = TValue::FromOrdinal(t, static_cast<int64_t>(f));
    return true;
  }
  if (sk == tkFloat && tk == tkUString) {
    const TRttiType* s = v.TypeInfo();
    double f = static_cast<double>(v.AsExtended());
    std::string text;
    // Date, date-time and time floats get date formatting; any other float uses FloatToStr.
    if (Is<TDate>(s))
      text = platform::types::DateToStr(f);
    else if (Is<TDateTime>(s))
      text = platform::types::DateTimeToStr(f);
    else if (Is<TTime>(s))
      text = platform::types::TimeToStr(f);
    else
      text = platform::text::FloatToStr(f);
    r = TValue::FromText(t, text);
    return true;
  }
  if (sk == tkUString) {
    const std::string text = v.AsString();
    if (tk == tkInteger || tk == tkInt64) {
      int64_t n = 0;
      // Text that does not parse as an integer fails rather than yielding 0.
      if (!TryStrToInt64(text, n)) return false;
      r = TValue::FromOrdinal(t, n);
      return true;
    }
    if (tk == tkEnumeration) {
      int64_t o = t->GetEnumValue(text);
      // A negative result means the text is not one of the enumeration's identifiers.
      if (o < 0) return false;
      r = TValue::FromOrdinal(t, o);
      return true;
    }
    if (tk == tkFloat) {
      // The date types share tkFloat, so the exact type chooses the parser, and a failed parse
      // fails the conversion.
      if (Is<TDateTime>(t)) {
        TDateTime d;
        if (!platform::types::TryStrToDateTime(text, d)) return false;
        r = TValue(t, d);
      } else if (Is<TDate>(t)) {
        TDate d;
        if (!platform::types::TryStrToDate(text, d)) return false;
        r = TValue(t, d);
      } else if (Is<TTime>(t)) {
        TTime d;
        if (!platform::types::TryStrToTime(text, d)) return false;
        r = TValue(t, d);
      } else {
        long double f = 0;
        if (!TryStrToFloat(text, f)) return false;
        r = MakeFloatValue(t, f);
      }
      return true;
    }
  }
  if (sk == tkClass && tk == tkEnumeration) {
    // An object converts only to bool, giving true for non-null and false for null; any other
    // enumeration target fails.
    if (!Is<bool>(t)) return false;
    r = TValue(t, v.AsObject() != nullptr);
    return true;
  }
  if (sk == tkClass && tk == tkClass) return v.TryCast(t, r);
  if (sk == tkInterface && tk == tkClass) {
    // An interface reaches a class only through the object behind it; dynamic_cast gives null when
    // no TObject implements the interface.
    return TValue::FromObject(dynamic_cast<TObject*>(v.AsInterface())).TryCast(t, r);
  }
  if (sk == tkInterface && tk == tkInterface) {
    rtti::IInterface* intf = v.AsInterface();
    // A null interface, or a target type without a Supports check, fails.
    if (!intf || !t->Ops().Supports || !t->Ops().Supports(intf)) return false;
    r = TValue(t, intf);
    return true;
  }
  return false;
}

// Throws unless the value's type is a nullable record, which guards the layout access its callers
// do next.
void RequireNullable(const TValue& value) {
  if (!IsNullableType(value.TypeInfo())) throw EQEVRttiException(std::string(SNoNullableValue));
}

}  // namespace

bool TryConvertValue(const TValue& value, const TRttiType* targetType, TValue& result) {
  using namespace platform::rtti;
  try {
    // An empty value becomes the target type's zero, e.g. 0 for an integer target.
    if (value.IsEmpty() && targetType) {
      result = TValue::Zero(targetType);
      return true;
    }
    // With no target type, the result is an empty TValue and still counts as success.
    if (value.IsEmpty() || !targetType) {
      result = TValue();
      return true;
    }
    // The same type is returned unchanged, skipping every conversion.
    if (value.TypeInfo() == targetType) {
      result = value;
      return true;
    }
    if (ConvertByKinds(value, targetType, result)) return true;
    // A nullable source is unwrapped and its inner value tried with TryCast only, not with the
    // full conversion.
    if (IsNullableType(value.TypeInfo())) {
      if (GetNullableValue(value).TryCast(targetType, result)) return true;
    }
    // For a nullable target, the value is converted to the inner type recursively and then stored
    // in a zeroed record, where SetNullableValue also sets the marker.
    if (IsNullableType(targetType)) {
      TValue inner;
      if (TryConvertValue(value, GetNullableValueType(targetType), inner)) {
        result = TValue::Zero(targetType);
        SetNullableValue(result, inner);
        return true;
      }
    }
    // A tkUnknown value becomes zero for the simple kinds; for any other target kind it falls
    // through to the default converter.
    if (value.Kind() == tkUnknown) {
      if (TTypeKinds{tkInteger, tkChar, tkEnumeration, tkWChar, tkInt64, tkFloat, tkUString}.Contains(
              targetType->Kind())) {
        result = TValue::Zero(targetType);
        return true;
      }
    } else if (Is<TValue>(value.TypeInfo())) {
      // A TValue that holds a TValue is unwrapped and converted again.
      return TryConvertValue(value.AsType<TValue>(), targetType, result);
    }
    return TValueConverter::Default()->TryConvertTo(value, targetType, result);
  } catch (const std::exception&) {
    return false;
  }
}

TValue ConvertValue(const TValue& value, const TRttiType* targetType) {
  TValue result;
  // Failure raises EConvertError naming both types.
  if (!TryConvertValue(value, targetType, result)) RaiseConvertError(value.TypeInfo(), targetType);
  return result;
}

void RaiseConvertError(const TRttiType* sourceType, const TRttiType* targetType) {
  throw platform::rtl::EConvertError(
      platform::text::Format(SCannotBeConverted, {TypeName(sourceType), TypeName(targetType)}));
}

std::string ValueToStr(const TValue& value) {
  std::string text;
  if (!TryValueToStr(value, text)) RaiseConvertError(value.TypeInfo(), TypeOf<std::string>());
  return text;
}

bool TryValueToStr(const TValue& value, std::string& text) {
  TValue result;
  // Success counts only when the result really is a tkUString value.
  if (!TryConvertValue(value, TypeOf<std::string>(), result) || result.Kind() != rtti::tkUString)
    return false;
  text = result.AsString();
  return true;
}

TValue CastValue(const TValue& value, const TRttiType* targetType) {
  TValue result;
  // Interface targets are tried first: an interface value is checked as it is, and an object is
  // checked through dynamic_cast.
  if (targetType && targetType->Kind() == rtti::tkInterface && !value.IsEmpty()) {
    rtti::IInterface* intf = value.Kind() == rtti::tkInterface ? value.AsInterface()
                             : value.Kind() == rtti::tkClass
                                 ? dynamic_cast<rtti::IInterface*>(value.AsObject())
                                 : nullptr;
    if (intf && targetType->Ops().Supports(intf)) return TValue(targetType, intf);
  }
  // Otherwise TryCast decides, and failure throws EQEVInvalidCastException naming both types.
  if (value.TryCast(targetType, result)) return result;
  throw EQEVInvalidCastException(
      platform::text::Format(SInvalidCast, {TypeName(value.TypeInfo()), TypeName(targetType)}));
}

TValue MakeFloatValue(const TRttiType* targetType, long double value) {
  // Comp holds whole numbers, so the value is rounded in the current rounding mode: under the
  // default mode 2.5 becomes 2. Currency goes through double.
  switch (targetType->FloatType()) {
    case rtti::ftComp:
      return TValue::FromFloat(targetType, std::nearbyint(value));
    case rtti::ftCurr:
      return TValue(targetType, platform::types::Currency::FromDouble(static_cast<double>(value)));
    default:
      return TValue::FromFloat(targetType, value);
  }
}

TValue StringToValue(std::string_view text) {
  // The literal text (empty) stands for an empty value; any other text stays a string.
  if (text == "(empty)") return TValue();
  return TValue::From(std::string(text));
}

bool IsBooleanValue(const TValue& value) {
  return Is<bool>(value.TypeInfo());
}
bool IsDateValue(const TValue& value) {
  return Is<TDate>(value.TypeInfo());
}
bool IsDateTimeValue(const TValue& value) {
  return Is<TDateTime>(value.TypeInfo());
}
bool IsTimeValue(const TValue& value) {
  return Is<TTime>(value.TypeInfo());
}

std::vector<const rtti::TCustomAttribute*> GetCustomAttributes(const rtti::TRttiMember* member,
                                                               rtti::TClass attributeClass) {
  // A null member or type yields an empty list rather than an error.
  return member ? rtti::GetAttributesOfClass(member->GetAttributes(), attributeClass)
                : std::vector<const rtti::TCustomAttribute*>{};
}

std::vector<const rtti::TCustomAttribute*> GetCustomAttributes(const TRttiType* type,
                                                               rtti::TClass attributeClass) {
  return type ? rtti::GetAttributesOfClass(type->GetAttributes(), attributeClass)
              : std::vector<const rtti::TCustomAttribute*>{};
}

const rtti::TRttiMethod* FindDefaultConstructor(const TRttiType* type) {
  if (!type) return nullptr;
  for (const rtti::TRttiMethod* m : type->GetMethods()) {
    // The first parameterless constructor in GetMethods order wins.
    if (m->IsConstructor() && ConstructorParamCount(m) == 0) return m;
  }
  return nullptr;
}

int ConstructorParamCount(const rtti::TRttiMethod* method) {
  return method ? method->ParamCount() : 0;
}

// ---- nullable bridges ---------------------------------------------------------------------------

bool IsNullableType(const TRttiType* type) {
  // Recognized by kind and name only: a record whose upper-cased name starts with NULLABLE, such
  // as a record named NullableInteger.
  return type && type->Kind() == rtti::tkRecord &&
         platform::text::UpperCase(type->Name()).starts_with("NULLABLE");
}

TNullableLayout GetNullableLayout(const TRttiType* type) {
  TNullableLayout layout;
  // A type that is not nullable, or that has fewer than two fields, gets the layout as
  // default-constructed.
  if (!IsNullableType(type) || type->GetDeclaredFields().size() < 2) return layout;
  // Field order is the contract: field 0 is the value and field 1 is the marker, matching the
  // order in which RegisterNullable declares FValue and FHashValue.
  layout.ValueField = type->GetDeclaredFields()[0].get();
  layout.MarkerField = type->GetDeclaredFields()[1].get();
  layout.ValueType = layout.ValueField->FieldType();
  return layout;
}

const TRttiType* GetNullableValueType(const TRttiType* type) {
  return GetNullableLayout(type).ValueType;
}

void AssignNullable(const TNullableLayout& layout, void* record, const TValue& value) {
  // The value is cast first, so a failed cast throws before the marker changes; the marker becomes
  // True, or empty for an empty value.
  layout.ValueField->SetValue(record, CastValue(value, layout.ValueType));
  layout.MarkerField->SetValue(record, TValue::From(std::string(value.IsEmpty() ? "" : "True")));
}

TValue GetNullableValue(const TValue& value) {
  RequireNullable(value);
  TNullableLayout layout = GetNullableLayout(value.TypeInfo());
  const void* record = value.GetReferenceToRawData();
  // An empty marker means null: the stored value is ignored and an empty TValue is returned.
  if (layout.MarkerField->GetValue(record).AsString().empty()) return TValue();
  return layout.ValueField->GetValue(record);
}

bool TryGetNullableValue(const TValue& value, TValue& result) {
  // Turns the not-nullable error, and any other std::exception, into false.
  try {
    result = GetNullableValue(value);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void SetNullableValue(TValue& nullable, const TValue& value) {
  RequireNullable(nullable);
  AssignNullable(GetNullableLayout(nullable.TypeInfo()), nullable.GetReferenceToRawData(), value);
}

void SetNullableFromText(TValue& nullable, std::string_view text) {
  RequireNullable(nullable);
  TNullableLayout layout = GetNullableLayout(nullable.TypeInfo());
  TValue value = StringToValue(text);
  // The text (empty) clears only the marker and leaves the old value field in place.
  if (value.IsEmpty()) {
    layout.MarkerField->SetValue(nullable.GetReferenceToRawData(), TValue::From(std::string()));
    return;
  }
  // Other text goes through ConvertValue, which throws on failure before anything is stored.
  AssignNullable(layout, nullable.GetReferenceToRawData(), ConvertValue(value, layout.ValueType));
}

// ---- TqevRTTI -----------------------------------------------------------------------------------

namespace {

// A null type or an unknown name throws EQEVRttiException naming both.
const TRttiProperty* RequireProperty(const TRttiType* classType, std::string_view name) {
  const TRttiProperty* p = classType ? classType->GetProperty(name) : nullptr;
  if (!p) {
    throw EQEVRttiException(platform::text::Format(SPropertyNotFound, {name, TypeName(classType)}));
  }
  return p;
}

std::vector<std::string> SplitPath(std::string_view path) {
  return TqevArray::FromSeparatedString(path, ".");
}

}  // namespace

// Walks every path segment but the last and returns the object that owns the last one, leaving
// only that name in APropertyName. In a collection, a segment is an item index, or add, which
// appends an item. The add segment on a string list appends an empty line, clears the name and
// returns null, so callers stop there.
TObject* TqevRTTI::ExtractPersistentAndPropertyName(TObject* APersistent, std::string& APropertyName) {
  std::vector<std::string> parts = SplitPath(APropertyName);
  TObject* current = APersistent;
  const TRttiType* currentClass = APersistent ? APersistent->ClassType() : nullptr;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (auto* collection = dynamic_cast<rtti::TCollection*>(current)) {
      if (platform::text::SameText(part, "add")) {
        current = collection->Add();
      } else {
        current = collection->GetItem(rtti::StrToInt(part));
      }
      // An item's class comes from the item itself, not from a declared property type.
      currentClass = current->ClassType();
      continue;
    }
    if (auto* strings = dynamic_cast<rtti::TStrings*>(current);
        strings && platform::text::SameText(part, "add")) {
      strings->Add("");
      APropertyName.clear();
      return nullptr;
    }
    const TRttiProperty* p = RequireProperty(currentClass, part);
    current = p->GetValue(current).AsObject();
    currentClass = p->PropertyType();
    // A nil object in the middle of the path throws EInvalidOpException naming the segment.
    if (!current) {
      throw platform::rtl::EInvalidOpException(platform::text::Format("The property %s is nil", {part}));
    }
  }
  APropertyName = parts.back();
  // Checks the last name now, so a missing property throws before any caller acts.
  RequireProperty(current ? current->ClassType() : currentClass, APropertyName);
  return current;
}

TValue TqevRTTI::GetPropertyValue(TObject* APersistent, std::string_view APropertyName) {
  std::string name(APropertyName);
  TObject* owner = ExtractPersistentAndPropertyName(APersistent, name);
  // A null owner means the path ended in a string list's add, which has already done its work.
  if (!owner) return TValue();
  return RequireProperty(owner->ClassType(), name)->GetValue(owner);
}

void TqevRTTI::SetPropertyValue(TObject* APersistent, std::string_view APropertyName, const TValue& AValue) {
  std::string name(APropertyName);
  TObject* owner = ExtractPersistentAndPropertyName(APersistent, name);
  if (!owner) return;
  RequireProperty(owner->ClassType(), name)->SetValue(owner, AValue);
}

void TqevRTTI::SetPropertyValue(TObject* APersistent, std::string_view APropertyName,
                                const std::string& AValue) {
  std::string name(APropertyName);
  TObject* owner = ExtractPersistentAndPropertyName(APersistent, name);
  if (!owner) return;
  // String input goes through the kind-based parsing below rather than through the TValue setter.
  SetPropertyValue(owner, RequireProperty(owner->ClassType(), name), AValue);
}

void TqevRTTI::SetPropertyValue(TObject* APersistent, const TRttiProperty* AProperty,
                                const std::string& AValue) {
  using namespace platform::rtti;
  const TRttiType* t = AProperty->PropertyType();
  // A readable property is read first and the result is dropped, so its getter runs before the
  // setter.
  if (AProperty->IsReadable()) (void)AProperty->GetValue(APersistent);
  TValue value;
  switch (t->Kind()) {
    case tkInteger:
    case tkInt64:
      // Integers are parsed with StrToInt64, with no range check against the property type.
      value = TValue::FromOrdinal(t, StrToInt64(AValue));
      break;
    case tkChar:
    case tkString:
    case tkWChar:
    case tkLString:
    case tkWString:
    case tkUString:
      // String kinds take the text as it is, except (empty), which becomes an empty value.
      value = StringToValue(AValue);
      break;
    case tkEnumeration: {
      int64_t o = t->GetEnumValue(AValue);
      // An unknown identifier is an error here, as in the converters.
      if (o < 0)
        throw platform::rtl::EConvertError(
            platform::text::Format("'%s' is not a valid %s value", {AValue, t->Name()}));
      value = TValue::FromOrdinal(t, o);
      break;
    }
    case tkFloat:
      if (Is<TDate>(t)) {
        TDate d;
        // Date text that fails to parse stores the no-date value instead of throwing.
        value = TValue(t, platform::types::TryStrToDate(AValue, d) ? d : TDate(platform::types::NoDateValue));
      } else if (Is<TTime>(t)) {
        TTime d;
        value = TValue(t, platform::types::TryStrToTime(AValue, d) ? d : TTime(platform::types::NoDateValue));
      } else if (Is<TDateTime>(t)) {
        TDateTime d;
        value = TValue(t, platform::types::TryStrToDateTime(AValue, d) ? d : platform::types::NoDate);
      } else {
        value = MakeFloatValue(t, StrToFloat(AValue));
      }
      break;
    case tkSet: {
      // Set text is handed to the string-to-set converter.
      TStringToSetConverter converter;
      value = converter.ConvertTo(TValue::From(AValue), t);
      break;
    }
    default:
      // Every kind not listed above is rejected.
      throw EQEVRttiException(std::string(SNotSupportedType));
  }
  AProperty->SetValue(APersistent, value);
}

bool TqevRTTI::IsPropertyExists(TObject* APersistent, std::string_view APropertyName) {
  // The path walk without exceptions: each intermediate segment must be a readable property that
  // holds an object, and collections and add get no special treatment.
  std::vector<std::string> parts = SplitPath(APropertyName);
  TObject* current = APersistent;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (!current) return false;
    const TRttiProperty* p = current->ClassType() ? current->ClassType()->GetProperty(parts[i]) : nullptr;
    if (!p || !p->IsReadable()) return false;
    TValue v = p->GetValue(current);
    if (v.Kind() != rtti::tkClass) return false;
    current = v.AsObject();
  }
  // Only the presence of the last name is checked, not whether it can be read or written.
  return current && current->ClassType() && current->ClassType()->GetProperty(parts.back()) != nullptr;
}

TValue TqevRTTI::GetFieldValue(TObject* APersistent, std::string_view AFieldName) {
  const rtti::TRttiField* f =
      APersistent && APersistent->ClassType() ? APersistent->ClassType()->GetField(AFieldName) : nullptr;
  // A missing field or object yields a TValue that holds a null object, not an empty TValue.
  if (!f) return TValue::FromObject(nullptr);
  return f->GetValue(APersistent);
}

void TqevRTTI::SetFieldValue(TObject* APersistent, std::string_view AFieldName, const TValue& AValue) {
  const rtti::TRttiField* f =
      APersistent && APersistent->ClassType() ? APersistent->ClassType()->GetField(AFieldName) : nullptr;
  // An unknown field is ignored.
  if (f) f->SetValue(APersistent, AValue);
}

void TqevRTTI::SetMethodProperty(TObject* APersistent, std::string_view AMethodName, const TValue& AMethod) {
  // A method is assigned like any other property, so the dotted path rules apply.
  SetPropertyValue(APersistent, AMethodName, AMethod);
}

std::vector<const TRttiProperty*> TqevRTTI::GetProperties(const TObject* AObject) {
  if (!AObject || !AObject->ClassType()) return {};
  return AObject->ClassType()->GetProperties();
}

const TRttiType* TqevRTTI::GetType(const std::type_info& ATypeInfo) {
  return TqevType::GetType(ATypeInfo);
}
const TRttiType* TqevRTTI::GetType(rtti::TClass AClass) {
  return TqevType::GetType(AClass);
}

bool TqevRTTI::FindType(std::string_view AName, const TRttiType*& AType) {
  AType = TqevType::FindType(AName);
  return AType != nullptr;
}

bool TqevRTTI::FindType(const rtti::TGUID& AGuid, const TRttiType*& AType) {
  AType = rtti::TTypeRegistry::Shared().FindInterface(AGuid);
  return AType != nullptr;
}

// Removes every occurrence of System., matched case-insensitively anywhere in the string:
// System.Classes.TList becomes Classes.TList, and xsystem.y becomes xy.
std::string TqevRTTI::StripUnitName(std::string_view s) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    if (i + 7 <= s.size() && platform::text::SameText(s.substr(i, 7), "System.")) {
      i += 7;
    } else {
      out += s[i++];
    }
  }
  return out;
}

TValue TqevRTTI::ValueFromVariant(const rtti::Variant& AValue) {
  // SQL timestamp variants become date-time values through AsDateTime; all other variants use the
  // platform conversion.
  if (AValue.VarType() == rtti::varSQLTimeStamp) return TValue::From(AValue.AsDateTime());
  return TValue::FromVariant(AValue);
}

namespace {

// The nullable's value types that are types of their own in the nullable unit are described by the
// platform's equal types; the value field converts between the two.
template <typename T>
struct TPlatformValue {
  using Type = T;
  // The identity mapping, used when the value type is already the platform's type.
  static const T& To(const T& v) { return v; }
  static const T& From(const T& v) { return v; }
};
template <>
struct TPlatformValue<::TColor> {
  using Type = rtti::TColor;
  // TColor is carried as its integer value.
  static rtti::TColor To(::TColor v) { return rtti::TColor{static_cast<int32_t>(v)}; }
  static ::TColor From(rtti::TColor v) { return static_cast<::TColor>(v.Value); }
};
template <>
struct TPlatformValue<::AnsiString> {
  using Type = rtti::AnsiString;
  // AnsiString is carried as its bytes.
  static rtti::AnsiString To(const ::AnsiString& v) { return rtti::AnsiString{v.Value}; }
  static ::AnsiString From(const rtti::AnsiString& v) { return ::AnsiString{v.Bytes}; }
};

// Declares FValue before FHashValue, which is the value-then-marker order that GetNullableLayout
// reads.
template <typename N>
void RegisterNullable() {
  using T = typename N::ValueType;
  using P = typename TPlatformValue<T>::Type;
  auto record = rtti::RegisterRecord<N>("qev.core.nullable", std::string(N::TypeName));
  // A type with a platform twin gets a getter and setter that convert on every access; other types
  // register the field directly.
  if constexpr (std::is_same_v<P, T>) {
    record.Field("FValue", &N::FValue, rtti::mvPrivate);
  } else {
    record.template Field<P>(
        "FValue", [](const N& n) { return TPlatformValue<T>::To(n.FValue); },
        [](N& n, const P& v) { n.FValue = TPlatformValue<T>::From(v); }, rtti::mvPrivate);
  }
  record.Field("FHashValue", &N::FHashValue, rtti::mvPrivate);
}

}  // namespace

void RegisterQevCoreRttiTypes() {
  static std::once_flag once;
  // call_once runs registration once even under concurrent callers, with the system types
  // registered before the classes and records that follow.
  std::call_once(once, [] {
    rtti::RegisterSystemTypes();
    rtti::RegisterClass<TqevRTTI, TObject>("qev.core.rtti", "TqevRTTI");
    // Registers each element type of the TNullableTypes tuple.
    std::apply([](auto... n) { (RegisterNullable<decltype(n)>(), ...); }, TNullableTypes{});
  });
}
