#pragma once

// Kulcs-Soft general-ledger import (codes KS and KSQBL): the invoice file (32 columns), the line file
// ".001" (18 columns) and the partner file ".002" (10 columns).

#include <memory>

#include "converter.csv.h"

class TKulcsSoftConverter : public TCSVCollapsedConverter {
public:
  using TCSVCollapsedConverter::TCSVCollapsedConverter;

protected:
  void DoWrite() override;
  int TargetColumnCount() const override { return 32; }

private:
  void WritePartner(const TImportInvoicePartner& APartner, int APartnerID);
  void WriteLine(const TImportInvoice& AInvoice, const TCustomImportInvoiceLine& ALine, int AInvoiceCounter);

  std::unique_ptr<TCSVWriter> FPartner;
  std::unique_ptr<TCSVWriter> FLines;
  int FLineID = 0;
};

void RegisterKulcsSoftConverters();
