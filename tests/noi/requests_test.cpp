/*
 * Drives the request side of TNOIRestClient without a network. TRecordingClient overrides
 * SendRequest to keep each operation name and XML body and to hand back a canned answer with a
 * chosen HTTP status. The NOIRequests fixture fixes the local clock and fills every property the
 * client checks before sending. Each test then calls operations and reads elements of the last
 * recorded body through LastSent and LastText. Expected signatures are recomputed independently
 * with OpenSSL SHA3-512, and bodies are validated against the published 3.0 schema; standalone
 * tests cover TRestParams checks and the process-wide request counter.
 */
#include <gtest/gtest.h>

#include "noi.api.encryption.h"
#include "noi.api.invoice.generator.h"
#include "noi.api.types.h"
#include "noi.core.utils.h"
#include "noi_test_support.h"
#include "onlineszamlautils.h"

using platform::types::TDateTime;

namespace {

// Computes SHA3-512 through OpenSSL directly, so expected signatures do not depend on the client's
// own hashing code.
std::string OpenSSLSha3Hex(const std::string& AText) {
  return OpenSSLDigest(EVP_sha3_512(), AText);
}

// A token exchange answer carrying the token enciphered with the exchange key.
std::string TokenAnswer(const std::string& AToken, const std::string& AExchangeKey) {
  // The token is enciphered with AES-128 in ECB mode under the exchange key and then Base64
  // encoded; the 16-character key exchangekey12345 used in these tests is exactly 128 bits. The
  // client must decrypt it to put the plain token into its submission.
  return "<TokenExchangeResponse xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\"><header><requestId>x"
         "</requestId><requestVersion>3.0</requestVersion><headerVersion>1.0</headerVersion></header>"
         "<result><funcCode>OK</funcCode></result><encodedExchangeToken>" +
         OpenSSLBase64(OpenSSLEncryptAES128ECB(AToken, AExchangeKey)) +
         "</encodedExchangeToken></TokenExchangeResponse>";
}

// Gives 10:30 local time on 2024-01-31; the headers below show 09:30 UTC, so the tests expect a
// zone one hour ahead of UTC in winter.
TDateTime FixedClock() {
  return platform::types::EncodeDateTime(2024, 1, 31, 10, 30, 0, 0);
}

// A client that keeps what it would post and answers with a canned answer.
class TRecordingClient : public TNOIRestClient {
public:
  using TNOIRestClient::TNOIRestClient;
  // Each send appends the operation name and request body in order; LastSent relies on Sent.back()
  // being the latest.
  std::vector<std::pair<std::string, std::string>> Sent;
  // Returned as the HTTP status of every send; tests change it to steer how the client treats
  // Answer.
  int Status = 200;
  std::string Answer = "<NoAnswer/>";

protected:
  // Replaces the network round trip, so nothing leaves the process, while the client's own code
  // still handles the returned status and answer.
  int SendRequest(const std::string& AOperation, const std::string& AText, std::string& AResponse) override {
    Sent.emplace_back(AOperation, AText);
    AResponse = Answer;
    return Status;
  }
};

class NOIRequests : public ::testing::Test {
protected:
  void SetUp() override {
    // TearDown removes this clock again, so later tests see the real time.
    platform::types::SetClock(&FixedClock);
    // The starting request number 123456 means the first request sent carries 123457.
    Client = std::make_unique<TRecordingClient>(&Owner, 123456);
    Client->SetUserName("userlogin1");
    Client->SetUserPassword("secret");
    Client->SetUserTAXNumber("12345678");
    Client->SetUserSignKey("sign-key");
    Client->SetUserExchangeKey("exchangekey12345");
    Client->SetSoftwareId("HU12345678-0000001");
    Client->SetSoftwareName("Tallyra");
    Client->SetSoftwareMainVersion("2.0");
    Client->SetSoftwareDevName("Dev");
    Client->SetSoftwareDevContact("dev@example.com");
    Client->SetBaseURL("https://example.invalid/invoiceService/v3");
  }
  void TearDown() override { platform::types::SetClock(nullptr); }

  // Needs at least one recorded send.
  platform::xml::Document LastSent() { return platform::xml::Document::Parse(Client->Sent.back().second); }
  // Paths are relative to the request's root element, e.g. header/requestId.
  std::string LastText(const std::string& APath) { return LastSent().Root().FindPath(APath).Text(); }

  TXMLDocumentOwner Owner;
  std::unique_ptr<TRecordingClient> Client;
};

}  // namespace

