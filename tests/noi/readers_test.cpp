/*
 * Checks the readers that turn NOI API answer XML into typed objects, the text conversions they
 * rely on, and the helpers that gather findings and validation records from answers. Read parses a
 * text and hands its root element to a freshly built reader. Answer wraps a body in a full
 * response envelope with a fixed header and an OK result unless another result is given, and
 * Digest builds a minimal invoice digest with optional extra elements. The cases cover missing and
 * optional nodes, namespace prefixes, conversion of zoned times to Budapest local time,
 * fixed-point amounts, enumerations and list order.
 */
#include <gtest/gtest.h>

#include "noi.api.types.h"
#include "noi.api.validation.h"
#include "noi.core.validation.h"

using platform::types::NoDateValue;

namespace {

// One answer text parsed; the root element goes to the reader.
template <typename R, typename... Args>
std::shared_ptr<R> Read(const std::string& AXml, Args&&... AArgs) {
  auto doc = platform::xml::Document::Parse(AXml);
  // Extra arguments go to the reader's constructor, as the token reader needs a key.
  auto reader = std::make_shared<R>(std::forward<Args>(AArgs)...);
  reader->ReadXML(doc.Root());
  return reader;
}

// The header uses the common prefix and a UTC timestamp, which readers turn into local time.
const std::string Header =
    "<common:header><common:requestId>RID1</common:requestId><common:timestamp>2024-01-31T09:30:00.000Z"
    "</common:timestamp><common:requestVersion>3.0</common:requestVersion><common:headerVersion>1.0"
    "</common:headerVersion></common:header>";
const std::string ResultOk = "<common:result><common:funcCode>OK</common:funcCode></common:result>";

std::string Answer(const std::string& AName, const std::string& ABody,
                   const std::string& AResult = ResultOk) {
  // The default namespace is the api schema and common maps to the common schema, so body elements
  // are unprefixed while header and result elements carry the prefix.
  return "<" + AName +
         " xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\" "
         "xmlns:common=\"http://schemas.nav.gov.hu/NTCA/1.0/common\">" +
         Header + AResult + ABody + "</" + AName + ">";
}

// invoiceNumber, invoiceIssueDate and insDate are always present; AExtra goes in just before the
// closing tag.
std::string Digest(const std::string& AExtra) {
  return "<invoiceDigest><invoiceNumber>A1</invoiceNumber><invoiceIssueDate>2024-01-15</invoiceIssueDate>"
         "<insDate>2024-01-16T10:00:00.000Z</insDate>" +
         AExtra + "</invoiceDigest>";
}

}  // namespace

// An absent required child throws platform::rtl::Exception whose message names the missing node;
// FAIL runs only when nothing was thrown.
TEST(NOIReaders, HeaderWithoutRequestIdIsMissingNode) {
  const std::string xml =
      "<header><timestamp>2024-01-31T09:30:00Z</timestamp><requestVersion>3.0</requestVersion>"
      "<headerVersion>1.0</headerVersion></header>";
  try {
    Read<TNOIBasicHeaderType>(xml);
    FAIL();
  } catch (const platform::rtl::Exception& E) {
    EXPECT_EQ(E.Message(), "A node \"requestId\" nem található!");
  }
}

TEST(NOIReaders, PrefixedChildrenAndZonedTimeInLocalTime) {
  // Prefixed header and result elements are found through their namespace, and the body text TRUE
  // reads as true.
  auto answer = Read<TNOIQueryInvoiceCheckResponseType>(
      Answer("QueryInvoiceCheckResponse", "<invoiceCheckResult>TRUE</invoiceCheckResult>"));
  EXPECT_EQ(answer->GetHeader()->GetRequestId(), "RID1");
  EXPECT_EQ(answer->GetResult()->GetFuncCode(), fcOk);
  EXPECT_TRUE(answer->GetInvoiceCheckResult());
  // Budapest is one hour ahead in winter.
  EXPECT_DOUBLE_EQ(answer->GetHeader()->GetTimestamp(),
                   platform::types::EncodeDateTime(2024, 1, 31, 10, 30, 0, 0));
  // An absent optional software block gives a null pointer rather than an empty object.
  EXPECT_EQ(answer->GetSoftware(), nullptr);
}

