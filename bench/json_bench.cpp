// Writing and reading a JSON document of 10,000 small objects, as the invoice dump holds them, and
// the same objects through the serializer's JSON and XML back ends; 10,000 objects of 13 fields
// through the serializer beside RapidJSON writing the same text and reading it back field by field.
#include "qev.core.json.h"
#include "qev.serialization.helper.h"

#include "platform.rtti.lists.h"

#include <charconv>
#include <mutex>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

// Every benchmark here builds or reads this many objects, and ReportObjects multiplies it by the
// iteration count, so changing it changes both the work done and the reported rate.
constexpr int ObjectCount = 10000;

// The rate of objects written or read, beside the time of one pass over all of them.
void ReportObjects(benchmark::State& state) {
  // kIsRate divides the total, ObjectCount times the iterations, by the elapsed time. For example,
  // 50 iterations taking 2 s report 250,000 objects/s.
  state.counters["objects/s"] =
      benchmark::Counter(double(ObjectCount) * state.iterations(), benchmark::Counter::kIsRate);
}

// The document's single top-level pair holds an object with "@id" 1 and a "List" array of
// ObjectCount objects. Item i gets "@id" i + 2, so the ids run from 2 to 10,001 after the list's
// own 1. Every scalar, counts and amounts included, is added as a string. The flag only sets how
// ToString lays the text out.
std::unique_ptr<TqevJsonDocument> BuildDocument(bool formated) {
  auto doc = std::make_unique<TqevJsonDocument>();
  doc->SetFormated(formated);
  auto items = std::make_unique<TJSONArray>();
  for (int i = 0; i < ObjectCount; ++i) {
    auto item = std::make_unique<TJSONObject>();
    // FCount cycles through 0 to 16 (i % 17), and the name gains the index, so no two names are
    // equal.
    item->AddPair("@id", std::to_string(i + 2))
        .AddPair("FName", "Kov\u00e1cs \u00e9s T\u00e1rsa Kft. / " + std::to_string(i))
        .AddPair("FCount", std::to_string(i % 17))
        .AddPair("FDate", "2024-03-05")
        .AddPair("FAmount", "1234.5");
    // Each item passes to the array by move; the array then passes to the list object, and the
    // list passes to the document.
    items->Add(std::move(item));
  }
  auto list = std::make_unique<TJSONObject>();
  list->AddPair("@id", "1").AddPair("List", std::move(items));
  doc->AddPair("TObjectList<TSample>", std::move(list));
  return doc;
}

void BM_JsonWrite(benchmark::State& state) {
  // The document is built once, outside the timed loop, so only ToString is measured. range(0) is
  // the formated argument, 0 or 1.
  const auto doc = BuildDocument(state.range(0) != 0);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = doc->ToString();
    // Every pass writes the same text, so the size from the last pass serves SetBytesProcessed.
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  ReportObjects(state);
  state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}
// Runs twice, as formated:0 and formated:1, with the value reaching BuildDocument through
// range(0).
BENCHMARK(BM_JsonWrite)->Arg(0)->Arg(1)->ArgName("formated")->Unit(benchmark::kMillisecond);

void BM_JsonRead(benchmark::State& state) {
  // The text is written once in the chosen layout and copied into bytes for Parse; only parsing is
  // timed.
  const std::string text = BuildDocument(state.range(0) != 0)->ToString();
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  for (auto _ : state) {
    // A new document is made on each pass, so every parse starts empty, and the document's
    // teardown falls inside the timing.
    TqevJsonDocument doc;
    // A negative result from Parse is taken as failure and marks the run as an error.
    if (doc.Parse(bytes, 0) < 0) state.SkipWithError("document did not parse");
    benchmark::DoNotOptimize(doc.Count());
  }
  ReportObjects(state);
  state.SetBytesProcessed(int64_t(bytes.size()) * state.iterations());
}
BENCHMARK(BM_JsonRead)->Arg(0)->Arg(1)->ArgName("formated")->Unit(benchmark::kMillisecond);

void BM_JsonBuild(benchmark::State& state) {
  // Times building alone, including freeing the document, since the temporary unique_ptr dies at
  // the end of the statement.
  for (auto _ : state) benchmark::DoNotOptimize(BuildDocument(false)->Count());
  ReportObjects(state);
}
BENCHMARK(BM_JsonBuild)->Unit(benchmark::kMillisecond);

