/*
 * Holds the behaviour of the imported invoice model that the readers fill, and describes that
 * model to the runtime type registry. Lines read their invoice back through a pointer: the
 * exemption setters take the data version from it, and GetKontirStr takes the currency and gross
 * account, so a line needs its invoice before those calls. The invoice derives its VAT type, flags
 * and per-percentage summaries from its partners and lines, and on request folds its lines into
 * group lines keyed by an MD5 of chosen line fields. RegisterReaderInvoiceTypes registers the
 * enumerations, records and classes once, putting bases and field types before the classes that
 * use them.
 */
#include "noi.reader.invoice.h"

#include <array>
#include <mutex>

#include "noi.reader.amounts.h"
#include "platform.rtl.exceptions.h"
#include "platform.rtti.registry.h"
#include "platform.rtti.strconv.h"
#include "platform.text.formatsettings.h"
#include "qev.encryption.md5.h"
#include "qev.serialization.attr.h"

using namespace platform::rtti;

namespace {

// A null or empty variant means no account is set, and GetKontirStr then leaves that account's
// posting out.
bool IsAssigned(const Variant& AAccount) {
  return !VarIsNullOrEmpty(AAccount);
}

// One posting in the form "T<debit> - K<credit> : <amount> <currency>"; the amount part comes from
// FormatInvoiceAmount.
std::string Posting(const Variant& ADebit, const Variant& ACredit, Currency AAmount,
                    const std::string& ACurrency) {
  return "T" + VarToStr(ADebit) + " - K" + VarToStr(ACredit) + " : " +
         FormatInvoiceAmount(AAmount, ACurrency);
}

// 27 % of the net amount to the cent, halves away from zero, computed exactly.
Currency ReverseChargeVat(Currency ANet) {
  // Example: a net of 100.50 gives 27.135, which rounds away from zero to 27.14.
  return noi::amounts::Percent(ANet, 27, 2, noi::amounts::rmAwayFromZero);
}

// An empty text counts as no community VAT number.
bool HasEUTaxNumber(const TImportInvoicePartner* APartner) {
  return !APartner->EUTaxNumber().empty();
}

}  // namespace

std::string FormatInvoiceAmount(Currency AValue, const std::string& ACurrencyCode) {
  const auto& settings = platform::text::FormatSettings();
  return noi::amounts::RoundRatio(AValue.Raw(), Currency::Scale, 2, noi::amounts::rmAwayFromZero)
             .ToStringFixed(2, settings.DecimalSeparator, settings.ThousandSeparator) +
         " " + ACurrencyCode;
}

// Includes every group code from gcVatPercentage to gcAccountNumbers. This relies on those two
// being the first and last values of a contiguous enumeration; the registration below lists ten
// such values.
TLineGroupCodes AllLineGroupCodes() {
  TLineGroupCodes codes;
  for (int code = gcVatPercentage; code <= gcAccountNumbers; ++code)
    codes.Include(static_cast<TLineGroupCode>(code));
  return codes;
}

// ---- TCustomImportInvoiceLine ---------------------------------------------------------------------

const TImportInvoice& TCustomImportInvoiceLine::Invoice() const {
  // Lines reach their invoice only through this pointer. A line with none raises here, so every
  // method below that needs the invoice raises too.
  if (!FInvoice) throw platform::rtl::EInvalidOpException("The invoice line belongs to no invoice");
  return *FInvoice;
}

// The case is derived once, when the text is set. An empty text gives veNONE without touching the
// invoice, version 3 converts the text, and earlier versions mark any text veUNKNOWN. A later
// change of the invoice's version does not derive the case again.
void TCustomImportInvoiceLine::SetVatExemption(const std::string& AValue) {
  FVatExemption = AValue;
  if (AValue.empty())
    FVatExemption_Case = veNONE;
  else if (Invoice().NOVersion() == nv3)
    FVatExemption_Case = StrToVatExemption(AValue);
  else
    FVatExemption_Case = veUNKNOWN;
}

// Follows the same rule as SetVatExemption: an empty text gives vosNONE without needing the
// invoice, version 3 converts the text, and other versions give vosUNKNOWN.
void TCustomImportInvoiceLine::SetVatOutOfScope(const std::string& AValue) {
  FVatOutOfScope = AValue;
  if (AValue.empty())
    FVatOutOfScope_Case = vosNONE;
  else if (Invoice().NOVersion() == nv3)
    FVatOutOfScope_Case = StrToVatOutOfScope(AValue);
  else
    FVatOutOfScope_Case = vosUNKNOWN;
}

// Builds the ledger postings of the line in the invoice's currency, with the invoice's gross
// account on the partner side, and joins them with " | ".
std::string TCustomImportInvoiceLine::GetKontirStr() const {
  const TImportInvoice& invoice = Invoice();
  const std::string& currency = invoice.CurrencyCode();
  const Variant& gross = invoice.GrossAccountNumber();
  std::vector<std::string> postings;
  // Outbound: the gross account is debited against the net account. The VAT posting is added only
  // when a payable VAT account is set.
  if (invoice.Direction() == idOutbound) {
    postings.push_back(Posting(gross, FLineNetAccountNumber, FLineNetAmount, currency));
    if (IsAssigned(FLineVatAccountNumberPayable)) {
      postings.push_back(Posting(gross, FLineVatAccountNumberPayable, FLineVatAmount, currency));
    }
  } else {
    // Inbound: the net account is debited against gross. Without a reverse account, VAT goes to
    // the reclaimable account, and no VAT posting is made when that account is also unset.
    postings.push_back(Posting(FLineNetAccountNumber, gross, FLineNetAmount, currency));
    if (!IsAssigned(FLineVatAccountNumberReverse)) {
      if (IsAssigned(FLineVatAccountNumberReclaimable)) {
        postings.push_back(Posting(FLineVatAccountNumberReclaimable, gross, FLineVatAmount, currency));
      }
    } else {
      // Reverse charge: a zero VAT amount is replaced by 27 % of net. A net of 1000.00 with no VAT
      // therefore posts 270.00 twice: once from the reverse account to payable, and once from
      // reclaimable into the reverse account.
      const Currency vat = FLineVatAmount == Currency() ? ReverseChargeVat(FLineNetAmount) : FLineVatAmount;
      postings.push_back(Posting(FLineVatAccountNumberReverse, FLineVatAccountNumberPayable, vat, currency));
      postings.push_back(
          Posting(FLineVatAccountNumberReclaimable, FLineVatAccountNumberReverse, vat, currency));
    }
  }
  // The net posting is added in both directions, so the result is never empty. The separator goes
  // only between postings.
  std::string result;
  for (const std::string& posting : postings) {
    if (!result.empty()) result += " | ";
    result += posting;
  }
  return result;
}

