#include "qev.serialization.helper.h"

#include "qev.serialization.json.h"

namespace {

void SetUpWriter(TqevJSONSerializer& s, bool AFormated, bool ASerializeEmptyClass) {
  s.SetSerializationType(DefaultSerializationType);
  s.SetFormated(AFormated);
  s.SetSerializeEmptyClass(ASerializeEmptyClass);
}

}  // namespace

std::string JSonSerialize(platform::rtti::TObject* AObject, bool AFormated, bool ASerializeEmptyClass) {
  TqevJSONSerializer s;
  SetUpWriter(s, AFormated, ASerializeEmptyClass);
  return s.Serialize(AObject);
}

void JSonSerializeToFile(platform::rtti::TObject* AObject, bool AFormated, const std::string& AFileName,
                         bool ASerializeEmptyClass) {
  TqevJSONSerializer s;
  SetUpWriter(s, AFormated, ASerializeEmptyClass);
  s.SerializeToFile(AObject, AFileName);
}

void JSonSerializeToStream(platform::rtti::TObject* AObject, bool AFormated, std::iostream& AStream,
                           bool ASerializeEmptyClass) {
  TqevJSONSerializer s;
  SetUpWriter(s, AFormated, ASerializeEmptyClass);
  s.SerializeToStream(AObject, AStream);
}

void JSonDeserialize(platform::rtti::TObject* AObject, std::string_view ADataString) {
  TqevJSONSerializer s;
  s.Deserialize(AObject, ADataString);
}

void JSonDeserializeFromFile(platform::rtti::TObject* AObject, const std::string& AFileName) {
  TqevJSONSerializer s;
  s.DeserializeFromFile(AObject, AFileName);
}

void JSonDeserializeFromStream(platform::rtti::TObject* AObject, std::istream& AStream) {
  TqevJSONSerializer s;
  s.DeserializeFromStream(AObject, AStream);
}
