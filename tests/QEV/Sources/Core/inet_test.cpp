#include "qev.core.inet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "test_files.h"
#include "tls_test_server.h"

namespace {

namespace fs = std::filesystem;

struct Event {
  TqevInetDownloadState state;
  int fileCount, index;
  int64_t total, totalRead, fileSize, fileRead;
  std::string url;
};

class InetTest : public testing::Test {
protected:
  InetTest() {
    auto& http = server.Http();
    http.Get("/upd/a.bin", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(fileA, "application/octet-stream");
    });
    http.Get("/upd/b.bin", [this](const httplib::Request& req, httplib::Response& res) {
      if (req.get_header_value("Authorization") != "Basic am9lOnMzY3JldA==") {
        res.status = 401;
        return;
      }
      res.set_content(fileB, "application/octet-stream");
    });
    http.Get("/boom", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    http.Get("/drop", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(5000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;
        sink.write(std::string(2500, 'd').data(), 2500);
        return true;
      });
    });
    server.Start();
    ::setenv("CURL_CA_BUNDLE", ca.PemFile().c_str(), 1);
    inet.SetOnDownload([this](TqevInet*, TqevInetDownloadState state, int count, int index, int64_t total,
                              int64_t totalRead, int64_t fileSize, int64_t fileRead, const std::string& url,
                              const std::string&, const std::string&, bool& cancel) {
      events.push_back({state, count, index, total, totalRead, fileSize, fileRead, url});
      cancel = cancelAfter > 0 && fileRead >= cancelAfter;
    });
  }
  ~InetTest() override { ::unsetenv("CURL_CA_BUNDLE"); }

  std::string Url(const std::string& path) { return server.Url(path); }
  std::string Local(const std::string& name) { return folder.Path() + "/sub/" + name; }

  EqevInetException FailureOf(const std::function<void()>& run) {
    try {
      run();
    } catch (const EqevInetException& e) {
      EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
      return e;
    }
    ADD_FAILURE() << "no EqevInetException";
    return EqevInetException("", 0);
  }

  tlytest::TestCa ca;
  tlytest::TlsTestServer server{ca};
  tlytest::TempFolder folder;
  std::string fileA = std::string(2500, 'a') + std::string(2500, 'A');
  std::string fileB = std::string(3000, 'b');
  TqevInet inet;
  std::vector<Event> events;
  int64_t cancelAfter = 0;
};

TEST_F(InetTest, DownloadsFilesWithEventsInOrder) {
  inet.SetReadSizes(true);
  inet.AddFile(Url("/upd/a.bin"), false, Local("a.bin"));
  // Credentials in the URL travel as authentication, never in the request line.
  std::string withUser = "https://joe:s3cret@127.0.0.1:" + std::to_string(server.Port()) + "/upd/b.bin";
  inet.AddFile(withUser, false, Local("b.bin"));
  ASSERT_TRUE(inet.DownloadFiles());
  EXPECT_FALSE(inet.GetActive());
  EXPECT_EQ(tly_test::ReadFileBytes(Local("a.bin")), fileA);
  EXPECT_EQ(tly_test::ReadFileBytes(Local("b.bin")), fileB);

  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0].state, TqevInetDownloadState::idsInit);
  EXPECT_EQ(events[0].fileCount, 2);
  EXPECT_EQ(events[0].index, 0);
  EXPECT_EQ(events[0].total, 8000);
  // Then per file: one idsInitFile and progress blocks of at most 1014 bytes up to the file's size.
  int64_t totalRead = 0;
  size_t i = 1;
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    int64_t size = k == 1 ? 5000 : 3000;
    ASSERT_LT(i, events.size());
    EXPECT_EQ(events[i].state, TqevInetDownloadState::idsInitFile);
    EXPECT_EQ(events[i].index, k);
    EXPECT_EQ(events[i].totalRead, totalRead);
    EXPECT_EQ(events[i].fileSize, size);
    EXPECT_EQ(events[i].fileRead, 0);
    ++i;
    int64_t fileRead = 0;
    while (i < events.size() && events[i].state == TqevInetDownloadState::idsProgressFile) {
      EXPECT_EQ(events[i].index, k);
      EXPECT_GT(events[i].fileRead, fileRead);
      EXPECT_LE(events[i].fileRead - fileRead, 1014);
      totalRead += events[i].fileRead - fileRead;
      fileRead = events[i].fileRead;
      EXPECT_EQ(events[i].totalRead, totalRead);
      EXPECT_EQ(events[i].total, 8000);
      ++i;
    }
    EXPECT_EQ(fileRead, size);
  }
  EXPECT_EQ(i, events.size());
}

