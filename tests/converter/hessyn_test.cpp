/*
 * Builds invoices in code, runs the Hessyn XML writer over them and checks the result against
 * expected XML. THessynRun holds the temporary folder, the invoice list, the parameters and the
 * warnings of one run. Write fixes the clock, writes the file and turns it into a dump through a
 * Python parser, with the timestamp checked and then masked. DumpOf passes expected XML through
 * the same parser, so both sides of a comparison are in one normalized form. Other cases check the
 * partner identifier against an OpenSSL MD5, the VAT type table, collapsed group lines, runs with
 * no vouchers and registration under HESSXML.
 */
#include "converter.hessyn.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <regex>

#include "invoice_fixture.h"
#include "platform.text.casing.h"
#include "platform.text.unicode.h"
#include "python_oracle.h"
#include "test_files.h"

using tly_test::AddLine;
using tly_test::Amount;
using tly_test::Day;

namespace {

// Clock that Write installs, so the transfer time is known in advance; Dump checks that the
// written FeladasIdopont is this instant, 2024-03-01T14:05:09, before masking it.
platform::types::TDateTime FixedNow() {
  return platform::types::EncodeDateTime(2024, 3, 1, 14, 5, 9, 0);
}

// The run of one writer over its invoices into a file of the temporary folder.
struct THessynRun {
  // One folder holds both the written feladas.xml and the expected.xml that DumpOf writes.
  tly_test::TTempFolder Dir{"tly_hessyn"};
  // Add fills this list with invoices allocated by new; it is handed to the writer as a pointer.
  TImportInvoiceList Invoices;
  TCollapsedConverterParams Params;
  // Empty until Write copies the writer's warnings into it, so read it only after Write.
  TValidationRecords Warnings;

  // Period is the whole of February 2024; the output path is set right away, so Write and the
  // direct writer calls in the tests all find the file name in Params.
  explicit THessynRun(TInvoiceDirection ADirection)
      : Params("Teszt Kft.", "11111111-2-42", false, ADirection, Day(2024, 2, 1), Day(2024, 2, 29)) {
    Params.SetFileNameOrPath(Dir.File("feladas.xml"));
  }

  // Each invoice takes the run's direction, so its journal and VAT type follow the direction given
  // to the constructor. The returned reference lets the caller fill the invoice after it is
  // already in the list.
  TImportInvoice& Add(const std::string& ANumber, const std::string& ACurrency) {
    auto* invoice = new TImportInvoice();
    invoice->SetDirection(Params.Direction());
    invoice->SetInvoiceNumber(ANumber);
    invoice->SetCurrencyCode(ACurrency);
    Invoices.Add(invoice);
    return *invoice;
  }

  // The written document as Python's parser reads it, the timestamp masked after checking its form.
  std::string Write() {
    // The fixed clock is installed only around the write and reset to nullptr afterwards, so code
    // outside Write sees the normal clock.
    platform::types::SetClock(FixedNow);
    THessynXMLConverter writer(nullptr, &Params);
    writer.Write(&Invoices, nullptr);
    platform::types::SetClock(nullptr);
    // Warnings are copied before the writer goes out of scope at the end of Write.
    Warnings = writer.Warnings();
    // Dumps the path stored in Params, not a fixed name, so a changed output path is still read
    // back.
    return Dump(Params.FileNameOrPath());
  }

  std::string Dump(const std::string& AFileName) const {
    // Both the written and the expected document go through this one parser, so formatting that
    // the parser drops cannot make them differ.
    std::string dump = tly_test::RunPythonOracle(TLY_XML_DUMP, AFileName);
    // Matches the dump's form of the transfer time: element name, an empty attribute list in
    // brackets, then a date and time to the second. Only the first match is checked and replaced.
    const std::regex stamp(R"(FeladasIdopont \[\] (\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d))");
    std::smatch match;
    if (std::regex_search(dump, match, stamp)) {
      // The time is checked before masking, so the mask cannot hide a wrong timestamp.
      EXPECT_EQ("2024-03-01T14:05:09", match[1].str());
      // Only the captured date and time becomes *, the same mask that ExpectedHeader uses. In
      // expected XML the element already holds *, the pattern needs digits and finds nothing, so
      // the dump stays as it is.
      dump.replace(static_cast<size_t>(match.position(1)), static_cast<size_t>(match.length(1)), "*");
    }
    return dump;
  }