// The same 10,000 objects through the serializer: an owning list of small registered objects.
class TBenchItem : public platform::rtti::TObject {
public:
  // Only these three fields are registered, so only they reach the serializer's text.
  std::string FName;
  int32_t FCount = 0;
  double FAmount = 0;
};

// Registers the types once per process and fills a static list of ObjectCount items on the first
// call; later calls return the same list. FAmount is 1234.5 + i, so every amount differs.
platform::rtti::TObjectList<TBenchItem>* BenchList() {
  using namespace platform::rtti;
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterSystemTypes();
    RegisterClass<TBenchItem, TObject>("bench", "TBenchItem")
        .Constructor()
        .Field("FName", &TBenchItem::FName, mvPrivate)
        .Field("FCount", &TBenchItem::FCount, mvPrivate)
        .Field("FAmount", &TBenchItem::FAmount, mvPrivate);
    RegisterObjectList<TBenchItem>();
  });
  static TObjectList<TBenchItem> list;
  // The Count check makes the fill run only once, while the static list itself is constructed the
  // first time control passes its declaration.
  if (list.Count() == 0) {
    for (int i = 0; i < ObjectCount; ++i) {
      // The item is made with a plain new and handed to the list, which the comment above
      // TBenchItem calls owning.
      auto* item = new TBenchItem;
      item->FName = "Kov\u00e1cs \u00e9s T\u00e1rsa Kft. / " + std::to_string(i);
      item->FCount = i % 17;
      item->FAmount = 1234.5 + i;
      list.Add(item);
    }
  }
  return &list;
}

void BM_SerializerWrite(benchmark::State& state) {
  auto* list = BenchList();
  for (auto _ : state) benchmark::DoNotOptimize(JSonSerialize(list, false, false).size());
  ReportObjects(state);
}
BENCHMARK(BM_SerializerWrite)->Unit(benchmark::kMillisecond);

void BM_SerializerRead(benchmark::State& state) {
  // The text is made once, and each pass reads it into a new, empty list. The count check turns a
  // short read into an error.
  const std::string text = JSonSerialize(BenchList(), false, false);
  for (auto _ : state) {
    platform::rtti::TObjectList<TBenchItem> list;
    JSonDeserialize(&list, text);
    if (list.Count() != ObjectCount) state.SkipWithError("list did not read");
  }
  ReportObjects(state);
}
BENCHMARK(BM_SerializerRead)->Unit(benchmark::kMillisecond);

// The XML back end over the same list; its root element needs a class with a plain name.
class TBenchHolder : public platform::rtti::TObject {
public:
  ~TBenchHolder() override { delete FItems; }
  // Every holder makes its own list, so a holder built empty in BM_XMLSerializerRead has a list to
  // read into.
  platform::rtti::TObjectList<TBenchItem>* FItems = new platform::rtti::TObjectList<TBenchItem>;
};

// BenchList is called first so that its registration and items exist. The holder's list is then
// filled with copies of the items, so the two lists never share an item.
TBenchHolder* BenchHolder() {
  using namespace platform::rtti;
  static std::once_flag once;
  // The static holder is constructed before call_once, so its FItems list already exists when the
  // lambda fills it.
  static TBenchHolder holder;
  std::call_once(once, [] {
    BenchList();
    // Only FItems is registered, so the XML holds just the list.
    RegisterClass<TBenchHolder, TObject>("bench", "TBenchHolder")
        .Field("FItems", &TBenchHolder::FItems, mvPrivate);
    for (const TBenchItem* item : *BenchList()) holder.FItems->Add(new TBenchItem(*item));
  });
  return &holder;
}

void BM_XMLSerializerWrite(benchmark::State& state) {
  auto* holder = BenchHolder();
  for (auto _ : state) benchmark::DoNotOptimize(XMLSerialize(holder, state.range(0) != 0, false).size());
  ReportObjects(state);
}
BENCHMARK(BM_XMLSerializerWrite)->Arg(0)->Arg(1)->ArgName("formated")->Unit(benchmark::kMillisecond);

void BM_XMLSerializerRead(benchmark::State& state) {
  const std::string text = XMLSerialize(BenchHolder(), state.range(0) != 0, false);
  for (auto _ : state) {
    // The holder's constructor makes an empty FItems and its destructor frees what was read, both
    // inside the timed loop.
    TBenchHolder holder;
    XMLDeserialize(&holder, text);
    if (holder.FItems->Count() != ObjectCount) state.SkipWithError("list did not read");
  }
  ReportObjects(state);
}
BENCHMARK(BM_XMLSerializerRead)->Arg(0)->Arg(1)->ArgName("formated")->Unit(benchmark::kMillisecond);

