/*
 * Adapts a platform::sqlite::TDataSet to IConfigDataSet, so a TCustomDataSetConfig can read and
 * write its JSON in a field of the current record. Every field call looks the field up by name
 * again. The binding holds only a reference, so the data set must outlive it.
 */
#pragma once

// Binds a configuration stored in a field to a data set of the database layer.

#include "common.config.h"
#include "platform.sqlite.dataset.h"

class TConfigDataSetBinding : public IConfigDataSet {
public:
  explicit TConfigDataSetBinding(platform::sqlite::TDataSet& ADataSet) : FDataSet(ADataSet) {}

  bool Active() const override { return FDataSet.Active(); }
  bool HasCurrentRecord() const override;
  bool Editing() const override;
  void Edit() override { FDataSet.Edit(); }
  void Post() override { FDataSet.Post(); }
  bool FieldIsNull(const std::string& AFieldName) const override {
    return FDataSet.FieldByName(AFieldName).IsNull();
  }
  std::string FieldText(const std::string& AFieldName) const override {
    return FDataSet.FieldByName(AFieldName).AsString();
  }
  void SetFieldText(const std::string& AFieldName, const std::string& AText) override {
    FDataSet.FieldByName(AFieldName).SetAsString(AText);
  }

private:
  platform::sqlite::TDataSet& FDataSet;
};
