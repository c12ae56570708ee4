#pragma once

#include "platform.rtl.exceptions.h"

// Root of the framework's own exception classes.
TLY_DECLARE_EXCEPTION(EQEVException, platform::rtl::Exception);
TLY_DECLARE_EXCEPTION(EQEVArgumentNullException, EQEVException);
TLY_DECLARE_EXCEPTION(EQEVInvalidEnumArgumentException, EQEVException);
TLY_DECLARE_EXCEPTION(EQEVInvalidCastException, EQEVException);

#include <string_view>
#include <typeinfo>

#include "platform.rtti.registry.h"

// Type look-up over the shared type-information context.
class TqevType {
public:
  // The exact "unit.Name"; else the first known type whose name equals the text without regard to
  // case; nullptr when none.
  static const platform::rtti::TRttiType* FindType(std::string_view AQualifiedName);
  // The description of a C++ type (nullptr when it was never registered).
  static const platform::rtti::TRttiType* GetType(const std::type_info& ATypeInfo);
  // The description of a class: the class reference is its description.
  static const platform::rtti::TRttiType* GetType(platform::rtti::TClass AClassType);
};
