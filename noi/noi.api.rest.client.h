/*
 * Declares the client that sends interface 3.0 requests over HTTPS, built on the abstract REST
 * client whose hooks it overrides. Each Build...Request override fills the given XML document for
 * one operation and takes an AError out-parameter. SendRequest, the version getters and
 * WriteCommonHeader are the other hooks the base calls. The software identity is a set of plain
 * fields the caller sets before requests go out. One HTTP client object is current at a time: the
 * sending thread gets it from HttpForRequest, and CancelOperation may close it from another
 * thread, so the client is held by shared_ptr behind a mutex and the read time-out is atomic.
 */
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "noi.api.consts.h"
#include "noi.api.rest.abstractclient.h"

namespace platform::http {
// Only declared here, so this header needs nothing from the HTTP library; below it is used only
// through shared_ptr.
class Client;
}

// The client of interface 3.0 over HTTPS: one connection per client.
class TNOIRestClient : public TNOIAbstractRestClient {
public:
  TNOIRestClient(TXMLDocumentOwner* AOwner, int AStartingRequestID);
  ~TNOIRestClient() override;
  std::string ClassName() const override { return "TNOIRestClient"; }

  // The software identity fields, stored as given with no checks and returned by the matching
  // getters.
  const std::string& SoftwareId() const { return FSoftwareId; }
  void SetSoftwareId(const std::string& AValue) { FSoftwareId = AValue; }
  const std::string& SoftwareName() const { return FSoftwareName; }
  void SetSoftwareName(const std::string& AValue) { FSoftwareName = AValue; }
  TNOISoftwareOperationType SoftwareOperation() const { return FSoftwareOperation; }
  void SetSoftwareOperation(TNOISoftwareOperationType AValue) { FSoftwareOperation = AValue; }
  const std::string& SoftwareMainVersion() const { return FSoftwareMainVersion; }
  void SetSoftwareMainVersion(const std::string& AValue) { FSoftwareMainVersion = AValue; }
  const std::string& SoftwareDevName() const { return FSoftwareDevName; }
  void SetSoftwareDevName(const std::string& AValue) { FSoftwareDevName = AValue; }
  const std::string& SoftwareDevContact() const { return FSoftwareDevContact; }
  void SetSoftwareDevContact(const std::string& AValue) { FSoftwareDevContact = AValue; }
  const std::string& SoftwareDevCountryCode() const { return FSoftwareDevCountryCode; }
  void SetSoftwareDevCountryCode(const std::string& AValue) { FSoftwareDevCountryCode = AValue; }
  const std::string& SoftwareDevTaxNumber() const { return FSoftwareDevTaxNumber; }
  void SetSoftwareDevTaxNumber(const std::string& AValue) { FSoftwareDevTaxNumber = AValue; }

  // Closes the connection at once; a request under way fails with the transport's error.
  void CancelOperation() override;

protected:
  void BuildQueryTaxpayerRequest(TXMLDocument* AXMLDoc, const std::string& ATaxNumber,
                                 TNOIIntf<INOIInterface>& AError) override;
  void BuildQueryTransactionStatusRequest(TXMLDocument* AXMLDoc, const std::string& ATransactionID,
                                          bool AReturnOriginalRequest,
                                          TNOIIntf<INOIInterface>& AError) override;
  void BuildTokenExchangeRequest(TXMLDocument* AXMLDoc, TNOIIntf<INOIInterface>& AError) override;
  void BuildQueryInvoiceCheckRequest(TXMLDocument* AXMLDoc, const std::string& AInvoiceNumber,
                                     TInvoiceDirection AInvoiceDirection,
                                     const std::string& ASupplierTaxNumber,
                                     TNOIIntf<INOIInterface>& AError) override;
  void BuildQueryInvoiceDataRequest(TXMLDocument* AXMLDoc, const std::string& AInvoiceNumber, int ABatchIndex,
                                    TInvoiceDirection AInvoiceDirection,
                                    const std::string& ASupplierTaxNumber,
                                    TNOIIntf<INOIInterface>& AError) override;
  void BuildManageInvoiceRequest(TXMLDocument* AXMLDoc, const std::string& AInvoiceData,
                                 TInvoiceOperation AInvoiceOperation,
                                 TNOIIntf<INOIInterface>& AError) override;
  void BuildQueryInvoiceDigestRequest(TXMLDocument* AXMLDoc, TNOIQueryInvoiceDigestOperationType AOperation,
                                      platform::types::TDateTime AFromDate,
                                      platform::types::TDateTime AToDate, TInvoiceDirection AInvoiceDirection,
                                      int APageNumber, TNOIIntf<INOIInterface>& AError) override;
  // Reads the atomic without taking FHttpLock, so it may be called while a request is under way on
  // another thread.
  int GetReadTimeout() const override { return FReadTimeout; }
  // Changes FReadTimeout; the HTTP client already built keeps its time-out, and HttpForRequest
  // makes a new client for the next request.
  void DoSetReadTimeout(int AValue) override;
  // Sends ARequestText for AOperation and leaves the answer text in AResponse.
  int SendRequest(const std::string& AOperation, const std::string& ARequestText,
                  std::string& AResponse) override;
  // Fixed values: this client always reports request version 3.0 and header version 1.0, whatever
  // the caller sets.
  std::string GetRequestVersion() const override { return "3.0"; }
  std::string GetHeaderVersion() const override { return "1.0"; }
  void WriteCommonHeader(TXMLDocument* AXMLDoc, TXMLNode ARoot) override;

private:
  TXMLNode StartRequest(TXMLDocument* AXMLDoc, std::string_view ARootName);
  void AddApiNode(TXMLDocument* AXMLDoc, TXMLNode ARoot, std::string_view APath, std::string_view AValue);
  void Send(TXMLDocument* AXMLDoc, const std::string& AOperation, TNOIIntf<INOIInterface>& AError);
  // The HTTP client for the next request: a new one when the read time-out changed since.
  std::shared_ptr<platform::http::Client> HttpForRequest();

  // Replaced only by the thread that sends; a request holds its own reference, and CancelOperation
  // (from another thread) reaches the one under way.
  std::shared_ptr<platform::http::Client> FHttp;
  // Guards FHttp: copying a shared_ptr on one thread while another thread assigns it is a data
  // race, so every read and replacement of FHttp has to hold this lock.
  std::mutex FHttpLock;
  // Starts at 5000; atomic so that a change by DoSetReadTimeout and a read on another thread do
  // not race.
  std::atomic<int> FReadTimeout{5000};
  std::string FSoftwareDevContact;
  // soLocal until the caller sets another operation type.
  TNOISoftwareOperationType FSoftwareOperation = soLocal;
  std::string FSoftwareMainVersion;
  std::string FSoftwareDevName;
  std::string FSoftwareDevTaxNumber;
  std::string FSoftwareName;
  std::string FSoftwareId;
  std::string FSoftwareDevCountryCode;
};
