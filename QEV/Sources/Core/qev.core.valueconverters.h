#pragma once

// Typed converters, registered under exact types or whole kinds of types and looked up in a fixed
// order (type to type, type to kind, kind to type, kind to kind, then the class's ancestors).

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "Qev.Core.h"

class IValueConverter {
public:
  virtual ~IValueConverter() = default;
  virtual platform::rtti::TValue ConvertTo(const platform::rtti::TValue& value,
                                           const platform::rtti::TRttiType* targetType) = 0;
  virtual platform::rtti::TValue ConvertTo(const platform::rtti::TValue& value,
                                           const platform::rtti::TRttiType* targetType,
                                           const platform::rtti::TValue& parameter) = 0;
  virtual bool TryConvertTo(const platform::rtti::TValue& value, const platform::rtti::TRttiType* targetType,
                            platform::rtti::TValue& targetValue) = 0;
  virtual bool TryConvertTo(const platform::rtti::TValue& value, const platform::rtti::TRttiType* targetType,
                            const platform::rtti::TValue& parameter, platform::rtti::TValue& targetValue) = 0;
};
using IValueConverterPtr = std::shared_ptr<IValueConverter>;

// Base of the converters: every form goes through DoConvertTo; the Try forms turn any error into False.
class TValueConverter : public platform::rtti::TObject, public IValueConverter {
public:
  platform::rtti::TValue ConvertTo(const platform::rtti::TValue& value,
                                   const platform::rtti::TRttiType* targetType) override;
  platform::rtti::TValue ConvertTo(const platform::rtti::TValue& value,
                                   const platform::rtti::TRttiType* targetType,
                                   const platform::rtti::TValue& parameter) override;
  bool TryConvertTo(const platform::rtti::TValue& value, const platform::rtti::TRttiType* targetType,
                    platform::rtti::TValue& targetValue) override;
  bool TryConvertTo(const platform::rtti::TValue& value, const platform::rtti::TRttiType* targetType,
                    const platform::rtti::TValue& parameter, platform::rtti::TValue& targetValue) override;

  // The process-wide default converter (a static object, not reference-counted).
  static IValueConverterPtr Default();

protected:
  virtual platform::rtti::TValue DoConvertTo(const platform::rtti::TValue& value,
                                             const platform::rtti::TRttiType* targetType,
                                             const platform::rtti::TValue& parameter) = 0;
};

class TValueConverterFactory {
public:
  template <typename S, typename T>
  struct TTypeMapping {
    S SourceType;
    T TargetType;
    auto operator<=>(const TTypeMapping&) const = default;
  };
  using TType = const platform::rtti::TRttiType*;
  using TKind = platform::rtti::TTypeKind;
  using TKinds = platform::rtti::TTypeKinds;

  // Each makes one converter instance; a registration replaces an earlier entry of the same key.
  template <typename TConverter>
  static void RegisterConverter(TKinds sourceKinds, TType targetType) {
    RegisterKindsToType(sourceKinds, targetType, std::make_shared<TConverter>());
  }
  template <typename TConverter>
  static void RegisterConverter(TType sourceType, TKinds targetKinds) {
    RegisterTypeToKinds(sourceType, targetKinds, std::make_shared<TConverter>());
  }
  template <typename TConverter>
  static void RegisterConverter(TType sourceType, TType targetType) {
    RegisterTypeToType(sourceType, targetType, std::make_shared<TConverter>());
  }
  template <typename TConverter>
  static void RegisterConverter(TKinds sourceKinds, TKinds targetKinds) {
    RegisterKindsToKinds(sourceKinds, targetKinds, std::make_shared<TConverter>());
  }

  // The look-up order above; a kind-to-kind hit is cached under the pair of types. nullptr when none.
  static IValueConverterPtr GetConverter(TType sourceType, TType targetType);

  // Module initialisation: the registrations of the system's converters. The nullable types must be
  // registered before (they are looked up by name; the ones missing are left out).
  static void Initialize();
  static void Finalize();

private:
  static void RegisterKindsToType(TKinds sourceKinds, TType targetType, IValueConverterPtr converter);
  static void RegisterTypeToKinds(TType sourceType, TKinds targetKinds, IValueConverterPtr converter);
  static void RegisterTypeToType(TType sourceType, TType targetType, IValueConverterPtr converter);
  static void RegisterKindsToKinds(TKinds sourceKinds, TKinds targetKinds, IValueConverterPtr converter);
};

// The converters. Each converts the source types it is registered for; "Trying to convert %s to %s"
// (EConvertError) for a target it does not handle.
#define QEV_DECLARE_CONVERTER(Name)                                                       \
  class Name : public TValueConverter {                                                   \
  protected:                                                                              \
    platform::rtti::TValue DoConvertTo(const platform::rtti::TValue& value,               \
                                       const platform::rtti::TRttiType* targetType,       \
                                       const platform::rtti::TValue& parameter) override; \
  }

QEV_DECLARE_CONVERTER(TIntegerToStringConverter);
QEV_DECLARE_CONVERTER(TStringToIntegerConverter);
QEV_DECLARE_CONVERTER(TIntegerToBooleanConverter);
QEV_DECLARE_CONVERTER(TBooleanToIntegerConverter);
QEV_DECLARE_CONVERTER(TBooleanToStringConverter);
QEV_DECLARE_CONVERTER(TStringToBooleanConverter);
QEV_DECLARE_CONVERTER(TNullableToTypeConverter);
QEV_DECLARE_CONVERTER(TTypeToNullableConverter);
QEV_DECLARE_CONVERTER(TEnumToIntegerConverter);
QEV_DECLARE_CONVERTER(TIntegerToEnumConverter);
QEV_DECLARE_CONVERTER(TEnumToStringConverter);
QEV_DECLARE_CONVERTER(TStringToEnumConverter);
QEV_DECLARE_CONVERTER(TSetToStringConverter);
QEV_DECLARE_CONVERTER(TStringToSetConverter);
QEV_DECLARE_CONVERTER(TFloatToStringConverter);
QEV_DECLARE_CONVERTER(TFloatToIntegerConverter);
QEV_DECLARE_CONVERTER(TStringToFloatConverter);
QEV_DECLARE_CONVERTER(TColorToStringConverter);
QEV_DECLARE_CONVERTER(TStringToColorConverter);
QEV_DECLARE_CONVERTER(TCurrencyToStringConverter);
QEV_DECLARE_CONVERTER(TStringToCurrencyConverter);
QEV_DECLARE_CONVERTER(TStringToDateTimeConverter);
QEV_DECLARE_CONVERTER(TStringToGUIDConverter);
QEV_DECLARE_CONVERTER(TDateTimeToStringConverter);
QEV_DECLARE_CONVERTER(TDateToStringConverter);
QEV_DECLARE_CONVERTER(TStringToDateConverter);
QEV_DECLARE_CONVERTER(TTimeToStringConverter);
QEV_DECLARE_CONVERTER(TStringToTimeConverter);
QEV_DECLARE_CONVERTER(TObjectToStringConverter);
QEV_DECLARE_CONVERTER(TObjectToInterfaceConverter);
QEV_DECLARE_CONVERTER(TInterfaceToObjectConverter);
QEV_DECLARE_CONVERTER(TInterfaceToInterfaceConverter);
QEV_DECLARE_CONVERTER(TObjectToClassConverter);
QEV_DECLARE_CONVERTER(TStringToWStringConverter);
QEV_DECLARE_CONVERTER(TWStringToStringConverter);
QEV_DECLARE_CONVERTER(TGUIDToStringConverter);

#undef QEV_DECLARE_CONVERTER
