/*
 * Checks the secret store. Protect turns text into an "enc1:"-marked Base64 value, and Unprotect
 * and TryUnprotect turn it back. The AES key lives in a 32-byte file under the folder set by
 * SetKeyFolder. Each test gets its own temporary key folder from the fixture, so key files never
 * carry over between tests. OracleOpen decrypts with OpenSSL alone, which ties the stored layout
 * to a standard cipher rather than to the library's own reading code. The failure cases check the
 * returned empty text and the reported reason, and that reading never makes or replaces a key.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <sys/stat.h>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform.secret.protect.h"
#include "test_files.h"

namespace fs = std::filesystem;
using namespace platform::secret;

using tly_test::ReadFileBytes;
using tly_test::WriteFileBytes;

namespace {

// Opens a stored value with OpenSSL alone: Base64 of nonce (12), cipher text and tag (16), AES-256-GCM
// with "enc1" as associated data.
bool OracleOpen(const std::string& key, const std::string& stored, std::string& clear) {
  // Drops the five-character "enc1:" mark; the rest is the Base64 body.
  const std::string body = stored.substr(5);
  // EVP_DecodeBlock writes three bytes for every four characters; the extra three bytes are slack.
  std::vector<unsigned char> bytes(body.size() / 4 * 3 + 3);
  int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(body.data()),
                          static_cast<int>(body.size()));
  // Fewer than 28 bytes cannot hold the 12-byte nonce plus the 16-byte tag; this also catches the
  // -1 that EVP_DecodeBlock returns on bad input.
  if (n < 28) return false;
  // EVP_DecodeBlock counts padding as zero bytes, so one byte comes off for each trailing '='. A
  // body ending in "==" loses two.
  n -= static_cast<int>(body.size() - body.find_last_not_of('=') - 1);
  bytes.resize(n);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  const unsigned char aad[] = {'e', 'n', 'c', '1'};
  // The cipher text is everything between the nonce and the tag, so its length is the total minus
  // 28.
  clear.assign(bytes.size() - 28, '\0');
  int len = 0;
  // The key file's bytes are the AES-256 key and the first 12 bytes are the nonce. The "enc1"
  // associated data goes in with a null output. DecryptFinal fails unless the 16-byte tag taken
  // from the end matches.
  bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                               reinterpret_cast<const unsigned char*>(key.data()), bytes.data()) == 1 &&
            EVP_DecryptUpdate(ctx, nullptr, &len, aad, sizeof aad) == 1 &&
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(clear.data()), &len, bytes.data() + 12,
                              static_cast<int>(clear.size())) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, bytes.data() + bytes.size() - 16) == 1 &&
            EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(clear.data()) + len, &len) == 1;
  EVP_CIPHER_CTX_free(ctx);
  return ok;
}

class SecretTest : public ::testing::Test {
protected:
  // Every test starts with its key folder under its own temporary root. TearDown points the
  // setting at another path so it no longer names this test's key folder.
  void SetUp() override { SetKeyFolder(Folder("machine")); }
  void TearDown() override { SetKeyFolder(Folder("unused")); }
  std::string Folder(const std::string& name) const { return FRoot.File(name); }

  tly_test::TTempFolder FRoot{"tly_secret"};
};

TEST_F(SecretTest, ProtectedValuesCarryTheMarkAndComeBackWhole) {
  for (const std::string& clear :
       std::vector<std::string>{"Titok123", "", "árvíztűrő tükörfúrógép \"/\\", std::string(1000, 'x')}) {
    // Only the first 20 characters go into the trace, which keeps the 1000-character case
    // readable.
    SCOPED_TRACE(clear.substr(0, 20));
    const std::string stored = Protect(clear);
    // rfind from position 0 matches only a prefix.
    EXPECT_EQ(stored.rfind("enc1:", 0), 0u);
    EXPECT_TRUE(IsProtected(stored));
    // An empty clear text would be found at position 0 of anything, so that case searches for a
    // byte that Base64 never contains.
    EXPECT_EQ(stored.find(clear.empty() ? "\x01" : clear), std::string::npos);
    // The stored value must stay on one line, even for the 1000-character text that line-wrapping
    // Base64 encoders would split.
    EXPECT_EQ(stored.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Unprotect(stored), clear);
    // A fresh nonce each time: the same text is never stored twice alike.
    EXPECT_NE(Protect(clear), stored);
  }
}

TEST_F(SecretTest, StoredFormOpensWithOpenSSLUnderTheKeyFile) {
  const std::string stored = Protect("Jelszó 2024");
  // The key file holds the raw key bytes, exactly 32 for AES-256.
  const std::string key = ReadFileBytes(KeyFileName());
  ASSERT_EQ(key.size(), 32u);
  std::string clear;
  ASSERT_TRUE(OracleOpen(key, stored, clear));
  EXPECT_EQ(clear, "Jelszó 2024");
}

TEST_F(SecretTest, KeyIsMadeOnFirstProtectionOnlyWithOwnerOnlyMode) {
  EXPECT_EQ(KeyFileName(), Folder("machine") + "/machine.key");
  // Before any key exists, a marked value opens to empty text with ufNoKey.
  EXPECT_EQ(Unprotect("enc1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"), "");
  EXPECT_EQ(TryUnprotect("enc1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA").Failure,
            TUnprotectFailure::ufNoKey);
  EXPECT_FALSE(fs::exists(KeyFileName())) << "opening a value makes no key";
  Protect("x");
  struct stat st {};
  ASSERT_EQ(stat(KeyFileName().c_str(), &st), 0);
  // Only the owner may read or write the key file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  // The key stays: a second protection under a forgotten cache reads the same file.
  const std::string key = ReadFileBytes(KeyFileName());
  const std::string stored = Protect("y");
  SetKeyFolder(Folder("machine"));
  EXPECT_EQ(Unprotect(stored), "y");
  EXPECT_EQ(ReadFileBytes(KeyFileName()), key);
  // The folder holds exactly one entry: the key itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder("machine")), fs::directory_iterator()), 1)
      << "no temporary file is left beside the key";
}

TEST_F(SecretTest, ValueWithoutTheMarkIsClearText) {
  // The mark is matched case-sensitively and only at the very start; "enc" is too short to hold
  // it.
  for (const std::string& clear : std::vector<std::string>{"régi jelszó", "", "ENC1:x", " enc1:x", "enc"}) {
    EXPECT_FALSE(IsProtected(clear));
    EXPECT_EQ(Unprotect(clear), clear);
  }
}

// Such a value reads as "", and the caller learns why, so the user can be asked to enter it again.
TEST_F(SecretTest, ValueOfAnotherUserOrDamagedReadsAsEmptyWithTheReason) {
  using enum TUnprotectFailure;
  const std::string stored = Protect("Titok123");
  // A folder with no key file stands for a user who never protected anything.
  SetKeyFolder(Folder("nokey"));
  TUnprotected r = TryUnprotect(stored);
  EXPECT_EQ(r.Text, "");
  EXPECT_EQ(r.Failure, ufNoKey);
  EXPECT_NE(r.Reason.find(KeyFileName()), std::string::npos) << r.Reason;
  EXPECT_FALSE(fs::exists(KeyFileName())) << "reading makes no key";

  // A different key fails GCM authentication, so the result is ufRejected, not ufNoKey.
  SetKeyFolder(Folder("other"));
  Protect("makes the other user's key");
  r = TryUnprotect(stored);
  EXPECT_EQ(r.Text, "");
  EXPECT_EQ(r.Failure, ufRejected);
  EXPECT_FALSE(r.Reason.empty());

  SetKeyFolder(Folder("machine"));
  ASSERT_EQ(Unprotect(stored), "Titok123");
  r = TryUnprotect(stored);
  EXPECT_EQ(r.Text, "Titok123");
  EXPECT_EQ(r.Failure, ufNone);
  EXPECT_EQ(r.Reason, "");
  // Unmarked text is clear text, not a failure.
  EXPECT_EQ(TryUnprotect("in clear").Failure, ufNone);
  std::string flipped = stored;
  // Index 10 is inside the Base64 body, and switching between A and B always changes it.
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  const struct {
    const char* Why;
    std::string Text;
    TUnprotectFailure Failure;
  } cases[] = {
      {"a changed byte", flipped, ufRejected},
      {"cut short", stored.substr(0, stored.size() - 4), ufRejected},
      {"the mark alone", "enc1:", ufMalformed},
      {"not Base64", "enc1:!!!!not*base64", ufMalformed},
      {"too short for nonce and tag", "enc1:QUJD", ufMalformed},
      {"padding inside", "enc1:QQ==QUJD", ufMalformed},
  };
  // Cutting four characters drops one whole Base64 group, so the rest still decodes and fails only
  // on the tag (ufRejected). The ufMalformed cases fail before decryption: no body, invalid
  // characters, "QUJD" decoding to only 3 bytes, or '=' before the end.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(Unprotect(c.Text), "");
    r = TryUnprotect(c.Text);
    EXPECT_EQ(r.Text, "");
    EXPECT_EQ(r.Failure, c.Failure);
    EXPECT_FALSE(r.Reason.empty());
  }
}

TEST_F(SecretTest, DamagedKeyFileIsNeverReplaced) {
  fs::create_directories(Folder("machine"));
  WriteFileBytes(KeyFileName(), "short");
  // A 5-byte key file is damaged; Protect throws instead of writing a new key over it.
  EXPECT_THROW(Protect("x"), ESecretError);
  EXPECT_EQ(Unprotect("enc1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"), "");
  const TUnprotected r = TryUnprotect("enc1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
  EXPECT_EQ(r.Failure, TUnprotectFailure::ufKeyUnusable);
  EXPECT_NE(r.Reason.find("damaged"), std::string::npos) << r.Reason;
  EXPECT_EQ(ReadFileBytes(KeyFileName()), "short");
}

TEST_F(SecretTest, UnusableKeyFolderRaisesOnProtection) {
  WriteFileBytes(Folder("file"), "not a folder");
  // The key folder's parent is a regular file, so the folder cannot be made.
  SetKeyFolder(Folder("file") + "/sub");
  try {
    Protect("x");
    FAIL() << "no exception";
  } catch (const ESecretError& e) {
    EXPECT_EQ(e.ClassName(), "ESecretError");
    // The message names the path that got in the way.
    EXPECT_NE(std::string(e.what()).find(Folder("file")), std::string::npos);
  }
}

}  // namespace
