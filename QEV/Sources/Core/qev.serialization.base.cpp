/*
 * Writes an object graph to a document and reads it back, walking fields or properties through
 * runtime type information, and formats dates, times, floats and currency with one shared set of
 * format settings. On writing, WriteRoot hands the root to WriteMember, which picks a form by type
 * kind: scalars become texts, while objects, lists, arrays and records become nested elements
 * through the Begin and End calls. Each object gets a numeric id, and an object met again is
 * written as that id. On reading, DeserializeBytes loads the document and ReadMember walks it the
 * same way. ReadObject makes missing objects, records ids in FReadClasses so later id texts
 * resolve, and turns most failures into read problems instead of exceptions. Per-walk state
 * (FInArray, FReadingNotOwned, the id maps and FCreatedObjects) is reset around each write or
 * read, and member lists are cached per type, mode, visibility set and disabled-member count.
 */
#include "qev.serialization.base.h"

#include "qev.core.fileutils.h"

#include "platform.text.format.h"
#include "platform.types.datetime.h"
#include "platform.types.datetimeformat.h"

#include <cmath>
#include <optional>
#include <tuple>

using namespace platform::types;

namespace {

// A function-local static, so the settings are shared by every caller and stay empty until
// initialized or first asked for.
std::optional<platform::text::TFormatSettings>& SerializationSettingsSlot() {
  static std::optional<platform::text::TFormatSettings> settings;
  return settings;
}

// Every date, time and float text written or read here goes through these settings, so the writer
// and the reader agree on one format.
platform::text::TFormatSettings MakeSerializationFormatSettings() {
  return platform::text::IsoDateFormatSettings();
}

// 0001-01-01 in days since 1899-12-30.
constexpr double FirstDayOfYearOne = -693593.0;

// Written as a negated >= because every comparison with NaN is false, so NaN also counts as before
// year one; -700000 gives true, 0 (1899-12-30) gives false.
bool BeforeYearOne(double value) {
  return !(value >= FirstDayOfYearOne);
}  // NaN included

// Only the time of day is checked; SerializedDateTimeText uses it to leave out the time part at
// midnight.
bool IsMidnight(double value) {
  const TTimeParts t = DecodeTime(value);
  return t.Hour == 0 && t.Minute == 0 && t.Second == 0 && t.MilliSecond == 0;
}

}  // namespace

// Initialize fills the slot and Finalize empties it; after Finalize the next
// SerializationFormatSettings call builds the settings again.
void InitializeSerializationBase() {
  SerializationSettingsSlot() = MakeSerializationFormatSettings();
}
void FinalizeSerializationBase() {
  SerializationSettingsSlot().reset();
}

const platform::text::TFormatSettings& SerializationFormatSettings() {
  auto& slot = SerializationSettingsSlot();
  if (!slot) slot = MakeSerializationFormatSettings();  // a caller that runs before the module's start-up
  return *slot;
}

// Values before year one, NaN included, are not formatted but written as a fixed all-zero date.
// The quoted separators in the pattern are literals, so the settings' date separator is not used:
// 0.0 gives "1899-12-30".
std::string SerializedDateText(double value) {
  if (BeforeYearOne(value)) return "0000-00-00";
  return FormatDateTime("yyyy\"-\"mm\"-\"dd", value, SerializationFormatSettings());
}

// Hours, minutes and seconds only, so milliseconds are dropped: 0.5 gives "12:00:00".
std::string SerializedTimeText(double value) {
  if (BeforeYearOne(value)) return "00:00:00";
  return FormatDateTime("hh\":\"nn\":\"ss", value, SerializationFormatSettings());
}

// A value at midnight is written as a date alone: 1.0 gives "1899-12-31", while 1.25 gives
// "1899-12-31 06:00:00".
std::string SerializedDateTimeText(double value) {
  if (BeforeYearOne(value) || IsMidnight(value)) return SerializedDateText(value);
  return SerializedDateText(value) + " " + SerializedTimeText(value);
}

// Precision 15 with "." as the decimal point, whatever the settings say.
std::string SerializedFloatText(double value) {
  return platform::text::FloatToStrGeneral(value, 15, '.');
}

std::string SerializedCurrencyText(Currency value) {
  return value.ToString('.');
}

// A text that does not parse gives NoDateValue rather than an error, so a bad date never stops a
// read; the time and date-time readers below do the same.
double DeserializedDate(std::string_view text) {
  TDate result;
  return TryStrToDate(text, result, SerializationFormatSettings()) ? result.Value : NoDateValue;
}

double DeserializedTime(std::string_view text) {
  TTime result;
  return TryStrToTime(text, result, SerializationFormatSettings()) ? result.Value : NoDateValue;
}

double DeserializedDateTime(std::string_view text) {
  TDateTime result;
  return TryStrToDateTime(text, result, SerializationFormatSettings()) ? result.Value : NoDateValue;
}

// ---- the walker ----

#include "platform.rtti.strconv.h"
#include "platform.text.casing.h"
#include "platform.text.unicode.h"
#include "qev.core.nullable.h"
#include "qev.core.rtti.h"
#include "qev.core.zip.h"

#include <charconv>
#include <fstream>
#include <sstream>

using namespace platform::rtti;