TEST_F(NOIRequests, RequestIdTimestampAndSignatureAtFixedClock) {
  Client->QueryTaxPayer("12345678-2-41");
  // The id is the UTC time as yyyyMMddHHmmss, an underscore and the request number padded to 15
  // digits: 10:30 local becomes 093000 and 123457 becomes 000000000123457, 30 characters in all.
  EXPECT_EQ(LastText("header/requestId"), "20240131093000_000000000123457");
  EXPECT_EQ(LastText("header/timestamp"), "2024-01-31T09:30:00.000Z");
  // The signature is SHA3-512 over request id, the same UTC time without separators and the sign
  // key, concatenated in that order.
  EXPECT_EQ(LastText("user/requestSignature"), OpenSSLSha3Hex("20240131093000_000000000123457"
                                                              "20240131093000"
                                                              "sign-key"));
  // The password travels only as its SHA-512 hash.
  EXPECT_EQ(LastText("user/passwordHash"), TNOIEncryption::SHA512Hash("secret"));
  // Only the first eight digits go out: 12345678-2-41 is sent as 12345678.
  EXPECT_EQ(LastText("taxNumber"), "12345678");
  // With an empty sign key the concatenation just loses its last part; the number moves on to
  // 123458 because each request takes the next one.
  Client->SetUserSignKey("");
  Client->QueryTaxPayer("12345678");
  EXPECT_EQ(LastText("header/requestId"), "20240131093000_000000000123458");
  EXPECT_EQ(LastText("user/requestSignature"), OpenSSLSha3Hex("20240131093000_000000000123458"
                                                              "20240131093000"));
  // RequestID reports the number of the latest request, not the next.
  EXPECT_EQ(Client->RequestID(), 123458);
}

// 01:30 UTC on 2025-10-26 is the second 02:30 in Budapest. Through local time it would come out as
// 00:30: an hour early, and a submission's signature over another time than its header's.
TEST_F(NOIRequests, RequestTimesInTheRepeatedAutumnHourComeFromTheUTCClock) {
  // Only the UTC clock is replaced here; id, timestamp and signature all follow it directly and
  // show 01:30.
  platform::types::SetUTCClock([] { return platform::types::EncodeDateTime(2025, 10, 26, 1, 30, 0, 0); });
  Client->QueryTaxPayer("12345678");
  EXPECT_EQ(LastText("header/requestId"), "20251026013000_000000000123457");
  EXPECT_EQ(LastText("header/timestamp"), "2025-10-26T01:30:00.000Z");
  EXPECT_EQ(LastText("user/requestSignature"), OpenSSLSha3Hex("20251026013000_000000000123457"
                                                              "20251026013000"
                                                              "sign-key"));

  // ManageInvoice first sends a token exchange, so the canned answer must carry a token the client
  // can decrypt.
  Client->Answer = TokenAnswer("0123456789abcdef0123456789abcdef", "exchangekey12345");
  Client->ManageInvoice("<InvoiceData/>", ioCreate);
  const std::string requestId = LastText("header/requestId");
  // The number after these 15 characters depends on how many requests came before, so only the
  // time prefix and underscore are checked.
  EXPECT_EQ(requestId.substr(0, 15), "20251026013000_");
  EXPECT_EQ(LastText("header/timestamp"), "2025-10-26T01:30:00.000Z");
  // For a submission the signature adds, after the sign key, the SHA3-512 of the operation name
  // CREATE followed by the Base64 invoice data exactly as sent.
  EXPECT_EQ(
      LastText("user/requestSignature"),
      OpenSSLSha3Hex(requestId + "20251026013000" + "sign-key" +
                     OpenSSLSha3Hex("CREATE" + LastText("invoiceOperations/invoiceOperation/invoiceData"))));
}

TEST_F(NOIRequests, SampleSignatureRecomputedFromItsTimestamp) {
  // The published sample's signature is recomputed from its own request id and its timestamp
  // formatted through NOIFormatRequestTime, checking time formatting and hashing against data this
  // client did not produce.
  auto sample = platform::xml::Document::ParseFile(NavDir() + "/api-samples/queryInvoiceData.xml");
  const std::string requestId = sample.Root().FindPath("header/requestId").Text();
  const TDateTime moment = noi::read::ToDateTime(sample.Root().FindPath("header/timestamp").Text());
  EXPECT_EQ(TNOIEncryption::SHA3_512Hash(requestId + NOIFormatRequestTime(moment, 2) +
                                         "ac-ac3a-7f661bff7d342N43CYX4U9FG"),
            sample.Root().FindPath("user/requestSignature").Text());
}

