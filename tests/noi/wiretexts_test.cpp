/*
 * Compares every wire-text table of the interface with the enumeration that the published schema
 * files give for it, and with the table's own read and write routines. Tables() and IndexedTables
 * describe each table: its texts, where a text's index is its enum value, an optional reader and
 * writer turned into int-based std::function objects by Reader and Writer, the value an unknown
 * text reads as, and the schema file and simple type. SchemaEnumeration loads that file from
 * NavDir()/schemas/3.0 and collects its enumeration facets, and NonEmptyTexts drops the empty slot
 * some tables keep, so both sides compare as sets. The later tests pin single edge cases and
 * Hungarian descriptions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "noi.api.consts.h"
#include "noi.api.invoice.simpletypes.h"
#include "noi.core.types.h"
#include "noi_test_support.h"
#include "platform.text.casing.h"
#include "platform.xml.h"

namespace {

// One wire-text table: how texts are read, which value an unknown text gives, and where the
// schema publishes the same list (empty when it publishes none).
struct WireTable {
  // Used only to label failure messages.
  const char* name;
  // Position i holds the wire text of enum value i; an empty entry marks a value with no wire
  // text.
  std::span<const std::string_view> texts;
  std::function<int(std::string_view)> fromText;
  // The value any text outside the table must read as; -1 marks readers that have no default
  // member.
  int unknown;
  // Null when the schema publishes no list; a table with a file but no schemaType still skips the
  // set comparison.
  const char* xsd;
  const char* schemaType;
  // Defaults to nullptr, so the round trip back to text is checked only for tables that supply a
  // writer.
  std::function<std::string(int)> toText = nullptr;
};

// Wraps a typed reader so tables of different enum types can share one vector; the lambda captures
// the function pointer by value.
template <typename E>
std::function<int(std::string_view)> Reader(E (*f)(std::string_view)) {
  return [f](std::string_view s) { return static_cast<int>(f(s)); };
}

// The reverse wrapper: it casts the table index back to the enum before calling the writer.
template <typename E>
std::function<std::string(int)> Writer(std::string (*f)(E)) {
  return [f](int v) { return f(static_cast<E>(v)); };
}

// Built anew on each call. TNOIVersion names a file but no schemaType, so it is checked against
// OriginalRequestVersionType instead; TVatExemption and TVatOutOfScope have no schema list at all.
std::vector<WireTable> Tables() {
  return {
      {"TNOIVersion", NOIVersionTexts, Reader(StrToNOIVersion), nv1, "invoiceApi.xsd", nullptr},
      {"TNOIFunctionCodeType", NOIFunctionCodeTypeTexts, Reader(TNOI::NOIFunctionCodeType), -1, "common.xsd",
       "FunctionCodeType", Writer(TNOI::NOIFunctionCodeTypeToStr)},
      {"TNOISoftwareOperationType", NOISoftwareOperationTypeTexts, Reader(TNOI::NOISoftwareOperationType), -1,
       "invoiceApi.xsd", "SoftwareOperationType", Writer(TNOI::NOISoftwareOperationTypeToStr)},
      {"TNOITechnicalResultCodeType", NOITechnicalResultCodeTypeTexts,
       Reader(TNOI::NOITechnicalResultCodeType), -1, "common.xsd", "TechnicalResultCodeType",
       Writer(TNOI::NOITechnicalResultCodeTypeToStr)},
      {"TNOIBusinessResultCodeType", NOIBusinessResultCodeTypeTexts, Reader(TNOI::NOIBusinessResultCodeType),
       -1, "common.xsd", "BusinessResultCodeType", Writer(TNOI::NOIBusinessResultCodeTypeToStr)},
      {"TNOIAnnulmentVerificationStatusType", NOIAnnulmentVerificationStatusTypeTexts,
       Reader(TNOI::NOIAnnulmentVerificationStatusType), -1, "invoiceApi.xsd",
       "AnnulmentVerificationStatusType"},
      {"TNOIInvoiceStatusType", NOIInvoiceStatusTypeTexts, Reader(TNOI::NOIInvoiceStatusType), -1,
       "invoiceApi.xsd", "InvoiceStatusType", Writer(TNOI::NOIInvoiceStatusTypeToStr)},
      {"TVatExemption", VatExemptionTexts, Reader(StrToVatExemption), veNONE, nullptr, nullptr},
      {"TVatOutOfScope", VatOutOfScopeTexts, Reader(StrToVatOutOfScope), vosNONE, nullptr, nullptr},
      {"TMarginSchemeIndicator", MarginSchemeIndicatorTexts, Reader(StrToMarginSchemeIndicator), miNone,
       "invoiceData.xsd", "MarginSchemeType"},
      {"TCustomerVatStatus", CustomerVatStatusTexts, Reader(StrToCustomerVatStatus), cvsDomestic,
       "invoiceData.xsd", "CustomerVatStatusType"},
      {"TPaymentMethod", PaymentMethodTexts, Reader(StrToPaymentMethod), pmTransfer, "invoiceBase.xsd",
       "PaymentMethodType"},
      {"TIncorporation", IncorporationTexts, Reader(StrToIncorporation), icoOrganization, "invoiceApi.xsd",
       "IncorporationType"},
      {"TTaxPayerAddressKind", TaxPayerAddressKindTexts, Reader(StrToTaxPayerAddressKind), takHQ,
       "invoiceApi.xsd", "TaxpayerAddressTypeType"},
      {"TLineNatureIndicator", LineNatureIndicatorTexts, Reader(StrToLineNatureIndicator), lniOther,
       "invoiceData.xsd", "LineNatureIndicatorType"},
  };
}

// Tables read by index only (no routine of their own), still checked against the schema.
struct IndexedTable {
  const char* name;
  std::span<const std::string_view> texts;
  const char* xsd;
  const char* schemaType;
};

// These tables only take part in the set comparison; TVatAmountMismatch has no schema type and is
// skipped even there.
const IndexedTable IndexedTables[] = {
    {"TInvoiceOperation", InvoiceOperationTexts, "invoiceApi.xsd", "ManageInvoiceOperationType"},
    {"TInvoiceAppearance", InvoiceAppearanceTexts, "invoiceBase.xsd", "InvoiceAppearanceType"},
    {"TInvoiceCategory", InvoiceCategoryTexts, "invoiceBase.xsd", "InvoiceCategoryType"},
    {"TLineOperation", LineOperationTexts, "invoiceData.xsd", "LineOperationType"},
    {"TProductCodeCategory", ProductCodeCategoryTexts, "invoiceData.xsd", "ProductCodeCategoryType"},
    {"TProductFeeMeasuringUnit", ProductFeeMeasuringUnitTexts, "invoiceData.xsd",
     "ProductFeeMeasuringUnitType"},
    {"TProductFeeOperation", ProductFeeOperationTexts, "invoiceData.xsd", "ProductFeeOperationType"},
    {"TProductStream", ProductStreamTexts, "invoiceData.xsd", "ProductStreamType"},
    {"TTakeover", TakeoverTexts, "invoiceData.xsd", "TakeoverType"},
    {"TUnitOfMeasure", UnitOfMeasureTexts, "invoiceData.xsd", "UnitOfMeasureType"},
    {"TInvoiceDirection", InvoiceDirectionTexts, "invoiceApi.xsd", "InvoiceDirectionType"},
    {"TVatAmountMismatch", VatAmountMismatchTexts, nullptr, nullptr},
};

// The enumeration values that a schema's named simple type allows.
std::set<std::string> SchemaEnumeration(const char* xsd, const char* typeName) {
  // Only direct children of the schema root are scanned, so a simple type declared inside another
  // element gives an empty set and the comparison fails for that table.
  auto doc = platform::xml::Document::ParseFile(NavDir() + "/schemas/3.0/" + xsd);
  std::set<std::string> values;
  for (const auto& type : doc.Root().ChildElements()) {
    // Matching is on the exact name attribute; since the loop continues after a match,
    // enumerations of any same-named types are merged.
    if (type.LocalName() != "simpleType" || type.Attribute("name") != typeName) continue;
    // Only enumeration facets are collected; other restriction facets, such as patterns or
    // lengths, are ignored.
    for (const auto& facet : type.FindPath("restriction").ChildElements())
      if (facet.LocalName() == "enumeration") values.insert(facet.Attribute("value"));
  }
  return values;
}

// A set ignores order and duplicates, so the check proves that both sides hold the same texts, not
// that they are listed in schema order.
std::set<std::string> NonEmptyTexts(std::span<const std::string_view> texts) {
  std::set<std::string> result;
  for (auto t : texts)
    if (!t.empty()) result.emplace(t);
  return result;
}

}  // namespace

TEST(WireTexts, EveryTableMatchesTheSchemaEnumeration) {
  for (const auto& t : Tables()) {
    if (!t.schemaType) continue;
    EXPECT_EQ(NonEmptyTexts(t.texts), SchemaEnumeration(t.xsd, t.schemaType)) << t.name;
  }
  for (const auto& t : IndexedTables) {
    if (!t.schemaType) continue;
    EXPECT_EQ(NonEmptyTexts(t.texts), SchemaEnumeration(t.xsd, t.schemaType)) << t.name;
  }
  // The data versions are among the request versions the interface accepts.
  auto versions = SchemaEnumeration("invoiceApi.xsd", "OriginalRequestVersionType");
  // count gives 0 or 1, so this fails for any data version the request-version type does not list.
  for (auto v : NOIVersionTexts) EXPECT_TRUE(versions.count(std::string(v))) << v;
}

TEST(WireTexts, BothDirectionsWithoutRegardToCaseAndUnknownTextsGiveTheDefault) {
  for (const auto& t : Tables()) {
    for (std::size_t i = 0; i < t.texts.size(); ++i) {
      std::string text(t.texts[i]);
      if (text.empty()) continue;
      // Reading texts[i] must give back i, and so must its lower-case form, which shows that the
      // readers ignore case.
      EXPECT_EQ(t.fromText(text), static_cast<int>(i)) << t.name << " " << text;
      EXPECT_EQ(t.fromText(platform::text::LowerCase(text)), static_cast<int>(i)) << t.name << " " << text;
      if (t.toText) {
        EXPECT_EQ(t.toText(static_cast<int>(i)), text) << t.name;
      }
    }
    EXPECT_EQ(t.fromText("NO_SUCH_TEXT"), t.unknown) << t.name;
    // A table whose index 0 is empty reads "" as 0; every other table reads "" as its unknown
    // value, e.g. -1 for TNOIFunctionCodeType, matching the edge case below.
    bool hasNone = !t.texts.empty() && t.texts[0].empty();
    EXPECT_EQ(t.fromText(""), hasNone ? 0 : t.unknown) << t.name;
  }
}

TEST(WireTexts, EdgeCases) {
  EXPECT_EQ(StrToNOIVersion("3.0"), nv3);
  // A version the table does not list falls back to nv1, the same as the empty text.
  EXPECT_EQ(StrToNOIVersion("3.1"), nv1);
  EXPECT_EQ(StrToNOIVersion(""), nv1);
  EXPECT_EQ(TNOI::NOIFunctionCodeType("error"), fcError);
  EXPECT_EQ(static_cast<int>(TNOI::NOIFunctionCodeType("")), -1);
  // "SERVICES" reads as lniOther, the table's value for unknown text.
  EXPECT_EQ(StrToLineNatureIndicator("SERVICES"), lniOther);
  EXPECT_EQ(StrToPaymentMethod(""), pmTransfer);
  EXPECT_EQ(StrToVatExemption(""), veNONE);
  EXPECT_EQ(TNOI::BoolToStr(true), "true");
  EXPECT_EQ(TNOI::BoolToStr(false), "false");
  // A value outside the enumeration has no wire text.
  EXPECT_EQ(TNOI::NOIInvoiceStatusTypeToStr(static_cast<TNOIInvoiceStatusType>(-1)), "");
}

TEST(WireTexts, HungarianDescriptions) {
  // The same description is shared by the UNKNOWN member of all three tables below; the adjacent
  // literals join into one string.
  const std::string unknown =
      "3.0 előtti számlára hivatkozó, illetve előzmény nélküli módosító és sztornó számlák esetén "
      "használható, "
      "ha nem megállapítható az érték.";
  // NONE members have an empty description, just as they have an empty wire text.
  EXPECT_EQ(VatExemptionDescription(veNONE), "");
  EXPECT_EQ(VatExemptionDescription(veAAM), "Alanyi adómentes");
  EXPECT_EQ(VatExemptionDescription(veTAM),
            "„tárgyi adómentes” ill. a tevékenység közérdekű vagy speciális jellegére tekintettel adómentes");
  EXPECT_EQ(VatExemptionDescription(veUNKNOWN), unknown);
  EXPECT_EQ(VatOutOfScopeDescription(vosUNKNOWN), unknown);
  EXPECT_EQ(VatAmountMismatchDescription(vamUNKNOWN), unknown);
  EXPECT_EQ(VatOutOfScopeDescription(vosHO), "Harmadik országban teljesített ügylet");
  EXPECT_EQ(VatOutOfScopeDescription(vosNONE), "");
  EXPECT_EQ(VatAmountMismatchDescription(vamNONREFUNDABLE),
            "az áfa felszámítása a 11. vagy 14. § alapján történt és az áfát a számla címzettjének nem kell "
            "megtérítenie");
}