namespace {

// Shared by every serializer and holds upper-case "CLASS.MEMBER" keys. It starts with one entry
// and is only appended to.
std::vector<std::string>& DisabledClassMemberList() {
  static std::vector<std::string> list{"TCUSTOMTOUCHMANAGER.FSTANDARDGESTURES"};
  return list;
}

// Compares case-insensitively; a null type never matches.
bool IsNamed(const TRttiType* type, std::string_view name) {
  return type && platform::text::SameText(type->Name(), name);
}

// A record named like a nullable but without its value and marker fields is not one.
bool HasNullableLayout(const TRttiType* type) {
  // GetNullableLayout leaves MarkerField null when the record lacks the value and marker fields.
  return GetNullableLayout(type).MarkerField != nullptr;
}

// The text of a nullable's value in the user's locale, as the value converters read it back.
std::string NullableText(const TValue& nullable) {
  // A record without the nullable layout falls back to its generic text. "(empty)" is the same
  // marker that ReadScalar and SetNullableFromText treat as no value.
  if (!HasNullableLayout(nullable.TypeInfo())) return nullable.ToString();
  const TValue value = GetNullableValue(nullable);
  if (value.IsEmpty()) return "(empty)";
  std::string text;
  return TryValueToStr(value, text) ? text : value.ToString();
}

// The string's bytes are encoded as they are, with a CR LF after every 76 output characters.
std::string Base64Text(const std::string& text) {
  return TqevBase64::Encode(std::vector<uint8_t>(text.begin(), text.end()), true);
}

// Decode raises EConvertError on characters outside the alphabet; the decoded bytes are copied
// into the string unchanged.
std::string FromBase64Text(std::string_view text) {
  const std::vector<uint8_t> bytes = TqevBase64::Decode(text);
  return std::string(bytes.begin(), bytes.end());
}

// On reading this raises EQEVSerializationSupportedException, which ReadMember rethrows, so the
// whole read ends; on writing it raises EQEVSerializationException.
[[noreturn]] void RaiseNotSupported(TTypeKind kind, const std::string& name, bool reading) {
  const std::string message =
      platform::text::Format(SerializationDataTypeNotSupported, {TypeKindName(kind), name});
  if (reading) throw EQEVSerializationSupportedException(message);
  throw EQEVSerializationException(message);
}

[[noreturn]] void RaiseNotInteger(std::string_view text) {
  throw platform::rtl::EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

// The whole text must be one decimal int64. from_chars takes a leading "-" but no "+" or spaces,
// so "12x", " 12", "" and the out-of-range "9223372036854775808" all raise.
int64_t ParseID(std::string_view text) {
  int64_t id = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc() || end != text.data() + text.size()) RaiseNotInteger(text);
  return id;
}

// The kinds read from one text alone: their member's value before the read is not needed.
bool IsPlainScalar(TTypeKind kind) {
  switch (kind) {
    case tkInteger:
    case tkInt64:
    case tkChar:
    case tkWChar:
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
    case tkEnumeration:
    case tkFloat:
    case tkSet:
      return true;
    default:
      return false;
  }
}

// A number with "." as the decimal point and an optional exponent, nothing else.
bool TryParseSerializedFloat(std::string_view text, long double& result) {
  // The character filter turns away texts such as "1,5", "inf" or "nan" before parsing; "1.5e3"
  // passes, and an empty text is refused.
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string_view::npos) return false;
  return TryStrToFloat(text, result, SerializationFormatSettings());
}

// Reads the FOwnsObjects field through RTTI. A class without that field, or a failing read, counts
// as not owning, and ReadList then adds every item it reads.
bool ObjectListOwnsItems(TObject* list) {
  const TRttiType* type = list->ClassType();
  const TRttiField* owns = type ? type->GetField("FOwnsObjects") : nullptr;
  if (!owns) return false;
  try {
    return owns->GetValue(list).AsBoolean();
  } catch (const platform::rtl::Exception&) {
    return false;
  }
}

// Restores a value when the scope ends, also on failure.
template <typename T>
class TRestore {
public:
  // Copies the value on construction and writes it back in the destructor, so a nested walk that
  // throws still leaves FInArray or the visibilities as they were. Copying is deleted so that one
  // slot gets exactly one restore.
  explicit TRestore(T& slot) : FSlot(slot), FSaved(slot) {}
  ~TRestore() { FSlot = FSaved; }
  TRestore(const TRestore&) = delete;
  TRestore& operator=(const TRestore&) = delete;

private:
  T& FSlot;
  T FSaved;
};

}  // namespace

// All four visibilities, so by default every member whose visibility is reported is walked.
TqevMemberVisiblities DefaultMemberVisiblities() {
  return {mvPrivate, mvProtected, mvPublic, mvPublished};
}

const std::vector<std::string>& DisabledClassMembers() {
  return DisabledClassMemberList();
}

// One selected member. CollectMembers sets exactly one of Field or Property, and Get and Set
// dispatch to whichever is set.
struct TqevSerializer::TMember {
  const TRttiField* Field = nullptr;
  const TRttiProperty* Property = nullptr;
  const TRttiType* Type = nullptr;
  std::string Name;
  bool Base64 = false;
  bool NotOwned = false;
  bool Scalar = false;      // read without its value before the read
  bool InPlace = false;     // a scalar field read straight into its storage
  bool ListHelper = false;  // a list's helper record: its count and items

  // Reads through whichever of Field or Property CollectMembers set.
  TValue Get(const void* instance) const {
    return Field ? Field->GetValue(instance) : Property->GetValue(instance);
  }
  void Set(void* instance, const TValue& value) const {
    if (Field)
      Field->SetValue(instance, value);
    else
      Property->SetValue(instance, value);
  }
};

// The disabled class members only grow, so their count tells a stale selection. Entries are never
// dropped: a walk may still be going over one.
struct TqevSerializer::TMemberCache {
  using TKey = std::tuple<const TRttiType*, TqevSerializationType, uint64_t, size_t>;
  std::map<TKey, std::vector<TMember>> Lists;
};

// Starts with the shared format settings, every visibility enabled and an empty member cache.
TqevSerializer::TqevSerializer()
    : FFormatSettings(SerializationFormatSettings()),
      FEnabledVisiblities(DefaultMemberVisiblities()),
      FMemberCache(std::make_unique<TMemberCache>()) {}

TqevSerializer::~TqevSerializer() = default;

// Uses the same upper-case "CLASS.MEMBER" form that CollectMembers builds. The list is shared, so
// this affects every serializer, and its new size makes the cached selections miss.
void TqevSerializer::AddDisabledClassMember(std::string_view AClassName, std::string_view AMemberName) {
  DisabledClassMemberList().push_back(platform::text::UpperCase(AClassName) + "." +
                                      platform::text::UpperCase(AMemberName));
}