// Thirteen fields of the kinds an invoice line has: texts, integers, amounts and a flag.
class TBenchRecord : public platform::rtti::TObject {
public:
  // Six strings, two 32-bit integers, one 64-bit integer, three doubles and a bool make thirteen
  // fields, all registered in RegisterRecords.
  std::string FNumber, FName, FCity, FStreet, FTaxNumber, FCurrency;
  int32_t FLine = 0, FYear = 0;
  int64_t FSerial = 0;
  double FQuantity = 0, FUnitPrice = 0, FVatRate = 0;
  bool FPaid = false;

  // Compares field by field for SameRecords. Doubles are compared with ==, so a value read back
  // must equal the written one exactly.
  bool operator==(const TBenchRecord& o) const {
    return FNumber == o.FNumber && FName == o.FName && FCity == o.FCity && FStreet == o.FStreet &&
           FTaxNumber == o.FTaxNumber && FCurrency == o.FCurrency && FLine == o.FLine && FYear == o.FYear &&
           FSerial == o.FSerial && FQuantity == o.FQuantity && FUnitPrice == o.FUnitPrice &&
           FVatRate == o.FVatRate && FPaid == o.FPaid;
  }
};

using TRecordList = platform::rtti::TObjectList<TBenchRecord>;

// Records calls this before building the list, so every path to the serializer has the types
// registered.
void RegisterRecords() {
  using namespace platform::rtti;
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterSystemTypes();
    RegisterClass<TBenchRecord, TObject>("bench", "TBenchRecord")
        .Constructor()
        .Field("FNumber", &TBenchRecord::FNumber, mvPrivate)
        .Field("FName", &TBenchRecord::FName, mvPrivate)
        .Field("FCity", &TBenchRecord::FCity, mvPrivate)
        .Field("FStreet", &TBenchRecord::FStreet, mvPrivate)
        .Field("FTaxNumber", &TBenchRecord::FTaxNumber, mvPrivate)
        .Field("FCurrency", &TBenchRecord::FCurrency, mvPrivate)
        .Field("FLine", &TBenchRecord::FLine, mvPrivate)
        .Field("FYear", &TBenchRecord::FYear, mvPrivate)
        .Field("FSerial", &TBenchRecord::FSerial, mvPrivate)
        .Field("FQuantity", &TBenchRecord::FQuantity, mvPrivate)
        .Field("FUnitPrice", &TBenchRecord::FUnitPrice, mvPrivate)
        .Field("FVatRate", &TBenchRecord::FVatRate, mvPrivate)
        .Field("FPaid", &TBenchRecord::FPaid, mvPrivate);
    RegisterObjectList<TBenchRecord>();
  });
}

// Returns a static list built on the first call, with every field derived from the index. For
// example, i = 5 gives FLine 6, FQuantity 6, FUnitPrice 1239.5, the second currency (5 % 5 == 0)
// and FPaid false.
const TRecordList& Records() {
  RegisterRecords();
  static TRecordList list;
  if (list.Count() == 0) {
    for (int i = 0; i < ObjectCount; ++i) {
      auto* r = new TBenchRecord;
      r->FNumber = "TLY-2024-" + std::to_string(100000 + i);
      r->FName = "Kov\u00e1cs \u00e9s T\u00e1rsa Kft. " + std::to_string(i);
      r->FCity = i % 2 ? "Budapest" : "P\u00e9cs";
      r->FStreet = "F\u0151 utca " + std::to_string(i % 200 + 1) + ".";
      // The number is 10000000 + 7i, which stays eight digits long: i = 9999 gives 10069993.
      r->FTaxNumber = std::to_string(10000000 + i * 7) + "-2-41";
      r->FCurrency = i % 5 ? "HUF" : "EUR";
      r->FLine = i % 100 + 1;
      r->FYear = 2024;
      // Shift binds tighter than |, so bit 40 is set with i in the low bits, a value that needs
      // the 64-bit field. For example, i = 5 gives 1099511627781.
      r->FSerial = int64_t{1} << 40 | i;
      r->FQuantity = 1 + i % 13;
      r->FUnitPrice = 1234.5 + i;
      r->FVatRate = 0.27;
      // True for i = 0, 3, 6 and so on, which makes about a third of the records paid.
      r->FPaid = i % 3 == 0;
      list.Add(r);
    }
  }
  return list;
}

