#pragma once

#include <exception>
#include <memory>
#include <string>

#include "noi.api.rest.client.h"

// One firm's technical-user credentials.
struct TRestParams {
  std::string UserName;
  std::string UserPassword;
  std::string UserTAXNumber;
  std::string UserSignKey;
  std::string UserExchangeKey;

  void Clear();
  // True when any field, trimmed of characters below code 33, is empty.
  bool IsEmpty() const;
  // One line per empty field, CRLF between them.
  bool IsValid(std::string& AErrors) const;
};

// A client with the process's endpoint and software identity and the firm's credentials.
std::unique_ptr<TNOIRestClient> CreateNOIRestClient(TXMLDocumentOwner* AOwner, const TRestParams& ARestParams,
                                                    TNOIRestClientLogEvent AOnLog);
bool IsTimeoutException(const std::exception& E);
bool IsRestHttpException(const std::exception& E);

// Tries a firm's credentials against the tax authority.
class TNAVTestClient : public TXMLDocumentOwner {
public:
  enum TTestKind : int { tkTokenExchange, tkTaxPayer, tkQueryInvoiceDigest };

  static bool TestNAVRegistration(const TRestParams& ARestParams, TTestKind AKind, std::string& AErrorLog);
  bool Test(const TRestParams& ARestParams, TTestKind AKind, std::string& AErrorLog);

  // The base address for the test's client; empty: the process's endpoint.
  void SetBaseURL(const std::string& AValue) { FBaseURL = AValue; }
  const std::string& LogText() const { return FLogText; }

private:
  std::string FBaseURL;
  std::string FLogText;
};