  // Each call overwrites the same expected.xml, so a call must finish its Dump before the next
  // DumpOf.
  std::string DumpOf(const std::string& AExpectedXml) const {
    const std::string file = Dir.File("expected.xml");
    tly_test::WriteFileBytes(file, AExpectedXml);
    return Dump(file);
  }
};

// Both invoices of the first case call this with one name and tax number, so they map to one
// partner identifier and one Partner element.
void Supplier(TImportInvoice& AInvoice, const std::string& AName, const std::string& ATaxNumber) {
  tly_test::FillPartner(*AInvoice.GetPartner(false), AName, ATaxNumber, "1011", "Budapest", "Fő", "utca",
                        "2.");
}

// A nullptr becomes Variant::Null(), not an empty text, so a missing account is left unset rather
// than set to "".
void Accounts(TImportInvoiceLine& ALine, const char* ANet, const char* APayable, const char* AReclaimable,
              const char* AReverse) {
  const auto account = [](const char* AText) { return AText ? Variant(AText) : Variant::Null(); };
  ALine.SetLineNetAccountNumber(account(ANet));
  ALine.SetLineVatAccountNumberPayable(account(APayable));
  ALine.SetLineVatAccountNumberReclaimable(account(AReclaimable));
  ALine.SetLineVatAccountNumberReverse(account(AReverse));
}

// The transfer header of every expected document, the timestamp masked.
const std::string ExpectedHeader = R"(<?xml version="1.0" encoding="UTF-8"?>
<Root>
  <FeladasInfo>
    <FeladasIdopont>*</FeladasIdopont>
    <ForrasProgramName>TLY</ForrasProgramName>
    <CelProgramAzonosito>HessynKettos</CelProgramAzonosito>
    <Cegnev>Teszt Kft.</Cegnev>
    <Adoszam>11111111-2-42</Adoszam>
  </FeladasInfo>
)";

// MD5 by OpenSSL over the UTF-16LE bytes of the text, upper-case hexadecimal.
std::string OpenSslMD5(const std::string& AText) {
  // The digest is taken over UTF-16LE bytes, not UTF-8; the identifier case compares this hash
  // with PartnerID, whose address holds the accented Ő.
  const std::vector<uint8_t> bytes = platform::text::Utf8ToUtf16LEBytes(AText);
  // Sized for the longest digest OpenSSL supports; size receives the real length, 16 bytes for
  // MD5.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
  static const char* const hex = "0123456789ABCDEF";
  std::string text;
  // Each byte gives two upper-case digits, high nibble first: byte 0xA9 gives "A9", so 16 bytes
  // give 32 characters.
  for (unsigned int i = 0; i < size; ++i) (text += hex[digest[i] >> 4]) += hex[digest[i] & 15];
  return text;
}

}  // namespace

