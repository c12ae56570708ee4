/*
 * Checks the posting rules: the rows of each vertical kontír scheme with and without exemption,
 * the scheme and accounts chosen for each kind of invoice and line, the fallback when a configured
 * account is empty, a group line's account, the other party of an invoice, and that lookups need
 * the working configuration. RowsText and Postings turn a scheme or a line's postings into short
 * text for comparison. PostingRulesTest sets up the working configuration before each case with
 * distinct supplier accounts and finalizes it afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common.feladas.h"
#include "converter.kontirutil.h"
#include "platform.rtl.exceptions.h"

namespace {

// Indexed by the enum value, so the names must stay in the enum's order; value 0 prints as "-",
// the side with no kind.
const char* KindName(TFKVSZType kind) {
  static const char* const names[] = {
      "-",         "fkvVevo",     "fkvSzallito",     "fkvArbevetel",   "fkvKoltseg",
      "fkvFizAfa", "fkvVisszAfa", "fkvKapottEloleg", "fkvAdottEloleg", "fkvForditottAfa"};
  return names[kind];
}

// A scheme's rows as written in the posting layouts: debit / credit / amount / VAT row, "; " between rows.
std::string RowsText(const TVerticalKontirRows& rows) {
  // CurrencyType and AfaSor index these arrays: a row {fkvVevo, none, 0, 0} prints
  // "fkvVevo/-/gross/asNone".
  static const char* const amounts[] = {"gross", "net", "VAT"};
  static const char* const vatRows[] = {"asNone", "asFizetendo", "asVisszaigenylendo"};
  std::string text;
  for (const auto& r : rows) {
    if (!text.empty()) text += "; ";
    text += std::string(KindName(r.Tartozik)) + "/" + KindName(r.Kovetel) + "/" + amounts[r.CurrencyType] +
            "/" + vatRows[r.AfaSor];
  }
  return text;
}

TEST(KontirTableTest, SchemesHoldTheirRowsWithAndWithoutExemption) {
  // Index is the scheme number that GetKontirScheme returns: 0 and 1 are normal sale and purchase,
  // 2 and 3 intra-community, 4 and 5 advance invoices, 6 and 7 a final invoice's advance line, 8
  // and 9 domestic reverse charge. With exemption, the net and VAT rows become one gross row,
  // schemes 2 and 8 stay unchanged, and 3 and 9 lose their VAT rows.
  const struct {
    const char* Normal;
    const char* Exempt;
  } schemes[KontirSchemeCount] = {
      {"fkvVevo/-/gross/asNone; -/fkvArbevetel/net/asFizetendo; -/fkvFizAfa/VAT/asFizetendo",
       "fkvVevo/-/gross/asNone; -/fkvArbevetel/gross/asNone"},
      {"-/fkvSzallito/gross/asNone; fkvKoltseg/-/net/asVisszaigenylendo; "
       "fkvVisszAfa/-/VAT/asVisszaigenylendo",
       "-/fkvSzallito/gross/asNone; fkvKoltseg/-/gross/asNone"},
      {"fkvVevo/-/gross/asNone; -/fkvArbevetel/gross/asFizetendo",
       "fkvVevo/-/gross/asNone; -/fkvArbevetel/gross/asFizetendo"},
      {"-/fkvSzallito/gross/asNone; fkvKoltseg/-/net/asFizetendo; "
       "fkvVisszAfa/fkvForditottAfa/VAT/asVisszaigenylendo; fkvForditottAfa/fkvFizAfa/VAT/asFizetendo",
       "-/fkvSzallito/gross/asNone; fkvKoltseg/-/net/asFizetendo"},
      {"fkvVevo/-/gross/asNone; -/fkvKapottEloleg/net/asFizetendo; -/fkvFizAfa/VAT/asFizetendo",
       "fkvVevo/-/gross/asNone; -/fkvKapottEloleg/gross/asNone"},
      {"-/fkvSzallito/gross/asNone; fkvAdottEloleg/-/net/asVisszaigenylendo; "
       "fkvVisszAfa/-/VAT/asVisszaigenylendo",
       "-/fkvSzallito/gross/asNone; fkvAdottEloleg/-/gross/asNone"},
      {"-/fkvVevo/gross/asNone; fkvKapottEloleg/-/net/asFizetendo; fkvFizAfa/-/VAT/asFizetendo",
       "-/fkvVevo/gross/asNone; fkvKapottEloleg/-/gross/asNone"},
      {"fkvSzallito/-/gross/asNone; -/fkvAdottEloleg/net/asVisszaigenylendo; "
       "-/fkvVisszAfa/VAT/asVisszaigenylendo",
       "fkvSzallito/-/gross/asNone; -/fkvAdottEloleg/gross/asNone"},
      // Two rows only: an empty third row would post the gross amount to no account.
      {"fkvVevo/-/gross/asNone; -/fkvArbevetel/net/asFizetendo",
       "fkvVevo/-/gross/asNone; -/fkvArbevetel/net/asFizetendo"},
      {"-/fkvSzallito/gross/asNone; fkvKoltseg/-/net/asFizetendo; fkvForditottAfa/fkvFizAfa/VAT/asFizetendo; "
       "fkvVisszAfa/fkvForditottAfa/VAT/asVisszaigenylendo",
       "-/fkvSzallito/gross/asNone; fkvKoltseg/-/net/asFizetendo"},
  };
  // The exemption flag picks the table, so false and true fill separate tables.
  TVerticalKontirTable normal, exempt;
  GetVerticalKontirTable(false, normal);
  GetVerticalKontirTable(true, exempt);
  for (int scheme = 0; scheme < KontirSchemeCount; ++scheme) {
    SCOPED_TRACE(scheme);
    EXPECT_EQ(RowsText(normal[scheme]), schemes[scheme].Normal);
    EXPECT_EQ(RowsText(exempt[scheme]), schemes[scheme].Exempt);
  }
  // Fixes the record size at 4 bytes, so a change to its layout fails here.
  static_assert(sizeof(TVerticalKontirRecord) == 4);
}

// The VAT case of an invoice and its line.
enum TVatCase { vcNormal, vcExport, vcEU, vcReverse, vcAdvance, vcFinalAdvance };

// Fill turns one of these into an invoice with a single line.
struct TInvoiceKind {
  TInvoiceDirection Direction;
  const char* Country;  // of the other party
  const char* Currency;
  TLineNatureIndicator Nature;
  TVatCase Vat;
};

// Export, EU and reverse-charge lines are 0 % with no VAT. Every other line is 27 %: 1000 net and
// 270 VAT, or -1000 and -270 for a final invoice's advance line. Only an export line gets the
// out-of-scope case vosHO.
void AddLine(TImportInvoice& invoice, TLineNatureIndicator nature, TVatCase vat) {
  auto* line = new TImportInvoiceLine(&invoice);
  invoice.Lines()->Add(line);
  line->SetLineNatureIndicator(nature);
  const bool vatFree = vat == vcExport || vat == vcEU || vat == vcReverse;
  line->SetVatPercentage(vatFree ? 0 : 27);
  line->SetLineNetAmount(Currency(vat == vcFinalAdvance ? -1000 : 1000));
  line->SetLineVatAmount(Currency(vatFree ? 0 : vat == vcFinalAdvance ? -270 : 270));
  line->SetLineGrossAmount(line->LineNetAmount() + line->LineVatAmount());
  line->SetAdvanceIndicator(vat == vcAdvance || vat == vcFinalAdvance);
  line->SetVatDomesticReverseCharge(vat == vcReverse);
  if (vat == vcExport) line->SetVatOutofScope_Case(vosHO);
  // Each line adds its VAT to the invoice's HUF VAT total, so a 27 % line raises it by 270 and a 0
  // % line leaves it unchanged.
  invoice.SetInvoiceVatAmountHUF(invoice.InvoiceVatAmountHUF() + line->LineVatAmount());
}

// The EU case sets an EU tax number on both the customer and the supplier, whatever the direction;
// the country always goes to GetPartner(false).
void Fill(TImportInvoice& invoice, const TInvoiceKind& kind) {
  invoice.SetDirection(kind.Direction);
  invoice.SetCurrencyCode(kind.Currency);
  invoice.GetPartner(false)->SetCountryCode(kind.Country);
  if (kind.Vat == vcEU) {
    invoice.Customer()->SetEUTaxNumber("DE123456789");
    invoice.Supplier()->SetEUTaxNumber("HU12345678");
  }
  AddLine(invoice, kind.Nature, kind.Vat);
}

// A Null account prints as "-", the same mark RowsText uses for a side with no kind.
std::string AccountText(TFKVSZType kind, const TImportInvoice& invoice,
                        const TCustomImportInvoiceLine& line) {
  Variant account;
  GetFKVSZAccount(kind, invoice, line, account);
  return account.IsNull() ? "-" : account.AsString();
}

// Every row of the line's scheme as its debit and credit accounts: "311/-; -/911; -/467".
std::string Postings(const TImportInvoice& invoice, const TCustomImportInvoiceLine& line) {
  TVerticalKontirTable table;
  GetVerticalKontirTable(false, table);
  std::string text;
  for (const auto& row : table[GetKontirScheme(invoice, line)]) {
    if (!text.empty()) text += "; ";
    text += AccountText(row.Tartozik, invoice, line) + "/" + AccountText(row.Kovetel, invoice, line);
  }
  return text;
}

class PostingRulesTest : public ::testing::Test {
protected:
  // Reader invoice types are registered once for the whole suite.
  static void SetUpTestSuite() { RegisterReaderInvoiceTypes(); }
  void SetUp() override {
    // A fresh working configuration for each case, so the empty accounts set in one case do not
    // reach the next.
    InitializeFeladasConfig();
    // The supplier accounts all default to 454; distinct ones show which path is taken.
    TFeladasPartnerLocation& szallito = *WorkFeladasConfig->Partner()->Szallito();
    // Domestic or foreign crossed with HUF or foreign currency. An empty country counts as
    // domestic, an empty currency as HUF, and the EU purchase from DE in EUR takes the
    // foreign-currency account 4544.
    szallito.Belfoldi()->SetHUF("4541");
    szallito.Belfoldi()->SetDEV("4542");
    szallito.Kulfoldi()->SetHUF("4543");
    szallito.Kulfoldi()->SetDEV("4544");
  }
  void TearDown() override { FinalizeFeladasConfig(); }
};

TEST_F(PostingRulesTest, InvoiceAndLineKindGiveTheirSchemeAndAccounts) {
  // The cases show revenue 911 for goods and 913 for services (a line of other nature counts as a
  // service), export revenue 921 and 923, cost 511 and 521, and customer accounts 311 domestic
  // HUF, 312 domestic EUR, 316 foreign HUF and 317 for export and EU sales.
  const struct {
    const char* Why;
    TInvoiceKind Kind;
    int Scheme;
    const char* Postings;
    const char* PartnerAccount;
  } cases[] = {
      {"domestic sale of goods",
       {idOutbound, "HU", "HUF", lniProduct, vcNormal},
       0,
       "311/-; -/911; -/467",
       "311"},
      {"domestic sale of a service, no country code",
       {idOutbound, "", "HUF", lniService, vcNormal},
       0,
       "311/-; -/913; -/467",
       "311"},
      {"other line as a service, no currency",
       {idOutbound, "HU", "", lniOther, vcNormal},
       0,
       "311/-; -/913; -/467",
       "311"},
      {"domestic sale in euro",
       {idOutbound, "HU", "EUR", lniProduct, vcNormal},
       0,
       "312/-; -/911; -/467",
       "312"},
      {"foreign customer in forint",
       {idOutbound, "AT", "HUF", lniService, vcNormal},
       0,
       "316/-; -/913; -/467",
       "316"},
      {"export of a service",
       {idOutbound, "US", "USD", lniService, vcExport},
       0,
       "317/-; -/923; -/467",
       "317"},
      {"export of goods", {idOutbound, "US", "USD", lniProduct, vcExport}, 0, "317/-; -/921; -/467", "317"},
      {"intra-community sale", {idOutbound, "DE", "EUR", lniProduct, vcEU}, 2, "317/-; -/911", "317"},
      {"domestic reverse-charge sale",
       {idOutbound, "HU", "HUF", lniProduct, vcReverse},
       8,
       "311/-; -/911",
       "311"},
      {"advance invoice issued",
       {idOutbound, "HU", "HUF", lniService, vcAdvance},
       4,
       "311/-; -/453; -/467",
       "311"},
      {"final invoice issued, advance line",
       {idOutbound, "HU", "HUF", lniService, vcFinalAdvance},
       6,
       "-/311; 453/-; 467/-",
       "311"},
      {"domestic purchase of goods",
       {idInBound, "HU", "HUF", lniProduct, vcNormal},
       1,
       "-/4541; 511/-; 466/-",
       "4541"},
      {"domestic purchase of a service",
       {idInBound, "", "", lniService, vcNormal},
       1,
       "-/4541; 521/-; 466/-",
       "4541"},
      {"domestic purchase in euro",
       {idInBound, "HU", "EUR", lniService, vcNormal},
       1,
       "-/4542; 521/-; 466/-",
       "4542"},
      {"foreign supplier in forint",
       {idInBound, "AT", "HUF", lniService, vcNormal},
       1,
       "-/4543; 521/-; 466/-",
       "4543"},
      {"foreign supplier in euro",
       {idInBound, "AT", "EUR", lniProduct, vcNormal},
       1,
       "-/4544; 511/-; 466/-",
       "4544"},
      {"intra-community purchase",
       {idInBound, "DE", "EUR", lniProduct, vcEU},
       3,
       "-/4544; 511/-; 466/368; 368/467",
       "4544"},
      {"domestic reverse-charge purchase",
       {idInBound, "HU", "HUF", lniService, vcReverse},
       9,
       "-/4541; 521/-; 368/467; 466/368",
       "4541"},
      {"advance invoice received",
       {idInBound, "HU", "HUF", lniService, vcAdvance},
       5,
       "-/4541; 353/-; 466/-",
       "4541"},
      {"final invoice received, advance line",
       {idInBound, "HU", "HUF", lniService, vcFinalAdvance},
       7,
       "4541/-; -/353; -/466",
       "4541"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    TImportInvoice invoice;
    Fill(invoice, c.Kind);
    const TImportInvoiceLine& line = *(*invoice.Lines())[0];
    // The scheme and the postings come from the same line, so a wrong scheme also shows in the
    // account text.
    EXPECT_EQ(GetKontirScheme(invoice, line), c.Scheme);
    EXPECT_EQ(Postings(invoice, line), c.Postings);
    std::string partnerAccount;
    // The partner account depends only on the invoice: the partner's location and the currency.
    GetInvoicePartnerAccount(invoice, partnerAccount);
    EXPECT_EQ(partnerAccount, c.PartnerAccount);
  }
}

TEST_F(PostingRulesTest, OtherLinesOfAnAdvanceInvoiceFollowTheVatKind) {
  TImportInvoice invoice;
  Fill(invoice, {idOutbound, "HU", "HUF", lniService, vcAdvance});
  AddLine(invoice, lniProduct, vcNormal);
  // One advance line is enough for IsElolegSzamla to hold.
  ASSERT_TRUE(invoice.IsElolegSzamla());
  EXPECT_EQ(GetKontirScheme(invoice, *(*invoice.Lines())[0]), 4);
  // The second line, a normal 27 % line, takes scheme 0 and not the advance scheme 4, so each
  // line's own kind decides its scheme.
  EXPECT_EQ(GetKontirScheme(invoice, *(*invoice.Lines())[1]), 0);
}

TEST_F(PostingRulesTest, EmptyAccountGivesTheKindsDefaultButAnEmptyPartnerAccount) {
  // Empties the accounts that an export service sale and a foreign HUF purchase would use.
  TFeladasConfig& work = *WorkFeladasConfig;
  work.Afa()->SetFizetendo("");
  work.Partner()->Vevo()->Kulfoldi()->SetDEV("");
  work.Partner()->Szallito()->Kulfoldi()->SetHUF("");
  work.Termek()->ExportErtekesites()->SetSzolgaltatas("");
  work.Termek()->Beszerzes()->SetSzolgaltatas("");

  TImportInvoice sale;
  Fill(sale, {idOutbound, "US", "USD", lniService, vcExport});
  const TImportInvoiceLine& saleLine = *(*sale.Lines())[0];
  EXPECT_EQ(AccountText(fkvFizAfa, sale, saleLine), "467");
  // The export sale's customer path account is empty, so the lookup gives 311, the customer kind's
  // default, not 317.
  EXPECT_EQ(AccountText(fkvVevo, sale, saleLine), "311") << "the kind's default, not that of the path";
  EXPECT_EQ(AccountText(fkvArbevetel, sale, saleLine), "911");
  EXPECT_EQ(AccountText(fkvnull, sale, saleLine), "-");
  // Starts with text, so the check shows that the call sets an empty string and does not just
  // leave the old value.
  std::string account = "x";
  GetInvoicePartnerAccount(sale, account);
  EXPECT_EQ(account, "");

  TImportInvoice purchase;
  Fill(purchase, {idInBound, "AT", "HUF", lniService, vcNormal});
  const TImportInvoiceLine& purchaseLine = *(*purchase.Lines())[0];
  // The foreign HUF account 4543 was set to empty, so the supplier kind's default 454 comes back.
  EXPECT_EQ(AccountText(fkvSzallito, purchase, purchaseLine), "454");
  // The service purchase account was emptied, so the cost kind's default 511 is returned, not the
  // 521 the service path gives otherwise.
  EXPECT_EQ(AccountText(fkvKoltseg, purchase, purchaseLine), "511");
  // Accounts of kinds that the schemes name on no line of the cases above.
  EXPECT_EQ(AccountText(fkvKapottEloleg, purchase, purchaseLine), "453");
  EXPECT_EQ(AccountText(fkvAdottEloleg, purchase, purchaseLine), "353");
  EXPECT_EQ(AccountText(fkvVisszAfa, purchase, purchaseLine), "466");
  EXPECT_EQ(AccountText(fkvForditottAfa, purchase, purchaseLine), "368");
}

TEST_F(PostingRulesTest, GroupLineTakesTheServiceAccount) {
  TImportInvoice invoice;
  Fill(invoice, {idInBound, "HU", "HUF", lniProduct, vcNormal});
  // One product line with all group codes gives exactly one group line.
  invoice.CreateGroupLines(AllLineGroupCodes());
  ASSERT_EQ(invoice.GroupLines()->Count(), 1);
  // The group line takes the service cost account 521, although its source line is a product,
  // which would take 511.
  EXPECT_EQ(AccountText(fkvKoltseg, invoice, *invoice.GroupLines()->Values()[0]), "521");
}

TEST_F(PostingRulesTest, OtherPartyIsTheSupplierOfAPurchaseAndTheCustomerOfASale) {
  TImportInvoice invoice;
  invoice.SetDirection(idInBound);
  // Compares pointers: the same partner object, not an equal copy.
  EXPECT_EQ(GetInvoicePartner(invoice), invoice.Supplier());
  invoice.SetDirection(idOutbound);
  EXPECT_EQ(GetInvoicePartner(invoice), invoice.Customer());
}

TEST_F(PostingRulesTest, AccountsNeedTheWorkingConfiguration) {
  TImportInvoice invoice;
  Fill(invoice, {idOutbound, "HU", "HUF", lniProduct, vcNormal});
  // Finalizing before the lookups leaves no working configuration, so both the account and the
  // partner lookups throw EInvalidOpException.
  FinalizeFeladasConfig();
  Variant account;
  EXPECT_THROW(GetFKVSZAccount(fkvVevo, invoice, *(*invoice.Lines())[0], account),
               platform::rtl::EInvalidOpException);
  std::string partnerAccount;
  EXPECT_THROW(GetInvoicePartnerAccount(invoice, partnerAccount), platform::rtl::EInvalidOpException);
}

}  // namespace
