/*
 * Tests the account-assignment rules on the fixture invoices. These rules cover proposing default
 * or firm-configured accounts, which of the four line accounts may be edited, the VAT marks shown
 * for a line, the check run before import, and replacing accounts in one column. Each test gets a
 * fresh posting configuration and a fresh invoice list. Tests that need an unusual case build one
 * invoice in place with AddLine. Expected account texts are compared as strings, with null shown
 * as <null>.
 */
#include <gtest/gtest.h>

#include "frmkontir.rules.h"
#include "kontir_fixture.h"
#include "platform.rtti.variant.h"

namespace {

using namespace tly_test;

// Null and empty values both become <null>, so a missing account is compared like any other text.
std::string Text(const Variant& AValue) {
  return VarIsNullOrEmpty(AValue) ? "<null>" : VarToStr(AValue);
}

class KontirRulesTest : public testing::Test {
protected:
  // The reader's invoice types are registered once for the suite.
  static void SetUpTestSuite() { RegisterReaderInvoiceTypes(); }
  // FConfig is declared before FInvoices. The configuration is therefore set up before the
  // invoices are built and finalized after they are destroyed.
  TDefaultPostingConfig FConfig;
  std::unique_ptr<TImportInvoiceList> FInvoices = KontirInvoices();
  // The enum order matches the order in which KontirInvoices adds the invoices.
  TImportInvoice& Invoice(TKontirFixtureInvoice AWhich) { return *(*FInvoices)[AWhich]; }
  TImportInvoiceLine& Line(TKontirFixtureInvoice AWhich, int AIndex) {
    return *(*Invoice(AWhich).Lines())[AIndex];
  }
};

TEST_F(KontirRulesTest, ProposalGivesTheDefaultChartsAccountsPerLineKind) {
  ProposeAccounts(*FInvoices);
  struct Row {
    TKontirFixtureInvoice Invoice;
    int Line;
    const char *Gross, *Net, *Payable, *Reclaimable, *Reverse;
  };
  // Each row gives the gross account expected on the invoice, then the net, payable, reclaimable
  // and reverse accounts expected on the line.
  const Row rows[] = {
      {kfSale27, 0, "311", "911", "467", "<null>", "<null>"},
      // no VAT: no VAT account; a service has its own revenue account
      {kfSale0, 0, "311", "913", "<null>", "<null>", "<null>"},
      // both reverse-charge rows give their accounts although the line carries no VAT
      {kfPurchaseFAD, 0, "454", "511", "467", "466", "368"},
      {kfPurchase27, 0, "454", "511", "<null>", "466", "<null>"},
      {kfPurchase27, 2, "454", "511", "<null>", "<null>", "<null>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Invoice(row.Invoice).InvoiceNumber() + " line " + std::to_string(row.Line));
    const TImportInvoiceLine& line = Line(row.Invoice, row.Line);
    EXPECT_EQ(Text(Invoice(row.Invoice).GrossAccountNumber()), row.Gross);
    EXPECT_EQ(Text(line.LineNetAccountNumber()), row.Net);
    EXPECT_EQ(Text(line.LineVatAccountNumberPayable()), row.Payable);
    EXPECT_EQ(Text(line.LineVatAccountNumberReclaimable()), row.Reclaimable);
    EXPECT_EQ(Text(line.LineVatAccountNumberReverse()), row.Reverse);
  }
  // The invoice without lines gets no gross account from the proposal.
  EXPECT_EQ(Text(Invoice(kfNoLines).GrossAccountNumber()), "<null>");
}

TEST_F(KontirRulesTest, ProposalFollowsTheFirmsAccountsAndReplacesEarlierChoices) {
  // Sets the firm's Felszamitott account to 4661 and its domestic HUF customer account to 3111.
  WorkFeladasConfig->Afa()->SetFelszamitott("4661");
  WorkFeladasConfig->Partner()->Vevo()->Belfoldi()->SetHUF("3111");
  TImportInvoiceLine& sale0 = Line(kfSale0, 0);
  // Sets in advance an account that the proposal must clear.
  sale0.SetLineVatAccountNumberPayable(Variant("467"));  // not proposed for a line without VAT
  Line(kfPurchase27, 1).SetLineVatAccountNumberReclaimable(Variant("999"));
  // A manual gross account on the invoice without lines, which the proposal leaves in place.
  Invoice(kfNoLines).SetGrossAccountNumber(Variant("454"));

  ProposeAccounts(*FInvoices);
  EXPECT_EQ(Text(Invoice(kfSale27).GrossAccountNumber()), "3111");
  // The earlier 999 is overwritten by the firm's 4661.
  EXPECT_EQ(Text(Line(kfPurchase27, 1).LineVatAccountNumberReclaimable()), "4661");
  EXPECT_EQ(Text(sale0.LineVatAccountNumberPayable()), "<null>");
  EXPECT_EQ(Text(Invoice(kfNoLines).GrossAccountNumber()), "454");
}

// An EU sale posts its revenue on the gross amount; that row must not become the partner account.
TEST_F(KontirRulesTest, AnEUSaleKeepsThePartnerAsGrossAccountAndTheRevenueAsNetAccount) {
  TImportInvoice& sale = Invoice(kfSale0);
  GiveEUTaxNumbers(sale);
  // The invoice is set to version nv2 together with the EU tax numbers.
  sale.SetNOVersion(nv2);
  ProposeAccounts(*FInvoices);
  EXPECT_EQ(Text(sale.GrossAccountNumber()), "311");
  EXPECT_EQ(Text(Line(kfSale0, 0).LineNetAccountNumber()), "913");
}

TEST_F(KontirRulesTest, EditRulesOfTheFourAccounts) {
  struct Row {
    const char* Case;
    TInvoiceDirection Direction;
    int Percentage;
    bool Reverse;
    bool EU;
    bool Net, Payable, Reclaimable, ReverseAccount;
  };
  // The last four columns say whether each of the four accounts is editable. A domestic
  // reverse-charge purchase allows all four, while an EU purchase allows only the net and reverse
  // accounts.
  const Row rows[] = {
      {"sale 27%", idOutbound, 27, false, false, true, true, false, false},
      {"sale 0%", idOutbound, 0, false, false, true, false, false, false},
      {"sale reverse charge", idOutbound, 0, true, false, true, true, false, false},
      {"sale EU", idOutbound, 0, false, true, true, false, false, false},
      {"purchase 27%", idInBound, 27, false, false, true, false, true, false},
      {"purchase 0%", idInBound, 0, false, false, true, false, false, false},
      {"purchase reverse charge", idInBound, 0, true, false, true, true, true, true},
      {"purchase EU", idInBound, 0, false, true, true, false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Case);
    TImportInvoice invoice;
    invoice.SetDirection(row.Direction);
    if (row.EU) GiveEUTaxNumbers(invoice);
    // Each case uses a single line of 100 net with no VAT amount; only the rate, the
    // reverse-charge flag and the EU tax numbers change.
    TImportInvoiceLine& line = AddLine(invoice, "tétel", row.Percentage, "100", "0", "100", "0");
    line.SetVatDomesticReverseCharge(row.Reverse);
    EXPECT_EQ(CanEditLineAccount(invoice, line, klaNetto), row.Net);
    EXPECT_EQ(CanEditLineAccount(invoice, line, klaAfaFizetendo), row.Payable);
    EXPECT_EQ(CanEditLineAccount(invoice, line, klaAfaVissza), row.Reclaimable);
    EXPECT_EQ(CanEditLineAccount(invoice, line, klaAfaForditott), row.ReverseAccount);
  }
}

TEST_F(KontirRulesTest, CellValuesAndAccountTexts) {
  // Null, unassigned and empty-string values all count as empty, but the text 0 does not.
  EXPECT_TRUE(IsEmptyCellValue(Variant::Null()));
  EXPECT_TRUE(IsEmptyCellValue(Variant()));
  EXPECT_TRUE(IsEmptyCellValue(Variant("")));
  EXPECT_FALSE(IsEmptyCellValue(Variant("0")));
  // Only a non-empty run of digits is an account. A space, a dot, a sign or a letter makes the
  // text fail.
  for (const char* text : {"", "12a", " 311", "3.11", "-311"}) EXPECT_FALSE(IsAccountText(text)) << text;
  for (const char* text : {"0", "311", "4661000"}) EXPECT_TRUE(IsAccountText(text)) << text;
}

TEST_F(KontirRulesTest, VatMarksOfALine) {
  struct Row {
    const char* Case;
    TNOIVersion Version;
    int Percentage;
    const char* OutOfScope;
    const char* Exemption;
    bool Reverse;
    bool EU;
    const char *AfaKulcs, *Mentes;
  };
  // AfaKulcs shows the rate, FAD, EU or nothing. Mentes shows the out-of-scope or exemption code,
  // and the out-of-scope code wins when both are set.
  const Row rows[] = {
      {"27 %", nv3, 27, "", "", false, false, "27%", ""},
      {"0 % shows nothing", nv3, 0, "", "", false, false, "", ""},
      {"reverse charge", nv3, 0, "", "", true, false, "FAD", ""},
      {"EU invoice", nv3, 0, "", "", false, true, "EU", ""},
      {"known out-of-scope case", nv3, 0, "ATK", "", false, false, "", "ATK"},
      // before data version 3 the texts are free, so their case is unknown
      {"unknown out-of-scope text", nv2, 0, "egyéb", "", false, false, "", "ÁTHK"},
      {"known exemption", nv3, 0, "", "AAM", false, false, "", "AAM"},
      {"unknown exemption text", nv2, 0, "", "alanyi mentes", false, false, "", "alanyi mentes"},
      {"out of scope wins over reverse charge", nv3, 0, "ATK", "AAM", true, false, "", "ATK"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Case);
    TImportInvoice invoice;
    // The version decides whether an out-of-scope text is read as a known code or shown as ÁTHK.
    invoice.SetNOVersion(row.Version);
    if (row.EU) GiveEUTaxNumbers(invoice);
    TImportInvoiceLine& line = AddLine(invoice, "tétel", row.Percentage, "100", "0", "100", "0");
    line.SetVatOutOfScope(row.OutOfScope);
    line.SetVatExemption(row.Exemption);
    line.SetVatDomesticReverseCharge(row.Reverse);
    const TKontirLineMarks marks = GetLineMarks(invoice, line);
    EXPECT_EQ(marks.AfaKulcs, row.AfaKulcs);
    EXPECT_EQ(marks.Mentes, row.Mentes);
  }
}

TEST_F(KontirRulesTest, CheckBeforeImport) {
  const std::string noDate =
      "Az importálást nem lehet folytatni, mert van olyan számla, amelynek a fizetési határideje nem "
      "kitöltött!";
  // Invoices without data are left out of both checks. Only an undated invoice that has data gives
  // noDate, and a list with no invoice that has data gives nothing.
  const std::string nothing = "Az importálás nem folytatható, mert nincs számla, amit importálni lehetne!";
  const TDate none(platform::types::NoDateValue);
  struct Row {
    const char* Case;
    std::vector<std::pair<bool, bool>> Invoices;  // NoData, has a payment date
    std::string Error;
  };
  const std::vector<Row> rows = {
      {"all dated", {{false, true}, {false, true}}, ""},
      {"one undated among dated ones", {{false, true}, {false, false}, {false, true}}, noDate},
      {"an undated invoice without data does not count", {{true, false}, {false, true}}, ""},
      {"only invoices without data", {{true, false}, {true, true}}, nothing},
      {"no invoices", {}, nothing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Case);
    TImportInvoiceList list;
    for (const auto& [noData, dated] : row.Invoices) {
      auto* invoice = new TImportInvoice();
      invoice->SetNoData(noData);
      invoice->SetPaymentDate(dated ? Day(2026, 12, 1) : none);
      list.Add(invoice);
    }
    EXPECT_EQ(CheckInvoicesError(list), row.Error);
  }
}

TEST_F(KontirRulesTest, ReplacingAccountsInAColumn) {
  // The proposal gives 466 as the reclaimable account on the two 27% lines; the 0% line gets none.
  ProposeAccounts(*FInvoices);
  TImportInvoice& purchase = Invoice(kfPurchase27);
  std::vector<TCustomImportInvoiceLine*> lines(purchase.Lines()->begin(), purchase.Lines()->end());
  // Setting the second line to 4660 shows that replacing matches only the exact account 466.
  lines[1]->SetLineVatAccountNumberReclaimable(Variant("4660"));

  // 466 by 4661: only the cells holding exactly 466
  EXPECT_EQ(ReplaceLineAccounts(lines, klaAfaVissza, Variant("466"), Variant("4661")), 1);
  // The count returned is the number of cells changed: one here.
  EXPECT_EQ(Text(lines[0]->LineVatAccountNumberReclaimable()), "4661");
  EXPECT_EQ(Text(lines[1]->LineVatAccountNumberReclaimable()), "4660");
  EXPECT_EQ(Text(lines[2]->LineVatAccountNumberReclaimable()), "<null>");

  // from Null: every assigned cell, the empty one stays empty
  EXPECT_EQ(ReplaceLineAccounts(lines, klaAfaVissza, Variant::Null(), Variant("466")), 2);
  EXPECT_EQ(Text(lines[0]->LineVatAccountNumberReclaimable()), "466");
  EXPECT_EQ(Text(lines[1]->LineVatAccountNumberReclaimable()), "466");
  EXPECT_EQ(Text(lines[2]->LineVatAccountNumberReclaimable()), "<null>");

  // the net column is another account
  EXPECT_EQ(ReplaceLineAccounts(lines, klaNetto, Variant("511"), Variant("521")), 3);
  // All three lines held 511, and replacing in the net column leaves the other columns untouched.
  EXPECT_EQ(Text(lines[2]->LineNetAccountNumber()), "521");
  EXPECT_EQ(Text(lines[2]->LineVatAccountNumberReclaimable()), "<null>");
}

}  // namespace