TEST_F(NOIRequests, EveryRequestValidatesAgainstThePublishedSchema) {
  // Sets the optional developer country code so that element is validated too.
  Client->SetSoftwareDevCountryCode("HU");
  Client->QueryInvoiceDigest(optInsertDate, TDateTime(platform::types::EncodeDate(2024, 1, 1)),
                             platform::types::EncodeDateTime(2024, 1, 31, 23, 59, 59, 999), idOutbound, 1);
  Client->QueryInvoiceDigest(optIssueDate, TDateTime(platform::types::EncodeDate(2024, 1, 1)),
                             TDateTime(platform::types::EncodeDate(2024, 1, 31)), idInBound, 2);
  Client->QueryInvoiceData("INV/1", 3, idInBound, "87654321");
  // Batch index 0 with outbound direction covers the shape without batchIndex and
  // supplierTaxNumber.
  Client->QueryInvoiceData("INV/2", 0, idOutbound, "87654321");
  Client->TokenExchange();
  Client->QueryTaxPayer("12345678-2-41");
  Client->QueryInvoiceCheck("INV/1", idInBound, "87654321");
  Client->QueryTransactionStatus("T1", true);
  // A submission first exchanges a token.
  const std::string token = "0123456789abcdef0123456789abcdef";
  Client->Answer = TokenAnswer(token, "exchangekey12345");
  // This call records two sends, the token exchange and manageInvoice.
  Client->ManageInvoice("<InvoiceData/>", ioCreate);
  EXPECT_EQ(LastText("exchangeToken"), token);
  const std::string data = LastText("invoiceOperations/invoiceOperation/invoiceData");
  // invoiceData carries the given text Base64 encoded, not encrypted.
  EXPECT_EQ(TNOIEncryption::Base64Decode(data), "<InvoiceData/>");
  EXPECT_EQ(LastText("user/requestSignature"),
            OpenSSLSha3Hex(LastText("header/requestId") + "20240131093000" + "sign-key" +
                           OpenSSLSha3Hex("CREATE" + data)));
  // Eight direct calls plus the two sends of ManageInvoice.
  ASSERT_EQ(Client->Sent.size(), 10u);
  const std::string xsd = NavDir() + "/schemas/3.0/all.xsd";
  for (const auto& [operation, text] : Client->Sent) {
    auto doc = platform::xml::Document::Parse(text);
    auto errors = doc.ValidateAgainstSchema(xsd);
    EXPECT_TRUE(errors.empty()) << operation << ": " << (errors.empty() ? "" : errors.front()) << "\n"
                                << text;
    // rfind from position 0 matches only at the start, so each body must begin with the UTF-8 XML
    // declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << operation;
  }
}

// The model's invoice goes out as its generated invoice data under its own operation.
TEST_F(NOIRequests, ManageInvoiceOfTheSubmissionModel) {
  // The parser and core utilities are set up before the invoice model is built and its XML
  // generated.
  platform::xml::InitParser();
  InitializeNOICoreUtils();
  TNOIInvoice invoice(icNormal);
  invoice.InvoiceNumber = "TLY-OUT-002";
  invoice.InvoiceIssueDate = platform::types::EncodeDate(2024, 1, 31);
  invoice.InvoiceDeliveryDate = platform::types::EncodeDate(2024, 1, 30);
  // A storno of an earlier invoice with modification index 1; amounts are negative: net -1000 at
  // 27% gives VAT -270 and gross -1270.
  invoice.InvoiceOperation = ioStorno;
  invoice.InvoiceReference()->OriginalInvoiceNumber = "TLY-OUT-001";
  invoice.InvoiceReference()->ModificationIndex = 1;
  invoice.SupplierInfo()->TaxNumber = "12345678-2-41";
  invoice.SupplierInfo()->Name = "Minta Kft.";
  invoice.SupplierInfo()->Address()->PostalCode = "1111";
  invoice.SupplierInfo()->Address()->City = "Budapest";
  invoice.SupplierInfo()->Address()->AdditionalAddressDetail = "Fő utca 1.";
  invoice.CustomerInfo()->CustomerVatStatus = cvsPrivatePerson;
  TNOIInvoiceLine* line = invoice.NewInvoiceLine();
  line->LineNumber = 1;
  line->LineAmountsNormal()->LineVatRate()->VatPercentage = 27;
  line->LineAmountsNormal()->SetLineNetAmount(-1000);
  line->LineAmountsNormal()->SetLineVatAmount(-270);
  line->LineAmountsNormal()->SetLineGrossAmountNormal(-1270);
  TXMLDocumentOwner owner;
  // The expected data comes from TNOIInvoiceGenerator with a separate document owner, so the
  // client must send exactly the generator's text.
  const std::string expected = TNOIXML::GetXMLDocText(TNOIInvoiceGenerator(&owner).CreateXML(invoice));

  Client->Answer = TokenAnswer("0123456789abcdef0123456789abcdef", "exchangekey12345");
  Client->ManageInvoice(invoice);
  // One token exchange and one manageInvoice.
  ASSERT_EQ(Client->Sent.size(), 2u);
  EXPECT_EQ(Client->Sent.back().first, "manageInvoice");
  const std::string xsd = NavDir() + "/schemas/3.0/all.xsd";
  auto errors = LastSent().ValidateAgainstSchema(xsd);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
  // The operation element takes the model's InvoiceOperation, here ioStorno.
  EXPECT_EQ(LastText("invoiceOperations/invoiceOperation/invoiceOperation"), "STORNO");
  const std::string data =
      TNOIEncryption::Base64Decode(LastText("invoiceOperations/invoiceOperation/invoiceData"));
  EXPECT_EQ(data, expected);
  // The decoded invoice data must also be schema-valid on its own, not only inside the request.
  errors = platform::xml::Document::Parse(data).ValidateAgainstSchema(xsd);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front()) << "\n" << data;
}