// A run of received invoices: two EUR invoices of one supplier on one day (one partner, one rate),
// a modifying credit note, an invoice without data, and a storno cash invoice of a partner without
// a tax number; compared element by element and attribute by attribute with the expected document.
TEST(HessynXMLConverter, ReceivedInvoicesGiveTheExpectedDocument) {
  // Received invoices: the expected journal is NaploTipus="Szallito".
  THessynRun run(idInBound);
  TImportInvoice& first = run.Add("SZ-1", "EUR");
  Supplier(first, "Alfa Kft.", "12345678-2-42");
  // Only the first invoice sets the EU tax number and country, yet the single Partner element with
  // identifier 12345678 carries both, because the two invoices share that identifier.
  first.GetPartner(false)->SetEUTaxNumber("HU12345678");
  first.GetPartner(false)->SetCountryCode("HU");
  // Gives the only Arfolyam entry: rate 390,50 with a decimal comma, dated by the issue date
  // 2024-02-10. The HUF invoices add no rate, and every HUF row shows Arfolyam 1,00.
  first.SetExchangeRate(Amount("390.5"));
  first.SetInvoiceIssueDate(Day(2024, 2, 10));
  first.SetInvoiceDeliveryDate(Day(2024, 2, 9));
  first.SetPaymentDate(Day(2024, 2, 20));
  // Transfer is written as FizetesiMod="0"; the cash and card invoices below give "1".
  first.SetPaymentMethod(pmTransfer);
  // Gives Penzforgalmis="1"; the other invoices leave it unset and get "0".
  first.SetCashAccounting(true);
  // 454 becomes the credit side of every row of SZ-1 except the second reverse-charge row, which
  // posts 466 against 4671.
  first.SetGrossAccountNumber(Variant("454"));
  Accounts(AddLine(first, "Anyag", 27, "100", "27", "39050", "10543.5"), "5110", nullptr, "466", nullptr);
  // Reverse-charge line with 0 VAT. The expected rows still post two FAD rows of 3,00 EUR and
  // 1054,00 HUF, 4671 against 467 and 466 against 4671. These equal 27 % of 10 and of 3905 (2.7
  // and 1054.35), rounded to whole units, and the line's VAT type is 599.
  TImportInvoiceLine& reverse = AddLine(first, "Szolgáltatás", 0, "10", "0", "3905", "0");
  reverse.SetVatDomesticReverseCharge(true);
  Accounts(reverse, "5290", "467", "466", "4671");

  // Modifying invoice pointing at SZ-1 through HelyesbitettBizonylatszam. It has no gross account,
  // so its debit sides are empty. Its negative amounts are posted as positive credits to 5110 and
  // 466, while its AfaTetel keeps the signs: -50 and -13,5.
  TImportInvoice& credit = run.Add("SZ-2", "EUR");
  Supplier(credit, "Alfa Kft.", "12345678-2-42");
  credit.SetExchangeRate(Amount("390.5"));
  credit.SetInvoiceOperation(ioModify);
  credit.SetOriginalInvoiceNumber("SZ-1");
  credit.SetInvoiceIssueDate(Day(2024, 2, 10));
  credit.SetInvoiceDeliveryDate(Day(2024, 2, 9));
  // A delivery period start gives FolyamatosTeljesites="1".
  credit.SetInvoiceDeliveryPeriodStart(Day(2024, 2, 1));
  // A transfer with no payment date: FizetesiHatarido stays empty and this invoice causes the
  // run's only warning.
  credit.SetPaymentMethod(pmTransfer);
  Accounts(AddLine(credit, "Anyag vissza", 27, "-50", "-13.5", "-19525", "-5271.75"), "5110", nullptr, "466",
           nullptr);

  // An invoice without data adds no Bizonylat, no partner and no warning.
  run.Add("SZ-9", "HUF").SetNoData(true);

  TImportInvoice& storno = run.Add("SZ-3", "HUF");
  // Empty tax number: the partner gets the MD5 identifier and Adoszam="".
  tly_test::FillPartner(*storno.GetPartner(false), "Kiss Anna", "", "1051", "Budapest", "Fő", "utca", "1.");
  storno.SetInvoiceOperation(ioStorno);
  storno.SetOriginalInvoiceNumber("SZ-0");
  storno.SetInvoiceIssueDate(Day(2024, 2, 15));
  storno.SetInvoiceDeliveryDate(Day(2024, 2, 15));
  // Cash with no payment date: FizetesiHatarido takes the issue date, 2024-02-15, and no warning
  // is raised.
  storno.SetPaymentMethod(pmCash);
  // Gives Kisadozos="1"; the 5 % line below is VAT type 545, as in the issued case.
  storno.SetSmallBusiness(true);
  storno.SetGrossAccountNumber(Variant("454"));
  // Ends with a Storno invoice that refers to SZ-0 through StornozottBizonylatszam.
  Accounts(AddLine(storno, "Könyv", 5, "1000", "50", "1000", "50"), "5120", nullptr, "466", nullptr);

  // Write runs before DumpOf, which uses a different file in the same folder.
  const std::string written = run.Write();
  EXPECT_EQ(run.DumpOf(ExpectedHeader + R"(  <Adatok>
    <Partnerek>
      <Partner PartnerEgyediXmlAzonosito="12345678" Jelleg="2" PartnerNev="Alfa Kft." HosszuNev="Alfa Kft."
               Adoszam="12345678-2-42" KozossegiAdoszam="HU12345678" SzekhelyOrszagKod="HU"
               SzekhelyIranyitoszam="1011" SzekhelyVaros="Budapest" SzekhelyCim=" Fő utca 2."/>
      <Partner PartnerEgyediXmlAzonosito="A990334CF6A0F8F223C9B6BA82DA72D4" Jelleg="2" PartnerNev="Kiss Anna"
               HosszuNev="Kiss Anna" Adoszam="" SzekhelyIranyitoszam="1051" SzekhelyVaros="Budapest"
               SzekhelyCim=" Fő utca 1."/>
    </Partnerek>
    <Arfolyamok>
      <Arfolyam DevizaJel="EUR" AtvaltasiMennyiseg="1" MnbArfolyam="390,50" ErtekelesiArfolyam="390,50"
                Datum="2024-02-10"/>
    </Arfolyamok>
    <Bizonylatok NaploTipus="Szallito">
      <Bizonylat EredetiBizonylatszam="SZ-1" BizonylatKelte="2024-02-10" TeljesitesDatuma="2024-02-09"
                 FizetesiHatarido="2024-02-20" AfaDatum="2024-02-09" FizetesiMod="0" AutomatikusAfaKontirozas="0"
                 Penzforgalmis="1" Kisadozos="0" FolyamatosTeljesites="0" Devizanem="EUR"
                 PartnerEgyediXmlAzonosito="12345678">
        <BizonylatTetelek>
          <BizonylatTetel Tartozik="5110" Kovetel="454" DevOsszeg="100,00" HufOsszeg="39050,00" Arfolyam="390,50"
                          Szoveg="Kiadás Anyag"/>
          <BizonylatTetel Tartozik="466" Kovetel="454" DevOsszeg="27,00" HufOsszeg="10543,50" Arfolyam="390,50"
                          Szoveg="ÁFA Anyag"/>
          <BizonylatTetel Tartozik="5290" Kovetel="454" DevOsszeg="10,00" HufOsszeg="3905,00" Arfolyam="390,50"
                          Szoveg="Kiadás Szolgáltatás"/>
          <BizonylatTetel Tartozik="4671" Kovetel="467" DevOsszeg="3,00" HufOsszeg="1054,00" Arfolyam="390,50"
                          Szoveg="FAD Szolgáltatás"/>
          <BizonylatTetel Tartozik="466" Kovetel="4671" DevOsszeg="3,00" HufOsszeg="1054,00" Arfolyam="390,50"
                          Szoveg="FAD Szolgáltatás"/>
        </BizonylatTetelek>
        <AfaTetelek>
          <AfaTetel AfaTipus="601" AfaKulcs="27" DevNetto="100" DevAfa="27" HufNetto="39050" HufAfa="10543,5"
                    ElolegTipus="0"/>
          <AfaTetel AfaTipus="599" AfaKulcs="0" DevNetto="10" DevAfa="0" HufNetto="3905" HufAfa="0"
                    ElolegTipus="0"/>
        </AfaTetelek>
      </Bizonylat>
      <Bizonylat EredetiBizonylatszam="SZ-2" BizonylatKelte="2024-02-10" TeljesitesDatuma="2024-02-09"
                 FizetesiHatarido="" AfaDatum="2024-02-09" FizetesiMod="0" AutomatikusAfaKontirozas="0"
                 Penzforgalmis="0" Kisadozos="0" FolyamatosTeljesites="1" Devizanem="EUR"
                 HelyesbitettBizonylatszam="SZ-1" PartnerEgyediXmlAzonosito="12345678">
        <BizonylatTetelek>
          <BizonylatTetel Tartozik="" Kovetel="5110" DevOsszeg="50,00" HufOsszeg="19525,00" Arfolyam="390,50"
                          Szoveg="Kiadás Anyag vissza"/>
          <BizonylatTetel Tartozik="" Kovetel="466" DevOsszeg="13,50" HufOsszeg="5271,75" Arfolyam="390,50"
                          Szoveg="ÁFA Anyag vissza"/>
        </BizonylatTetelek>
        <AfaTetelek>
          <AfaTetel AfaTipus="601" AfaKulcs="27" DevNetto="-50" DevAfa="-13,5" HufNetto="-19525" HufAfa="-5271,75"
                    ElolegTipus="0"/>
        </AfaTetelek>
      </Bizonylat>
      <Bizonylat EredetiBizonylatszam="SZ-3" BizonylatKelte="2024-02-15" TeljesitesDatuma="2024-02-15"
                 FizetesiHatarido="2024-02-15" AfaDatum="2024-02-15" FizetesiMod="1" AutomatikusAfaKontirozas="0"
                 Penzforgalmis="0" Kisadozos="1" FolyamatosTeljesites="0" Devizanem="HUF"
                 StornozottBizonylatszam="SZ-0" PartnerEgyediXmlAzonosito="A990334CF6A0F8F223C9B6BA82DA72D4">
        <BizonylatTetelek>
          <BizonylatTetel Tartozik="5120" Kovetel="454" DevOsszeg="1000,00" HufOsszeg="1000,00" Arfolyam="1,00"
                          Szoveg="Kiadás Könyv"/>
          <BizonylatTetel Tartozik="466" Kovetel="454" DevOsszeg="50,00" HufOsszeg="50,00" Arfolyam="1,00"
                          Szoveg="ÁFA Könyv"/>
        </BizonylatTetelek>
        <AfaTetelek>
          <AfaTetel AfaTipus="545" AfaKulcs="5" DevNetto="1000" DevAfa="50" HufNetto="1000" HufAfa="50"
                    ElolegTipus="0"/>
        </AfaTetelek>
      </Bizonylat>
    </Bizonylatok>
  </Adatok>
</Root>
)"),
            written);

  // Only the transfer invoice without a payment date warns; the cash one takes its issue date.
  ASSERT_EQ(1u, run.Warnings.size());
  // The warning is a log record with result code FIGYELEM and error code "Nincs adat", and its
  // message names SZ-2.
  EXPECT_EQ(vaLog, run.Warnings[0].ValidationType);
  EXPECT_EQ("FIGYELEM", run.Warnings[0].ResultCode.AsString());
  EXPECT_EQ("Nincs adat", run.Warnings[0].ErrorCode.AsString());
  EXPECT_EQ("A(z) SZ-2 számú számla fizetési határideje üres, kérem pótolja az adatot az importálás előtt!",
            run.Warnings[0].Message);
}

