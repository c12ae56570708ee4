/*
 * Implements the configuration bases. Change sets a node's own flag, and NotifyChange passes it up
 * the owner chain, with each TCustomConfig on the way also running its OnChange. Containers answer
 * GetChanged and UnChange through their TConfigChildren. Load clears the problems, runs the
 * subclass's DoLoad, then resets every flag. Save calls DoSave only when something reports a
 * change. The file form keeps the JSON in FFileName; the data-set form keeps it in a field of the
 * current record.
 */
#include "common.config.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "platform.rtl.exceptions.h"
#include "platform.rtti.registry.h"
#include "qev.serialization.attr.h"
#include "qev.serialization.helper.h"

using namespace platform::rtti;

void TCustomBaseConfig::NotifyChange() {
  if (FOwnerConfig) FOwnerConfig->NotifyChange();
}

// Only this node's flag is set; its owners are notified but not flagged, so a container learns of
// the change through its children's GetChanged.
void TCustomBaseConfig::Change() {
  FChanged = true;
  NotifyChange();
}

void TCustomConfig::NotifyChange() {
  TCustomBaseConfig::NotifyChange();
  if (FOnChange) FOnChange(this);
}

bool TConfigChildren::GetChanged() const {
  return std::any_of(FChildren.begin(), FChildren.end(),
                     [](const TChild& c) { return c.Node->GetChanged(); });
}

void TConfigChildren::UnChange() {
  for (TChild& c : FChildren) c.Node->UnChange();
}

// Children are paired by position up to the shorter list, and each pair is copied through the
// target's stored cast, so both lists must hold the same classes in the same order.
void TConfigChildren::Assign(const TConfigChildren& ASource) {
  for (std::size_t i = 0; i < FChildren.size() && i < ASource.FChildren.size(); ++i)
    FChildren[i].AssignFrom(*FChildren[i].Node, *ASource.FChildren[i].Node);
}

// UnChange runs even when nothing was read, so defaults that constructors set through setters stop
// counting as changes.
bool TCustomConfig::Load() {
  FLoadProblems.clear();
  const bool result = DoLoad();
  UnChange();
  return result;
}

void TCustomConfig::Save() {
  if (GetChanged()) DoSave();
}

bool TCustomFileConfig::DoLoad() {
  std::error_code ec;
  // The error_code overload turns a filesystem error into a plain false instead of an exception.
  if (FFileName.empty() || !std::filesystem::is_regular_file(FFileName, ec)) return false;
  JSonDeserializeFromFile(this, FFileName, &FLoadProblems);
  return true;
}

void TCustomFileConfig::DoSave() {
  if (FFileName.empty()) throw platform::rtl::Exception("Nincs megadva a fájl név!");
  const std::filesystem::path folder = std::filesystem::path(FFileName).parent_path();
  std::error_code ec;
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
    throw platform::rtl::Exception("A(z) \"" + folder.string() + "\" mappa nem létezik!");
  JSonSerializeToFile(this, FFormatedOutput, FFileName, false);
}

bool TCustomDataSetConfig::IsUsable() const {
  return !FFieldName.empty() && FDataSet && FDataSet->Active() && FDataSet->HasCurrentRecord();
}

bool TCustomDataSetConfig::DoLoad() {
  if (!IsUsable() || FDataSet->FieldIsNull(FFieldName)) return false;
  JSonDeserialize(this, FDataSet->FieldText(FFieldName), &FLoadProblems);
  return true;
}

void TCustomDataSetConfig::DoSave() {
  if (!IsUsable()) return;
  // True when the data set was not already editing: only then does this method enter edit state
  // and post. An edit the caller opened is left open and not posted.
  const bool edited = !FDataSet->Editing();
  if (edited) FDataSet->Edit();
  FDataSet->SetFieldText(FFieldName, JSonSerialize(this, false, false));
  if (edited) FDataSet->Post();
}

void RegisterConfigTypes() {
  static std::once_flag once;
  // RegisterSystemTypes comes first because TObject is named as a base below. The NonSerialized
  // fields keep the flags, the owner and the storage names out of the JSON.
  std::call_once(once, [] {
    RegisterSystemTypes();
    constexpr std::string_view unit = "common.config";
    using B = TCustomBaseConfig;
    RegisterClass<B, TObject>(unit, "TCustomBaseConfig")
        .Field("FChanged", &B::FChanged, mvPrivate, {Attr<NonSerialized>()})
        .Field("FOwnerConfig", &B::FOwnerConfig, mvPrivate, {Attr<NonSerialized>()})
        .ReadOnlyProperty("Changed", &B::Changed, mvPublic)
        .ReadOnlyProperty("OwnerConfig", &B::OwnerConfig, mvPublic);
    RegisterClass<TCustomConfig, B>(unit, "TCustomConfig");
    using F = TCustomFileConfig;
    RegisterClass<F, TCustomConfig>(unit, "TCustomFileConfig")
        .Field("FFileName", &F::FFileName, mvPrivate, {Attr<NonSerialized>()})
        .Field("FFormatedOutput", &F::FFormatedOutput, mvPrivate, {Attr<NonSerialized>()})
        .Property("FileName", &F::FileName, &F::SetFileName, mvPublic)
        .Property("FormatedOutput", &F::FormatedOutput, &F::SetFormatedOutput, mvPublic);
    using D = TCustomDataSetConfig;
    RegisterClass<D, TCustomConfig>(unit, "TCustomDataSetConfig")
        .Field("FFieldName", &D::FFieldName, mvPrivate, {Attr<NonSerialized>()})
        .Property("FieldName", &D::FieldName, &D::SetFieldName, mvPublic);
  });
}