TEST_F(NOIRequests, OperationElementsAndConversions) {
  Client->QueryInvoiceDigest(optInsertDate, TDateTime(platform::types::EncodeDate(2024, 1, 1)),
                             platform::types::EncodeDateTime(2024, 1, 31, 23, 59, 59, 999), idOutbound, 1);
  const std::string params = "invoiceQueryParams/mandatoryQueryParams/insDate/";
  // The local bounds go on the wire as UTC.
  EXPECT_EQ(LastText(params + "dateTimeFrom"), "2023-12-31T23:00:00.000Z");
  EXPECT_EQ(LastText(params + "dateTimeTo"), "2024-01-31T22:59:59.999Z");
  // The fixture sets neither developer country code nor tax number, so both optional elements are
  // left out rather than sent empty.
  EXPECT_FALSE(LastSent().Root().FindPath("software/softwareDevCountryCode"));
  EXPECT_FALSE(LastSent().Root().FindPath("software/softwareDevTaxNumber"));

  Client->QueryInvoiceData("INV/1", 0, idOutbound, "87654321");
  // Index 0 with outbound direction omits both elements; index 3 with inbound direction writes
  // both.
  EXPECT_FALSE(LastSent().Root().FindPath("invoiceNumberQuery/batchIndex"));
  EXPECT_FALSE(LastSent().Root().FindPath("invoiceNumberQuery/supplierTaxNumber"));
  Client->QueryInvoiceData("INV/1", 3, idInBound, "87654321");
  EXPECT_EQ(LastText("invoiceNumberQuery/batchIndex"), "3");
  EXPECT_EQ(LastText("invoiceNumberQuery/supplierTaxNumber"), "87654321");
  EXPECT_EQ(Client->Sent.back().first, "queryInvoiceData");
}

TEST_F(NOIRequests, OutcomeOfStatusAndAnswerElement) {
  // A 400 whose body is a GeneralErrorResponse comes back as a response object, not as a thrown
  // error.
  Client->Status = 400;
  Client->Answer =
      "<GeneralErrorResponse xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\"><header><requestId>x"
      "</requestId><requestVersion>3.0</requestVersion><headerVersion>1.0</headerVersion></header>"
      "<result><funcCode>ERROR</funcCode><errorCode>INVALID_REQUEST</errorCode></result>"
      "</GeneralErrorResponse>";
  EXPECT_NE(std::dynamic_pointer_cast<INOIGeneralErrorResponse>(Client->TokenExchange()), nullptr);

  Client->Status = 200;
  Client->Answer = "<Other/>";
  // A 200 with another root element yields an exception object naming the expected response
  // element; it is returned, not thrown.
  auto missing = std::dynamic_pointer_cast<INOIException>(Client->TokenExchange());
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->GetExceptionClassName(), "ENOResponseException");
  EXPECT_EQ(missing->GetMessage(), "Hiányzó response tag: TokenExchangeResponse");

  Client->Status = 500;
  // A prolog holding only a comment before an unrelated root is handled the same way under a 500
  // status.
  Client->Answer = "<?xml version=\"1.0\"?><!-- only a comment --><Broken/>";
  auto broken = std::dynamic_pointer_cast<INOIException>(Client->QueryInvoiceCheck("A", idOutbound, ""));
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->GetMessage(), "Hiányó response tag: QueryInvoiceCheckResponse");

  // An empty body under 500 still returns an exception object, while under 200 an empty body
  // throws ENOIXMLException and a malformed one throws the platform exception.
  Client->Answer = "";
  EXPECT_NE(std::dynamic_pointer_cast<INOIException>(Client->TokenExchange()), nullptr);
  Client->Status = 200;
  EXPECT_THROW(Client->TokenExchange(), ENOIXMLException);
  Client->Answer = "<notxml";
  EXPECT_THROW(Client->TokenExchange(), platform::rtl::Exception);
}

