/*
 * Tests for the invoice generator. Each test builds a TNOIInvoice in memory with the helper
 * fillers, turns it into invoice data 3.0 XML, and checks the result in up to three ways. The XML
 * is validated against the 3.0 schema. It is read back through the reader and compared with the
 * summary that generation computed. Single elements are looked up by path. Every test calls
 * FillParties first and then adds lines or parts. Generate drives both directions in one call. The
 * suite-wide setup initialises the XML parser and the reader registries once, before any test
 * runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "noi.api.invoice.generator.h"
#include "noi.core.utils.h"
#include "noi.reader.h"
#include "noi.reader.invoicedata.h"
#include "noi_test_support.h"

using platform::types::Currency;
using platform::types::EncodeDate;
using platform::types::TDateTime;

namespace {

// Parses decimal text, so values such as "1000.50" or "385.5" are held exactly as Currency and
// never pass through a binary floating-point literal.
Currency Amount(const char* AText) {
  return Currency::Parse(AText);
}

TDateTime Date(int AYear, int AMonth, int ADay) {
  return TDateTime(EncodeDate(AYear, AMonth, ADay));
}

// Fills the header fields every generated invoice needs: number, dates and both partners with tax
// number, name and simple address. The first test compares the read-back supplier tax number with
// the literal set here, so the two must change together. The delivery date is one day before the
// issue date.
void FillParties(TNOIInvoice& AInvoice) {
  AInvoice.InvoiceNumber = "TLY-OUT-001";
  AInvoice.InvoiceIssueDate = Date(2024, 3, 5);
  AInvoice.InvoiceDeliveryDate = Date(2024, 3, 4);
  TNOISupplierInfo* supplier = AInvoice.SupplierInfo();
  supplier->TaxNumber = "12345678-2-41";
  supplier->Name = "Minta Kereskedő Kft.";
  supplier->Address()->PostalCode = "1111";
  supplier->Address()->City = "Budapest";
  supplier->Address()->AdditionalAddressDetail = "Fő utca 1.";
  TNOICustomerInfo* customer = AInvoice.CustomerInfo();
  customer->TaxNumber = "87654321-1-42";
  customer->Name = "Vevő Bt.";
  customer->Address()->PostalCode = "6720";
  customer->Address()->City = "Szeged";
  customer->Address()->AdditionalAddressDetail = "Kárász utca 2.";
}

// A normal line with net and VAT; the gross is their sum, in the invoice currency and in forint.
TNOIInvoiceLine* AddNormalLine(TNOIInvoice& AInvoice, int APercent, const char* ANet, const char* AVat,
                               const char* ANetHUF = nullptr, const char* AVatHUF = nullptr) {
  // The line number is taken from the line count after NewInvoiceLine has added the line, so lines
  // are numbered from 1 in the order they are added.
  TNOIInvoiceLine* line = AInvoice.NewInvoiceLine();
  line->LineNumber = static_cast<int>(AInvoice.InvoiceLines().size());
  line->LineExpressionIndicator = true;
  line->LineDescription = "Tétel " + std::to_string(line->LineNumber);
  TNOILineAmountsNormal* amounts = line->LineAmountsNormal();
  // Whole percents are stored as given; the generator writes them as fractions, so 27 is expected
  // on the wire as "0.27".
  amounts->LineVatRate()->VatPercentage = Currency(APercent);
  amounts->SetLineNetAmount(Amount(ANet));
  amounts->SetLineVatAmount(Amount(AVat));
  // The gross is not derived by the model here but set by the caller as net plus VAT, e.g. 1000.50
  // + 270.14 = 1270.64.
  amounts->SetLineGrossAmountNormal(Amount(ANet) + Amount(AVat));
  // Forint amounts are set only when the caller passes them, which the euro case does. For a
  // forint invoice the HUF getters already follow the base amounts, and the HUF setters have no
  // effect, as ForintTwinsFollowTheOwnInvoicesCurrency checks.
  if (ANetHUF) {
    amounts->SetLineNetAmountHUF(Amount(ANetHUF));
    amounts->SetLineVatAmountHUF(Amount(AVatHUF));
    amounts->SetLineGrossAmountNormalHUF(Amount(ANetHUF) + Amount(AVatHUF));
  }
  return line;
}

// A simplified line carries only a rate and a gross amount; there are no net or VAT amounts to
// set, and the VAT content is derived from the percentage.
TNOIInvoiceLine* AddSimplifiedLine(TNOIInvoice& AInvoice, int APercent, const char* AGross) {
  TNOIInvoiceLine* line = AInvoice.NewInvoiceLine();
  line->LineNumber = static_cast<int>(AInvoice.InvoiceLines().size());
  line->LineDescription = "Egyszerűsített " + std::to_string(line->LineNumber);
  TNOILineAmountsSimplified* amounts = line->LineAmountsSimplified();
  amounts->LineVatRate()->VatPercentage = Currency(APercent);
  amounts->SetLineGrossAmountSimplified(Amount(AGross));
  return line;
}

// A customs tariff code and an own code.
void AddProductCodes(TNOIInvoiceLine& ALine, const char* ATariffCode, const char* AOwnCode) {
  // The tariff code is added before the own code. CodesKeepLettersAndDigits relies on this order
  // when it reads the first code's productCodeValue and the second one's productCodeOwnValue.
  TNOIProductCode* code = ALine.NewProductCode();
  code->ProductCodeCategory = pcVTSZ;
  code->ProductCode = ATariffCode;
  TNOIProductCode* own = ALine.NewProductCode();
  own->ProductCodeCategory = pcOWN;
  own->ProductCode = AOwnCode;
}

// 1.5 kg of packaging at 80 a kilogram.
void FillProductFee(TNOIProductFeeData& AData) {
  AData.ProductFeeCode()->ProductCodeCategory = pcKT;
  AData.ProductFeeCode()->ProductCode = "4101";
  // The fee amount is consistent with quantity times rate, 1.5 x 80 = 120. The 120 used for
  // ProductChargeSum and TakeoverAmount in FillEveryPart matches it.
  AData.ProductFeeQuantity = Amount("1.5");
  AData.ProductFeeMeasuringUnit = pfmKG;
  AData.ProductFeeRate = Currency(80);
  AData.ProductFeeAmount = Currency(120);
}

// Every optional part the model has, filled once.
void FillEveryPart(TNOIInvoice& AInvoice) {
  // A modifying invoice with a reference to the invoice it changes. Together with the lines below,
  // every optional element is written at least once, so schema validation covers each of them.
  AInvoice.InvoiceOperation = ioModify;
  TNOIInvoiceReference* reference = AInvoice.InvoiceReference();
  reference->OriginalInvoiceNumber = "TLY-OUT-000";
  reference->ModificationIndex = 2;
  // Setting a group tax number makes the generator write the group's number as the supplier's
  // number and the own number as the member number, as PartnersTaxNumbersAndVatData checks.
  AInvoice.SupplierInfo()->GroupTaxNumber = "17777777-5-44";
  AInvoice.SupplierInfo()->CommunityVatNumber = "HU12345678";
  AInvoice.SupplierInfo()->BankAccountNumber = "11111111-22222222-33333333";
  AInvoice.SupplierInfo()->IndividualExemption = false;
  AInvoice.SupplierInfo()->ExciseLicenceNum = "HU00000000001";
  AInvoice.CustomerInfo()->GroupTaxNumber = "18888888-5-02";
  AInvoice.CustomerInfo()->BankAccountNumber = "44444444-55555555";
  TNOIFiscalRepresentativeInfo* fiscal = AInvoice.FiscalRepresentativeInfo();
  fiscal->TaxNumber = "11223344-2-13";
  fiscal->Name = "Képviselő Zrt.";
  fiscal->Address()->PostalCode = "9021";
  fiscal->Address()->City = "Győr";
  fiscal->Address()->AdditionalAddressDetail = "Baross út 3.";
  AInvoice.InvoiceDeliveryPeriodStart = Date(2024, 2, 1);
  AInvoice.InvoiceDeliveryPeriodEnd = Date(2024, 2, 29);
  AInvoice.InvoiceAccountingDeliveryDate = Date(2024, 3, 1);
  AInvoice.PeriodicalSettlement = true;
  AInvoice.SmallBusinessIndicator = false;
  AInvoice.UtilitySettlementIndicator = false;
  AInvoice.SelfBillingIndicator = false;
  AInvoice.PaymentMethod = pmTransfer;
  AInvoice.PaymentDate = Date(2024, 3, 20);
  AInvoice.CashAccountingIndicator = false;
  AInvoice.InvoiceAppearance = aiElectronic;
  // Each Add call appends one repeated entry; order numbers get two entries, so the repeated form
  // of the element is validated too.
  TNOIConventionalInvoiceInfo* info = AInvoice.ConventionalInvoiceInfo();
  info->AddOrderNumber("R-1");
  info->AddOrderNumber("R-2");
  info->AddDeliveryNote("SZL-7");
  info->AddShippingDate(Date(2024, 3, 2));
  info->AddContractNumber("K-9");
  info->AddSupplierCompanyCode("SC1");
  info->AddCustomerCompanyCode("CC1");
  info->AddDealerCode("D1");
  info->AddCostCenter("KH-10");
  info->AddProjectNumber("P-11");
  info->AddGeneralLedgerAccountNumber("911");
  info->AddGlnNumber("5990000000001");
  info->AddMaterialNumber("M-1");
  info->AddItemNumber("I-1");
  info->AddEkaerId("E0000000123456A");
  TNOIAdditionalData* data = AInvoice.NewAdditionalData();
  data->SetDataName("a00001_megjegyzes");
  data->DataDescription = "Megjegyzés";
  data->DataValue = "Köszönjük a vásárlást";

  // A 27 % line that carries nearly every line-level part: modification reference, advance,
  // product codes, quantity, discount, new vehicle, diesel purchase, product fee clause and
  // content, conventional info and additional data.
  TNOIInvoiceLine* line = AddNormalLine(AInvoice, 27, "10000", "2700");
  line->LineModificationReference()->LineNumberReference = 3;
  line->LineModificationReference()->LineOperation = loCreate;
  line->NewReferencesToOtherLines()->ReferenceToOtherLine = 1;
  // The method name is spelled as the model declares it.
  TNOIAdvanceData* advance = line->NewAdvaceData();
  advance->AdvanceIndicator = true;
  advance->AdvanceOriginalInvoice = "TLY-ELO-1";
  advance->AdvancePaymentDate = Date(2024, 1, 10);
  advance->AdvanceExchangeRate = Currency(1);
  AddProductCodes(*line, "87032190", "saját kód");
  line->LineNatureIndicator = lniProduct;
  line->Quantity = Currency(2);
  line->UnitOfMeasure = umPiece;
  line->SetUnitPrice(Currency(5000));
  line->LineDiscountData()->DiscountDescription = "Törzsvevő";
  line->LineDiscountData()->DiscountValue = Currency(100);
  line->LineDiscountData()->DiscountRate = Amount("0.01");
  line->IntermediatedService = false;
  TNOINewTransportMean* mean = line->NewNewTransportMean(tVehicle);
  mean->Brand = "Márka";
  mean->SerialNum = "VIN123";
  mean->EngineNum = "EN1";
  mean->FirstEntryIntoService = Date(2024, 1, 2);
  // The concrete transport object follows the kind passed to NewNewTransportMean. This cast
  // expects tVehicle to produce a TNOIVehicle, and the vessel and aircraft casts below expect the
  // same for their kinds.
  auto* vehicle = dynamic_cast<TNOIVehicle*>(mean->Transport());
  vehicle->EngineCapacity = Currency(1598);
  vehicle->EnginePower = Currency(85);
  vehicle->KMS = Currency(12);
  line->DepositIndicator = false;
  line->ObligatedForProductFee = true;
  line->GPCExcise = Currency(0);
  TNOIDiselOilPurchase* diesel = line->DieselOilPurchase();
  diesel->PurchaseLocation()->PostalCode = "1111";
  diesel->PurchaseLocation()->City = "Budapest";
  diesel->PurchaseLocation()->AdditionalAddressDetail = "Benzinkút";
  diesel->PurchaseDate = Date(2024, 3, 1);
  diesel->VehicleRegistrationNumber = "ABC123";
  diesel->DieselOilQuantity = Amount("40.5");
  line->NetaDeclaration = false;
  line->ProductFeeClause()->TakeoverReason = to02_aa;
  line->ProductFeeClause()->TakeoverAmount = Currency(120);
  FillProductFee(*line->LineProductFeeContent());
  line->ConventionalLineInfo()->AddCostCenter("KH-20");
  TNOIAdditionalData* lineData = line->NewAdditionalLineData();
  lineData->SetDataName("A00002_SOR");
  lineData->DataDescription = "Sor";
  lineData->DataValue = "x";

  // A 0 % line marked out of scope, carrying a vessel, a product stream with weight, and an
  // aggregate delivery date, so those alternatives are also validated.
  TNOIInvoiceLine* vessel = AddNormalLine(AInvoice, 0, "300", "0");
  vessel->LineAmountsNormal()->LineVatRate()->VatOutOfScope = vosATK;
  TNOINewTransportMean* ship = vessel->NewNewTransportMean(tVessel);
  dynamic_cast<TNOIVessel*>(ship->Transport())->Length = Amount("12.5");
  dynamic_cast<TNOIVessel*>(ship->Transport())->SailedHours = Currency(40);
  vessel->ProductFeeClause()->ProductStream = psPackaging;
  vessel->ProductFeeClause()->ProductFeeWeight = Amount("0.25");
  vessel->AggregateInvoiceLineData()->LineDeliveryDate = Date(2024, 2, 15);
  // A 0 % line under domestic reverse charge carrying an aircraft, the third transport kind.
  TNOIInvoiceLine* plane = AddNormalLine(AInvoice, 0, "1000", "0");
  plane->LineAmountsNormal()->LineVatRate()->VatDomesticReverseCharge = true;
  TNOINewTransportMean* aircraft = plane->NewNewTransportMean(tAirCraft);
  dynamic_cast<TNOIAirCraft*>(aircraft->Transport())->TakeOffWeight = Currency(900);
  dynamic_cast<TNOIAirCraft*>(aircraft->Transport())->OperationHours = Currency(5);
  // A margin-scheme line, which is another way to state a VAT rate.
  AddNormalLine(AInvoice, 0, "50", "0")->LineAmountsNormal()->LineVatRate()->MarginSchemeIndicator =
      miSecondHand;
  // A VAT amount that differs from the rate: 27 % of 100 would be 27, but the line states 20 and
  // marks the difference as refundable.
  TNOIVATRate* mismatch = AddNormalLine(AInvoice, 27, "100", "20")->LineAmountsNormal()->LineVatRate();
  mismatch->VatAmountMismatch = vamREFUNDABLE;

  // A product fee summary with one fee entry and the data of the payment evidence document, so
  // this optional summary block is also written.
  TNOIProductFeeSummary* fee = AInvoice.NewProductFeeSummary();
  fee->ProductFeeOperation = pfoDeposit;
  FillProductFee(*fee->NewProductFeeData());
  fee->ProductChargeSum = Currency(120);
  TNOIPaymentEvidenceDocumentData* evidence = fee->PaymentEvidenceDocumentData();
  evidence->EvidenceDocumentNo = "BIZ-1";
  evidence->EvidenceDocumentDate = Date(2024, 3, 3);
  evidence->ObligatedName = "Kötelezett Kft.";
  evidence->ObligatedAddress()->PostalCode = "1111";
  evidence->ObligatedAddress()->City = "Budapest";
  evidence->ObligatedAddress()->AdditionalAddressDetail = "Fő utca 9.";
  evidence->ObligatedTaxNumber = "12121212-2-41";
}

// The result of one generate-and-read round trip. ReadBack is allocated up front so Generate can
// hand it to the reader. Read records whether the reader succeeded.
struct TGenerated {
  std::string Text;
  std::unique_ptr<TImportInvoice> ReadBack = std::make_unique<TImportInvoice>();
  bool Read = false;
};

// Generates the XML with its own document owner, then reads the text back through ReadInvoiceData
// into a fresh document under a separate owner. The reader receives the text base64-encoded, and
// the invoice number is set on the import object before reading. Reader warnings fail the test but
// do not stop it. The tests read the invoice's summary after calling this, because generation
// fills it.
TGenerated Generate(TNOIInvoice& AInvoice) {
  TGenerated result;
  TXMLDocumentOwner owner;
  TXMLDocument* document = TNOIInvoiceGenerator(&owner).CreateXML(AInvoice);
  result.Text = TNOIXML::GetXMLDocText(document);
  TXMLDocumentOwner readerOwner;
  TValidationRecords warnings;
  result.ReadBack->SetInvoiceNumber(AInvoice.InvoiceNumber);
  result.Read = ReadInvoiceData(result.ReadBack.get(), OpenSSLBase64(result.Text), false,
                                TNOIXML::CreateXMLDocument(&readerOwner), warnings);
  // A non-fatal expectation, so the caller still checks the returned result; only the first
  // warning's message is shown.
  EXPECT_TRUE(warnings.empty()) << (warnings.empty() ? "" : warnings.front().Message);
  return result;
}

std::vector<std::string> SchemaErrors(const std::string& AText) {
  // Parses the text and validates it against the 3.0 schema set found under NavDir(); an empty
  // vector means the document is valid.
  return platform::xml::Document::Parse(AText).ValidateAgainstSchema(NavDir() + "/schemas/3.0/all.xsd");
}

platform::xml::Node Find(const platform::xml::Document& ADocument, const std::string& APath) {
  // Paths are relative to invoiceMain/invoice. A missing element yields a node that tests false,
  // which the tests use with EXPECT_FALSE.
  return ADocument.Root().FindPath("invoiceMain/invoice/" + APath);
}

class InvoiceGeneratorTest : public ::testing::Test {
protected:
  // Runs once before the suite's tests, so each test can generate, parse, validate and read back
  // without its own setup.
  static void SetUpTestSuite() {
    platform::xml::InitParser();
    InitializeNOICoreUtils();
    RegisterReaderInvoiceTypes();
    InitializeNOIInvoiceReaders();
  }
};

}  // namespace

// Each generated invoice is valid invoice data 3.0 and reads back through the v3 reader with the totals of
// its summary.
TEST_F(InvoiceGeneratorTest, GeneratedInvoicesValidateAndReadBackWithTheirTotals) {
  // Each case names an invoice category and a filler that runs after FillParties. Most cases are
  // lambdas; "every part" uses FillEveryPart.
  struct TCase {
    const char* Name;
    TInvoiceCategory Category;
    std::function<void(TNOIInvoice&)> Fill;
  };
  const TCase cases[] = {
      {"forint, three rates", icNormal,
       [](TNOIInvoice& AInvoice) {
         AddNormalLine(AInvoice, 27, "10000", "2700");
         AddNormalLine(AInvoice, 5, "2000", "100");
         AddNormalLine(AInvoice, 27, "1000.50", "270.14");
         // The exempt line needs an exemption case; the summary groups 0 % lines by that case as
         // well, as the next test shows.
         AddNormalLine(AInvoice, 0, "400", "0")->LineAmountsNormal()->LineVatRate()->VatExemption = veAAM;
       }},
      {"euro at 385.5", icNormal,
       [](TNOIInvoice& AInvoice) {
         AInvoice.SetCurrencyCode("EUR");
         // At 385.5 forint a euro the forint twins below are 100 x 385.5 = 38550, 27 x 385.5 =
         // 10408.50 and 50 x 385.5 = 19275.
         AInvoice.SetExchangeRate(Amount("385.5"));
         AInvoice.InvoiceType = nitEU;
         // An EU invoice to a customer identified only by a community VAT number.
         AInvoice.CustomerInfo()->CustomerVatStatus = cvsOther;
         AInvoice.CustomerInfo()->CommunityVatNumber = "ATU12345678";
         AddNormalLine(AInvoice, 27, "100", "27", "38550", "10408.50");
         AddNormalLine(AInvoice, 0, "50", "0", "19275", "0")
             ->LineAmountsNormal()
             ->LineVatRate()
             ->VatExemption = veKBAET;
       }},
      {"simplified, two contents", icSimplified,
       [](TNOIInvoice& AInvoice) {
         // Two lines at 27 % (1270 + 254 = 1524) and one at 5 % (1050), so the simplified summary
         // should have two VAT contents.
         AddSimplifiedLine(AInvoice, 27, "1270");
         AddSimplifiedLine(AInvoice, 5, "1050");
         AddSimplifiedLine(AInvoice, 27, "254");
         AInvoice.CustomerInfo()->CustomerVatStatus = cvsPrivatePerson;
       }},
      {"every part", icNormal, FillEveryPart},
      {"aggregate", icAggregate,
       [](TNOIInvoice& AInvoice) {
         // Two lines with different delivery dates in February; each line of an aggregate invoice
         // carries its own delivery date.
         for (int day : {5, 12}) {
           TNOIInvoiceLine* line = AddNormalLine(AInvoice, 27, "1000", "270");
           line->AggregateInvoiceLineData()->LineDeliveryDate = Date(2024, 2, day);
         }
       }},
      {"no lines", icNormal, [](TNOIInvoice&) {}},
      {"simplified, no lines", icSimplified, [](TNOIInvoice&) {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh invoice for each case keeps parts and summaries from one case out of the next.
    TNOIInvoice invoice(c.Category);
    FillParties(invoice);
    c.Fill(invoice);
    TGenerated generated = Generate(invoice);
    const std::vector<std::string> errors = SchemaErrors(generated.Text);
    // The generated text is printed on failure so the offending element can be found.
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front()) << "\n" << generated.Text;
    // ASSERT returns from the whole test, so a failed read also skips every later case in the
    // table.
    ASSERT_TRUE(generated.Read);
    const TImportInvoice& read = *generated.ReadBack;
    const TNOIInvoiceSummary& summary = *invoice.InvoiceSummary();
    EXPECT_EQ(read.Lines()->Count(), static_cast<int>(invoice.InvoiceLines().size()));
    EXPECT_EQ(read.Supplier()->Name(), invoice.SupplierInfo()->Name);
    EXPECT_EQ(read.Supplier()->TaxNumber(), "12345678-2-41");
    EXPECT_EQ(read.CurrencyCode(), invoice.CurrencyCode());
    EXPECT_EQ(read.ExchangeRate(), invoice.ExchangeRate());
    EXPECT_EQ(read.InvoiceGrossAmount(), summary.InvoiceGrossAmount());
    EXPECT_EQ(read.InvoiceGrossAmountHUF(), summary.InvoiceGrossAmountHUF());
    // A simplified invoice has no normal summary, so only the gross totals are compared for it.
    if (c.Category != icSimplified) {
      EXPECT_EQ(read.InvoiceNetAmount(), summary.SummaryNormal()->InvoiceNetAmount());
      EXPECT_EQ(read.InvoiceNetAmountHUF(), summary.SummaryNormal()->InvoiceNetAmountHUF());
      EXPECT_EQ(read.InvoiceVatAmount(), summary.SummaryNormal()->InvoiceVatAmount());
      EXPECT_EQ(read.InvoiceVatAmountHUF(), summary.SummaryNormal()->InvoiceVatAmountHUF());
    }
  }
}

TEST_F(InvoiceGeneratorTest, SummaryGroupsLinesByRateInOrderOfFirstUse) {
  TNOIInvoice invoice(icNormal);
  FillParties(invoice);
  // Expected groups: 27 % gives net 10000 + 1000.50 = 11000.50 and VAT 2700 + 270.14 = 2970.14. 0
  // % under AAM gives 400 + 100 = 500. The invoice net is 11000.50 + 2000 + 500 + 600 = 14100.50,
  // the VAT 2970.14 + 100 = 3070.14, and the gross 17170.64.
  AddNormalLine(invoice, 27, "10000", "2700");
  AddNormalLine(invoice, 5, "2000", "100");
  AddNormalLine(invoice, 27, "1000.50", "270.14");
  AddNormalLine(invoice, 0, "400", "0")->LineAmountsNormal()->LineVatRate()->VatExemption = veAAM;
  // The same 0 % under another case is another rate.
  AddNormalLine(invoice, 0, "600", "0")->LineAmountsNormal()->LineVatRate()->VatExemption = veTAM;
  AddNormalLine(invoice, 0, "100", "0")->LineAmountsNormal()->LineVatRate()->VatExemption = veAAM;
  const TGenerated generated = Generate(invoice);

  struct TRate {
    int Percent;
    TVatExemption Exemption;
    const char* Net;
    const char* Vat;
  };
  const TRate expected[] = {{27, veNONE, "11000.50", "2970.14"},
                            {5, veNONE, "2000", "100"},
                            {0, veAAM, "500", "0"},
                            {0, veTAM, "600", "0"}};
  // The reference is used again after the second Generate. The test therefore expects the same
  // summary object to be refilled rather than replaced.
  const TNOISummaryNormal& normal = *invoice.InvoiceSummary()->SummaryNormal();
  ASSERT_EQ(normal.SummaryByVatRate().size(), std::size(expected));
  // Entries must appear in the order their rate was first used by a line, not sorted by
  // percentage.
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const TNOISummaryByVatRate& entry = *normal.SummaryByVatRate()[i];
    EXPECT_EQ(entry.VatRate()->VatPercentage, Currency(expected[i].Percent)) << i;
    EXPECT_EQ(entry.VatRate()->VatExemption, expected[i].Exemption) << i;
    EXPECT_EQ(entry.VatRateNetAmount(), Amount(expected[i].Net)) << i;
    EXPECT_EQ(entry.VatRateVatAmount(), Amount(expected[i].Vat)) << i;
    EXPECT_EQ(entry.VatRateGrossAmount(), Amount(expected[i].Net) + Amount(expected[i].Vat)) << i;
  }
  EXPECT_EQ(normal.InvoiceNetAmount(), Amount("14100.50"));
  EXPECT_EQ(normal.InvoiceVatAmount(), Amount("3070.14"));
  EXPECT_EQ(invoice.InvoiceSummary()->InvoiceGrossAmount(), Amount("17170.64"));

  // A second run starts the summary afresh.
  Generate(invoice);
  EXPECT_EQ(normal.SummaryByVatRate().size(), std::size(expected));
  EXPECT_EQ(normal.InvoiceNetAmount(), Amount("14100.50"));

  // The wire carries rates as fractions and the exemption with its case and reason.
  const auto document = platform::xml::Document::Parse(generated.Text);
  EXPECT_EQ(Find(document, "invoiceLines/line/lineAmountsNormal/lineVatRate/vatPercentage").Text(), "0.27");
  // rates[2] is the third summaryByVatRate entry, the AAM group. This relies on the
  // summaryByVatRate elements coming before the totals among the children of summaryNormal.
  const auto rates = Find(document, "invoiceSummary/summaryNormal").ChildElements();
  EXPECT_EQ(rates[2].FindPath("vatRate/vatExemption/case").Text(), "AAM");
  EXPECT_EQ(rates[2].FindPath("vatRate/vatExemption/reason").Text(), "Alanyi adómentes");
  EXPECT_EQ(Find(document, "invoiceSummary/summaryNormal/invoiceNetAmount").Text(), "14100.50");
}

TEST_F(InvoiceGeneratorTest, SimplifiedInvoiceWritesVatContentPerRate) {
  TNOIInvoice invoice(icSimplified);
  FillParties(invoice);
  AddSimplifiedLine(invoice, 27, "1270");
  AddSimplifiedLine(invoice, 5, "1050");
  AddSimplifiedLine(invoice, 27, "254");
  const TGenerated generated = Generate(invoice);
  // The two 27 % lines (1270 and 254) collapse into one content of 1524; the 5 % line stays on its
  // own at 1050.
  const auto& summaries = invoice.InvoiceSummary()->SummarySimplified();
  ASSERT_EQ(summaries.size(), 2u);
  EXPECT_EQ(summaries[0]->VatContentGrossAmount(), Currency(1524));
  EXPECT_EQ(summaries[1]->VatContentGrossAmount(), Currency(1050));
  const auto document = platform::xml::Document::Parse(generated.Text);
  EXPECT_EQ(Find(document, "invoiceLines/line/lineAmountsSimplified/lineVatRate/vatContent").Text(),
            "0.2126");
  // Amounts are written with two decimals even when they are whole.
  EXPECT_EQ(Find(document, "invoiceSummary/summarySimplified/vatContentGrossAmount").Text(), "1524.00");
  // 1524 x 0.2126 + 1050 x 0.0476, each rounded to the forint.
  EXPECT_EQ(generated.ReadBack->InvoiceVatAmount(), Currency(324 + 50));
}

TEST_F(InvoiceGeneratorTest, VatContentOfPercentages) {
  struct TCase {
    int Percent;
    const char* Content;
  };
  // The expected contents equal p / (100 + p) rounded to four decimals, e.g. 27 / 127 = 0.212598
  // gives 0.2126 and 18 / 118 = 0.152542 gives 0.1525; 0 % has no content.
  const TCase cases[] = {{27, "0.2126"}, {18, "0.1525"}, {5, "0.0476"}, {0, "0"}};
  TNOIInvoice invoice(icSimplified);
  // A rate can be built directly on an invoice without a line; the same object is reused with a
  // new percentage in each case.
  TNOIVATRate rate(&invoice);
  for (const TCase& c : cases) {
    rate.VatPercentage = Currency(c.Percent);
    EXPECT_EQ(rate.VatContent(), Amount(c.Content)) << c.Percent;
  }
}

// Amounts in forint are their own twins; each part asks its own invoice, so invoices in different
// currencies can be built side by side.
TEST_F(InvoiceGeneratorTest, ForintTwinsFollowTheOwnInvoicesCurrency) {
  TNOIInvoice euro(icNormal);
  euro.SetCurrencyCode("EUR");
  TNOIInvoiceLine* euroLine = euro.NewInvoiceLine();
  TNOIInvoice forint(icNormal);
  TNOIInvoiceLine* forintLine = forint.NewInvoiceLine();

  euroLine->LineAmountsNormal()->SetLineNetAmount(Currency(100));
  euroLine->SetUnitPrice(Currency(50));
  // In a foreign-currency invoice the forint twin stays empty until set: an empty Currency for the
  // net, and a unit price that tests false.
  EXPECT_EQ(euroLine->LineAmountsNormal()->LineNetAmountHUF(), Currency());
  EXPECT_FALSE(euroLine->UnitPriceHUF());
  euroLine->LineAmountsNormal()->SetLineNetAmountHUF(Currency(38550));
  EXPECT_EQ(euroLine->LineAmountsNormal()->LineNetAmountHUF(), Currency(38550));

  forintLine->LineAmountsNormal()->SetLineNetAmount(Currency(100));
  forintLine->SetUnitPrice(Currency(50));
  // In a forint invoice the twin reads the base amount.
  EXPECT_EQ(forintLine->LineAmountsNormal()->LineNetAmountHUF(), Currency(100));
  EXPECT_EQ(forintLine->UnitPriceHUF(), Currency(50));
  // Setting a different twin on a forint invoice has no effect.
  forintLine->LineAmountsNormal()->SetLineNetAmountHUF(Currency(7));
  forintLine->SetUnitPriceHUF(Currency(7));
  EXPECT_EQ(forintLine->LineAmountsNormal()->LineNetAmountHUF(), Currency(100));
  EXPECT_EQ(forintLine->UnitPriceHUF(), Currency(50));

  // The exchange rate is kept for a foreign currency. A forint invoice always reports 1, and
  // switching an invoice to HUF also makes it report 1.
  euro.SetExchangeRate(Amount("385.5"));
  EXPECT_EQ(euro.ExchangeRate(), Amount("385.5"));
  forint.SetExchangeRate(Amount("385.5"));
  EXPECT_EQ(forint.ExchangeRate(), Currency(1));
  euro.SetCurrencyCode("HUF");
  EXPECT_EQ(euro.ExchangeRate(), Currency(1));
}

TEST_F(InvoiceGeneratorTest, PartnersTaxNumbersAndVatData) {
  struct TCase {
    const char* Name;
    TNOIInvoiceType Type;
    const char* TaxNumber;
    const char* GroupTaxNumber;
    const char* CommunityVatNumber;
    const char* ThirdStateTaxId;
    TCustomerVatStatus Status;
    // The one child of customerVatData, or "" for no VAT data.
    const char* VatData;
  };
  // Each case sets every customer identifier explicitly, overriding FillParties, and names the one
  // expected child of customerVatData, or "" when the element must be missing.
  const TCase cases[] = {
      {"domestic", nitDomestic, "87654321-1-42", "", "HU87654321", "", cvsDomestic, "customerTaxNumber"},
      {"domestic group", nitDomestic, "87654321-1-42", "18888888-5-02", "", "", cvsDomestic,
       "customerTaxNumber"},
      {"domestic without tax number", nitDomestic, "", "", "ATU12345678", "", cvsOther, "communityVatNumber"},
      {"EU", nitEU, "87654321-1-42", "", "ATU12345678", "", cvsOther, "communityVatNumber"},
      // Without a community VAT number an EU invoice has no identifier to carry.
      {"EU without number", nitEU, "87654321-1-42", "", "", "", cvsOther, ""},
      {"export", nitExport, "", "", "ATU12345678", "US-99", cvsOther, "thirdStateTaxId"},
      {"no identifiers", nitDomestic, "", "", "", "", cvsOther, ""},
      {"private person", nitDomestic, "87654321-1-42", "", "", "", cvsPrivatePerson, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TNOIInvoice invoice(icNormal);
    FillParties(invoice);
    invoice.InvoiceType = c.Type;
    TNOICustomerInfo* customer = invoice.CustomerInfo();
    customer->TaxNumber = c.TaxNumber;
    customer->GroupTaxNumber = c.GroupTaxNumber;
    customer->CommunityVatNumber = c.CommunityVatNumber;
    customer->ThirdStateTaxId = c.ThirdStateTaxId;
    customer->CustomerVatStatus = c.Status;
    // One normal line keeps each case a complete invoice that the schema accepts.
    AddNormalLine(invoice, 27, "100", "27");
    const TGenerated generated = Generate(invoice);
    const std::vector<std::string> errors = SchemaErrors(generated.Text);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    const auto document = platform::xml::Document::Parse(generated.Text);
    const auto info = Find(document, "invoiceHead/customerInfo");
    const auto vatData = info.FindPath("customerVatData");
    // The empty string stands for "no VAT data expected".
    if (std::string(c.VatData).empty()) {
      EXPECT_FALSE(vatData);
    } else {
      ASSERT_TRUE(vatData);
      // Exactly one child is expected, so extra identifiers must not be written next to the chosen
      // one.
      ASSERT_EQ(vatData.ChildElements().size(), 1u);
      EXPECT_EQ(vatData.ChildElements()[0].LocalName(), c.VatData);
    }
    // A private person's invoice leaves out the customer name; every other status writes it.
    EXPECT_EQ(static_cast<bool>(info.FindPath("customerName")), c.Status != cvsPrivatePerson);
  }

  // The group's number outside, the member's own number inside; each split by position.
  TNOIInvoice invoice(icNormal);
  FillParties(invoice);
  invoice.SupplierInfo()->GroupTaxNumber = "17777777-5-44";
  invoice.CustomerInfo()->GroupTaxNumber = "18888888-5-02";
  const auto document = platform::xml::Document::Parse(Generate(invoice).Text);
  const auto supplier = Find(document, "invoiceHead/supplierInfo");
  EXPECT_EQ(supplier.FindPath("supplierTaxNumber/taxpayerId").Text(), "17777777");
  EXPECT_EQ(supplier.FindPath("supplierTaxNumber/vatCode").Text(), "5");
  EXPECT_EQ(supplier.FindPath("supplierTaxNumber/countyCode").Text(), "44");
  EXPECT_EQ(supplier.FindPath("groupMemberTaxNumber/taxpayerId").Text(), "12345678");
  EXPECT_EQ(supplier.FindPath("groupMemberTaxNumber/countyCode").Text(), "41");
  // Tax number parts are in the base namespace, not the invoice data namespace.
  EXPECT_EQ(supplier.FindPath("supplierTaxNumber/taxpayerId").NamespaceUri(), NOIBaseNamespace);
  const auto customerNumber = Find(document, "invoiceHead/customerInfo/customerVatData/customerTaxNumber");
  EXPECT_EQ(customerNumber.FindPath("taxpayerId").Text(), "18888888");
  EXPECT_EQ(customerNumber.FindPath("groupMemberTaxNumber/taxpayerId").Text(), "87654321");
}

// Parts made on first use are written only when something asked for them.
TEST_F(InvoiceGeneratorTest, UnusedPartsAreLeftOut) {
  TNOIInvoice invoice(icNormal);
  FillParties(invoice);
  TNOIInvoiceLine* line = AddNormalLine(invoice, 27, "100", "27");
  // The Find accessors only look and return null when a part was never asked for; the plain
  // accessors create the part.
  EXPECT_FALSE(invoice.FindInvoiceReference());
  EXPECT_FALSE(line->FindLineDiscountData());
  auto document = platform::xml::Document::Parse(Generate(invoice).Text);
  for (const char* path :
       {"invoiceReference", "invoiceHead/fiscalRepresentativeInfo",
        "invoiceHead/invoiceDetail/invoiceDeliveryPeriodStart", "invoiceHead/invoiceDetail/paymentDate",
        "invoiceHead/invoiceDetail/conventionalInvoiceInfo", "invoiceHead/invoiceDetail/periodicalSettlement",
        "invoiceLines/line/lineDiscountData", "invoiceLines/line/lineModificationReference",
        "invoiceLines/line/quantity", "invoiceLines/line/dieselOilPurchase", "productFeeSummary"})
    EXPECT_FALSE(Find(document, path)) << path;
  // Payment method and completeness indicator are written even when untouched, as CASH and false.
  EXPECT_EQ(Find(document, "invoiceHead/invoiceDetail/paymentMethod").Text(), "CASH");
  EXPECT_EQ(document.Root().FindPath("completenessIndicator").Text(), "false");
  EXPECT_EQ(document.Root().Attribute("xsi:schemaLocation"),
            std::string(NOIDataNamespace) + " invoiceData.xsd");

  // Touching InvoiceReference and LineDiscountData creates them, so the next generation writes
  // them; the reference then also gets modifyWithoutMaster as false.
  invoice.InvoiceReference()->OriginalInvoiceNumber = "TLY-OUT-000";
  line->LineDiscountData()->DiscountValue = Currency(5);
  document = platform::xml::Document::Parse(Generate(invoice).Text);
  EXPECT_EQ(Find(document, "invoiceReference/modifyWithoutMaster").Text(), "false");
  EXPECT_EQ(Find(document, "invoiceLines/line/lineDiscountData/discountValue").Text(), "5.00");
}

// Codes that the schema allows only letters and digits in keep only those; an unknown postal code is "0000".
TEST_F(InvoiceGeneratorTest, CodesKeepLettersAndDigits) {
  TNOIInvoice invoice(icNormal);
  FillParties(invoice);
  // A postal code of only a space is written as "0000". A foreign postal code is written
  // unchanged, space included.
  invoice.CustomerInfo()->Address()->PostalCode = " ";
  invoice.SupplierInfo()->Address()->PostalCode = "SW1A 1AA";
  TNOIInvoiceLine* line = AddNormalLine(invoice, 27, "100", "27");
  // The tariff code's space and hyphen are removed (87032190), while the own code keeps its slash.
  AddProductCodes(*line, "8703 21-90", "saját/1");
  // The diesel purchase location has no postal code, so "0000" is expected there; the hyphen in
  // the registration number is removed.
  TNOIDiselOilPurchase* diesel = line->DieselOilPurchase();
  diesel->PurchaseLocation()->City = "Budapest";
  diesel->PurchaseLocation()->AdditionalAddressDetail = "Benzinkút";
  diesel->PurchaseDate = Date(2024, 3, 1);
  diesel->VehicleRegistrationNumber = "ABC-123";
  const std::string text = Generate(invoice).Text;
  const std::vector<std::string> errors = SchemaErrors(text);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
  const auto document = platform::xml::Document::Parse(text);
  EXPECT_EQ(Find(document, "invoiceHead/customerInfo/customerAddress/simpleAddress/postalCode").Text(),
            "0000");
  EXPECT_EQ(Find(document, "invoiceHead/supplierInfo/supplierAddress/simpleAddress/postalCode").Text(),
            "SW1A 1AA");
  const auto codes = Find(document, "invoiceLines/line/productCodes").ChildElements();
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0].FindPath("productCodeValue").Text(), "87032190");
  EXPECT_EQ(codes[1].FindPath("productCodeOwnValue").Text(), "saját/1");
  EXPECT_EQ(Find(document, "invoiceLines/line/dieselOilPurchase/vehicleRegistrationNumber").Text(), "ABC123");
  EXPECT_EQ(Find(document, "invoiceLines/line/dieselOilPurchase/purchaseLocation/postalCode").Text(), "0000");
}

// An invoice with no lines omits invoiceLines. Its normal summary still carries one 27 % rate with
// a zero net amount.
TEST_F(InvoiceGeneratorTest, InvoiceWithoutLinesCarriesAZeroRateOf27Percent) {
  TNOIInvoice invoice(icNormal);
  FillParties(invoice);
  const auto document = platform::xml::Document::Parse(Generate(invoice).Text);
  EXPECT_FALSE(Find(document, "invoiceLines"));
  EXPECT_EQ(Find(document, "invoiceSummary/summaryNormal/summaryByVatRate/vatRate/vatPercentage").Text(),
            "0.27");
  EXPECT_EQ(
      Find(document, "invoiceSummary/summaryNormal/summaryByVatRate/vatRateNetData/vatRateNetAmount").Text(),
      "0.00");
}

TEST_F(InvoiceGeneratorTest, UnwritableValuesRaiseWithTheElementName) {
  struct TCase {
    const char* Name;
    std::function<void(TNOIInvoice&)> Spoil;
    const char* Element;
  };
  // Each case spoils one value the generator cannot write and names the element the exception
  // message must mention.
  const TCase cases[] = {
      {"no issue date", [](TNOIInvoice& AInvoice) { AInvoice.InvoiceIssueDate = platform::types::NoDate; },
       "invoiceIssueDate"},
      {"no delivery date",
       [](TNOIInvoice& AInvoice) { AInvoice.InvoiceDeliveryDate = platform::types::NoDate; },
       "invoiceDeliveryDate"},
      {"payment method outside the list",
       [](TNOIInvoice& AInvoice) { AInvoice.PaymentMethod = static_cast<TPaymentMethod>(9); },
       "paymentMethod"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TNOIInvoice invoice(icNormal);
    FillParties(invoice);
    c.Spoil(invoice);
    TXMLDocumentOwner owner;
    // ADD_FAILURE runs only if CreateXML returns. An exception of another type escapes the loop
    // and fails the test.
    try {
      TNOIInvoiceGenerator(&owner).CreateXML(invoice);
      ADD_FAILURE() << "no exception";
    } catch (const ENAVXMLInvoiceFormatException& E) {
      EXPECT_NE(E.Message().find(c.Element), std::string::npos) << E.Message();
    }
  }
  TNOIInvoice invoice(icNormal);
  FillParties(invoice);
  // A generator given no document owner throws the general XML exception rather than the format
  // exception.
  EXPECT_THROW(TNOIInvoiceGenerator(nullptr).CreateXML(invoice), ENOIXMLException);
}
