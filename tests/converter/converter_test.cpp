/*
 * Tests the converter base: the writer registry, parameter validation, the Write run and the
 * shared routines that converters use. TProbeConverter writes and reports each invoice number on
 * its own line and exposes the protected helpers. TFailingConverter does the same, then throws.
 * Registry tests clear the static writer list before and after each test, so registrations never
 * carry over. Write calls DoWrite only when both a target and invoices exist, and the output is
 * discarded when DoWrite throws.
 */
#include "converter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common.appconfig.h"
#include "converter.params.collapsed.h"
#include "invoice_fixture.h"
#include "test_files.h"

using namespace tly_test;
namespace fs = std::filesystem;

namespace {

// Writes one line per invoice and exposes the shared routines.
class TProbeConverter : public TCustomConverter {
public:
  using TCustomConverter::GetInvoiceVirtualPartnerID;
  using TCustomConverter::GetPartnerAddress;
  using TCustomConverter::GetPaymentMethodText;
  using TCustomConverter::GetVatExemptionKind;
  using TCustomConverter::GetVirtualPartnerID;
  using TCustomConverter::TCustomConverter;
  // Counts DoWrite runs, so tests can see whether Write skipped the body.
  int DoWriteCalls = 0;

protected:
  void DoWrite() override {
    ++DoWriteCalls;
    // Writes through the output set given to the writer; with none given, the files appear on
    // disk, as ARunThatRaisesLeavesNoFile shows.
    IByteSink& sink = OpenFile(ConverterParams()->FileNameOrPath());
    for (TImportInvoice* invoice : *Invoices()) {
      // Each call reaches the callback passed to Write, in invoice order.
      ShowInfo(invoice->InvoiceNumber());
      sink.Write(invoice->InvoiceNumber() + "\n");
    }
  }
};

class TFailingConverter : public TProbeConverter {
public:
  using TProbeConverter::TProbeConverter;

protected:
  // Writes through the probe first, so staged output exists when the exception leaves; the test
  // then checks that it was discarded.
  void DoWrite() override {
    TProbeConverter::DoWrite();
    throw platform::rtl::EInvalidOpException("stopped");
  }
};

// Parameters for one firm and an outbound January 2024 period. npmFileName treats the target as a
// file and npmPath as a folder.
TCustomConverterParams Params(const std::string& ATarget, TFileNameOrPathMode AMode = npmFileName) {
  TCustomConverterParams params("Minta Kft.", "12345678-2-41", false, idOutbound, Day(2024, 1, 1),
                                Day(2024, 1, 31));
  params.SetFileNameOrPath(ATarget);
  params.SetFileNameOrPathMode(AMode);
  return params;
}

class ConverterRegistryTest : public ::testing::Test {
protected:
  void SetUp() override { TCustomConverter::ClearWriters(); }
  void TearDown() override { TCustomConverter::ClearWriters(); }
};

// The codes are registered in no order. One caption, CRVQBL's, comes first, and the rest sort by
// code unit, so upper case sorts first: "NO…" precedes "Na…" and "Ni…" because 'O' is below 'a'.
TEST_F(ConverterRegistryTest, TheListPutsCorvellFirstThenSortsCaptionsByCodeUnit) {
  const char* const entries[][2] = {
      {"ARM", "Armada főkönyv"},
      {"QBA", "Quibill (Átalános)"},
      {"KS", "Kulcs-Soft főkönyv"},
      {"KSQBL", "Kulcs-Soft főkönyv (Quibill)"},
      {"CRVQBL", "Corvell főkönyv (Quibill)"},
      {"NMQBL", "Nagy Machinátor (Quibill)"},
      {"NTAX", "NOVITAX"},
      {"RLBKSZ", "RLB-60 (KSZLAKET)"},
      {"RLBCSV", "RLB-60 (CSV)"},
      {"NIARACSV", "Niara könyvelés (CSV)"},
      {"TENTXT", "TenSoft kettős könyvvitel (TXT)"},
      {"HESSXML", "Hessyn kettős (XML)"},
  };
  for (const auto& entry : entries)
    TCustomConverter::RegisterWriter(entry[0], entry[1], "csv", false, &CreateWriter<TProbeConverter>);
  std::vector<std::string> captions;
  for (const TWriterNamePair& pair : TCustomConverter::GetWriterNamesAndValues())
    captions.push_back(pair.Caption);
  EXPECT_EQ(captions, (std::vector<std::string>{
                          "Corvell főkönyv (Quibill)", "Armada főkönyv", "Hessyn kettős (XML)",
                          "Kulcs-Soft főkönyv", "Kulcs-Soft főkönyv (Quibill)", "NOVITAX",
                          "Nagy Machinátor (Quibill)", "Niara könyvelés (CSV)", "Quibill (Átalános)",
                          "RLB-60 (CSV)", "RLB-60 (KSZLAKET)", "TenSoft kettős könyvvitel (TXT)"}));
  EXPECT_EQ(TCustomConverter::GetWriterNames().size(), 12u);
  EXPECT_EQ(TCustomConverter::GetWriterNames().front(), "ARM");
}

// Re-registering a code replaces its caption, extension, folder flag, frame and parameters class,
// and only one entry remains. The collapsed registration brings the collapsed frame and a factory
// that makes TCollapsedConverterParams.
TEST_F(ConverterRegistryTest, ASecondRegistrationReplacesTheFirst) {
  TCustomConverter::RegisterWriter("ARM", "first", "csv", false, &CreateWriter<TProbeConverter>);
  TCustomConverter::RegisterCollapsedWriter("ARM", "second", "txt", true, &CreateWriter<TProbeConverter>);
  TWriterInfoRecord info;
  ASSERT_TRUE(TCustomConverter::GetWriterInfo("ARM", info));
  EXPECT_EQ(info.Caption, "second");
  EXPECT_EQ(info.FileNameOrExtension, "txt");
  EXPECT_TRUE(info.OnlyDirSelect);
  EXPECT_EQ(info.ConverterSettingFrameClass, CollapsedConverterSettingsFrame);
  EXPECT_EQ(TCustomConverter::GetWriterNames(), (std::vector<std::string>{"ARM"}));
  // The collapsed parameters class makes collapsed parameters.
  auto params = info.ConverterParametersClass("F", "1", false, idOutbound, Day(2024, 1, 1), Day(2024, 1, 2));
  EXPECT_NE(dynamic_cast<TCollapsedConverterParams*>(params.get()), nullptr);
}

// Lookup is case sensitive, so "arm" never matches "ARM". CreateWrite returns null for an
// unregistered code; otherwise it returns a writer of the registered class that holds the given
// parameters pointer.
TEST_F(ConverterRegistryTest, UnknownCodesGiveNothing) {
  TWriterInfoRecord info;
  EXPECT_FALSE(TCustomConverter::GetWriterInfo("arm", info));
  TCustomConverterParams params = Params("");
  EXPECT_EQ(TCustomConverter::CreateWrite("ARM", &params, nullptr), nullptr);
  TCustomConverter::RegisterWriter("ARM", "Armada főkönyv", "csv", false, &CreateWriter<TProbeConverter>);
  auto writer = TCustomConverter::CreateWrite("ARM", &params, nullptr);
  ASSERT_NE(dynamic_cast<TProbeConverter*>(writer.get()), nullptr);
  EXPECT_EQ(writer->ConverterParams(), &params);
  EXPECT_EQ(TCustomConverter::CreateWrite("arm", &params, nullptr), nullptr);
}

// An empty target gets a message that depends on the mode. A path under a missing folder, a bare
// name and a drive-letter path all get the missing-drive message, which quotes the target.
TEST(ConverterParamsTest, TheTargetMustBeGivenAndItsFolderMustExist) {
  TTempFolder folder;
  const std::string missing = folder.File("missing/out.csv");
  const struct {
    std::string Target;
    TFileNameOrPathMode Mode;
    std::string Errors;
  } cases[] = {
      {"", npmFileName, "A fájl nevet meg kell adni!"},
      {"", npmPath, "A könyvtár nevét meg kell adni!"},
      {folder.File("out.csv"), npmFileName, ""},
      {folder.Path().string(), npmPath, ""},
      {missing, npmFileName, "Nem létező meghajtó \"" + missing + "\"!"},
      {"out.csv", npmFileName, "Nem létező meghajtó \"out.csv\"!"},
      {"C:\\export\\out.csv", npmFileName, "Nem létező meghajtó \"C:\\export\\out.csv\"!"},
  };
  for (const auto& c : cases) {
    TCustomConverterParams params = Params(c.Target, c.Mode);
    std::string errors = "stale";
    EXPECT_EQ(params.IsParametersValid(errors), c.Errors.empty()) << c.Target;
    EXPECT_EQ(errors, c.Errors);
  }
}

// Existence checks the kind the mode names: a file under npmFileName, a folder under npmPath; the
// wrong kind counts as missing.
TEST(ConverterParamsTest, ExistenceFollowsTheMode) {
  TTempFolder folder;
  WriteFileBytes(folder.File("out.csv"), "x");
  EXPECT_TRUE(Params(folder.File("out.csv")).FileNameOrPathExists());
  EXPECT_FALSE(Params(folder.Path().string()).FileNameOrPathExists());
  EXPECT_TRUE(Params(folder.Path().string(), npmPath).FileNameOrPathExists());
  EXPECT_FALSE(Params(folder.File("out.csv"), npmPath).FileNameOrPathExists());
}

// CollapsedItems is read from AppConfig when the parameters are made, so each object keeps the
// value it had then. UnChange before FinalizeAppConfig clears the changes made here.
TEST(ConverterParamsTest, CollapsedItemsStartsAsTheUsersLastChoice) {
  TTempFolder folder;
  InitializeAppConfig(folder.Path().string());
  AppConfig->SetCollapsedItems(true);
  TCollapsedConverterParams on("F", "1", false, idOutbound, Day(2024, 1, 1), Day(2024, 1, 2));
  AppConfig->SetCollapsedItems(false);
  TCollapsedConverterParams off("F", "1", false, idOutbound, Day(2024, 1, 1), Day(2024, 1, 2));
  AppConfig->UnChange();
  FinalizeAppConfig();
  EXPECT_TRUE(on.CollapsedItems());
  EXPECT_FALSE(off.CollapsedItems());
  EXPECT_EQ(on.FileNameOrPath(), "");
  EXPECT_EQ(on.FileNameOrPathMode(), npmFileName);
}

// With invoices, DoWrite runs once and the files are committed. An empty or null list skips
// DoWrite but still commits. An empty target skips both.
TEST(ConverterWriteTest, WritesOnlyWithATargetAndInvoices) {
  TImportInvoiceList invoices;
  for (const char* number : {"A-1", "A-2"}) {
    auto* invoice = new TImportInvoice;
    invoice->SetInvoiceNumber(number);
    invoices.Add(invoice);
  }
  TImportInvoiceList none;
  const struct {
    const char* Target;
    TImportInvoiceList* List;
    int Calls;
    bool Committed;
  } cases[] = {{"out.csv", &invoices, 1, true},
               {"out.csv", &none, 0, true},
               {"out.csv", nullptr, 0, true},
               {"", &invoices, 0, false}};
  for (const auto& c : cases) {
    TCustomConverterParams params = Params(c.Target);
    TProbeConverter writer(nullptr, &params);
    TMemoryOutputFiles files;
    writer.SetOutputFiles(&files);
    std::vector<std::string> shown;
    writer.Write(c.List, [&](const std::string& AText) { shown.push_back(AText); });
    EXPECT_EQ(writer.DoWriteCalls, c.Calls);
    EXPECT_EQ(files.Committed(), c.Committed);
    EXPECT_TRUE(writer.Warnings().empty());
    if (c.Calls) {
      EXPECT_EQ(files.Bytes("out.csv"), "A-1\nA-2\n");
      EXPECT_EQ(shown, (std::vector<std::string>{"A-1", "A-2"}));
    }
  }
}

// The constructor creates a/b. The failing run's staged file is removed, so a/b stays empty. The
// next run writes one line, just a newline for the invoice that has no number.
TEST(ConverterWriteTest, ARunThatRaisesLeavesNoFile) {
  TTempFolder folder;
  TImportInvoiceList invoices;
  invoices.Add(new TImportInvoice);
  // The constructor makes the missing target folders.
  TCustomConverterParams params = Params(folder.File("a/b/out.csv"));
  TFailingConverter failing(nullptr, &params);
  EXPECT_TRUE(fs::is_directory(folder.File("a/b")));
  EXPECT_THROW(failing.Write(&invoices, nullptr), platform::rtl::EInvalidOpException);
  EXPECT_TRUE(fs::is_empty(folder.File("a/b")));
  TProbeConverter writer(nullptr, &params);
  writer.Write(&invoices, nullptr);
  EXPECT_EQ(ReadFileBytes(folder.File("a/b/out.csv")), "\n");
}

// Ids are given from 1 in order of first sight, keyed by tax number when one is set and by name
// otherwise; the bool tells whether the partner is new. sameTax reuses 1 despite its other name,
// and the two name-only partners share 3.
TEST(ConverterRoutinesTest, VirtualPartnersAreNumberedByTaxNumberElseName) {
  TCustomConverterParams params = Params("");
  TProbeConverter writer(nullptr, &params);
  TImportInvoicePartner a, b, sameTax, unnamed1, unnamed2;
  a.SetTaxNumber("11111111-2-41");
  b.SetTaxNumber("22222222-2-41");
  sameTax.SetTaxNumber("11111111-2-41");
  sameTax.SetName("Other name");
  unnamed1.SetName("Kiss Anna");
  unnamed2.SetName("Kiss Anna");
  const struct {
    const TImportInvoicePartner* Partner;
    int ID;
    bool New;
  } cases[] = {
      {&a, 1, true}, {&b, 2, true}, {&sameTax, 1, false}, {&unnamed1, 3, true}, {&unnamed2, 3, false}};
  for (const auto& c : cases) {
    int id = 0;
    EXPECT_EQ(writer.GetVirtualPartnerID(*c.Partner, id), c.New);
    EXPECT_EQ(id, c.ID);
  }
  // The other party of the invoice: the customer of an issued one.
  TImportInvoice invoice;
  // This tax number was first seen as b, so the customer gets id 2 and is not new.
  invoice.Customer()->SetTaxNumber("22222222-2-41");
  int id = 0;
  EXPECT_FALSE(writer.GetInvoiceVirtualPartnerID(invoice, id));
  EXPECT_EQ(id, 2);
}

// The full address runs zip, city, then the street parts; without the city part, the street text
// keeps its leading space. With a lot number the street parts are dropped, and the lot number
// follows the city with no space between.
TEST(ConverterRoutinesTest, AddressTexts) {
  TCustomConverterParams params = Params("");
  TProbeConverter writer(nullptr, &params);
  TImportInvoicePartner partner;
  FillPartner(partner, "P", "", "1111", "Budapest", "Fő", "utca", "1.");
  partner.SetFloor("2");
  std::string text;
  writer.GetPartnerAddress(partner, true, text);
  EXPECT_EQ(text, "1111 Budapest Fő utca 1. 2");
  writer.GetPartnerAddress(partner, false, text);
  EXPECT_EQ(text, " Fő utca 1. 2");
  partner.SetLotNumber("hrsz. 123/4");
  writer.GetPartnerAddress(partner, true, text);
  EXPECT_EQ(text, "1111 Budapesthrsz. 123/4");
  writer.GetPartnerAddress(partner, false, text);
  EXPECT_EQ(text, "hrsz. 123/4");
}

// Checks run in this order: reverse charge gives 0, out of scope gives 1, the margin scheme gives
// 2, and only then is the exemption looked at. That is why "Alanyi adómentes" with vosATK gives 1.
// Version 3 compares the codes regardless of case.
TEST(ConverterRoutinesTest, ZeroRateKinds) {
  TCustomConverterParams params = Params("");
  TProbeConverter writer(nullptr, &params);
  TImportInvoice v2;
  v2.SetNOVersion(nv2);
  TImportInvoice v3;
  v3.SetNOVersion(nv3);
  const struct {
    TImportInvoice* Invoice;
    const char* Exemption;
    bool Reverse, MarginVAT;
    TVatOutOfScope OutOfScope;
    int Kind;
  } cases[] = {
      {&v2, "", true, false, vosNONE, 0},
      {&v2, "Alanyi adómentes", false, false, vosATK, 1},
      {&v2, "", false, true, vosNONE, 2},
      {&v2, "alanyi adómentes", false, false, vosNONE, 3},
      {&v2, "tárgyi adómentes", false, false, vosNONE, 4},
      {&v2, "Áfa tv. 86. §", false, false, vosNONE, 5},
      // Data version 3 holds the case code: AAM and TAM are the subjective and objective exemptions.
      {&v3, "AAM", false, false, vosNONE, 3},
      {&v3, "tam", false, false, vosNONE, 4},
      {&v3, "KBAET", false, false, vosNONE, 5},
  };
  for (const auto& c : cases) {
    TImportInvoiceLine line(c.Invoice);
    line.SetVatExemption(c.Exemption);
    line.SetVatDomesticReverseCharge(c.Reverse);
    line.SetMarginsSchemeVAT(c.MarginVAT);
    line.SetVatOutofScope_Case(c.OutOfScope);
    EXPECT_EQ(writer.GetVatExemptionKind(line), c.Kind) << c.Exemption;
  }
}

// Each payment method maps to one fixed text.
TEST(ConverterRoutinesTest, PaymentMethodTexts) {
  TCustomConverterParams params = Params("");
  TProbeConverter writer(nullptr, &params);
  const std::pair<TPaymentMethod, const char*> cases[] = {{pmTransfer, "Átutalás"},
                                                          {pmCash, "Készpénz"},
                                                          {pmCard, "Bankkártya"},
                                                          {pmVoucher, "Utalvány"},
                                                          {pmOther, "Egyéb"}};
  for (const auto& [method, expected] : cases) {
    std::string text;
    writer.GetPaymentMethodText(method, text);
    EXPECT_EQ(text, expected);
  }
}

// Create trims and upper-cases every field, accented letters included, except ID, which is kept
// verbatim. The main id is the tax number. The secondary id joins the other ten fields with "|",
// keeping empty fields as empty slots.
TEST(PartnerRecordTest, FieldsAreTrimmedAndUpperCasedButTheIDIsKept) {
  const TPartnerRecord record = TPartnerRecord::Create(
      " id 1 ", "  kovács és társa bt. ", "12345678", " 1111 ", "győr", "ács", "utca", "1/a", "", "", "", "");
  EXPECT_EQ(record.ID, " id 1 ");
  EXPECT_EQ(record.Nev, "KOVÁCS ÉS TÁRSA BT.");
  EXPECT_EQ(record.GetIDMain(), "12345678");
  EXPECT_EQ(record.GetIDSecondary(), "KOVÁCS ÉS TÁRSA BT.|1111|GYŐR|ÁCS|UTCA|1/A||||");
}

}  // namespace
