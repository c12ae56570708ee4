#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform.rtl.exceptions.h"

namespace platform::http {

// Why a request failed before an answer could be read whole.
enum class FailureKind {
  Transport,        // resolve, connect, send or receive failed
  Tls,              // handshake or certificate check failed
  Timeout,          // connect time-out or the answer stalled longer than the read time-out
  Cancelled,        // Cancel() from another thread
  RedirectRefused,  // a redirect left https or the host
  ShortBody,        // the connection ended before the announced length arrived
  Refused,          // the URL itself is not allowed (not https, malformed)
  TooLarge,         // the answer's body is longer than ClientOptions::MaxBodySize
  ConnectionReset,  // the peer reset the connection (also one a request was already sent on)
};

// A failed request. The message never carries credentials: they travel only as curl options.
class EHttpError : public platform::rtl::Exception {
public:
  EHttpError(FailureKind kind, std::string message)
      : platform::rtl::Exception(std::move(message)), FKind(kind) {}
  std::string ClassName() const override { return "EHttpError"; }
  FailureKind Kind() const noexcept { return FKind; }

private:
  FailureKind FKind;
};

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string Method = "GET";
  std::string Url;  // https only, without user name or password
  Headers RequestHeaders;
  std::string Body;
  std::string UserName;  // basic authentication when not empty
  std::string Password;
};

struct Response {
  long Status = 0;
  std::string StatusText;  // the reason phrase of the status line
  Headers ResponseHeaders;
  std::string Body;  // empty when a BodySink took the body

  // The first header of that name, compared without regard to case.
  std::optional<std::string> Header(std::string_view name) const;
  // Content-Length when the answer announced one.
  std::optional<int64_t> ContentLength() const;
};

// Receives an answer's body as it arrives instead of collecting it in Response::Body.
class BodySink {
public:
  enum class Next { Continue, Stop };
  virtual ~BodySink() = default;
  // Called once, when the final answer's head is complete (also for an answer without body).
  // Stop ends the transfer there without an error.
  virtual Next Start(const Response& head) = 0;
  // Called for each piece of the body; Stop ends the transfer without an error.
  virtual Next Write(const char* data, size_t size) = 0;
};

struct ClientOptions {
  std::string CaFile;  // empty: $CURL_CA_BUNDLE, else the system CA bundle
  std::chrono::milliseconds ConnectTimeout{60000};
  std::chrono::milliseconds ReadTimeout{30000};  // longest time without a received byte
  // Once the answer has begun, at least MinTransferRate bytes a second must arrive, measured over
  // each MinRateWindow, so that a peer sending a byte now and then cannot hold a request forever.
  // 0 turns the floor off.
  int64_t MinTransferRate = 1024;
  std::chrono::milliseconds MinRateWindow{30000};
  // The longest body taken, checked against Content-Length and while the body arrives (also when a
  // BodySink takes it). 0: no limit.
  int64_t MaxBodySize = int64_t(1) << 30;
  int MaxRedirects = 5;
  // Called while a transfer runs: bytes received so far and the announced total (0 when unknown).
  std::function<void(int64_t received, int64_t total)> OnProgress;
};

// One HTTPS client over libcurl: TLS 1.2 or newer with the peer and its host verified,
// redirects followed only to https on the same host, the proxy from the environment.
// It keeps one connection open between requests. A request is sent once only: when the peer resets
// a kept connection after the request went out, the request fails with ConnectionReset instead of
// going out again on a new connection (the server may have acted on it already).
// Requests run on one thread at a time; Cancel() may be called from any thread and closes the
// running transfer at once.
class Client {
public:
  explicit Client(ClientOptions options = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Sends the request and returns the final answer of any status.
  // Exceptions raised by the sink or the progress callback pass through unchanged.
  Response Perform(const Request& request, BodySink* sink = nullptr);

  // Stops the running request, and every later one until ResetCancel().
  void Cancel();
  void ResetCancel();
  bool Cancelled() const noexcept { return FCancelled.load(); }

  const ClientOptions& Options() const noexcept { return FOptions; }

private:
  struct Transfer;
  Response PerformOnce(const Request& request, BodySink* sink, std::string& redirectTo);

  ClientOptions FOptions;
  // curl's error text; registered with the handle for as long as the handle lives.
  char FErrorText[256] = {0};
  void* FEasy = nullptr;   // CURL*
  void* FMulti = nullptr;  // CURLM*
  std::atomic<bool> FCancelled{false};
};

// True when the URL names https and a host (checked with curl's own URL parser).
bool IsHttpsUrl(const std::string& url);

}  // namespace platform::http
