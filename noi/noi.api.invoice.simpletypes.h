/*
 * Declares the invoice model's simple types as unscoped enums with an int underlying type, so
 * their values convert straight to int. Each enum has a constant table of wire texts, and the
 * parsing and description functions are declared here. An enum and its table are tied only by
 * position: the text for a value is the table entry at that value's index, and the parsers search
 * the same tables to go from text back to a value. The tables are inline constexpr, so every
 * translation unit that includes this header shares one definition.
 */
#pragma once

#include <array>
#include <string>
#include <string_view>

// Invoice simple types with their wire texts, in the order of the values; a none value has the
// empty wire text.
enum TVatExemption : int { veNONE, veAAM, veTAM, veKBAET, veKBAUK, veEAM, veNAM, veUNKNOWN };
// Order matters: vosUNKNOWN is 6, the last of the seven entries in both VatOutOfScopeTexts and the
// description table.
enum TVatOutOfScope : int { vosNONE, vosATK, vosEUFAD37, vosEUFADE, vosEUE, vosHO, vosUNKNOWN };
enum TVatAmountMismatch : int { vamNONE, vamREFUNDABLE, vamNONREFUNDABLE, vamUNKNOWN };
// miNone is 0 and takes the empty text at index 0 of MarginSchemeIndicatorTexts.
enum TMarginSchemeIndicator : int { miNone, miTravelAgency, miSecondHand, miArtWork, miAntiques };
// Unlike the VAT enums, this enum and the next start with a real value instead of a none member,
// so value 0 has a non-empty text, for example "ORGANIZATION".
enum TIncorporation : int { icoOrganization, icoSelfEmployed, icoTaxablePerson };
enum TCustomerVatStatus : int { cvsDomestic, cvsOther, cvsPrivatePerson };
enum TTaxPayerAddressKind : int { takHQ, takSITE, takBRANCH };
enum TInvoiceOperation : int { ioCreate, ioModify, ioStorno };
// The enumerators are used as spelled; aiEDI is 2 and selects "EDI", and aiUnknown is 3 and
// selects "UNKNOWN".
enum TInvoiceAppearance : int { iaPaper, aiElectronic, aiEDI, aiUnknown };
enum TInvoiceCategory : int { icNormal, icSimplified, icAggregate };
enum TLineNatureIndicator : int { lniProduct, lniService, lniOther };
enum TLineOperation : int { loCreate, loModify };
enum TPaymentMethod : int { pmTransfer, pmCash, pmCard, pmVoucher, pmOther };
// There are ten values, matching ProductCodeCategoryTexts by position: pcTESZOR is 7 and selects
// "TESZOR".
enum TProductCodeCategory : int { pcVTSZ, pcSZJ, pcKN, pcAHK, pcCSK, pcKT, pcEJ, pcTESZOR, pcOWN, pcOTHER };
enum TProductFeeMeasuringUnit : int { pfmDarab, pfmKG };
enum TProductFeeOperation : int { pfoRefund, pfoDeposit };
enum TProductStream : int {
  psBattery,
  psPackaging,
  psOtherPetrol,
  psElectronic,
  psTire,
  psCommercial,
  psPlastic,
  psOtherChemical,
  psPaper
};
// Each name is its wire text with the to prefix added, so to02_b is 3 and selects "02_b" in
// TakeoverTexts.
enum TTakeover : int {
  to01,
  to02_aa,
  to02_ab,
  to02_b,
  to02_c,
  to02_d,
  to02_ea,
  to02_eb,
  to02_fa,
  to02_fb,
  to02_ga,
  to02_gb
};
// There are sixteen values; umOwn is 15 and selects "OWN", the last entry of UnitOfMeasureTexts.
enum TUnitOfMeasure : int {
  umPiece,
  umKilogram,
  umTon,
  umKWH,
  umDay,
  umHour,
  umMinute,
  umMonth,
  umLiter,
  umKilometer,
  umCubicMeter,
  umMeter,
  umLinearMeter,
  umCarton,
  umPack,
  umOwn
};
enum TInvoiceDirection : int { idOutbound, idInBound };
enum TTransport : int { tVehicle, tVessel, tAirCraft };

// Each declared size equals its enum's count. A std::array list that is shorter than its size
// fills the remaining entries with empty views, which would read like a none text, while a longer
// list fails to compile. Add an enumerator and its text together, at the same position.
inline constexpr std::array<std::string_view, 8> VatExemptionTexts = {"",      "AAM", "TAM", "KBAET",
                                                                      "KBAUK", "EAM", "NAM", "UNKNOWN"};
inline constexpr std::array<std::string_view, 7> VatOutOfScopeTexts = {"",    "ATK", "EUFAD37", "EUFADE",
                                                                       "EUE", "HO",  "UNKNOWN"};
