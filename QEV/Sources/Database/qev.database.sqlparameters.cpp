/*
 * Holds two parts: a PCRE2 test of whether SQL text names a parameter after a colon, and parameter
 * sets. A set lists its own items before its master's. Outside design time a set registers itself
 * as a controller of its master, so a change there reaches it through ParamValuesChanged or
 * ParamConditionsChanged and is passed on to its own controllers. Changes made while an update is
 * open go out as one notification.
 */
#include "qev.database.sqlparameters.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

// The name goes into the pattern unescaped, so only ASCII letters, digits and underscores pass,
// and a digit may not come first: _a1 passes, 1a fails.
bool IsValidParamName(std::string_view AParamName) {
  auto isAlpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (AParamName.empty() || !isAlpha(AParamName[0])) return false;
  for (char c : AParamName)
    if (!isAlpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

bool SQLUsesParameter(std::string_view ASQL, std::string_view AParamName) {
  if (!IsValidParamName(AParamName))
    throw EQEVDatabaseException("Invalid parameter name \"" + std::string(AParamName) + "\"");
  // Matches the name case-insensitively right after a colon, ending at a word boundary. In "where
  // id = :ID" the name id matches; in ":idx" it does not. Quotes and comments in the SQL are
  // searched too.
  const std::string pattern = "\\b(?<=:)" + std::string(AParamName) + "\\b";
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                    PCRE2_CASELESS | PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error, &errorOffset, nullptr),
      &pcre2_code_free);
  if (!code) throw EQEVDatabaseException("Invalid parameter name \"" + std::string(AParamName) + "\"");
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
      pcre2_match_data_create_from_pattern(code.get(), nullptr), &pcre2_match_data_free);
  const int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(ASQL.data()), ASQL.size(), 0, 0,
                             match.get(), nullptr);
  // pcre2_match returns a negative code both for no match and for errors, so any error reads as
  // false.
  return rc > 0;
}

#include "platform.text.casing.h"

#include <algorithm>

using platform::rtti::Variant;

platform::rtti::Variant TqevSQLParamItem::Value() {
  // The handler may replace the value the caller gets, while FValue itself stays as set.
  Variant value = FValue;
  if (GetParamValue) GetParamValue(*this, value);
  return value;
}

TqevSQLParameters* TqevSQLParamItem::SQLParameters() const {
  const auto* items = static_cast<const TqevSQLParamsCollection*>(Collection());
  return items ? items->Owner() : nullptr;
}

void TqevSQLParamItem::SetValue(const Variant& AValue) {
  // An equal value sends nothing, and at design time a change is stored without notice.
  if (FValue == AValue) return;
  FValue = AValue;
  TqevSQLParameters* owner = SQLParameters();
  if (owner && !owner->Designing) owner->MarkChanged(csValue);
}

void TqevSQLParamItem::SetParamConditionActive(bool AValue) {
  // Ignored on an item without a condition.
  if (!FParamCondition || AValue == FParamConditionActive) return;
  FParamConditionActive = AValue;
  TqevSQLParameters* owner = SQLParameters();
  if (owner && !owner->Designing) owner->MarkChanged(csCondition);
}

TqevSQLParamItem* TqevSQLParamsCollection::GetItemByName(const std::string& AName) const {
  return GetItemByFunc(
      [&](TqevSQLParamItem* AItem) { return platform::text::SameText(AItem->Name(), AName); });
}

TqevSQLParameters::TqevSQLParameters() : FParameters(this) {}

TqevSQLParameters::~TqevSQLParameters() {
  // Each controller is told on a copy of the list, because it may unregister itself while being
  // told.
  const std::vector<IqevSQLParameterController*> controllers = FControllers;
  for (IqevSQLParameterController* controller : controllers) controller->ParameterServerDestroyed();
  FControllers.clear();
  if (FMasterParameters) FMasterParameters->UnregisterParameterController(this);
}

void TqevSQLParameters::SetMasterParameters(TqevSQLParameters* AValue) {
  if (AValue == FMasterParameters) return;
  if (!Designing && FMasterParameters) FMasterParameters->UnregisterParameterController(this);
  FMasterParameters = AValue;
  if (!Designing && FMasterParameters) FMasterParameters->RegisterParameterController(this);
}

void TqevSQLParameters::EndUpdate() {
  // A call with no open update is ignored; the outermost EndUpdate sends whatever gathered.
  if (FUpdatingCount > 0 && --FUpdatingCount == 0) Notify();
}

int TqevSQLParameters::ParameterCount() const {
  return FParameters.Count() + (FMasterParameters ? FMasterParameters->ParameterCount() : 0);
}

TqevSQLParamItem* TqevSQLParameters::Params(int Index) const {
  if (Index < FParameters.Count()) return FParameters.Items(Index);
  if (FMasterParameters == nullptr) return nullptr;
  // Own items are counted first, then the master's. With 2 own items and 3 in the master, index 3
  // is the master's index 1, and an index past the end of the chain gives nullptr.
  return FMasterParameters->Params(Index - FParameters.Count());
}

TqevSQLParamItem* TqevSQLParameters::ParamByName(const std::string& AName) const {
  for (int i = 0; i < ParameterCount(); ++i)
    if (platform::text::SameText(Params(i)->Name(), AName)) return Params(i);
  return nullptr;
}

Variant TqevSQLParameters::ParamValues(const std::string& AName) const {
  TqevSQLParamItem* item = ParamByName(AName);
  return item ? item->Value() : Variant::Null();
}

void TqevSQLParameters::SetParamValues(const std::string& AName, const Variant& AValue) {
  if (TqevSQLParamItem* item = ParamByName(AName)) item->SetValue(AValue);
}

void TqevSQLParameters::ParamValuesChanged() {
  MarkChanged(csValue);
}
void TqevSQLParameters::ParamConditionsChanged() {
  MarkChanged(csCondition);
}
void TqevSQLParameters::ParameterServerDestroyed() {
  // The master is gone, so it is forgotten without unregistering.
  FMasterParameters = nullptr;
}

void TqevSQLParameters::RegisterParameterController(IqevSQLParameterController* AController) {
  // At design time both registering and unregistering do nothing.
  if (Designing) return;
  // A controller is kept once however often it registers.
  if (std::find(FControllers.begin(), FControllers.end(), AController) == FControllers.end())
    FControllers.push_back(AController);
}

void TqevSQLParameters::UnregisterParameterController(IqevSQLParameterController* AController) {
  if (Designing) return;
  FControllers.erase(std::remove(FControllers.begin(), FControllers.end(), AController), FControllers.end());
}

void TqevSQLParameters::MarkChanged(TqevSQLParamChangeState AState) {
  FChangeStates.insert(AState);
  if (!IsUpdating()) Notify();
}

void TqevSQLParameters::Notify() {
  if (FChangeStates.empty()) return;
  // A batch holding both kinds sends only ParamConditionsChanged. The states are cleared before
  // anyone is told, so changes made during the calls form a new batch.
  const bool condition = FChangeStates.count(csCondition) > 0;
  FChangeStates.clear();
  const std::vector<IqevSQLParameterController*> controllers = FControllers;
  for (IqevSQLParameterController* controller : controllers) {
    if (condition)
      controller->ParamConditionsChanged();
    else
      controller->ParamValuesChanged();
  }
}
