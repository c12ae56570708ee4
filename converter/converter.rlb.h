#pragma once

// RLB-60 imports: the dBase table KSZLAKET.DBF (code RLBKSZ, one record per invoice with up to four
// VAT-rate groups) and the CSV file (code RLBCSV, 21 columns: an invoice row, then its line rows).

#include <string>

#include "converter.csv.h"

// The RLB VAT code of a VAT percentage.
int GetRLBVatCode(int AVatPercentage);

class TRLBConverterKSZLAKET : public TCustomConverter {
public:
  using TCustomConverter::TCustomConverter;

protected:
  void DoWrite() override;
};

class TRLBCSVConverter : public TCSVCollapsedConverter {
public:
  using TCSVCollapsedConverter::TCSVCollapsedConverter;

protected:
  void DoWrite() override;
  int TargetColumnCount() const override { return 21; }

private:
  void WriteInvoiceRow(const TImportInvoice& AInvoice);
  void WriteLineRow(const TImportInvoice& AInvoice, const TCustomImportInvoiceLine& ALine);

  bool FIsFirstRow = true;
  const TImportInvoicePartner* FPartner = nullptr;
};

void RegisterRLBConverters();
