/*
 * Turns a variant into a nullable of one of the supported value types through runtime type
 * information, and tells nullable record names apart. A null or empty variant gives an empty
 * nullable. Any other variant is cast to the type described for the value field, written through
 * that field, and then marked as holding a value.
 */
#include "qev.core.nullable.h"

#include "platform.rtti.registry.h"
#include "platform.rtti.variant.h"
#include "platform.text.casing.h"
#include "qev.core.rtti.h"

bool IsNullableTypeName(std::string_view typeName) {
  // Only the start is compared, and without regard to case, so "nullable<System.Integer>" and
  // "NULLABLEX" both match.
  return platform::text::UpperCase(typeName).starts_with("NULLABLE");
}

template <typename T>
Nullable<T> NullableFromVariant(const platform::rtti::Variant& AValue) {
  using platform::rtti::TValue;
  Nullable<T> result;
  // This returns before registration, so a null variant never reaches the type registry.
  if (platform::rtti::VarIsNullOrEmpty(AValue)) return result;
  RegisterQevCoreRttiTypes();
  // The value field is described in the platform's own type, which the field setter turns into T.
  const TNullableLayout layout = GetNullableLayout(platform::rtti::TypeOf<Nullable<T>>());
  // A variant that does not cast raises here, so nothing is returned.
  layout.ValueField->SetValue(&result, TValue::FromVariant(AValue).Cast(layout.ValueType));
  // The marker is set only after the field was written, so a failed cast never leaves a nullable
  // that claims a value.
  result.FHashValue = Nullable<T>::HasValueMarker;
  return result;
}

// There is one instantiation per value type. A Nullable<T> for any other T has no converter to
// link against.
template Nullable<Integer> NullableFromVariant<Integer>(const platform::rtti::Variant&);
template Nullable<ShortInt> NullableFromVariant<ShortInt>(const platform::rtti::Variant&);
template Nullable<SmallInt> NullableFromVariant<SmallInt>(const platform::rtti::Variant&);
template Nullable<Word> NullableFromVariant<Word>(const platform::rtti::Variant&);
template Nullable<Currency> NullableFromVariant<Currency>(const platform::rtti::Variant&);
template Nullable<Extended> NullableFromVariant<Extended>(const platform::rtti::Variant&);
template Nullable<Single> NullableFromVariant<Single>(const platform::rtti::Variant&);
template Nullable<Double> NullableFromVariant<Double>(const platform::rtti::Variant&);
template Nullable<std::string> NullableFromVariant<std::string>(const platform::rtti::Variant&);
template Nullable<TDate> NullableFromVariant<TDate>(const platform::rtti::Variant&);
template Nullable<TDateTime> NullableFromVariant<TDateTime>(const platform::rtti::Variant&);
template Nullable<TTime> NullableFromVariant<TTime>(const platform::rtti::Variant&);
template Nullable<Int64> NullableFromVariant<Int64>(const platform::rtti::Variant&);
template Nullable<Boolean> NullableFromVariant<Boolean>(const platform::rtti::Variant&);
template Nullable<Cardinal> NullableFromVariant<Cardinal>(const platform::rtti::Variant&);
template Nullable<UInt64> NullableFromVariant<UInt64>(const platform::rtti::Variant&);
template Nullable<Byte> NullableFromVariant<Byte>(const platform::rtti::Variant&);
template Nullable<AnsiString> NullableFromVariant<AnsiString>(const platform::rtti::Variant&);
template Nullable<WideString> NullableFromVariant<WideString>(const platform::rtti::Variant&);
template Nullable<TColor> NullableFromVariant<TColor>(const platform::rtti::Variant&);
template Nullable<TGUID> NullableFromVariant<TGUID>(const platform::rtti::Variant&);