// An issued advance invoice: the percentage decides the VAT type first (5 % gives 545 with advance
// kind 1), its 27 % line is an advance invoice's 503, and a line without VAT posts only its revenue.
TEST(HessynXMLConverter, IssuedAdvanceInvoiceGivesTheExpectedDocument) {
  // Issued invoices: the journal becomes Vevo, the gross account 311 is the debit side of every
  // row and the line accounts are the credit sides.
  THessynRun run(idOutbound);
  TImportInvoice& invoice = run.Add("E-1", "HUF");
  tly_test::FillPartner(*invoice.GetPartner(false), "Béta Bt.", "87654321-1-13", "6720", "Szeged", "Kárász",
                        "utca", "5.");
  invoice.SetInvoiceIssueDate(Day(2024, 2, 5));
  invoice.SetInvoiceDeliveryDate(Day(2024, 2, 5));
  invoice.SetPaymentDate(Day(2024, 2, 13));
  // Card payment is written as FizetesiMod="1", as cash is.
  invoice.SetPaymentMethod(pmCard);
  invoice.SetGrossAccountNumber(Variant("311"));
  // Advance line at 5 %: the percentage alone gives 545, with ElolegTipus="1".
  TImportInvoiceLine& advance = AddLine(invoice, "Előleg", 5, "1000", "50", "1000", "50");
  advance.SetAdvanceIndicator(true);
  Accounts(advance, "911", "467", nullptr, nullptr);
  // A 27 % line on the same advance invoice gives 503, with ElolegTipus="0".
  Accounts(AddLine(invoice, "Áru", 27, "200", "54", "200", "54"), "911", "467", nullptr, nullptr);
  // 0 % line: only a revenue row, 300 to 912; its payable account 467 is not used, and its VAT
  // type is 599.
  Accounts(AddLine(invoice, "Export", 0, "300", "0", "300", "0"), "912", "467", nullptr, nullptr);

  EXPECT_EQ(run.DumpOf(ExpectedHeader + R"(  <Adatok>
    <Partnerek>
      <Partner PartnerEgyediXmlAzonosito="87654321" Jelleg="2" PartnerNev="Béta Bt." HosszuNev="Béta Bt."
               Adoszam="87654321-1-13" SzekhelyIranyitoszam="6720" SzekhelyVaros="Szeged" SzekhelyCim=" Kárász utca 5."/>
    </Partnerek>
    <Bizonylatok NaploTipus="Vevo">
      <Bizonylat EredetiBizonylatszam="E-1" BizonylatKelte="2024-02-05" TeljesitesDatuma="2024-02-05"
                 FizetesiHatarido="2024-02-13" AfaDatum="2024-02-05" FizetesiMod="1" AutomatikusAfaKontirozas="0"
                 Penzforgalmis="0" Kisadozos="0" FolyamatosTeljesites="0" Devizanem="HUF"
                 PartnerEgyediXmlAzonosito="87654321">
        <BizonylatTetelek>
          <BizonylatTetel Tartozik="311" Kovetel="911" DevOsszeg="1000,00" HufOsszeg="1000,00" Arfolyam="1,00"
                          Szoveg="Bevétel Előleg"/>
          <BizonylatTetel Tartozik="311" Kovetel="467" DevOsszeg="50,00" HufOsszeg="50,00" Arfolyam="1,00"
                          Szoveg="ÁFA Előleg"/>
          <BizonylatTetel Tartozik="311" Kovetel="911" DevOsszeg="200,00" HufOsszeg="200,00" Arfolyam="1,00"
                          Szoveg="Bevétel Áru"/>
          <BizonylatTetel Tartozik="311" Kovetel="467" DevOsszeg="54,00" HufOsszeg="54,00" Arfolyam="1,00"
                          Szoveg="ÁFA Áru"/>
          <BizonylatTetel Tartozik="311" Kovetel="912" DevOsszeg="300,00" HufOsszeg="300,00" Arfolyam="1,00"
                          Szoveg="Bevétel Export"/>
        </BizonylatTetelek>
        <AfaTetelek>
          <AfaTetel AfaTipus="545" AfaKulcs="5" DevNetto="1000" DevAfa="50" HufNetto="1000" HufAfa="50"
                    ElolegTipus="1"/>
          <AfaTetel AfaTipus="503" AfaKulcs="27" DevNetto="200" DevAfa="54" HufNetto="200" HufAfa="54"
                    ElolegTipus="0"/>
          <AfaTetel AfaTipus="599" AfaKulcs="0" DevNetto="300" DevAfa="0" HufNetto="300" HufAfa="0"
                    ElolegTipus="0"/>
        </AfaTetelek>
      </Bizonylat>
    </Bizonylatok>
  </Adatok>
</Root>
)"),
            run.Write());
  // Run.Write() inside the EXPECT_EQ above has already filled Warnings; this invoice has a payment
  // date, so none are expected.
  EXPECT_TRUE(run.Warnings.empty());
}

