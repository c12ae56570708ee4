/*
 * Reads a data-version-3 invoice document into the import invoice. The flow is version 2's:
 * ReadInvoiceStart, then head, partners, lines and summary. It differs in three places. The
 * customer is read with its VAT status. Only line elements named "line" are taken. Simplified
 * amounts carry a per-rate VAT content from which the line's percentage is derived.
 */
#include "noi.reader.v3.h"

#include "noi.reader.amounts.h"

using namespace noi::amounts;

void InitializeNOIReaderV3() {
  TCustomInvoiceReader::RegisterReader(nv3, &TInvoiceReaderV3::Create);
}

void TInvoiceReaderV3::ReadInvoice() {
  TImportInvoice* invoice = Invoice();
  TXMLNode element = ReadInvoiceStart();
  if (!element) return;
  if (TXMLNode head = Find(element, "invoiceHead")) {
    ReadInvoiceDetail(Find(head, "invoiceDetail"));
    ReadPartner(invoice->Supplier(), Find(head, "supplierInfo"), "supplier");
    ReadCustomer(invoice->Customer(), Find(head, "customerInfo"));
  }
  if (TXMLNode lines = Find(element, "invoiceLines")) {
    std::vector<TXMLNode> nodes;
    for (TXMLNode child : lines.ChildElements()) {
      // Matching is on the local name, so any prefix is accepted and any other child element of
      // invoiceLines is skipped.
      if (child.LocalName() == "line") nodes.push_back(child);
    }
    ReadLines(nodes, [this](TImportInvoiceLine* ALine, TXMLNode ANode) { ReadLine(ALine, ANode); });
  }
  ReadTotals(Find(element, "invoiceSummary"));
}

void TInvoiceReaderV3::ReadCustomer(TImportInvoicePartner* ACustomer, TXMLNode ACustomerInfo) const {
  ACustomer->SetCustomerVatStatus(
      StrToCustomerVatStatus(ReadNodeValue<std::string>(ACustomerInfo, "customerVatStatus")));
  // For a private person only the placeholder name is set and nothing else is read, so the tax
  // numbers and address stay as they were.
  if (ACustomer->CustomerVatStatus() == cvsPrivatePerson) {
    ACustomer->SetName("<Magánszemély>");
    return;
  }
  ACustomer->SetName(ReadNodeValue<std::string>(ACustomerInfo, "customerName"));
  TXMLNode vatData = Find(ACustomerInfo, "customerVatData");
  TXMLNode taxNumber = Find(vatData, "customerTaxNumber");
  // The member of a VAT group stands inside the group's customerTaxNumber.
  std::string member = ReadTaxNumber(Find(vatData, "groupMemberTaxNumber"));
  // The member's tax number is looked for directly under customerVatData first, then inside
  // customerTaxNumber.
  if (member.empty()) member = ReadTaxNumber(Find(taxNumber, "groupMemberTaxNumber"));
  SetPartnerTaxNumbers(ACustomer, ReadTaxNumber(taxNumber), member);
  ACustomer->SetEUTaxNumber(ReadNodeValue<std::string>(vatData, "communityVatNumber"));
  ACustomer->SetThirdStateTaxNumber(ReadNodeValue<std::string>(vatData, "thirdStateTaxId"));
  ReadAddress(ACustomer, Find(ACustomerInfo, "customerAddress"));
}

void TInvoiceReaderV3::ReadLine(TImportInvoiceLine* ALine, TXMLNode ALineNode) const {
  ReadLineCommon(ALine, ALineNode);
  if (TXMLNode normal = Find(ALineNode, "lineAmountsNormal")) {
    ReadLineAmountsNormal(ALine, normal);
    return;
  }
  TXMLNode simplified = Find(ALineNode, "lineAmountsSimplified");
  ALine->SetLineGrossAmount(ReadNodeValue<Currency>(simplified, "lineGrossAmountSimplified"));
  ALine->SetLineGrossAmountHUF(ReadNodeValue<Currency>(simplified, "lineGrossAmountSimplifiedHUF"));
  TXMLNode rate = Find(simplified, "lineVatRate");
  const Currency content =
      Find(rate, "vatContent") ? ReadNodeValue<Currency>(rate, "vatContent") : Currency();
  // A content of 1 (all of the gross is VAT) has no net to take a percentage of.
  if (content > Currency() && content < Currency(1)) {
    ALine->SetVatPercentage(static_cast<int32_t>(
        RoundRatio(__int128(content.Raw()) * 100, (Currency(1) - content).Raw(), 0, rmEven).Round()));
  }
  // The VAT case is read only when the line has a rate element.
  if (rate) ReadLineVatCase(ALine, rate);
  ALine->SetLineVatAmount(Multiply(ALine->LineGrossAmount(), content, Invoice()->RoundDigit(), rmEven));
  // The forint VAT is rounded to whole units, while the currency VAT uses the invoice's round
  // digit.
  ALine->SetLineVatAmountHUF(Multiply(ALine->LineGrossAmountHUF(), content, 0, rmEven));
  ALine->SetLineNetAmount(ALine->LineGrossAmount() - ALine->LineVatAmount());
  ALine->SetLineNetAmountHUF(ALine->LineGrossAmountHUF() - ALine->LineVatAmountHUF());
}

void TInvoiceReaderV3::ReadTotals(TXMLNode ASummary) {
  TImportInvoice* invoice = Invoice();
  TXMLNode grossData = Find(ASummary, "summaryGrossData");
  // The gross totals are read from summaryGrossData first; if that element is missing, the
  // simplified branch below fills them in.
  invoice->SetInvoiceGrossAmount(ReadNodeValue<Currency>(grossData, "invoiceGrossAmount"));
  invoice->SetInvoiceGrossAmountHUF(ReadNodeValue<Currency>(grossData, "invoiceGrossAmountHUF"));
  if (TXMLNode normal = Find(ASummary, "summaryNormal")) {
    ReadSummaryNormal(normal);
    return;
  }
  // Simplified content rates sit one level deeper here than in version 2, below vatRate.
  const TSimplifiedTotals totals = ReadSummariesSimplified(ASummary, "vatRate\\vatContent");
  if (!totals.Found) return;
  // summaryGrossData is optional: the rates' own gross amounts then make up the total.
  if (!grossData) {
    invoice->SetInvoiceGrossAmount(totals.Gross);
    invoice->SetInvoiceGrossAmountHUF(totals.GrossHUF);
  }
  invoice->SetInvoiceVatAmount(totals.Vat);
  invoice->SetInvoiceVatAmountHUF(totals.VatHUF);
  // The net totals are the gross (read or summed) less the summed VAT, so each pair adds up to its
  // gross.
  invoice->SetInvoiceNetAmount(invoice->InvoiceGrossAmount() - totals.Vat);
  invoice->SetInvoiceNetAmountHUF(invoice->InvoiceGrossAmountHUF() - totals.VatHUF);
}
