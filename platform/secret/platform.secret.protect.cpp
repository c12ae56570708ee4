/*
 * Protects stored values with AES-256-GCM under a 32-byte key that is read from a key file, or
 * made there on the first Protect, then cached in process-wide state guarded by a mutex. Protect
 * gets the key, seals the clear text as nonce, cipher text and tag, and puts ProtectedMark before
 * the Base64 of that. TryUnprotect undoes these steps in reverse order and reports which step
 * failed instead of raising; Unprotect keeps only its text. SetKeyFolder changes where the key
 * file is looked for and drops the cached key, so the next use reads the file in the new folder.
 */
#include "platform.secret.protect.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform.rtl.folders.h"

namespace platform::secret {

namespace {

// A 32-byte key for AES-256, the 12-byte nonce GCM takes directly, and a full 16-byte tag; every
// sealed value is 28 bytes longer than its clear text.
constexpr size_t KeySize = 32;
constexpr size_t NonceSize = 12;
constexpr size_t TagSize = 16;
// Binds the cipher text to its format version.
constexpr std::string_view AssociatedData = "enc1";

// The key bytes, wiped when they go.
struct TKey {
  std::array<unsigned char, KeySize> Bytes{};
  TKey() = default;
  TKey(const TKey&) = default;
  TKey& operator=(const TKey&) = default;
  // Runs for every TKey, including the copies UserKey returns and the cached one, so no key bytes
  // outlive the object that held them.
  ~TKey() { OPENSSL_cleanse(Bytes.data(), Bytes.size()); }
};

// Folder is nullopt until SetKeyFolder; Key is nullopt until the first successful UserKey, and
// again after each SetKeyFolder. Both are read and written only under Lock.
struct TKeyState {
  std::mutex Lock;
  std::optional<std::string> Folder;
  std::optional<TKey> Key;
};

// A function-local static, so it is built on first use and its construction is thread-safe.
TKeyState& State() {
  static TKeyState state;
  return state;
}

std::string DefaultFolder() {
  return platform::rtl::CommonAppDataFolder() + "/TLY";
}

// The caller must hold s.Lock.
std::string FolderLocked(TKeyState& s) {
  return s.Folder ? *s.Folder : DefaultFolder();
}

// The name stays for the files made so far; the key has always been the user's own.
std::string FileNameIn(const std::string& folder) {
  return folder + "/machine.key";
}

// An error of 0 leaves out the system message, as for a damaged key file, where there is no errno.
[[noreturn]] void RaiseKeyError(const std::string& what, const std::string& fileName, int error) {
  std::string message = what + " \"" + fileName + "\"";
  if (error) message += ": " + std::string(std::strerror(error));
  throw ESecretError(message);
}

// Reads the key file: 0 when it is there and whole, ENOENT when it is missing, else the error.
int ReadKeyFile(const std::string& fileName, TKey& key) {
  // Any failure to open returns errno, so a missing file gives ENOENT, which UserKey treats as
  // "make a new key".
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  // One byte more than a key, so a file that is too long shows up as 33 bytes read rather than
  // passing as its first 32.
  unsigned char buffer[KeySize + 1];
  size_t size = 0;
  int error = 0;
  // Reads until the buffer is full or end of file, retrying on EINTR, because a single read may
  // return fewer bytes.
  while (size < sizeof buffer) {
    const ssize_t n = ::read(fd, buffer + size, sizeof buffer - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (n == 0) break;
    size += static_cast<size_t>(n);
  }
  ::close(fd);
  // A file of 31 or 33 bytes both end here as EILSEQ, which UserKey reports as damaged.
  if (!error && size != KeySize) error = EILSEQ;
  if (!error) std::memcpy(key.Bytes.data(), buffer, KeySize);
  // Wiped on every path, since the buffer may hold key bytes even when the read failed.
  OPENSSL_cleanse(buffer, sizeof buffer);
  return error;
}

// Loops because write may take only part of the data; on an error other than EINTR it returns
// false with errno left set for the caller.
bool WriteAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Makes a new key beside the key file and links it into place, so that of two programs starting at
// once only one key wins and the other reads it; the file never appears half written.
void CreateKeyFile(const std::string& folder, const std::string& fileName) {
  std::error_code ec;
  // create_directories does not treat an existing folder as an error, so only a real failure
  // raises.
  std::filesystem::create_directories(folder, ec);
  if (ec) RaiseKeyError("Cannot create the folder of the user key", folder, ec.value());
  // mkstemp replaces the six X with a unique suffix in place, so the temporary name stays beside
  // the key file in the same folder, which link needs.
  std::string temporary = fileName + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());  // mode 0600
  if (fd < 0) RaiseKeyError("Cannot create the user key", fileName, errno);
  TKey key;
  // Each step runs only if the one before succeeded, and fsync puts the bytes on disk before the
  // file can be linked into place.
  bool written = RAND_bytes(key.Bytes.data(), static_cast<int>(KeySize)) == 1;
  written = written && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, key.Bytes.data(), KeySize) &&
            ::fsync(fd) == 0;
  // Taken before close, so that a close failure cannot replace the error of the step that actually
  // failed.
  const int writeError = errno;
  written = ::close(fd) == 0 && written;
  if (!written) {
    ::unlink(temporary.c_str());
    RaiseKeyError("Cannot write the user key", fileName, writeError);
  }
  // link fails with EEXIST if another process put its key file in place first; the temporary name
  // is removed either way, and UserKey then reads whichever key won.
  const bool linked = ::link(temporary.c_str(), fileName.c_str()) == 0;
  const int linkError = errno;
  ::unlink(temporary.c_str());
  // Reaching here with EEXIST is not an error: the existing file is the key to use.
  if (!linked && linkError != EEXIST) RaiseKeyError("Cannot create the user key", fileName, linkError);
}

// The user key; with ACreate a missing key file is made. nullopt when it is missing and not made.
std::optional<TKey> UserKey(bool ACreate) {
  TKeyState& s = State();
  std::lock_guard lock(s.Lock);
  // Once cached, the key is never read from the file again until SetKeyFolder resets it.
  if (s.Key) return s.Key;
  const std::string folder = FolderLocked(s);
  const std::string fileName = FileNameIn(folder);
  TKey key;
  int error = ReadKeyFile(fileName, key);
  // Only a missing file leads to creation; any other read error skips straight to the raises
  // below.
  if (error == ENOENT) {
    if (!ACreate) return std::nullopt;
    CreateKeyFile(folder, fileName);
    // Reads back the file rather than using the bytes just made, because after a lost race the
    // file holds the other process's key.
    error = ReadKeyFile(fileName, key);
  }
  // A damaged key file is never replaced: that would lose every value protected under it.
  if (error == EILSEQ) RaiseKeyError("The user key is damaged", fileName, 0);
  if (error) RaiseKeyError("Cannot read the user key", fileName, error);
  s.Key = key;
  return s.Key;
}

std::string Base64Encode(const std::vector<unsigned char>& bytes) {
  // Four characters for each started group of three bytes, plus one for the terminating zero
  // EVP_EncodeBlock writes; for 5 bytes that is 9, and n comes back as 8.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                static_cast<int>(bytes.size()));
  text.resize(static_cast<size_t>(n));
  return text;
}

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Standard alphabet with "=" padding, nothing else; nullopt for any other text.
std::optional<std::vector<unsigned char>> Base64Decode(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  // Counts at most two trailing "=", the only padding a group of four can carry; they are excluded
  // from the character check that follows.
  size_t padding = 0;
  while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
  for (size_t i = 0; i < text.size() - padding; ++i)
    if (!IsBase64Char(text[i])) return std::nullopt;
  // EVP_DecodeBlock writes three bytes for every four characters, padding included, and its result
  // counts the zero bytes the padding makes.
  std::vector<unsigned char> bytes(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  // Subtracts the padding to get the true length: "QQ==" decodes to 3 bytes, padding is 2, so 1
  // byte is kept.
  if (n < 0 || static_cast<size_t>(n) < padding) return std::nullopt;
  bytes.resize(static_cast<size_t>(n) - padding);
  return bytes;
}

using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

TCipherContext NewContext() {
  TCipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) throw ESecretError("Cannot make a cipher context");
  return ctx;
}

std::vector<unsigned char> Seal(const TKey& key, std::string_view clear) {
  // Layout: 12-byte nonce, then cipher text as long as the clear text, then the 16-byte tag; "abc"
  // gives 31 bytes, which encode to 44 characters.
  std::vector<unsigned char> out(NonceSize + clear.size() + TagSize);
  unsigned char* nonce = out.data();
  unsigned char* body = out.data() + NonceSize;
  if (RAND_bytes(nonce, static_cast<int>(NonceSize)) != 1)
    throw ESecretError("No random bytes for the nonce");
  TCipherContext ctx = NewContext();
  int n = 0;
  int total = 0;
  // The first update passes the associated data with no output buffer, so it is authenticated but
  // not encrypted, and Open must pass the same bytes for the tag to match.
  bool ok =
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.Bytes.data(), nonce) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(AssociatedData.data()),
                        static_cast<int>(AssociatedData.size())) == 1 &&
      EVP_EncryptUpdate(ctx.get(), body, &n, reinterpret_cast<const unsigned char*>(clear.data()),
                        static_cast<int>(clear.size())) == 1;
  total = n;
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), body + total, &n) == 1;
  total += n;
  // GCM adds no padding, so the cipher text must be exactly as long as the clear text, which
  // leaves the tag exactly the last 16 bytes of out.
  ok = ok && static_cast<size_t>(total) == clear.size() &&
       EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(TagSize), body + total) == 1;
  if (!ok) throw ESecretError("Cannot protect the value");
  return out;
}

