#pragma once

// General conversion between typed values, the nullable bridges and member access by name and by
// dotted path ("Style.BorderColor", "Items.add.Name", "Items.2.Name").

#include <string>
#include <string_view>
#include <vector>

#include "Qev.Core.h"
#include "platform.rtti.lists.h"

TLY_DECLARE_EXCEPTION(EQEVRttiException, EQEVException);

inline constexpr std::string_view SCannotBeConverted = "%s cannot be converted to %s";
inline constexpr std::string_view SNoNullableValue = "Value does not contain a nullable value.";
inline constexpr std::string_view SPropertyNotFound = "Property \"%s\" not found in %s class!";
inline constexpr std::string_view SNotSupportedType = "Not supported type";
inline constexpr std::string_view SCouldNotConvertValue = "Could not convert value: %s to %s.";

// The nine steps: empty values, the same type, the table of kinds, the nullable bridges, unknown
// sources, nested values and finally the default converter. Never raises for a failed conversion.
bool TryConvertValue(const platform::rtti::TValue& value, const platform::rtti::TRttiType* targetType,
                     platform::rtti::TValue& result);
// EConvertError "%s cannot be converted to %s" when TryConvertValue fails.
platform::rtti::TValue ConvertValue(const platform::rtti::TValue& value,
                                    const platform::rtti::TRttiType* targetType);
[[noreturn]] void RaiseConvertError(const platform::rtti::TRttiType* sourceType,
                                    const platform::rtti::TRttiType* targetType);
template <typename T>
T ConvertValueTo(const platform::rtti::TValue& value) {
  return ConvertValue(value, platform::rtti::TypeOf<T>()).template AsType<T>();
}
std::string ValueToStr(const platform::rtti::TValue& value);
bool TryValueToStr(const platform::rtti::TValue& value, std::string& text);
// The value as a supported interface, else the platform's cast; EQEVInvalidCastException
// "Invalid cast: %s to %s." when neither works.
platform::rtti::TValue CastValue(const platform::rtti::TValue& value,
                                 const platform::rtti::TRttiType* targetType);
// Single, double, extended take the number; comp rounds it; currency rounds to four decimals (to even).
platform::rtti::TValue MakeFloatValue(const platform::rtti::TRttiType* targetType, long double value);
// The empty value for the exact text "(empty)", else a string value.
platform::rtti::TValue StringToValue(std::string_view text);
bool IsBooleanValue(const platform::rtti::TValue& value);
bool IsDateValue(const platform::rtti::TValue& value);
bool IsDateTimeValue(const platform::rtti::TValue& value);
bool IsTimeValue(const platform::rtti::TValue& value);

// The attributes of the member or type that are of the class or derived from it, in declaration order.
std::vector<const platform::rtti::TCustomAttribute*> GetCustomAttributes(
    const platform::rtti::TRttiMember* member, platform::rtti::TClass attributeClass);
std::vector<const platform::rtti::TCustomAttribute*> GetCustomAttributes(
    const platform::rtti::TRttiType* type, platform::rtti::TClass attributeClass);
// The first constructor without parameters, own methods first; nullptr when none.
const platform::rtti::TRttiMethod* FindDefaultConstructor(const platform::rtti::TRttiType* type);
int ConstructorParamCount(const platform::rtti::TRttiMethod* method);

// ---- nullable bridges: a record type whose upper-cased name begins with "NULLABLE"; its first field
// is the value, its second the marker ("True" while it has a value). ---------------------------

bool IsNullableType(const platform::rtti::TRttiType* type);
const platform::rtti::TRttiType* GetNullableValueType(
    const platform::rtti::TRttiType* type);  // nullptr if none
struct TNullableLayout {
  const platform::rtti::TRttiType* ValueType = nullptr;
  const platform::rtti::TRttiField* ValueField = nullptr;
  const platform::rtti::TRttiField* MarkerField = nullptr;
};
TNullableLayout GetNullableLayout(const platform::rtti::TRttiType* type);
// The record's value := CastValue (value, value type); marked when the value is not empty, else cleared.
void AssignNullable(const TNullableLayout& layout, void* record, const platform::rtti::TValue& value);

// EQEVRttiException "Value does not contain a nullable value." unless the value is a nullable; the
// held value, or the empty value when it has none.
platform::rtti::TValue GetNullableValue(const platform::rtti::TValue& value);
bool TryGetNullableValue(const platform::rtti::TValue& value, platform::rtti::TValue& result);
void SetNullableValue(platform::rtti::TValue& nullable, const platform::rtti::TValue& value);
// "(empty)" clears the nullable; any other text is converted to the value type and held.
void SetNullableFromText(platform::rtti::TValue& nullable, std::string_view text);

class TqevRTTI : public platform::rtti::TObject {
public:
  // Resolves a dotted path: returns the object that owns the last part and leaves that part in
  // APropertyName. "add" on a string list appends an empty line and returns nullptr (nothing more
  // is read or written).
  static platform::rtti::TObject* ExtractPersistentAndPropertyName(platform::rtti::TObject* APersistent,
                                                                   std::string& APropertyName);
  static platform::rtti::TValue GetPropertyValue(platform::rtti::TObject* APersistent,
                                                 std::string_view APropertyName);
  static void SetPropertyValue(platform::rtti::TObject* APersistent, std::string_view APropertyName,
                               const platform::rtti::TValue& AValue);
  static void SetPropertyValue(platform::rtti::TObject* APersistent, std::string_view APropertyName,
                               const std::string& AValue);
  static void SetPropertyValue(platform::rtti::TObject* APersistent,
                               const platform::rtti::TRttiProperty* AProperty, const std::string& AValue);
  static bool IsPropertyExists(platform::rtti::TObject* APersistent, std::string_view APropertyName);
  // The field's value, or a nil object value when the class has no such field.
  static platform::rtti::TValue GetFieldValue(platform::rtti::TObject* APersistent,
                                              std::string_view AFieldName);
  // Nothing when the field does not exist.
  static void SetFieldValue(platform::rtti::TObject* APersistent, std::string_view AFieldName,
                            const platform::rtti::TValue& AValue);
  // Assigns an event value to the event property at the path.
  static void SetMethodProperty(platform::rtti::TObject* APersistent, std::string_view AMethodName,
                                const platform::rtti::TValue& AMethod);
  static std::vector<const platform::rtti::TRttiProperty*> GetProperties(
      const platform::rtti::TObject* AObject);
  static const platform::rtti::TRttiType* GetType(const std::type_info& ATypeInfo);
  static const platform::rtti::TRttiType* GetType(platform::rtti::TClass AClass);
  static bool FindType(std::string_view AName, const platform::rtti::TRttiType*& AType);
  static bool FindType(const platform::rtti::TGUID& AGuid, const platform::rtti::TRttiType*& AType);
  // Every "System." removed, without regard to case.
  static std::string StripUnitName(std::string_view s);
  static platform::rtti::TValue ValueFromVariant(const platform::rtti::Variant& AValue);
};

// Registers the System types, TqevRTTI and the 21 nullable types ("Nullable<System.Integer>", ...).
// Start-up calls it before TValueConverterFactory::Initialize, whose registrations name the nullables.
void RegisterQevCoreRttiTypes();
