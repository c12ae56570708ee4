/*
 * Resolves postings for invoice lines. GetKontirScheme picks one of ten scheme indexes for a line,
 * and GetVerticalKontirTable supplies the debit/credit rows of each scheme, with an exempt
 * variant. GetFKVSZAccount then turns each row's kind into an account text through KindAccount,
 * which reads the global WorkFeladasConfig. That configuration must exist before any account
 * lookup, or the lookup throws EInvalidOpException; the table and the scheme choice do not need
 * it.
 */
#include "converter.kontirutil.h"

#include "common.feladas.h"
#include "platform.rtl.exceptions.h"

namespace {

using R = TVerticalKontirRecord;

// The rows without VAT exemption, as the schemes are posted.
const TVerticalKontirTable& NormalKontirTable() {
  // The table is built once, on the first call. Pairs share a purpose, issued then received: 0/1
  // ordinary, 2/3 EU VAT, 4/5 advance invoice, 6/7 advance settled on a final invoice (sides
  // reversed), 8/9 domestic reverse charge. Schemes 3 and 9 hold the same rows in a different
  // order.
  static const TVerticalKontirTable table = {{
      /* 0 */ {R(fkvVevo, fkvnull, ctBrutto, asNone), R(fkvnull, fkvArbevetel, ctNetto, asFizetendo),
               R(fkvnull, fkvFizAfa, ctAfa, asFizetendo)},
      /* 1 */
      {R(fkvnull, fkvSzallito, ctBrutto, asNone), R(fkvKoltseg, fkvnull, ctNetto, asVisszaigenylendo),
       R(fkvVisszAfa, fkvnull, ctAfa, asVisszaigenylendo)},
      /* 2 */ {R(fkvVevo, fkvnull, ctBrutto, asNone), R(fkvnull, fkvArbevetel, ctBrutto, asFizetendo)},
      /* 3 */
      {R(fkvnull, fkvSzallito, ctBrutto, asNone), R(fkvKoltseg, fkvnull, ctNetto, asFizetendo),
       R(fkvVisszAfa, fkvForditottAfa, ctAfa, asVisszaigenylendo),
       R(fkvForditottAfa, fkvFizAfa, ctAfa, asFizetendo)},
      /* 4 */
      {R(fkvVevo, fkvnull, ctBrutto, asNone), R(fkvnull, fkvKapottEloleg, ctNetto, asFizetendo),
       R(fkvnull, fkvFizAfa, ctAfa, asFizetendo)},
      /* 5 */
      {R(fkvnull, fkvSzallito, ctBrutto, asNone), R(fkvAdottEloleg, fkvnull, ctNetto, asVisszaigenylendo),
       R(fkvVisszAfa, fkvnull, ctAfa, asVisszaigenylendo)},
      /* 6 */
      {R(fkvnull, fkvVevo, ctBrutto, asNone), R(fkvKapottEloleg, fkvnull, ctNetto, asFizetendo),
       R(fkvFizAfa, fkvnull, ctAfa, asFizetendo)},
      /* 7 */
      {R(fkvSzallito, fkvnull, ctBrutto, asNone), R(fkvnull, fkvAdottEloleg, ctNetto, asVisszaigenylendo),
       R(fkvnull, fkvVisszAfa, ctAfa, asVisszaigenylendo)},
      /* 8 */ {R(fkvVevo, fkvnull, ctBrutto, asNone), R(fkvnull, fkvArbevetel, ctNetto, asFizetendo)},
      /* 9 */
      {R(fkvnull, fkvSzallito, ctBrutto, asNone), R(fkvKoltseg, fkvnull, ctNetto, asFizetendo),
       R(fkvForditottAfa, fkvFizAfa, ctAfa, asFizetendo),
       R(fkvVisszAfa, fkvForditottAfa, ctAfa, asVisszaigenylendo)},
  }};
  // The reference is to the shared static, so GetVerticalKontirTable copies it before changing
  // anything.
  return table;
}

// Schemes whose second row keeps its amount when the firm is VAT-exempt.
bool KeepsSecondRowWhenExempt(int AScheme) {
  // For the other six schemes, the exempt table turns the second row into a gross posting with no
  // VAT row.
  return AScheme == 2 || AScheme == 3 || AScheme == 8 || AScheme == 9;
}

// Only a TImportInvoiceLine marked lniProduct counts as a product. Any other line type fails the
// cast and is treated as a service.
bool IsProductLine(const TCustomImportInvoiceLine& ALine) {
  const auto* line = dynamic_cast<const TImportInvoiceLine*>(&ALine);
  return line && line->LineNatureIndicator() == lniProduct;
}

// Every account lookup passes through here, so a missing working configuration stops it with an
// exception rather than a null dereference.
const TFeladasConfig& WorkConfig() {
  if (!WorkFeladasConfig) throw platform::rtl::EInvalidOpException("WorkFeladasConfig is not created");
  return *WorkFeladasConfig;
}

const std::string& PartnerAccount(const TFeladasPartnerLocation& ALocation, const TImportInvoice& AInvoice) {
  // Domestic or foreign partner picks the location, then a foreign-currency invoice picks the DEV
  // text over the HUF one.
  const TFeladasDeviza& deviza = AInvoice.IsBelfoldiPartner() ? *ALocation.Belfoldi() : *ALocation.Kulfoldi();
  return AInvoice.IsDevizas() ? deviza.DEV() : deviza.HUF();
}

const std::string& ProductAccount(const TFeladasTermekTipus& ATipus, const TCustomImportInvoiceLine& ALine) {
  return IsProductLine(ALine) ? ATipus.Termek() : ATipus.Szolgaltatas();
}

struct TKindAccount {
  std::string Account;
  const char* Default;
};

// Pairs the configured text with the built-in default used when that text is empty. fkvnull gives
// a null default, which GetFKVSZAccount never reaches because it handles fkvnull first.
TKindAccount KindAccount(TFKVSZType AType, const TImportInvoice& AInvoice,
                         const TCustomImportInvoiceLine& ALine) {
  const TFeladasConfig& config = WorkConfig();
  switch (AType) {
    case fkvVevo:
      return {PartnerAccount(*config.Partner()->Vevo(), AInvoice), "311"};
    case fkvSzallito:
      return {PartnerAccount(*config.Partner()->Szallito(), AInvoice), "454"};
    case fkvArbevetel: {
      const TFeladasTermek& termek = *config.Termek();
      // Sales revenue splits first by export versus domestic, then by product versus service line.
      const TFeladasTermekTipus& sales =
          AInvoice.IsExport() ? *termek.ExportErtekesites() : *termek.BelfoldiErtekesites();
      return {ProductAccount(sales, ALine), "911"};
    }
    case fkvKoltseg:
      return {ProductAccount(*config.Termek()->Beszerzes(), ALine), "511"};
    case fkvFizAfa:
      return {config.Afa()->Fizetendo(), "467"};
    case fkvVisszAfa:
      return {config.Afa()->Felszamitott(), "466"};
    case fkvKapottEloleg:
      return {config.Eloleg()->Kapott(), "453"};
    case fkvAdottEloleg:
      return {config.Eloleg()->Adott(), "353"};
    case fkvForditottAfa:
      return {config.Afa()->Forditott(), "368"};
    case fkvnull:
      break;
  }
  return {std::string(), nullptr};
}

}  // namespace

