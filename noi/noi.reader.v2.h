#pragma once

// Data version 2.0: root element InvoiceData, single or batch invoices below invoiceMain.

#include <memory>

#include "noi.reader.h"

class TInvoiceReaderV2 : public TCustomInvoiceReader {
public:
  static std::unique_ptr<TCustomInvoiceReader> Create() {
    return std::unique_ptr<TCustomInvoiceReader>(new TInvoiceReaderV2());
  }

protected:
  void ReadInvoice() override;

private:
  void ReadLine(TImportInvoiceLine* ALine, TXMLNode ALineNode) const;
  void ReadTotals(TXMLNode ASummary);
};

// Registers the reader for nv2; start-up calls it.
void InitializeNOIReaderV2();
