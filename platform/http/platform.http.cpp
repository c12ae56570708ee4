/*
 * Runs HTTPS requests over libcurl's multi interface, with one easy handle and one multi handle
 * per Client. Its own poll loop drives each transfer so that a cancel, idle time or a too-low
 * receive rate can end it. Perform checks that the URL is https and follows redirects itself, one
 * hop per PerformOnce call, and only to the same host and port. PerformOnce sets up the handle
 * anew for each request and gives a stack Transfer to curl's header, body, progress and
 * pre-request callbacks. After the loop it turns the state those callbacks left into a Response or
 * an EHttpError.
 */
#include "platform.http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>

namespace platform::http {
namespace {

using Clock = std::chrono::steady_clock;

// Sizes must match first, then each byte is compared after ASCII case folding, so "Content-Length"
// equals "content-length".
bool SameTextAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Strips only space, tab, CR and LF from both ends, for example "  a\r\n" gives "a"; text made
// only of those characters gives "".
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return std::string(s.substr(b, e - b));
}

void GlobalInit() {
  static std::once_flag once;
  // curl_global_init must run once per process before any handle is made; call_once keeps clients
  // built on several threads from racing on it.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlParts {
  std::string Scheme, Host, Port;
};

// Lets curl's own parser split the URL. A URL curl rejects, or a missing scheme, host or port,
// gives nullopt.
std::optional<UrlParts> ParseUrl(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> h(curl_url(), &curl_url_cleanup);
  if (!h || curl_url_set(h.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  UrlParts parts;
  auto get = [&](CURLUPart what, std::string& out, unsigned flags) {
    char* v = nullptr;
    if (curl_url_get(h.get(), what, &v, flags) != CURLUE_OK) return false;
    out = v;
    curl_free(v);
    return true;
  };
  if (!get(CURLUPART_SCHEME, parts.Scheme, 0) || !get(CURLUPART_HOST, parts.Host, 0) ||
      !get(CURLUPART_PORT, parts.Port, CURLU_DEFAULT_PORT))
    return std::nullopt;
  return parts;
}

// The parts of an https URL with a host; nullopt for any other text.
std::optional<UrlParts> ParseHttpsUrl(const std::string& url) {
  auto parts = ParseUrl(url);
  if (!parts || !SameTextAscii(parts->Scheme, "https") || parts->Host.empty()) return std::nullopt;
  return parts;
}

bool IsRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Maps the curl codes that have their own FailureKind; every other code, including resolve and
// connect failures, counts as Transport.
FailureKind KindOf(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return FailureKind::Timeout;
    case CURLE_PARTIAL_FILE:
      return FailureKind::ShortBody;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
      return FailureKind::Tls;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return FailureKind::Refused;
    default:
      return FailureKind::Transport;
  }
}

// True when curl's failure was a reset by the peer, during the handshake or later. The message
// holds curl's first failure, which a reset in the handshake may leave under a later code
// (connect or TLS failure); the system's error number only counts for a socket failure.
bool IsResetByPeer(CURL* easy, CURLcode code, std::string_view message) {
  const std::string_view reset = "reset by peer";
  // Each message character is lower-cased and compared with the lower-case pattern, so "Connection
  // Reset by Peer" also matches.
  if (std::search(message.begin(), message.end(), reset.begin(), reset.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == y;
      }) != message.end())
    return true;
  // The OS error number is looked at only for send, receive and TLS-connect failures, where it can
  // belong to this socket.
  if (code != CURLE_RECV_ERROR && code != CURLE_SEND_ERROR && code != CURLE_SSL_CONNECT_ERROR) return false;
  long osError = 0;
  return curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osError) == CURLE_OK && osError == ECONNRESET;
}

}  // namespace

// Returns the first header whose name matches without regard to case; later duplicates are
// ignored.
std::optional<std::string> Response::Header(std::string_view name) const {
  for (const auto& [key, value] : ResponseHeaders)
    if (SameTextAscii(key, name)) return value;
  return std::nullopt;
}

