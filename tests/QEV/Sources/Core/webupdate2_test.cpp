/*
 * Drives the web update component against a local TLS test server that serves a manifest and an
 * updater behind basic authentication. The fixture starts the server, points curl at the test CA
 * through CURL_CA_BUNDLE, and installs a manual main-thread queue. CheckNewVersion works in the
 * background and delivers its end event through that queue, so Check pumps the queue until the
 * event has stored an Offer. The tables cover which manifest entry is offered, silent failures, a
 * component destroyed mid-check, and the updater download with its file permissions and error
 * messages.
 */
#include "qev.components.webupdate2.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "platform.threading.manualqueue.h"
#include "platform.xml.h"
#include "qev.core.task.h"
#include "test_files.h"
#include "tls_test_server.h"

namespace {

namespace fs = std::filesystem;
using platform::threading::ManualMainThreadQueue;

// Offer records the three values passed to the end event. The defaulted == and the stream operator
// let EXPECT_EQ compare and print it.
struct Offer {
  bool exists;
  std::string path, description;
  bool operator==(const Offer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Offer& o) {
  return out << "{" << o.exists << ", '" << o.path << "', '" << o.description << "'}";
}

// An update server behind basic authentication (joe / s3cret) with a manifest and an updater; the
// test's thread is the main thread.
class WebUpdateTest : public testing::Test {
protected:
  WebUpdateTest() {
    platform::xml::InitParser();
    // On a header mismatch, authorised sets 401 on the response itself. The handlers then simply
    // return, and the client sees Unauthorized.
    auto authorised = [](const httplib::Request& req, httplib::Response& res) {
      if (req.get_header_value("Authorization") == "Basic am9lOnMzY3JldA==") return true;
      res.status = 401;
      return false;
    };
    server.Http().Get("/upd/update.xml",
                      [this, authorised](const httplib::Request& req, httplib::Response& res) {
                        if (!authorised(req, res)) return;
                        // manifestStatus lets a test make the manifest request fail with a chosen
                        // status after authentication has passed.
                        if (manifestStatus != 200) {
                          res.status = manifestStatus;
                          return;
                        }
                        res.set_content(manifest, "text/xml");
                      });
    server.Http().Get("/upd/setup/update_tly.exe",
                      [this, authorised](const httplib::Request& req, httplib::Response& res) {
                        if (authorised(req, res)) res.set_content(updater, "application/octet-stream");
                      });
    server.Start();
    ::setenv("CURL_CA_BUNDLE", ca.PemFile().c_str(), 1);
    // The component posts its end step to the main-thread queue. Installing the manual queue here
    // means delivery happens only when the test pumps it.
    platform::threading::SetMainThreadQueue(queue);

    // Server URL, path and config combine into /upd/update.xml, the path the manifest handler
    // serves.
    update.SetUpdateServer(server.Url(""));
    update.SetUpdatePath("upd");
    update.SetUpdateConfig("update.xml");
    update.SetUserName("joe");
    update.SetPassword("s3cret");
    update.SetAppDataDir(folder.Path());
    update.SetOnEndCheckVersion(
        [this](TqevWEBUpdate2* sender, bool exists, const std::string& path, const std::string& description) {
          // The event must name the fixture's own component as its sender.
          EXPECT_EQ(sender, &update);
          offer = Offer{exists, path, description};
        });
  }
  ~WebUpdateTest() override {
    // Background checks may still hold a task manager. Pumping until none is alive, then draining,
    // runs any queued callbacks while the fixture's members still exist and before the queue is
    // unset.
    queue->ProcessUntil([] { return TqevTaskManager::LiveManagerCount() == 0; });
    queue->Drain();
    platform::threading::SetMainThreadQueue(nullptr);
    ::unsetenv("CURL_CA_BUNDLE");
  }

  Offer Check(const std::string& appVersion) {
    // Clearing the previous offer makes the wait below end only on this check's event. Otherwise,
    // in a table loop, the wait would see the last case's offer and return at once.
    offer.reset();
    update.CheckNewVersion(appVersion);
    queue->ProcessUntil([this] { return offer.has_value(); });
    return *offer;
  }