// The identifier of a partner without a tax number: MD5 (checked by OpenSSL) of the upper-cased name
// and address with city, the same whatever the letter case; with a tax number its first 8 characters.
TEST(HessynXMLConverter, PartnerIDWithoutTaxNumberIsTheMD5OfNameAndAddress) {
  THessynRun run(idInBound);
  // PartnerID is called directly, so no file is written.
  THessynXMLConverter writer(nullptr, &run.Params);
  TImportInvoicePartner lower, upper;
  tly_test::FillPartner(lower, "Kiss Anna", "", "1051", "Budapest", "Fő", "utca", "1.");
  tly_test::FillPartner(upper, "KISS ANNA", "", "1051", "BUDAPEST", "FŐ", "UTCA", "1.");

  const std::string id = writer.PartnerID(lower);
  EXPECT_EQ("A990334CF6A0F8F223C9B6BA82DA72D4", id);
  // The hash input is the upper-cased name followed directly by the postal code, then the city,
  // street, place type and number, each after one space.
  EXPECT_EQ(OpenSslMD5("KISS ANNA1051 BUDAPEST FŐ UTCA 1."), id);
  // Upper-case input gives the same identifier, so the case folding also covers the accented Ő.
  EXPECT_EQ(id, writer.PartnerID(upper));
  upper.SetCity("Szeged");
  // The city is part of the hashed text: changing only the city changes the identifier.
  EXPECT_NE(id, writer.PartnerID(upper));

  lower.SetTaxNumber("12345678-2-42");
  // With a tax number the identifier is its first 8 characters, and the name and address no longer
  // matter.
  EXPECT_EQ("12345678", writer.PartnerID(lower));
}

