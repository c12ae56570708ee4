#pragma once

// Configuration objects that keep themselves as JSON through the serializer: in a file, or as the
// text of a data-set field.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform.rtti.types.h"

using TNotifyEvent = std::function<void(platform::rtti::TObject* Sender)>;

// A node of a configuration tree: knows its owner and whether it changed. A change goes up to the root.
class TCustomBaseConfig : public platform::rtti::TObject {
public:
  explicit TCustomBaseConfig(TCustomBaseConfig* AOwner = nullptr) : FOwnerConfig(AOwner) {}
  TCustomBaseConfig(const TCustomBaseConfig&) = delete;
  TCustomBaseConfig& operator=(const TCustomBaseConfig&) = delete;

  // The node's own flag; containers answer for their children.
  virtual bool GetChanged() const { return FChanged; }
  // Passes a change to the owner.
  virtual void NotifyChange();
  virtual void Change();
  virtual void UnChange() { FChanged = false; }

  bool Changed() const { return GetChanged(); }
  TCustomBaseConfig* OwnerConfig() const { return FOwnerConfig; }

protected:
  // A setter's work: a different value is stored and marks the change, an equal one does nothing.
  template <typename T>
  void SetValue(T& AField, const T& AValue) {
    if (AField == AValue) return;
    AField = AValue;
    Change();
  }

private:
  friend void RegisterConfigTypes();
  bool FChanged = false;
  TCustomBaseConfig* FOwnerConfig = nullptr;
};

// The child nodes of a container node, owned here: a child made by Add is freed with the list, also
// when a later child of the same constructor fails. GetChanged, UnChange and Assign walk them all.
class TConfigChildren {
public:
  template <typename T>
  T* Add(TCustomBaseConfig* AOwner) {
    auto child = std::make_unique<T>(AOwner);
    T* node = child.get();
    FChildren.push_back({std::move(child), [](TCustomBaseConfig& ATarget, const TCustomBaseConfig& ASource) {
                           static_cast<T&>(ATarget).Assign(static_cast<const T&>(ASource));
                         }});
    return node;
  }
  bool GetChanged() const;
  void UnChange();
  // Another container's children of the same classes, made in the same order.
  void Assign(const TConfigChildren& ASource);

private:
  struct TChild {
    std::unique_ptr<TCustomBaseConfig> Node;
    void (*AssignFrom)(TCustomBaseConfig& ATarget, const TCustomBaseConfig& ASource);
  };
  std::vector<TChild> FChildren;
};

// The root of a configuration: loads, saves and reports its changes.
class TCustomConfig : public TCustomBaseConfig {
public:
  using TCustomBaseConfig::TCustomBaseConfig;

  void NotifyChange() override;

  // Reads the stored form and leaves the configuration unchanged; whether anything was read.
  bool Load();
  // What the last Load left out of the stored form and why (the settings concerned keep their values).
  const std::vector<std::string>& LoadProblems() const { return FLoadProblems; }
  // Writes the stored form when something changed; the flags stay as they are.
  void Save();

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent AValue) { FOnChange = std::move(AValue); }

protected:
  virtual bool DoLoad() = 0;
  virtual void DoSave() = 0;
  std::vector<std::string> FLoadProblems;

private:
  TNotifyEvent FOnChange;
};

// A configuration kept in a JSON file.
class TCustomFileConfig : public TCustomConfig {
public:
  using TCustomConfig::TCustomConfig;

  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& AValue) { FFileName = AValue; }
  bool FormatedOutput() const { return FFormatedOutput; }
  void SetFormatedOutput(bool AValue) { FFormatedOutput = AValue; }

protected:
  bool DoLoad() override;
  void DoSave() override;

private:
  friend void RegisterConfigTypes();
  std::string FFileName;
  bool FFormatedOutput = false;
};

// The record of a data set that holds a configuration as the text of one of its fields. The database
// layer's data sets are bound through it.
class IConfigDataSet {
public:
  virtual ~IConfigDataSet() = default;
  virtual bool Active() const = 0;
  // Standing on a record, an appended one included.
  virtual bool HasCurrentRecord() const = 0;
  // In edit, insert or set-key state.
  virtual bool Editing() const = 0;
  virtual void Edit() = 0;
  virtual void Post() = 0;
  virtual bool FieldIsNull(const std::string& AFieldName) const = 0;
  virtual std::string FieldText(const std::string& AFieldName) const = 0;
  virtual void SetFieldText(const std::string& AFieldName, const std::string& AText) = 0;
};

// A configuration kept as unformatted JSON in a field of the current record.
class TCustomDataSetConfig : public TCustomConfig {
public:
  using TCustomConfig::TCustomConfig;

  IConfigDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(IConfigDataSet* AValue) { FDataSet = AValue; }
  const std::string& FieldName() const { return FFieldName; }
  void SetFieldName(const std::string& AValue) { FFieldName = AValue; }

protected:
  bool DoLoad() override;
  void DoSave() override;

private:
  friend void RegisterConfigTypes();
  // A named field of an open data set that stands on a record.
  bool IsUsable() const;

  IConfigDataSet* FDataSet = nullptr;
  std::string FFieldName;
};

// Describes the configuration bases to the type registry. Safe to call more than once.
void RegisterConfigTypes();
