/*
 * Maps wire texts back to invoice simple-type values, and gives Hungarian descriptions for the
 * three VAT-case enums. Each parser passes a wire-text table from the header to NOIWireTextValue,
 * together with the value it falls back to. Each description passes a private table to
 * NOIWireText, with the enum value as its int argument. The private tables are laid out in enum
 * order.
 */
#include "noi.api.invoice.simpletypes.h"

#include "noi.core.wiretext.h"

namespace {

// N is deduced from the table, so one template serves the 8-, 7- and 4-entry tables, and the view
// is copied into the owned std::string that the public functions return.
template <std::size_t N>
std::string Describe(const std::array<std::string_view, N>& descriptions, int value) {
  return std::string(NOIWireText(descriptions, value));
}

// Shared by the last entry of all three description tables, which is the UNKNOWN value of each
// enum: veUNKNOWN is 7, vosUNKNOWN is 6 and vamUNKNOWN is 3.
const char* const UnknownDescription =
    "3.0 előtti számlára hivatkozó, illetve előzmény nélküli módosító és sztornó számlák esetén használható, "
    "ha nem megállapítható az érték.";

// Entry i describes TVatExemption value i, so the empty first entry belongs to veNONE, and the
// order must follow both the enum and VatExemptionTexts.
const std::array<std::string_view, 8> VatExemptionDescriptions = {
    "",
    "Alanyi adómentes",
    "„tárgyi adómentes” ill. a tevékenység közérdekű vagy speciális jellegére tekintettel adómentes",
    "adómentes Közösségen belüli termékértékesítés, új közlekedési eszköz nélkül",
    "adómentes Közösségen belüli új közlekedési eszköz értékesítés",
    "adómentes termékértékesítés a Közösség területén kívülre (termékexport harmadik országba)",
    "egyéb nemzetközi ügyletekhez kapcsolódó jogcímen megállapított adómentesség",
    UnknownDescription};

// One entry per TVatOutOfScope value; vosEUFAD37, which is 2, selects the third entry.
const std::array<std::string_view, 7> VatOutOfScopeDescriptions = {
    "",
    "Áfa tárgyi hatályán kívül",
    "Áfa tv. 37. §-a alapján másik tagállamban teljesített, fordítottan adózó ügylet",
    "Másik tagállamban teljesített, nem az Áfa tv. 37. §-a alá tartozó, fordítottan adózó ügylet",
    "Másik tagállamban teljesített, nem fordítottan adózó ügylet",
    "Harmadik országban teljesített ügylet",
    UnknownDescription};

// vamREFUNDABLE (1) and vamNONREFUNDABLE (2) take the two middle entries.
const std::array<std::string_view, 4> VatAmountMismatchDescriptions = {
    "",
    "az áfa felszámítása a 11. vagy 14. § alapján történt és az áfát a számla címzettjének meg kell "
    "térítenie",
    "az áfa felszámítása a 11. vagy 14. § alapján történt és az áfát a számla címzettjének nem kell "
    "megtérítenie",
    UnknownDescription};

}  // namespace

// The empty text of veNONE and any unmatched text both give veNONE, so a caller cannot tell them
// apart.
TVatExemption StrToVatExemption(std::string_view AValue) {
  return NOIWireTextValue(VatExemptionTexts, AValue, veNONE);
}

TVatOutOfScope StrToVatOutOfScope(std::string_view AValue) {
  return NOIWireTextValue(VatOutOfScopeTexts, AValue, vosNONE);
}

// As with the VAT exemption, miNone comes both from the empty text and from any text that matches
// nothing.
TMarginSchemeIndicator StrToMarginSchemeIndicator(std::string_view AValue) {
  return NOIWireTextValue(MarginSchemeIndicatorTexts, AValue, miNone);
}

TCustomerVatStatus StrToCustomerVatStatus(std::string_view AValue) {
  // An unrecognised text reads the same as "DOMESTIC", since cvsDomestic is both the first value
  // and the default.
  return NOIWireTextValue(CustomerVatStatusTexts, AValue, cvsDomestic);
}

TPaymentMethod StrToPaymentMethod(std::string_view AValue) {
  return NOIWireTextValue(PaymentMethodTexts, AValue, pmTransfer);
}

TIncorporation StrToIncorporation(std::string_view AValue) {
  return NOIWireTextValue(IncorporationTexts, AValue, icoOrganization);
}

TTaxPayerAddressKind StrToTaxPayerAddressKind(std::string_view AValue) {
  return NOIWireTextValue(TaxPayerAddressKindTexts, AValue, takHQ);
}

TLineNatureIndicator StrToLineNatureIndicator(std::string_view AValue) {
  return NOIWireTextValue(LineNatureIndicatorTexts, AValue, lniOther);
}

std::string VatExemptionDescription(TVatExemption AValue) {
  return Describe(VatExemptionDescriptions, AValue);
}

std::string VatOutOfScopeDescription(TVatOutOfScope AValue) {
  return Describe(VatOutOfScopeDescriptions, AValue);
}

std::string VatAmountMismatchDescription(TVatAmountMismatch AValue) {
  return Describe(VatAmountMismatchDescriptions, AValue);
}