// ---- TImportInvoiceLine ---------------------------------------------------------------------------

std::string TImportInvoiceLine::GetGroupKeyText(TLineGroupCodes ALineGroupCodes) const {
  // Joins the chosen fields in enumeration order, each behind "|", and drops the first "|". For
  // gcVatPercentage and gcAdvanceIndicator on a 27 % advance line this gives "27|" followed by the
  // BoolToStr text. An empty set gives an empty text.
  std::string text;
  for (int i = gcVatPercentage; i <= gcAccountNumbers; ++i) {
    const auto code = static_cast<TLineGroupCode>(i);
    if (!ALineGroupCodes.Contains(code)) continue;
    text += "|";
    switch (code) {
      case gcVatPercentage:
        text += std::to_string(VatPercentage());
        break;
      case gcVatExemption:
        // Indexed by the case, so the text table must have an entry for every TVatExemption value.
        text += VatExemptionTexts[VatExemption_Case()];
        break;
      case gcVatExemptionSimple:
        // Records only whether an exemption text exists, not which one.
        text += BoolToStr(VatExemption().empty());
        break;
      case gcVatOutOfScope:
        text += VatOutOfScopeTexts[VatOutofScope_Case()];
        break;
      case gcVatDomesticReverseCharge:
        text += BoolToStr(VatDomesticReverseCharge());
        break;
      case gcMarginsSchemeVAT:
        text += BoolToStr(MarginsSchemeVAT());
        break;
      case gcMarginsSchemeNoVAT:
        text += BoolToStr(MarginsSchemeNoVAT());
        break;
      case gcMarginScheme:
        text += MarginSchemeIndicatorTexts[MarginSchemeIndicator()];
        break;
      case gcAdvanceIndicator:
        text += BoolToStr(AdvanceIndicator());
        break;
      case gcAccountNumbers:
        // Adds four account values joined by "|", so lines that differ in any one account form
        // separate groups.
        text += VarToStr(LineNetAccountNumber()) + "|" + VarToStr(LineVatAccountNumberPayable()) + "|" +
                VarToStr(LineVatAccountNumberReclaimable()) + "|" + VarToStr(LineVatAccountNumberReverse());
        break;
    }
  }
  return text.empty() ? text : text.substr(1);
}

std::string TImportInvoiceLine::GetGroupCode(TLineGroupCodes ALineGroupCodes) const {
  // No codes means an empty key, so CreateGroupLines then folds every line into a single group.
  if (ALineGroupCodes.Bits == 0) return {};
  // The digest input is the key's UTF-16LE bytes, as the hash interface takes a text.
  return CreateMD5()->ComputeHash(std::string_view(GetGroupKeyText(ALineGroupCodes))).ToHexString();
}

std::string TImportInvoiceLine::GetGroupDesc(TLineGroupCodes ALineGroupCodes) const {
  std::string desc;
  // Builds a readable label of the same fields, each behind ", ", and drops the first two
  // characters. Flags that are off and unset cases add nothing, and gcVatExemptionSimple and
  // gcAccountNumbers never add text. Example: a 27 % advance line with a net of -100 gives "27%,
  // Előleg-visszavét".
  for (int i = gcVatPercentage; i <= gcAccountNumbers; ++i) {
    const auto code = static_cast<TLineGroupCode>(i);
    if (!ALineGroupCodes.Contains(code)) continue;
    switch (code) {
      case gcVatPercentage:
        desc += ", " + std::to_string(VatPercentage()) + "%";
        break;
      case gcVatExemption:
        if (VatExemption_Case() != veNONE) desc += ", " + std::string(VatExemptionTexts[VatExemption_Case()]);
        break;
      case gcVatOutOfScope:
        if (VatOutofScope_Case() != vosNONE)
          desc += ", " + std::string(VatOutOfScopeTexts[VatOutofScope_Case()]);
        break;
      case gcVatDomesticReverseCharge:
        if (VatDomesticReverseCharge()) desc += ", FAD";
        break;
      case gcMarginsSchemeVAT:
        if (MarginsSchemeVAT()) desc += ", Különbözet ÁFA";
        break;
      case gcMarginsSchemeNoVAT:
        if (MarginsSchemeNoVAT()) desc += ", Különbözet ÁFA NINCS";
        break;
      case gcMarginScheme:
        if (MarginSchemeIndicator() != miNone) desc += ", Különbözet ÁFA";
        break;
      case gcAdvanceIndicator:
        if (AdvanceIndicator()) {
          desc += ", Előleg";
          // A negative net marks an advance that is being taken back.
          if (LineNetAmount() < Currency()) desc += "-visszavét";
        }
        break;
      case gcVatExemptionSimple:
      case gcAccountNumbers:
        break;
    }
  }
  return desc.empty() ? desc : desc.substr(2);
}

std::string TImportInvoiceLine::UnitOfMeasureStr() const {
  // An own unit text takes precedence over the enumeration.
  if (!FUnitOfMeasureStr.empty()) return FUnitOfMeasureStr;
  static constexpr std::array<const char*, 15> abbreviations = {
      "db", "kg", "tn", "kwh", "nap", "óra", "perc", "hó", "L", "Km", "kbm", "m", "fm", "kart", "csom"};
  // The enumeration's position indexes the fifteen abbreviations. umOwn, the sixteenth value, and
  // anything beyond it fall to "ismeretlen".
  const auto unit = static_cast<size_t>(FUnitOfMeasure);
  return unit < abbreviations.size() ? abbreviations[unit] : "ismeretlen";
}

// ---- TImportInvoiceGroupLines ---------------------------------------------------------------------

TCustomImportInvoiceLine* TImportInvoiceGroupLines::Find(const std::string& AKey) const {
  // The index maps a key to the position of its line in FLines; the result is nullptr when the key
  // is unknown.
  auto it = FIndex.find(AKey);
  return it == FIndex.end() ? nullptr : FLines[it->second].get();
}