// A linear scan keeps out duplicates and keeps the order of first addition; the two methods below
// do the same.
void TqevSerializer::AddDisabledObjects(const std::vector<TObject*>& AObjects) {
  for (TObject* o : AObjects)
    if (std::find(FDisabledObjects.begin(), FDisabledObjects.end(), o) == FDisabledObjects.end())
      FDisabledObjects.push_back(o);
}

void TqevSerializer::AddDisabledClassNames(const std::vector<std::string>& AClasses) {
  for (const auto& c : AClasses)
    if (std::find(FDisabledClasses.begin(), FDisabledClasses.end(), c) == FDisabledClasses.end())
      FDisabledClasses.push_back(c);
}

void TqevSerializer::AddDisabledMembers(const std::vector<std::string>& AMembers) {
  for (const auto& m : AMembers)
    if (std::find(FDisabledMembers.begin(), FDisabledMembers.end(), m) == FDisabledMembers.end())
      FDisabledMembers.push_back(m);
}

// The returned reference stays valid while a nested walk inserts other keys, because std::map
// nodes do not move and entries are never erased.
const std::vector<TqevSerializer::TMember>& TqevSerializer::SelectMembers(const TRttiType* AType,
                                                                          TqevSerializationType AMode) {
  auto& lists = FMemberCache->Lists;
  // Example: adding a disabled class member raises the list size from 1 to 2, so this key misses
  // and the members are collected again.
  const TMemberCache::TKey key{AType, AMode, FEnabledVisiblities.Bits, DisabledClassMembers().size()};
  auto it = lists.find(key);
  if (it == lists.end()) it = lists.emplace(key, CollectMembers(AType, AMode)).first;
  return it->second;
}

std::vector<TqevSerializer::TMember> TqevSerializer::CollectMembers(const TRttiType* AType,
                                                                    TqevSerializationType AMode) const {
  std::vector<TMember> members;
  // Filters in order by visibility, NonSerialized, the disabled-member list and type lookup.
  // typeOf is passed as a lambda so that a lookup that throws can be caught here.
  auto accept = [&](const TRttiMember& m, TMember entry, auto typeOf) {
    if (!FEnabledVisiblities.Contains(m.Visibility())) return;
    if (FindAttribute<NonSerialized>(m.GetAttributes())) return;
    // The member FStandardGestures of TCustomTouchManager gives
    // "TCUSTOMTOUCHMANAGER.FSTANDARDGESTURES", the list's first entry; a member without a parent
    // gives ".NAME".
    const std::string key =
        platform::text::UpperCase((m.Parent() ? m.Parent()->Name() : std::string()) + "." + m.Name());
    const auto& disabled = DisabledClassMembers();
    if (std::find(disabled.begin(), disabled.end(), key) != disabled.end()) return;
    try {
      entry.Type = typeOf();
    } catch (const platform::rtl::Exception&) {
      return;  // a member without type information is skipped
    }
    if (!entry.Type) return;
    const auto* element = FindAttribute<ElementAttribute>(m.GetAttributes());
    entry.Name = element ? element->ElementName() : m.Name();
    entry.Base64 = FindAttribute<Base64Encoding>(m.GetAttributes()) != nullptr;
    entry.NotOwned = FindAttribute<NotOwned>(m.GetAttributes()) != nullptr;
    entry.Scalar = IsPlainScalar(entry.Type->Kind());
    // When the field's storage type is the type's own C++ type, ReadScalar may write through the
    // field's raw address.
    entry.InPlace = entry.Scalar && entry.Field && entry.Field->StorageType() == entry.Type->CppType();
    // A field whose type is named TListHelper is walked by WriteList and ReadList instead of
    // member by member.
    entry.ListHelper = entry.Field && IsNamed(entry.Type, "TListHelper");
    members.push_back(std::move(entry));
  };
  // The property mode applies only to classes; records are always walked by fields.
  if (AMode == stProperty && AType->Kind() == tkClass) {
    for (const TRttiProperty* p : AType->GetProperties()) {
      // Only properties that are both readable and writable are kept, since reading sets each
      // value back.
      if (!p->IsReadable() || !p->IsWritable()) continue;
      TMember entry;
      entry.Property = p;
      accept(*p, entry, [p] { return p->PropertyType(); });
      // Method-typed properties (events) are dropped after acceptance; the back() check makes sure
      // accept really added this property.
      if (!members.empty() && members.back().Property == p && members.back().Type->Kind() == tkMethod)
        members.pop_back();
    }
  } else {
    for (const TRttiField* f : AType->GetFields()) {
      TMember entry;
      entry.Field = f;
      accept(*f, entry, [f] { return f->FieldType(); });
    }
  }
  return members;
}

// Cached per type in FFloatForms. The date and time names are matched case-insensitively, currency
// is found by float type, and everything else is a plain number.
TqevSerializer::TFloatForm TqevSerializer::FloatFormOf(const TRttiType* AType) {
  if (const auto it = FFloatForms.find(AType); it != FFloatForms.end()) return it->second;
  TFloatForm form = TFloatForm::Number;
  if (IsNamed(AType, "TDate"))
    form = TFloatForm::Date;
  else if (IsNamed(AType, "TTime"))
    form = TFloatForm::Time;
  else if (IsNamed(AType, "TDateTime"))
    form = TFloatForm::DateTime;
  else if (AType->FloatType() == ftCurr)
    form = TFloatForm::Currency;
  FFloatForms.emplace(AType, form);
  return form;
}

// ---- writing ----

void TqevSerializer::WriteRoot(TObject* AObject) {
  // Ids restart at zero and the written-object map is cleared before and after each write, so an
  // object from one write never becomes an id reference in the next.
  FWriteClasses.clear();
  FLastID = 0;
  try {
    // A nil root is written as type TObject under the name "TObject"; WriteObject then writes a
    // nil element only when FSerializeEmptyClass is set.
    const TRttiType* type = AObject ? AObject->ClassType() : TypeOf<TObject>();
    const std::string name = AObject && type ? type->Name() : "TObject";
    WriteMember(name, type ? type : TypeOf<TObject>(), TValue::FromObject(AObject, type), false);
  } catch (...) {
    FWriteClasses.clear();
    throw;
  }
  FWriteClasses.clear();
}

