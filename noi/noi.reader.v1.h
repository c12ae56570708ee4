#pragma once

// Data version 1.x: root element Invoice, the invoice below invoiceExchange.

#include <memory>

#include "noi.reader.h"

class TInvoiceReaderV1 : public TCustomInvoiceReader {
public:
  static std::unique_ptr<TCustomInvoiceReader> Create() {
    return std::unique_ptr<TCustomInvoiceReader>(new TInvoiceReaderV1());
  }

protected:
  void ReadInvoice() override;

private:
  void ReadLine(TImportInvoiceLine* ALine, TXMLNode ALineNode) const;
  void ReadTotals(TXMLNode ASummary);
  // A forint invoice, or one at the rate 1: the forint amounts are the currency amounts.
  bool KeepsCurrencyAmounts() const;
  void SetLineForintAmounts(TImportInvoiceLine* ALine, Currency AVatHUF) const;
};

// Registers the reader for nv1; start-up calls it.
void InitializeNOIReaderV1();
