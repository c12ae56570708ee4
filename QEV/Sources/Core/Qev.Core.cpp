/*
 * Static type look-ups: names and C++ type information go to the shared type registry, while a
 * class reference serves as its own description.
 */
#include "Qev.Core.h"

using platform::rtti::TRttiType;
using platform::rtti::TTypeRegistry;

const TRttiType* TqevType::FindType(std::string_view AQualifiedName) {
  return TTypeRegistry::Shared().FindType(AQualifiedName);
}

const TRttiType* TqevType::GetType(const std::type_info& ATypeInfo) {
  return TTypeRegistry::Shared().GetType(ATypeInfo);
}

const TRttiType* TqevType::GetType(platform::rtti::TClass AClassType) {
  return AClassType && AClassType->Kind() == platform::rtti::tkClass ? AClassType : nullptr;
}