void TqevSerializer::WriteText(const std::string& AName, const std::string& AText, bool ABase64) {
  WriteValue(AName, ABase64 ? Base64Text(AText) : AText);
}

void TqevSerializer::WriteMember(const std::string& AName, const TRttiType* AType, const TValue& AValue,
                                 bool ABase64) {
  // Disabled members are matched against the element name exactly and case-sensitively, which also
  // covers the name "item" used for array items.
  if (std::find(FDisabledMembers.begin(), FDisabledMembers.end(), AName) != FDisabledMembers.end()) return;
  switch (AType->Kind()) {
    case tkInteger:
    case tkInt64: {
      const int64_t v = AValue.AsOrdinal();
      // An otUQWord value is held as int64 bits and written unsigned, so all bits set gives
      // "18446744073709551615", not "-1".
      WriteText(AName,
                AType->OrdType() == otUQWord ? std::to_string(static_cast<uint64_t>(v)) : std::to_string(v),
                ABase64);
      return;
    }
    case tkEnumeration:
      WriteText(AName, AType->GetEnumName(AValue.AsOrdinal()), ABase64);
      return;
    case tkFloat: {
      std::string text;
      switch (FloatFormOf(AType)) {
        case TFloatForm::Date:
          text = SerializedDateText(static_cast<double>(AValue.AsExtended()));
          break;
        case TFloatForm::Time:
          text = SerializedTimeText(static_cast<double>(AValue.AsExtended()));
          break;
        case TFloatForm::DateTime:
          text = SerializedDateTimeText(static_cast<double>(AValue.AsExtended()));
          break;
        case TFloatForm::Currency:
          text = SerializedCurrencyText(AValue.AsType<platform::types::Currency>());
          break;
        case TFloatForm::Number:
          text = SerializedFloatText(static_cast<double>(AValue.AsExtended()));
      }
      WriteText(AName, text, ABase64);
      return;
    }
    case tkSet: {
      // Set bits are written as element identifiers in bit order: bits 0b101 with elements A, B, C
      // give "[A,C]", and an empty set gives "[]". Only the first 64 bits are looked at.
      const uint64_t bits = static_cast<uint64_t>(AValue.AsOrdinal());
      const TRttiType* element = AType->SetElementType();
      std::string text = "[";
      for (int i = 0; i < 64; ++i) {
        if (!((bits >> i) & 1u)) continue;
        if (text.size() > 1) text += ",";
        text += element ? element->GetEnumName(i) : std::to_string(i);
      }
      WriteText(AName, text + "]", ABase64);
      return;
    }
    case tkChar:
    case tkWChar: {
      std::string text;
      // A character is written as the UTF-8 of its code point.
      platform::text::AppendUtf8(text, static_cast<char32_t>(AValue.AsOrdinal()));
      WriteText(AName, text, ABase64);
      return;
    }
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      WriteText(AName, AValue.AsString(), ABase64);
      return;
    case tkClass:
      WriteObject(AName, AValue);
      return;
    case tkDynArray:
    case tkArray:
      // SIZE_MAX means no limit; WriteList passes the list's count instead.
      WriteArray(AName, AType, AValue, ABase64, SIZE_MAX);
      return;
    case tkRecord:
    case tkMRecord:
      // A nullable record is written as one text, not as a record of fields.
      if (IsNullableTypeName(AType->Name())) {
        WriteText(AName, NullableText(AValue), ABase64);
        return;
      }
      WriteRecord(AName, AType, AValue);
      return;
    case tkMethod:
    case tkInterface:
      return;
    default:
      // Every kind not handled above stops the write.
      RaiseNotSupported(AType->Kind(), AName, false);
  }
}

// The checks run in this order: disabled class, nil (a nil element or nothing), disabled object,
// already-written object (its id text), and only then a new element.
void TqevSerializer::WriteObject(const std::string& AName, const TValue& AValue) {
  TObject* object = AValue.AsObject();
  if (object && std::find(FDisabledClasses.begin(), FDisabledClasses.end(), object->ClassName()) !=
                    FDisabledClasses.end())
    return;
  if (!object) {
    if (FSerializeEmptyClass) WriteNil(AName);
    return;
  }
  if (std::find(FDisabledObjects.begin(), FDisabledObjects.end(), object) != FDisabledObjects.end()) return;
  // If A holds B and B holds A, A gets id 1 and B id 2, and B's member is written as the text "1".
  if (auto it = FWriteClasses.find(object); it != FWriteClasses.end()) {
    WriteValue(AName, std::to_string(it->second));
    return;
  }
  const TRttiType* type = object->ClassType();
  if (!type) throw EQEVSerializationException("Class of \"" + AName + "\" is not registered");
  const int64_t id = NextID();
  // Recorded before the members are walked, so a member that refers back to this object writes its
  // id instead of recursing without end.
  FWriteClasses[object] = id;
  BeginObject(AName);
  {
    // The visibility set from the attribute stays in force for nested objects until this scope
    // ends. The mode from ClassSerializationTypeAttribute is a local, so nested objects go back to
    // FSerializationType.
    TRestore<bool> inArray(FInArray);
    TRestore<TqevMemberVisiblities> visiblities(FEnabledVisiblities);
    FInArray = false;
    WriteAttribute("id", std::to_string(id));
    TqevSerializationType mode = FSerializationType;
    if (auto* a = FindAttribute<ClassSerializationTypeAttribute>(type->GetAttributes()))
      mode = a->SerializationType();
    if (auto* a = FindAttribute<MemberVisiblitiesAttribute>(type->GetAttributes()))
      FEnabledVisiblities = a->MemberVisiblities();
    for (const TMember& m : SelectMembers(type, mode)) {
      if (m.ListHelper)
        WriteList(m.Name, object, *m.Field);
      else
        WriteMember(m.Name, m.Type, m.Get(object), m.Base64);
    }
  }
  EndObject();
}