// A missing result element and a missing required body part both throw Exception, while the check
// answer without invoiceCheckResult throws the narrower EConvertError.
TEST(NOIReaders, AnswerWithoutResultOrRequiredPartIsAnError) {
  const std::string noResult = "<QueryInvoiceDigestResponse>" + Header +
                               "<invoiceDigestResult><currentPage>1</currentPage></invoiceDigestResult>"
                               "</QueryInvoiceDigestResponse>";
  EXPECT_THROW(Read<TNOIQueryInvoiceDigestResponseType>(noResult), platform::rtl::Exception);
  EXPECT_THROW(Read<TNOIQueryInvoiceDigestResponseType>(Answer("QueryInvoiceDigestResponse", "")),
               platform::rtl::Exception);
  EXPECT_THROW(Read<TNOIQueryInvoiceCheckResponseType>(Answer("QueryInvoiceCheckResponse", "")),
               platform::rtl::EConvertError);
}

TEST(NOIReaders, DigestAmountsAndCurrency) {
  struct Case {
    std::string Extra;
    std::string Currency;
    int64_t NetHUF;
  };
  // NetHUF is the raw fixed-point value with four decimals: 100.5 becomes 1005000 and 7 becomes
  // 70000. Without a currency element HUF is assumed and the net amount counts as HUF; EUR without
  // invoiceNetAmountHUF leaves 0, and with it 400 becomes 4000000.
  const Case cases[] = {
      {"<invoiceNetAmount>100.5</invoiceNetAmount>", "HUF", 1005000},
      {"<currency>EUR</currency><invoiceNetAmount>100.5</invoiceNetAmount>", "EUR", 0},
      {"<currency>HUF</currency><invoiceNetAmount>7</invoiceNetAmount>", "HUF", 70000},
      {"<currency>EUR</currency><invoiceNetAmount>1</invoiceNetAmount><invoiceNetAmountHUF>400</"
       "invoiceNetAmountHUF>",
       "EUR", 4000000},
  };
  for (const Case& c : cases) {
    auto digest = Read<TNOIInvoiceDigestType>(Digest(c.Extra));
    EXPECT_EQ(digest->GetCurrency(), c.Currency) << c.Extra;
    EXPECT_EQ(digest->GetInvoiceNetAmountHUF().Raw(), c.NetHUF) << c.Extra;
  }
  // A comma as decimal separator is rejected.
  EXPECT_THROW(Read<TNOIInvoiceDigestType>(Digest("<invoiceNetAmount>1,5</invoiceNetAmount>")),
               platform::rtl::EConvertError);
}

TEST(NOIReaders, DigestPaymentMethodAndDates) {
  struct Case {
    std::string Extra;
    int Method;
    bool Invalid;
  };
  // A missing payment method defaults to pmCash and is flagged invalid, while an unknown text such
  // as BARTER gives -1 without the flag.
  const Case cases[] = {
      {"", pmCash, true},
      {"<paymentMethod>TRANSFER</paymentMethod>", pmTransfer, false},
      {"<paymentMethod>BARTER</paymentMethod>", -1, false},
  };
  for (const Case& c : cases) {
    auto digest = Read<TNOIInvoiceDigestType>(Digest(c.Extra));
    EXPECT_EQ(static_cast<int>(digest->GetPaymentMethod()), c.Method) << c.Extra;
    EXPECT_EQ(digest->GetPaymentMethodInvalid(), c.Invalid) << c.Extra;
  }
  // An empty paymentDate and an absent delivery date both read as NoDateValue; the date-only issue
  // date has no time part.
  auto digest = Read<TNOIInvoiceDigestType>(Digest("<paymentDate></paymentDate>"));
  EXPECT_DOUBLE_EQ(digest->GetPaymentDate(), NoDateValue);
  EXPECT_DOUBLE_EQ(digest->GetInvoiceDeliveryDate(), NoDateValue);
  EXPECT_DOUBLE_EQ(digest->GetInvoiceIssueDate(), platform::types::EncodeDate(2024, 1, 15));
  // Month 13 is rejected rather than rolled into the next year.
  EXPECT_THROW(Read<TNOIInvoiceDigestType>(Digest("<paymentDate>2024-13-01</paymentDate>")),
               platform::rtl::EConvertError);
}

