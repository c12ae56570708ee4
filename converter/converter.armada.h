#pragma once

// Armada general-ledger import (code ARM): 51 columns, one row per written line of each invoice.

#include "converter.csv.h"

class TArmadaConverter : public TCSVCollapsedConverter {
public:
  using TCSVCollapsedConverter::TCSVCollapsedConverter;

protected:
  void DoWrite() override;
  int TargetColumnCount() const override { return 51; }
};

void RegisterArmadaConverter();