// A list is written as a record holding FCount and the List array cut to that count, because the
// backing array can be longer than the count.
void TqevSerializer::WriteList(const std::string& AName, TObject* AList, const TRttiField& AHelper) {
  BeginRecord(AName);
  {
    TRestore<bool> inArray(FInArray);
    FInArray = false;
    size_t count = 0;
    TValue helper = AHelper.GetValue(AList);
    for (const TMember& m : SelectMembers(AHelper.FieldType(), stField)) {
      // Only FCount is written from the helper record; its other fields are skipped.
      if (m.Field->Name() != "FCount") continue;
      const TValue value = m.Get(helper.GetReferenceToRawData());
      WriteMember(m.Name, m.Type, value, m.Base64);
      // A negative count is clamped to 0, so no items are written.
      count = static_cast<size_t>(std::max<int64_t>(0, value.AsOrdinal()));
    }
    // Only a property whose name compares equal to exactly "List" is written as the items.
    if (const TRttiProperty* list = AList->ClassType()->GetProperty("List"); list && list->Name() == "List") {
      const auto* element = FindAttribute<ElementAttribute>(list->GetAttributes());
      WriteArray(element ? element->ElementName() : list->Name(), list->PropertyType(), list->GetValue(AList),
                 false, count);
    }
  }
  EndRecord();
}

void TqevSerializer::WriteArray(const std::string& AName, const TRttiType* AType, const TValue& AValue,
                                bool ABase64, size_t ALimit) {
  const TRttiType* element = AType->ElementType();
  // The limit cuts a longer backing array: a length of 16 with a count of 3 writes 3 items.
  const size_t length = std::min(AValue.GetArrayLength(), ALimit);
  // Byte arrays marked Base64 become one Base64 text with line breaks; every other array becomes
  // "item" elements.
  if (ABase64 && IsNamed(element, "Byte")) {
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
      bytes[i] = static_cast<uint8_t>(AValue.GetArrayElement(i).AsOrdinal());
    WriteValue(AName, TqevBase64::Encode(bytes, true));
    return;
  }
  BeginArray(AName);
  {
    TRestore<bool> inArray(FInArray);
    FInArray = true;
    for (size_t i = 0; i < length; ++i) WriteMember("item", element, AValue.GetArrayElement(i), false);
  }
  EndArray();
}

// Records are always walked by fields, and their fields are written without Base64 even when
// marked.
void TqevSerializer::WriteRecord(const std::string& AName, const TRttiType* AType, const TValue& AValue) {
  BeginRecord(AName);
  {
    TRestore<bool> inArray(FInArray);
    FInArray = false;
    const void* data = AValue.GetReferenceToRawData();
    for (const TMember& m : SelectMembers(AType, stField)) WriteMember(m.Name, m.Type, m.Get(data), false);
  }
  EndRecord();
}

// ---- reading ----

void TqevSerializer::DeserializeFromStream(TObject*& AObject, std::istream& AStream) {
  // ReadDocumentBytes may return more than the limit; the size check is left to DeserializeBytes
  // and LoadDocument.
  const std::string bytes = ReadDocumentBytes(AStream, MaxDocumentSize());
  DeserializeBytes(AObject, bytes);
}

// Read problems and the constructor cache are cleared at the start of each read. Ids and created
// objects are cleared after LoadDocument and again when the read ends, and EndRead runs whether or
// not it throws.
void TqevSerializer::DeserializeBytes(TObject*& AObject, std::string_view ABytes) {
  FReadProblems.clear();
  FElementConstructors.clear();
  BeginRead();
  try {
    LoadDocument(ABytes);
    FReadClasses.clear();
    FCreatedObjects.clear();
    FLastID = 0;
    const TRttiType* type = AObject ? AObject->ClassType() : TypeOf<TObject>();
    if (!type) type = TypeOf<TObject>();
    // The root element's name is its class name, or "TObject" for a nil root, matching what
    // WriteRoot writes.
    const std::string name = AObject ? type->Name() : "TObject";
    TValue value = TValue::FromObject(AObject, type);
    // When AObject was nil and the document has the root, AObject becomes the object made by
    // ReadObject.
    if (ReadMember(type, name, false, value))
      AObject = value.AsObject();
    else if (FReadProblems.empty())
      AddReadProblem("The document holds no " + name);
  } catch (...) {
    FReadClasses.clear();
    FCreatedObjects.clear();
    EndRead();
    throw;
  }
  FReadClasses.clear();
  FCreatedObjects.clear();
  EndRead();
}

// Returns whether the element was present and read. Any failure except
// EQEVSerializationSupportedException becomes a read problem and returns false, so ReadMemberOf
// leaves the member as it was.
bool TqevSerializer::ReadMember(const TRttiType* AType, const std::string& AName, bool ABase64,
                                TValue& AValue, void* ATarget) {
  bool found = false;
  try {
    switch (AType->Kind()) {
      case tkClass:
        found = ReadObject(AType, AName, AValue);
        break;
      case tkDynArray:
      case tkArray:
        found = ReadArray(AType, AName, ABase64, AValue);
        break;
      case tkRecord:
      case tkMRecord:
        if (IsNullableTypeName(AType->Name()))
          found = ReadScalar(AType, AName, ABase64, AValue, nullptr);
        else
          found = ReadRecord(AType, AName, AValue);
        break;
      case tkMethod:
      case tkInterface:
      case tkProcedure:
        break;
      case tkVariant:
      case tkClassRef:
      case tkPointer:
      case tkUnknown:
        // These kinds end the whole read, since ReadMember rethrows this exception.
        RaiseNotSupported(AType->Kind(), AName, true);
      default:
        found = ReadScalar(AType, AName, ABase64, AValue, ATarget);
    }
  } catch (const EQEVSerializationSupportedException&) {
    throw;
  } catch (const std::exception& e) {
    // A value that does not read leaves its member as it was.
    AddReadProblem(AName + ": " + e.what());
  }
  return found;
}