void TImportInvoiceGroupLines::Add(const std::string& AKey, std::unique_ptr<TCustomImportInvoiceLine> ALine) {
  // The key is indexed first, so a duplicate raises EListError before anything else changes. Keys
  // and lines then stay in insertion order.
  if (!FIndex.emplace(AKey, FLines.size()).second) {
    throw platform::rtl::EListError("Duplicates not allowed");
  }
  FKeys.push_back(AKey);
  FLines.push_back(std::move(ALine));
}

void TImportInvoiceGroupLines::Clear() {
  // All three containers are emptied together, so index positions never point past FLines. The
  // owned group lines are freed here.
  FIndex.clear();
  FKeys.clear();
  FLines.clear();
}

// Returns non-owning pointers in insertion order. They stay valid only until the next Clear or the
// owner's destruction.
std::vector<TCustomImportInvoiceLine*> TImportInvoiceGroupLines::Values() const {
  std::vector<TCustomImportInvoiceLine*> values;
  values.reserve(FLines.size());
  for (const auto& line : FLines) values.push_back(line.get());
  return values;
}

// ---- TImportInvoice -------------------------------------------------------------------------------

TImportInvoice::TImportInvoice()
    : FCustomer(std::make_unique<TImportInvoicePartner>()),
      FSupplier(std::make_unique<TImportInvoicePartner>()),
      FLines(std::make_unique<TImportInvoiceLines>()) {}

// The group lines go before the lines and partners they were made from.
TImportInvoice::~TImportInvoice() {
  FGroupLines.reset();
}

void TImportInvoice::SetCurrencyCode(const std::string& AValue) {
  // An unchanged code returns early. Otherwise "HUF" gives 0 rounding digits, and every other
  // code, the empty one included, gives 2.
  if (AValue == FCurrencyCode) return;
  FCurrencyCode = AValue;
  FRoundDigit = AValue == "HUF" ? 0 : 2;
}

// Reuses the group store and empties it first, so pointers handed out by an earlier call are
// freed.
void TImportInvoice::CreateGroupLines(TLineGroupCodes ALineGroupCodes) {
  if (!FGroupLines)
    FGroupLines = std::make_unique<TImportInvoiceGroupLines>();
  else
    FGroupLines->Clear();
  // The description prefix follows the invoice's direction.
  const std::string prefix = FDirection == idOutbound ? "Értékesítés" : "Beszerzés";
  for (const TImportInvoiceLine* line : *FLines) {
    // Lines with a zero gross amount are left out of every group.
    if (line->LineGrossAmount() == Currency()) continue;
    const std::string key = line->GetGroupCode(ALineGroupCodes);
    // A line whose key already has a group only adds its six amounts. The group keeps the flags
    // and accounts of the first line with that key.
    if (TCustomImportInvoiceLine* group = FGroupLines->Find(key)) {
      group->SetLineNetAmount(group->LineNetAmount() + line->LineNetAmount());
      group->SetLineNetAmountHUF(group->LineNetAmountHUF() + line->LineNetAmountHUF());
      group->SetLineVatAmount(group->LineVatAmount() + line->LineVatAmount());
      group->SetLineVatAmountHUF(group->LineVatAmountHUF() + line->LineVatAmountHUF());
      group->SetLineGrossAmount(group->LineGrossAmount() + line->LineGrossAmount());
      group->SetLineGrossAmountHUF(group->LineGrossAmountHUF() + line->LineGrossAmountHUF());
      continue;
    }
    // A new group is a plain line of this invoice, so SetVatExemption and SetVatOutOfScope below
    // derive the cases again from this invoice's version. Example: an outbound group whose
    // description is "27%" gets "Értékesítés (27%)".
    auto group = std::make_unique<TCustomImportInvoiceLine>(this);
    const std::string desc = line->GetGroupDesc(ALineGroupCodes);
    group->SetLineDescription(desc.empty() ? prefix : prefix + " (" + desc + ")");
    group->SetAdvanceIndicator(line->AdvanceIndicator());
    group->SetVatPercentage(line->VatPercentage());
    group->SetVatExemption(line->VatExemption());
    group->SetVatOutOfScope(line->VatOutOfScope());
    group->SetVatDomesticReverseCharge(line->VatDomesticReverseCharge());
    group->SetMarginsSchemeVAT(line->MarginsSchemeVAT());
    group->SetMarginsSchemeNoVAT(line->MarginsSchemeNoVAT());
    group->SetLineNetAmount(line->LineNetAmount());
    group->SetLineNetAmountHUF(line->LineNetAmountHUF());
    group->SetLineVatAmount(line->LineVatAmount());
    group->SetLineVatAmountHUF(line->LineVatAmountHUF());
    group->SetLineGrossAmount(line->LineGrossAmount());
    group->SetLineGrossAmountHUF(line->LineGrossAmountHUF());
    group->SetLineNetAccountNumber(line->LineNetAccountNumber());
    group->SetLineVatAccountNumberPayable(line->LineVatAccountNumberPayable());
    group->SetLineVatAccountNumberReclaimable(line->LineVatAccountNumberReclaimable());
    group->SetLineVatAccountNumberReverse(line->LineVatAccountNumberReverse());
    FGroupLines->Add(key, std::move(group));
  }
}

// Uncollapsed returns the invoice's own lines. Collapsed rebuilds the groups with every code on
// each call, so pointers from an earlier collapsed call no longer hold.
std::vector<TCustomImportInvoiceLine*> TImportInvoice::GetLines(bool ACollapsedItems) {
  if (!ACollapsedItems) return {FLines->begin(), FLines->end()};
  CreateGroupLines(AllLineGroupCodes());
  return FGroupLines->Values();
}

TImportInvoicePartner* TImportInvoice::GetPartner(bool AMain) const {
  // The main partner is the supplier on an outbound invoice and the customer on an inbound one;
  // the other call gives the opposite side.
  const bool sales = FDirection == idOutbound;
  return sales == AMain ? FSupplier.get() : FCustomer.get();
}