  tlytest::TestCa ca;
  tlytest::TlsTestServer server{ca};
  tlytest::TempFolder folder;
  std::shared_ptr<ManualMainThreadQueue> queue = std::make_shared<ManualMainThreadQueue>();
  std::string manifest;
  int manifestStatus = 200;
  // Four thousand bytes give a known size for checking both the progress reports and the saved
  // file contents.
  std::string updater = std::string(4000, 'u');
  TqevWEBUpdate2 update;
  std::optional<Offer> offer;
};

// Entry builds one update element whose text is the relative setup path and whose description
// embeds the version, so every expected Offer names the entry it came from.
std::string Entry(const std::string& version, const std::string& required = "false") {
  return "<update version=\"" + version + "\" description=\"Frissítés " + version + "\" required=\"" +
         required + "\">setup/tly_" + version + ".exe</update>";
}

std::string Manifest(const std::string& entries) {
  return "<?xml version=\"1.0\"?><updates>" + entries + "</updates>";
}

TEST_F(WebUpdateTest, OffersTheEntryTheManifestWalkEndsOn) {
  struct Case {
    const char* name;
    std::string manifest;
    std::string appVersion;
    Offer expected;
  } cases[] = {
      {"the last newer entry wins",
       Manifest(Entry("2.0.0.0") + Entry("2.1.0.0") + Entry("2.0.5.0")),
       "1.9.0.0",
       {true, "setup/tly_2.0.5.0.exe", "Frissítés 2.0.5.0"}},
      {"a newer required entry first stops the walk",
       Manifest(Entry("2.0.0.0", "true") + Entry("2.1.0.0") + Entry("2.0.5.0")),
       "1.9.0.0",
       {true, "setup/tly_2.0.0.0.exe", "Frissítés 2.0.0.0"}},
      {"a number reads as a Boolean, 0 being false",
       Manifest(Entry("2.0.0.0", "0") + Entry("2.1.0.0", "1") + Entry("2.0.5.0")),
       "1.9.0.0",
       {true, "setup/tly_2.1.0.0.exe", "Frissítés 2.1.0.0"}},
      {"a required entry that is not newer is skipped",
       Manifest(Entry("1.9.0.0", "true") + Entry("2.0.0.0")),
       "1.9.0.0",
       {true, "setup/tly_2.0.0.0.exe", "Frissítés 2.0.0.0"}},
      {"the program is already the newest",
       Manifest(Entry("2.0.0.0") + Entry("2.1.0.0")),
       "2.1.0.0",
       {false, "", ""}},
      // The walk ends at the malformed value, with what it had set for that entry.
      {"a malformed required ends the walk",
       Manifest(Entry("2.0.0.0", "yes") + Entry("2.1.0.0")),
       "1.9.0.0",
       {true, "setup/tly_2.0.0.0.exe", "Frissítés 2.0.0.0"}},
      {"a malformed required on an entry that is not newer is never read",
       Manifest(Entry("1.0.0.0", "yes") + Entry("2.1.0.0")),
       "1.9.0.0",
       {true, "setup/tly_2.1.0.0.exe", "Frissítés 2.1.0.0"}},
      {"a malformed version ends the walk",
       Manifest(Entry("2.x") + Entry("2.1.0.0")),
       "1.9.0.0",
       {false, "", ""}},
      {"a manifest that is not XML", "<updates><update", "1.9.0.0", {false, "", ""}},
      {"an empty manifest", Manifest(""), "1.9.0.0", {false, "", ""}},
  };
  // Every case reuses the fixture's component and server. Only the served manifest text changes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manifest = c.manifest;
    EXPECT_EQ(Check(c.appVersion), c.expected);
  }
}

TEST_F(WebUpdateTest, SavesTheManifestInTheAppDataFolderBeforeReadingIt) {
  manifest = Manifest(Entry("2.0.0.0"));
  update.SetAppDataDir(folder.Path() + "/tallyra/");  // a trailing delimiter is not doubled
  EXPECT_EQ(Check("1.0.0.0"), (Offer{true, "setup/tly_2.0.0.0.exe", "Frissítés 2.0.0.0"}));
  // The manifest is stored in the app data folder under its configured name, byte for byte as
  // served.
  EXPECT_EQ(tly_test::ReadFileBytes(folder.Path() + "/tallyra/update.xml"), manifest);
}

TEST_F(WebUpdateTest, AFailedCheckIsSilent) {
  // Each failure (authentication, an HTTP status, a missing file, no listener) must end with the
  // event reporting no offer rather than with an exception. The arrange steps are not undone, so
  // later cases also run with the earlier changes in place.
  manifest = Manifest(Entry("2.0.0.0"));
  struct Case {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {
      {"wrong password", [this] { update.SetPassword("wrong"); }},
      {"server error", [this] { manifestStatus = 500; }},
      {"no manifest", [this] { update.SetUpdateConfig("missing.xml"); }},
      {"no server", [this] { update.SetUpdateServer("https://127.0.0.1:1"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    EXPECT_EQ(Check("1.0.0.0"), (Offer{false, "", ""}));
  }
}

TEST_F(WebUpdateTest, AComponentGoneBeforeTheEndStepGetsNoEvent) {
  manifest = Manifest(Entry("2.0.0.0"));
  bool called = false;
  {
    // The component is destroyed while its check may still be running. Pumping the queue
    // afterwards must deliver nothing to its handler.
    TqevWEBUpdate2 shortLived;
    shortLived.SetUpdateServer(server.Url(""));
    shortLived.SetUpdatePath("upd");
    shortLived.SetUpdateConfig("update.xml");
    shortLived.SetAppDataDir(folder.Path());
    shortLived.SetOnEndCheckVersion(
        [&](TqevWEBUpdate2*, bool, const std::string&, const std::string&) { called = true; });
    shortLived.CheckNewVersion("1.0.0.0");
  }
  queue->ProcessUntil([] { return TqevTaskManager::LiveManagerCount() == 0; });
  queue->Drain();
  EXPECT_FALSE(called);
}

TEST_F(WebUpdateTest, DownloadsTheUpdaterAsAPrivateExecutableWithProgress) {
  int64_t lastRead = 0, fileSize = 0;
  // The callback sees every download state. The last idsProgressFile read count and the reported
  // size must both reach the updater's 4000 bytes.
  update.SetOnDownload([&](TqevInet*, TqevInetDownloadState state, int, int, int64_t, int64_t, int64_t size,
                           int64_t read, const std::string&, const std::string&, const std::string&, bool&) {
    if (state == TqevInetDownloadState::idsProgressFile) lastRead = read;
    fileSize = size;
  });
  std::string local = folder.Path() + "/tallyra/update_tly.exe";
  // The tallyra folder does not exist yet, so DownloadFile creates it.
  ASSERT_TRUE(update.DownloadFile("setup/update_tly.exe", local));
  EXPECT_EQ(tly_test::ReadFileBytes(local), updater);
  EXPECT_EQ(fileSize, 4000);  // the size was asked first
  EXPECT_EQ(lastRead, 4000);
  struct stat st {};
  ASSERT_EQ(::stat(local.c_str(), &st), 0);
  // Both the file and the folder created for it get owner-only mode 0700.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  struct stat dir {};
  ASSERT_EQ(::stat((folder.Path() + "/tallyra").c_str(), &dir), 0);
  EXPECT_EQ(dir.st_mode & 0777, 0700u);

  // A folder that others can write is refused.
  std::string shared = folder.Path() + "/shared";
  fs::create_directories(shared);
  // perms::all makes the folder writable by everyone. The download refuses such a folder with
  // EFCreateError and leaves no target file behind.
  fs::permissions(shared, fs::perms::all);
  EXPECT_THROW(update.DownloadFile("setup/update_tly.exe", shared + "/update_tly.exe"),
               platform::rtl::EFCreateError);
  EXPECT_FALSE(fs::exists(shared + "/update_tly.exe"));
}

TEST_F(WebUpdateTest, DownloadErrorsGoToTheCaller) {
  // The 401 message names the server folder, and the 404 message names the full file URL. Both end
  // with the server's reason phrase in quotes, with CRLF between the lines.
  struct Case {
    const char* name;
    std::string password, relative;
    int code;
    std::string message;
  } cases[] = {
      {"wrong password", "wrong", "setup/update_tly.exe", 401,
       "Nem sikerület bejelentkezni a frissítési oldalra!\r\nOldal: '" + server.Url("/upd/setup/") +
           "'\r\nEredeti hibaüzenet:\r\n\"Unauthorized\""},
      {"missing file", "s3cret", "setup/missing.exe", 404,
       "Nem található a(z) " + server.Url("/upd/setup/missing.exe") +
           " fájl!\r\nEredeti hibaüzenet:\r\n\"Not Found\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    update.SetPassword(c.password);
    try {
      // Unlike the version check, download failures are thrown to the caller as EqevInetException,
      // carrying the HTTP status as the error code.
      update.DownloadFile(c.relative, folder.Path() + "/u.exe");
      ADD_FAILURE() << "no EqevInetException";
    } catch (const EqevInetException& e) {
      EXPECT_EQ(e.ErrorCode(), c.code);
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

}  // namespace