std::optional<int64_t> Response::ContentLength() const {
  auto text = Header("Content-Length");
  if (!text || text->empty()) return std::nullopt;
  int64_t n = 0;
  for (char c : *text) {
    // Any non-digit, including a sign or an inner space, rejects the value. The bound check runs
    // before each multiply so that n*10+9 cannot overflow int64.
    if (c < '0' || c > '9' || n > (INT64_MAX - 9) / 10) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

bool IsHttpsUrl(const std::string& url) {
  return ParseHttpsUrl(url).has_value();
}

// State of one request while curl runs it; the callbacks write here.
struct Client::Transfer {
  // Points at the owning client's options; the Transfer lives only inside one PerformOnce call.
  const ClientOptions* Options = nullptr;
  BodySink* Sink = nullptr;
  bool NoBody = false;  // HEAD: the announced length is not sent
  Response Answer;
  bool HeadDone = false;
  bool IsRedirect = false;
  bool SinkStopped = false;
  bool TooLarge = false;       // the body went past MaxBodySize
  bool ResendRefused = false;  // curl would have sent the request a second time
  // Counts the calls of OnRequestStart; a count above 1 means curl tried to send the request
  // again.
  int RequestsStarted = 0;
  std::exception_ptr Error;  // raised by a callback of the caller
  int64_t Received = 0;      // body bytes of the final answer
  int64_t Arrived = 0;       // every byte of the answer, head included
  // Time of the last received byte; the poll loop compares it with ReadTimeout.
  Clock::time_point LastActivity = Clock::now();
  // The minimum-rate window: when it began and how many bytes had arrived then; open once the
  // answer's first byte is in.
  bool AnswerStarted = false;
  Clock::time_point WindowStart;
  int64_t WindowArrived = 0;

  // Called for every header and body chunk, so redirect and interim answers also count as
  // activity. The rate window opens at the first byte of any answer.
  void Arrive(size_t n) {
    LastActivity = Clock::now();
    Arrived += static_cast<int64_t>(n);
    if (!AnswerStarted) {
      AnswerStarted = true;
      WindowStart = LastActivity;
      WindowArrived = 0;
    }
  }

  // A MaxBodySize of 0 turns the check off; otherwise, with a limit of 100, a size of 101 is over
  // it.
  bool OverLimit(int64_t size) const { return Options->MaxBodySize > 0 && size > Options->MaxBodySize; }

  // Runs one step of the caller's sink; false ends the transfer (the sink stopped it or raised).
  template <class Step>
  bool RunSink(Step step) {
    try {
      if (step() == BodySink::Next::Continue) return true;
      SinkStopped = true;
    } catch (...) {
      Error = std::current_exception();
    }
    return false;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    t->Arrive(n);
    std::string_view line(data, n);
    // A status line begins each answer, including 1xx interim answers and a retry after
    // authentication, so the headers gathered so far are thrown away.
    if (line.starts_with("HTTP/")) {
      // A new status line: an interim answer or a new one after authentication starts over.
      t->Answer.ResponseHeaders.clear();
      t->HeadDone = false;
      std::string status = Trim(line);
      size_t sp = status.find(' ');
      // For "HTTP/1.1 404 Not Found" the status is 404 and the text is "Not Found". For "HTTP/2
      // 200" there is no second space, so the text stays empty.
      t->Answer.Status = sp == std::string::npos ? 0 : std::atol(status.c_str() + sp + 1);
      size_t sp2 = sp == std::string::npos ? std::string::npos : status.find(' ', sp + 1);
      t->Answer.StatusText = sp2 == std::string::npos ? std::string() : status.substr(sp2 + 1);
      return n;
    }
    std::string trimmed = Trim(line);
    if (trimmed.empty()) {
      // The blank line after a 1xx head is skipped; the real head follows with its own status
      // line.
      if (t->Answer.Status >= 100 && t->Answer.Status < 200) return n;
      t->HeadDone = true;
      // A redirect status without a Location header is treated as the final answer, and its body
      // is read.
      t->IsRedirect = IsRedirectStatus(t->Answer.Status) && t->Answer.Header("Location").has_value();
      // The announced length is checked before any body arrives. Returning 0 from a header
      // callback makes curl abort the transfer. HEAD answers are exempt because their announced
      // length is never sent.
      if (!t->IsRedirect && !t->NoBody && t->OverLimit(t->Answer.ContentLength().value_or(0))) {
        t->TooLarge = true;
        return 0;
      }
      // Start runs only for the final answer's head; a Stop or an exception aborts the transfer
      // here.
      if (!t->IsRedirect && t->Sink && !t->RunSink([t] { return t->Sink->Start(t->Answer); })) return 0;
      return n;
    }
    size_t colon = trimmed.find(':');
    // Header lines without a colon are dropped; the name and value are trimmed separately.
    if (colon != std::string::npos)
      t->Answer.ResponseHeaders.emplace_back(Trim(trimmed.substr(0, colon)), Trim(trimmed.substr(colon + 1)));
    return n;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    t->Arrive(n);
    // The body of a redirect is read and thrown away; it does not count toward Received or the
    // size limit.
    if (t->IsRedirect) return n;
    // The limit is checked before the chunk is counted. With a limit of 100, Received at 90 and a
    // chunk of 20, 110 is over it, so the transfer aborts and nothing is stored.
    if (t->OverLimit(t->Received + static_cast<int64_t>(n))) {
      t->TooLarge = true;
      return 0;
    }
    t->Received += static_cast<int64_t>(n);
    if (!t->Sink) {
      t->Answer.Body.append(data, n);
      return n;
    }
    // Returning fewer bytes than curl handed over makes curl end the transfer with a write error.
    return t->RunSink([&] { return t->Sink->Write(data, n); }) ? n : 0;
  }

  // Called before each request goes out. A second call within one transfer is curl resending the
  // request on a fresh connection after a kept one died under it: refused.
  static int OnRequestStart(void* user, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(user);
    // The first call lets the request go out; any later call aborts instead of sending it again.
    if (++t->RequestsStarted == 1) return CURL_PREREQFUNC_OK;
    t->ResendRefused = true;
    return CURL_PREREQFUNC_ABORT;
  }

  static int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // Progress is reported only for the final answer once its head is complete, so the callback
    // never sees redirect or interim bytes.
    if (!t->Options->OnProgress || t->IsRedirect || !t->HeadDone) return 0;
    try {
      t->Options->OnProgress(dlnow, dltotal);
    } catch (...) {
      t->Error = std::current_exception();
      // A non-zero return makes curl abort; the stored exception is rethrown later by PerformOnce.
      return 1;
    }
    return 0;
  }
};

Client::Client(ClientOptions options) : FOptions(std::move(options)) {
  GlobalInit();
  FEasy = curl_easy_init();
  FMulti = curl_multi_init();
  // On failure, the handle that did get made is freed before the throw, because the destructor
  // never runs for a constructor that throws.
  if (!FEasy || !FMulti) {
    if (FEasy) curl_easy_cleanup(static_cast<CURL*>(FEasy));
    if (FMulti) curl_multi_cleanup(static_cast<CURLM*>(FMulti));
    throw EHttpError(FailureKind::Transport, "The HTTP client could not be created");
  }
  // One connection per client, kept open between its requests.
  curl_multi_setopt(static_cast<CURLM*>(FMulti), CURLMOPT_MAXCONNECTS, 1L);
}

Client::~Client() {
  curl_multi_cleanup(static_cast<CURLM*>(FMulti));
  curl_easy_cleanup(static_cast<CURL*>(FEasy));
}

void Client::Cancel() {
  FCancelled.store(true);
  // Wakes a curl_multi_poll that may be waiting, so the loop sees the flag without waiting for its
  // poll timeout.
  curl_multi_wakeup(static_cast<CURLM*>(FMulti));
}

void Client::ResetCancel() {
  FCancelled.store(false);
}

// The first URL's host and port become the origin that every redirect must keep.
Response Client::Perform(const Request& request, BodySink* sink) {
  const auto origin = ParseHttpsUrl(request.Url);
  if (!origin) throw EHttpError(FailureKind::Refused, "Only https addresses are allowed");
  Request current = request;
  // With MaxRedirects 5, five redirects are followed; a sixth redirect answer, seen when redirects
  // is 5, throws.
  for (int redirects = 0;; ++redirects) {
    std::string redirectTo;
    Response answer = PerformOnce(current, sink, redirectTo);
    if (redirectTo.empty()) return answer;
    const auto target = ParseHttpsUrl(redirectTo);
    // Hosts are compared without regard to case. Ports are compared as text, with the default port
    // already filled in by ParseUrl.
    if (!target || !SameTextAscii(target->Host, origin->Host) || target->Port != origin->Port)
      throw EHttpError(FailureKind::RedirectRefused,
                       "A redirect away from https or from the host was refused");
    if (redirects >= FOptions.MaxRedirects)
      throw EHttpError(FailureKind::RedirectRefused, "Too many redirects");
    // A 303 always turns into a body-less GET, and a 301 or 302 does so only after a POST. A 307
    // or 308 keeps the method and the body.
    if (answer.Status == 303 ||
        ((answer.Status == 301 || answer.Status == 302) && current.Method == "POST")) {
      current.Method = "GET";
      current.Body.clear();
    }
    current.Url = redirectTo;
  }
}

// Runs a single request without following redirects. It sets redirectTo when the answer is a
// redirect whose target curl could resolve.
Response Client::PerformOnce(const Request& request, BodySink* sink, std::string& redirectTo) {
  if (FCancelled.load()) throw EHttpError(FailureKind::Cancelled, "The request was cancelled");
  auto* easy = static_cast<CURL*>(FEasy);
  auto* multi = static_cast<CURLM*>(FMulti);
  // Clears every option the previous request set, so nothing carries over between requests.
  curl_easy_reset(easy);

  Transfer t;
  t.Options = &FOptions;
  t.Sink = sink;
  t.NoBody = request.Method == "HEAD";
  // curl may write up to CURL_ERROR_SIZE bytes into the error buffer.
  static_assert(sizeof(FErrorText) >= CURL_ERROR_SIZE);
  FErrorText[0] = '\0';

  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, &curl_slist_free_all);
  for (const auto& [key, value] : request.RequestHeaders) {
    std::string line = key + ": " + value;
    curl_slist* next = curl_slist_append(headers.get(), line.c_str());
    if (!next) throw EHttpError(FailureKind::Transport, "Out of memory");
    // curl_slist_append returns the head of the list, which is the same pointer once the list is
    // not empty. Releasing first keeps reset from freeing the list it is about to hold.
    headers.release();
    headers.reset(next);
  }

  curl_easy_setopt(easy, CURLOPT_URL, request.Url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  // Redirects are followed by Perform, which checks the host of each target.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  std::string caFile = FOptions.CaFile;
  // An empty CaFile falls back to $CURL_CA_BUNDLE; without either, curl uses its built-in CA
  // bundle.
  if (caFile.empty())
    if (const char* env = std::getenv("CURL_CA_BUNDLE"); env && *env) caFile = env;
  if (!caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
  // Keeps curl from using signals for its time-outs, which is required when requests run on
  // threads other than the main one.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FOptions.ConnectTimeout.count()));
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, FErrorText);
  if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());

  if (request.Method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (request.Method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    // Any method other than GET, HEAD and POST, such as PUT, is sent as a custom verb with the
    // body set up the same way as a POST.
    if (request.Method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.Body.data());
  }
  if (!request.UserName.empty()) {
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(easy, CURLOPT_USERNAME, request.UserName.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, request.Password.c_str());
  }

  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::OnRequestStart);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, &t);

  // The transfer must leave the multi handle again before returning; the removal below does that
  // on every path after this point.
  if (curl_multi_add_handle(multi, easy) != CURLM_OK)
    throw EHttpError(FailureKind::Transport, "The request could not be started");

  enum class Abort { None, Cancelled, Stalled, Slow } abort = Abort::None;
  int running = 1;
  const auto readTimeout = FOptions.ReadTimeout;
  // The window is at least 1 ms, so the rate check can never run against a zero-length window.
  const auto rateWindow = std::max(FOptions.MinRateWindow, std::chrono::milliseconds(1));
  // For example, 1024 bytes a second over a 30000 ms window needs 30720 bytes per window.
  const int64_t windowMinimum = FOptions.MinTransferRate * rateWindow.count() / 1000;
  while (true) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    if (!running) break;
    if (FCancelled.load()) {
      abort = Abort::Cancelled;
      break;
    }
    // Idle time counts only once the connection stands; the connect time-out covers the rest.
    // (pre-transfer time stays 0 until the request goes out, also on a reused connection).
    curl_off_t ready = 0;
    curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &ready);
    auto now = Clock::now();
    // Until the request has gone out, idle time keeps resetting to zero.
    if (ready == 0) t.LastActivity = now;
    auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - t.LastActivity);
    if (idle >= readTimeout) {
      abort = Abort::Stalled;
      break;
    }
    if (FOptions.MinTransferRate > 0 && t.AnswerStarted && now - t.WindowStart >= rateWindow) {
      // Arrived includes header bytes, so a peer sending headers also satisfies the rate.
      if (t.Arrived - t.WindowArrived < windowMinimum) {
        abort = Abort::Slow;
        break;
      }
      t.WindowStart = now;
      t.WindowArrived = t.Arrived;
    }
    // Each poll waits at most 100 ms, and no longer than the idle time still allowed, so cancels,
    // stalls and the rate window are checked promptly.
    auto wait = std::min<std::chrono::milliseconds>(readTimeout - idle, std::chrono::milliseconds(100));
    curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::max<int64_t>(wait.count(), 1)), nullptr);
  }

  CURLcode result = CURLE_OK;
  int queued = 0;
  // Drains every queued message; the DONE message carries curl's final result for the transfer.
  while (CURLMsg* msg = curl_multi_info_read(multi, &queued))
    if (msg->msg == CURLMSG_DONE) result = msg->data.result;
  // The redirect target is read only for a transfer that finished on its own with no error.
  if (running == 0 && abort == Abort::None && result == CURLE_OK) {
    char* location = nullptr;
    if (t.IsRedirect && curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
      redirectTo = location;
  }
  // Removing a running transfer closes its connection at once.
  curl_multi_remove_handle(multi, easy);

  // The caller's own exception wins over everything else, because curl reports a sink or progress
  // abort only as a generic error.
  if (t.Error) std::rethrow_exception(t.Error);
  if (abort == Abort::Cancelled) throw EHttpError(FailureKind::Cancelled, "The request was cancelled");
  if (abort == Abort::Stalled)
    throw EHttpError(FailureKind::Timeout,
                     "No data arrived for " + std::to_string(readTimeout.count()) + " ms");
  if (abort == Abort::Slow)
    throw EHttpError(FailureKind::Timeout, "Fewer than " + std::to_string(windowMinimum) +
                                               " bytes arrived in " + std::to_string(rateWindow.count()) +
                                               " ms");
  if (t.TooLarge)
    throw EHttpError(FailureKind::TooLarge,
                     "The answer is larger than " + std::to_string(FOptions.MaxBodySize) + " bytes");
  if (t.ResendRefused)
    throw EHttpError(FailureKind::ConnectionReset,
                     "The connection was reset after the request was sent; the request was not sent again");
  // A sink that stopped the transfer gets the answer without an error, even though curl reports a
  // write error for it.
  if (t.SinkStopped) return t.Answer;
  // This is reached only when curl_multi_perform failed while the transfer was still running.
  if (running != 0) throw EHttpError(FailureKind::Transport, "The transfer failed");
  if (result != CURLE_OK) {
    // The text in the error buffer is more specific than the generic text for the code, so it is
    // preferred when curl filled it.
    std::string message = FErrorText[0] ? std::string(FErrorText) : curl_easy_strerror(result);
    throw EHttpError(IsResetByPeer(easy, result, message) ? FailureKind::ConnectionReset : KindOf(result),
                     std::move(message));
  }
  // This happens when a redirect with a Location header left curl with no target URL to report.
  if (t.IsRedirect && redirectTo.empty())
    throw EHttpError(FailureKind::RedirectRefused, "A redirect without a target");
  if (!t.IsRedirect && request.Method != "HEAD") {
    auto announced = t.Answer.ContentLength();
    // A body that ended early without a curl error is caught here, for example 80 bytes received
    // against a Content-Length of 100.
    if (announced && t.Received < *announced)
      throw EHttpError(FailureKind::ShortBody, "The answer ended before its announced length");
  }
  return t.Answer;
}

}  // namespace platform::http
