/*
 * Exercises the HTTPS client against a local TLS test server. The server's handlers model normal
 * answers, slow, stalled, truncated, oversized and reset transfers, and redirects. Each test
 * builds a Client from options that trust the test CA and calls Perform with a Request. It then
 * checks either the Response or the FailureKind of the thrown EHttpError. The fixture registers
 * all handlers before starting the server and opens the stall gate before stopping it, so a held
 * handler cannot keep Stop waiting. The reset case's counters are shared with server threads and
 * kept under a mutex.
 */
#include "platform.http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "tls_test_server.h"

using namespace platform::http;
using namespace std::chrono_literals;

namespace {

// Holds a stalled handler until the test ends, so the server can stop.
struct StallGate {
  // Set by the fixture's destructor and read on server threads, hence atomic.
  std::atomic<bool> Open{false};
  void Wait(httplib::DataSink& sink) {
    // A ten-second cap keeps a handler from waiting forever if the gate is never opened.
    auto until = std::chrono::steady_clock::now() + 10s;
    // The wait also ends once the client has gone, so a cancelled or timed-out request frees the
    // handler early.
    while (!Open && sink.is_writable() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(10ms);
  }
};

class HttpTest : public testing::Test {
protected:
  HttpTest() {
    auto& http = server.Http();
    http.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
      // Echoes the Authorization header back so a test can see the credentials the client sent.
      res.set_header("X-Auth", req.get_header_value("Authorization"));
      res.set_content("hello world", "text/plain");
    });
    http.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
      // The client's port identifies its connection: two answers with the same port came over one
      // connection.
      res.set_content(std::to_string(req.remote_port), "text/plain");
    });
    http.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      // 200000 bytes with a declared length, used by the progress and size-limit tests.
      res.set_content(std::string(200000, 'x'), "application/octet-stream");
    });
    http.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.status = 201;
      res.set_header("X-Type", req.get_header_value("Content-Type"));
      res.set_content(req.body, "application/xml");
    });
    http.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      // Declares 100 bytes but sends only the first 10, then waits at the gate, so the client sees
      // silence until it times out or is cancelled.
      res.set_content_provider(100, "text/plain", [this](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset == 0) sink.write("0123456789", 10);
        gate.Wait(sink);
        return false;
      });
    });
    http.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(8, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(100ms);
        // Adding the offset picks the next character. One byte goes per call, 100 ms apart, over
        // eight calls: about 800 ms in all, but no gap longer than 100 ms.
        sink.write("abcdefgh" + offset, 1);
        return true;
      });
    });
    http.Get("/drop", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(1000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
        // The first call writes 500 of the declared 1000 bytes, and the second returns false, so
        // the response stops with the body half sent.
        if (offset > 0) return false;
        sink.write(std::string(500, 'y').data(), 500);
        return true;
      });
    });
    http.Get("/to-http", [this](const httplib::Request&, httplib::Response& res) {
      // Same address and port, but plain http.
      res.set_redirect("http://127.0.0.1:" + std::to_string(server.Port()) + "/hello");
    });
    http.Get("/to-other-host", [this](const httplib::Request&, httplib::Response& res) {
      // Keeps https and the port but names the host localhost, which the test expects the client
      // to treat as another host.
      res.set_redirect("https://localhost:" + std::to_string(server.Port()) + "/hello");
    });
    http.Get("/to-same-host",
             [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    // 2 MiB in pieces without a length: an endless body for a client with a smaller limit.
    http.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream",
                                       [](size_t offset, httplib::DataSink& sink) {
                                         // size_t(2) << 20 is 2 MiB; at 64 KiB a piece that is 32
                                         // pieces before done().
                                         if (offset >= (size_t(2) << 20)) {
                                           sink.done();
                                           return true;
                                         }
                                         const std::string piece(64 * 1024, 'z');
                                         // Returning the write's result stops the provider once
                                         // the client has closed the connection.
                                         return sink.write(piece.data(), piece.size());
                                       });
    });
    // 40 bytes, one every 50 ms after the first: never idle, but far below any sensible rate.
    http.Get("/drip", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(40, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
        // The first byte goes at once and each later one after 50 ms: 40 bytes over about 1.95 s,
        // roughly 20 bytes a second.
        if (offset > 0) std::this_thread::sleep_for(50ms);
        return sink.write("d", 1);
      });
    });
    // Thinks for 700 ms, then answers at once.
    http.Get("/think", [](const httplib::Request&, httplib::Response& res) {
      // The pause before any byte is longer than the rate test's 500 ms window but shorter than
      // its 2 s idle time-out.
      std::this_thread::sleep_for(700ms);
      res.set_content(std::string(1000, 't'), "text/plain");
    });
    // The second request on one connection is met by a reset, as a server that fails under load
    // may do after it has already acted on the request.
    http.Post("/reset-second", [this](const httplib::Request& req, httplib::Response& res) {
      // Handlers run on server threads, and the test reads the hit count and the per-port map, so
      // both are guarded.
      std::lock_guard lock(resetLock);
      ++resetHits;
      // The per-port count is the number of requests on one connection. The second is reset after
      // the handler has already counted it.
      if (++requestsOnPort[req.remote_port] == 2) server.ResetConnection(req);
      res.set_content("done", "text/plain");
    });
    server.Start();
    // Every Client built from options trusts the test CA through this file.
    options.CaFile = ca.PemFile();
  }
  ~HttpTest() override {
    // Opening the gate first lets a held /stall handler return, so Stop does not wait up to ten
    // seconds for it.
    gate.Open = true;
    server.Stop();
  }

  // Builds a GET for the test server; callers change Method, Body or credentials afterwards.
  Request Get(const std::string& path) {
    Request r;
    r.Url = server.Url(path);
    return r;
  }

  // Returns the kind of the EHttpError that Perform throws and checks that its text leaves out the
  // test password. A success is recorded as a test failure and returned as Transport, so the
  // caller's comparison fails too.
  FailureKind FailureOf(Client& client, const Request& request) {
    try {
      client.Perform(request);
    } catch (const EHttpError& e) {
      EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
      return e.Kind();
    }
    ADD_FAILURE() << "no failure for " << request.Url;
    return FailureKind::Transport;
  }

  tlytest::TestCa ca;
  tlytest::TlsTestServer server{ca};
  StallGate gate;
  ClientOptions options;
  std::mutex resetLock;
  int resetHits = 0;
  // Requests seen per client port, counted by the /reset-second handler.
  std::map<int, int> requestsOnPort;
};

