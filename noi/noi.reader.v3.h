#pragma once

// Data version 3.0: as 2.0, with VAT case codes, VAT content rates and the customer's VAT status.

#include <memory>

#include "noi.reader.h"

class TInvoiceReaderV3 : public TCustomInvoiceReader {
public:
  static std::unique_ptr<TCustomInvoiceReader> Create() {
    return std::unique_ptr<TCustomInvoiceReader>(new TInvoiceReaderV3());
  }

protected:
  void ReadInvoice() override;

private:
  void ReadLine(TImportInvoiceLine* ALine, TXMLNode ALineNode) const;
  void ReadTotals(TXMLNode ASummary);
  void ReadCustomer(TImportInvoicePartner* ACustomer, TXMLNode ACustomerInfo) const;
};

// Registers the reader for nv3; start-up calls it.
void InitializeNOIReaderV3();
