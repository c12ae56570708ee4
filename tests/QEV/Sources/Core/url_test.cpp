/*
 * Tests the static URL helpers on tables of URLs: each URL is split into file name, folder path
 * with and without host, host, protocol, user name and password, and rebuilt without credentials;
 * a second table checks how credentials are replaced.
 */
#include "qev.core.url.h"

#include <gtest/gtest.h>

namespace {

// One row per URL with every part the helpers should extract; an empty string means the part is
// absent.
struct UrlCase {
  const char* url;
  const char* fileName;
  const char* pathWithHost;
  const char* pathWithoutHost;
  const char* host;
  const char* protocol;
  const char* userName;
  const char* password;
  const char* withoutUser;
};

TEST(UrlTest, PartsOfUrls) {
  const UrlCase cases[] = {
      {"https://upd.example.hu/upd/update_tly.exe", "update_tly.exe", "https://upd.example.hu/upd/", "upd/",
       "upd.example.hu", "https", "", "", "https://upd.example.hu/upd/update_tly.exe"},
      {"https://joe:pw@upd.example.hu/a/b/c.xml", "c.xml", "https://upd.example.hu/a/b/", "a/b/",
       "upd.example.hu", "https", "joe", "pw", "https://upd.example.hu/a/b/c.xml"},
      {"https://joe@upd.example.hu/x", "x", "https://upd.example.hu/", "", "upd.example.hu", "https", "joe",
       "", "https://upd.example.hu/x"},
      // Only a host: its last slash follows another one, so there is no folder.
      {"https://upd.example.hu", "upd.example.hu", "", "", "upd.example.hu", "https", "", "",
       "https://upd.example.hu"},
      {"http://localhost/dir\\file.txt?q=1", "q=1", "http://localhost/dir\\file.txt?", "dir\\file.txt?", "",
       "http", "", "", "http://localhost/dir\\file.txt?q=1"},
      // Without "://" the text up to the first delimiter counts as the host.
      {"update.exe", "update.exe", "", "", "update.exe", "", "", "", "update.exe"},
      {"u:p@host.hu/f", "f", "host.hu/", "", "host.hu", "", "u", "p", "host.hu/f"},
  };
  // Every helper works on the full URL by itself, so each expected part is checked against the
  // same input.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(TqevUrl::ExtractFileName(c.url), c.fileName);
    EXPECT_EQ(TqevUrl::ExtractFilePath(c.url, true), c.pathWithHost);
    EXPECT_EQ(TqevUrl::ExtractFilePath(c.url, false), c.pathWithoutHost);
    EXPECT_EQ(TqevUrl::ExtractHost(c.url), c.host);
    EXPECT_EQ(TqevUrl::ExtractProtocol(c.url), c.protocol);
    EXPECT_EQ(TqevUrl::ExtractUserName(c.url), c.userName);
    EXPECT_EQ(TqevUrl::ExtractPassword(c.url), c.password);
    EXPECT_EQ(TqevUrl::RemoveUserNameAndPassword(c.url), c.withoutUser);
  }
}

// An empty user name leaves the URL unchanged even when a password is given; an empty password
// gives "user@" without a colon, and a URL without a protocol gets the credentials at its front.
TEST(UrlTest, ReplaceUserNameAndPassword) {
  struct Case {
    const char* url;
    const char* user;
    const char* password;
    const char* expected;
  } cases[] = {
      {"https://old:x@h.hu/f", "", "pw", "https://old:x@h.hu/f"},  // no user name: unchanged
      {"https://old:x@h.hu/f", "new", "pw", "https://new:pw@h.hu/f"},
      {"https://h.hu/f", "new", "", "https://new@h.hu/f"},
      {"h.hu/f", "u", "p", "u:p@h.hu/f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(TqevUrl::ReplaceUserNameAndPassword(c.url, c.user, c.password), c.expected);
  }
}

}  // namespace
