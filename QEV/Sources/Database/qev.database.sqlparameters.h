#pragma once

#include "qev.database.h"

#include <string>
#include <string_view>

// A parameter name is an identifier: [A-Za-z_][A-Za-z0-9_]*.
bool IsValidParamName(std::string_view AParamName);

// Whether the SQL text uses the parameter: a colon directly before the name, the name as a whole
// word, letters compared without regard to case. A name that is no identifier raises
// EQEVDatabaseException, since it would become part of the pattern.
bool SQLUsesParameter(std::string_view ASQL, std::string_view AParamName);

#include "platform.rtti.variant.h"
#include "qev.core.collections.h"

#include <functional>
#include <set>
#include <vector>

class TqevSQLParameters;

// An object that wants to hear of parameter changes.
class IqevSQLParameterController {
public:
  virtual ~IqevSQLParameterController() = default;
  virtual void ParamValuesChanged() = 0;
  virtual void ParamConditionsChanged() = 0;
  virtual void ParameterServerDestroyed() = 0;
};

// A parameter set that tells its controllers of changes.
class IqevSQLParameterServer {
public:
  virtual ~IqevSQLParameterServer() = default;
  virtual void RegisterParameterController(IqevSQLParameterController* AController) = 0;
  virtual void UnregisterParameterController(IqevSQLParameterController* AController) = 0;
};

class TqevSQLParamItem : public TCollectionItem {
public:
  using TqevSQLParamGetValueEvent =
      std::function<void(TqevSQLParamItem& Sender, platform::rtti::Variant& AValue)>;
  using TCollectionItem::TCollectionItem;

  const std::string& Name() const noexcept { return FName; }
  void SetName(std::string AValue) { FName = std::move(AValue); }
  // The stored value as the GetParamValue handler, when there is one, supplies or changes it.
  platform::rtti::Variant Value();
  void SetValue(const platform::rtti::Variant& AValue);
  bool ParamCondition() const noexcept { return FParamCondition; }
  void SetParamCondition(bool AValue) noexcept { FParamCondition = AValue; }
  bool ParamConditionActive() const noexcept { return FParamConditionActive; }
  void SetParamConditionActive(bool AValue);
  TqevSQLParamGetValueEvent GetParamValue;
  TqevSQLParameters* SQLParameters() const;

private:
  std::string FName;
  platform::rtti::Variant FValue;
  bool FParamConditionActive = false;
  bool FParamCondition = false;
};

class TqevSQLParamsCollection : public TqevOwnedCollection<TqevSQLParamItem, TqevSQLParameters> {
public:
  using TqevOwnedCollection::TqevOwnedCollection;
  TqevSQLParamItem* GetItemByName(const std::string& AName) const;
};

enum TqevSQLParamChangeState { csValue, csCondition };
using TqevSQLParamChangeStates = std::set<TqevSQLParamChangeState>;

// Named default values of statement parameters, with a chain of master sets behind them.
class TqevSQLParameters : public IqevSQLParameterController, public IqevSQLParameterServer {
public:
  TqevSQLParameters();
  ~TqevSQLParameters() override;
  TqevSQLParameters(const TqevSQLParameters&) = delete;
  TqevSQLParameters& operator=(const TqevSQLParameters&) = delete;

  // While designing, changes notify nobody and the master link is not registered.
  bool Designing = false;

  TqevSQLParamsCollection& Parameters() noexcept { return FParameters; }
  TqevSQLParameters* MasterParameters() const noexcept { return FMasterParameters; }
  void SetMasterParameters(TqevSQLParameters* AValue);

  void BeginUpdate() { ++FUpdatingCount; }
  void EndUpdate();
  bool IsUpdating() const noexcept { return FUpdatingCount > 0; }

  int ParameterCount() const;
  TqevSQLParamItem* Params(int Index) const;
  TqevSQLParamItem* ParamByName(const std::string& AName) const;
  platform::rtti::Variant ParamValues(const std::string& AName) const;
  void SetParamValues(const std::string& AName, const platform::rtti::Variant& AValue);

  void ParamValuesChanged() override;
  void ParamConditionsChanged() override;
  void ParameterServerDestroyed() override;
  void RegisterParameterController(IqevSQLParameterController* AController) override;
  void UnregisterParameterController(IqevSQLParameterController* AController) override;

  void MarkChanged(TqevSQLParamChangeState AState);

private:
  void Notify();

  TqevSQLParameters* FMasterParameters = nullptr;
  std::vector<IqevSQLParameterController*> FControllers;
  int FUpdatingCount = 0;
  TqevSQLParamsCollection FParameters;
  TqevSQLParamChangeStates FChangeStates;
};
