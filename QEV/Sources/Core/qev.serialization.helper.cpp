/*
 * Turns an object into JSON or XML text, a file or a stream, and reads such documents back into an
 * existing object. Each call builds its own back end on the stack, sets it up, runs one operation
 * and lets it go. Because of this, member caches, object IDs, disabled lists and read problems
 * never pass from one call to the next. The writers share the SetUpWriter overloads, picked by
 * back-end type. The readers share FillObject, which hands the back end a pointer it may replace
 * and disposes of any object the reader made instead of filling the given one.
 */
#include "qev.serialization.helper.h"

#include "qev.serialization.json.h"
#include "qev.serialization.xml.h"

namespace {

// The JSON writers take their member mode from DefaultSerializationType at each call, so a change
// to that variable reaches every later call.
void SetUpWriter(TqevJSONSerializer& s, bool AFormated, bool ASerializeEmptyClass) {
  s.SetSerializationType(DefaultSerializationType);
  s.SetFormated(AFormated);
  s.SetSerializeEmptyClass(ASerializeEmptyClass);
}

// The XML writers keep the serializer's own member mode.
void SetUpWriter(TqevXMLSerializer& s, bool AFormated, bool ASerializeEmptyClass) {
  s.SetFormated(AFormated);
  s.SetSerializeEmptyClass(ASerializeEmptyClass);
}

// One template per kind of target keeps the JSON and XML routines identical but for TBackEnd;
// overload resolution on SetUpWriter decides whether the member mode is set.
template <typename TBackEnd>
std::string SerializeWith(platform::rtti::TObject* AObject, bool AFormated, bool ASerializeEmptyClass) {
  TBackEnd s;
  SetUpWriter(s, AFormated, ASerializeEmptyClass);
  return s.Serialize(AObject);
}

template <typename TBackEnd>
void SerializeToFileWith(platform::rtti::TObject* AObject, bool AFormated, const std::string& AFileName,
                         bool ASerializeEmptyClass) {
  TBackEnd s;
  SetUpWriter(s, AFormated, ASerializeEmptyClass);
  s.SerializeToFile(AObject, AFileName);
}

// The stream gets the whole document with its position left at 0, so a caller can read it back
// without seeking.
template <typename TBackEnd>
void SerializeToStreamWith(platform::rtti::TObject* AObject, bool AFormated, std::iostream& AStream,
                           bool ASerializeEmptyClass) {
  TBackEnd s;
  SetUpWriter(s, AFormated, ASerializeEmptyClass);
  s.SerializeToStream(AObject, AStream);
}

// The object is filled in place. Without one, the object the reader makes has no taker and goes.
template <typename TBackEnd, typename TRead>
void FillObject(platform::rtti::TObject* AObject, std::vector<std::string>* AProblems, TRead ARead) {
  TBackEnd s;
  // The copy starts as the caller's pointer; Deserialize takes it by reference and may point it at
  // an object the reader builds.
  platform::rtti::TObject* object = AObject;
  ARead(s, object);
  // A differing pointer means the reader made its own object rather than filling AObject; only
  // AObject goes back to the caller, so this one would otherwise never be freed.
  if (object != AObject) delete object;
  // Copied once the read returns, so the vector is overwritten and holds only this call's
  // problems.
  if (AProblems) *AProblems = s.ReadProblems();
}

// The lambda captures the text, file name or stream by reference; it runs inside FillObject before
// this routine returns, so the references stay valid.
template <typename TBackEnd>
void DeserializeWith(platform::rtti::TObject* AObject, std::string_view ADataString,
                     std::vector<std::string>* AProblems) {
  FillObject<TBackEnd>(AObject, AProblems,
                       [&](TBackEnd& s, platform::rtti::TObject*& o) { s.Deserialize(o, ADataString); });
}

template <typename TBackEnd>
void DeserializeFromFileWith(platform::rtti::TObject* AObject, const std::string& AFileName,
                             std::vector<std::string>* AProblems) {
  FillObject<TBackEnd>(AObject, AProblems, [&](TBackEnd& s, platform::rtti::TObject*& o) {
    s.DeserializeFromFile(o, AFileName);
  });
}

template <typename TBackEnd>
void DeserializeFromStreamWith(platform::rtti::TObject* AObject, std::istream& AStream,
                               std::vector<std::string>* AProblems) {
  FillObject<TBackEnd>(AObject, AProblems, [&](TBackEnd& s, platform::rtti::TObject*& o) {
    s.DeserializeFromStream(o, AStream);
  });
}

}  // namespace