TEST(HessynXMLConverter, AfaTipusByPercentageThenDirection) {
  struct TCase {
    TInvoiceDirection Direction;
    int Percentage;
    bool ReverseCharge, AdvanceInvoice;
    int16_t Expected;
  };
  // Each row gives direction, percentage, reverse charge, advance and the expected code. The 0 %
  // and 5 % rows here and in the documents above give the same code in both directions, while 27 %
  // splits by direction, reverse charge and advance.
  const TCase cases[] = {
      {idInBound, 0, true, false, 599},   {idOutbound, 5, false, true, 545},
      {idInBound, 7, false, false, 636},  {idOutbound, 12, false, false, 637},
      {idInBound, 18, true, false, 547},  {idInBound, 27, true, false, 619},
      {idInBound, 27, false, false, 601}, {idOutbound, 27, true, true, 503},
      {idOutbound, 27, true, false, 508}, {idOutbound, 27, false, false, 501},
  };
  for (const TCase& c : cases) {
    TImportInvoice invoice;
    invoice.SetDirection(c.Direction);
    // The amounts do not affect AfaTipus; only the invoice's direction and the line's percentage
    // and flags vary.
    TImportInvoiceLine& line = AddLine(invoice, "x", c.Percentage, "100", "1", "100", "1");
    line.SetVatDomesticReverseCharge(c.ReverseCharge);
    line.SetAdvanceIndicator(c.AdvanceInvoice);
    // On failure the message shows the percentage and the direction value.
    EXPECT_EQ(c.Expected, THessynXMLConverter::AfaTipus(invoice, line)) << c.Percentage << " " << c.Direction;
  }
}

