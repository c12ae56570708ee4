#pragma once

// NOVITAX import (code NTAX): the invoice file (74 columns, one row per written line) and the
// partner file "<name>_partner.csv" (22 columns, one row per new partner).

#include <memory>
#include <string>

#include "converter.csv.h"

class TNovitaxConverter : public TCSVCollapsedConverter {
public:
  using TCSVCollapsedConverter::TCSVCollapsedConverter;

protected:
  void DoWrite() override;
  int TargetColumnCount() const override { return 74; }

private:
  void WritePartner(const TImportInvoicePartner& APartner, int APartnerID);

  std::unique_ptr<TCSVWriter> FPartnerCSV;
};

// The invoice number in at most 10 characters: the year as its last two digits when it is the last
// (else the first) of several runs, and leading zeros dropped from every numeric run. A numeric run
// that is no 32-bit integer (too long, or digits other than 0-9) is kept as it stands.
std::string ShortenInvoiceNumber(const std::string& AText, int AYear);

void RegisterNovitaxConverter();
