// Feeds arbitrary bytes to the XML reader of the serializer, filling a graph of nodes with owned
// children, references and an owning list. Whatever it reads must write again, and the text
// written must read into a fresh graph that writes the same text.
#include "qev.serialization.xml.h"

#include "platform.rtti.lists.h"
#include "platform.types.datetime.h"

#include <cstdlib>
#include <mutex>
#include <sstream>

namespace {

using namespace platform::rtti;

class TFuzzNode : public TObject {
public:
  ~TFuzzNode() override {
    delete FChild;
    delete FItems;
  }
  std::string FName;
  int32_t FCount = 0;
  double FAmount = 0;
  bool FFlag = false;
  platform::types::TDateTime FStamp;
  std::vector<std::string> FTags;
  TFuzzNode* FChild = nullptr;  // owned
  TFuzzNode* FLink = nullptr;   // not owned
  TObjectList<TFuzzNode>* FItems = new TObjectList<TFuzzNode>;
};

void RegisterTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::xml::InitParser();
    RegisterSystemTypes();
    RegisterArray<std::vector<std::string>>("System", "TArray<System.string>");
    RegisterClass<TFuzzNode, TObject>("fuzz", "TFuzzNode")
        .Constructor()
        .Field("FName", &TFuzzNode::FName, mvPrivate)
        .Field("FCount", &TFuzzNode::FCount, mvPrivate)
        .Field("FAmount", &TFuzzNode::FAmount, mvPrivate)
        .Field("FFlag", &TFuzzNode::FFlag, mvPrivate)
        .Field("FStamp", &TFuzzNode::FStamp, mvPrivate)
        .Field("FTags", &TFuzzNode::FTags, mvPrivate)
        .Field("FChild", &TFuzzNode::FChild, mvPrivate)
        .Field("FLink", &TFuzzNode::FLink, mvPrivate)
        .Field("FItems", &TFuzzNode::FItems, mvPrivate);
    RegisterObjectList<TFuzzNode>();
  });
}

void ReadInto(TFuzzNode& node, const std::string& bytes) {
  std::stringstream in(bytes);
  TObject* object = &node;
  TqevXMLSerializer().DeserializeFromStream(object, in);
  if (object != &node) std::abort();  // the given object is filled, never replaced
}

std::string Write(TFuzzNode& node) {
  std::stringstream out;
  TqevXMLSerializer().SerializeToStream(&node, out);
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegisterTypes();
  TFuzzNode node;
  try {
    ReadInto(node, std::string(reinterpret_cast<const char*>(data), size));
  } catch (const EQEVSerializationException&) {
    return 0;  // a refused document
  }
  const std::string written = Write(node);
  TFuzzNode again;
  ReadInto(again, written);
  if (Write(again) != written) std::abort();
  return 0;
}
