/*
 * Exercises the invoice model that NOI data is read into: an invoice, its customer and supplier
 * partners, its owned list of lines, and the group lines built from them. A line reads version,
 * direction, currency and gross account from the invoice it points to. AddLine gives it that
 * pointer at construction, while lines added without one need AttachLines before use. Group codes
 * are the MD5 of a '|'-joined key text taken as UTF-16LE bytes, checked here against OpenSSL. The
 * later tests use the reflection registry, filled once per suite, to check document field names,
 * initial values, what JSON carries and what it leaves out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "failing_allocations.h"
#include "noi.reader.invoice.h"
#include "noi_test_support.h"
#include "platform.rtl.exceptions.h"
#include "platform.rtti.registry.h"
#include "qev.serialization.attr.h"
#include "qev.serialization.helper.h"

using namespace platform::rtti;
using platform::types::NoDateValue;

namespace {

// Parsing decimal text keeps amounts exact to four decimals. The sums below, such as 1000.0001 +
// 0.0002 = 1000.0003, depend on that.
Currency Amount(const char* text) {
  return Currency::Parse(text);
}

// OpenSSL's MD5 over the UTF-16LE bytes of an ASCII text, as the independent oracle of the keys.
std::string OpenSSLMD5OfUTF16LE(const std::string& ascii) {
  // Each ASCII character followed by a zero byte is its UTF-16 little-endian code unit; for
  // example, "27" becomes '2', 0, '7', 0. Characters outside ASCII would need a real encoder.
  std::string bytes;
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return OpenSSLDigest(EVP_md5(), bytes);
}

// Net, VAT and gross of a line, in the invoice currency and in forints.
struct TAmounts {
  // Each member is decimal text that Amount parses, so it must be a valid number.
  const char* Net;
  const char* Vat;
  const char* Gross;
  const char* NetHUF;
  const char* VatHUF;
  const char* GrossHUF;
};

// The line is built with the invoice pointer, so it sees the invoice's version, direction and
// currency at once without AttachLines. It is handed to the invoice's list, and the returned
// pointer stays usable while the invoice lives.
TImportInvoiceLine* AddLine(TImportInvoice& invoice, int percentage, const TAmounts& a) {
  auto* line = new TImportInvoiceLine(&invoice);
  line->SetVatPercentage(percentage);
  line->SetLineNetAmount(Amount(a.Net));
  line->SetLineVatAmount(Amount(a.Vat));
  line->SetLineGrossAmount(Amount(a.Gross));
  line->SetLineNetAmountHUF(Amount(a.NetHUF));
  line->SetLineVatAmountHUF(Amount(a.VatHUF));
  line->SetLineGrossAmountHUF(Amount(a.GrossHUF));
  invoice.Lines()->Add(line);
  return line;
}

// 27% of a net 1000 is 270 VAT and 1270 gross. The forint amounts are the same because the default
// exchange rate is 1.
constexpr TAmounts Thousand27 = {"1000", "270", "1270", "1000", "270", "1270"};

class InvoiceTest : public ::testing::Test {
protected:
  // Runs once before the suite's first test, so TypeOf, the registry lookups and JSON
  // (de)serialization can find the reader's types.
  static void SetUpTestSuite() { RegisterReaderInvoiceTypes(); }
};

TEST_F(InvoiceTest, NewInvoiceLineAndPartnerHoldTheirInitialValues) {
  TImportInvoice invoice;
  EXPECT_EQ(invoice.CurrencyCode(), "HUF");
  EXPECT_EQ(invoice.ExchangeRate(), Currency(1));
  EXPECT_EQ(invoice.RoundDigit(), 0);
  EXPECT_EQ(invoice.PaymentMethod(), pmCash);
  EXPECT_FALSE(invoice.PaymentMethodInvalid());
  for (TDate date :
       {invoice.PaymentDate(), invoice.InvoiceDeliveryDate(), invoice.InvoiceDeliveryPeriodStart(),
        invoice.InvoiceIssueDate(), invoice.InvoiceDeliveryPeriodEnd()}) {
    EXPECT_EQ(date.Value, NoDateValue);
  }
  // Unlike the five document dates, which start at NoDateValue, InsDate starts at the plain value
  // 0.
  EXPECT_EQ(invoice.InsDate().Value, 0.0);
  EXPECT_EQ(invoice.Customer()->Name(), "<Ismeretlen>");
  EXPECT_EQ(invoice.Supplier()->Name(), "<Ismeretlen>");
  EXPECT_EQ(invoice.Customer()->CustomerVatStatus(), cvsDomestic);
  EXPECT_EQ(invoice.Lines()->Count(), 0);
  EXPECT_EQ(invoice.GetAfaTipus(), atNormal);
  EXPECT_FALSE(invoice.IsDevizas());
  EXPECT_TRUE(invoice.GrossAccountNumber().IsNull());
  // GroupLines stays null until CreateGroupLines or GetLines(true) builds it.
  EXPECT_EQ(invoice.GroupLines(), nullptr);
  EXPECT_EQ(invoice.NOVersion(), nv1);

  // This stack line points at the invoice but is never added to its list, so only the stack
  // destroys it.
  TImportInvoiceLine line(&invoice);
  EXPECT_EQ(line.LineNatureIndicator(), lniProduct);
  EXPECT_EQ(line.UnitOfMeasure(), umPiece);
  EXPECT_EQ(line.VatExemption_Case(), veNONE);
  EXPECT_EQ(line.VatOutofScope_Case(), vosNONE);
  EXPECT_EQ(line.MarginSchemeIndicator(), miNone);
  for (const Variant* account :
       {&line.LineNetAccountNumber(), &line.LineVatAccountNumberPayable(),
        &line.LineVatAccountNumberReclaimable(), &line.LineVatAccountNumberReverse()}) {
    // Account numbers start as Null Variants, not as empty text. The key text and the posting text
    // print Null as an empty part.
    EXPECT_TRUE(account->IsNull());
  }
}

// An invoice whose construction fails part way frees the partners and lines it made already; a read
// document fills them but never puts other objects in their place.
TEST_F(InvoiceTest, OwnsItsPartnersAndLines) {
  { TImportInvoice warm; }  // statics made on first use stay
  // The helper fills failedAt with the failing allocation it reports, so the message can name
  // where memory was left behind.
  int failedAt = 0;
  EXPECT_TRUE(tly_test::FreesAllOnEveryFailure([] { TImportInvoice invoice; }, failedAt))
      << "allocation " << failedAt << " left memory behind";

  TImportInvoice invoice;
  TImportInvoicePartner* customer = invoice.Customer();
  // "Supplier":"2" refers back by @id to the object read as the customer, and "Lines" is "null".
  // The checks after this show that the reader fills the existing customer in place, keeps a
  // distinct supplier object, and keeps the line list.
  JSonDeserialize(&invoice, R"({"TImportInvoice":{"@id":"1","Customer":{"@id":"2","Name":"Vevő Kft."},)"
                            R"("Supplier":"2","Lines":"null"}})");
  EXPECT_EQ(invoice.Customer(), customer);
  EXPECT_EQ(invoice.Customer()->Name(), "Vevő Kft.");
  EXPECT_NE(invoice.Supplier(), customer);
  EXPECT_NE(invoice.Lines(), nullptr);
}

TEST_F(InvoiceTest, CurrencyCodeMaintainsRoundDigit) {
  struct TCase {
    const char* Code;
    int RoundDigit;
    bool Devizas;
  };
  // In sequence on one invoice: the comparison is exact, and an empty code is not foreign currency.
  const TCase cases[] = {
      {"EUR", 2, true}, {"huf", 2, true}, {"HUF", 0, false}, {"HUF", 0, false}, {"", 2, false}};
  // One invoice is reused, so each case also shows that a later SetCurrencyCode overrides the
  // previous RoundDigit.
  TImportInvoice invoice;
  for (const TCase& c : cases) {
    // Only the exact text "HUF" gives RoundDigit 0. Every other code, including the lower-case
    // "huf" and the empty text, gives 2, even though the empty code is not IsDevizas.
    invoice.SetCurrencyCode(c.Code);
    EXPECT_EQ(invoice.RoundDigit(), c.RoundDigit) << c.Code;
    EXPECT_EQ(invoice.IsDevizas(), c.Devizas) << c.Code;
  }
}

TEST_F(InvoiceTest, UnitOfMeasureStrPrefersTheOwnText) {
  struct TCase {
    const char* Own;
    TUnitOfMeasure Unit;
    const char* Expected;
  };
  // Whenever the own text is non-empty it wins, even with a unit other than umOwn. umOwn with no
  // own text falls back to "ismeretlen", and the other units map to their short names.
  const TCase cases[] = {{"doboz", umKilogram, "doboz"},
                         {"doboz", umOwn, "doboz"},
                         {"", umOwn, "ismeretlen"},
                         {"", umPiece, "db"},
                         {"", umHour, "óra"},
                         {"", umMonth, "hó"},
                         {"", umPack, "csom"},
                         {"", umLiter, "L"}};
  TImportInvoice invoice;
  TImportInvoiceLine line(&invoice);
  for (const TCase& c : cases) {
    // The text and the unit are both set in every case, so nothing is carried over from the
    // previous case on the same line.
    line.SetUnitOfMeasureStr(c.Own);
    line.SetUnitOfMeasure(c.Unit);
    EXPECT_EQ(line.UnitOfMeasureStr(), c.Expected);
  }
}

TEST_F(InvoiceTest, ExemptionAndOutOfScopeCasesDependOnTheDataVersion) {
  struct TCase {
    TNOIVersion Version;
    const char* Text;
    TVatExemption Exemption;
    TVatOutOfScope OutOfScope;
  };
  // In nv1 and nv2 any non-empty text gives the UNKNOWN cases, while the empty text stays NONE. In
  // nv3 the text is matched without regard to case ("aam" becomes veAAM), and text that matches no
  // case ("XYZ") stays NONE rather than UNKNOWN.
  const TCase cases[] = {
      {nv1, "", veNONE, vosNONE},
      {nv1, "AAM", veUNKNOWN, vosUNKNOWN},
      {nv2, "Áfa tv. 86. §", veUNKNOWN, vosUNKNOWN},
      {nv3, "aam", veAAM, vosNONE},
      {nv3, "ho", veNONE, vosHO},
      {nv3, "XYZ", veNONE, vosNONE},
      {nv3, "", veNONE, vosNONE},
  };
  for (const TCase& c : cases) {
    // A fresh invoice is made per case, and its version is set before the line's setters run,
    // because the setters compute the case from the invoice's version when the text is set.
    TImportInvoice invoice;
    invoice.SetNOVersion(c.Version);
    TImportInvoiceLine line(&invoice);
    line.SetVatExemption(c.Text);
    // The same text goes to both setters, so one case checks both the exemption lookup and the
    // out-of-scope lookup, while VatExemption keeps the raw text.
    line.SetVatOutOfScope(c.Text);
    EXPECT_EQ(line.VatExemption(), c.Text);
    EXPECT_EQ(line.VatExemption_Case(), c.Exemption) << c.Version << " " << c.Text;
    EXPECT_EQ(line.VatOutofScope_Case(), c.OutOfScope) << c.Version << " " << c.Text;
  }
}

TEST_F(InvoiceTest, GroupKeyIsTheMD5OfTheKeyTextsUTF16LEBytes) {
  TImportInvoice invoice;
  TImportInvoiceLine* line = AddLine(invoice, 27, Thousand27);
  line->SetLineNetAccountNumber("911");
  line->SetLineVatAccountNumberPayable("467");

  // The parts are joined by '|'. The first is the VAT percentage, the second the exemption case,
  // and the fourth the out-of-scope case. The fifth is True for domestic reverse charge. The last
  // four are the net, payable, reclaimable and reverse accounts, with Null printed as empty.
  const std::string text = "27||True||False|False|False||False|911|467||";
  EXPECT_EQ(line->GetGroupKeyText(AllLineGroupCodes()), text);
  // The literal pins the exact upper-case hex form, and the next line ties the same value to MD5
  // over the key text's UTF-16LE bytes.
  EXPECT_EQ(line->GetGroupCode(AllLineGroupCodes()), "4FC19C9435043992BF155FF66DC812E7");
  EXPECT_EQ(line->GetGroupCode(AllLineGroupCodes()), OpenSSLMD5OfUTF16LE(text));

  TLineGroupCodes withoutAccounts = AllLineGroupCodes();
  withoutAccounts.Exclude(gcAccountNumbers);
  // Excluding gcAccountNumbers drops the four account parts together with their separators.
  EXPECT_EQ(line->GetGroupKeyText(withoutAccounts), "27||True||False|False|False||False");
  EXPECT_EQ(line->GetGroupCode(withoutAccounts), "71010BC08A144CEBE904A9DFF1564F21");
  // An empty code set gives the empty code, not the MD5 of an empty text.
  EXPECT_EQ(line->GetGroupCode(TLineGroupCodes{}), "");

  // Lines that differ only in their accounts share a group unless the accounts are part of the key.
  TImportInvoiceLine* other = AddLine(invoice, 27, Thousand27);
  other->SetLineNetAccountNumber("912");
  EXPECT_EQ(other->GetGroupCode(withoutAccounts), line->GetGroupCode(withoutAccounts));
  EXPECT_NE(other->GetGroupCode(AllLineGroupCodes()), line->GetGroupCode(AllLineGroupCodes()));

  // A version-3 exemption line: its case's wire text and a False simple-exemption part.
  TImportInvoice v3;
  // Only nv3 maps "aam" to veAAM, so this invoice needs the version before the line's exemption is
  // set.
  v3.SetNOVersion(nv3);
  TImportInvoiceLine* exempt = AddLine(v3, 5, Thousand27);
  exempt->SetVatExemption("aam");
  const TLineGroupCodes codes = {gcVatPercentage, gcVatExemption, gcVatExemptionSimple, gcAccountNumbers};
  // The key shows the case's text "AAM", not the raw "aam", then False, then four empty account
  // parts behind four separators.
  EXPECT_EQ(exempt->GetGroupKeyText(codes), "5|AAM|False||||");
  EXPECT_EQ(exempt->GetGroupCode(codes), OpenSSLMD5OfUTF16LE("5|AAM|False||||"));
}

TEST_F(InvoiceTest, LinesThroughGroupKeyPostingTextAndVatKind) {
  // The expected postings use this non-breaking space as the thousands separator, with a comma
  // before the two decimals.
  const std::string nbsp = "\u00A0";
  struct TCase {
    const char* Name;
    TInvoiceDirection Direction;
    TNOIVersion Version;
    const char* Currency;
    int Percentage;
    TAmounts Amounts;
    const char* Exemption;
    const char* OutOfScope;
    bool ReverseCharge;
    const char* Net;
    const char* Payable;
    const char* Reclaimable;
    const char* Reverse;
    const char* KeyText;
    // Postings are "T<debit> - K<credit> : amount currency" parts joined by " | ". An outbound
    // line debits the invoice's gross account and credits the net and payable accounts; an inbound
    // line debits the net and reclaimable accounts and credits the gross account.
    std::string Posting;
    TImportAFATipus Kind;
  };
  // A VAT part appears only with the account that takes it, so a sale without a payable account
  // posts its net alone. EUR 100.005 prints as 100,01. Reverse charge adds payable and reverse
  // parts; when the line's VAT is zero they use net times rate, so 1234.55 × 27% = 333.3285 shows
  // as 333,33. Missing accounts print as empty names, negative amounts keep their sign, and HO or
  // EAM make the invoice atEUKivulAFA.
  const TCase cases[] = {
      {"sale with VAT", idOutbound, nv3, "HUF", 27, Thousand27, "", "", false, "911", "467", nullptr, nullptr,
       "27||True||False|False|False||False|911|467||",
       "T311 - K911 : 1" + nbsp + "000,00 HUF | T311 - K467 : 270,00 HUF", atNormal},
      {"sale without payable account", idOutbound, nv3, "HUF", 27, Thousand27, "", "", false, "911", nullptr,
       nullptr, nullptr, "27||True||False|False|False||False|911|||", "T311 - K911 : 1" + nbsp + "000,00 HUF",
       atNormal},
      {"export sale",
       idOutbound,
       nv3,
       "EUR",
       0,
       {"100.005", "0", "100.005", "39000", "0", "39000"},
       "",
       "HO",
       false,
       "911",
       nullptr,
       nullptr,
       nullptr,
       "0||True|HO|False|False|False||False|911|||",
       "T311 - K911 : 100,01 EUR",
       atEUKivulAFA},
      {"purchase with reclaimable VAT",
       idInBound,
       nv3,
       "HUF",
       5,
       {"200", "10", "210", "200", "10", "210"},
       "",
       "",
       false,
       "511",
       nullptr,
       "466",
       nullptr,
       "5||True||False|False|False||False|511||466|",
       "T511 - K454 : 200,00 HUF | T466 - K454 : 10,00 HUF",
       atNormal},
      {"reverse charge without VAT",
       idInBound,
       nv3,
       "HUF",
       27,
       {"1234.55", "0", "1234.55", "1234.55", "0", "1234.55"},
       "",
       "",
       true,
       "511",
       "467",
       "466",
       "4681",
       "27||True||True|False|False||False|511|467|466|4681",
       "T511 - K454 : 1" + nbsp + "234,55 HUF | T4681 - K467 : 333,33 HUF | T466 - K4681 : 333,33 HUF",
       atForditottAdozas},
      {"reverse charge with VAT", idInBound, nv3, "HUF", 27, Thousand27, "", "", true, "511", "467", "466",
       "4681", "27||True||True|False|False||False|511|467|466|4681",
       "T511 - K454 : 1" + nbsp + "000,00 HUF | T4681 - K467 : 270,00 HUF | T466 - K4681 : 270,00 HUF",
       atForditottAdozas},
      {"purchase without accounts", idInBound, nv3, "HUF", 27, Thousand27, "", "", false, nullptr, nullptr,
       nullptr, nullptr, "27||True||False|False|False||False||||", "T - K454 : 1" + nbsp + "000,00 HUF",
       atNormal},
      {"negative amount",
       idOutbound,
       nv3,
       "HUF",
       27,
       {"-1000", "-270", "-1270", "-1000", "-270", "-1270"},
       "",
       "",
       false,
       "911",
       nullptr,
       nullptr,
       nullptr,
       "27||True||False|False|False||False|911|||",
       "T311 - K911 : -1" + nbsp + "000,00 HUF",
       atNormal},
      {"export by exemption", idOutbound, nv3, "HUF", 0, Thousand27, "EAM", "", false, nullptr, nullptr,
       nullptr, nullptr, "0|EAM|False||False|False|False||False||||", "T311 - K : 1" + nbsp + "000,00 HUF",
       atEUKivulAFA},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TImportInvoice invoice;
    invoice.SetDirection(c.Direction);
    invoice.SetNOVersion(c.Version);
    invoice.SetCurrencyCode(c.Currency);
    // The gross account follows the direction, so outbound postings debit 311 and inbound ones
    // credit 454.
    invoice.SetGrossAccountNumber(c.Direction == idOutbound ? "311" : "454");
    TImportInvoiceLine* line = AddLine(invoice, c.Percentage, c.Amounts);
    line->SetVatExemption(c.Exemption);
    line->SetVatOutOfScope(c.OutOfScope);
    line->SetVatDomesticReverseCharge(c.ReverseCharge);
    // Unset accounts stay Null, which the key text and the posting print as empty.
    if (c.Net) line->SetLineNetAccountNumber(c.Net);
    if (c.Payable) line->SetLineVatAccountNumberPayable(c.Payable);
    if (c.Reclaimable) line->SetLineVatAccountNumberReclaimable(c.Reclaimable);
    if (c.Reverse) line->SetLineVatAccountNumberReverse(c.Reverse);
    EXPECT_EQ(line->GetGroupKeyText(AllLineGroupCodes()), c.KeyText);
    EXPECT_EQ(line->GetGroupCode(AllLineGroupCodes()), OpenSSLMD5OfUTF16LE(c.KeyText));
    EXPECT_EQ(line->GetKontirStr(), c.Posting);
    EXPECT_EQ(invoice.GetAfaTipus(), c.Kind);
  }
}

TEST_F(InvoiceTest, VatKindOfTheFirstLine) {
  struct TCase {
    const char* Name;
    TNOIVersion Version;
    const char* Exemption;
    const char* OutOfScope;
    bool CustomerEU;
    bool SupplierEU;
    const char* VatHUF;
    TImportAFATipus Kind;
  };
  // In nv2 the kind is atEUAfa only when both partners have EU tax numbers and the invoice VAT in
  // forints is exactly zero; even 0.0001 gives atNormal. In nv3 an EU case is also required (KBAET
  // or EUFAD37). NAM gives atEUAfa with both numbers and atEUKivulAFA with only the customer's
  // number. HO gives atEUKivulAFA regardless of the numbers.
  const TCase cases[] = {
      {"intra-EU in version 2", nv2, "", "", true, true, "0", atEUAfa},
      {"intra-EU needs both community numbers", nv2, "", "", true, false, "0", atNormal},
      {"intra-EU needs a zero VAT total", nv2, "", "", true, true, "0.0001", atNormal},
      {"version 3 intra-EU by exemption", nv3, "KBAET", "", true, true, "0", atEUAfa},
      {"version 3 intra-EU by out-of-scope", nv3, "", "EUFAD37", true, true, "0", atEUAfa},
      {"version 3 without an EU case", nv3, "AAM", "", true, true, "0", atNormal},
      {"version 3 NAM with both numbers", nv3, "NAM", "", true, true, "0", atEUAfa},
      {"version 3 NAM outside the EU", nv3, "NAM", "", true, false, "0", atEUKivulAFA},
      {"version 3 NAM with VAT", nv3, "NAM", "", false, false, "1", atNormal},
      {"out of scope HO", nv3, "", "HO", true, true, "0", atEUKivulAFA},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TImportInvoice invoice;
    invoice.SetNOVersion(c.Version);
    if (c.CustomerEU) invoice.Customer()->SetEUTaxNumber("DE123456789");
    if (c.SupplierEU) invoice.Supplier()->SetEUTaxNumber("HU12345678");
    invoice.SetInvoiceVatAmountHUF(Amount(c.VatHUF));
    TImportInvoiceLine* line = AddLine(invoice, 0, {"100", "0", "100", "100", "0", "100"});
    line->SetVatExemption(c.Exemption);
    line->SetVatOutOfScope(c.OutOfScope);
    // Only the first line counts.
    AddLine(invoice, 27, Thousand27)->SetVatDomesticReverseCharge(true);
    // The second line's reverse charge would give atForditottAdozas if it counted, so each
    // expected kind shows that only the first line decides.
    EXPECT_EQ(invoice.GetAfaTipus(), c.Kind);
    // IsExport holds exactly when the kind is atEUKivulAFA.
    EXPECT_EQ(invoice.IsExport(), c.Kind == atEUKivulAFA);
  }
}

TEST_F(InvoiceTest, GroupLinesSumPerKeyInTheOrderTheyFirstAppear) {
  TImportInvoice invoice;
  invoice.SetDirection(idInBound);
  invoice.SetNOVersion(nv3);
  TImportInvoiceLine* a =
      AddLine(invoice, 27, {"1000.0001", "270", "1270.0001", "390000.0039", "105300", "495300.0039"});
  a->SetLineNetAccountNumber("511");
  a->SetMarginSchemeIndicator(miSecondHand);
  TImportInvoiceLine* b = AddLine(invoice, 5, {"10", "0.5", "10.5", "3900", "195", "4095"});
  b->SetAdvanceIndicator(true);
  // This overwrites the net amount after AddLine, so b's net becomes -10 while its gross stays
  // 10.5, and the group below sums -10.
  b->SetLineNetAmount(Amount("-10"));
  AddLine(invoice, 18, {"10", "1.8", "0", "3900", "702", "0"});  // no gross: left out
  // c shares a's rate, account and margin indicator, so it falls into a's group. Its tiny amounts
  // check that the sums stay exact to four decimals.
  TImportInvoiceLine* c = AddLine(invoice, 27, {"0.0002", "0.0001", "0.0003", "0.0078", "0.0021", "0.0099"});
  c->SetLineNetAccountNumber("511");
  c->SetMarginSchemeIndicator(miSecondHand);

  TLineGroupCodes codes = AllLineGroupCodes();
  codes.Exclude(gcMarginScheme);
  // With the margin scheme left out of the key, the result is two groups: a with c, and b. The 18%
  // line has zero gross and is skipped.
  invoice.CreateGroupLines(codes);
  ASSERT_EQ(invoice.GroupLines()->Count(), 2);
  // Keys follow the order in which each group's first line appears in the list, not a sorted
  // order.
  EXPECT_EQ(invoice.GroupLines()->Keys()[0], a->GetGroupCode(codes));
  EXPECT_EQ(invoice.GroupLines()->Keys()[1], b->GetGroupCode(codes));

  const std::vector<TCustomImportInvoiceLine*> groups = invoice.GroupLines()->Values();
  const TCustomImportInvoiceLine& g27 = *groups[0];
  EXPECT_EQ(g27.LineDescription(), "Beszerzés (27%)");
  // a + c: net 1000.0001 + 0.0002 = 1000.0003 and gross HUF 495300.0039 + 0.0099 = 495300.0138,
  // with the other amounts summed the same way.
  EXPECT_EQ(g27.LineNetAmount(), Amount("1000.0003"));
  EXPECT_EQ(g27.LineVatAmount(), Amount("270.0001"));
  EXPECT_EQ(g27.LineGrossAmount(), Amount("1270.0004"));
  EXPECT_EQ(g27.LineNetAmountHUF(), Amount("390000.0117"));
  EXPECT_EQ(g27.LineVatAmountHUF(), Amount("105300.0021"));
  EXPECT_EQ(g27.LineGrossAmountHUF(), Amount("495300.0138"));
  // The group does not take a's miSecondHand, because the margin scheme is not part of this key.
  EXPECT_EQ(g27.MarginSchemeIndicator(), miNone);
  EXPECT_EQ(g27.LineNetAccountNumber(), Variant("511"));
  EXPECT_TRUE(g27.LineVatAccountNumberPayable().IsNull());
  // The description is built from the inbound direction ("Beszerzés"), the rate, and an extra text
  // for an advance line.
  EXPECT_EQ(groups[1]->LineDescription(), "Beszerzés (5%, Előleg-visszavét)");
  EXPECT_TRUE(groups[1]->AdvanceIndicator());

  // The group's accounts are copies.
  a->SetLineNetAccountNumber("512");
  EXPECT_EQ(g27.LineNetAccountNumber(), Variant("511"));

  // The margin-scheme indicator in the key splits nothing here: both lines carry the same one.
  invoice.CreateGroupLines({gcVatPercentage, gcMarginScheme});
  ASSERT_EQ(invoice.GroupLines()->Count(), 2);
  // Both 27% lines carry miSecondHand, so the margin code adds only the description's extra text
  // and does not split the group.
  EXPECT_EQ(invoice.GroupLines()->Values()[0]->LineDescription(), "Beszerzés (27%, Különbözet ÁFA)");

  // Without codes every line with a gross amount falls into one group under the empty key.
  invoice.CreateGroupLines(TLineGroupCodes{});
  ASSERT_EQ(invoice.GroupLines()->Count(), 1);
  EXPECT_EQ(invoice.GroupLines()->Keys()[0], "");
  EXPECT_EQ(invoice.GroupLines()->Values()[0]->LineDescription(), "Beszerzés");
  // 1000.0003 + (-10) = 990.0003. The 18% line's net of 10 is not added because its gross is zero.
  EXPECT_EQ(invoice.GroupLines()->Values()[0]->LineNetAmount(), Amount("990.0003"));

  // GetLines(false) returns all four list lines in order, including the zero-gross one.
  const auto plain = invoice.GetLines(false);
  ASSERT_EQ(plain.size(), 4u);
  EXPECT_EQ(plain[1], b);
  // GetLines(true) rebuilds GroupLines with a key that includes accounts. a (now 512), c (511) and
  // b give three groups, and GroupLines afterwards holds those same objects.
  const auto collapsed = invoice.GetLines(true);
  EXPECT_EQ(collapsed.size(), 3u);  // a's account now differs from c's
  EXPECT_EQ(collapsed, invoice.GroupLines()->Values());
}

TEST_F(InvoiceTest, GroupLinesOfZeroGrossLinesAreEmptyAndFollowTheLastCall) {
  TImportInvoice invoice;
  // An invoice with no lines yields an empty list rather than null, and this is also the first
  // call that builds GroupLines.
  EXPECT_EQ(invoice.GetLines(true).size(), 0u);
  AddLine(invoice, 27, {"100", "27", "0", "100", "27", "0"});
  invoice.CreateGroupLines(AllLineGroupCodes());
  // A line with zero gross makes no group, but GroupLines still exists and counts zero.
  EXPECT_EQ(invoice.GroupLines()->Count(), 0);
  AddLine(invoice, 5, {"100", "5", "105", "100", "5", "105"});
  invoice.CreateGroupLines(AllLineGroupCodes());
  // A repeated call rebuilds the groups from scratch, so the 5% line is counted once and not
  // twice.
  invoice.CreateGroupLines(AllLineGroupCodes());
  ASSERT_EQ(invoice.GroupLines()->Count(), 1);
  // The default outbound direction gives "Értékesítés" as the description's start.
  EXPECT_EQ(invoice.GroupLines()->Values()[0]->LineDescription(), "Értékesítés (5%)");
}

TEST_F(InvoiceTest, SummaryByAFASzazKeepsTheFirstOccurrenceOrderAndExactSums) {
  TImportInvoice invoice;
  invoice.SetCurrencyCode("EUR");
  invoice.SetExchangeRate(Amount("391.2345"));
  AddLine(invoice, 27, {"100.0001", "27.0001", "127.0002", "39123.4539", "10563.3324", "49686.7863"});
  AddLine(invoice, 5, {"10", "0.5", "10.5", "3912.345", "195.6173", "4107.9623"});
  AddLine(invoice, 27, {"0.0003", "0.0001", "0.0004", "0.1174", "0.0391", "0.1565"});
  AddLine(invoice, 0, {"-1", "0", "-1", "-391.2345", "0", "-391.2345"});

  auto record = [](int percentage, const char* net, const char* vat, const char* gross) {
    TAfaSzazSummaryRecord r(percentage);
    r.Netto = Amount(net);
    r.Afa = Amount(vat);
    r.Brutto = Amount(gross);
    return r;
  };
  // The records hold invoice-currency amounts in first-occurrence order. 27% sums 100.0001 +
  // 0.0003 = 100.0004 net and 127.0002 + 0.0004 = 127.0006 gross. The negative 0% line is kept
  // because its gross, -1, is not zero.
  const std::vector<TAfaSzazSummaryRecord> expected = {record(27, "100.0004", "27.0002", "127.0006"),
                                                       record(5, "10", "0.5", "10.5"),
                                                       record(0, "-1", "0", "-1")};
  EXPECT_EQ(invoice.SummaryByAFASzaz(), expected);

  // The per-rate records add up to the group lines' totals over the VAT percentage alone.
  invoice.CreateGroupLines({gcVatPercentage});
  Currency net, netHUF;
  for (const TCustomImportInvoiceLine* g : invoice.GroupLines()->Values()) {
    net += g->LineNetAmount();
    netHUF += g->LineNetAmountHUF();
  }
  // Net 100.0004 + 10 - 1 = 109.0004. In forints, 39123.4539 + 3912.345 + 0.1174 - 391.2345 =
  // 42644.6818.
  EXPECT_EQ(net, Amount("109.0004"));
  EXPECT_EQ(netHUF, Amount("42644.6818"));
  // Currency's ToString gives '.' and four decimals with no separators, unlike the posting text.
  EXPECT_EQ(netHUF.ToString(), "42644.6818");
}

TEST_F(InvoiceTest, Predicates) {
  TImportInvoice invoice;
  invoice.Customer()->SetCountryCode("DE");
  // Outbound, GetPartner(true) is the supplier and GetPartner(false) is the customer; inbound
  // swaps them.
  EXPECT_EQ(invoice.GetPartner(true), invoice.Supplier());
  EXPECT_EQ(invoice.GetPartner(false), invoice.Customer());
  EXPECT_FALSE(invoice.IsBelfoldiPartner());
  invoice.SetDirection(idInBound);
  EXPECT_EQ(invoice.GetPartner(true), invoice.Customer());
  EXPECT_EQ(invoice.GetPartner(false), invoice.Supplier());
  // Inbound, the supplier is checked, and its empty country code counts as domestic. The outbound
  // customer with "DE" did not.
  EXPECT_TRUE(invoice.IsBelfoldiPartner());
  invoice.Supplier()->SetCountryCode("hu");
  // The country comparison is case-sensitive: "hu" is not domestic, "HU" is.
  EXPECT_FALSE(invoice.IsBelfoldiPartner());
  invoice.Supplier()->SetCountryCode("HU");
  EXPECT_TRUE(invoice.IsBelfoldiPartner());

  EXPECT_TRUE(invoice.IsKP());
  invoice.SetPaymentMethod(pmTransfer);
  EXPECT_FALSE(invoice.IsKP());

  invoice.SetInvoiceOperation(ioStorno);
  // ioStorno alone is not enough; the original invoice number must also be non-empty.
  EXPECT_FALSE(invoice.IsStorno());  // no original number
  invoice.SetOriginalInvoiceNumber("A-1");
  EXPECT_TRUE(invoice.IsStorno());
  invoice.SetInvoiceOperation(ioModify);
  EXPECT_FALSE(invoice.IsStorno());

  // Advance and final invoices look at the first advance line only, and only for new invoices.
  EXPECT_FALSE(invoice.IsElolegSzamla());
  EXPECT_FALSE(invoice.IsElolegVegSzamla());
  AddLine(invoice, 27, Thousand27);
  TImportInvoiceLine* advance = AddLine(invoice, 27, {"-100", "-27", "-127", "-100", "-27", "-127"});
  advance->SetAdvanceIndicator(true);
  AddLine(invoice, 27, Thousand27)->SetAdvanceIndicator(true);
  // The operation is still ioModify here, so the advance lines are not looked at.
  EXPECT_FALSE(invoice.IsElolegVegSzamla());
  invoice.SetInvoiceOperation(ioCreate);
  // The first advance line has a negative net, which makes this a final invoice. The later
  // positive advance line is never examined.
  EXPECT_TRUE(invoice.IsElolegVegSzamla());
  EXPECT_FALSE(invoice.IsElolegSzamla());
  advance->SetLineNetAmount(Currency());
  // A zero net on that first advance line turns it into an advance invoice instead.
  EXPECT_TRUE(invoice.IsElolegSzamla());
  EXPECT_FALSE(invoice.IsElolegVegSzamla());

  EXPECT_FALSE(invoice.VanForditottafaTetel());
  advance->SetVatDomesticReverseCharge(true);
  // One reverse-charge line anywhere in the list is enough.
  EXPECT_TRUE(invoice.VanForditottafaTetel());

  TImportInvoice eu;
  eu.Customer()->SetEUTaxNumber("DE1");
  // IsEU needs both partners' EU tax numbers.
  EXPECT_FALSE(eu.IsEU());
  eu.Supplier()->SetEUTaxNumber("HU2");
  EXPECT_TRUE(eu.IsEU());
  AddLine(eu, 0, {"100", "0", "100", "100", "0", "100"});
  EXPECT_TRUE(eu.IsEU());
  AddLine(eu, 27, {"100", "0.0001", "100.0001", "100", "0", "100"});
  // A 27% line with a VAT of 0.0001 in the invoice currency ends IsEU, even though its VAT in
  // forints is 0.
  EXPECT_FALSE(eu.IsEU());
}

TEST_F(InvoiceTest, LineWithoutInvoiceRaisesUntilAttached) {
  TImportInvoice invoice;
  auto* line = new TImportInvoiceLine();
  invoice.Lines()->Add(line);
  // A line added to the list without an invoice throws on anything that needs the invoice, until
  // AttachLines gives it one.
  EXPECT_THROW(line->GetKontirStr(), platform::rtl::EInvalidOpException);
  EXPECT_THROW(line->SetVatExemption("AAM"), platform::rtl::EInvalidOpException);
  invoice.AttachLines();
  // Once attached, the line posts with no accounts, the invoice's default HUF and a zero amount.
  EXPECT_EQ(line->GetKontirStr(), "T - K : 0,00 HUF");
}

// ---- the type descriptions ----------------------------------------------------------------------

struct TMember {
  // The name expected from the document, compared in declaration order.
  const char* Name;
  std::string Initial;  // the field's value text after construction
};

// The declared fields a document holds, under their document names.
std::vector<std::pair<std::string, const TRttiField*>> DocumentFields(const TRttiType* type) {
  std::vector<std::pair<std::string, const TRttiField*>> fields;
  // Only declared fields are read, not inherited ones, which is why the line is checked once per
  // class.
  for (const auto& f : type->GetDeclaredFields()) {
    // Fields marked NonSerialized are skipped, so the list matches what a document carries.
    if (FindAttribute<NonSerialized>(f->GetAttributes())) continue;
    const auto* element = FindAttribute<ElementAttribute>(f->GetAttributes());
    // An ElementAttribute renames the field; otherwise the registry field name is used as it
    // stands, as FMarginSchemeIndicator shows.
    fields.emplace_back(element ? element->ElementName() : f->Name(), f.get());
  }
  return fields;
}

const TRttiField* DocumentField(const TRttiType* type, const std::string& name) {
  for (const auto& [documentName, field] : DocumentFields(type)) {
    if (documentName == name) return field;
  }
  // Returns nullptr when no document name matches.
  return nullptr;
}

void ExpectFields(const TRttiType* type, const TObject& object, const std::vector<TMember>& members) {
  const auto fields = DocumentFields(type);
  // The count is asserted first, so indexing both vectors below stays in range. ASSERT returns
  // only from this helper, not from the test.
  ASSERT_EQ(fields.size(), members.size()) << type->Name();
  for (size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(fields[i].first, members[i].Name) << type->Name();
    // Values are compared through TValue's ToString text, so the expected texts must be formatted
    // the same way.
    EXPECT_EQ(fields[i].second->GetValue(&object).ToString(), members[i].Initial)
        << type->Name() << "." << members[i].Name;
  }
}

TEST_F(InvoiceTest, RegisteredFieldsCarryTheDocumentNamesAndInitialValues) {
  EXPECT_EQ(TypeOf<TImportInvoice>()->QualifiedName(), "noi.reader.invoice.TImportInvoice");
  EXPECT_EQ(TypeOf<TImportInvoiceLines>()->Name(), "TObjectList<noi.reader.invoice.TImportInvoiceLine>");
  EXPECT_EQ(TypeOf<TImportInvoiceLine>()->BaseType(), TypeOf<TCustomImportInvoiceLine>());

  // Create is invoked through the registry with no instance. The unique_ptr then owns the returned
  // object.
  const TValue made = TypeOf<TImportInvoice>()->GetMethod("Create")->Invoke(nullptr, {});
  std::unique_ptr<TImportInvoice> invoice(dynamic_cast<TImportInvoice*>(made.AsObject()));
  ASSERT_NE(invoice, nullptr);
  // Expected date and currency texts come from the same TValue formatting instead of literals, so
  // the test does not depend on that format.
  const std::string noDate = TValue::From(TDate(NoDateValue)).ToString();
  const std::string zero = TValue::From(Currency()).ToString();
  ExpectFields(TypeOf<TImportInvoice>(), *invoice,
               {{"InsDate", TValue::From(TDateTime(0)).ToString()},
                {"InvoiceCategory", "icNormal"},
                {"InvoiceNumber", ""},
                {"OriginalInvoiceNumber", ""},
                {"Direction", "idOutbound"},
                {"InvoiceOperation", "ioCreate"},
                {"PaymentDate", noDate},
                {"InvoiceDeliveryDate", noDate},
                {"InvoiceDeliveryPeriodStart", noDate},
                {"InvoiceIssueDate", noDate},
                {"InvoiceDeliveryPeriodEnd", noDate},
                {"PaymentMethod", "pmCash"},
                {"PaymentMethodInvalid", "False"},
                {"CurrencyCode", "HUF"},
                {"ExchangeRate", TValue::From(Currency(1)).ToString()},
                {"SmallBusiness", "False"},
                {"CashAccounting", "False"},
                {"SelfBilling", "False"},
                {"Customer", TValue::From(invoice->Customer()).ToString()},
                {"Supplier", TValue::From(invoice->Supplier()).ToString()},
                {"Lines", TValue::From(invoice->Lines()).ToString()},
                {"InvoiceNetAmount", zero},
                {"InvoiceNetAmountHUF", zero},
                {"InvoiceVatAmount", zero},
                {"InvoiceVatAmountHUF", zero},
                {"InvoiceGrossAmount", zero},
                {"InvoiceGrossAmountHUF", zero},
                {"NOIVersion", "nv1"},
                {"BatchIndex", "0"},
                {"NoData", "False"}});

  TImportInvoicePartner partner;
  std::vector<TMember> partnerMembers;
  for (const char* name :
       {"Name", "TaxNumber", "GroupTaxNumber", "EUTaxNumber", "ThirdStateTaxNumber", "CustomerVatStatus",
        "CountryCode", "PostalCode", "City", "StreetName", "PublicPlaceCategory", "Number", "Building",
        "Staircase", "Floor", "Door", "LotNumber"}) {
    partnerMembers.push_back({name, ""});
  }
  // Index 0 is Name and index 5 is CustomerVatStatus in the list above; every other partner field
  // starts as empty text.
  partnerMembers[0].Initial = "<Ismeretlen>";
  partnerMembers[5].Initial = "cvsDomestic";
  ExpectFields(TypeOf<TImportInvoicePartner>(), partner, partnerMembers);

  TImportInvoiceLine line(invoice.get());
  // The base class's declared fields come first; the derived line's own five follow in the next
  // call.
  ExpectFields(TypeOf<TCustomImportInvoiceLine>(), line,
               {{"LineDescription", ""},
                {"AdvanceIndicator", "False"},
                {"VatPercentage", "0"},
                {"VatExemption", ""},
                {"VatExemption_Case", "veNONE"},
                {"VatOutOfScope", ""},
                {"VatOutOfScope_Case", "vosNONE"},
                {"VatDomesticReverseCharge", "False"},
                {"MarginSchemeVAT", "False"},
                {"MarginSchemeNoVAT", "False"},
                {"LineNetAmount", zero},
                {"LineNetAmountHUF", zero},
                {"LineVatAmount", zero},
                {"LineVatAmountHUF", zero},
                {"LineGrossAmount", zero},
                {"LineGrossAmountHUF", zero},
                {"FMarginSchemeIndicator", "miNone"}});
  ExpectFields(TypeOf<TImportInvoiceLine>(), line,
               {{"LineNatureIndicator", "lniProduct"},
                {"Quantity", zero},
                {"UnitOfMeasure", "umPiece"},
                {"UnitOfMeasureStr", ""},
                {"UnitPrice", zero}});
}

TEST_F(InvoiceTest, MembersAreWrittenAndReadThroughTheRegistry) {
  const TRttiType* type = TypeOf<TImportInvoice>();
  TImportInvoice invoice;
  // Fields are found by document name, so "NOIVersion" reaches the value that the NOVersion
  // property reads.
  DocumentField(type, "InvoiceNumber")->SetValue(&invoice, TValue::From<std::string>("SZ-2024/17"));
  DocumentField(type, "NOIVersion")->SetValue(&invoice, TValue::From(nv3));
  DocumentField(type, "InvoiceGrossAmountHUF")->SetValue(&invoice, TValue::From(Amount("12345.6789")));
  DocumentField(type, "PaymentDate")->SetValue(&invoice, TValue::From(TDate(45000)));
  EXPECT_EQ(invoice.InvoiceNumber(), "SZ-2024/17");
  EXPECT_EQ(invoice.NOVersion(), nv3);
  EXPECT_EQ(invoice.InvoiceGrossAmountHUF(), Amount("12345.6789"));
  EXPECT_EQ(invoice.PaymentDate().Value, 45000.0);
  EXPECT_EQ(type->GetProperty("NOVersion")->GetValue(&invoice).AsType<TNOIVersion>(), nv3);

  // The currency code property keeps RoundDigit; the field is the plain value.
  type->GetProperty("CurrencyCode")->SetValue(&invoice, TValue::From<std::string>("EUR"));
  EXPECT_EQ(type->GetProperty("RoundDigit")->GetValue(&invoice).AsType<uint8_t>(), 2);
  // RoundDigit has no setter; only a currency change through the property moves it.
  EXPECT_FALSE(type->GetProperty("RoundDigit")->IsWritable());

  // Members that are never written to a document carry NonSerialized.
  for (const char* name : {"FRoundDigit", "FGrossAccountNumber"}) {
    ASSERT_NE(type->GetField(name), nullptr) << name;
    EXPECT_NE(FindAttribute<NonSerialized>(type->GetField(name)->GetAttributes()), nullptr) << name;
  }
  const TRttiType* lineType = TypeOf<TImportInvoiceLine>();
  for (const char* name : {"LineNetAccountNumber", "LineVatAccountNumberPayable",
                           "LineVatAccountNumberReclaimable", "LineVatAccountNumberReverse"}) {
    // Each account is an F-prefixed NonSerialized field behind an unprefixed property, so it stays
    // out of documents but remains reachable through the registry.
    const TRttiField* field = lineType->GetField(std::string("F") + name);
    ASSERT_NE(field, nullptr) << name;
    EXPECT_NE(FindAttribute<NonSerialized>(field->GetAttributes()), nullptr) << name;
    ASSERT_NE(lineType->GetProperty(name), nullptr) << name;
  }

  // Accounts as Variants through their properties: Null, then text.
  auto* line = new TImportInvoiceLine(&invoice);
  invoice.Lines()->Add(line);
  const TRttiProperty* account = lineType->GetProperty("LineNetAccountNumber");
  // A fresh line's account reads as Null through the property, as in the direct getter.
  EXPECT_TRUE(account->GetValue(line).AsType<Variant>().IsNull());
  account->SetValue(line, TValue::From(Variant("911")));
  EXPECT_EQ(line->LineNetAccountNumber(), Variant("911"));

  // The exemption property computes the case; the field does not.
  lineType->GetProperty("VatExemption")->SetValue(line, TValue::From<std::string>("KBAET"));
  EXPECT_EQ(line->VatExemption_Case(), veKBAET);
  // Writing the field directly leaves the case at veKBAET while the text becomes "AAM", so the two
  // can disagree.
  DocumentField(TypeOf<TCustomImportInvoiceLine>(), "VatExemption")
      ->SetValue(line, TValue::From<std::string>("AAM"));
  EXPECT_EQ(line->VatExemption_Case(), veKBAET);
  // The MarginSchemeIndicator property reads this field.
  lineType->GetField("FMarginSchemeIndicator")->SetValue(line, TValue::From(miArtWork));
  EXPECT_EQ(lineType->GetProperty("MarginSchemeIndicator")->GetValue(line).AsType<TMarginSchemeIndicator>(),
            miArtWork);

  // The line list takes new lines through its "Add" as the serializer does.
  const TValue made = lineType->GetMethod("Create")->Invoke(nullptr, {});
  const TValue list = DocumentField(type, "Lines")->GetValue(&invoice);
  const TValue args[] = {made};
  list.TypeInfo()->GetMethod("Add")->Invoke(list.AsObject(), args);
  EXPECT_EQ(invoice.Lines()->Count(), 2);
  EXPECT_TRUE(invoice.Lines()->List()[1]->LineNetAccountNumber().IsNull());
}

}  // namespace

namespace {

// A purchase invoice in euros with both partners, three lines and accounts on every line.
void FillSample(TImportInvoice& invoice) {
  invoice.SetNOVersion(nv3);
  invoice.SetDirection(idInBound);
  invoice.SetInvoiceNumber("SZ-2024/17");
  invoice.SetInvoiceIssueDate(TDate(45366));
  invoice.SetInsDate(TDateTime(45367.5));
  invoice.SetCurrencyCode("EUR");
  invoice.SetExchangeRate(Amount("391.2345"));
  invoice.SetPaymentMethod(pmTransfer);
  invoice.SetInvoiceNetAmount(Amount("110.0003"));
  invoice.SetInvoiceNetAmountHUF(Amount("43035.9124"));
  invoice.SetGrossAccountNumber("454");
  invoice.Supplier()->SetName("Példa Kft.");
  invoice.Supplier()->SetEUTaxNumber("HU12345678");
  invoice.Customer()->SetCity("Győr");
  TImportInvoiceLine* a =
      AddLine(invoice, 27, {"100.0001", "27", "127.0001", "39123.4539", "10563.3316", "49686.7855"});
  // The embedded quotes check that JSON escaping round-trips.
  a->SetLineDescription("Csavar \"M6\"");
  // Lines a and b each carry a different exemption or out-of-scope case, rate and advance flag, so
  // all three lines land in separate groups.
  a->SetVatExemption("AAM");
  a->SetUnitOfMeasure(umOwn);
  a->SetUnitOfMeasureStr("doboz");
  a->SetQuantity(Amount("2.5"));
  a->SetMarginSchemeIndicator(miArtWork);
  TImportInvoiceLine* b = AddLine(invoice, 5, {"10", "0.5", "10.5", "3912.345", "195.6173", "4107.9623"});
  b->SetAdvanceIndicator(true);
  b->SetVatOutOfScope("EUE");
  AddLine(invoice, 27, {"0.0002", "0", "0.0002", "0.0782", "0", "0.0782"});
  // Every line gets net account 511, which JSON drops, so the copy can match the original only
  // when accounts are left out of the key.
  for (TImportInvoiceLine* line : *invoice.Lines()) line->SetLineNetAccountNumber("511");
}

std::vector<std::string> GroupSummary(TImportInvoice& invoice, TLineGroupCodes codes) {
  // Groups are rebuilt before each summary. Each row holds the key, description, net amount and
  // gross in forints, so comparing rows compares keys, order and sums together.
  invoice.CreateGroupLines(codes);
  std::vector<std::string> rows;
  for (size_t i = 0; i < invoice.GroupLines()->Keys().size(); ++i) {
    const TCustomImportInvoiceLine* g = invoice.GroupLines()->Values()[i];
    rows.push_back(invoice.GroupLines()->Keys()[i] + " " + g->LineDescription() + " " +
                   g->LineNetAmount().ToString() + " " + g->LineGrossAmountHUF().ToString());
  }
  return rows;
}

TEST_F(InvoiceTest, JsonRoundTripKeepsEveryDocumentMember) {
  TImportInvoice original;
  FillSample(original);
  // Re-serializing the copy below must reproduce this exact text, so nothing in the document may
  // be lost on reading.
  const std::string json = JSonSerialize(&original, true, false);

  // The document keys of the model; never the accounts, the round digit or the group lines.
  for (const char* key : {"\"InvoiceNumber\"", "\"NOIVersion\"", "\"Customer\"", "\"Supplier\"", "\"Lines\"",
                          "\"LineDescription\"", "\"VatExemption_Case\"", "\"FMarginSchemeIndicator\"",
                          "\"UnitOfMeasureStr\"", "\"EUTaxNumber\"", "\"InvoiceNetAmountHUF\""}) {
    EXPECT_NE(json.find(key), std::string::npos) << key;
  }
  // "AccountNumber" is matched unquoted so that it catches the gross account and all four line
  // accounts. The quoted keys stop "LineDescription" and "NOIVersion" from matching.
  for (const char* key :
       {"AccountNumber", "RoundDigit", "GroupLines", "\"FLineDescription\"", "\"NOVersion\""}) {
    EXPECT_EQ(json.find(key), std::string::npos) << key;
  }

  TImportInvoice copy;
  JSonDeserialize(&copy, json);
  EXPECT_EQ(JSonSerialize(&copy, true, false), json);
  EXPECT_EQ(copy.InvoiceNumber(), "SZ-2024/17");
  EXPECT_EQ(copy.NOVersion(), nv3);
  EXPECT_EQ(copy.Direction(), idInBound);
  EXPECT_EQ(copy.InvoiceIssueDate().Value, 45366.0);
  // A date that was never set stays NoDateValue after the round trip.
  EXPECT_EQ(copy.InvoiceDeliveryDate().Value, NoDateValue);
  EXPECT_EQ(copy.ExchangeRate(), Amount("391.2345"));
  EXPECT_EQ(copy.InvoiceNetAmountHUF(), Amount("43035.9124"));
  EXPECT_EQ(copy.Supplier()->Name(), "Példa Kft.");
  EXPECT_EQ(copy.Customer()->City(), "Győr");
  ASSERT_EQ(copy.Lines()->Count(), 3);
  const TImportInvoiceLine& a = *(*copy.Lines())[0];
  EXPECT_EQ(a.LineDescription(), "Csavar \"M6\"");
  EXPECT_EQ(a.VatExemption_Case(), veAAM);
  EXPECT_EQ(a.UnitOfMeasureStr(), "doboz");
  EXPECT_EQ(a.Quantity(), Amount("2.5"));
  EXPECT_EQ(a.MarginSchemeIndicator(), miArtWork);
  EXPECT_EQ(a.LineGrossAmountHUF(), Amount("49686.7855"));
  EXPECT_EQ((*copy.Lines())[1]->VatOutofScope_Case(), vosEUE);

  // Not in the document: the round digit, the partner account and the line accounts.
  EXPECT_EQ(copy.RoundDigit(), 0);
  EXPECT_TRUE(copy.GrossAccountNumber().IsNull());
  EXPECT_TRUE(a.LineNetAccountNumber().IsNull());

  // Once attached, the read invoice groups as the original did over the members it carries.
  copy.AttachLines();
  TLineGroupCodes codes = AllLineGroupCodes();
  codes.Exclude(gcAccountNumbers);
  const auto groups = GroupSummary(copy, codes);
  EXPECT_EQ(groups, GroupSummary(original, codes));
  // Without accounts the keys still differ by rate, exemption or out-of-scope case and the advance
  // flag, so the three lines stay three groups.
  EXPECT_EQ(groups.size(), 3u);
  EXPECT_EQ(copy.GetAfaTipus(), original.GetAfaTipus());
}

}  // namespace