TEST(NOIReaders, DigestResultListInDocumentOrder) {
  std::string items;
  // Builds four digests N1 to N4 whose insDate uses the short UTC form.
  for (int i = 1; i <= 4; ++i)
    items += "<invoiceDigest><invoiceNumber>N" + std::to_string(i) +
             "</invoiceNumber><invoiceIssueDate>2024-01-01</invoiceIssueDate><insDate>2024-01-01T00:00:00Z</"
             "insDate>"
             "</invoiceDigest>";
  auto result = Read<TNOIInvoiceDigestResultType>(
      "<r><currentPage>1</currentPage><availablePage>3</availablePage>" + items + "</r>");
  EXPECT_EQ(result->GetAvailablePage(), 3);
  EXPECT_EQ(result->GetCurrentPage(), 1);
  ASSERT_NE(result->GetInvoiceDigest(), nullptr);
  // Items keep document order; index 4 is one past the end and throws.
  ASSERT_EQ(result->GetInvoiceDigest()->Count(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(result->GetInvoiceDigest()->GetItem(i)->GetInvoiceNumber(), "N" + std::to_string(i + 1));
  EXPECT_THROW(result->GetInvoiceDigest()->GetItem(4), platform::rtl::EArgumentOutOfRangeException);
  // With no invoiceDigest elements the list is null, not empty.
  EXPECT_EQ(Read<TNOIInvoiceDigestResultType>("<r><currentPage>1</currentPage></r>")->GetInvoiceDigest(),
            nullptr);
}

TEST(NOIReaders, PointerAuditAndToken) {
  // An absent pointer stays null; a pointer without a line element reads its line as 0.
  auto plain = Read<TNOIBusinessValidationResultType>("<b><message>m</message></b>");
  EXPECT_EQ(plain->GetPointer(), nullptr);
  auto pointed = Read<TNOIBusinessValidationResultType>("<b><pointer><tag>t</tag></pointer></b>");
  ASSERT_NE(pointed->GetPointer(), nullptr);
  EXPECT_EQ(pointed->GetPointer()->GetTag(), "t");
  EXPECT_EQ(pointed->GetPointer()->GetLine(), 0u);

  auto audit = Read<TNOIAuditDataType>(
      "<a><insdate>2024-01-01T00:00:00Z</insdate><insCusUser>u</insCusUser><source>MGM</source>"
      "<originalRequestVersion>3.0</originalRequestVersion></a>");
  // Index and batch index are -1 when their elements are absent.
  EXPECT_EQ(audit->GetIndex(), -1);
  EXPECT_EQ(audit->GetBatchIndex(), -1);

  // The second argument is the key for the token reader; an empty encoded token yields an empty
  // exchange token.
  auto token = Read<TNOITokenExchangeResponseType>(
      Answer("TokenExchangeResponse", "<encodedExchangeToken></encodedExchangeToken>"),
      std::string("badkey"));
  EXPECT_EQ(token->GetExchangeToken(), "");
}

TEST(NOIReaders, ConversionsOfTexts) {
  // ToBoolean accepts "1" and "False" and throws on an empty text or any other word.
  EXPECT_TRUE(noi::read::ToBoolean("1"));
  EXPECT_FALSE(noi::read::ToBoolean("False"));
  EXPECT_THROW(noi::read::ToBoolean(""), platform::rtl::EConvertError);
  EXPECT_THROW(noi::read::ToBoolean("yes"), platform::rtl::EConvertError);
  // ToInteger falls back to the given default, here 7, when the text is not a number.
  EXPECT_EQ(noi::read::ToInteger("x12", 7), 7);
  // A time without a zone is kept as local time unchanged.
  EXPECT_DOUBLE_EQ(noi::read::ToDateTime("2024-07-01T12:00:00"),
                   platform::types::EncodeDateTime(2024, 7, 1, 12, 0, 0, 0));
  // Summer time: two hours ahead.
  EXPECT_DOUBLE_EQ(noi::read::ToDateTime("2024-07-01T10:00:00+00:00"),
                   platform::types::EncodeDateTime(2024, 7, 1, 12, 0, 0, 0));
  // Incomplete times, one-digit months, non-digit time parts, offsets without a colon and compact
  // dates all throw.
  for (const char* bad : {"2024-01-01T", "2024-1-01", "2024-01-01Tx", "2024-01-01T10:00:00+0100", "20240101"})
    EXPECT_THROW(noi::read::ToDateTime(bad), platform::rtl::EConvertError) << bad;
}

TEST(NOIReaders, FindingsOfAnswers) {
  auto ok = Read<TNOIQueryInvoiceDigestResponseType>(
      Answer("QueryInvoiceDigestResponse",
             "<invoiceDigestResult><currentPage>1</currentPage></invoiceDigestResult>"));
  // An OK answer and a null pointer both give no findings.
  EXPECT_TRUE(NOIResponseFindings(ok).empty());
  EXPECT_TRUE(NOIResponseFindings(nullptr).empty());

  auto list = Read<TNOIBusinessValidationResultTypeList>(
      "<p><businessValidationMessages><validationResultCode>WARN</"
      "validationResultCode><validationErrorCode>E1"
      "</validationErrorCode><message>msg</message><pointer><tag></tag><value>x</value><line>5</line></"
      "pointer>"
      "</businessValidationMessages></p>");
  // The business message becomes one finding whose text adds the pointer line and value after CRLF
  // breaks; the empty tag is left out.
  auto findings = NOIResponseFindings(list);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].Kind, rfBusiness);
  EXPECT_EQ(findings[0].ResultCode, brWarn);
  EXPECT_EQ(findings[0].Message, "msg\r\nPointer line: 5\r\nPointer value: x");

  auto general = Read<TNOIGeneralErrorResponse>(Answer(
      "GeneralErrorResponse",
      "<technicalValidationMessages><validationResultCode>ERROR</validationResultCode><validationErrorCode>"
      "T1</validationErrorCode><message>bad</message></technicalValidationMessages>",
      "<common:result><common:funcCode>ERROR</common:funcCode><common:errorCode>SCHEMA</common:errorCode>"
      "<common:message>wrong</common:message></common:result>"));
  // A general error answer gives the result finding first, with its errorCode and no result code,
  // then each technical message with ERROR mapped to trError.
  findings = NOIResponseFindings(general);
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].Kind, rfGeneralError);
  EXPECT_EQ(findings[0].ErrorCode, "SCHEMA");
  EXPECT_FALSE(findings[0].ResultCode.has_value());
  EXPECT_EQ(findings[1].Kind, rfTechnical);
  EXPECT_EQ(findings[1].ResultCode, trError);
  EXPECT_EQ(findings[1].Message, "bad");

  auto failed = Read<TNOIQueryInvoiceCheckResponseType>(
      Answer("QueryInvoiceCheckResponse", "<invoiceCheckResult>false</invoiceCheckResult>",
             "<common:result><common:funcCode>ERROR</common:funcCode><common:message>m</common:message></"
             "common:result>"));
  // A non-OK result in an ordinary answer gives one rfException finding; with no errorCode element
  // its ErrorCode stays empty.
  findings = NOIResponseFindings(failed);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].Kind, rfException);
  EXPECT_FALSE(findings[0].ErrorCode.has_value());
}

