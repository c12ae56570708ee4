#pragma once

#include "Qev.Core.h"
#include "platform.rtti.registry.h"
#include "platform.text.formatsettings.h"
#include "platform.types.currency.h"
#include "qev.serialization.attr.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

TLY_DECLARE_EXCEPTION(EQEVSerializationException, EQEVException);
TLY_DECLARE_EXCEPTION(EQEVSerializationSupportedException, EQEVSerializationException);

// The messages of the serializer. The first is a literal of the code, the others resource strings.
inline constexpr const char* SerializationDataTypeNotSupported = "Data type \"%s\" not supported! (%s)";
inline constexpr const char* SAttributeNotFoundInDeserialization =
    "Attribute \"%s\" not found in \"%s\" deserialization!";
inline constexpr const char* SOnlyJsonObjectHaveAttribute = "Only json object have with attribute!";

// The user's settings with "-" and ":" separators, "yyyy-mm-dd" dates and "." decimals, so that documents
// do not depend on the locale. Set up by InitializeSerializationBase.
const platform::text::TFormatSettings& SerializationFormatSettings();
void InitializeSerializationBase();
void FinalizeSerializationBase();

// The text forms of scalar members in a document.
// A date before the year 1 (the no-date value included) is "0000-00-00", its time "00:00:00".
std::string SerializedDateText(double value);
std::string SerializedTimeText(double value);
// "yyyy-mm-dd hh:mm:ss", the date alone at exactly midnight.
std::string SerializedDateTimeText(double value);
// General form, 15 significant digits, "." as decimal point: 1234.5, 12, 0.1, 1.5E-6, 1E20.
std::string SerializedFloatText(double value);
// The exact decimal text of the amount: 1234.5, 12, 0.0001.
std::string SerializedCurrencyText(platform::types::Currency value);

// Reading dates: year-month-day with "-" (2024-03-05, 2024-3-5); times "hh:mm" or "hh:mm:ss";
// date-times a date, or a date, a blank and a time. A text that does not read gives the no-date value.
double DeserializedDate(std::string_view text);
double DeserializedTime(std::string_view text);
double DeserializedDateTime(std::string_view text);

// All four visibilities.
TqevMemberVisiblities DefaultMemberVisiblities();
// "CLASS.MEMBER" entries (upper case) of members never walked.
const std::vector<std::string>& DisabledClassMembers();

// Walks an object graph through its type descriptions; a back end derived from it makes the nodes.
class TqevSerializer {
public:
  TqevSerializer();
  virtual ~TqevSerializer();
  TqevSerializer(const TqevSerializer&) = delete;
  TqevSerializer& operator=(const TqevSerializer&) = delete;

  static void AddDisabledClassMember(std::string_view AClassName, std::string_view AMemberName);

  void AddDisabledObjects(const std::vector<platform::rtti::TObject*>& AObjects);
  void AddDisabledClassNames(const std::vector<std::string>& AClasses);
  void AddDisabledMembers(const std::vector<std::string>& AMembers);

  std::string Serialize(platform::rtti::TObject* AObject);
  // Writes the whole document and leaves the stream's position at 0.
  virtual void SerializeToStream(platform::rtti::TObject* AObject, std::iostream& AStream) = 0;
  void SerializeToFile(platform::rtti::TObject* AObject, const std::string& AFileName);
  void Deserialize(platform::rtti::TObject*& AObject, std::string_view ADataString);
  void DeserializeFromStream(platform::rtti::TObject*& AObject, std::istream& AStream);
  void DeserializeFromFile(platform::rtti::TObject*& AObject, const std::string& AFileName);

  const platform::text::TFormatSettings& FormatSettings() const { return FFormatSettings; }
  TqevMemberVisiblities EnabledVisiblities() const { return FEnabledVisiblities; }
  bool InArray() const { return FInArray; }
  TqevSerializationType SerializationType() const { return FSerializationType; }
  void SetSerializationType(TqevSerializationType value) { FSerializationType = value; }
  bool SerializeEmptyClass() const { return FSerializeEmptyClass; }
  void SetSerializeEmptyClass(bool value) { FSerializeEmptyClass = value; }

  // What the last reading left out, each with the member's name and why: a value that did not convert, a
  // member that could not be set, a document that is not of the format or holds no such object. The
  // members concerned keep their values; reading does not raise for these.
  const std::vector<std::string>& ReadProblems() const noexcept { return FReadProblems; }

protected:
  virtual void WriteValue(const std::string& AName, const std::string& AValue) = 0;
  virtual void WriteNil(const std::string& AName) { WriteValue(AName, "null"); }
  virtual void WriteAttribute(const std::string& AName, const std::string& AValue) = 0;
  virtual void BeginObject(const std::string& AName) = 0;
  virtual void EndObject() = 0;
  virtual void BeginArray(const std::string& AName) = 0;
  virtual void EndArray() = 0;
  virtual void BeginRecord(const std::string& AName) = 0;
  virtual void EndRecord() = 0;
  virtual bool EnterNode(const std::string& AName) = 0;
  virtual void LeaveNode() = 0;
  virtual bool ReadAttribute(const std::string& AName, std::string& AValue) = 0;
  virtual bool ReadValue(const std::string& AName, std::string& AValue) = 0;
  // As ReadValue, the text valid until the next read; a back end that holds its texts gives them without a
  // copy.
  virtual bool ReadText(const std::string& AName, std::string_view& AText);
  virtual bool EnterArray(const std::string& AName, int& ACount) = 0;
  virtual void LeaveArray() = 0;
  virtual bool EnterRecord(const std::string& AName) = 0;
  virtual void LeaveRecord() = 0;
  virtual void BeginRead() {}
  virtual void EndRead() {}
  // Reads the document's bytes, which stay in place until the reading ends.
  virtual void LoadDocument(std::string_view ABytes) = 0;
  // The largest document read from a stream; a larger one reaches LoadDocument one byte too long at most
  // a buffer beyond, for the back end to refuse.
  virtual size_t MaxDocumentSize() const = 0;