inline constexpr std::array<std::string_view, 4> VatAmountMismatchTexts = {"", "REFUNDABLE_VAT",
                                                                           "NONREFUNDABLE_VAT", "UNKNOWN"};
// The empty first text stands for miNone, and the other four follow the enum: miArtWork is 3 and
// selects "ARTWORK".
inline constexpr std::array<std::string_view, 5> MarginSchemeIndicatorTexts = {
    "", "TRAVEL_AGENCY", "SECOND_HAND", "ARTWORK", "ANTIQUES"};
inline constexpr std::array<std::string_view, 3> IncorporationTexts = {"ORGANIZATION", "SELF_EMPLOYED",
                                                                       "TAXABLE_PERSON"};
inline constexpr std::array<std::string_view, 3> CustomerVatStatusTexts = {"DOMESTIC", "OTHER",
                                                                           "PRIVATE_PERSON"};
inline constexpr std::array<std::string_view, 3> TaxPayerAddressKindTexts = {"HQ", "SITE", "BRANCH"};
inline constexpr std::array<std::string_view, 3> InvoiceOperationTexts = {"CREATE", "MODIFY", "STORNO"};
inline constexpr std::array<std::string_view, 4> InvoiceAppearanceTexts = {"PAPER", "ELECTRONIC", "EDI",
                                                                           "UNKNOWN"};
inline constexpr std::array<std::string_view, 3> InvoiceCategoryTexts = {"NORMAL", "SIMPLIFIED", "AGGREGATE"};
inline constexpr std::array<std::string_view, 3> LineNatureIndicatorTexts = {"PRODUCT", "SERVICE", "OTHER"};
inline constexpr std::array<std::string_view, 2> LineOperationTexts = {"CREATE", "MODIFY"};
inline constexpr std::array<std::string_view, 5> PaymentMethodTexts = {"TRANSFER", "CASH", "CARD", "VOUCHER",
                                                                       "OTHER"};
inline constexpr std::array<std::string_view, 10> ProductCodeCategoryTexts = {
    "VTSZ", "SZJ", "KN", "AHK", "CSK", "KT", "EJ", "TESZOR", "OWN", "OTHER"};
inline constexpr std::array<std::string_view, 2> ProductFeeMeasuringUnitTexts = {"DARAB", "KG"};
inline constexpr std::array<std::string_view, 2> ProductFeeOperationTexts = {"REFUND", "DEPOSIT"};
inline constexpr std::array<std::string_view, 9> ProductStreamTexts = {
    "BATTERY",    "PACKAGING", "OTHER_PETROL",   "ELECTRONIC", "TIRE",
    "COMMERCIAL", "PLASTIC",   "OTHER_CHEMICAL", "PAPER"};
// The texts match the enumerator names after the to prefix, in the same order.
inline constexpr std::array<std::string_view, 12> TakeoverTexts = {
    "01", "02_aa", "02_ab", "02_b", "02_c", "02_d", "02_ea", "02_eb", "02_fa", "02_fb", "02_ga", "02_gb"};
inline constexpr std::array<std::string_view, 16> UnitOfMeasureTexts = {
    "PIECE", "KILOGRAM",  "TON",         "KWH",   "DAY",          "HOUR",   "MINUTE", "MONTH",
    "LITER", "KILOMETER", "CUBIC_METER", "METER", "LINEAR_METER", "CARTON", "PACK",   "OWN"};
// idInBound is 1 and is written "INBOUND".
inline constexpr std::array<std::string_view, 2> InvoiceDirectionTexts = {"OUTBOUND", "INBOUND"};

// Wire text to value, without regard to case; a text that matches none gives the default
// (the none value, or the first value where the table has no none value; lniOther for lines).
TVatExemption StrToVatExemption(std::string_view AValue);
TVatOutOfScope StrToVatOutOfScope(std::string_view AValue);
TMarginSchemeIndicator StrToMarginSchemeIndicator(std::string_view AValue);
TCustomerVatStatus StrToCustomerVatStatus(std::string_view AValue);
TPaymentMethod StrToPaymentMethod(std::string_view AValue);
TIncorporation StrToIncorporation(std::string_view AValue);
TTaxPayerAddressKind StrToTaxPayerAddressKind(std::string_view AValue);
TLineNatureIndicator StrToLineNatureIndicator(std::string_view AValue);

// Hungarian descriptions; a none value has the empty text.
std::string VatExemptionDescription(TVatExemption AValue);
// Only the three VAT-case enums have descriptions. Each is looked up in a private table that has
// the same length as the matching wire-text table.
std::string VatOutOfScopeDescription(TVatOutOfScope AValue);
std::string VatAmountMismatchDescription(TVatAmountMismatch AValue);