// The view points into the FReadText member, so it stays valid only until the next ReadText call.
bool TqevSerializer::ReadText(const std::string& AName, std::string_view& AText) {
  if (!ReadValue(AName, FReadText)) return false;
  AText = FReadText;
  return true;
}

// With an in-place target ReadScalar writes the storage itself and AValue stays empty, so Set is
// skipped; it runs only when ReadScalar filled AValue anyway, as for currency. Non-scalars are
// read into their current value, so held objects and arrays are kept, and then set back.
void TqevSerializer::ReadMemberOf(const TMember& AMember, void* AInstance, bool ABase64) {
  if (AMember.Scalar) {
    // A field of its own storage takes the value in place. Otherwise a text that does not convert leaves
    // the value out, and the member is set to what it held, as before.
    void* target = AMember.InPlace ? AMember.Field->Address(AInstance) : nullptr;
    TValue value;
    if (ReadMember(AMember.Type, AMember.Name, ABase64, value, target) && (!target || value.TypeInfo()))
      AMember.Set(AInstance, value.TypeInfo() ? value : AMember.Get(AInstance));
    return;
  }
  TValue value = AMember.Get(AInstance);
  if (ReadMember(AMember.Type, AMember.Name, ABase64, value)) AMember.Set(AInstance, value);
}

bool TqevSerializer::ReadScalar(const TRttiType* AType, const std::string& AName, bool ABase64,
                                TValue& AValue, void* ATarget) {
  std::string_view text;
  if (!ReadText(AName, text)) return false;
  std::string decoded;
  // The decoded bytes live in decoded, and the view is moved to point at them.
  if (ABase64) text = decoded = FromBase64Text(text);
  // The value goes to the target's storage when there is one, else into AValue.
  const TTypeOps& ops = AType->Ops();
  // A value goes straight into the target's storage when one is given and the type supports it;
  // otherwise it is boxed into AValue. The real lambda below does the same.
  auto ordinal = [&](int64_t v) {
    if (ATarget && ops.AssignOrdinal)
      ops.AssignOrdinal(ATarget, v);
    else
      AValue = TValue::FromOrdinal(AType, v);
  };
  auto real = [&](long double v) {
    if (ATarget && ops.AssignFloat)
      ops.AssignFloat(ATarget, v);
    else
      AValue = TValue::FromFloat(AType, v);
  };
  switch (AType->Kind()) {
    case tkInteger:
    case tkInt64: {
      int64_t v = 0;
      // Unsigned parsing keeps the top bit: "18446744073709551615" is stored as the bits of -1,
      // while "-1" fails and raises.
      if (AType->OrdType() == otUQWord) {
        uint64_t u = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), u);
        if (ec != std::errc() || end != text.data() + text.size()) RaiseNotInteger(text);
        v = static_cast<int64_t>(u);
      } else {
        v = ParseID(text);
      }
      ordinal(v);
      return true;
    }
    case tkChar:
    case tkWChar: {
      // "(empty)" gives 0, and only the first code point is kept, so "ab" reads as 'a'.
      const std::u32string chars = platform::text::DecodeUtf8(text == "(empty)" ? std::string_view() : text);
      ordinal(chars.empty() ? 0 : static_cast<int64_t>(chars[0]));
      return true;
    }
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      // "(empty)" reads as an empty string, so a string whose content is that word also reads back
      // empty.
      if (text == "(empty)") text = {};
      if (ATarget && ops.AssignText)
        ops.AssignText(ATarget, text);
      else
        AValue = TValue::FromText(AType, text);
      return true;
    case tkEnumeration: {
      // An unknown identifier gives a negative value, so no value is set and the member stays
      // unchanged.
      const int64_t v = AType->GetEnumValue(text);
      if (v >= 0) ordinal(v);
      return true;
    }
    case tkFloat: {
      switch (FloatFormOf(AType)) {
        case TFloatForm::Date:
          // Unlike an unknown number, an unparseable date is stored, as NoDateValue.
          real(DeserializedDate(text));
          break;
        case TFloatForm::Time:
          real(DeserializedTime(text));
          break;
        case TFloatForm::DateTime:
          real(DeserializedDateTime(text));
          break;
        // Currency always goes into AValue, even when a target is given; ReadMemberOf then sets it
        // because the value has type information.
        case TFloatForm::Currency: {
          platform::types::Currency c;
          if (text.find_first_not_of("0123456789+-.eE") == std::string_view::npos &&
              platform::types::Currency::TryParse(text, c, '.'))
            AValue = TValue(AType, std::any(c));
          break;
        }
        case TFloatForm::Number: {
          long double f = 0;
          // A text that fails the parse leaves no value, and the member stays unchanged.
          if (TryParseSerializedFloat(text, f)) real(f);
        }
      }
      return true;
    }
    case tkSet: {
      // The brackets are optional. "[A,C]" with A at 0 and C at 2 gives 0b101, and "[]" gives 0,
      // which clears the set. Names are not trimmed, so "A, C" looks up " C", which is unknown and
      // leaves the whole set unchanged.
      std::string_view body = text;
      if (body.size() >= 2 && body.front() == '[' && body.back() == ']')
        body = body.substr(1, body.size() - 2);
      const TRttiType* element = AType->SetElementType();
      uint64_t bits = 0;
      while (!body.empty() && element) {
        const size_t comma = body.find(',');
        const std::string_view name = body.substr(0, comma);
        const int64_t v = element->GetEnumValue(name);
        if (v < 0 || v >= 64) return true;  // an unknown identifier leaves the member unchanged
        bits |= uint64_t{1} << v;
        if (comma == std::string_view::npos) break;
        body.remove_prefix(comma + 1);
      }
      ordinal(static_cast<int64_t>(bits));
      return true;
    }
    default:
      // A nullable: "(empty)" clears it, any other text is converted to its value type.
      if (HasNullableLayout(AType)) SetNullableFromText(AValue, text);
      return true;
  }
}

