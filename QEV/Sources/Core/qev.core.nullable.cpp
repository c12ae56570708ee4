#include "qev.core.nullable.h"

#include "platform.text.casing.h"

bool IsNullableTypeName(std::string_view typeName) {
  return platform::text::UpperCase(typeName).starts_with("NULLABLE");
}