// The peer writes the serializer's document: every scalar a string, "@id" on each object, the list's
// count in its helper record, non-ASCII as \u escapes.
using TAsciiWriter = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>>;

// Writes an integer as a JSON string, not as a number, to match the serializer's text. Any 64-bit
// decimal, 20 characters at most, fits the buffer.
template <typename T>
void WriteNumber(TAsciiWriter& AWriter, T AValue) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, AValue).ptr;
  AWriter.String(buffer, rapidjson::SizeType(end - buffer));
}

void WriteDouble(TAsciiWriter& AWriter, double AValue) {
  char buffer[32];
  // General format with 15 significant digits and no trailing zeros: 1234.5 gives "1234.5", 0.27
  // gives "0.27" and 6 gives "6".
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, AValue, std::chars_format::general, 15).ptr;
  AWriter.String(buffer, rapidjson::SizeType(end - buffer));
}

// Writes the serializer's layout key for key, in the same order, so BM_Records_SerializerWrite can
// compare the two texts byte for byte. The id counts from 1 for the list, and the records then
// take 2 to ObjectCount + 1.
std::string RapidJSONWrite(const TRecordList& AList) {
  rapidjson::StringBuffer buffer;
  TAsciiWriter w(buffer);
  int64_t id = 1;
  auto text = [&](const char* AName, const std::string& AValue) {
    w.Key(AName);
    w.String(AValue.data(), rapidjson::SizeType(AValue.size()));
  };
  w.StartObject();
  w.Key("TObjectList<bench.TBenchRecord>");
  w.StartObject();
  w.Key("@id");
  WriteNumber(w, id++);
  // FOwnsObjects and the FListHelper record with FCount come before the items, and any change of
  // order fails the byte comparison.
  w.Key("FOwnsObjects");
  w.String("True");
  w.Key("FListHelper");
  w.StartObject();
  w.Key("FCount");
  WriteNumber(w, AList.Count());
  w.Key("List");
  w.StartArray();
  for (const TBenchRecord* r : AList) {
    w.StartObject();
    w.Key("@id");
    WriteNumber(w, id++);
    text("FNumber", r->FNumber);
    text("FName", r->FName);
    text("FCity", r->FCity);
    text("FStreet", r->FStreet);
    text("FTaxNumber", r->FTaxNumber);
    text("FCurrency", r->FCurrency);
    w.Key("FLine");
    WriteNumber(w, r->FLine);
    w.Key("FYear");
    WriteNumber(w, r->FYear);
    w.Key("FSerial");
    WriteNumber(w, r->FSerial);
    w.Key("FQuantity");
    WriteDouble(w, r->FQuantity);
    w.Key("FUnitPrice");
    WriteDouble(w, r->FUnitPrice);
    w.Key("FVatRate");
    WriteDouble(w, r->FVatRate);
    w.Key("FPaid");
    w.String(r->FPaid ? "True" : "False");
    w.EndObject();
  }
  w.EndArray();
  // These three lines close the helper record, the list object and the root object, in that order.
  w.EndObject();
  w.EndObject();
  w.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

// The peer's reading: parse, then every field of every object into a plain record.
template <typename T>
T ReadNumber(const rapidjson::Value& AObject, const char* AName) {
  // The value is read as a string and parsed by from_chars. If parsing fails, from_chars leaves
  // the result at its value-initialised zero.
  const rapidjson::Value& v = AObject[AName];
  T result{};
  std::from_chars(v.GetString(), v.GetString() + v.GetStringLength(), result);
  return result;
}

// An empty vector comes back on a parse error or when the root is not an object, and callers see
// that as a count mismatch. Otherwise the root's first member, whatever its key, is taken as the
// list object.
std::vector<TBenchRecord> RapidJSONRead(const std::string& AText) {
  rapidjson::Document doc;
  doc.Parse(AText.data(), AText.size());
  std::vector<TBenchRecord> records;
  if (doc.HasParseError() || !doc.IsObject()) return records;
  const rapidjson::Value& list = doc.MemberBegin()->value["FListHelper"]["List"];
  // The vector is sized once, so each record is default-constructed and then assigned by index.
  records.resize(list.Size());
  size_t i = 0;
  for (const rapidjson::Value& o : list.GetArray()) {
    TBenchRecord& r = records[i++];
    auto text = [&](const char* AName) {
      const rapidjson::Value& v = o[AName];
      return std::string(v.GetString(), v.GetStringLength());
    };
    r.FNumber = text("FNumber");
    r.FName = text("FName");
    r.FCity = text("FCity");
    r.FStreet = text("FStreet");
    r.FTaxNumber = text("FTaxNumber");
    r.FCurrency = text("FCurrency");
    r.FLine = ReadNumber<int32_t>(o, "FLine");
    r.FYear = ReadNumber<int32_t>(o, "FYear");
    r.FSerial = ReadNumber<int64_t>(o, "FSerial");
    r.FQuantity = ReadNumber<double>(o, "FQuantity");
    r.FUnitPrice = ReadNumber<double>(o, "FUnitPrice");
    r.FVatRate = ReadNumber<double>(o, "FVatRate");
    // Any text other than exactly "True" reads as false.
    r.FPaid = text("FPaid") == "True";
  }
  return records;
}

// The counts must match first; the pairs are then compared in order, and the first mismatch ends
// the check.
bool SameRecords(const TRecordList& AList, const std::vector<TBenchRecord>& ARecords) {
  if (size_t(AList.Count()) != ARecords.size()) return false;
  for (size_t i = 0; i < ARecords.size(); ++i)
    if (!(*AList[int(i)] == ARecords[i])) return false;
  return true;
}

std::string SerializeRecords() {
  return JSonSerialize(const_cast<TRecordList*>(&Records()), false, false);
}

// The first place where two texts differ, for the error of a benchmark whose sides disagree.
std::string FirstDifference(const std::string& AOurs, const std::string& ATheirs) {
  // i stops at the first differing byte or at the end of the shorter text. The excerpt starts 40
  // bytes earlier, or at 0, and runs 120 bytes, so a difference at byte 100 shows bytes 60 to 179
  // of each text.
  size_t i = 0;
  while (i < AOurs.size() && i < ATheirs.size() && AOurs[i] == ATheirs[i]) ++i;
  const size_t from = i < 40 ? 0 : i - 40;
  return "the texts differ at byte " + std::to_string(i) + ": ours \"" + AOurs.substr(from, 120) +
         "\", theirs \"" + ATheirs.substr(from, 120) + "\"";
}

void BM_Records_SerializerWrite(benchmark::State& state) {
  // Both texts are made once, before timing. They must match byte for byte, or the run becomes an
  // error naming where they part.
  const std::string ours = SerializeRecords(), theirs = RapidJSONWrite(Records());
  // The message is kept in a static so that the c_str pointer handed to SkipWithError outlives
  // this function.
  static std::string error;
  if (ours != theirs) {
    error = FirstDifference(ours, theirs);
    state.SkipWithError(error.c_str());
  }
  for (auto _ : state) benchmark::DoNotOptimize(SerializeRecords().size());
  ReportObjects(state);
}
BENCHMARK(BM_Records_SerializerWrite)->Unit(benchmark::kMillisecond);

void BM_Records_RapidJSONWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RapidJSONWrite(Records()).size());
  ReportObjects(state);
}
BENCHMARK(BM_Records_RapidJSONWrite)->Unit(benchmark::kMillisecond);

