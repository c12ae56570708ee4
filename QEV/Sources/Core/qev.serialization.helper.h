/*
 * Entry points that turn an object into JSON or XML text, a file or a stream, and read such
 * documents back into an object the caller already holds. A writer passes AFormated and
 * ASerializeEmptyClass to the serializer's setters of those names. The readers take no settings
 * and report left-out members through AProblems rather than raising for them.
 */
#pragma once

#include "platform.rtti.types.h"
#include "qev.serialization.attr.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// Member mode of the helper routines' serializers.
inline TqevSerializationType DefaultSerializationType = stField;

// The member mode is DefaultSerializationType as it stands when the call is made;
// ASerializeEmptyClass goes to SetSerializeEmptyClass.
std::string JSonSerialize(platform::rtti::TObject* AObject, bool AFormated, bool ASerializeEmptyClass);
void JSonSerializeToFile(platform::rtti::TObject* AObject, bool AFormated, const std::string& AFileName,
                         bool ASerializeEmptyClass);
void JSonSerializeToStream(platform::rtti::TObject* AObject, bool AFormated, std::iostream& AStream,
                           bool ASerializeEmptyClass);
// The deserialize routines fill the given object and never replace it. AProblems, when given, receives
// what the reading left out (TqevSerializer::ReadProblems).
void JSonDeserialize(platform::rtti::TObject* AObject, std::string_view ADataString,
                     std::vector<std::string>* AProblems = nullptr);
void JSonDeserializeFromFile(platform::rtti::TObject* AObject, const std::string& AFileName,
                             std::vector<std::string>* AProblems = nullptr);
void JSonDeserializeFromStream(platform::rtti::TObject* AObject, std::istream& AStream,
                               std::vector<std::string>* AProblems = nullptr);

// The XML writers ignore DefaultSerializationType and write in the XML serializer's own member
// mode.
std::string XMLSerialize(platform::rtti::TObject* AObject, bool AFormated, bool ASerializeEmptyClass);
void XMLSerializeToFile(platform::rtti::TObject* AObject, bool AFormated, const std::string& AFileName,
                        bool ASerializeEmptyClass);
void XMLSerializeToStream(platform::rtti::TObject* AObject, bool AFormated, std::iostream& AStream,
                          bool ASerializeEmptyClass);
// AObject stays owned by the caller; an object the reader makes in its place is deleted before the
// routine returns.
void XMLDeserialize(platform::rtti::TObject* AObject, std::string_view ADataString,
                    std::vector<std::string>* AProblems = nullptr);
void XMLDeserializeFromFile(platform::rtti::TObject* AObject, const std::string& AFileName,
                            std::vector<std::string>* AProblems = nullptr);
void XMLDeserializeFromStream(platform::rtti::TObject* AObject, std::istream& AStream,
                              std::vector<std::string>* AProblems = nullptr);