TImportAFATipus TImportInvoice::GetAfaTipus() const {
  // With no lines the type is atNormal. Otherwise only the first line's cases and reverse-charge
  // flag are read.
  if (FLines->Count() == 0) return atNormal;
  const TImportInvoiceLine& first = *(*FLines)[0];
  const TVatOutOfScope outOfScope = first.VatOutofScope_Case();
  const TVatExemption exemption = first.VatExemption_Case();
  // Out-of-scope vosHO or exemption veEAM is tested before the reverse-charge flag.
  if (outOfScope == vosHO || exemption == veEAM) return atEUKivulAFA;
  if (first.VatDomesticReverseCharge()) return atForditottAdozas;
  // Both rules that follow need the invoice's HUF VAT total to be zero.
  const bool noVat = FInvoiceVatAmountHUF == Currency();
  const bool bothEU = HasEUTaxNumber(FCustomer.get()) && HasEUTaxNumber(FSupplier.get());
  // Requires community VAT numbers on both partners. Versions 1 and 2 need nothing more, and
  // version 3 needs one of the listed cases. Example: version 3, zero VAT, veNAM and both numbers
  // give atEUAfa; with a number missing, the next test gives atEUKivulAFA.
  if (noVat && bothEU &&
      (FNOIVersion == nv1 || FNOIVersion == nv2 || outOfScope == vosEUFAD37 || outOfScope == vosEUFADE ||
       outOfScope == vosEUE || exemption == veKBAET || exemption == veKBAUK || exemption == veNAM)) {
    return atEUAfa;
  }
  if (FNOIVersion == nv3 && noVat && exemption == veNAM && !bothEU) return atEUKivulAFA;
  return atNormal;
}

bool TImportInvoice::IsBelfoldiPartner() const {
  // Reads the counterparty's country; an empty code counts as domestic.
  const std::string& country = GetPartner(false)->CountryCode();
  return country.empty() || country == "HU";
}

bool TImportInvoice::IsDevizas() const {
  // An empty code counts as forint.
  return !FCurrencyCode.empty() && FCurrencyCode != "HUF";
}

const TImportInvoiceLine* TImportInvoice::FirstAdvanceLine() const {
  // Only the first advance line decides the two advance checks below.
  for (const TImportInvoiceLine* line : *FLines) {
    if (line->AdvanceIndicator()) return line;
  }
  return nullptr;
}

bool TImportInvoice::IsElolegSzamla() const {
  const TImportInvoiceLine* advance = FirstAdvanceLine();
  // Needs a create operation; a zero net counts as an advance invoice here, not as a final one.
  return FInvoiceOperation == ioCreate && advance && advance->LineNetAmount() >= Currency();
}

bool TImportInvoice::IsElolegVegSzamla() const {
  const TImportInvoiceLine* advance = FirstAdvanceLine();
  // True for a negative net on the first advance line of a created invoice. Both checks are false
  // when the invoice has no advance line.
  return FInvoiceOperation == ioCreate && advance && advance->LineNetAmount() < Currency();
}

bool TImportInvoice::IsEU() const {
  // Needs both community VAT numbers and zero VAT on every line, in the line's own currency. With
  // no lines, the partner test alone decides.
  if (!HasEUTaxNumber(FCustomer.get()) || !HasEUTaxNumber(FSupplier.get())) return false;
  for (const TImportInvoiceLine* line : *FLines) {
    if (line->LineVatAmount() != Currency()) return false;
  }
  return true;
}

bool TImportInvoice::IsExport() const {
  // Equals the atEUKivulAFA type, so it follows every rule of GetAfaTipus, including its reliance
  // on the first line.
  return GetAfaTipus() == atEUKivulAFA;
}

bool TImportInvoice::IsKP() const {
  return FPaymentMethod == pmCash;
}

bool TImportInvoice::IsStorno() const {
  // Needs both a reference to the original invoice and the storno operation.
  return !FOriginalInvoiceNumber.empty() && FInvoiceOperation == ioStorno;
}

// Produces one record per VAT percentage in order of first appearance, with net, VAT and gross
// sums in line currency. Percentages 27, 5, 27 give two records: 27, then 5.
std::vector<TAfaSzazSummaryRecord> TImportInvoice::SummaryByAFASzaz() const {
  std::vector<TAfaSzazSummaryRecord> records;
  for (const TImportInvoiceLine* line : *FLines) {
    TAfaSzazSummaryRecord* record = nullptr;
    for (auto& r : records) {
      // Percentages are unique among the records, so at most one record matches.
      if (r.AfaSzaz == line->VatPercentage()) record = &r;
    }
    // The pointer is taken after emplace_back and used before the next one, so a reallocation
    // cannot leave it stale.
    if (!record) record = &records.emplace_back(line->VatPercentage());
    record->Netto += line->LineNetAmount();
    record->Afa += line->LineVatAmount();
    record->Brutto += line->LineGrossAmount();
  }
  return records;
}

bool TImportInvoice::VanForditottafaTetel() const {
  for (const TImportInvoiceLine* line : *FLines) {
    if (line->VatDomesticReverseCharge()) return true;
  }
  return false;
}

void TImportInvoice::AttachLines() {
  // Sets the back pointer on every line, which Invoice(), the exemption setters and GetKontirStr
  // read. This is needed whenever lines reach the list without it.
  for (TImportInvoiceLine* line : *FLines) line->FInvoice = this;
}

// ---- type descriptions ----------------------------------------------------------------------------