TEST(NOIReaders, IsResponseValidGivesTheRecords) {
  auto ok = Read<TNOIQueryInvoiceDigestResponseType>(
      Answer("QueryInvoiceDigestResponse",
             "<invoiceDigestResult><currentPage>1</currentPage></invoiceDigestResult>"));
  TValidationRecords records;
  std::shared_ptr<INOIQueryInvoiceDigestResponseType> digest;
  // The answer is passed out only when it matches the requested interface; a mismatched type
  // leaves the out pointer null yet still returns true.
  EXPECT_TRUE(TNOIValidation::IsResponseValid(ok, digest, records));
  EXPECT_EQ(digest, ok);
  std::shared_ptr<INOIQueryTaxpayerResponseType> taxpayer;
  EXPECT_TRUE(TNOIValidation::IsResponseValid(ok, taxpayer, records));
  EXPECT_EQ(taxpayer, nullptr);

  auto exception = std::make_shared<TNOIException>();
  exception->SetExceptionClassName("ENOIRestException");
  exception->SetMessage("No node in GenerealResponse");
  // A TNOIException answer is invalid and yields one vaException record with a null result code
  // and the exception's message.
  EXPECT_FALSE(TNOIValidation::IsResponseValid(exception, digest, records));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].ValidationType, vaException);
  EXPECT_TRUE(records[0].ResultCode.IsNull());
  EXPECT_EQ(records[0].Message, "No node in GenerealResponse");

  auto general = Read<TNOIGeneralErrorResponse>(Answer(
      "GeneralErrorResponse",
      "<technicalValidationMessages><validationResultCode>ERROR</validationResultCode><message>bad</message>"
      "</technicalValidationMessages>",
      "<common:result><common:funcCode>ERROR</common:funcCode><common:message>wrong</common:message>"
      "</common:result>"));
  // records is reused, and the size of 2 shows the earlier record is not kept: the general error
  // record comes first, then the technical one.
  EXPECT_FALSE(TNOIValidation::IsResponseValid(general, records));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].ValidationType, vaGeneralError);
  EXPECT_EQ(records[1].ValidationType, vaTechnical);
  // The technical ERROR code is carried as a non-null result code.
  EXPECT_FALSE(records[1].ResultCode.IsNull());
}