// The text picks the case: "null" clears, a number refers to an object already read, and an empty
// text means a nested element with the object's members. Each present element returns true, even
// when it is ignored.
bool TqevSerializer::ReadObject(const TRttiType* AType, const std::string& AName, TValue& AValue) {
  std::string_view text;
  if (!ReadText(AName, text)) return false;
  TObject* current = AValue.AsObject();
  // A member that may own its object keeps it: replacing it would lose the object.
  const bool replaceable = !current || FReadingNotOwned;
  if (platform::text::SameText(text, "null")) {
    if (replaceable) AValue = TValue::FromObject(nullptr, AType);
    return true;
  }
  if (!text.empty()) {
    // A non-numeric text makes ParseID raise, which ReadMember records as a problem. An id not yet
    // registered, such as one whose object comes later in the document, is ignored.
    auto it = FReadClasses.find(ParseID(text));
    if (it == FReadClasses.end()) return true;
    TObject* target = it->second;
    // A back-reference must fit the member's type.
    if (!replaceable || !target->InheritsFrom(AType)) return true;
    AValue = TValue::FromObject(target, AType);
    return true;
  }
  // A missing node returns true with nothing read.
  if (!EnterNode(AName)) return true;
  TRestore<bool> inArray(FInArray);
  TObject* created = nullptr;
  // A made object that cannot be read is freed: nothing else refers to it yet, or the read ends.
  auto discard = [&] {
    if (!created) return;
    FCreatedObjects.erase(created);
    delete created;
    AValue = TValue::FromObject(nullptr, AType);
  };
  try {
    TObject* object = current;
    if (!object) {
      // An array item looks up a class by the member's type name, since item elements are named by
      // index. Any other element looks up a class by the element name, which must inherit from the
      // member's type; for the root that name is its class name.
      const TRttiMethod* constructor = FInArray ? ElementConstructor(AType) : ConstructorFor(AType, AName);
      if (!constructor) {
        LeaveNode();
        return true;
      }
      object = constructor->Invoke(nullptr, {}).AsObject();
      if (!object) {
        LeaveNode();
        return true;
      }
      created = object;
      FCreatedObjects.insert(object);
      AValue = TValue::FromObject(object, AType);
    }
    FInArray = false;
    std::string idText;
    try {
      // A missing, non-numeric or duplicate id stops this object, and it is freed if it was made
      // here.
      if (!ReadAttribute("id", idText))
        throw EQEVSerializationException(
            platform::text::Format(SAttributeNotFoundInDeserialization, {"id", AName}));
      const int64_t id = ParseID(idText);
      if (FReadClasses.count(id)) throw EQEVSerializationException("Duplicate id " + idText);
      // Registered before the members are read, so nested id texts that point to this object
      // resolve.
      FReadClasses[id] = object;
    } catch (...) {
      discard();
      throw;
    }
    // From here on back-references may point to the object: an error ends the reading of its
    // members and the object stays.
    try {
      const TRttiType* type = object->ClassType();
      // The flag is set per member and restored afterwards, so the caller's NotOwned setting is
      // back in force once this object is read.
      TRestore<bool> notOwned(FReadingNotOwned);
      // Reading always uses FSerializationType; the class attribute only affects writing.
      for (const TMember& m : SelectMembers(type, FSerializationType)) {
        FReadingNotOwned = m.NotOwned;
        if (m.ListHelper)
          ReadList(object, m.Name);
        else
          ReadMemberOf(m, object, m.Base64);
      }
    } catch (const EQEVSerializationSupportedException&) {
      discard();
      throw;
    } catch (const std::exception& e) {
      AddReadProblem(AName + ": " + e.what());
    }
  } catch (...) {
    LeaveNode();
    throw;
  }
  LeaveNode();
  return true;
}

// Finds a registered class by name; it must be a class inheriting from AType, and its default
// constructor is returned.
const TRttiMethod* TqevSerializer::ConstructorFor(const TRttiType* AType, std::string_view AClassName) const {
  const TRttiType* type = TTypeRegistry::Shared().FindType(AClassName);
  return type && type->Kind() == tkClass && type->InheritsFrom(AType) ? FindDefaultConstructor(type)
                                                                      : nullptr;
}

// A null result is cached as well, so a missing class is looked up once per read; DeserializeBytes
// clears the cache.
const TRttiMethod* TqevSerializer::ElementConstructor(const TRttiType* AType) {
  // The elements of a list are mostly of one class: it is looked up once a reading.
  if (const auto it = FElementConstructors.find(AType); it != FElementConstructors.end()) return it->second;
  const TRttiMethod* constructor = ConstructorFor(AType, AType->Name());
  FElementConstructors.emplace(AType, constructor);
  return constructor;
}

// Reads a list written by WriteList: the stored count is read and dropped, the list is cleared,
// the items are read, each is passed to Add, and Pack runs last.
bool TqevSerializer::ReadList(TObject* AList, const std::string& AName) {
  if (!EnterRecord(AName)) return false;
  TRestore<bool> inArray(FInArray);
  try {
    FInArray = false;
    const TRttiType* type = AList->ClassType();
    if (const TRttiField* helper = type->GetField("FListHelper")) {
      for (const TMember& m : SelectMembers(helper->FieldType(), stField)) {
        if (m.Field->Name() != "FCount") continue;
        TValue count = TValue::Zero(m.Type);
        ReadMember(m.Type, m.Name, m.Base64, count);  // the count follows from the items
      }
    }
    // The list is emptied first so the read items are not appended after old ones.
    if (const TRttiMethod* clear = type->GetMethod("Clear")) clear->Invoke(AList, {});
    const TRttiProperty* list = type->GetProperty("List");
    const TRttiMethod* add = type->GetMethod("Add");
    if (list && add) {
      const auto* element = FindAttribute<ElementAttribute>(list->GetAttributes());
      TValue items = list->GetValue(AList);
      const bool owning = ObjectListOwnsItems(AList);
      bool read = false;
      try {
        read = ReadArray(list->PropertyType(), element ? element->ElementName() : list->Name(), false, items);
      } catch (const EQEVSerializationSupportedException&) {
        // The read ends: the items made for an owning list go with it.
        for (size_t i = 0; owning && i < items.GetArrayLength(); ++i)
          if (TObject* object = items.GetArrayElement(i).AsObject(); object && FCreatedObjects.erase(object))
            delete object;
        throw;
      }
      if (read) {
        for (size_t i = 0; i < items.GetArrayLength(); ++i) {
          const TValue item = items.GetArrayElement(i);
          if (owning) {
            // An owning list takes only the objects made for it: never nil, never one held elsewhere.
            TObject* object = item.AsObject();
            // Erasing from FCreatedObjects claims the object, so no object is added to an owning
            // list twice. A list that does not own its items adds every item, nil and
            // back-references included.
            if (!object || !FCreatedObjects.erase(object)) continue;
          }
          const TValue args[] = {item};
          add->Invoke(AList, args);
        }
      }
    }
    if (const TRttiMethod* pack = type->GetMethod("Pack")) pack->Invoke(AList, {});
  } catch (...) {
    LeaveRecord();
    throw;
  }
  LeaveRecord();
  return true;
}

