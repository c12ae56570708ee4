/*
 * Tests the web-update window and the update check against a local TLS server. The fixture serves
 * an updater of 64 KiB three ways, plus an update manifest. It points the client at the test CA
 * through the environment and installs the main-thread queue that carries background completions.
 * CheckNewVersion runs the manifest check and waits for its callback. The tests then drive
 * Tfrm_WEBUPDATE through the modal hook and a scripted dialog service. They check the downloaded
 * file and its permissions, the button caption in each state, the single dialog shown on failure,
 * and what OfferUpdate returns for each exit code of the updater.
 */
#include "frmwebupdate.h"

#include "app.updater.h"

#include <sys/stat.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "app_shell_fixture.h"
#include "platform.ui.mainthread.h"
#include "qev.components.webupdate2.h"
#include "tls_test_server.h"

namespace {

namespace fs = std::filesystem;

// An update server on the loopback interface with an updater of 64 KiB: with a length, without one
// (chunked), and slowly enough to be cancelled.
class WebUpdateWindow : public tly_app_test::AppShell {
protected:
  void SetUp() override {
    AppShell::SetUp();
    // Served with a length, so the window can compute a percentage.
    server.Http().Get("/upd/setup/update_tly.exe", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/octet-stream");
    });
    server.Http().Get("/upd/setup/chunked.exe", [this](const httplib::Request&, httplib::Response& res) {
      // Chunked with no length; each call sends up to 4096 bytes from offset, so 64 KiB goes out
      // as 16 full chunks before done().
      res.set_chunked_content_provider(
          "application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
            if (offset < body.size())
              sink.write(body.data() + offset, std::min<size_t>(4096, body.size() - offset));
            else
              sink.done();
            return true;
          });
    });
    server.Http().Get("/upd/setup/slow.exe", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream",
                                       [this](size_t offset, httplib::DataSink& sink) {
                                         // Each call writes the first 1024 bytes after a 30 ms
                                         // pause. Up to 50 bodies would be 3200 chunks, about 96
                                         // seconds, so the 150 ms cancel timer always fires
                                         // mid-download.
                                         std::this_thread::sleep_for(std::chrono::milliseconds(30));
                                         if (offset < 50 * body.size())
                                           sink.write(body.data(), 1024);
                                         else
                                           sink.done();
                                         return true;
                                       });
    });
    server.Http().Get("/upd/tallyra_updates.xml", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(manifest, "text/xml");
    });
    server.Start();
    ::setenv("CURL_CA_BUNDLE", ca.PemFile().c_str(), 1);
    // Must be installed before any check, since the end of a check reaches the test through the
    // main-thread queue.
    platform::ui::InstallMainThreadQueue();
    // An empty path gives the bare server address; with the update path "upd", remote names map
    // onto the /upd/ routes above.
    update.SetUpdateServer(server.Url(""));
    update.SetUpdatePath("upd");
    fs::create_directories(local.parent_path());
    // The folder is owner-only; one failure case widens it to everyone so the download refuses to
    // create the file there.
    fs::permissions(local.parent_path(), fs::perms::owner_all);
  }
  void TearDown() override {
    ::unsetenv("CURL_CA_BUNDLE");
    AppShell::TearDown();
  }

  // The update check as the main window runs it: the manifest is read in the background and the end
  // comes through the main-thread queue, then OfferUpdate decides.
  struct Check {
    bool exists = false;
    std::string path, description;
  };
  // result stays empty until the callback fires. ProcessUntil keeps events flowing until it does;
  // on a timeout the expectation fails and a default Check with exists false is returned.
  Check CheckNewVersion(const std::string& AAppVersion) {
    std::optional<Check> result;
    update.SetUpdateConfig("tallyra_updates.xml");
    update.SetAppDataDir(local.parent_path().string());
    update.SetOnEndCheckVersion(
        [&](TqevWEBUpdate2*, bool exists, const std::string& path, const std::string& d) {
          result = Check{exists, path, d};
        });
    update.CheckNewVersion(AAppVersion);
    EXPECT_TRUE(ProcessUntil([&] { return result.has_value(); }));
    return result.value_or(Check{});
  }

  // Version 2099.1.0.0 is newer than 2024.3.0.0 and equal to itself, which the two check tests
  // use.
  std::string manifest =
      "<?xml version=\"1.0\"?><updates><update version=\"2099.1.0.0\" description=\"Tallyra 2099.1\" "
      "required=\"false\">setup/update_tly.exe</update></updates>";
  // Declared before the server, whose threads read it until the server is gone.
  std::string body = std::string(64 * 1024, 'u');
  tlytest::TestCa ca;
  // The server takes ca by reference, so ca must be declared first.
  tlytest::TlsTestServer server{ca};
  TqevWEBUpdate2 update;
  // folder comes from the fixture base; SetUp creates the appdata parent, not the file.
  fs::path local = folder.Path() / "appdata" / "update_tly.exe";
};

}  // namespace

