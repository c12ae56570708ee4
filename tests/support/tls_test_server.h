#pragma once

// A TLS test server on 127.0.0.1 for client tests: a certificate authority and a server
// certificate made at run time, and a cpp-httplib server on its own thread.

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <thread>

namespace tlytest {

struct X509Deleter {
  void operator()(X509* x) const { X509_free(x); }
};
struct KeyDeleter {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using X509Ptr = std::unique_ptr<X509, X509Deleter>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;

// A temporary folder removed with everything in it when the object goes.
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
};

// A self-signed certificate authority; its certificate is also written as a PEM file.
class TestCa {
public:
  explicit TestCa(const std::string& commonName = "Tallyra Test CA");
  // The PEM file a client trusts (CURL_CA_BUNDLE or the client's CA option).
  const std::string& PemFile() const { return FPemFile; }
  // A server certificate and its key for the given subjectAltName ("IP:127.0.0.1,DNS:localhost").
  std::pair<X509Ptr, KeyPtr> Issue(const std::string& subjectAltName) const;

private:
  TempFolder FFolder;
  KeyPtr FKey;
  X509Ptr FCert;
  std::string FPemFile;
};

// An HTTPS server on 127.0.0.1 with a certificate of `ca`. Add handlers to Http() before Start().
class TlsTestServer {
public:
  explicit TlsTestServer(const TestCa& ca, const std::string& subjectAltName = "IP:127.0.0.1,DNS:localhost");
  ~TlsTestServer();
  TlsTestServer(const TlsTestServer&) = delete;
  TlsTestServer& operator=(const TlsTestServer&) = delete;

  httplib::SSLServer& Http() { return *FServer; }
  void Start();
  void Stop();
  int Port() const { return FPort; }
  // "https://127.0.0.1:<port>" followed by the path.
  std::string Url(const std::string& path = "/") const;
  // From a handler: resets the TCP connection the request came on (RST, as a crashed or
  // overloaded server does); the handler's answer then goes nowhere.
  void ResetConnection(const httplib::Request& request) const;

private:
  std::pair<X509Ptr, KeyPtr> FIdentity;
  std::unique_ptr<httplib::SSLServer> FServer;
  std::thread FThread;
  int FPort = 0;
};

}  // namespace tlytest
