#pragma once

// Per-user protection of stored credentials: AES-256-GCM under a random key that is made on first use
// and kept in a file (mode 0600, owner only) of the user's own data folder ($XDG_DATA_HOME, else
// ~/.local/share), so only that user on that computer opens the values; another user, or the same
// settings copied to another computer, must enter them again. The stored form is
// "enc1:" + Base64(nonce, cipher text, tag).

#include <string>
#include <string_view>

#include "platform.rtl.exceptions.h"

namespace platform::secret {

TLY_DECLARE_EXCEPTION(ESecretError, platform::rtl::Exception);

inline constexpr std::string_view ProtectedMark = "enc1:";

// Whether a stored value carries the mark of a protected value.
bool IsProtected(std::string_view AStored);

// The stored form of a clear text. Makes the user key when there is none yet; ESecretError when
// the key can neither be read nor made.
std::string Protect(std::string_view AClearText);

// The clear text of a stored value. A value without the mark was stored in clear and comes back as
// it is; a marked value that does not open (another user's key, damaged text) gives "". Never raises.
std::string Unprotect(std::string_view AStored);

// Why a marked value did not open.
enum class TUnprotectFailure {
  ufNone,         // it opened, or it was stored in clear
  ufMalformed,    // not a whole stored form (cut short, not Base64)
  ufNoKey,        // there is no key file: the value was protected by another user or on another computer
  ufKeyUnusable,  // the key file cannot be read or is damaged
  ufRejected      // the key does not open it: another key's value, or a changed byte
};

struct TUnprotected {
  std::string Text;  // as Unprotect gives it
  TUnprotectFailure Failure = TUnprotectFailure::ufNone;
  std::string Reason;  // a sentence for the log, "" when it opened
};

// Unprotect, telling why a marked value did not open. Never raises.
TUnprotected TryUnprotect(std::string_view AStored);

// The folder of the key file: by default the program's folder "TLY" of the user's data folder. Setting
// another one forgets the key read so far.
void SetKeyFolder(const std::string& AFolder);
std::string KeyFolder();
std::string KeyFileName();

}  // namespace platform::secret
