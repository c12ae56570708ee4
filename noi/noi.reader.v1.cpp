/*
 * Reads a data-version-1 invoice document into the import invoice. ReadInvoice walks
 * invoiceExchange in a fixed order: head data, partners, original invoice number, lines, then
 * summary. ReadLine takes each line's amounts from either its normal or its simplified block.
 * SetLineForintAmounts then fills the line's forint values from the exchange rate set while
 * reading the head, so the head has to come before the lines. ReadTotals runs last and always
 * derives the gross totals as net plus VAT.
 */
#include "noi.reader.v1.h"

#include "noi.reader.amounts.h"

using namespace noi::amounts;

void InitializeNOIReaderV1() {
  // Binds the nv1 data version to this class's factory, so ReadInvoiceData can create a reader for
  // documents of that version.
  TCustomInvoiceReader::RegisterReader(nv1, &TInvoiceReaderV1::Create);
}

void TInvoiceReaderV1::ReadInvoice() {
  TImportInvoice* invoice = Invoice();
  // Paths use a backslash between element names; the root Invoice is the first step of the path.
  TXMLNode exchange = Find(DocumentNode(), "Invoice\\invoiceExchange");
  if (TXMLNode head = Find(exchange, "invoiceHead")) {
    if (TXMLNode data = Find(head, "invoiceData")) {
      // An unrecognised or absent category falls back to icNormal.
      invoice->SetInvoiceCategory(
          StrToEnumDef(ReadNodeValue<std::string>(data, "invoiceCategory"), icNormal));
      invoice->SetInvoiceNumber(ReadNodeValue<std::string>(data, "invoiceNumber"));
      invoice->SetInvoiceIssueDate(ReadNodeValue<TDate>(data, "invoiceIssueDate"));
      invoice->SetInvoiceDeliveryDate(ReadNodeValue<TDate>(data, "invoiceDeliveryDate"));
      invoice->SetInvoiceDeliveryPeriodStart(ReadNodeValue<TDate>(data, "invoiceDeliveryPeriodStart"));
      invoice->SetInvoiceDeliveryPeriodEnd(ReadNodeValue<TDate>(data, "invoiceDeliveryPeriodEnd"));
      invoice->SetPaymentDate(ReadNodeValue<TDate>(data, "paymentDate"));
      // A missing or unknown method reads as pmCash; the next line marks the method invalid only
      // when the element is absent altogether.
      invoice->SetPaymentMethod(StrToEnumDef(ReadNodeValue<std::string>(data, "paymentMethod"), pmCash));
      invoice->SetPaymentMethodInvalid(!Find(data, "paymentMethod"));
      invoice->SetCurrencyCode(ReadNodeValue<std::string>(data, "currencyCode"));
      // The exchange rate is set here, before the lines are read, because KeepsCurrencyAmounts and
      // Converted depend on it for every line's forint amounts.
      invoice->SetExchangeRate(ReadExchangeRate(data, "exchangeRate"));
      invoice->SetSmallBusiness(ReadNodeValue<bool>(data, "smallBusinessIndicator"));
      invoice->SetSelfBilling(ReadNodeValue<bool>(data, "selfBillingIndicator"));
      invoice->SetCashAccounting(ReadNodeValue<bool>(data, "cashAccountingIndicator"));
    }
    ReadPartner(invoice->Supplier(), Find(head, "supplierInfo"), "supplier");
    ReadPartner(invoice->Customer(), Find(head, "customerInfo"), "customer");
  }
  invoice->SetOriginalInvoiceNumber(
      ReadNodeValue<std::string>(exchange, "invoiceReference\\originalInvoiceNumber"));
  if (TXMLNode lines = Find(exchange, "invoiceLines")) {
    const std::vector<TXMLNode> nodes = lines.ChildElements();
    // Every child element of invoiceLines is handed to ReadLines, with no filtering by name.
    ReadLines(nodes, [this](TImportInvoiceLine* ALine, TXMLNode ANode) { ReadLine(ALine, ANode); });
  }
  // Totals come after the lines, and are read even when the summary element is missing.
  ReadTotals(Find(exchange, "invoiceSummary"));
}

