/*
 * Tests the TEN-SOFT writer, which produces fixed-width posting records in feladas.txt and partner
 * records in ugyfel.txt. It also tests the writer's helpers: lookup3 hashing for new partner
 * codes, the choice of VAT code, code page 852 text, and the readers for TEN-SOFT's dBase tables.
 * Records are cut into numbered fields by the PostingLayout and PartnerLayout width tables after a
 * two-character firm code, so each check names a field number. Before each test, the fixture sets
 * the partner accounts, firm code, version and one known partner, and Run flattens the writer's
 * warnings into "code | message".
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "converter.lookup3.h"
#include "converter.tensoft.h"
#include "converter.tensoft.tables.h"
#include "iconv_decode.h"
#include "invoice_fixture.h"
#include "platform.text.codepage.h"
#include "tensoft_tables_fixture.h"
#include "test_exceptions.h"
#include "test_files.h"

using namespace tly_test;
namespace fs = std::filesystem;

namespace {

// A path within the memory file set; the writer puts feladas.txt and ugyfel.txt under it.
const std::string Folder = "/tenfolder";

// Two partners known by name alone whose keys give one lookup3 code (found by a search).
const char* const CollidingNameA = "P2632";
const char* const CollidingNameB = "P31432";

std::string DecodeCp852(const std::string& ABytes) {
  // The writer encodes text itself; decoding through iconv reads it back with separate code.
  return DecodeWithIconv(ABytes, "CP852");
}

// The lines of a file without their CR LF; the file must end with CR LF and one Ctrl-Z.
std::vector<std::string> Records(const std::string& ABytes) {
  // After the loop, start points just past the last CR LF, so start == size − 1 proves that
  // exactly one Ctrl-Z follows. For "A\r\nB\r\n\x1A", the lines are {"A","B"} and start is 6 of 7.
  EXPECT_TRUE(ABytes.ends_with("\r\n\x1A")) << "no CR LF and Ctrl-Z at the end";
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = ABytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(ABytes.substr(start, end - start));
  EXPECT_EQ(start, ABytes.size() - 1);
  return lines;
}

// Field widths of the records after the unpadded firm code, numbered as Ten-Soft lists them.
using TLayout = std::vector<std::pair<int, size_t>>;

// Field 50 is 980 wide: ten group entries of 99 (75 blanks, a 14-wide amount and a 10-wide
// account), with the tenth lacking its account: 9 × 99 + 89 = 980. All widths sum to 2120.
const TLayout PostingLayout = {
    {2, 1},   {3, 5},   {4, 16},  {5, 16},   {6, 8},   {7, 8},    {8, 8},   {9, 13},  {10, 13},
    {11, 13}, {12, 13}, {13, 13}, {14, 13},  {15, 13}, {16, 13},  {17, 10}, {18, 1},  {19, 13},
    {20, 13}, {21, 13}, {22, 13}, {23, 1},   {24, 3},  {25, 11},  {26, 13}, {27, 13}, {28, 13},
    {29, 1},  {30, 8},  {31, 11}, {32, 13},  {33, 13}, {34, 13},  {35, 13}, {36, 13}, {37, 13},
    {38, 13}, {39, 13}, {40, 13}, {41, 8},   {42, 13}, {43, 13},  {44, 13}, {45, 13}, {46, 13},
    {47, 13}, {48, 13}, {49, 1},  {50, 980}, {51, 13}, {52, 1},   {53, 16}, {54, 42}, {55, 1},
    {56, 1},  {57, 6},  {58, 1},  {59, 20},  {60, 39}, {61, 400}, {62, 40}, {63, 40}};

// Partner record fields: 1 firm code, then the rest in order.
const TLayout PartnerLayout = {{2, 1},   {3, 5},   {4, 45},  {5, 10},  {6, 38},  {7, 38},  {8, 11},  {9, 30},
                               {10, 26}, {11, 10}, {12, 20}, {13, 1},  {14, 18}, {15, 10}, {16, 7},  {17, 1},
                               {18, 28}, {19, 14}, {20, 2},  {21, 30}, {22, 30}, {23, 20}, {24, 8},  {25, 1},
                               {26, 9},  {27, 8},  {28, 10}, {29, 1},  {30, 1},  {31, 35}, {32, 40}, {33, 30},
                               {34, 15}, {35, 6},  {36, 6},  {37, 6},  {38, 6},  {39, 11}, {40, 11}, {41, 8},
                               {42, 1},  {43, 20}, {44, 5},  {45, 1},  {46, 1},  {47, 1}};

// Sums the widths of the fields numbered up to AUpTo; the default of 1000 takes every field.
size_t LayoutLength(const TLayout& ALayout, int AUpTo = 1000) {
  size_t length = 0;
  for (const auto& [field, width] : ALayout)
    if (field <= AUpTo) length += width;
  return length;
}

// A record split into its fields by the layout; the firm code is field 1.
std::map<int, std::string> Fields(const std::string& ARecord, const TLayout& ALayout, size_t AFirmLength) {
  std::map<int, std::string> fields{{1, ARecord.substr(0, AFirmLength)}};
  size_t at = AFirmLength;
  for (const auto& [field, width] : ALayout) {
    if (at >= ARecord.size()) break;
    fields[field] = ARecord.substr(at, width);
    at += width;
  }
  return fields;
}

std::string Right(const std::string& AText, size_t AWidth) {
  // The text must not be longer than the width; the helper right-aligns it with spaces, as the
  // number fields are written.
  return std::string(AWidth - AText.size(), ' ') + AText;
}
std::string Left(const std::string& AText, size_t AWidth) {
  return AText + std::string(AWidth - AText.size(), ' ');
}
std::string Blanks(size_t AWidth) {
  return std::string(AWidth, ' ');
}

class TenSoftConverterTest : public ::testing::Test {
protected:
  // Registering the reader invoice types once for the suite is enough; later tests reuse them.
  static void SetUpTestSuite() { RegisterReaderInvoiceTypes(); }
  void SetUp() override {
    InitializeFeladasConfig();
    // A domestic customer gets account 3111 and a foreign supplier 4544; partner records carry
    // these in field 11.
    WorkFeladasConfig->Partner()->Vevo()->Belfoldi()->SetHUF("3111");
    WorkFeladasConfig->Partner()->Szallito()->Kulfoldi()->SetDEV("4544");
    Params.SetFileNameOrPath(Folder);
    Params.SetFileNameOrPathMode(npmPath);
    Params.SetFirmCode("01");
    // Version 29.40 gives 635-wide partner records; tests that need field 47 set 29.50 themselves.
    Params.SetVersion("29.40");
    // Ten-Soft knows Alfa by its tax number.
    Params.PartnerDictionary().Add(
        "11111111", "ALFA KFT.|||||||||",
        TPartnerRecord::Create("123", "Alfa Kft.", "11111111", "", "", "", "", "", "", "", "", ""));
  }
  void TearDown() override { FinalizeFeladasConfig(); }

  TImportInvoice& NewInvoice(const std::string& ANumber, TInvoiceDirection ADirection) {
    auto* invoice = new TImportInvoice;
    invoice->SetNOVersion(nv3);
    invoice->SetInvoiceNumber(ANumber);
    invoice->SetDirection(ADirection);
    invoice->SetInvoiceIssueDate(Day(2024, 3, 5));
    invoice->SetInvoiceDeliveryDate(Day(2024, 3, 4));
    invoice->SetPaymentDate(Day(2024, 3, 20));
    invoice->SetPaymentMethod(pmTransfer);
    FillPartner(ADirection == idOutbound ? *invoice->Supplier() : *invoice->Customer(), "Minta Kft.",
                "12345678-2-41", "1000", "Budapest", "Minta", "tér", "1.");
    Invoices.Add(invoice);
    return *invoice;
  }

  // The domestic sale to a known partner: two 27 % lines on two accounts, a 5 % line and an exempt one.
  TImportInvoice& KnownSale() {
    TImportInvoice& invoice = NewInvoice("2024/000123", idOutbound);
    FillPartner(*invoice.Customer(), "Alfa Kft.", "11111111-2-41", "1111", "Budapest", "Fő", "utca", "1.");
    AddLine(invoice, "Licenc", 27, "10000", "2700", "10000", "2700")
        .SetLineNetAccountNumber(Variant(std::string("911")));
    AddLine(invoice, "Támogatás", 27, "5000", "1350", "5000", "1350")
        .SetLineNetAccountNumber(Variant(std::string("912")));
    AddLine(invoice, "Könyv", 5, "2000", "100", "2000", "100")
        .SetLineNetAccountNumber(Variant(std::string("913")));
    TImportInvoiceLine& exempt = AddLine(invoice, "Oktatás", 0, "500", "0", "500", "0");
    exempt.SetVatExemption("Tárgyi adómentes");
    exempt.SetLineNetAccountNumber(Variant(std::string("914")));
    SumLines(invoice);
    return invoice;
  }

  // A euro purchase from a supplier that Ten-Soft does not know, with no Hungarian tax number.
  TImportInvoice& NewEuroPurchase(const std::string& ANumber, const std::string& AName) {
    TImportInvoice& invoice = NewInvoice(ANumber, idInBound);
    FillPartner(*invoice.Supplier(), AName, "", "10115", "Berlin", "Hauptstraße", "", "5");
    invoice.Supplier()->SetEUTaxNumber("DE123456789");
    invoice.Supplier()->SetCountryCode("DE");
    invoice.SetCurrencyCode("EUR");
    invoice.SetExchangeRate(Amount("390.5"));
    invoice.SetPaymentMethod(pmCash);
    invoice.SetCashAccounting(true);
    invoice.SetInvoiceDeliveryPeriodStart(Day(2024, 2, 1));
    invoice.SetInvoiceDeliveryPeriodEnd(Day(2024, 2, 29));
    AddLine(invoice, "Tanácsadás", 27, "101.125", "27.3038", "39489.31", "10662.13")
        .SetLineNetAccountNumber(Variant(std::string("5291")));
    SumLines(invoice);
    return invoice;
  }

  // Every warning the TEN-SOFT writer reports must be a log record; only its error code and
  // message are kept.
  void Run() {
    TTenSoftConverter writer(nullptr, &Params);
    writer.SetOutputFiles(&Files);
    writer.Write(&Invoices, [](const std::string&) {});
    Warnings.clear();
    for (const TValidationRecord& record : writer.Warnings()) {
      EXPECT_EQ(record.ValidationType, vaLog);
      Warnings.push_back(platform::rtti::VarToStr(record.ErrorCode) + " | " + record.Message);
    }
  }

  // Records checks the CR LF and Ctrl-Z ending before splitting the file, so every read of the
  // output checks it.
  std::vector<std::string> Postings() { return Records(Files.Bytes(Folder + "/feladas.txt")); }
  std::vector<std::string> Partners() { return Records(Files.Bytes(Folder + "/ugyfel.txt")); }

  TTensoftConverterParams Params{"Minta Kft.", "12345678-2-41", false,
                                 idOutbound,   Day(2024, 3, 1), Day(2024, 3, 31)};
  TImportInvoiceList Invoices;
  TMemoryOutputFiles Files;
  std::vector<std::string> Warnings;
};

TEST(TenSoftHashTest, Lookup3PublishedVectors) {
  // Fixed input and output pairs for two seeds and two inputs pin HashLittle to the lookup3
  // results that TEN-SOFT's partner codes rely on.
  EXPECT_EQ(HashLittle("", 0), 0xdeadbeefU);
  EXPECT_EQ(HashLittle("", 0xdeadbeef), 0xbd5b7ddeU);
  EXPECT_EQ(HashLittle("Four score and seven years ago", 0), 0x17770551U);
  EXPECT_EQ(HashLittle("Four score and seven years ago", 1), 0xcd628161U);
}

TEST(TenSoftHashTest, NewPartnerCodeHashesTheUtf16Keys) {
  TImportInvoicePartner partner;
  partner.SetName(" Beta gmbh ");
  partner.SetCity("Berlin");
  const TPartnerKey key = GetPartnerKey(partner);
  EXPECT_EQ(key.AdoszamKey, "");
  // The name is trimmed and upper-cased and the city upper-cased; the key has ten "|"-separated
  // parts, with the unset parts empty.
  EXPECT_EQ(key.NevCimKey, "BETA GMBH||BERLIN|||||||");
  // hashlittle of the UTF-16LE bytes of "|BETA GMBH||BERLIN|||||||" (reference lookup3.c).
  std::string bytes;
  // Each character becomes its byte followed by a zero byte, which is its UTF-16LE form only for
  // ASCII input, as here.
  for (const char c : std::string("|BETA GMBH||BERLIN|||||||")) bytes += std::string{c, '\0'};
  char expected[9];
  // Formats the hash as eight upper-case hex digits, the form GetNewPartnerCode must return.
  std::snprintf(expected, sizeof expected, "%08X", HashLittle(bytes, 0));
  EXPECT_EQ(GetNewPartnerCode(key), expected);
  EXPECT_EQ(GetNewPartnerCode(key).size(), 8U);
}

TEST(TenSoftConverterCodePageTest, HungarianLettersInCp852) {
  // Encoding and iconv decoding must agree on these six accented letters, each a single byte.
  EXPECT_EQ(platform::text::EncodeCodePage("áéőűŐŰ", platform::text::CodePage::Cp852),
            "\xA0\x82\x8B\xFB\x8A\xEB");
  EXPECT_EQ(DecodeCp852("\xA0\x82\x8B\xFB\x8A\xEB"), "áéőűŐŰ");
}

TEST(TenSoftVatCodeTest, FirstMatchWins) {
  const struct {
    int Percentage;
    bool ReverseCharge;
    const char* Exemption;
    TVatOutOfScope OutOfScope;
    int Code;
  } cases[] = {
      {0, false, "AAM", vosNONE, 1}, {27, true, "Tárgyi", vosNONE, 1}, {0, false, "", vosATK, 7},
      {5, true, "", vosNONE, 3},     {18, true, "", vosNONE, 5},       {25, true, "", vosNONE, 10},
      {27, true, "", vosNONE, 11},   {0, true, "", vosNONE, 11},       {5, false, "", vosNONE, 2},
      {18, false, "", vosNONE, 4},   {25, false, "", vosNONE, 6},      {27, false, "", vosNONE, 9},
      {0, false, "", vosNONE, 0},    {12, false, "", vosNONE, 0},
  };
  for (const auto& c : cases) {
    TImportInvoice invoice;
    // A line needs its parent invoice, so each case builds both.
    TImportInvoiceLine line(&invoice);
    line.SetVatPercentage(c.Percentage);
    line.SetVatDomesticReverseCharge(c.ReverseCharge);
    line.SetVatExemption(c.Exemption);
    line.SetVatOutofScope_Case(c.OutOfScope);
    EXPECT_EQ(GetTenSoftVatCode(line), c.Code)
        << c.Percentage << " " << c.ReverseCharge << " " << c.Exemption;
  }
}

TEST_F(TenSoftConverterTest, PostingRecordFieldsOfAKnownPartner) {
  KnownSale();
  Run();
  // A known partner needs no new partner record, so ugyfel.txt is not written at all.
  EXPECT_FALSE(Files.Contains(Folder + "/ugyfel.txt"));
  EXPECT_TRUE(Files.Committed());
  EXPECT_EQ(Warnings, std::vector<std::string>{});
  const std::vector<std::string> records = Postings();
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(LayoutLength(PostingLayout), 2120U);
  ASSERT_EQ(records[0].size(), 2U + 2120U);
  std::map<int, std::string> f = Fields(records[0], PostingLayout, 2);
  EXPECT_EQ(f[1], "01");
  EXPECT_EQ(f[2], "V");
  EXPECT_EQ(f[3], "  123");
  EXPECT_EQ(f[4], Right("2024/000123", 16));
  EXPECT_EQ(f[5], Right("2024/000123", 16));
  EXPECT_EQ(f[6], "20240304");
  EXPECT_EQ(f[7], "20240305");
  EXPECT_EQ(f[8], "20240320");
  // Gross 21650 in field 9; the exempt 500 (code 1) in field 10; the 5 % line (code 2) in fields
  // 11 and 12.
  EXPECT_EQ(f[9], Right("21650.00", 13));
  EXPECT_EQ(f[10], Right("500.00", 13));
  EXPECT_EQ(f[11], Right("2000.00", 13));
  EXPECT_EQ(f[12], Right("100.00", 13));
  // Codes 4, 5, 0, 6, 7, 10 and 11 hold nothing: blank, not 0.00.
  for (const int field : {13, 14, 15, 19, 20, 21, 22, 34, 42}) EXPECT_EQ(f[field], Blanks(13)) << field;
  // Field 17 holds the first line's account, 911.
  EXPECT_EQ(f[17], Left("911", 10));
  EXPECT_EQ(f[18], " ");
  EXPECT_EQ(f[24], "   ");
  EXPECT_EQ(f[25], Blanks(11));
  EXPECT_EQ(f[29], "N");
  EXPECT_EQ(f[30], "20240304");
  // Both 27 % lines under code 9.
  EXPECT_EQ(f[32], Right("15000.00", 13));
  EXPECT_EQ(f[33], Right("4050.00", 13));
  EXPECT_EQ(f[41], Blanks(8));
  EXPECT_EQ(f[49], " ");
  // The group lines in the order of the invoice lines, each followed by the next one's account.
  const std::string& groups = f[50];
  // Each group entry pairs a line's net with the next line's account; the last used entry has no
  // account after it. The remaining six of the ten entries stay blank, and the tenth has no
  // account slot (i < 9).
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"10000.00", "912"}, {"5000.00", "913"}, {"2000.00", "914"}, {"500.00", ""}};
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(groups.substr(i * 99, 75), Blanks(75)) << i;
    EXPECT_EQ(groups.substr(i * 99 + 75, 14), Right(i < expected.size() ? expected[i].first : "", 14)) << i;
    if (i < 9) {
      EXPECT_EQ(groups.substr(i * 99 + 89, 10), Left(i < expected.size() ? expected[i].second : "", 10)) << i;
    }
  }
  EXPECT_EQ(f[52], "N");
  EXPECT_EQ(f[53], Blanks(16));
  EXPECT_EQ(f[55] + f[56], "NN");
  EXPECT_EQ(f[58], "B");
  EXPECT_EQ(f[59], Blanks(20));
  EXPECT_EQ(f[61], Blanks(400));
  // The fixed captions are written in code page 852 and padded to 40 characters.
  EXPECT_EQ(DecodeCp852(f[62]), "Bruttó összeg" + Blanks(27));
  EXPECT_EQ(DecodeCp852(f[63]), "Afa összeg" + Blanks(30));
  EXPECT_EQ(f[62].substr(0, 13), "Brutt\xA2 \x94sszeg");
}

// Two invoices from Beta GmbH must give one partner record and one code, while the accented Gamma
// gets its own. Version 29.50 makes partner records 636 wide.
TEST_F(TenSoftConverterTest, NewForeignPartnerGetsOneRecordAndOneCode) {
  NewEuroPurchase("EU-1", "Beta GmbH");
  NewEuroPurchase("EU-2", "Beta GmbH");
  NewEuroPurchase("EU-3", "Gamma áéőűŐŰ GmbH");
  Params.SetVersion("29.50");
  Run();
  EXPECT_EQ(Warnings, std::vector<std::string>{});
  const std::vector<std::string> postings = Postings();
  ASSERT_EQ(postings.size(), 3U);
  std::map<int, std::string> f = Fields(postings[0], PostingLayout, 2);
  EXPECT_EQ(f[2], "S");
  EXPECT_EQ(f[3], Blanks(5));
  // Each amount rounded to cents before the sum; the code's sums only when written.
  EXPECT_EQ(f[9], Right("128.43", 13));
  EXPECT_EQ(f[32], Right("101.13", 13));
  EXPECT_EQ(f[33], Right("27.30", 13));
  EXPECT_EQ(f[18], " ");
  EXPECT_EQ(f[24], "EUR");
  // The exchange rate is right-aligned in 11 characters with six decimals.
  EXPECT_EQ(f[25], " 390.500000");
  EXPECT_EQ(f[29], "I");
  EXPECT_EQ(f[41], "20240229");
  EXPECT_EQ(f[55] + f[56], "IN");
  EXPECT_EQ(f[58], "P");
  // The code is derived from the name-and-address key; upper-casing leaves the ß in HAUPTSTRAßE as
  // it is.
  const std::string code = GetNewPartnerCode({"", "BETA GMBH|10115|BERLIN|HAUPTSTRAßE||5||||"});
  EXPECT_EQ(f[59], Right(code, 20));
  EXPECT_EQ(Fields(postings[1], PostingLayout, 2)[59], Right(code, 20));
  EXPECT_NE(Fields(postings[2], PostingLayout, 2)[59], Right(code, 20));

  const std::vector<std::string> partners = Partners();
  ASSERT_EQ(partners.size(), 2U);
  EXPECT_EQ(LayoutLength(PartnerLayout, 46), 635U);
  // Firm code plus the 636 characters of a 29.50 record.
  ASSERT_EQ(partners[0].size(), 2U + 636U);
  std::map<int, std::string> p = Fields(partners[0], PartnerLayout, 2);
  // Firm "01", the supplier kind "S" and a blank ID, since TEN-SOFT has not assigned one.
  EXPECT_EQ(p[1] + p[2] + p[3], "01S     ");
  EXPECT_EQ(p[4], Left("Beta GmbH", 45));
  EXPECT_EQ(p[5], Left("10115", 10));
  EXPECT_EQ(p[6], Left("Berlin", 38));
  EXPECT_EQ(p[8], Blanks(11));
  EXPECT_EQ(p[11], Left("4544", 10));
  EXPECT_EQ(p[13] + p[17] + p[29], "NBN");
  EXPECT_EQ(p[19], Left("DE123456789", 14));
  EXPECT_EQ(p[20], "DE");
  EXPECT_EQ(DecodeCp852(p[32]), "Hauptstraße" + Blanks(29));
  EXPECT_EQ(p[34], Left("5", 15));
  EXPECT_EQ(p[43], Right(code, 20));
  EXPECT_EQ(p[45] + p[46] + p[47], "NIN");
  // Widths count characters: the accented name keeps its 45 places in single bytes.
  EXPECT_EQ(Fields(partners[1], PartnerLayout, 2)[4].substr(0, 12), "Gamma \xA0\x82\x8B\xFB\x8A\xEB");
}

TEST_F(TenSoftConverterTest, PartnerRecordEndsWithTheVersionFlagFrom2950) {
  // Versions below 29.50, including 29.49.9 and 1.0, give 635-wide records; 29.50, 29.50.1 and 30
  // add the one-character field 47.
  const struct {
    const char* Version;
    size_t Length;
  } cases[] = {{"29.40", 635}, {"29.49.9", 635}, {"1.0", 635}, {"29.50", 636}, {"29.50.1", 636}, {"30", 636}};
  for (const auto& c : cases) {
    // The list and Files are reset for each version, so each case writes exactly one partner
    // record.
    Invoices.Clear();
    Files = TMemoryOutputFiles();
    Params.SetVersion(c.Version);
    NewEuroPurchase("EU-1", "Beta GmbH");
    Run();
    const std::vector<std::string> partners = Partners();
    ASSERT_EQ(partners.size(), 1U);
    EXPECT_EQ(partners[0].size(), 2U + c.Length) << c.Version;
    // Small business, cash accounting, then the version's flag.
    EXPECT_TRUE(partners[0].ends_with(c.Length == 636 ? "NIN" : " NI")) << c.Version;
  }
}

// Kiss and Nagy share an address and have no tax number, so only their names set their codes
// apart. Each gets a partner record with the domestic customer account 3111.
TEST_F(TenSoftConverterTest, PartnersWithoutTaxNumberAreToldApartByNameAndAddress) {
  TImportInvoice& a = NewInvoice("K-1", idOutbound);
  FillPartner(*a.Customer(), "Kiss Anna", "", "1111", "Budapest", "Fő", "utca", "1.");
  TImportInvoice& b = NewInvoice("K-2", idOutbound);
  FillPartner(*b.Customer(), "Nagy Béla", "", "1111", "Budapest", "Fő", "utca", "1.");
  // Found in Ten-Soft by name and address, written with its code.
  TImportInvoice& c = NewInvoice("K-3", idOutbound);
  // After trimming and upper-casing, the name matches the dictionary's name key "ALFA
  // KFT.|||||||||", so the posting gets ID 123 and no new code.
  FillPartner(*c.Customer(), " alfa kft. ", "", "", "", "", "", "");
  for (TImportInvoice* invoice : {&a, &b, &c}) {
    AddLine(*invoice, "Áru", 27, "100", "27", "100", "27");
    SumLines(*invoice);
  }
  Run();
  const std::vector<std::string> postings = Postings();
  ASSERT_EQ(postings.size(), 3U);
  const std::string codeA = Fields(postings[0], PostingLayout, 2)[59];
  const std::string codeB = Fields(postings[1], PostingLayout, 2)[59];
  EXPECT_NE(codeA, codeB);
  EXPECT_EQ(codeA, Right(GetNewPartnerCode(GetPartnerKey(*a.Customer())), 20));
  EXPECT_EQ(Fields(postings[2], PostingLayout, 2)[3], "  123");
  EXPECT_EQ(Fields(postings[2], PostingLayout, 2)[59], Blanks(20));
  const std::vector<std::string> partners = Partners();
  ASSERT_EQ(partners.size(), 2U);
  EXPECT_EQ(Fields(partners[0], PartnerLayout, 2)[11], Left("3111", 10));
}

// In field 18, an out-of-scope purchase gives "I", a sale with a reverse-charge line gives "O",
// and a reverse-charge purchase gives a blank.
TEST_F(TenSoftConverterTest, TradeFlag) {
  TImportInvoice& outside = NewInvoice("T-1", idInBound);
  AddLine(outside, "Import", 0, "100", "0", "100", "0").SetVatOutOfScope("HO");
  TImportInvoice& reverseSale = NewInvoice("T-2", idOutbound);
  AddLine(reverseSale, "Áru", 27, "100", "27", "100", "27");
  AddLine(reverseSale, "Építés", 27, "100", "0", "100", "0").SetVatDomesticReverseCharge(true);
  TImportInvoice& reversePurchase = NewInvoice("T-3", idInBound);
  AddLine(reversePurchase, "Építés", 27, "100", "0", "100", "0").SetVatDomesticReverseCharge(true);
  for (TImportInvoice* invoice : {&outside, &reverseSale, &reversePurchase}) SumLines(*invoice);
  Run();
  const std::vector<std::string> postings = Postings();
  ASSERT_EQ(postings.size(), 3U);
  EXPECT_EQ(Fields(postings[0], PostingLayout, 2)[18], "I");
  EXPECT_EQ(Fields(postings[1], PostingLayout, 2)[18], "O");
  EXPECT_EQ(Fields(postings[2], PostingLayout, 2)[18], " ");
  // The out-of-scope line under code 7, the reverse-charge 27 % lines under code 11.
  EXPECT_EQ(Fields(postings[0], PostingLayout, 2)[22], Right("100.00", 13));
  EXPECT_EQ(Fields(postings[1], PostingLayout, 2)[42], Right("100.00", 13));
}

// A modification has a blank field 49 and "I" in field 52, and carries the original number in
// field 53. A cancellation has "S" and "N" and leaves field 53 blank.
TEST_F(TenSoftConverterTest, ModificationAndCancellation) {
  TImportInvoice& modification = NewInvoice("M-1", idOutbound);
  modification.SetInvoiceOperation(ioModify);
  modification.SetOriginalInvoiceNumber("2024/000100");
  AddLine(modification, "Áru", 27, "100", "27", "100", "27");
  TImportInvoice& storno = NewInvoice("S-1", idOutbound);
  storno.SetInvoiceOperation(ioStorno);
  storno.SetOriginalInvoiceNumber("2024/000101");
  AddLine(storno, "Áru", 27, "-1234.565", "-333.3326", "-1234.565", "-333.3326");
  AddLine(storno, "Kerekítés", 0, "-0.004", "0", "-0.004", "0");
  for (TImportInvoice* invoice : {&modification, &storno}) SumLines(*invoice);
  Run();
  const std::vector<std::string> postings = Postings();
  ASSERT_EQ(postings.size(), 2U);
  std::map<int, std::string> m = Fields(postings[0], PostingLayout, 2);
  EXPECT_EQ(m[49] + m[52], " I");
  EXPECT_EQ(m[53], Right("2024/000100", 16));
  std::map<int, std::string> s = Fields(postings[1], PostingLayout, 2);
  EXPECT_EQ(s[49] + s[52], "SN");
  EXPECT_EQ(s[53], Blanks(16));
  // Rounded half away from zero: −1234.565 gives −1234.57, −333.3326 gives −333.33 and −0.004
  // gives 0.00. The gross is −1234.57 − 333.33 = −1567.90.
  EXPECT_EQ(s[9], Right("-1567.90", 13));
  EXPECT_EQ(s[32], Right("-1234.57", 13));
  EXPECT_EQ(s[33], Right("-333.33", 13));
  // Not zero, so written, but without a sign once rounded.
  EXPECT_EQ(s[19], Right("0.00", 13));
}

TEST_F(TenSoftConverterTest, ATooWideAmountDropsOnlyThatInvoice) {
  TImportInvoice& big = NewEuroPurchase("BIG-1", "Óriás Zrt.");
  (*big.Lines())[0]->SetLineNetAmount(Amount("12345678901.5"));
  KnownSale();
  Run();
  ASSERT_EQ(Warnings.size(), 1U);
  EXPECT_EQ(Warnings[0],
            "Túl nagy összeg | A(z) BIG-1 számú számla egyik összege (12345678928.80) nem fér el a TEN-SOFT "
            "feladás mezőjében, ezért a számla nem került az import fájlba!");
  const std::vector<std::string> postings = Postings();
  ASSERT_EQ(postings.size(), 1U);
  EXPECT_EQ(Fields(postings[0], PostingLayout, 2)[4], Right("2024/000123", 16));
  // No partner record for a partner whose only invoice was dropped.
  EXPECT_FALSE(Files.Contains(Folder + "/ugyfel.txt"));
}

TEST_F(TenSoftConverterTest, AmountsWithoutAFieldAreReported) {
  TImportInvoice& invoice = KnownSale();
  // A 5 % reverse-charge line gets code 3, which has no field in the posting record. The writer
  // warns, and the posting is still written.
  TImportInvoiceLine& reverse = AddLine(invoice, "Építés", 5, "1000", "50", "1000", "50");
  reverse.SetVatDomesticReverseCharge(true);
  SumLines(invoice);
  Run();
  EXPECT_EQ(Warnings,
            (std::vector<std::string>{
                "Kézi könyvelés | A(z) 2024/000123 számú számla 3. TEN-SOFT ÁFA-kódú összegeinek (nettó "
                "1000.00, ÁFA 50.00) nincs helye a feladás rekordjában, ezeket kézzel kell könyvelni!"}));
  ASSERT_EQ(Postings().size(), 1U);
}

TEST_F(TenSoftConverterTest, InvoicesWithoutDataAreSkippedAndEmptyRunsStillEndTheFile) {
  // The only invoice is skipped, yet feladas.txt is still written, holding just the closing
  // Ctrl-Z.
  KnownSale().SetNoData(true);
  Run();
  EXPECT_EQ(Files.Bytes(Folder + "/feladas.txt"), "\x1A");
  EXPECT_FALSE(Files.Contains(Folder + "/ugyfel.txt"));
}

TEST_F(TenSoftConverterTest, TwoPartnersWithOneCodeGiveAWarning) {
  // Two names whose keys hash alike (found by searching the hash).
  for (const char* name : {CollidingNameA, CollidingNameB}) {
    TImportInvoice& invoice = NewInvoice(name, idOutbound);
    FillPartner(*invoice.Customer(), name, "", "", "", "", "", "");
    AddLine(invoice, "Áru", 27, "100", "27", "100", "27");
    SumLines(invoice);
  }
  Run();
  ASSERT_EQ(Warnings.size(), 1U);
  EXPECT_TRUE(Warnings[0].starts_with("Azonos ügyfélkód | A(z) ")) << Warnings[0];
  // Both partners still get records despite sharing a code; only the warning marks the clash.
  EXPECT_EQ(Partners().size(), 2U);
}

TEST(TenSoftTablesTest, FirmsPartnersAndVersionFromDBaseFiles) {
  TTempFolder folder("tly_tensoft");
  const std::string root = folder.Path().string();
  // The year ID is the last two digits, zero-padded: 2009 gives "09".
  EXPECT_EQ(TenSoftYearID(Day(2024, 3, 31)), "24");
  EXPECT_EQ(TenSoftYearID(Day(2009, 1, 1)), "09");
  MakeTable(folder.File("TS24V.DBF"), {{"VKOD", 4}, {"VADOSZAM", 11}, {"VNEV", 40}},
            {{"01", "12345678241", "Minta Kft."}, {"02", "87654321242", "Árvíztűrő Bt."}});
  // The file is named in mixed case to show that lookups ignore case. Row 7 (108) is marked
  // deleted, so its partner must not be read.
  MakeTable(folder.File("Ts24u.Dbf"), PartnerFields,
            {PartnerRow("101", "Alfa Kft.", "11111111-2-41", "V", "01"),
             PartnerRow("102", "Alfa Másik Kft.", "11111111-2-42", "V", "01"),
             PartnerRow("103", "Béta Bt.", "", "V", "01"), PartnerRow("104", "béta bt.", "", "V", "01"),
             PartnerRow("105", "Gamma Kft.", "", "V", "01"),
             PartnerRow("106", "Szállító Kft.", "22222222", "S", "01"),
             PartnerRow("107", "Más cégé", "33333333", "V", "02"),
             PartnerRow("108", "Törölt", "44444444", "V", "01")},
            {7});
  MakeTable(folder.File("VERZIO.DBF"), {{"VERZIO", 10}}, {{"29.50"}});

  // FindTenSoftTable returns the file's actual path; it returns an empty string when no such table
  // exists or the folder is missing.
  EXPECT_EQ(FindTenSoftTable(root, "ts24v.dbf"), folder.File("TS24V.DBF"));
  EXPECT_EQ(FindTenSoftTable(root, "ts23v.dbf"), "");
  EXPECT_EQ(FindTenSoftTable(folder.File("missing"), "ts24v.dbf"), "");

  const std::vector<TTenSoftFirm> firms = ReadTenSoftFirms(root + "/ts24v.dbf");
  ASSERT_EQ(firms.size(), 2U);
  EXPECT_EQ(firms[1].Code, "02");
  EXPECT_EQ(firms[1].Name, "Árvíztűrő Bt.");
  EXPECT_EQ(firms[0].TaxNumber, "12345678241");

  TTenSoftPartnerDictionary partners;
  // The "x" entry checks that reading replaces the dictionary's earlier contents.
  partners.Add("x", "y", {});
  std::vector<std::string> warnings;
  ReadTenSoftPartners(root + "/ts24u.dbf", "01", idOutbound, partners, warnings);
  // On a duplicate tax number, the first partner (101) is kept. Of the two Béta rows, which match
  // after upper-casing, only the first is kept.
  EXPECT_EQ(warnings, (std::vector<std::string>{"Duplikált adószám (11111111): ALFA KFT. - ALFA MÁSIK KFT.",
                                                "Duplikált név és cím adatok: BÉTA BT. - BÉTA BT."}));
  // The three kept are 101, 103 and 105. The dropped ones are 102 and 104 (duplicates), 106 (a
  // supplier, read only for inbound), 107 (another firm) and 108 (deleted).
  EXPECT_EQ(partners.Count(), 3);
  TPartnerRecord record;
  ASSERT_TRUE(partners.TryGetValue1("11111111", record));
  EXPECT_EQ(record.ID, "101");
  EXPECT_EQ(record.Utca, "FŐ");
  ASSERT_TRUE(partners.TryGetValue2("GAMMA KFT.|1111|BUDAPEST|FŐ|UTCA|1.||||", record));
  // Numbered by the partners without a tax number: the duplicate Béta was the second.
  EXPECT_EQ(record.Adoszam, "^3");
  EXPECT_FALSE(partners.ContainsKey1("44444444"));
  EXPECT_FALSE(partners.ContainsKey1("x"));

  ReadTenSoftPartners(root + "/ts24u.dbf", "01", idInBound, partners, warnings);
  // Reading inbound keeps only the supplier 106 and replaces the outbound entries.
  EXPECT_EQ(partners.Keys1(), std::vector<std::string>{"22222222"});

  EXPECT_EQ(ReadTenSoftVersion(root + "/verzio.dbf"), "29.50");
  MakeTable(folder.File("empty/verzio.dbf"), {{"VERZIO", 10}}, {});
  // An empty version table reads as "1.0".
  EXPECT_EQ(ReadTenSoftVersion(folder.File("empty/verzio.dbf")), "1.0");

  // A missing table and a table without the expected field both raise ETenSoftTableError; the
  // second names the field and the path.
  EXPECT_NE(MessageOf<ETenSoftTableError>([&] { ReadTenSoftVersion(root + "/ts23u.dbf"); }), "");
  EXPECT_EQ(MessageOf<ETenSoftTableError>([&] { ReadTenSoftFirms(root + "/verzio.dbf"); }),
            "Field \"VKOD\" not found in table \"" + root + "/verzio.dbf\"");
}

TEST(TenSoftTablesTest, ParametersNeedAFirmAndATenSoftFolder) {
  TTempFolder folder("tly_tensoft");
  TTensoftConverterParams params("Minta Kft.", "12345678-2-41", false, idOutbound, Day(2024, 3, 1),
                                 Day(2024, 3, 31));
  params.SetFileNameOrPathMode(npmPath);
  params.SetFileNameOrPath(folder.Path().string());
  std::string messages;
  // With no firm chosen and no VERZIO.DBF in the folder, both messages are returned, joined by CR
  // LF.
  EXPECT_FALSE(params.IsParametersValid(messages));
  EXPECT_EQ(messages,
            "Nem választotta ki, hogy melyik cégbe szeretné importálni az adatokat!\r\n"
            "A könyvtár nem a TEN-SOFT könyvelő program könyvtára!");
  MakeTable(folder.File("VERZIO.DBF"), {{"VERZIO", 10}}, {{"29.50"}});
  params.SetFirmCode("01");
  // A valid check leaves messages empty rather than keeping the earlier text.
  EXPECT_TRUE(params.IsParametersValid(messages));
  EXPECT_EQ(messages, "");
  params.SetFileNameOrPath("");
  // An empty path gives its own message, and the folder check then fails too.
  EXPECT_FALSE(params.IsParametersValid(messages));
  EXPECT_EQ(messages,
            "A könyvtár nevét meg kell adni!\r\nA könyvtár nem a TEN-SOFT könyvelő program könyvtára!");
}

TEST(TenSoftRegistryTest, RegistersAsFolderConverter) {
  RegisterTenSoftConverter();
  TWriterInfoRecord info;
  ASSERT_TRUE(TCustomConverter::GetWriterInfo("TENTXT", info));
  EXPECT_EQ(info.Caption, "TenSoft kettős könyvvitel (TXT)");
  EXPECT_TRUE(info.OnlyDirSelect);
  EXPECT_EQ(info.FileNameOrExtension, "");
  EXPECT_EQ(info.ConverterSettingFrameClass, "Tframe_TENSOFTCONVERTERSETTINGS");
  std::unique_ptr<TCustomConverterParams> params =
      info.ConverterParametersClass("F", "1", false, idOutbound, Day(2024, 1, 1), Day(2024, 1, 31));
  ASSERT_NE(dynamic_cast<TTensoftConverterParams*>(params.get()), nullptr);
  EXPECT_NE(
      dynamic_cast<TTenSoftConverter*>(TCustomConverter::CreateWrite("TENTXT", params.get(), nullptr).get()),
      nullptr);
}

}  // namespace