TEST_F(HttpTest, GetReturnsStatusHeadersAndBodyAndSendsCredentialsAsBasicAuth) {
  Client client(options);
  Request r = Get("/hello");
  r.UserName = "user";
  r.Password = "s3cret";
  Response answer = client.Perform(r);
  EXPECT_EQ(answer.Status, 200);
  EXPECT_EQ(answer.StatusText, "OK");
  EXPECT_EQ(answer.Body, "hello world");
  // ContentLength matches the 11 bytes of "hello world".
  EXPECT_EQ(answer.ContentLength(), 11);
  // A lower-case name finds the Content-Type header, so header lookup ignores case.
  EXPECT_EQ(answer.Header("content-type"), "text/plain");
  // The server echoed the Authorization header, so this is the Basic value the client built from
  // the user name and password.
  EXPECT_EQ(answer.Header("X-Auth"), "Basic dXNlcjpzM2NyZXQ=");
}

TEST_F(HttpTest, PostSendsBodyAndHeaders) {
  Client client(options);
  Request r = Get("/echo");
  r.Method = "POST";
  r.RequestHeaders = {{"Content-Type", "application/xml"}};
  // Non-ASCII bytes in the body must come back unchanged.
  r.Body = "<a>\xC3\xA1</a>";
  Response answer = client.Perform(r);
  EXPECT_EQ(answer.Status, 201);
  EXPECT_EQ(answer.Body, r.Body);
  EXPECT_EQ(answer.Header("X-Type"), "application/xml");
}

TEST_F(HttpTest, RequestsOfOneClientShareItsConnection) {
  Client client(options);
  std::string first = client.Perform(Get("/port")).Body;
  EXPECT_EQ(client.Perform(Get("/missing")).Status, 404);
  // The same remote port before and after a 404 shows the connection survived an error status.
  EXPECT_EQ(client.Perform(Get("/port")).Body, first);
}

TEST_F(HttpTest, ErrorStatusIsAnAnswerNotAFailure) {
  Client client(options);
  Response answer = client.Perform(Get("/missing"));
  EXPECT_EQ(answer.Status, 404);
  EXPECT_EQ(answer.StatusText, "Not Found");
}