std::optional<std::string> Open(const TKey& key, const std::vector<unsigned char>& sealed) {
  // Too short to hold a nonce and a tag, so it cannot be a sealed value; TryUnprotect checks the
  // same before it even looks for the key.
  if (sealed.size() < NonceSize + TagSize) return std::nullopt;
  const size_t bodySize = sealed.size() - NonceSize - TagSize;
  const unsigned char* nonce = sealed.data();
  const unsigned char* body = sealed.data() + NonceSize;
  // The tag is copied out because EVP_CIPHER_CTX_ctrl takes a non-const pointer, while sealed is
  // const.
  std::vector<unsigned char> tag(body + bodySize, body + bodySize + TagSize);
  std::string clear(bodySize, '\0');
  TCipherContext ctx = NewContext();
  int n = 0;
  int total = 0;
  bool ok =
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.Bytes.data(), nonce) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(AssociatedData.data()),
                        static_cast<int>(AssociatedData.size())) == 1 &&
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(clear.data()), &n, body,
                        static_cast<int>(bodySize)) == 1;
  total = n;
  // The expected tag must be set before EVP_DecryptFinal_ex, which is where the comparison
  // happens.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(TagSize), tag.data()) == 1;
  // The tag is checked here: a wrong key or a changed byte fails.
  ok = ok && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(clear.data()) + total, &n) == 1;
  if (!ok) {
    // Wiped on failure because the update step already wrote decrypted bytes into clear before the
    // tag was checked.
    OPENSSL_cleanse(clear.data(), clear.size());
    return std::nullopt;
  }
  return clear;
}

}  // namespace