void TInvoiceReaderV1::ReadLine(TImportInvoiceLine* ALine, TXMLNode ALineNode) const {
  const TImportInvoice* invoice = Invoice();
  ALine->SetLineDescription(ReadNodeValue<std::string>(ALineNode, "lineDescription"));
  ALine->SetAdvanceIndicator(ReadNodeValue<bool>(ALineNode, "advanceIndicator"));
  ALine->SetUnitOfMeasure(StrToEnumDef(ReadNodeValue<std::string>(ALineNode, "unitOfMeasure"), umOwn));
  ALine->SetUnitOfMeasureStr(ReadNodeValue<std::string>(ALineNode, "unitOfMeasureOwn"));
  ALine->SetUnitPrice(ReadNodeValue<Currency>(ALineNode, "unitPrice"));
  ALine->SetQuantity(ReadNodeValue<Currency>(ALineNode, "quantity"));

  // A line has either normal or simplified amounts. The normal block wins and returns early, so
  // the simplified block is only looked at when no normal one exists.
  if (TXMLNode normal = Find(ALineNode, "lineAmountsNormal")) {
    if (TXMLNode rate = Find(normal, "lineVatRate")) {
      ALine->SetVatPercentage(RateToPercentage(ReadNodeValue<Currency>(rate, "vatPercentage")));
      ReadLineVatCase(ALine, rate);
    }
    ALine->SetLineNetAmount(ReadNodeValue<Currency>(normal, "lineNetAmount"));
    ALine->SetLineVatAmount(ReadNodeValue<Currency>(normal, "lineVatAmount"));
    ALine->SetLineGrossAmount(ReadNodeValue<Currency>(normal, "lineGrossAmountNormal"));
    // A zero VAT with a positive rate means the VAT was not given. It is derived from the gross
    // amount when that exists (net 100, gross 127 gives VAT 27). Otherwise it comes from the net
    // amount and percentage through Percent, rounded away from zero at the invoice's round digit,
    // and the gross is rebuilt as net plus VAT.
    if (ALine->LineVatAmount() == Currency() && ALine->VatPercentage() > 0) {
      if (ALine->LineGrossAmount() != Currency()) {
        ALine->SetLineVatAmount(ALine->LineGrossAmount() - ALine->LineNetAmount());
      } else {
        ALine->SetLineVatAmount(
            Percent(ALine->LineNetAmount(), ALine->VatPercentage(), invoice->RoundDigit(), rmAwayFromZero));
        ALine->SetLineGrossAmount(ALine->LineNetAmount() + ALine->LineVatAmount());
      }
    }
    // A line still without a gross amount, such as a zero-rate line, takes its net amount as
    // gross.
    if (ALine->LineGrossAmount() == Currency()) ALine->SetLineGrossAmount(ALine->LineNetAmount());
    // The forint VAT given in the document is passed on; an absent one reads as zero and is
    // converted instead.
    SetLineForintAmounts(ALine, ReadNodeValue<Currency>(normal, "lineVatAmountHUF"));
    return;
  }
  if (TXMLNode simplified = Find(ALineNode, "lineAmountsSimplified")) {
    // lineVatContent is the VAT's share of the gross amount (0.2126), not an amount.
    ALine->SetLineGrossAmount(ReadNodeValue<Currency>(simplified, "lineGrossAmountSimplified"));
    // With a gross of 1270 and a content of 0.2126 the product is 270.002; at round digit 0 and
    // even rounding the VAT is 270 and the net 1000.
    ALine->SetLineVatAmount(Multiply(ALine->LineGrossAmount(),
                                     ReadNodeValue<Currency>(simplified, "lineVatContent"),
                                     invoice->RoundDigit(), rmEven));
    ALine->SetLineNetAmount(ALine->LineGrossAmount() - ALine->LineVatAmount());
    // Simplified lines carry no forint VAT, so a zero is passed and the forint VAT is always
    // converted from the currency VAT.
    SetLineForintAmounts(ALine, Currency());
  }
}