TEST_F(InetTest, ErrorStatusesGiveTheirMessages) {
  const std::string base = "https://127.0.0.1:" + std::to_string(server.Port());
  struct Case {
    std::string url;
    int code;
    std::string message;
  } cases[] = {
      {"https://joe:s3cret@127.0.0.1:" + std::to_string(server.Port()) + "/upd/missing.xml", 404,
       "Nem található a(z) " + base + "/upd/missing.xml fájl!\r\nEredeti hibaüzenet:\r\n\"Not Found\""},
      {base + "/upd/b.bin", 401,
       "Nem sikerület bejelentkezni a frissítési oldalra!\r\nOldal: '" + base +
           "/upd/'\r\nEredeti hibaüzenet:\r\n\"Unauthorized\""},
      {base + "/boom", 500,
       "Hiba a művelet végrehajtása során!\r\nEredeti hibaüzenet:\r\n\"Internal Server Error\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto e = FailureOf([&] { inet.DownloadFile(c.url, false, Local("x")); });
    EXPECT_EQ(e.ErrorCode(), c.code);
    EXPECT_EQ(e.Message(), c.message);
    EXPECT_EQ(e.ClassName(), "EqevInetException");
  }
  // Asking the size meets the same statuses before anything is downloaded.
  inet.SetReadSizes(true);
  events.clear();
  EXPECT_EQ(FailureOf([&] { inet.DownloadFile(base + "/boom", false, Local("x")); }).ErrorCode(), 500);
  EXPECT_TRUE(events.empty());
}

TEST_F(InetTest, TransferFailuresAreCodeOneWithTheCause) {
  // A body that ends before its announced length is a failure, not a finished download.
  auto dropped = FailureOf([&] { inet.DownloadFile(Url("/drop"), false, Local("drop")); });
  EXPECT_EQ(dropped.ErrorCode(), 1);
  EXPECT_TRUE(
      dropped.Message().starts_with("Hiba a művelet végrehajtása során!\r\nEredeti hibaüzenet:\r\n\""));
  server.Stop();
  EXPECT_EQ(FailureOf([&] { inet.DownloadFile(Url("/upd/a.bin"), false, Local("a")); }).ErrorCode(), 1);
}

TEST_F(InetTest, CancelKeepsWhatWasWritten) {
  cancelAfter = 2000;
  auto e = FailureOf([&] { inet.DownloadFile(Url("/upd/a.bin"), false, Local("a.bin")); });
  EXPECT_EQ(e.ErrorCode(), 2);
  EXPECT_EQ(e.Message(), "A felhasználó megszakította a folyamatot!");
  auto kept = tly_test::ReadFileBytes(Local("a.bin"));
  EXPECT_GE(kept.size(), 2000u);
  EXPECT_LT(kept.size(), fileA.size());
}

TEST_F(InetTest, OverwriteQuestion) {
  fs::create_directories(folder.Path() + "/sub");
  tly_test::WriteFileBytes(Local("a.bin"), "old");
  int asked = 0;
  inet.SetOnOverWriteFile([&](TqevInet*, const std::string&, bool& result) {
    ++asked;
    result = false;
  });
  EXPECT_EQ(FailureOf([&] { inet.DownloadFile(Url("/upd/a.bin"), true, Local("a.bin")); }).ErrorCode(), 2);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(tly_test::ReadFileBytes(Local("a.bin")), "old");
  // Without the question the file is replaced.
  EXPECT_TRUE(inet.DownloadFile(Url("/upd/a.bin"), false, Local("a.bin")));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(tly_test::ReadFileBytes(Local("a.bin")), fileA);
}

TEST_F(InetTest, PrivateExecutableIsANewFileOnlyTheUserCanTouch) {
  auto downloadPrivate = [&](const std::string& local) {
    inet.ClearFiles();
    inet.AddFile(Url("/upd/a.bin"), false, local);
    inet.GetInetFile(0).FCreation = TqevInetFileCreation::PrivateExecutable;
    return inet.DownloadFiles();
  };
  // A link planted where the program goes is replaced, never followed.
  std::string decoy = folder.Path() + "/decoy";
  tly_test::WriteFileBytes(decoy, "decoy");
  std::string priv = folder.Path() + "/private";
  fs::create_directories(priv);
  fs::permissions(priv, fs::perms::owner_all);
  fs::create_symlink(decoy, priv + "/update.bin");
  ASSERT_TRUE(downloadPrivate(priv + "/update.bin"));
  EXPECT_EQ(tly_test::ReadFileBytes(decoy), "decoy");
  EXPECT_FALSE(fs::is_symlink(priv + "/update.bin"));
  EXPECT_EQ(tly_test::ReadFileBytes(priv + "/update.bin"), fileA);
  struct stat st {};
  ASSERT_EQ(::stat((priv + "/update.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  std::string shared = folder.Path() + "/shared";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all);
  EXPECT_THROW(downloadPrivate(shared + "/update.bin"), platform::rtl::EFCreateError);
  EXPECT_FALSE(fs::exists(shared + "/update.bin"));
}

}  // namespace