void BM_Records_SerializerRead(benchmark::State& state) {
  const std::string text = SerializeRecords();
  {
    TRecordList list;
    JSonDeserialize(&list, text);
    // Before timing, the serializer's read-back must match what RapidJSON reads from the same
    // text, and the source records must match it too, so every field survives in both directions.
    if (!SameRecords(list, RapidJSONRead(text)) || !SameRecords(Records(), RapidJSONRead(text)))
      state.SkipWithError("the records read differ");
  }
  for (auto _ : state) {
    TRecordList list;
    JSonDeserialize(&list, text);
    if (list.Count() != ObjectCount) state.SkipWithError("list did not read");
  }
  ReportObjects(state);
}
BENCHMARK(BM_Records_SerializerRead)->Unit(benchmark::kMillisecond);

void BM_Records_RapidJSONRead(benchmark::State& state) {
  // Reads the serializer's text rather than RapidJSON's own, so both readers get the same input.
  const std::string text = SerializeRecords();
  for (auto _ : state) {
    const std::vector<TBenchRecord> records = RapidJSONRead(text);
    if (records.size() != size_t(ObjectCount)) state.SkipWithError("list did not read");
  }
  ReportObjects(state);
}
BENCHMARK(BM_Records_RapidJSONRead)->Unit(benchmark::kMillisecond);

}  // namespace