bool TInvoiceReaderV1::KeepsCurrencyAmounts() const {
  // The comparison is with exactly 1, so a rate of 1.0001 still converts.
  return IsForintInvoice() || Invoice()->ExchangeRate() == Currency(1);
}

// A zero AVatHUF (none given) becomes the converted VAT.
void TInvoiceReaderV1::SetLineForintAmounts(TImportInvoiceLine* ALine, Currency AVatHUF) const {
  // When the currency amounts are kept, all three forint amounts are plain copies and the given
  // forint VAT is ignored.
  if (KeepsCurrencyAmounts()) {
    ALine->SetLineNetAmountHUF(ALine->LineNetAmount());
    ALine->SetLineVatAmountHUF(ALine->LineVatAmount());
    ALine->SetLineGrossAmountHUF(ALine->LineGrossAmount());
    return;
  }
  if (AVatHUF == Currency()) AVatHUF = Converted(ALine->LineVatAmount());
  ALine->SetLineVatAmountHUF(AVatHUF);
  ALine->SetLineGrossAmountHUF(Converted(ALine->LineGrossAmount()));
  // The forint net is what is left of the converted gross after the forint VAT, so the three
  // forint amounts always add up even when conversion rounds.
  ALine->SetLineNetAmountHUF(ALine->LineGrossAmountHUF() - AVatHUF);
}

void TInvoiceReaderV1::ReadTotals(TXMLNode ASummary) {
  TImportInvoice* invoice = Invoice();
  if (TXMLNode normal = Find(ASummary, "summaryNormal")) {
    invoice->SetInvoiceNetAmount(ReadNodeValue<Currency>(normal, "invoiceNetAmount"));
    // Only a forint invoice copies the net here; a rate-1 foreign invoice still goes through
    // Converted.
    invoice->SetInvoiceNetAmountHUF(IsForintInvoice() ? invoice->InvoiceNetAmount()
                                                      : Converted(invoice->InvoiceNetAmount()));
    invoice->SetInvoiceVatAmount(ReadNodeValue<Currency>(normal, "invoiceVatAmount"));
    // The forint VAT of a normal summary is taken from the document as it stands, not converted.
    invoice->SetInvoiceVatAmountHUF(ReadNodeValue<Currency>(normal, "invoiceVatAmountHUF"));
  } else {
    // Without summaryNormal the simplified summaries are summed; when none is found the invoice
    // keeps the net and VAT values it already had.
    const TSimplifiedTotals totals = ReadSummariesSimplified(ASummary, "vatContent");
    if (totals.Found) {
      // Version 1 carries no forint amounts here: they come from the exchange rate.
      const bool keep = KeepsCurrencyAmounts();
      invoice->SetInvoiceVatAmount(totals.Vat);
      invoice->SetInvoiceVatAmountHUF(keep ? totals.Vat : Converted(totals.Vat));
      invoice->SetInvoiceNetAmount(totals.Gross - totals.Vat);
      invoice->SetInvoiceNetAmountHUF(keep ? invoice->InvoiceNetAmount()
                                           : Converted(totals.Gross) - invoice->InvoiceVatAmountHUF());
    }
  }
  // Runs on every path, so the gross totals are always net plus VAT, including after a summary
  // that was not found.
  invoice->SetInvoiceGrossAmount(invoice->InvoiceNetAmount() + invoice->InvoiceVatAmount());
  invoice->SetInvoiceGrossAmountHUF(invoice->InvoiceNetAmountHUF() + invoice->InvoiceVatAmountHUF());
}