TEST_F(NOIRequests, EmptyPropertiesStopBeforeSending) {
  // Validation runs before SendRequest, and the message names the component and the blank
  // property.
  Client->SetUserPassword("");
  try {
    Client->TokenExchange();
    FAIL();
  } catch (const ENOIRestException& E) {
    EXPECT_EQ(E.Message(), "\"TNOIRestClient\" komponens \"UserPassword\" tulajdonsága nem lehet üres!");
  }
  Client->SetUserPassword("secret");
  Client->SetSoftwareDevContact("");
  EXPECT_THROW(Client->TokenExchange(), ENOIRestException);
  // Neither failing call reached SendRequest.
  EXPECT_TRUE(Client->Sent.empty());
}

TEST_F(NOIRequests, LogCarriesNoSecrets) {
  std::string log;
  // The handler collects every log message so the test can search them all for secrets.
  Client->SetOnLog([&](void*, TNOIRestLogType, const std::string& AMessage) { log += AMessage; });
  Client->TokenExchange();
  // Neither the password hash nor the request signature may appear, yet the login does, with its
  // common: prefix, so the request body is still logged.
  EXPECT_EQ(log.find(TNOIEncryption::SHA512Hash("secret")), std::string::npos);
  EXPECT_EQ(log.find(LastText("user/requestSignature")), std::string::npos);
  EXPECT_NE(log.find("<common:login>userlogin1</common:login>"), std::string::npos);
}

TEST(NOIRestParams, ClearEmptyAndValid) {
  // Fields as in the other tests: login, password, tax number, sign key, exchange key.
  TRestParams params{"u", "p", "12345678-2-41", "s", "e"};
  std::string errors;
  EXPECT_TRUE(params.IsValid(errors));
  EXPECT_EQ(errors, "");
  EXPECT_FALSE(params.IsEmpty());
  params.UserPassword = "";
  EXPECT_FALSE(params.IsValid(errors));
  EXPECT_EQ(errors, "A NAV jeleszó nincs megadva!");
  params.UserPassword = " \t";
  EXPECT_TRUE(params.IsEmpty());
  EXPECT_TRUE(params.IsValid(errors));
  params.Clear();
  EXPECT_FALSE(params.IsValid(errors));
  // After Clear all five checks fail; messages come in a fixed order, tax number first, joined by
  // CR LF with none after the last.
  EXPECT_EQ(errors,
            "A cég adószáma hiányzik!\r\nA NAV felhasználó nincs megadva!\r\nA NAV jeleszó nincs megadva!\r\n"
            "A NAV aláírókulcs nincs megadva!\r\nA NAV cserekulcs nincs megadva!");
}

TEST(NOIRequestNumbers, UniqueAcrossClients) {
  TXMLDocumentOwner owner;
  // The request counter is process-wide, so consecutive calls differ by one whichever client asks.
  auto a = CreateNOIRestClient(&owner, {"u", "p", "12345678", "s", "e"}, nullptr);
  auto b = CreateNOIRestClient(&owner, {"u", "p", "12345678-2-41", "s", "e"}, nullptr);
  // A tax number given with its -2-41 suffix is kept as its first eight digits.
  EXPECT_EQ(b->UserTAXNumber(), "12345678");
  const int64_t first = NOINextRequestNumber();
  EXPECT_EQ(NOINextRequestNumber(), first + 1);
  // A null owner with empty params throws ENOIXMLException.
  EXPECT_THROW(CreateNOIRestClient(nullptr, {}, nullptr), ENOIXMLException);
}
