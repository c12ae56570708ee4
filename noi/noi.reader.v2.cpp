/*
 * Reads a data-version-2 invoice document into the import invoice. ReadInvoice starts from the
 * element that ReadInvoiceStart returns and reads the detail, partners, lines and summary below
 * it. Line and summary amounts come either from their normal blocks, handled by shared base
 * methods, or from simplified blocks. Simplified blocks give gross and forint gross amounts plus a
 * VAT content rate, and the net, VAT and percentage are derived from these.
 */
#include "noi.reader.v2.h"

#include "noi.reader.amounts.h"

using namespace noi::amounts;

void InitializeNOIReaderV2() {
  TCustomInvoiceReader::RegisterReader(nv2, &TInvoiceReaderV2::Create);
}

void TInvoiceReaderV2::ReadInvoice() {
  TImportInvoice* invoice = Invoice();
  TXMLNode element = ReadInvoiceStart();
  // With no invoice element found, nothing at all is read and the invoice keeps its digest values.
  if (!element) return;
  if (TXMLNode head = Find(element, "invoiceHead")) {
    ReadInvoiceDetail(Find(head, "invoiceDetail"));
    ReadPartner(invoice->Supplier(), Find(head, "supplierInfo"), "supplier");
    ReadPartner(invoice->Customer(), Find(head, "customerInfo"), "customer");
  }
  if (TXMLNode lines = Find(element, "invoiceLines")) {
    const std::vector<TXMLNode> nodes = lines.ChildElements();
    ReadLines(nodes, [this](TImportInvoiceLine* ALine, TXMLNode ANode) { ReadLine(ALine, ANode); });
  }
  ReadTotals(Find(element, "invoiceSummary"));
}

void TInvoiceReaderV2::ReadLine(TImportInvoiceLine* ALine, TXMLNode ALineNode) const {
  ReadLineCommon(ALine, ALineNode);
  if (TXMLNode normal = Find(ALineNode, "lineAmountsNormal")) {
    ReadLineAmountsNormal(ALine, normal);
    return;
  }
  // lineVatContent is the VAT's share of the gross amount (0.2126), not an amount.
  TXMLNode simplified = Find(ALineNode, "lineAmountsSimplified");
  ALine->SetLineGrossAmount(ReadNodeValue<Currency>(simplified, "lineGrossAmountSimplified"));
  ALine->SetLineGrossAmountHUF(ReadNodeValue<Currency>(simplified, "lineGrossAmountSimplifiedHUF"));
  // With a gross of 1270 and a content of 0.2126, the VAT is 270 at round digit 0.
  ALine->SetLineVatAmount(Multiply(ALine->LineGrossAmount(),
                                   ReadNodeValue<Currency>(simplified, "lineVatContent"),
                                   Invoice()->RoundDigit(), rmEven));
  ALine->SetLineVatAmountHUF(IsForintInvoice() ? ALine->LineVatAmount() : Converted(ALine->LineVatAmount()));
  ALine->SetLineNetAmount(ALine->LineGrossAmount() - ALine->LineVatAmount());
  // The forint gross is taken from the document and the forint net is what remains after the
  // forint VAT.
  ALine->SetLineNetAmountHUF(ALine->LineGrossAmountHUF() - ALine->LineVatAmountHUF());
  // A zero net amount leaves the percentage 0 rather than dividing by it.
  if (ALine->LineNetAmount() != Currency()) {
    const Currency vatPart = ALine->LineGrossAmount() - ALine->LineNetAmount();
    ALine->SetVatPercentage(static_cast<int32_t>(
        RoundRatio(__int128(vatPart.Raw()) * 100, ALine->LineNetAmount().Raw(), 0, rmEven).Round()));
  }
}

void TInvoiceReaderV2::ReadTotals(TXMLNode ASummary) {
  TImportInvoice* invoice = Invoice();
  if (TXMLNode grossData = Find(ASummary, "summaryGrossData")) {
    invoice->SetInvoiceGrossAmount(ReadNodeValue<Currency>(grossData, "invoiceGrossAmount"));
    // These gross values are read first. A normal summary leaves them in place as far as this
    // method goes, while a simplified summary overwrites them below.
    invoice->SetInvoiceGrossAmountHUF(ReadNodeValue<Currency>(grossData, "invoiceGrossAmountHUF"));
  }
  if (TXMLNode normal = Find(ASummary, "summaryNormal")) {
    ReadSummaryNormal(normal);
    return;
  }
  const TSimplifiedTotals totals = ReadSummariesSimplified(ASummary, "vatContent");
  // No simplified summary either: the totals stay as they were, apart from any gross values read
  // above.
  if (!totals.Found) return;
  invoice->SetInvoiceGrossAmount(totals.Gross);
  invoice->SetInvoiceGrossAmountHUF(totals.GrossHUF);
  invoice->SetInvoiceVatAmount(totals.Vat);
  invoice->SetInvoiceVatAmountHUF(IsForintInvoice() ? totals.Vat : Converted(totals.Vat));
  invoice->SetInvoiceNetAmount(totals.Gross - totals.Vat);
  // The forint net is the summed forint gross less the forint VAT, which is converted unless the
  // invoice is in forint.
  invoice->SetInvoiceNetAmountHUF(totals.GrossHUF - invoice->InvoiceVatAmountHUF());
}
