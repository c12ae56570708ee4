/*
 * Tests the invoice-data readers by sending fixture XML through ReadInvoiceData and comparing the
 * resulting TImportInvoice head, lines, totals and partners with expected values held in case
 * tables. ReadText plays the part of a download: it seeds an invoice with a digest number, batch
 * index and customer tax number, Base64-encodes the XML (gzipping it first when asked) and reads
 * it, so every test reaches the reader through the same entry point. Fixtures are themselves
 * validated against their schemas, and variants for edge cases are built by text replacement with
 * Replaced. The suite fixture initialises the XML parser and registers the readers once before the
 * first test; the one test that finalises the readers re-registers them before any of its
 * assertions.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "noi.reader.amounts.h"
#include "noi.reader.h"
#include "noi.reader.invoicedata.h"
#include "noi_test_support.h"
#include "platform.rtl.exceptions.h"
#include "qev.core.zip.h"
#include "qev.serialization.helper.h"
#include "test_files.h"

using platform::types::Currency;
using platform::types::EncodeDate;
using platform::types::NoDateValue;

namespace {

// Folder of the fixture files, built from the test support's source directory; file names are
// appended directly, so the trailing slash is needed.
std::string FixtureDir() {
  return tly_test::SourceDir() + "/tests/noi/invoicedata/";
}

// Raw bytes of a fixture, used both for plain reads and as the base text that variants are made
// from.
std::string FixtureText(const std::string& AName) {
  return tly_test::ReadFileBytes(FixtureDir() + AName);
}

// The text with every AFrom replaced; a fixture variant must really differ from its fixture.
std::string Replaced(std::string AText, const std::string& AFrom, const std::string& ATo) {
  // The first search is checked so that a typo in a variant fails the test instead of silently
  // reading the unchanged fixture.
  size_t at = AText.find(AFrom);
  EXPECT_NE(at, std::string::npos) << AFrom;
  // The search resumes after the inserted text, so a replacement that contains AFrom is not
  // replaced again; replacing "a" with "aa" in "a" gives "aa" and stops.
  for (; at != std::string::npos; at = AText.find(AFrom, at + ATo.size()))
    AText.replace(at, AFrom.size(), ATo);
  return AText;
}

// What one read left: the invoice, the records and whether it was read.
struct TReadResult {
  // Created up front so ReadText can seed the digest values before the read; the unique_ptr keeps
  // the invoice alive after ReadText returns.
  std::unique_ptr<TImportInvoice> Invoice = std::make_unique<TImportInvoice>();
  // Records the reader adds for recoverable problems, such as an unknown data version or a dropped
  // line; clean fixtures leave it empty.
  TValidationRecords Warnings;
  // The return value of ReadInvoiceData; it is false for an unreadable version, in which case the
  // invoice keeps only the seeded values.
  bool Read = false;
};

// The digest's values of the download: number, batch index and the other party's tax number.
TReadResult ReadText(const std::string& AXml, int ABatchIndex = 0, bool ACompressed = false) {
  TReadResult result;
  // The seeded number is what the unknown-version record quotes, which is why that test expects
  // DIGEST-1 in the message.
  result.Invoice->SetInvoiceNumber("DIGEST-1");
  result.Invoice->SetBatchIndex(ABatchIndex);
  // A seeded customer tax number shows which customer fields the reader overwrites: a document
  // without a tax number replaces it with empty text, while a private-person customer keeps it.
  result.Invoice->Customer()->SetTaxNumber("99999999");
  TXMLDocumentOwner owner;
  // Each call builds its own owner and document, so reads made in a loop do not share a parsed
  // document.
  TXMLDocument* document = TNOIXML::CreateXMLDocument(&owner);
  // Compression is applied before Base64, the reverse of the reader's order of decoding and then
  // inflating; the compression level changes only the bytes, not the read result.
  const std::string data =
      ACompressed ? OpenSSLBase64(ZlibGzip(AXml, Z_BEST_COMPRESSION)) : OpenSSLBase64(AXml);
  // ACompressed is passed on so that the reader inflates the decoded bytes before parsing them.
  result.Read = ReadInvoiceData(result.Invoice.get(), data, ACompressed, document, result.Warnings);
  return result;
}

// Reads an unchanged fixture; ABatchIndex chooses the batch invoice when the fixture is a batch
// document.
TReadResult ReadFixture(const std::string& AName, int ABatchIndex = 0) {
  return ReadText(FixtureText(AName), ABatchIndex);
}

// Expected amounts are kept as decimal text in the case tables and parsed here into Currency for
// an exact comparison with the reader's values.
Currency Amount(const char* AText) {
  return Currency::Parse(AText);
}

// Net, net HUF, VAT, VAT HUF, gross, gross HUF.
struct TAmounts {
  const char* Net;
  const char* NetHUF;
  const char* Vat;
  const char* VatHUF;
  const char* Gross;
  const char* GrossHUF;
};

// Compares all six line amounts, in the order of TAmounts, so one table row states a whole line.
void ExpectLineAmounts(const TImportInvoiceLine& ALine, const TAmounts& AExpected) {
  EXPECT_EQ(ALine.LineNetAmount(), Amount(AExpected.Net));
  EXPECT_EQ(ALine.LineNetAmountHUF(), Amount(AExpected.NetHUF));
  EXPECT_EQ(ALine.LineVatAmount(), Amount(AExpected.Vat));
  EXPECT_EQ(ALine.LineVatAmountHUF(), Amount(AExpected.VatHUF));
  EXPECT_EQ(ALine.LineGrossAmount(), Amount(AExpected.Gross));
  EXPECT_EQ(ALine.LineGrossAmountHUF(), Amount(AExpected.GrossHUF));
}

// The same six comparisons on the invoice totals, shared by the fixture totals and the edge-case
// totals.
void ExpectTotals(const TImportInvoice& AInvoice, const TAmounts& AExpected) {
  EXPECT_EQ(AInvoice.InvoiceNetAmount(), Amount(AExpected.Net));
  EXPECT_EQ(AInvoice.InvoiceNetAmountHUF(), Amount(AExpected.NetHUF));
  EXPECT_EQ(AInvoice.InvoiceVatAmount(), Amount(AExpected.Vat));
  EXPECT_EQ(AInvoice.InvoiceVatAmountHUF(), Amount(AExpected.VatHUF));
  EXPECT_EQ(AInvoice.InvoiceGrossAmount(), Amount(AExpected.Gross));
  EXPECT_EQ(AInvoice.InvoiceGrossAmountHUF(), Amount(AExpected.GrossHUF));
}

// The invoice stores dates as the encoded value in its Value fields, so expected dates go through
// the same EncodeDate and compare exactly.
double Date(int AYear, int AMonth, int ADay) {
  return EncodeDate(AYear, AMonth, ADay);
}

// Shared by every test: parser initialisation and reader registration happen once per suite
// instead of once per test.
class InvoiceReadersTest : public ::testing::Test {
protected:
  // Runs before the first test; InitializeNOIInvoiceReaders registers the version readers that
  // CreateReader looks up, which VersionWithoutRegisteredReaderIsARecord removes and then
  // restores.
  static void SetUpTestSuite() {
    platform::xml::InitParser();
    RegisterReaderInvoiceTypes();
    InitializeNOIInvoiceReaders();
  }
};

}  // namespace

// Guards the fixtures themselves: each must pass the schema of its own version, so a mismatch
// found by later tests points at the reader rather than at a malformed fixture.
TEST_F(InvoiceReadersTest, FixturesAreValidAgainstThePublishedSchemas) {
  struct TCase {
    const char* File;
    const char* Schema;
  };
  static const TCase cases[] = {
      {"v1_eur.xml", "1.1/invoiceData.xsd"}, {"v2_huf.xml", "2.0/invoiceData.xsd"},
      {"v3_huf.xml", "3.0/all.xsd"},         {"v3_huf_prefixed.xml", "3.0/all.xsd"},
      {"v3_eur.xml", "3.0/all.xsd"},         {"v3_simplified.xml", "3.0/all.xsd"},
      {"v3_batch.xml", "3.0/all.xsd"},       {"v3_modification.xml", "3.0/all.xsd"},
  };
  for (const TCase& c : cases) {
    const auto doc = platform::xml::Document::ParseFile(FixtureDir() + c.File);
    const std::vector<std::string> errors = doc.ValidateAgainstSchema(NavDir() + "/schemas/" + c.Schema);
    // Only the first schema error is printed, which is enough to locate the problem in the named
    // file.
    EXPECT_TRUE(errors.empty()) << c.File << ": " << (errors.empty() ? "" : errors.front());
  }
}

// Header fields read from each fixture, including the defaults the reader applies when an element
// is missing.
TEST_F(InvoiceReadersTest, HeadOfEachFixture) {
  struct TCase {
    const char* File;
    TNOIVersion Version;
    const char* Number;
    double IssueDate;
    TInvoiceCategory Category;
    TPaymentMethod Method;
    double PaymentDate;
    bool MethodInvalid;
    const char* Currency;
    const char* Rate;
    int RoundDigit;
    const char* Original;
    int LineCount;
  };
  // In these fixtures EUR invoices round to 2 digits and HUF invoices to 0, and every HUF invoice
  // carries rate 1.
  static const TCase cases[] = {
      // No paymentMethod: cash by default, flagged, and version 1 leaves the payment date empty.
      {"v1_eur.xml", nv1, "V1-2019-17", Date(2019, 5, 6), icNormal, pmCash, NoDateValue, true, "EUR",
       "380.25", 2, "", 4},
      // Cash without paymentDate is paid on the issue date.
      {"v2_huf.xml", nv2, "V2-2020-0042", Date(2020, 9, 15), icNormal, pmCash, Date(2020, 9, 15), false,
       "HUF", "1", 0, "", 4},
      {"v3_huf.xml", nv3, "TLY-2024-001", Date(2024, 3, 5), icNormal, pmTransfer, Date(2024, 3, 20), false,
       "HUF", "1", 0, "", 4},
      {"v3_eur.xml", nv3, "TLY-2024-002", Date(2024, 3, 5), icNormal, pmCash, Date(2024, 3, 5), false, "EUR",
       "385.5", 2, "", 4},
      {"v3_simplified.xml", nv3, "TLY-2024-003", Date(2024, 3, 5), icSimplified, pmCash, Date(2024, 3, 5),
       true, "HUF", "1", 0, "", 3},
      {"v3_modification.xml", nv3, "TLY-2024-001-M1", Date(2024, 3, 5), icNormal, pmTransfer,
       Date(2024, 3, 20), false, "HUF", "1", 0, "TLY-2024-001", 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const TReadResult r = ReadFixture(c.File);
    // An ASSERT ends the whole test at the first unreadable fixture, since every later expectation
    // would fail for the same reason.
    ASSERT_TRUE(r.Read);
    EXPECT_TRUE(r.Warnings.empty());
    const TImportInvoice& invoice = *r.Invoice;
    EXPECT_EQ(invoice.NOVersion(), c.Version);
    EXPECT_EQ(invoice.InvoiceNumber(), c.Number);
    EXPECT_EQ(invoice.InvoiceIssueDate().Value, c.IssueDate);
    EXPECT_EQ(invoice.InvoiceCategory(), c.Category);
    EXPECT_EQ(invoice.PaymentMethod(), c.Method);
    EXPECT_EQ(invoice.PaymentDate().Value, c.PaymentDate);
    EXPECT_EQ(invoice.PaymentMethodInvalid(), c.MethodInvalid);
    EXPECT_EQ(invoice.CurrencyCode(), c.Currency);
    EXPECT_EQ(invoice.ExchangeRate(), Amount(c.Rate));
    EXPECT_EQ(invoice.RoundDigit(), c.RoundDigit);
    // Only the modification fixture names an original invoice; the others leave the text empty.
    EXPECT_EQ(invoice.OriginalInvoiceNumber(), c.Original);
    EXPECT_EQ(invoice.Lines()->Count(), c.LineCount);
    // Never read: the operation, the insert date, the batch index and the direction.
    EXPECT_EQ(invoice.InvoiceOperation(), ioCreate);
    EXPECT_EQ(invoice.BatchIndex(), 0);
    EXPECT_EQ(invoice.Direction(), idOutbound);
  }
}

// Spot checks of flags and delivery dates, one fixture per version; the version 3 fixture gives a
// single delivery date, so its period start stays NoDateValue.
TEST_F(InvoiceReadersTest, HeadFlagsAndDates) {
  const TReadResult v1 = ReadFixture("v1_eur.xml");
  EXPECT_TRUE(v1.Invoice->CashAccounting());
  EXPECT_FALSE(v1.Invoice->SelfBilling());
  EXPECT_EQ(v1.Invoice->InvoiceDeliveryDate().Value, Date(2019, 5, 3));
  const TReadResult v2 = ReadFixture("v2_huf.xml");
  EXPECT_TRUE(v2.Invoice->SmallBusiness());
  EXPECT_EQ(v2.Invoice->InvoiceDeliveryPeriodStart().Value, Date(2020, 9, 1));
  EXPECT_EQ(v2.Invoice->InvoiceDeliveryPeriodEnd().Value, Date(2020, 9, 14));
  const TReadResult v3 = ReadFixture("v3_huf.xml");
  EXPECT_TRUE(v3.Invoice->SelfBilling());
  EXPECT_EQ(v3.Invoice->InvoiceDeliveryDate().Value, Date(2024, 3, 4));
  EXPECT_EQ(v3.Invoice->InvoiceDeliveryPeriodStart().Value, NoDateValue);
}

// Description, VAT percentage, six amounts, exemption case and advance flag for every line of each
// fixture.
TEST_F(InvoiceReadersTest, LinesOfEachFixture) {
  struct TCase {
    const char* File;
    int Index;
    const char* Description;
    int Percentage;
    TAmounts Amounts;
    TVatExemption Exemption;
    bool Advance;
  };
  // Rows without a comment follow VAT = net × percentage: net 1000 at 27 % gives VAT 270 and gross
  // 1270; EUR rows get forints from the rate, so 100 × 385.5 = 38550.
  static const TCase cases[] = {
      // Version 1, EUR at 380.25: gross HUF converted to whole forints, net HUF what is left.
      {"v1_eur.xml",
       0,
       "Tanácsadás",
       27,
       {"100", "38025.25", "27", "10266.75", "127", "48292"},
       veNONE,
       false},
      // No VAT and no gross: VAT = net x 27 % rounded up to cents; no HUF VAT given: converted.
      {"v1_eur.xml", 1, "Anyag", 27, {"50", "19013", "13.5", "5133", "63.5", "24146"}, veNONE, false},
      // A simplified line's lineVatContent is the VAT's share of the gross; its forints come from the rate.
      {"v1_eur.xml", 2, "Kiszállás", 0, {"100", "38025", "27", "10267", "127", "48292"}, veNONE, false},
      // A free exemption text of version 1 is the unknown case.
      {"v1_eur.xml", 3, "Előleg", 0, {"0", "0", "0", "0", "0", "0"}, veUNKNOWN, true},
      {"v2_huf.xml", 0, "Csavar", 27, {"1000", "1000", "270", "270", "1270", "1270"}, veNONE, false},
      // The worked example in forints: net 100 at 27 % gives VAT 27 and gross 127.
      {"v2_huf.xml", 1, "Előleg", 27, {"100", "100", "27", "27", "127", "127"}, veNONE, true},
      {"v2_huf.xml", 2, "Szállítás", 27, {"100", "100", "27", "27", "127", "127"}, veNONE, false},
      {"v2_huf.xml", 3, "Könyv", 0, {"500", "500", "0", "0", "500", "500"}, veUNKNOWN, false},
      {"v3_huf.xml", 0, "Csavar", 27, {"1000", "1000", "270", "270", "1270", "1270"}, veNONE, false},
      {"v3_huf.xml", 1, "Szerelés", 27, {"100", "100", "27", "27", "127", "127"}, veNONE, false},
      {"v3_huf.xml", 2, "Könyv", 0, {"500", "500", "0", "0", "500", "500"}, veAAM, false},
      {"v3_huf.xml", 3, "Építési munka", 0, {"2000", "2000", "0", "0", "2000", "2000"}, veNONE, false},
      // The worked example in EUR: VAT 27.00; its forints 27.00 x 385.5 rounded up to cents.
      {"v3_eur.xml", 0, "Tanácsadás", 27, {"100", "38550", "27", "10408.5", "127", "48958.5"}, veNONE, false},
      // 10.05 x 27 % = 2.7135 up to 2.71; 2.71 x 385.5 = 1044.705, an exact half, up to 1044.71.
      {"v3_eur.xml",
       1,
       "Kellék",
       27,
       {"10.05", "3874.28", "2.71", "1044.71", "12.76", "4918.99"},
       veNONE,
       false},
      {"v3_eur.xml", 2, "Gép", 0, {"50", "19275", "0", "0", "50", "19275"}, veKBAET, false},
      {"v3_eur.xml", 3, "Alkatrész", 27, {"20", "7710", "5.4", "2081.7", "25.4", "9791.7"}, veNONE, false},
      // Gross 127 with VAT content 0.2126: 27 % and VAT 27.
      {"v3_simplified.xml", 0, "Kenyér", 27, {"100", "100", "27", "27", "127", "127"}, veNONE, false},
      // 105 x 0.0476 = 4.998: VAT 5; 0.0476 / 0.9524 = 4.998 %: 5 %.
      {"v3_simplified.xml", 1, "Tej", 5, {"100", "100", "5", "5", "105", "105"}, veNONE, false},
      {"v3_simplified.xml", 2, "Szolgáltatás", 0, {"50", "50", "0", "0", "50", "50"}, veAAM, false},
      {"v3_modification.xml",
       0,
       "Csavar visszáru",
       27,
       {"-200", "-200", "-54", "-54", "-254", "-254"},
       veNONE,
       false},
      {"v3_modification.xml",
       1,
       "Előleg beszámítása",
       27,
       {"-100", "-100", "-27", "-27", "-127", "-127"},
       veNONE,
       true},
  };
  for (const TCase& c : cases) {
    // The trace numbers lines from 1, matching lineNumber in the XML, while Index counts from 0.
    SCOPED_TRACE(std::string(c.File) + " line " + std::to_string(c.Index + 1));
    const TReadResult r = ReadFixture(c.File);
    // Guards the index so a short line list fails cleanly instead of reading past the end.
    ASSERT_GT(r.Invoice->Lines()->Count(), c.Index);
    // Lines() returns a pointer to the list, and its elements are dereferenced again to reach the
    // line.
    const TImportInvoiceLine& line = *(*r.Invoice->Lines())[c.Index];
    EXPECT_EQ(line.LineDescription(), c.Description);
    EXPECT_EQ(line.VatPercentage(), c.Percentage);
    ExpectLineAmounts(line, c.Amounts);
    EXPECT_EQ(line.VatExemption_Case(), c.Exemption);
    EXPECT_EQ(line.AdvanceIndicator(), c.Advance);
  }
}

// Nature, unit, quantity, unit price and domestic reverse charge per line, including the defaults
// for missing elements.
TEST_F(InvoiceReadersTest, LineUnitsNatureAndVatFlags) {
  struct TCase {
    const char* File;
    int Index;
    TLineNatureIndicator Nature;
    TUnitOfMeasure Unit;
    const char* UnitText;
    const char* Quantity;
    const char* UnitPrice;
    bool ReverseCharge;
  };
  // Where a row expects umOwn, the unit text is checked next to the enum; rows whose quantity and
  // unit price are absent expect both to read as 0.
  static const TCase cases[] = {
      // Version 1 has no nature: it stays a product.
      {"v1_eur.xml", 0, lniProduct, umHour, "óra", "2", "50", false},
      {"v1_eur.xml", 1, lniProduct, umOwn, "zsák", "0", "0", false},
      {"v2_huf.xml", 0, lniProduct, umPiece, "db", "10", "100", false},
      // Without nature and unit: the readers' defaults.
      {"v2_huf.xml", 1, lniService, umOwn, "ismeretlen", "0", "0", false},
      {"v2_huf.xml", 2, lniOther, umOwn, "fuvar", "0", "0", false},
      {"v3_huf.xml", 1, lniService, umOwn, "alkalom", "1", "100", false},
      {"v3_huf.xml", 3, lniOther, umOwn, "ismeretlen", "0", "0", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.File) + " line " + std::to_string(c.Index + 1));
    const TReadResult r = ReadFixture(c.File);
    const TImportInvoiceLine& line = *(*r.Invoice->Lines())[c.Index];
    EXPECT_EQ(line.LineNatureIndicator(), c.Nature);
    EXPECT_EQ(line.UnitOfMeasure(), c.Unit);
    EXPECT_EQ(line.UnitOfMeasureStr(), c.UnitText);
    EXPECT_EQ(line.Quantity(), Amount(c.Quantity));
    EXPECT_EQ(line.UnitPrice(), Amount(c.UnitPrice));
    EXPECT_EQ(line.VatDomesticReverseCharge(), c.ReverseCharge);
  }
}

// Invoice totals come from the summary elements, not from the lines, except where the summary has
// no gross data.
TEST_F(InvoiceReadersTest, TotalsOfEachFixture) {
  struct TCase {
    const char* File;
    int BatchIndex;
    TAmounts Totals;
  };
  // The sums agree with the lines in HUF: 1000 + 100 + 500 + 2000 = 3600 net and 270 + 27 = 297
  // VAT; in EUR 100 + 10.05 + 50 + 20 = 180.05 net and 27 + 2.71 + 0 + 5.4 = 35.11 VAT.
  static const TCase cases[] = {
      // Version 1: net HUF is the converted net (95062.5 to even), VAT HUF as given.
      {"v1_eur.xml", 0, {"250", "95062", "67.5", "25667.44", "317.5", "120729.44"}},
      {"v2_huf.xml", 0, {"1700", "1700", "324", "324", "2024", "2024"}},
      {"v3_huf.xml", 0, {"3600", "3600", "297", "297", "3897", "3897"}},
      {"v3_eur.xml", 0, {"180.05", "69409.28", "35.11", "13534.91", "215.16", "82944.19"}},
      // Every simplified summary counts: 127 x 0.2126 + 105 x 0.0476 + 0 = 27 + 5.
      {"v3_simplified.xml", 0, {"250", "250", "32", "32", "282", "282"}},
      // No summaryGrossData: the gross amounts are the sums.
      {"v3_modification.xml", 0, {"-300", "-300", "-81", "-81", "-381", "-381"}},
      {"v3_batch.xml", 2, {"1000", "1000", "270", "270", "1270", "1270"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    // The batch fixture is read at index 2, so its totals are those of that batch invoice alone.
    const TReadResult r = ReadFixture(c.File, c.BatchIndex);
    ExpectTotals(*r.Invoice, c.Totals);
  }
}

// Supplier and customer fields, with the address flattened into one pipe-separated text so that a
// single comparison shows every part.
TEST_F(InvoiceReadersTest, PartnersOfEachFixture) {
  struct TCase {
    const char* File;
    bool Supplier;
    const char* Name;
    const char* TaxNumber;
    const char* GroupTaxNumber;
    const char* EUTaxNumber;
    TCustomerVatStatus Status;
    const char* Address;  // country|postal|city|street|category|number|building|staircase|floor|door|lot
  };
  static const TCase cases[] = {
      // A group member's number is the tax number, the group's the group tax number.
      {"v1_eur.xml", true, "Minta Csoport Zrt.", "12345678-4-42", "17781234-5-41", "", cvsDomestic,
       "HU|1111|Budapest|Fő utca 1.|||||||"},
      // No tax number in the document replaces the digest's with an empty text.
      {"v1_eur.xml", false, "Kunde GmbH", "", "", "DE123456789", cvsDomestic,
       "DE|10115|Berlin|Invaliden|Straße|7|||||123/4"},
      {"v2_huf.xml", false, "Vevő Bt.", "87654321", "", "", cvsDomestic, "HU|6720|Szeged|Kárász|utca|5|||||"},
      {"v3_huf.xml", true, "Minta Kereskedő Kft.", "12345678-2-41", "", "", cvsDomestic,
       "HU|1111|Budapest|Fő utca 1.|||||||"},
      // A VAT-group customer of 3.0: the member's number stands inside customerTaxNumber.
      {"v3_huf.xml", false, "Vevő Csoport Zrt.", "87654321-4-42", "17781234-5-41", "", cvsDomestic,
       "HU|6720|Szeged|Kárász|utca|5|B|2|3|12|"},
      {"v3_eur.xml", true, "Minta Kereskedő Kft.", "12345678", "", "HU12345678", cvsDomestic,
       "HU|1111|Budapest|Fő utca 1.|||||||"},
      {"v3_eur.xml", false, "Kunde GmbH", "", "", "ATU12345678", cvsOther, "AT|1010|Wien|Ring 1|||||||"},
      // A private person keeps what the digest gave; nothing else of the customer is read.
      {"v3_simplified.xml", false, "<Magánszemély>", "99999999", "", "", cvsPrivatePerson, "||||||||||"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.File) + (c.Supplier ? " supplier" : " customer"));
    const TReadResult r = ReadFixture(c.File);
    const TImportInvoicePartner& p = c.Supplier ? *r.Invoice->Supplier() : *r.Invoice->Customer();
    EXPECT_EQ(p.Name(), c.Name);
    EXPECT_EQ(p.TaxNumber(), c.TaxNumber);
    EXPECT_EQ(p.GroupTaxNumber(), c.GroupTaxNumber);
    EXPECT_EQ(p.EUTaxNumber(), c.EUTaxNumber);
    EXPECT_EQ(p.CustomerVatStatus(), c.Status);
    // Eleven parts are joined in the order given in the Address comment; empty parts leave
    // adjacent separators, so a fully empty address is ten pipes.
    const std::string address = p.CountryCode() + "|" + p.PostalCode() + "|" + p.City() + "|" +
                                p.StreetName() + "|" + p.PublicPlaceCategory() + "|" + p.Number() + "|" +
                                p.Building() + "|" + p.Staircase() + "|" + p.Floor() + "|" + p.Door() + "|" +
                                p.LotNumber();
    EXPECT_EQ(address, c.Address);
  }
}

// The data namespace may be bound to a prefix; comparing the JSON of whole invoices covers every
// field at once.
TEST_F(InvoiceReadersTest, PrefixedDataNamespaceReadsTheSame) {
  const TReadResult plain = ReadFixture("v3_huf.xml");
  const TReadResult prefixed = ReadFixture("v3_huf_prefixed.xml");
  ASSERT_TRUE(prefixed.Read);
  // Checked separately so that two reads which both found nothing cannot pass by comparing two
  // empty invoices.
  EXPECT_EQ(prefixed.Invoice->Lines()->Count(), 4);
  EXPECT_EQ(JSonSerialize(prefixed.Invoice.get(), true, false),
            JSonSerialize(plain.Invoice.get(), true, false));
}

// Gzip plus Base64 of the same XML must give exactly the invoice that plain Base64 gives.
TEST_F(InvoiceReadersTest, CompressedDataReadsTheSame) {
  const std::string xml = FixtureText("v3_eur.xml");
  const TReadResult plain = ReadText(xml);
  const TReadResult compressed = ReadText(xml, 0, true);
  ASSERT_TRUE(compressed.Read);
  EXPECT_EQ(JSonSerialize(compressed.Invoice.get(), true, false),
            JSonSerialize(plain.Invoice.get(), true, false));
}

// A batch document holds several invoices: the seeded batch index chooses one, while the number
// and issue date come from the batch head whatever the index.
TEST_F(InvoiceReadersTest, BatchIndexChoosesTheBatchInvoice) {
  struct TCase {
    int BatchIndex;
    const char* Original;
    int LineCount;
    const char* FirstLine;
  };
  static const TCase cases[] = {
      {2, "TLY-2024-002", 2, "Második köteg tétele"},
      {1, "TLY-2024-001", 1, "Első köteg tétele"},
      // No batch with index 3, and a batch document has no plain invoice: number and date only.
      {3, "", 0, nullptr},
      {0, "", 0, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.BatchIndex);
    const TReadResult r = ReadFixture("v3_batch.xml", c.BatchIndex);
    ASSERT_TRUE(r.Read);
    EXPECT_EQ(r.Invoice->InvoiceNumber(), "TLY-2024-B1");
    EXPECT_EQ(r.Invoice->InvoiceIssueDate().Value, Date(2024, 3, 5));
    EXPECT_EQ(r.Invoice->OriginalInvoiceNumber(), c.Original);
    EXPECT_EQ(r.Invoice->BatchIndex(), c.BatchIndex);
    ASSERT_EQ(r.Invoice->Lines()->Count(), c.LineCount);
    // Cases with no matching batch invoice read no lines and no supplier, so the supplier keeps
    // its placeholder name.
    if (c.FirstLine) {
      EXPECT_EQ((*r.Invoice->Lines())[0]->LineDescription(), c.FirstLine);
    } else {
      EXPECT_EQ(r.Invoice->Supplier()->Name(), "<Ismeretlen>");
    }
  }
}

// The version text comes from the root element's namespace, with or without a prefix; a missing or
// foreign namespace falls back to 3.0, and the 4.0 namespace without its data suffix still yields
// 4.0.
TEST_F(InvoiceReadersTest, DataVersionFromTheRootNamespace) {
  struct TCase {
    const char* Root;
    const char* Version;
  };
  static const TCase cases[] = {
      {"<InvoiceData xmlns=\"http://schemas.nav.gov.hu/OSA/2.0/data\"/>", "2.0"},
      {"<Invoice xmlns=\"http://schemas.nav.gov.hu/OSA/1.0/data\"/>", "1.0"},
      {"<d:InvoiceData xmlns:d=\"http://schemas.nav.gov.hu/OSA/3.0/data\"/>", "3.0"},
      {"<InvoiceData xmlns=\"http://schemas.nav.gov.hu/OSA/4.0\"/>", "4.0"},
      {"<InvoiceData/>", "3.0"},
      {"<InvoiceData xmlns=\"urn:other\"/>", "3.0"},
  };
  for (const TCase& c : cases) {
    const auto doc = platform::xml::Document::Parse(c.Root);
    EXPECT_EQ(GetInvoiceDataVersion(doc.Root()), c.Version) << c.Root;
  }
}

// A version the readers do not know raises no exception: the read returns false with one log
// record naming the seeded number and the version, and the invoice keeps only the seeded values.
TEST_F(InvoiceReadersTest, UnknownVersionIsARecordNotAnEmptyInvoice) {
  // Only the namespace version changes, so everything else in the text stays a valid 3.0 document.
  const std::string xml = Replaced(FixtureText("v3_huf.xml"), "http://schemas.nav.gov.hu/OSA/3.0/data",
                                   "http://schemas.nav.gov.hu/OSA/4.0/data");
  const TReadResult r = ReadText(xml);
  EXPECT_FALSE(r.Read);
  ASSERT_EQ(r.Warnings.size(), 1u);
  EXPECT_EQ(r.Warnings[0].ValidationType, vaLog);
  EXPECT_EQ(r.Warnings[0].Message,
            "A(z) DIGEST-1 számú számla adatai ismeretlen (4.0) adatverziójúak, ezért nem olvashatók be!");
  EXPECT_EQ(r.Invoice->Lines()->Count(), 0);
  EXPECT_EQ(r.Invoice->InvoiceNumber(), "DIGEST-1");
}

TEST_F(InvoiceReadersTest, VersionWithoutRegisteredReaderIsARecord) {
  // With every reader removed, even a known version is unreadable, and the record then quotes that
  // version text.
  FinalizeNOIReader();
  EXPECT_EQ(TCustomInvoiceReader::CreateReader(nv3), nullptr);
  const TReadResult r = ReadFixture("v3_huf.xml");
  // Readers are restored straight after the read and before any assertion, so a failing ASSERT
  // cannot leave later tests without readers.
  InitializeNOIInvoiceReaders();
  EXPECT_FALSE(r.Read);
  ASSERT_EQ(r.Warnings.size(), 1u);
  EXPECT_NE(r.Warnings[0].Message.find("(3.0)"), std::string::npos);
  // After re-registration the 3.0 reader is available again and reports its own version.
  ASSERT_NE(TCustomInvoiceReader::CreateReader(nv3), nullptr);
  EXPECT_EQ(TCustomInvoiceReader::CreateReader(nv3)->Version(), nv3);
}

// A value that cannot be converted inside a line drops only that line: the other lines stay, and
// one log record names the invoice number, the line number and the conversion message.
TEST_F(InvoiceReadersTest, LineThatFailsIsDroppedWithARecord) {
  // The anchor includes lineNumber 2, so only the second line gets the advance indicator with a
  // non-boolean text.
  const std::string xml = Replaced(
      FixtureText("v3_huf.xml"), "<lineNumber>2</lineNumber>\n          <lineExpressionIndicator>true",
      "<lineNumber>2</lineNumber>\n          <advanceData><advanceIndicator>igen"
      "</advanceIndicator></advanceData>\n          <lineExpressionIndicator>true");
  const TReadResult r = ReadText(xml);
  ASSERT_TRUE(r.Read);
  ASSERT_EQ(r.Invoice->Lines()->Count(), 3);
  // After the drop, index 1 holds what was the fixture's third line.
  EXPECT_EQ((*r.Invoice->Lines())[1]->LineDescription(), "Könyv");
  ASSERT_EQ(r.Warnings.size(), 1u);
  EXPECT_EQ(r.Warnings[0].ValidationType, vaLog);
  EXPECT_EQ(r.Warnings[0].Message,
            "A(z) TLY-2024-001 számú számla 2. tétele nem olvasható, ezért kimaradt: "
            "'igen' is not a valid boolean value");
  // The totals still come from the summary.
  EXPECT_EQ(r.Invoice->InvoiceGrossAmount(), Amount("3897"));
}

// Outside a line the same kind of conversion failure is not turned into a record: EConvertError
// leaves ReadInvoiceData, both in the head and in a batch index.
TEST_F(InvoiceReadersTest, UnconvertibleValueOutsideALineRaises) {
  struct TCase {
    const char* File;
    const char* From;
    const char* To;
    int BatchIndex;
  };
  static const TCase cases[] = {
      {"v3_huf.xml", "<selfBillingIndicator>true", "<selfBillingIndicator>nem", 0},
      {"v3_batch.xml", "<batchIndex>1</batchIndex>", "<batchIndex>egy</batchIndex>", 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.To);
    // The batch case asks for batch 2 while the broken batchIndex belongs to batch 1, so the bad
    // value is met while the batch is being looked up.
    EXPECT_THROW(ReadText(Replaced(FixtureText(c.File), c.From, c.To), c.BatchIndex),
                 platform::rtl::EConvertError);
  }
}

// Failures before any invoice data is reached: bad Base64, data that is not gzip but is flagged as
// compressed, and unparsable XML each raise their own exception type.
TEST_F(InvoiceReadersTest, MalformedDataRaises) {
  TImportInvoice invoice;
  TXMLDocumentOwner owner;
  TXMLDocument* document = TNOIXML::CreateXMLDocument(&owner);
  TValidationRecords warnings;
  EXPECT_THROW(ReadInvoiceData(&invoice, "not base64!", false, document, warnings),
               platform::rtl::EConvertError);
  EXPECT_THROW(ReadInvoiceData(&invoice, OpenSSLBase64("plain, not gzip"), true, document, warnings),
               EZLibError);
  EXPECT_THROW(ReadInvoiceData(&invoice, OpenSSLBase64("<InvoiceData>"), false, document, warnings),
               platform::xml::EXMLError);
  // None of these failures adds a record; they only raise.
  EXPECT_TRUE(warnings.empty());
}

// Data is refused by the size it would have before that size is made: compressed data while it
// inflates, plain Base64 by its decoded length (exact, see the Base64 tests). Compressed data of
// exactly the limit is read.
TEST_F(InvoiceReadersTest, DataOverTheXmlLimitIsRefusedBeforeItIsMade) {
  // The bound is the XML parser's default maximum size, so the same number limits decoded data.
  const size_t limit = platform::xml::ParseOptions().MaxSize;
  // Blanks compress to very little, so the compressed input is small while its inflated size is
  // one byte over the limit.
  const std::string blanks(limit + 1, ' ');
  EXPECT_THROW(DecodeInvoiceData(OpenSSLBase64(ZlibGzip(blanks, Z_BEST_SPEED)), true), EZDecompressionError);
  EXPECT_THROW(DecodeInvoiceData(OpenSSLBase64(blanks), false), platform::xml::EXMLError);
  // The result's size equals the limit, which shows the data is returned uncut.
  EXPECT_EQ(DecodeInvoiceData(OpenSSLBase64(ZlibGzip(blanks.substr(1), Z_BEST_SPEED)), true).size(), limit);
}

// Fixture variants for the corners of the amount rules; each case applies its replacements in
// order and then checks either one line or the totals.
TEST_F(InvoiceReadersTest, EdgeCasesOfTheAmountRules) {
  struct TCase {
    const char* Name;
    const char* File;
    std::vector<std::pair<std::string, std::string>> Changes;
    int Line;  // -1: the totals
    int Percentage;
    TAmounts Amounts;
  };
  // The whole lineVatRate element of the first simplified line, removed entirely in one case.
  const std::string simplifiedRate =
      "<lineVatRate>\n              <vatContent>0.2126</vatContent>\n            </lineVatRate>";
  // In the version 1 summaries case VAT is 127 × 0.2126 = 27.0002 to 27.00 plus 10 × 0.0476 =
  // 0.476 to 0.48, so 27.48, and net is 137 − 27.48 = 109.52; forints are 137 × 380.25 = 52094.25
  // to 52094 and 27.48 × 380.25 = 10449.27 to 10449, leaving net 41645.
  const std::vector<TCase> cases = {
      {"v1 EUR at rate 1.0000: the forint line amounts are the currency amounts",
       "v1_eur.xml",
       {{"380.25</exchangeRate>", "1</exchangeRate>"}},
       0,
       27,
       {"100", "100", "27", "27", "127", "127"}},
      {"v1 EUR simplified line at 400: the forint amounts converted",
       "v1_eur.xml",
       {{"380.25</exchangeRate>", "400</exchangeRate>"}},
       2,
       0,
       {"100", "40000", "27", "10800", "127", "50800"}},
      {"v3 simplified line without a VAT rate element: no VAT",
       "v3_simplified.xml",
       {{simplifiedRate, ""}},
       0,
       0,
       {"127", "127", "0", "0", "127", "127"}},
      {"v3 VAT content 1: all VAT, no percentage rather than a division by zero",
       "v3_simplified.xml",
       {{"<vatContent>0.2126</vatContent>\n            </lineVatRate>",
         "<vatContent>1</vatContent>\n            </lineVatRate>"}},
       0,
       0,
       {"0", "0", "127", "127", "127", "127"}},
      {"v2 simplified line with a zero net: kept, no percentage",
       "v2_huf.xml",
       {{"<lineVatContent>0.2126</lineVatContent>", "<lineVatContent>1</lineVatContent>"}},
       2,
       0,
       {"0", "0", "127", "127", "127", "127"}},
      {"v3 EUR simplified line in cents: 10.00 x 0.2126 = 2.126 is 2.13, not a whole euro",
       "v3_simplified.xml",
       {{"<currencyCode>HUF</currencyCode>\n          <exchangeRate>1</exchangeRate>",
         "<currencyCode>EUR</currencyCode><exchangeRate>400</exchangeRate>"},
        {"<lineGrossAmountSimplified>127<", "<lineGrossAmountSimplified>10.00<"},
        {"<lineGrossAmountSimplifiedHUF>127<", "<lineGrossAmountSimplifiedHUF>4000<"}},
       0,
       27,
       {"7.87", "3150", "2.13", "850", "10", "4000"}},
      {"v2 simplified summaries, several rates: each rate's VAT from its own gross",
       "v2_huf.xml",
       {{"<summaryNormal>",
         "<summarySimplified><vatContent>0.2126</vatContent><vatContentGrossAmount>127"
         "</vatContentGrossAmount><vatContentGrossAmountHUF>127</vatContentGrossAmountHUF>"
         "</summarySimplified><summarySimplified><vatContent>0.0476</vatContent>"
         "<vatContentGrossAmount>105</vatContentGrossAmount><vatContentGrossAmountHUF>105"
         "</vatContentGrossAmountHUF></summarySimplified><unused>"},
        {"</summaryNormal>", "</unused>"}},
       -1,
       0,
       {"200", "200", "32", "32", "232", "232"}},
      {"v1 simplified summaries: VAT from the VAT content of each, forints from the rate",
       "v1_eur.xml",
       {{"<summaryNormal>",
         "<summarySimplified><vatContent>0.2126</vatContent><vatContentGrossAmount>127.00"
         "</vatContentGrossAmount></summarySimplified><summarySimplified><vatContent>0.0476"
         "</vatContent><vatContentGrossAmount>10.00</vatContentGrossAmount></summarySimplified>"
         "<unused>"},
        {"</summaryNormal>", "</unused>"}},
       -1,
       0,
       {"109.52", "41645", "27.48", "10449", "137", "52094"}},
      {"v1 simplified summaries at rate 1.0000: the forint totals are the currency totals",
       "v1_eur.xml",
       {{"380.25</exchangeRate>", "1</exchangeRate>"},
        {"<summaryNormal>",
         "<summarySimplified><vatContent>0.2126</vatContent><vatContentGrossAmount>127.00"
         "</vatContentGrossAmount></summarySimplified><unused>"},
        {"</summaryNormal>", "</unused>"}},
       -1,
       0,
       {"100", "100", "27", "27", "127", "127"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string xml = FixtureText(c.File);
    // Each replacement works on the result of the one before; the summary cases first rename the
    // opening summaryNormal tag to unused, after the inserted summaries, and then its closing tag,
    // so the normal summary no longer counts.
    for (const auto& [from, to] : c.Changes) xml = Replaced(xml, from, to);
    const TReadResult r = ReadText(xml);
    ASSERT_TRUE(r.Read);
    // The streamed message is evaluated only when the assertion fails, that is when Warnings is
    // not empty, so index 0 exists whenever it is read.
    ASSERT_TRUE(r.Warnings.empty()) << r.Warnings[0].Message;
    // A Line of -1 selects the totals instead of a line.
    if (c.Line < 0) {
      ExpectTotals(*r.Invoice, c.Amounts);
      continue;
    }
    const TImportInvoiceLine& line = *(*r.Invoice->Lines())[c.Line];
    EXPECT_EQ(line.VatPercentage(), c.Percentage);
    ExpectLineAmounts(line, c.Amounts);
  }
}

// A rate below 1 and a missing rate element both end as rate 1.
TEST_F(InvoiceReadersTest, ExchangeRateBelowOneIsOne) {
  for (const std::string& rate : {std::string("<exchangeRate>0.5</exchangeRate>"), std::string()}) {
    SCOPED_TRACE(rate);
    const TReadResult r =
        ReadText(Replaced(FixtureText("v3_eur.xml"), "<exchangeRate>385.5</exchangeRate>", rate));
    EXPECT_EQ(r.Invoice->ExchangeRate(), Currency(1));
  }
}

// Removing paymentMethod gives the same defaults as the version 1 fixture: cash, flagged invalid,
// and a payment date equal to the issue date.
TEST_F(InvoiceReadersTest, MissingPaymentMethodIsCashPaidOnTheIssueDate) {
  const TReadResult r =
      ReadText(Replaced(FixtureText("v3_eur.xml"), "<paymentMethod>CASH</paymentMethod>", ""));
  EXPECT_EQ(r.Invoice->PaymentMethod(), pmCash);
  EXPECT_TRUE(r.Invoice->PaymentMethodInvalid());
  EXPECT_EQ(r.Invoice->PaymentDate().Value, Date(2024, 3, 5));
}

// Multiply rounds the exact product to Digits places with the chosen tie rule: rmEven sends a half
// to the even digit and rmAwayFromZero away from zero, so the tie 2.71 × 385.5 = 1044.705 gives
// 1044.70 or 1044.71.
TEST_F(InvoiceReadersTest, ExactRoundingOfAmounts) {
  using namespace noi::amounts;
  struct TCase {
    const char* A;
    const char* B;
    int Digits;
    TRoundMode Mode;
    const char* Expected;
  };
  static const TCase cases[] = {
      {"2.5", "1", 0, rmEven, "2"},
      {"3.5", "1", 0, rmEven, "4"},
      {"-2.5", "1", 0, rmEven, "-2"},
      {"-3.5", "1", 0, rmEven, "-4"},
      {"2.5", "1", 0, rmAwayFromZero, "3"},
      {"-2.5", "1", 0, rmAwayFromZero, "-3"},
      {"0.135", "1", 2, rmAwayFromZero, "0.14"},
      {"-0.135", "1", 2, rmEven, "-0.14"},
      {"2.71", "385.5", 2, rmAwayFromZero, "1044.71"},
      {"2.71", "385.5", 2, rmEven, "1044.7"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Multiply(Amount(c.A), Amount(c.B), c.Digits, c.Mode), Amount(c.Expected))
        << c.A << " x " << c.B;
  }
  // A product beyond the Currency range raises EOverflow instead of giving a wrong value.
  EXPECT_THROW(Multiply(Currency::MaxValue(), Currency(10), 0, rmEven), platform::rtl::EOverflow);
}

// Out-of-scope and margin-scheme elements take the place of the exemption in a line's VAT rate, so
// the exemption case reads as none in every variant.
TEST_F(InvoiceReadersTest, OutOfScopeAndMarginSchemeCases) {
  struct TCase {
    const char* File;
    const char* From;
    const char* To;
    int Line;
    TVatOutOfScope OutOfScope;
    TMarginSchemeIndicator Margin;
  };
  // Each From text runs to the closing tags, so the replacement still leaves well-formed XML.
  static const TCase cases[] = {
      {"v3_huf.xml",
       "<vatExemption>\n                <case>AAM</case>\n                <reason>Alanyi adómentes</reason>\n"
       "              </vatExemption>\n            </lineVatRate>\n          </lineAmountsNormal>",
       "<vatOutOfScope><case>HO</case><reason>Harmadik ország</reason></vatOutOfScope></lineVatRate>"
       "</lineAmountsNormal>",
       2, vosHO, miNone},
      {"v3_huf.xml", "<vatDomesticReverseCharge>true</vatDomesticReverseCharge>\n            </lineVatRate>",
       "<marginSchemeIndicator>SECOND_HAND</marginSchemeIndicator></lineVatRate>", 3, vosNONE, miSecondHand},
      // Before 3.0 the out-of-scope element is a flag, read as a free text: the unknown case.
      {"v2_huf.xml", "<vatExemption>AAM</vatExemption>\n            </lineVatRate>",
       "<vatOutOfScope>true</vatOutOfScope></lineVatRate>", 3, vosUNKNOWN, miNone},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.To);
    const TReadResult r = ReadText(Replaced(FixtureText(c.File), c.From, c.To));
    // Line indexes count from 0, so 2 and 3 are the third and fourth lines, where the replaced
    // elements sit.
    const TImportInvoiceLine& line = *(*r.Invoice->Lines())[c.Line];
    EXPECT_EQ(line.VatOutofScope_Case(), c.OutOfScope);
    EXPECT_EQ(line.MarginSchemeIndicator(), c.Margin);
    EXPECT_EQ(line.VatExemption_Case(), veNONE);
  }
}
