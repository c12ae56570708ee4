// Writing and reading a JSON document of 10,000 small objects, as the invoice dump holds them, and
// the same objects through the serializer's JSON and XML back ends.
#include "qev.core.json.h"
#include "qev.serialization.helper.h"

#include "platform.rtti.lists.h"

#include <mutex>

#include <benchmark/benchmark.h>

namespace {

constexpr int ObjectCount = 10000;

// The rate of objects written or read, beside the time of one pass over all of them.
void ReportObjects(benchmark::State& state) {
  state.counters["objects/s"] = benchmark::Counter(double(ObjectCount) * state.iterations(), benchmark::Counter::kIsRate);
}

std::unique_ptr<TqevJsonDocument> BuildDocument(bool formated) {
  auto doc = std::make_unique<TqevJsonDocument>();
  doc->SetFormated(formated);
  auto items = std::make_unique<TJSONArray>();
  for (int i = 0; i < ObjectCount; ++i) {
    auto item = std::make_unique<TJSONObject>();
    item->AddPair("@id", std::to_string(i + 2))
        .AddPair("FName", "Kov\u00e1cs \u00e9s T\u00e1rsa Kft. / " + std::to_string(i))
        .AddPair("FCount", std::to_string(i % 17))
        .AddPair("FDate", "2024-03-05")
        .AddPair("FAmount", "1234.5");
    items->Add(std::move(item));
  }
  auto list = std::make_unique<TJSONObject>();
  list->AddPair("@id", "1").AddPair("List", std::move(items));
  doc->AddPair("TObjectList<TSample>", std::move(list));
  return doc;
}

void BM_JsonWrite(benchmark::State& state) {
  const auto doc = BuildDocument(state.range(0) != 0);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = doc->ToString();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  ReportObjects(state);
  state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_JsonWrite)->Arg(0)->Arg(1)->ArgName("formated")->Unit(benchmark::kMillisecond);

void BM_JsonRead(benchmark::State& state) {
  const std::string text = BuildDocument(state.range(0) != 0)->ToString();
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  for (auto _ : state) {
    TqevJsonDocument doc;
    if (doc.Parse(bytes, 0) < 0) state.SkipWithError("document did not parse");
    benchmark::DoNotOptimize(doc.Count());
  }
  ReportObjects(state);
  state.SetBytesProcessed(int64_t(bytes.size()) * state.iterations());
}
BENCHMARK(BM_JsonRead)->Arg(0)->Arg(1)->ArgName("formated")->Unit(benchmark::kMillisecond);

void BM_JsonBuild(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BuildDocument(false)->Count());
  ReportObjects(state);
}
BENCHMARK(BM_JsonBuild)->Unit(benchmark::kMillisecond);

// The same 10,000 objects through the serializer: an owning list of small registered objects.
class TBenchItem : public platform::rtti::TObject {
public:
  std::string FName;
  int32_t FCount = 0;
  double FAmount = 0;
};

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
  if (list.Count() == 0) {
    for (int i = 0; i < ObjectCount; ++i) {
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
  platform::rtti::TObjectList<TBenchItem>* FItems = new platform::rtti::TObjectList<TBenchItem>;
};

TBenchHolder* BenchHolder() {
  using namespace platform::rtti;
  static std::once_flag once;
  static TBenchHolder holder;
  std::call_once(once, [] {
    BenchList();
    RegisterClass<TBenchHolder, TObject>("bench", "TBenchHolder").Field("FItems", &TBenchHolder::FItems, mvPrivate);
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
    TBenchHolder holder;
    XMLDeserialize(&holder, text);
    if (holder.FItems->Count() != ObjectCount) state.SkipWithError("list did not read");
  }
  ReportObjects(state);
}
BENCHMARK(BM_XMLSerializerRead)->Arg(0)->Arg(1)->ArgName("formated")->Unit(benchmark::kMillisecond);

}  // namespace
