#pragma once

// The general CSV of the online invoicing service (code QBA): 44 columns, a title row, then one row
// per invoice line with the invoice's data repeated on every row.

#include <string>

#include "converter.csv.h"

class TQuibillConverter : public TCSVConverter {
public:
  using TCSVConverter::TCSVConverter;

protected:
  void DoWrite() override;
  int TargetColumnCount() const override { return 44; }

  // "HS" modification, "SS" cancellation, "ES" advance, "VS" final invoice deducting an advance, else "SZ".
  static std::string GetInvoiceTypeCode(const TImportInvoice& AInvoice);
  // The VAT percentage from 1 on, else the text of the zero-rate kind.
  std::string GetVatColumn(const TCustomImportInvoiceLine& ALine) const;
  // The street address of the partner without the city.
  std::string StreetAddress(const TImportInvoicePartner& APartner) const;
};

// The VAT text of a zero-rate kind (0 to 5).
std::string GetVatKindText(int AKind);

void RegisterQuibillConverter();