TEST_F(WebUpdateWindow, DownloadsTheUpdaterAndOffersTheInstallation) {
  // What an earlier start left there is replaced, not opened.
  tly_test::WriteFileBytes(local, "old");
  // The sized route and the chunked one must both produce the whole body.
  for (const char* remote : {"setup/update_tly.exe", "setup/chunked.exe"}) {
    SCOPED_TRACE(remote);
    Tfrm_WEBUPDATE form(&update, remote, "Tallyra 2024.4", local.string());
    EXPECT_EQ(form.lb_DESCRIPTION->text(), "Tallyra 2024.4");
    EXPECT_EQ(form.btn_DOWNLOAD->text(), QString::fromUtf8("Letöltés"));
    int lastPercent = -1;
    QObject::connect(form.pb_DOWNLOAD, &QProgressBar::valueChanged, [&](int v) { lastPercent = v; });
    WhenModalShows([&](QWidget*) {
      form.btn_DOWNLOAD->click();  // the download runs inside the click
      // Once the in-click download ends, the state is wsDownloadOk and the button has become the
      // install button.
      EXPECT_EQ(form.State(), wsDownloadOk);
      EXPECT_EQ(form.btn_DOWNLOAD->text(), QString::fromUtf8("Telepít"));
      EXPECT_EQ(form.lb_DESCINFO->text(),
                QString::fromUtf8("Kattintson a telepítés gombra a frissítés telepítéséhez!"));
      EXPECT_EQ(form.lb_FILENAME->text().toStdString(), fs::path(remote).filename().string());
      // Clicking the install caption ends the modal, so Execute returns true.
      form.btn_DOWNLOAD->click();
    });
    EXPECT_TRUE(Tfrm_WEBUPDATE::Execute(form));
    // Without a length the server gives no total: the bar stays at 0 and the download still completes.
    EXPECT_EQ(lastPercent, std::string(remote) == "setup/chunked.exe" ? -1 : 100);
    EXPECT_EQ(tly_test::ReadFileBytes(local), body);
    // The downloaded updater is left with owner-only permissions.
    EXPECT_EQ(fs::status(local).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE(update.OnDownload());  // the progress event is cleared again
    // A successful download raises no dialog.
    EXPECT_TRUE(dialogs->Requests().empty());
  }
}

TEST_F(WebUpdateWindow, CancellingTheDownloadLeavesTheWindowOpenWithClose) {
  Tfrm_WEBUPDATE form(&update, "setup/slow.exe", "x", local.string());
  bool cancelledDuringDownload = false;
  WhenModalShows([&](QWidget*) {
    // The progress handler keeps the window working: this timer clicks "Megszakít" mid-way.
    QTimer::singleShot(150, [&] {
      // Read inside the timer, so it shows the cancel click came while bytes were still arriving.
      cancelledDuringDownload = form.Downloading();
      EXPECT_EQ(form.btn_DOWNLOAD->text(), QString::fromUtf8("Megszakít"));
      // Cancelling switches the caption to close at once.
      form.btn_DOWNLOAD->click();
      EXPECT_EQ(form.btn_DOWNLOAD->text(), QString::fromUtf8("Bezár"));
      form.btn_DOWNLOAD->click();  // ignored while the download is still stopping
    });
    // The download runs inside this click, and the timer fires from the event processing during
    // it. When the click returns, the state is wsClose and the window is still open.
    form.btn_DOWNLOAD->click();
    EXPECT_EQ(form.State(), wsClose);
    EXPECT_TRUE(form.isVisible());
    // Only this click, made after the download has stopped, closes the window, and Execute returns
    // false.
    form.btn_DOWNLOAD->click();
  });
  EXPECT_FALSE(Tfrm_WEBUPDATE::Execute(form));
  EXPECT_TRUE(cancelledDuringDownload);
  const auto requests = dialogs->Requests();
  ASSERT_EQ(requests.size(), 1u);
  // Exactly one dialog, the cancel message, and the partial file is removed.
  EXPECT_EQ(requests[0].Text, "A felhasználó megszakította a folyamatot!");
  EXPECT_FALSE(fs::exists(local));  // no half updater is left behind
}

TEST_F(WebUpdateWindow, AFailedDownloadIsToldAndTheWindowClosesWithFalse) {
  struct Case {
    const char* name;
    std::string remote;
    // Prepares the failure before the window is built; the first case needs nothing.
    std::function<void()> arrange;
    std::string message;
  } cases[] = {
      {"no such file", "setup/missing.exe", [] {}, "Nem található a(z) "},
      {"a folder others may write", "setup/update_tly.exe",
       [this] { fs::permissions(local.parent_path(), fs::perms::all); }, "Cannot create file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    // A fresh scripted service per case, so Requests holds only this case's message.
    dialogs = std::make_shared<TqevScriptedDialogService>();
    SetDialogService(dialogs);
    Tfrm_WEBUPDATE form(&update, c.remote, "x", local.string());
    WhenModalShows([&](QWidget*) {
      form.btn_DOWNLOAD->click();
      EXPECT_EQ(form.btn_DOWNLOAD->text(), QString::fromUtf8("Bezár"));
      form.btn_DOWNLOAD->click();
    });
    EXPECT_FALSE(Tfrm_WEBUPDATE::Execute(form));
    const auto requests = dialogs->Requests();
    ASSERT_EQ(requests.size(), 1u);
    // rfind at position 0 is a prefix test: the message starts with the case's text and may go on
    // with a name or reason.
    EXPECT_EQ(requests[0].Text.rfind(c.message, 0), 0u) << requests[0].Text;
    EXPECT_EQ(requests[0].DlgType, mtInformation);
    EXPECT_FALSE(fs::exists(local));
  }
  // Restores the owner-only permissions the second case widened.
  fs::permissions(local.parent_path(), fs::perms::owner_all);
}

TEST_F(WebUpdateWindow, ANewerVersionIsOfferedAndTheUpdatersExitCodeDecides) {
  // Exit code 0 means success and a restart, 1 and 5 count as cancelled, and 3 as failed; each
  // gives exactly one dialog with the matching text.
  struct Case {
    int code;
    bool restart;
    const char* message;
  } cases[] = {
      {0, true, SUpdateSucceeded},
      {1, false, SUpdateCancelled},
      {5, false, SUpdateCancelled},
      {3, false, SUpdateFailed},
  };
  const std::string programFolder = folder.File("program");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The server's updater is a script that leaves its argument beside itself.
    body = "#!/bin/sh\nprintf '%s' \"$1\" > args.txt\nexit " + std::to_string(c.code) + "\n";
    // Setting a new service per case keeps each case's dialog count at one.
    dialogs = std::make_shared<TqevScriptedDialogService>();
    SetDialogService(dialogs);
    // 2024.3.0.0 is older than the manifest's 2099.1.0.0, so an update exists.
    const Check check = CheckNewVersion("2024.3.0.0");
    ASSERT_TRUE(check.exists);
    QString offered;
    WhenModalShows([&](QWidget* w) {
      auto* form = static_cast<Tfrm_WEBUPDATE*>(w);
      offered = form->lb_DESCRIPTION->text();
      form->btn_DOWNLOAD->click();
      form->btn_DOWNLOAD->click();  // "Telepít"
    });
    // OfferUpdate shows the window with the offered description, and the two clicks download and
    // install. It runs the updater with the program folder and returns whether the program should
    // restart.
    EXPECT_EQ(OfferUpdate(update, check.exists, check.path, check.description, local.parent_path().string(),
                          programFolder),
              c.restart);
    EXPECT_EQ(offered, "Tallyra 2099.1");
    // The script writes args.txt relative to its working folder, so finding it beside local shows
    // the updater runs there and gets a single /directpath argument.
    EXPECT_EQ(tly_test::ReadFileBytes(local.parent_path() / "args.txt"),
              "/directpath=\"" + programFolder + "\"");
    const auto requests = dialogs->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Text, c.message);
  }
}

TEST_F(WebUpdateWindow, NoNewerVersionOrAStoppedServerIsSilent) {
  // Same version as the manifest: nothing newer is found.
  const Check current = CheckNewVersion("2099.1.0.0");
  EXPECT_FALSE(current.exists);
  // With the server stopped, the check fails and must read as no update rather than as an error.
  server.Stop();
  const Check stopped = CheckNewVersion("2024.3.0.0");
  EXPECT_FALSE(stopped.exists);
  for (const Check& check : {current, stopped})
    EXPECT_FALSE(OfferUpdate(update, check.exists, check.path, check.description,
                             local.parent_path().string(), folder.File("program")));
  // Neither result opens a window, shows a dialog or downloads anything.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(dialogs->Requests().empty());
  EXPECT_FALSE(fs::exists(local));
}