  // Writes the root object under its class name; the back ends call it from SerializeToStream.
  void WriteRoot(platform::rtti::TObject* AObject);

  // Serialize answers the document's bytes as text, Deserialize hands a text's bytes to LoadDocument;
  // both unchanged unless a back end's documents are in another encoding than the program's text.
  virtual std::string DocumentBytesToText(std::string ABytes) const { return ABytes; }
  // The whole document's bytes; through SerializeToStream unless a back end writes them directly.
  virtual std::string SerializeToBytes(platform::rtti::TObject* AObject);
  // The bytes of a text's document: the text itself unless the back end converts it into `AStore`.
  virtual std::string_view TextToDocumentBytes(std::string_view AText, std::string& /*AStore*/) const {
    return AText;
  }
  // The stream's bytes from position 0, at most ALimit + 1 of them, so that an oversized document
  // is refused without being held whole.
  static std::string ReadDocumentBytes(std::istream& AStream, size_t ALimit);
  void AddReadProblem(std::string AProblem) { FReadProblems.push_back(std::move(AProblem)); }

private:
  struct TMember;
  struct TMemberCache;
  // The members walked for a type, worked out once per type, mode and visibilities.
  const std::vector<TMember>& SelectMembers(const platform::rtti::TRttiType* AType,
                                            TqevSerializationType AMode);
  std::vector<TMember> CollectMembers(const platform::rtti::TRttiType* AType,
                                      TqevSerializationType AMode) const;
  int64_t NextID() { return ++FLastID; }
  // The text form of a float type, worked out once per type.
  enum class TFloatForm : uint8_t { Number, Date, Time, DateTime, Currency };
  TFloatForm FloatFormOf(const platform::rtti::TRttiType* AType);
  void DeserializeBytes(platform::rtti::TObject*& AObject, std::string_view ABytes);
  // Reads a member of an object or record into it.
  void ReadMemberOf(const TMember& AMember, void* AInstance, bool ABase64);
  void WriteMember(const std::string& AName, const platform::rtti::TRttiType* AType,
                   const platform::rtti::TValue& AValue, bool ABase64);
  void WriteText(const std::string& AName, const std::string& AText, bool ABase64);
  void WriteObject(const std::string& AName, const platform::rtti::TValue& AValue);
  void WriteList(const std::string& AName, platform::rtti::TObject* AList,
                 const platform::rtti::TRttiField& AHelper);
  void WriteArray(const std::string& AName, const platform::rtti::TRttiType* AType,
                  const platform::rtti::TValue& AValue, bool ABase64, size_t ALimit);
  void WriteRecord(const std::string& AName, const platform::rtti::TRttiType* AType,
                   const platform::rtti::TValue& AValue);

  // A scalar with an ATarget is stored there in place, and AValue stays empty unless its type has no such
  // store (a Currency's parsed value).
  bool ReadMember(const platform::rtti::TRttiType* AType, const std::string& AName, bool ABase64,
                  platform::rtti::TValue& AValue, void* ATarget = nullptr);
  bool ReadScalar(const platform::rtti::TRttiType* AType, const std::string& AName, bool ABase64,
                  platform::rtti::TValue& AValue, void* ATarget);
  bool ReadObject(const platform::rtti::TRttiType* AType, const std::string& AName,
                  platform::rtti::TValue& AValue);
  bool ReadList(platform::rtti::TObject* AList, const std::string& AName);
  // The default constructor of the registered class of that name when it is AType or derives from it.
  const platform::rtti::TRttiMethod* ConstructorFor(const platform::rtti::TRttiType* AType,
                                                    std::string_view AClassName) const;
  const platform::rtti::TRttiMethod* ElementConstructor(const platform::rtti::TRttiType* AType);
  bool ReadArray(const platform::rtti::TRttiType* AType, const std::string& AName, bool ABase64,
                 platform::rtti::TValue& AValue);
  bool ReadRecord(const platform::rtti::TRttiType* AType, const std::string& AName,
                  platform::rtti::TValue& AValue);

  int64_t FLastID = 0;
  platform::text::TFormatSettings FFormatSettings;
  TqevMemberVisiblities FEnabledVisiblities;
  std::vector<platform::rtti::TObject*> FDisabledObjects;
  std::vector<std::string> FDisabledClasses;
  std::vector<std::string> FDisabledMembers;
  std::map<const platform::rtti::TObject*, int64_t> FWriteClasses;
  std::map<int64_t, platform::rtti::TObject*> FReadClasses;
  // Objects made while reading the current document: only these may enter an owning list.
  std::unordered_set<platform::rtti::TObject*> FCreatedObjects;
  std::unique_ptr<TMemberCache> FMemberCache;
  std::unordered_map<const platform::rtti::TRttiType*, TFloatForm> FFloatForms;
  std::unordered_map<const platform::rtti::TRttiType*, const platform::rtti::TRttiMethod*>
      FElementConstructors;
  bool FInArray = false;
  bool FReadingNotOwned = false;  // the object member being read carries NotOwned
  std::vector<std::string> FReadProblems;
  std::string FReadText;  // ReadText's store for back ends that copy
  bool FSerializeEmptyClass = false;
  TqevSerializationType FSerializationType = stField;
};