// Example: exempt scheme 0 keeps only customer debit gross and revenue credit gross, with the VAT
// row dropped. Exempt scheme 3 keeps its supplier row and its net cost row unchanged. Schemes 2
// and 8 already have two rows, so resize leaves them whole.
void GetVerticalKontirTable(bool AAfaMentes, TVerticalKontirTable& ATable) {
  ATable = NormalKontirTable();
  if (!AAfaMentes) return;
  for (int scheme = 0; scheme < KontirSchemeCount; ++scheme) {
    TVerticalKontirRows& rows = ATable[scheme];
    rows.resize(2);
    if (KeepsSecondRowWhenExempt(scheme)) continue;
    rows[1].CurrencyType = ctBrutto;
    rows[1].AfaSor = asNone;
  }
}

// Advance checks come first. An advance line on an ordinary invoice falls through to the VAT type.
// Example: a received reverse-charge line without advance gives 8 + 1 = 9.
int GetKontirScheme(const TImportInvoice& AInvoice, const TCustomImportInvoiceLine& ALine) {
  const int received = AInvoice.Direction() == idInBound ? 1 : 0;
  if (ALine.AdvanceIndicator() && AInvoice.IsElolegSzamla()) return 4 + received;
  if (ALine.AdvanceIndicator() && AInvoice.IsElolegVegSzamla()) return 6 + received;
  switch (AInvoice.GetAfaTipus()) {
    case atForditottAdozas:
      return 8 + received;
    case atEUAfa:
      return 2 + received;
    default:
      return received;
  }
}

// Example: fkvVevo with an empty configured customer account gives "311".
void GetFKVSZAccount(TFKVSZType AType, const TImportInvoice& AInvoice, const TCustomImportInvoiceLine& ALine,
                     Variant& AAccount) {
  if (AType == fkvnull) {
    AAccount = Variant::Null();
    return;
  }
  const TKindAccount account = KindAccount(AType, AInvoice, ALine);
  AAccount = Variant(account.Account.empty() ? std::string(account.Default) : account.Account);
}

TImportInvoicePartner* GetInvoicePartner(const TImportInvoice& AInvoice) {
  return AInvoice.GetPartner(false);
}

// Issued invoices take the customer location, received ones the supplier location. Unlike
// GetFKVSZAccount, no default replaces an empty text.
void GetInvoicePartnerAccount(const TImportInvoice& AInvoice, std::string& AAccount) {
  const TFeladasPartner& partner = *WorkConfig().Partner();
  AAccount =
      PartnerAccount(AInvoice.Direction() == idOutbound ? *partner.Vevo() : *partner.Szallito(), AInvoice);
}