namespace {

// Registers an enumeration only when the registry does not know it yet, since these types belong
// to other units that may have registered them first.
template <typename E, size_t N>
void RegisterEnumOnce(std::string_view unit, std::string_view name, const std::array<const char*, N>& names) {
  if (TryTypeOf<E>()) return;
  // Expects one name per value, in value order; adding or reordering a value means changing the
  // list with it.
  RegisterEnum<E>(unit, name, std::vector<std::string>(names.begin(), names.end()));
}

// The wire enumerations that the model's fields use.
void RegisterWireEnums() {
  // Names the unit that the simple wire types are registered under.
  constexpr std::string_view simple = "noi.api.invoice.simpletypes";
  RegisterEnumOnce<TVatExemption>(
      simple, "TVatExemption",
      std::array{"veNONE", "veAAM", "veTAM", "veKBAET", "veKBAUK", "veEAM", "veNAM", "veUNKNOWN"});
  RegisterEnumOnce<TVatOutOfScope>(
      simple, "TVatOutOfScope",
      std::array{"vosNONE", "vosATK", "vosEUFAD37", "vosEUFADE", "vosEUE", "vosHO", "vosUNKNOWN"});
  RegisterEnumOnce<TMarginSchemeIndicator>(
      simple, "TMarginSchemeIndicator",
      std::array{"miNone", "miTravelAgency", "miSecondHand", "miArtWork", "miAntiques"});
  RegisterEnumOnce<TCustomerVatStatus>(simple, "TCustomerVatStatus",
                                       std::array{"cvsDomestic", "cvsOther", "cvsPrivatePerson"});
  RegisterEnumOnce<TInvoiceOperation>(simple, "TInvoiceOperation",
                                      std::array{"ioCreate", "ioModify", "ioStorno"});
  RegisterEnumOnce<TInvoiceCategory>(simple, "TInvoiceCategory",
                                     std::array{"icNormal", "icSimplified", "icAggregate"});
  RegisterEnumOnce<TLineNatureIndicator>(simple, "TLineNatureIndicator",
                                         std::array{"lniProduct", "lniService", "lniOther"});
  RegisterEnumOnce<TPaymentMethod>(simple, "TPaymentMethod",
                                   std::array{"pmTransfer", "pmCash", "pmCard", "pmVoucher", "pmOther"});
  RegisterEnumOnce<TUnitOfMeasure>(simple, "TUnitOfMeasure",
                                   std::array{"umPiece", "umKilogram", "umTon", "umKWH", "umDay", "umHour",
                                              "umMinute", "umMonth", "umLiter", "umKilometer", "umCubicMeter",
                                              "umMeter", "umLinearMeter", "umCarton", "umPack", "umOwn"});
  RegisterEnumOnce<TInvoiceDirection>(simple, "TInvoiceDirection", std::array{"idOutbound", "idInBound"});
  // TNOIVersion is registered under a different unit than the rest.
  RegisterEnumOnce<TNOIVersion>("noi.core.types", "TNOIVersion", std::array{"nv1", "nv2", "nv3"});
}

// Unit name for the types this file owns.
constexpr std::string_view Unit = "noi.reader.invoice";

// A member object the invoice makes and owns, seen by the registry as its pointer: a document fills it
// and never puts another object in its place.
template <typename T, typename M>
std::function<M*(const T&)> OwnedGetter(std::unique_ptr<M> T::*AMember) {
  // Exposes the owned object as a raw pointer; ownership stays with the invoice.
  return [AMember](const T& AObject) { return (AObject.*AMember).get(); };
}

template <typename T, typename M>
std::function<void(T&, M* const&)> OwnedSetter(std::unique_ptr<M> T::*AMember, std::string AName) {
  // Accepts only the pointer the object already holds. Any other pointer, nullptr included, raises
  // EInvalidOpException naming the field.
  return [AMember, AName](T& AObject, M* const& AValue) {
    if (AValue != (AObject.*AMember).get())
      throw platform::rtl::EInvalidOpException(AName + " is the object's own and is not replaced");
  };
}

}  // namespace

