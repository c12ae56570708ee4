/*
 * Manages the tax authority's REST credentials and tests them. TRestParams holds one firm's
 * technical-user data and checks it in two ways. CreateNOIRestClient builds a client from the
 * process-wide NOI parameters plus those credentials. The two exception predicates sort failures.
 * TNAVTestClient runs one chosen request through such a client, gathers the client's log and turns
 * a failed answer or exception into error text.
 */
#include "onlineszamlautils.h"

#include <random>

#include "noi.core.params.h"
#include "noi.core.validation.h"
#include "platform.http.h"
#include "platform.text.casing.h"

using platform::types::TDateTime;

namespace {

// A byte counts as blank below code 33, so a value of spaces or control characters is blank. Bytes
// of 128 and above, as in UTF-8 text, are not blank.
bool IsBlankTrimmedEmpty(const std::string& AValue) {
  for (unsigned char c : AValue)
    if (c >= 33) return false;
  return true;
}

}  // namespace

void TRestParams::Clear() {
  *this = TRestParams();
}

bool TRestParams::IsEmpty() const {
  // True when at least one of the five fields is blank.
  return IsBlankTrimmedEmpty(UserName) || IsBlankTrimmedEmpty(UserPassword) ||
         IsBlankTrimmedEmpty(UserTAXNumber) || IsBlankTrimmedEmpty(UserSignKey) ||
         IsBlankTrimmedEmpty(UserExchangeKey);
}

bool TRestParams::IsValid(std::string& AErrors) const {
  AErrors.clear();
  auto add = [&](const std::string& field, const char* message) {
    // Plain emptiness is tested here, unlike IsEmpty, so a field of spaces passes this check.
    if (!field.empty()) return;
    if (!AErrors.empty()) AErrors += "\r\n";
    AErrors += message;
  };
  // The messages come in this order, tax number first, with a CRLF before each but the first.
  add(UserTAXNumber, "A cég adószáma hiányzik!");
  add(UserName, "A NAV felhasználó nincs megadva!");
  add(UserPassword, "A NAV jeleszó nincs megadva!");
  add(UserSignKey, "A NAV aláírókulcs nincs megadva!");
  add(UserExchangeKey, "A NAV cserekulcs nincs megadva!");
  return AErrors.empty();
}

std::unique_ptr<TNOIRestClient> CreateNOIRestClient(TXMLDocumentOwner* AOwner, const TRestParams& ARestParams,
                                                    TNOIRestClientLogEvent AOnLog) {
  // A null owner raises ENOIXMLException before anything is built.
  if (!AOwner) throw ENOIXMLException("XML component requied an owner component!");
  auto client = std::make_unique<TNOIRestClient>(AOwner, -1);
  const TNOIParams& params = NOIParams();
  client->SetBaseURL(params.URL());
  client->SetSoftwareId(params.SoftwareID());
  client->SetSoftwareName(params.SoftwareName());
  client->SetSoftwareDevName(params.SoftwareDevName());
  client->SetSoftwareDevContact(params.SoftwareDevContact());
  client->SetSoftwareMainVersion("2.0");
  client->SetUserName(ARestParams.UserName);
  client->SetUserPassword(ARestParams.UserPassword);
  client->SetUserSignKey(ARestParams.UserSignKey);
  client->SetUserExchangeKey(ARestParams.UserExchangeKey);
  // Only the first eight characters of the stored tax number go to the client.
  client->SetUserTAXNumber(ARestParams.UserTAXNumber.substr(0, 8));
  client->SetOnLog(std::move(AOnLog));
  return client;
}

bool IsTimeoutException(const std::exception& E) {
  if (auto http = dynamic_cast<const platform::http::EHttpError*>(&E);
      http && http->Kind() == platform::http::FailureKind::Timeout)
    return true;
  if (auto rtl = dynamic_cast<const platform::rtl::Exception*>(&E);
      rtl && platform::text::UpperCase(rtl->ClassName()) == "EIDREADTIMEOUT")
    return true;
  // Any other exception counts only when its message contains "TIMED OUT", in any case.
  return platform::text::UpperCase(E.what()).find("TIMED OUT") != std::string::npos;
}

bool IsRestHttpException(const std::exception& E) {
  return dynamic_cast<const ENOIRestHttpException*>(&E) != nullptr;
}

bool TNAVTestClient::TestNAVRegistration(const TRestParams& ARestParams, TTestKind AKind,
                                         std::string& AErrorLog) {
  // A fresh tester is used, so its log text is dropped once this call returns.
  TNAVTestClient tester;
  tester.FLogText.clear();
  return tester.Test(ARestParams, AKind, AErrorLog);
}

bool TNAVTestClient::Test(const TRestParams& ARestParams, TTestKind AKind, std::string& AErrorLog) {
  AErrorLog.clear();
  try {
    // The request texts reach the log already masked.
    auto client = CreateNOIRestClient(
        this, ARestParams,
        [this](void*, TNOIRestLogType, const std::string& AMessage) { FLogText += AMessage + "\r\n"; });
    // A base address set on the tester replaces the one from the NOI parameters.
    if (!FBaseURL.empty()) client->SetBaseURL(FBaseURL);
    TNOIIntf<INOIInterface> result;
    bool success = false;
    switch (AKind) {
      case tkTokenExchange: {
        // A token exchange succeeds only when a non-empty exchange token comes back.
        result = client->TokenExchange();
        auto answer = std::dynamic_pointer_cast<INOITokenExchangeResponseType>(result);
        success = answer && !answer->GetExchangeToken().empty();
        break;
      }
      case tkTaxPayer: {
        // The query succeeds only when the tax payer's validity flag comes back true.
        result = client->QueryTaxPayer(ARestParams.UserTAXNumber);
        auto answer = std::dynamic_pointer_cast<INOIQueryTaxpayerResponseType>(result);
        success = answer && answer->GetTaxpayerValidity();
        break;
      }
      case tkQueryInvoiceDigest: {
        const double today = platform::types::Date();
        result = client->QueryInvoiceDigest(optInsertDate, TDateTime(today),
                                            TDateTime(today + (86400000.0 - 1) / 86400000.0), idOutbound, 1);
        auto answer = std::dynamic_pointer_cast<INOIQueryInvoiceDigestResponseType>(result);
        // An answer with a digest result on page 1 counts as success, whether or not any invoice
        // was found.
        success = answer && answer->GetInvoiceDigestResult() &&
                  answer->GetInvoiceDigestResult()->GetCurrentPage() == 1;
        break;
      }
    }
    if (!success) {
      TValidationRecords records;
      // A failed answer is checked for validation records, and every non-empty message goes into
      // the error log, separated by a blank line.
      TNOIValidation::IsResponseValid(result, records);
      for (const TValidationRecord& record : records) {
        if (record.Message.empty()) continue;
        if (!AErrorLog.empty()) AErrorLog += "\r\n\r\n";
        AErrorLog += record.Message;
      }
    }
    return success;
  } catch (const std::exception& E) {
    // A timeout gets a fixed message; any other exception's own text becomes the error log.
    AErrorLog = IsTimeoutException(E) ? "A NAV szerver nem válaszol! Kérem próbálja meg később!" : E.what();
    return false;
  }
}
