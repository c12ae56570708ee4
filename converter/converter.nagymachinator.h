#pragma once

// Nagy Machinátor's import (code NMQBL): 38 columns of the online invoicing service's layout, a title
// row, then one row per invoice line; every assigned cell is quoted, cells never assigned stay bare.

#include "converter.quibill.h"

class TNagyMachintaorQuibillConverter : public TQuibillConverter {
public:
  using TQuibillConverter::TQuibillConverter;

protected:
  void BeginWrite() override;
  void DoWrite() override;
  int TargetColumnCount() const override { return 38; }
};

void RegisterNagyMachinatorConverter();
