/*
 * Builds a throwaway TLS setup for tests with OpenSSL and httplib: TestCa makes a self-signed
 * P-256 CA and writes it as PEM into a temporary folder, Issue signs server certificates with it,
 * and TlsTestServer serves HTTPS on a loopback port with one such certificate. Start runs the
 * listener on its own thread and returns once it is running; Stop and the destructor stop and join
 * it.
 */
#include "tls_test_server.h"

#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace tlytest {
namespace {

// Every OpenSSL failure here becomes a runtime_error naming the step, so a test fails with a
// readable reason.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

KeyPtr NewKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "key generation");
  return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  // The context hands the extension code the subject and issuer, from which values such as the
  // "hash" key identifier are computed.
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  Check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

X509Ptr NewCert(const std::string& commonName, EVP_PKEY* key, X509* issuer, long serial) {
  X509Ptr cert(X509_new());
  Check(cert != nullptr, "certificate");
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Valid from one hour ago to one day ahead, so a small clock difference does not make it not yet
  // valid.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24L * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  // With no issuer the certificate names itself as issuer, which is how TestCa gets its
  // self-signed root.
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
  return cert;
}

}  // namespace

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tly-test-XXXXXX").string();
  Check(mkdtemp(pattern.data()) != nullptr, "temporary folder");
  FPath = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(FPath, ec);
}

TestCa::TestCa(const std::string& commonName) : FKey(NewKey()) {
  FCert = NewCert(commonName, FKey.get(), nullptr, 1);
  AddExtension(FCert.get(), FCert.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(FCert.get(), FCert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  AddExtension(FCert.get(), FCert.get(), NID_subject_key_identifier, "hash");
  Check(X509_sign(FCert.get(), FKey.get(), EVP_sha256()) > 0, "signing the CA");
  FPemFile = FFolder.Path() + "/ca.pem";
  FILE* f = std::fopen(FPemFile.c_str(), "w");
  Check(f != nullptr, "writing the CA file");
  bool written = PEM_write_X509(f, FCert.get()) == 1;
  std::fclose(f);
  Check(written, "writing the CA file");
}

std::pair<X509Ptr, KeyPtr> TestCa::Issue(const std::string& subjectAltName) const {
  // A static counter shared by all CAs gives issued certificates distinct serials starting at 101.
  static long serial = 100;
  KeyPtr key = NewKey();
  X509Ptr cert = NewCert("Tallyra test server", key.get(), FCert.get(), ++serial);
  AddExtension(cert.get(), FCert.get(), NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(cert.get(), FCert.get(), NID_ext_key_usage, "serverAuth");
  AddExtension(cert.get(), FCert.get(), NID_subject_alt_name, subjectAltName);
  Check(X509_sign(cert.get(), FKey.get(), EVP_sha256()) > 0, "signing the server certificate");
  return {std::move(cert), std::move(key)};
}

TlsTestServer::TlsTestServer(const TestCa& ca, const std::string& subjectAltName)
    : FIdentity(ca.Issue(subjectAltName)),
      FServer(std::make_unique<httplib::SSLServer>(FIdentity.first.get(), FIdentity.second.get())) {
  Check(FServer->is_valid(), "server set-up");
}

TlsTestServer::~TlsTestServer() {
  Stop();
}

void TlsTestServer::Start() {
  FPort = FServer->bind_to_any_port("127.0.0.1");
  Check(FPort > 0, "binding the server");
  // listen_after_bind blocks, so it runs on FThread; the loop below keeps Start from returning
  // before the server accepts, so a first request cannot race the listener.
  FThread = std::thread([this] { FServer->listen_after_bind(); });
  while (!FServer->is_running()) std::this_thread::yield();
}

void TlsTestServer::Stop() {
  // Only a started server has a joinable thread, so Stop without Start or a second Stop does
  // nothing, which lets the destructor call it unconditionally.
  if (FThread.joinable()) {
    FServer->stop();
    FThread.join();
  }
}

// Finds the server-side socket of the request's connection by scanning descriptors for a local
// port equal to the server's and a peer port equal to the client's, then forces an abortive close.
void TlsTestServer::ResetConnection(const httplib::Request& request) const {
  auto portOf = [](int fd, bool peer) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size)
                  : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    // Descriptors that are not IPv4 sockets give -1 and never match.
    return rc == 0 && address.sin_family == AF_INET ? int(ntohs(address.sin_port)) : -1;
  };
  for (int fd = 3; fd < 4096; ++fd) {
    if (portOf(fd, false) != FPort || portOf(fd, true) != request.remote_port) continue;
    // Linger on with a zero timeout makes the final close of the socket send a TCP reset instead
    // of a normal shutdown.
    linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    // The server still holds the descriptor: a fresh unconnected socket takes its number, and
    // the connection's last reference goes with a reset.
    int placeholder = ::socket(AF_INET, SOCK_STREAM, 0);
    Check(placeholder >= 0 && ::dup2(placeholder, fd) == fd, "resetting a connection");
    ::close(placeholder);
    return;
  }
  Check(false, "the connection to reset was not found");
}

std::string TlsTestServer::Url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(FPort) + path;
}

}  // namespace tlytest