TEST_F(HttpTest, ProgressReportsGrowingCountsUpToTheTotal) {
  // last starts at -1, so the first report always counts as growing; total keeps the last
  // announced length.
  int64_t last = -1, total = 0;
  bool monotonic = true;
  options.OnProgress = [&](int64_t received, int64_t announced) {
    monotonic = monotonic && received >= last;
    last = received;
    total = announced;
  };
  Client client(options);
  Response answer = client.Perform(Get("/big"));
  EXPECT_EQ(answer.Body.size(), 200000u);
  EXPECT_TRUE(monotonic);
  EXPECT_EQ(last, 200000);
  EXPECT_EQ(total, 200000);
}

TEST_F(HttpTest, ReadTimeOutCountsIdleTimeNotTheWholeTransfer) {
  // 400 ms is longer than /trickle's 100 ms gaps but far shorter than the time /stall holds its
  // body.
  options.ReadTimeout = 400ms;
  Client client(options);
  // 8 bytes, one every 100 ms: longer than the time-out in all, never idle that long.
  EXPECT_EQ(client.Perform(Get("/trickle")).Body, "abcdefgh");
  EXPECT_EQ(FailureOf(client, Get("/stall")), FailureKind::Timeout);
}

TEST_F(HttpTest, ConnectionDroppedMidBodyIsAFailure) {
  Client client(options);
  // The server declares 1000 bytes and stops after 500, which must fail as ShortBody rather than
  // return a truncated body.
  EXPECT_EQ(FailureOf(client, Get("/drop")), FailureKind::ShortBody);
}

TEST_F(HttpTest, CancelFromAnotherThreadStopsAStalledTransfer) {
  Client client(options);
  std::thread canceller([&] {
    // The 200 ms delay lets the request get under way on /stall before the cancel arrives.
    std::this_thread::sleep_for(200ms);
    client.Cancel();
  });
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(FailureOf(client, Get("/stall")), FailureKind::Cancelled);
  canceller.join();
  // This is well under the gate's ten-second cap, so the cancel, not the gate, ended the transfer.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  // Sticky until reset, so a cancel that comes between two requests is not lost.
  EXPECT_EQ(FailureOf(client, Get("/hello")), FailureKind::Cancelled);
  client.ResetCancel();
  EXPECT_EQ(client.Perform(Get("/hello")).Status, 200);
}

TEST_F(HttpTest, BodyLongerThanTheLimitIsRefused) {
  // A sink that accepts everything and counts the bytes it was given, to see how much of a body
  // got through before a refusal.
  struct Counting : BodySink {
    size_t Taken = 0;
    Next Start(const Response&) override { return Next::Continue; }
    Next Write(const char*, size_t size) override {
      Taken += size;
      return Next::Continue;
    }
  };
  options.MaxBodySize = 100000;
  Client client(options);
  // Announced too long: refused before any of the body is taken.
  Counting announced;
  // The declared 200000 bytes exceed the 100000 limit, both for a body kept in memory and for one
  // given to a sink.
  EXPECT_EQ(FailureOf(client, Get("/big")), FailureKind::TooLarge);
  EXPECT_THROW(client.Perform(Get("/big"), &announced), EHttpError);
  EXPECT_EQ(announced.Taken, 0u);
  // Without a length: refused once the limit is passed, in memory or in a sink.
  EXPECT_EQ(FailureOf(client, Get("/chunked")), FailureKind::TooLarge);
  Counting streamed;
  EXPECT_THROW(client.Perform(Get("/chunked"), &streamed), EHttpError);
  // With 64 KiB pieces the limit is crossed during the second piece, and the sink must not be
  // handed more than 100000 bytes.
  EXPECT_LE(streamed.Taken, 100000u);
  // A body of exactly the limit is whole.
  options.MaxBodySize = 200000;
  Client exact(options);
  EXPECT_EQ(exact.Perform(Get("/big")).Body.size(), 200000u);
}

TEST_F(HttpTest, MinimumRateCountsOnceTheAnswerHasBegun) {
  options.ReadTimeout = 2s;
  // /drip's roughly 20 bytes a second is a tenth of the 200 required here, measured over 500 ms
  // windows.
  options.MinTransferRate = 200;
  options.MinRateWindow = 500ms;
  Client client(options);
  // Thinking longer than the window is no slow transfer; the idle time-out covers it.
  EXPECT_EQ(client.Perform(Get("/think")).Body.size(), 1000u);
  // 20 bytes a second never stalls, yet ends within about one window.
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(FailureOf(client, Get("/drip")), FailureKind::Timeout);
  // 1.5 s is less than the 1.95 s /drip needs in all, so the rate check ended the transfer, not
  // the end of the body.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms);
}

