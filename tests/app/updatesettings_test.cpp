/*
 * Tests that loading the update-server settings reads key=value lines into the settings and, when
 * the login is stored in clear, rewrites the file with the user name and password protected. The
 * fixture points the secret module at its own temporary key folder for the test's lifetime and
 * resets it to an empty folder on destruction. The settings file itself lives in a second
 * temporary folder under the standard file name.
 */
#include "app.updatesettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform.secret.protect.h"
#include "test_files.h"

namespace {

class UpdateSettings : public testing::Test {
protected:
  UpdateSettings() { platform::secret::SetKeyFolder(keys.Path().string()); }
  ~UpdateSettings() override { platform::secret::SetKeyFolder(""); }
  // keys is constructed before the constructor body runs, so its folder exists when SetKeyFolder
  // is handed its path.
  tly_test::TTempFolder keys{"tly_keys"};
  tly_test::TTempFolder folder;
  std::string file = folder.File(UpdateSettingsFileName);
};

}  // namespace

TEST_F(UpdateSettings, ALoginInClearIsProtectedOnLoad) {
  tly_test::WriteFileBytes(
      file, "UpdateServer=https://upd.example.hu\r\nUpdatePath = tly/upd\nUserName=joe\nPassword=s3=cret\n");
  const TUpdateServerSettings s = LoadUpdateServerSettings(file);
  EXPECT_EQ(s.UpdateServer, "https://upd.example.hu");
  EXPECT_EQ(s.UpdatePath, "tly/upd");
  EXPECT_EQ(s.UserName, "joe");
  EXPECT_EQ(s.Password, "s3=cret");
  const std::string stored = tly_test::ReadFileBytes(file);
  EXPECT_EQ(stored.find("joe"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("s3=cret"), std::string::npos) << stored;
  // After the rewrite neither clear value appears anywhere in the bytes, and the user name carries
  // the enc1: prefix.
  EXPECT_NE(stored.find("UserName=enc1:"), std::string::npos) << stored;
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The rewritten file is readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Read again, the protected values open to the same login.
  const TUpdateServerSettings again = LoadUpdateServerSettings(file);
  EXPECT_EQ(again.UserName, "joe");
  EXPECT_EQ(again.Password, "s3=cret");
  EXPECT_EQ(again.UpdatePath, "tly/upd");
}

TEST_F(UpdateSettings, MissingOrDamagedSettingsGiveDefaults) {
  const TUpdateServerSettings none = LoadUpdateServerSettings(folder.File("missing.cfg"));
  EXPECT_EQ(none.UpdateServer, TLY_UPDATE_SERVER);
  EXPECT_EQ(none.UserName, "");
  // A line without '=', a 5000-character key and a prefixed password that does not open must all
  // be survived by the load.
  tly_test::WriteFileBytes(file, "no equals sign\n" + std::string(5000, 'x') + "=y\nPassword=enc1:broken\n");
  const TUpdateServerSettings damaged = LoadUpdateServerSettings(file);
  // No UpdateServer line survives, so the built-in default applies, and the unopenable password
  // reads as empty.
  EXPECT_EQ(damaged.UpdateServer, TLY_UPDATE_SERVER);
  EXPECT_EQ(damaged.Password, "");
  // A value that does not open is kept as it was stored: nothing is rewritten.
  EXPECT_NE(tly_test::ReadFileBytes(file).find("Password=enc1:broken"), std::string::npos);
}