// Byte arrays marked Base64 come from one text. A static array keeps its length and takes only as
// many bytes as fit (10 bytes into 4 elements fill 4), while a dynamic array is resized to the
// byte count.
bool TqevSerializer::ReadArray(const TRttiType* AType, const std::string& AName, bool ABase64,
                               TValue& AValue) {
  const TRttiType* element = AType->ElementType();
  const bool isStatic = AType->Kind() == tkArray;
  if (ABase64 && IsNamed(element, "Byte")) {
    std::string_view text;
    if (!ReadText(AName, text)) return false;
    const std::vector<uint8_t> bytes = TqevBase64::Decode(text);
    size_t length = bytes.size();
    if (isStatic)
      length = std::min(length, AValue.GetArrayLength());
    else
      AValue.SetArrayLength(length);
    for (size_t i = 0; i < length; ++i) AValue.SetArrayElement(i, TValue::FromOrdinal(element, bytes[i]));
    return true;
  }
  int count = 0;
  if (!EnterArray(AName, count)) return false;
  TRestore<bool> inArray(FInArray);
  try {
    FInArray = true;
    // A negative count from EnterArray counts as 0.
    size_t length = static_cast<size_t>(std::max(count, 0));
    if (isStatic)
      length = std::min(length, AValue.GetArrayLength());
    else
      AValue.SetArrayLength(length);
    for (size_t i = 0; i < length; ++i) {
      // A static array item starts from its zero value, a dynamic one from the existing element,
      // so an object already held there is read into rather than replaced.
      TValue item = isStatic ? TValue::Zero(element) : AValue.GetArrayElement(i);
      // Items are looked up by their index as the element name; an item that is missing or fails
      // keeps its previous value.
      if (ReadMember(element, std::to_string(i), false, item)) AValue.SetArrayElement(i, item);
    }
  } catch (...) {
    LeaveArray();
    throw;
  }
  LeaveArray();
  return true;
}

bool TqevSerializer::ReadRecord(const TRttiType* AType, const std::string& AName, TValue& AValue) {
  // The record starts from zero rather than from its current value, so fields missing from the
  // document end up zero; AValue is replaced only once the record element is found.
  TValue record = TValue::Zero(AType);
  if (!EnterRecord(AName)) return false;
  AValue = record;
  TRestore<bool> inArray(FInArray);
  try {
    FInArray = false;
    void* data = AValue.GetReferenceToRawData();
    // Record fields are read without Base64, as WriteRecord writes them.
    for (const TMember& m : SelectMembers(AType, stField)) ReadMemberOf(m, data, false);
  } catch (...) {
    LeaveRecord();
    throw;
  }
  LeaveRecord();
  return true;
}

// ---- text, streams and files ----

std::string TqevSerializer::Serialize(TObject* AObject) {
  // Builds the document bytes first and turns them into text with DocumentBytesToText.
  return DocumentBytesToText(SerializeToBytes(AObject));
}

std::string TqevSerializer::SerializeToBytes(TObject* AObject) {
  std::stringstream stream;
  SerializeToStream(AObject, stream);
  // Calling str() on an rvalue stream lets the buffer be moved out instead of copied.
  return std::move(stream).str();
}

// Reads from the start whatever the stream's position, so the stream must be seekable. Reading
// stops once more than ALimit bytes are gathered, so an oversized stream returns more than the
// limit (by at most one 64 KiB chunk) and never a cut copy that looks whole.
std::string TqevSerializer::ReadDocumentBytes(std::istream& AStream, size_t ALimit) {
  AStream.clear();
  AStream.seekg(0);
  std::string bytes;
  char buffer[65536];
  while (AStream && bytes.size() <= ALimit) {
    AStream.read(buffer, sizeof buffer);
    bytes.append(buffer, static_cast<size_t>(AStream.gcount()));
  }
  return bytes;
}

void TqevSerializer::SerializeToFile(TObject* AObject, const std::string& AFileName) {
  std::stringstream stream;
  SerializeToStream(AObject, stream);
  // The whole document is built in memory and handed to WriteFileWhole in one call.
  WriteFileWhole(AFileName, stream.str());
}

void TqevSerializer::Deserialize(TObject*& AObject, std::string_view ADataString) {
  std::string store;
  // store lives until DeserializeBytes returns, so the bytes TextToDocumentBytes places in it stay
  // valid for the whole read.
  DeserializeBytes(AObject, TextToDocumentBytes(ADataString, store));
}

void TqevSerializer::DeserializeFromFile(TObject*& AObject, const std::string& AFileName) {
  // Opened in binary mode so the bytes are not changed on the way in; a file that does not open
  // raises EFOpenError.
  std::ifstream file(AFileName, std::ios::binary);
  if (!file) throw platform::rtl::EFOpenError("Cannot open file \"" + AFileName + "\"");
  DeserializeFromStream(AObject, file);
}