TEST_F(HttpTest, ResetOfAKeptConnectionFailsInsteadOfSendingTheRequestAgain) {
  Client client(options);
  Request r = Get("/reset-second");
  r.Method = "POST";
  r.Body = "<request id=\"1\"/>";
  EXPECT_EQ(client.Perform(r).Body, "done");
  r.Body = "<request id=\"2\"/>";
  // The second POST goes over the kept connection, which the server resets after handling the
  // request.
  EXPECT_EQ(FailureOf(client, r), FailureKind::ConnectionReset);
  {
    std::lock_guard lock(resetLock);
    // A count of 2 shows the client did not send the reset request again on a new connection.
    EXPECT_EQ(resetHits, 2);  // the second request arrived once only
  }
  // The next request goes out on a new connection.
  EXPECT_EQ(client.Perform(Get("/hello")).Status, 200);
}

TEST_F(HttpTest, RedirectsOnlyToHttpsOnTheSameHost) {
  Client client(options);
  // A relative redirect keeps the scheme, host and port, and is followed.
  EXPECT_EQ(client.Perform(Get("/to-same-host")).Body, "hello world");
  EXPECT_EQ(FailureOf(client, Get("/to-http")), FailureKind::RedirectRefused);
  EXPECT_EQ(FailureOf(client, Get("/to-other-host")), FailureKind::RedirectRefused);
}

TEST_F(HttpTest, PlainHttpAddressIsRefused) {
  Client client(options);
  Request r;
  r.Url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/hello";
  EXPECT_EQ(FailureOf(client, r), FailureKind::Refused);
}

TEST_F(HttpTest, CaBundleComesFromTheEnvironmentWhenNoneIsGiven) {
  ::setenv("CURL_CA_BUNDLE", ca.PemFile().c_str(), 1);
  // Built without options, so no CaFile is given; the variable is set before construction.
  Client client;
  Response answer = client.Perform(Get("/hello"));
  ::unsetenv("CURL_CA_BUNDLE");
  EXPECT_EQ(answer.Status, 200);
}

TEST_F(HttpTest, ExceptionOfTheSinkPassesThrough) {
  struct Throwing : BodySink {
    Next Start(const Response&) override { return Next::Continue; }
    Next Write(const char*, size_t) override { throw std::runtime_error("disk full"); }
  } sink;
  Client client(options);
  // The sink's own exception reaches the caller as it is, not wrapped in EHttpError.
  EXPECT_THROW(client.Perform(Get("/big"), &sink), std::runtime_error);
  // The client stays usable after a failed transfer.
  EXPECT_EQ(client.Perform(Get("/hello")).Status, 200);
}

// A server whose certificate must be refused by a client that trusts only `ca`.
struct RefusedCase {
  const char* name;
  bool otherCa;
  const char* subjectAltName;
};

TEST(HttpTlsTest, UntrustedCertificatesAreRefused) {
  const RefusedCase cases[] = {
      {"certificate of an untrusted CA", true, "IP:127.0.0.1,DNS:localhost"},
      {"certificate for another host name", false, "DNS:wrong.example"},
  };
  tlytest::TestCa trusted;
  tlytest::TestCa stranger("Stranger CA");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts its own server with a certificate from the chosen CA and subject names,
    // while the client trusts only trusted.
    tlytest::TlsTestServer server(c.otherCa ? stranger : trusted, c.subjectAltName);
    server.Http().Get(
        "/", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    server.Start();
    ClientOptions options;
    options.CaFile = trusted.PemFile();
    Client client(options);
    Request r;
    r.Url = server.Url("/");
    r.UserName = "user";
    r.Password = "s3cret";
    try {
      client.Perform(r);
      // Reached only if Perform returned an answer.
      ADD_FAILURE() << "accepted";
    } catch (const EHttpError& e) {
      EXPECT_EQ(e.Kind(), FailureKind::Tls) << e.what();
      // A TLS error text must not include the password either.
      EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos);
    }
  }
}

}  // namespace