// The public routines only name their back end; the JSON and XML sets differ in nothing else.
std::string JSonSerialize(platform::rtti::TObject* AObject, bool AFormated, bool ASerializeEmptyClass) {
  return SerializeWith<TqevJSONSerializer>(AObject, AFormated, ASerializeEmptyClass);
}

void JSonSerializeToFile(platform::rtti::TObject* AObject, bool AFormated, const std::string& AFileName,
                         bool ASerializeEmptyClass) {
  SerializeToFileWith<TqevJSONSerializer>(AObject, AFormated, AFileName, ASerializeEmptyClass);
}

void JSonSerializeToStream(platform::rtti::TObject* AObject, bool AFormated, std::iostream& AStream,
                           bool ASerializeEmptyClass) {
  SerializeToStreamWith<TqevJSONSerializer>(AObject, AFormated, AStream, ASerializeEmptyClass);
}

// Unlike the writers, the readers never apply DefaultSerializationType: FillObject leaves the back
// end in its own member mode.
void JSonDeserialize(platform::rtti::TObject* AObject, std::string_view ADataString,
                     std::vector<std::string>* AProblems) {
  DeserializeWith<TqevJSONSerializer>(AObject, ADataString, AProblems);
}

void JSonDeserializeFromFile(platform::rtti::TObject* AObject, const std::string& AFileName,
                             std::vector<std::string>* AProblems) {
  DeserializeFromFileWith<TqevJSONSerializer>(AObject, AFileName, AProblems);
}

void JSonDeserializeFromStream(platform::rtti::TObject* AObject, std::istream& AStream,
                               std::vector<std::string>* AProblems) {
  DeserializeFromStreamWith<TqevJSONSerializer>(AObject, AStream, AProblems);
}

std::string XMLSerialize(platform::rtti::TObject* AObject, bool AFormated, bool ASerializeEmptyClass) {
  return SerializeWith<TqevXMLSerializer>(AObject, AFormated, ASerializeEmptyClass);
}

void XMLSerializeToFile(platform::rtti::TObject* AObject, bool AFormated, const std::string& AFileName,
                        bool ASerializeEmptyClass) {
  SerializeToFileWith<TqevXMLSerializer>(AObject, AFormated, AFileName, ASerializeEmptyClass);
}

void XMLSerializeToStream(platform::rtti::TObject* AObject, bool AFormated, std::iostream& AStream,
                          bool ASerializeEmptyClass) {
  SerializeToStreamWith<TqevXMLSerializer>(AObject, AFormated, AStream, ASerializeEmptyClass);
}

void XMLDeserialize(platform::rtti::TObject* AObject, std::string_view ADataString,
                    std::vector<std::string>* AProblems) {
  DeserializeWith<TqevXMLSerializer>(AObject, ADataString, AProblems);
}

void XMLDeserializeFromFile(platform::rtti::TObject* AObject, const std::string& AFileName,
                            std::vector<std::string>* AProblems) {
  DeserializeFromFileWith<TqevXMLSerializer>(AObject, AFileName, AProblems);
}

void XMLDeserializeFromStream(platform::rtti::TObject* AObject, std::istream& AStream,
                              std::vector<std::string>* AProblems) {
  DeserializeFromStreamWith<TqevXMLSerializer>(AObject, AStream, AProblems);
}
