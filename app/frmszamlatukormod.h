#pragma once
// The default chart of accounts: the posting accounts every firm starts from.
#include <memory>

#include "common.configdataset.h"
#include "common.feladas.h"
#include "frmbasedbdialog.h"

class Tframe_FELADASCONFIG;

class Tfrm_SZAMLATUKORMOD : public Tfrm_BASEDBDIALOG {
public:
  // ADataSet is the settings table, already in edit state.
  explicit Tfrm_SZAMLATUKORMOD(platform::sqlite::TDataSet* ADataSet, QWidget* AOwner = nullptr);
  ~Tfrm_SZAMLATUKORMOD() override;

  static bool Execute(platform::sqlite::TDataSet* ADataSet) {
    return ExecuteDialog<Tfrm_SZAMLATUKORMOD>(ADataSet);
  }

  Tframe_FELADASCONFIG* frame_DFELADASCONFIG;

  // Writes the accounts into the settings record and makes them the defaults at once.
  void BeforePost() override;

  TFeladasConfig* Config() const noexcept { return FConfig.get(); }

private:
  std::unique_ptr<TFeladasConfig> FConfig;
  TConfigDataSetBinding FConfigBinding;
};