bool IsProtected(std::string_view AStored) {
  // substr clips to the string's length, so a value shorter than the mark compares unequal instead
  // of throwing.
  return AStored.substr(0, ProtectedMark.size()) == ProtectedMark;
}

std::string Protect(std::string_view AClearText) {
  // With ACreate true UserKey either returns a key or raises, so key is never empty here.
  const std::optional<TKey> key = UserKey(true);
  return std::string(ProtectedMark) + Base64Encode(Seal(*key, AClearText));
}

TUnprotected TryUnprotect(std::string_view AStored) {
  // An unmarked value is taken as stored in clear and returned as it is, with no key needed.
  if (!IsProtected(AStored)) return {std::string(AStored), TUnprotectFailure::ufNone, {}};
  const auto failed = [](TUnprotectFailure AFailure, std::string AReason) {
    return TUnprotected{std::string(), AFailure, std::move(AReason)};
  };
  // Checked before the key is looked up, so a damaged value is reported as malformed even on a
  // computer without a key.
  const auto sealed = Base64Decode(AStored.substr(ProtectedMark.size()));
  if (!sealed || sealed->size() < NonceSize + TagSize)
    return failed(TUnprotectFailure::ufMalformed, "The protected value is damaged");
  std::optional<TKey> key;
  try {
    // ACreate false: opening a value never creates a key file, since a new key could not open a
    // value sealed under another one.
    key = UserKey(false);
  } catch (const std::exception& e) {
    return failed(TUnprotectFailure::ufKeyUnusable, e.what());
  }
  // KeyFileName locks State again, which is safe here because UserKey has already released the
  // lock.
  if (!key)
    return failed(TUnprotectFailure::ufNoKey, "There is no key \"" + KeyFileName() +
                                                  "\": the value was protected by another user or computer");
  try {
    if (std::optional<std::string> clear = Open(*key, *sealed))
      return {std::move(*clear), TUnprotectFailure::ufNone, {}};
  } catch (const std::exception& e) {
    return failed(TUnprotectFailure::ufRejected, e.what());
  }
  return failed(TUnprotectFailure::ufRejected,
                "The protected value does not open under this user's key: it was protected under another key "
                "or changed");
}

std::string Unprotect(std::string_view AStored) {
  // Every failure of TryUnprotect leaves Text empty, so here a value that does not open gives "".
  return TryUnprotect(AStored).Text;
}

void SetKeyFolder(const std::string& AFolder) {
  TKeyState& s = State();
  std::lock_guard lock(s.Lock);
  s.Folder = AFolder;
  // Dropping the cached key makes the next UserKey read or create the key file in the new folder.
  s.Key.reset();
}

std::string KeyFolder() {
  TKeyState& s = State();
  std::lock_guard lock(s.Lock);
  return FolderLocked(s);
}

std::string KeyFileName() {
  return FileNameIn(KeyFolder());
}

}  // namespace platform::secret
