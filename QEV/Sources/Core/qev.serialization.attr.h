#pragma once

#include "platform.rtti.registry.h"

#include <string>

// Walk an object's fields or its properties.
enum TqevSerializationType { stField, stProperty };
using TqevMemberVisiblities = platform::rtti::TSet<platform::rtti::TMemberVisibility>;

// The member is neither written nor read.
class NonSerialized : public platform::rtti::TCustomAttribute {};

// The member's text is Base64 in the document; a byte array becomes one Base64 text.
class Base64Encoding : public platform::rtti::TCustomAttribute {};

// The object member refers to an object that something else owns: reading "null" or a back-reference
// replaces what it holds (which is not freed). Without it a member that holds an object keeps it.
class NotOwned : public platform::rtti::TCustomAttribute {};

// The member's name in the document.
class ElementAttribute : public platform::rtti::TCustomAttribute {
public:
  explicit ElementAttribute(std::string AElementName) : FElementName(std::move(AElementName)) {}
  const std::string& ElementName() const { return FElementName; }

private:
  std::string FElementName;
};

// Member mode for objects of the class, on writing.
class ClassSerializationTypeAttribute : public platform::rtti::TCustomAttribute {
public:
  explicit ClassSerializationTypeAttribute(TqevSerializationType ASerializationType)
      : FSerializationType(ASerializationType) {}
  TqevSerializationType SerializationType() const { return FSerializationType; }

private:
  TqevSerializationType FSerializationType;
};

// Visibilities written for objects of the class and those nested in them, on writing.
class MemberVisiblitiesAttribute : public platform::rtti::TCustomAttribute {
public:
  explicit MemberVisiblitiesAttribute(TqevMemberVisiblities AMemberVisiblities)
      : FMemberVisiblities(AMemberVisiblities) {}
  TqevMemberVisiblities MemberVisiblities() const { return FMemberVisiblities; }

private:
  TqevMemberVisiblities FMemberVisiblities;
};