// Collapsed parameters post the group lines: two lines of one group give one pair of rows.
TEST(HessynXMLConverter, CollapsedItemsPostTheGroupLines) {
  THessynRun run(idInBound);
  // With collapsed items the writer posts the invoice's group lines instead of its own lines.
  run.Params.SetCollapsedItems(true);
  TImportInvoice& invoice = run.Add("SZ-1", "HUF");
  invoice.SetPaymentMethod(pmCash);
  // Both lines have 27 % and no accounts, so they fall into one group: net 100 + 50 = 150,00 and
  // VAT 27 + 13.5 = 40,50.
  AddLine(invoice, "Egy", 27, "100", "27", "100", "27");
  AddLine(invoice, "Kettő", 27, "50", "13.5", "50", "13.5");
  const std::string dump = run.Write();
  EXPECT_NE(std::string::npos, dump.find(R"(DevOsszeg="150,00")")) << dump;
  EXPECT_NE(std::string::npos, dump.find(R"(DevOsszeg="40,50")")) << dump;
  // No row keeps the first line's own net of 100,00, so no single line was posted.
  EXPECT_EQ(std::string::npos, dump.find(R"(DevOsszeg="100,00")")) << dump;
}

// Only invoices without data: the header alone; no invoices at all: no file.
TEST(HessynXMLConverter, RunsWithoutVouchers) {
  THessynRun run(idInBound);
  // Only an invoice without data: the file holds the transfer header and no Adatok.
  run.Add("SZ-9", "HUF").SetNoData(true);
  const std::string dump = run.Write();
  EXPECT_NE(std::string::npos, dump.find("FeladasInfo"));
  EXPECT_EQ(std::string::npos, dump.find("Adatok"));

  // A second run with no invoices at all; its writer is called directly because Write would dump a
  // file that never appears.
  THessynRun empty(idInBound);
  THessynXMLConverter writer(nullptr, &empty.Params);
  writer.Write(&empty.Invoices, nullptr);
  // With nothing to write, no file is created at the output path.
  EXPECT_FALSE(std::filesystem::exists(empty.Params.FileNameOrPath()));
}

TEST(HessynXMLConverter, IsRegisteredAsHESSXML) {
  // Registration fills a shared writer registry, which ClearWriters empties at the end so other
  // cases do not see it.
  RegisterHessynConverter();
  TWriterInfoRecord info;
  ASSERT_TRUE(TCustomConverter::GetWriterInfo("HESSXML", info));
  EXPECT_EQ("Hessyn kettős (XML)", info.Caption);
  EXPECT_EQ("xml", info.FileNameOrExtension);
  EXPECT_FALSE(info.OnlyDirSelect);
  EXPECT_EQ(CollapsedConverterSettingsFrame, info.ConverterSettingFrameClass);
  THessynRun run(idInBound);
  // CreateWrite looks the writer up by its name and returns the object it creates.
  std::unique_ptr<TCustomConverter> writer = TCustomConverter::CreateWrite("HESSXML", &run.Params, nullptr);
  EXPECT_NE(nullptr, dynamic_cast<THessynXMLConverter*>(writer.get()));
  TCustomConverter::ClearWriters();
}