void RegisterReaderInvoiceTypes() {
  static std::once_flag once;
  // call_once registers everything exactly once, even under concurrent or repeated calls. If a
  // call raises, the flag stays unset and a later call tries again.
  std::call_once(once, [] {
    // System types and the wire enumerations come first, because the fields below use them.
    RegisterSystemTypes();
    RegisterWireEnums();
    RegisterEnum<TImportAFATipus>(
        Unit, "TImportAFATipus",
        {"atNormal", "atEUKivulAFA", "atEUAfa", "atForditottAdozas", "atHatarozott", "atImport", "atNincs"});
    // Lists the ten values in the order that AllLineGroupCodes and the group loops walk.
    RegisterEnum<TLineGroupCode>(
        Unit, "TLineGroupCode",
        {"gcVatPercentage", "gcVatExemption", "gcVatExemptionSimple", "gcVatOutOfScope",
         "gcVatDomesticReverseCharge", "gcMarginsSchemeVAT", "gcMarginsSchemeNoVAT", "gcMarginScheme",
         "gcAdvanceIndicator", "gcAccountNumbers"});
    // Registers the set type of those codes as TLineGroupCodes.
    RegisterSet<TLineGroupCode>(Unit, "TLineGroupCodes");
    RegisterRecord<TAfaSzazSummaryRecord>(Unit, "TAfaSzazSummaryRecord")
        .Field("AfaSzaz", &TAfaSzazSummaryRecord::AfaSzaz, mvPublic)
        .Field("Netto", &TAfaSzazSummaryRecord::Netto, mvPublic)
        .Field("Afa", &TAfaSzazSummaryRecord::Afa, mvPublic)
        .Field("Brutto", &TAfaSzazSummaryRecord::Brutto, mvPublic);
    // Registers the array of summary records that SummaryByAFASzaz returns, after its element
    // record.
    RegisterArray<std::vector<TAfaSzazSummaryRecord>>("System",
                                                      "TArray<noi.reader.invoice.TAfaSzazSummaryRecord>");

    using L = TCustomImportInvoiceLine;
    // The base line is registered before TImportInvoiceLine, which names it as its base. Each
    // field carries its element name, except that the four account numbers are NonSerialized and
    // FMarginSchemeIndicator has no element attribute.
    RegisterClass<L, TObject>(Unit, "TCustomImportInvoiceLine")
        .Constructor()
        .Field("FLineDescription", &L::FLineDescription, mvPrivate,
               {Attr<ElementAttribute>("LineDescription")})
        .Field("FAdvanceIndicator", &L::FAdvanceIndicator, mvPrivate,
               {Attr<ElementAttribute>("AdvanceIndicator")})
        .Field("FVatPercentage", &L::FVatPercentage, mvPrivate, {Attr<ElementAttribute>("VatPercentage")})
        .Field("FVatExemption", &L::FVatExemption, mvPrivate, {Attr<ElementAttribute>("VatExemption")})
        .Field("FVatExemption_Case", &L::FVatExemption_Case, mvPrivate,
               {Attr<ElementAttribute>("VatExemption_Case")})
        .Field("FVatOutOfScope", &L::FVatOutOfScope, mvPrivate, {Attr<ElementAttribute>("VatOutOfScope")})
        .Field("FVatOutOfScope_Case", &L::FVatOutOfScope_Case, mvPrivate,
               {Attr<ElementAttribute>("VatOutOfScope_Case")})
        .Field("FVatDomesticReverseCharge", &L::FVatDomesticReverseCharge, mvPrivate,
               {Attr<ElementAttribute>("VatDomesticReverseCharge")})
        .Field("FMarginSchemeVAT", &L::FMarginSchemeVAT, mvPrivate,
               {Attr<ElementAttribute>("MarginSchemeVAT")})
        .Field("FMarginSchemeNoVAT", &L::FMarginSchemeNoVAT, mvPrivate,
               {Attr<ElementAttribute>("MarginSchemeNoVAT")})
        .Field("FLineNetAmount", &L::FLineNetAmount, mvPrivate, {Attr<ElementAttribute>("LineNetAmount")})
        .Field("FLineNetAmountHUF", &L::FLineNetAmountHUF, mvPrivate,
               {Attr<ElementAttribute>("LineNetAmountHUF")})
        .Field("FLineVatAmount", &L::FLineVatAmount, mvPrivate, {Attr<ElementAttribute>("LineVatAmount")})
        .Field("FLineVatAmountHUF", &L::FLineVatAmountHUF, mvPrivate,
               {Attr<ElementAttribute>("LineVatAmountHUF")})
        .Field("FLineGrossAmount", &L::FLineGrossAmount, mvPrivate,
               {Attr<ElementAttribute>("LineGrossAmount")})
        .Field("FLineGrossAmountHUF", &L::FLineGrossAmountHUF, mvPrivate,
               {Attr<ElementAttribute>("LineGrossAmountHUF")})
        .Field("FLineNetAccountNumber", &L::FLineNetAccountNumber, mvPrivate, {Attr<NonSerialized>()})
        .Field("FLineVatAccountNumberPayable", &L::FLineVatAccountNumberPayable, mvPrivate,
               {Attr<NonSerialized>()})
        .Field("FLineVatAccountNumberReclaimable", &L::FLineVatAccountNumberReclaimable, mvPrivate,
               {Attr<NonSerialized>()})
        .Field("FLineVatAccountNumberReverse", &L::FLineVatAccountNumberReverse, mvPrivate,
               {Attr<NonSerialized>()})
        .Field("FMarginSchemeIndicator", &L::FMarginSchemeIndicator, mvPrivate)
        .Property("LineDescription", &L::LineDescription, &L::SetLineDescription, mvPublic)
        .Property("AdvanceIndicator", &L::AdvanceIndicator, &L::SetAdvanceIndicator, mvPublic)
        .Property("VatPercentage", &L::VatPercentage, &L::SetVatPercentage, mvPublic)
        .Property("VatExemption", &L::VatExemption, &L::SetVatExemption, mvPublic)
        .ReadOnlyProperty("VatExemption_Case", &L::VatExemption_Case, mvPublic)
        .Property("VatOutOfScope", &L::VatOutOfScope, &L::SetVatOutOfScope, mvPublic)
        .Property("VatOutofScope_Case", &L::VatOutofScope_Case, &L::SetVatOutofScope_Case, mvPublic)
        .Property("VatDomesticReverseCharge", &L::VatDomesticReverseCharge, &L::SetVatDomesticReverseCharge,
                  mvPublic)
        .Property("MarginsSchemeVAT", &L::MarginsSchemeVAT, &L::SetMarginsSchemeVAT, mvPublic)
        .Property("MarginsSchemeNoVAT", &L::MarginsSchemeNoVAT, &L::SetMarginsSchemeNoVAT, mvPublic)
        .Property("LineNetAmount", &L::LineNetAmount, &L::SetLineNetAmount, mvPublic)
        .Property("LineNetAmountHUF", &L::LineNetAmountHUF, &L::SetLineNetAmountHUF, mvPublic)
        .Property("LineVatAmount", &L::LineVatAmount, &L::SetLineVatAmount, mvPublic)
        .Property("LineVatAmountHUF", &L::LineVatAmountHUF, &L::SetLineVatAmountHUF, mvPublic)
        .Property("LineGrossAmount", &L::LineGrossAmount, &L::SetLineGrossAmount, mvPublic)
        .Property("LineGrossAmountHUF", &L::LineGrossAmountHUF, &L::SetLineGrossAmountHUF, mvPublic)
        .Property("LineNetAccountNumber", &L::LineNetAccountNumber, &L::SetLineNetAccountNumber, mvPublic)
        .Property("LineVatAccountNumberPayable", &L::LineVatAccountNumberPayable,
                  &L::SetLineVatAccountNumberPayable, mvPublic)
        .Property("LineVatAccountNumberReclaimable", &L::LineVatAccountNumberReclaimable,
                  &L::SetLineVatAccountNumberReclaimable, mvPublic)
        .Property("LineVatAccountNumberReverse", &L::LineVatAccountNumberReverse,
                  &L::SetLineVatAccountNumberReverse, mvPublic)
        .Property("MarginSchemeIndicator", &L::MarginSchemeIndicator, &L::SetMarginSchemeIndicator, mvPublic);

    using IL = TImportInvoiceLine;
    // Adds the nature, quantity, unit and price fields to those of the base line.
    RegisterClass<IL, L>(Unit, "TImportInvoiceLine")
        .Constructor()
        .Field("FLineNatureIndicator", &IL::FLineNatureIndicator, mvPrivate,
               {Attr<ElementAttribute>("LineNatureIndicator")})
        .Field("FQuantity", &IL::FQuantity, mvPrivate, {Attr<ElementAttribute>("Quantity")})
        .Field("FUnitOfMeasure", &IL::FUnitOfMeasure, mvPrivate, {Attr<ElementAttribute>("UnitOfMeasure")})
        .Field("FUnitOfMeasureStr", &IL::FUnitOfMeasureStr, mvPrivate,
               {Attr<ElementAttribute>("UnitOfMeasureStr")})
        .Field("FUnitPrice", &IL::FUnitPrice, mvPrivate, {Attr<ElementAttribute>("UnitPrice")})
        .Property("LineNatureIndicator", &IL::LineNatureIndicator, &IL::SetLineNatureIndicator, mvPublic)
        .Property("Quantity", &IL::Quantity, &IL::SetQuantity, mvPublic)
        .Property("UnitOfMeasure", &IL::UnitOfMeasure, &IL::SetUnitOfMeasure, mvPublic)
        .Property("UnitOfMeasureStr", &IL::UnitOfMeasureStr, &IL::SetUnitOfMeasureStr, mvPublic)
        .Property("UnitPrice", &IL::UnitPrice, &IL::SetUnitPrice, mvPublic);
    // Registers the list type of lines, which the invoice's FLines field uses.
    RegisterObjectList<IL>();

    using P = TImportInvoicePartner;
    auto partner = RegisterClass<P, TObject>(Unit, "TImportInvoicePartner");
    partner.Constructor();
    // Describes one text member by its field, getter and setter. It is registered as field "F"
    // plus the name, with that element name and a public property.
    struct TPartnerText {
      const char* Name;
      std::string P::*Field;
      const std::string& (P::*Get)() const;
      void (P::*Set)(const std::string&);
    };
    // Adds the field and property pair to the partner registration.
    auto text = [&](const TPartnerText& t) {
      partner.Field(std::string("F") + t.Name, t.Field, mvPrivate, {Attr<ElementAttribute>(t.Name)})
          .Property(t.Name, t.Get, t.Set, mvPublic);
    };
    text({"Name", &P::FName, &P::Name, &P::SetName});
    text({"TaxNumber", &P::FTaxNumber, &P::TaxNumber, &P::SetTaxNumber});
    text({"GroupTaxNumber", &P::FGroupTaxNumber, &P::GroupTaxNumber, &P::SetGroupTaxNumber});
    text({"EUTaxNumber", &P::FEUTaxNumber, &P::EUTaxNumber, &P::SetEUTaxNumber});
    text({"ThirdStateTaxNumber", &P::FThirdStateTaxNumber, &P::ThirdStateTaxNumber,
          &P::SetThirdStateTaxNumber});
    // The VAT status is an enumeration, so it is registered outside the text helper, in its place
    // between the tax numbers and the address.
    partner
        .Field("FCustomerVatStatus", &P::FCustomerVatStatus, mvPrivate,
               {Attr<ElementAttribute>("CustomerVatStatus")})
        .Property("CustomerVatStatus", &P::CustomerVatStatus, &P::SetCustomerVatStatus, mvPublic);
    text({"CountryCode", &P::FCountryCode, &P::CountryCode, &P::SetCountryCode});
    text({"PostalCode", &P::FPostalCode, &P::PostalCode, &P::SetPostalCode});
    text({"City", &P::FCity, &P::City, &P::SetCity});
    text({"StreetName", &P::FStreetName, &P::StreetName, &P::SetStreetName});
    text({"PublicPlaceCategory", &P::FPublicPlaceCategory, &P::PublicPlaceCategory,
          &P::SetPublicPlaceCategory});
    text({"Number", &P::FNumber, &P::Number, &P::SetNumber});
    text({"Building", &P::FBuilding, &P::Building, &P::SetBuilding});
    text({"Staircase", &P::FStaircase, &P::Staircase, &P::SetStaircase});
    text({"Floor", &P::FFloor, &P::Floor, &P::SetFloor});
    text({"Door", &P::FDoor, &P::Door, &P::SetDoor});
    text({"LotNumber", &P::FLotNumber, &P::LotNumber, &P::SetLotNumber});

    using I = TImportInvoice;
    // The owned partners and lines go through OwnedGetter and OwnedSetter, so reading a document
    // fills the existing objects. The rounding digits and gross account are NonSerialized, and
    // Customer, Supplier, Lines and RoundDigit are read-only properties.
    RegisterClass<I, TObject>(Unit, "TImportInvoice")
        .Constructor()
        .Field("FInsDate", &I::FInsDate, mvPrivate, {Attr<ElementAttribute>("InsDate")})
        .Field("FInvoiceCategory", &I::FInvoiceCategory, mvPrivate,
               {Attr<ElementAttribute>("InvoiceCategory")})
        .Field("FInvoiceNumber", &I::FInvoiceNumber, mvPrivate, {Attr<ElementAttribute>("InvoiceNumber")})
        .Field("FOriginalInvoiceNumber", &I::FOriginalInvoiceNumber, mvPrivate,
               {Attr<ElementAttribute>("OriginalInvoiceNumber")})
        .Field("FDirection", &I::FDirection, mvPrivate, {Attr<ElementAttribute>("Direction")})
        .Field("FInvoiceOperation", &I::FInvoiceOperation, mvPrivate,
               {Attr<ElementAttribute>("InvoiceOperation")})
        .Field("FPaymentDate", &I::FPaymentDate, mvPrivate, {Attr<ElementAttribute>("PaymentDate")})
        .Field("FInvoiceDeliveryDate", &I::FInvoiceDeliveryDate, mvPrivate,
               {Attr<ElementAttribute>("InvoiceDeliveryDate")})
        .Field("FInvoiceDeliveryPeriodStart", &I::FInvoiceDeliveryPeriodStart, mvPrivate,
               {Attr<ElementAttribute>("InvoiceDeliveryPeriodStart")})
        .Field("FInvoiceIssueDate", &I::FInvoiceIssueDate, mvPrivate,
               {Attr<ElementAttribute>("InvoiceIssueDate")})
        .Field("FInvoiceDeliveryPeriodEnd", &I::FInvoiceDeliveryPeriodEnd, mvPrivate,
               {Attr<ElementAttribute>("InvoiceDeliveryPeriodEnd")})
        .Field("FPaymentMethod", &I::FPaymentMethod, mvPrivate, {Attr<ElementAttribute>("PaymentMethod")})
        .Field("FPaymentMethodInvalid", &I::FPaymentMethodInvalid, mvPrivate,
               {Attr<ElementAttribute>("PaymentMethodInvalid")})
        .Field("FCurrencyCode", &I::FCurrencyCode, mvPrivate, {Attr<ElementAttribute>("CurrencyCode")})
        .Field("FExchangeRate", &I::FExchangeRate, mvPrivate, {Attr<ElementAttribute>("ExchangeRate")})
        .Field("FSmallBusiness", &I::FSmallBusiness, mvPrivate, {Attr<ElementAttribute>("SmallBusiness")})
        .Field("FCashAccounting", &I::FCashAccounting, mvPrivate, {Attr<ElementAttribute>("CashAccounting")})
        .Field("FSelfBilling", &I::FSelfBilling, mvPrivate, {Attr<ElementAttribute>("SelfBilling")})
        .Field<TImportInvoicePartner*>("FCustomer", OwnedGetter(&I::FCustomer),
                                       OwnedSetter(&I::FCustomer, "FCustomer"), mvPrivate,
                                       {Attr<ElementAttribute>("Customer")})
        .Field<TImportInvoicePartner*>("FSupplier", OwnedGetter(&I::FSupplier),
                                       OwnedSetter(&I::FSupplier, "FSupplier"), mvPrivate,
                                       {Attr<ElementAttribute>("Supplier")})
        .Field<TImportInvoiceLines*>("FLines", OwnedGetter(&I::FLines), OwnedSetter(&I::FLines, "FLines"),
                                     mvPrivate, {Attr<ElementAttribute>("Lines")})
        .Field("FInvoiceNetAmount", &I::FInvoiceNetAmount, mvPrivate,
               {Attr<ElementAttribute>("InvoiceNetAmount")})
        .Field("FInvoiceNetAmountHUF", &I::FInvoiceNetAmountHUF, mvPrivate,
               {Attr<ElementAttribute>("InvoiceNetAmountHUF")})
        .Field("FInvoiceVatAmount", &I::FInvoiceVatAmount, mvPrivate,
               {Attr<ElementAttribute>("InvoiceVatAmount")})
        .Field("FInvoiceVatAmountHUF", &I::FInvoiceVatAmountHUF, mvPrivate,
               {Attr<ElementAttribute>("InvoiceVatAmountHUF")})
        .Field("FInvoiceGrossAmount", &I::FInvoiceGrossAmount, mvPrivate,
               {Attr<ElementAttribute>("InvoiceGrossAmount")})
        .Field("FInvoiceGrossAmountHUF", &I::FInvoiceGrossAmountHUF, mvPrivate,
               {Attr<ElementAttribute>("InvoiceGrossAmountHUF")})
        .Field("FNOIVersion", &I::FNOIVersion, mvPrivate, {Attr<ElementAttribute>("NOIVersion")})
        .Field("FBatchIndex", &I::FBatchIndex, mvPrivate, {Attr<ElementAttribute>("BatchIndex")})
        .Field("FNoData", &I::FNoData, mvPrivate, {Attr<ElementAttribute>("NoData")})
        .Field("FRoundDigit", &I::FRoundDigit, mvPrivate, {Attr<NonSerialized>()})
        .Field("FGrossAccountNumber", &I::FGrossAccountNumber, mvPrivate, {Attr<NonSerialized>()})
        .Property("InsDate", &I::InsDate, &I::SetInsDate, mvPublic)
        .Property("InvoiceCategory", &I::InvoiceCategory, &I::SetInvoiceCategory, mvPublic)
        .Property("InvoiceNumber", &I::InvoiceNumber, &I::SetInvoiceNumber, mvPublic)
        .Property("OriginalInvoiceNumber", &I::OriginalInvoiceNumber, &I::SetOriginalInvoiceNumber, mvPublic)
        .Property("Direction", &I::Direction, &I::SetDirection, mvPublic)
        .Property("InvoiceOperation", &I::InvoiceOperation, &I::SetInvoiceOperation, mvPublic)
        .Property("PaymentDate", &I::PaymentDate, &I::SetPaymentDate, mvPublic)
        .Property("InvoiceDeliveryDate", &I::InvoiceDeliveryDate, &I::SetInvoiceDeliveryDate, mvPublic)
        .Property("InvoiceDeliveryPeriodStart", &I::InvoiceDeliveryPeriodStart,
                  &I::SetInvoiceDeliveryPeriodStart, mvPublic)
        .Property("InvoiceIssueDate", &I::InvoiceIssueDate, &I::SetInvoiceIssueDate, mvPublic)
        .Property("InvoiceDeliveryPeriodEnd", &I::InvoiceDeliveryPeriodEnd, &I::SetInvoiceDeliveryPeriodEnd,
                  mvPublic)
        .Property("PaymentMethod", &I::PaymentMethod, &I::SetPaymentMethod, mvPublic)
        .Property("PaymentMethodInvalid", &I::PaymentMethodInvalid, &I::SetPaymentMethodInvalid, mvPublic)
        .Property("CurrencyCode", &I::CurrencyCode, &I::SetCurrencyCode, mvPublic)
        .Property("ExchangeRate", &I::ExchangeRate, &I::SetExchangeRate, mvPublic)
        .Property("SmallBusiness", &I::SmallBusiness, &I::SetSmallBusiness, mvPublic)
        .Property("CashAccounting", &I::CashAccounting, &I::SetCashAccounting, mvPublic)
        .Property("SelfBilling", &I::SelfBilling, &I::SetSelfBilling, mvPublic)
        .ReadOnlyProperty("Customer", &I::Customer, mvPublic)
        .ReadOnlyProperty("Supplier", &I::Supplier, mvPublic)
        .ReadOnlyProperty("Lines", &I::Lines, mvPublic)
        .Property("InvoiceNetAmount", &I::InvoiceNetAmount, &I::SetInvoiceNetAmount, mvPublic)
        .Property("InvoiceNetAmountHUF", &I::InvoiceNetAmountHUF, &I::SetInvoiceNetAmountHUF, mvPublic)
        .Property("InvoiceVatAmount", &I::InvoiceVatAmount, &I::SetInvoiceVatAmount, mvPublic)
        .Property("InvoiceVatAmountHUF", &I::InvoiceVatAmountHUF, &I::SetInvoiceVatAmountHUF, mvPublic)
        .Property("InvoiceGrossAmount", &I::InvoiceGrossAmount, &I::SetInvoiceGrossAmount, mvPublic)
        .Property("InvoiceGrossAmountHUF", &I::InvoiceGrossAmountHUF, &I::SetInvoiceGrossAmountHUF, mvPublic)
        .Property("NOVersion", &I::NOVersion, &I::SetNOVersion, mvPublic)
        .Property("BatchIndex", &I::BatchIndex, &I::SetBatchIndex, mvPublic)
        .Property("NoData", &I::NoData, &I::SetNoData, mvPublic)
        .ReadOnlyProperty("RoundDigit", &I::RoundDigit, mvPublic)
        .Property("GrossAccountNumber", &I::GrossAccountNumber, &I::SetGrossAccountNumber, mvPublic);
    // The invoice file of the command line and the debug file of all invoices hold this list.
    RegisterObjectList<I>();
  });
}
