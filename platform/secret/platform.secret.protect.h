#pragma once

// Machine-scope protection of stored credentials: AES-256-GCM under a random key that is made on
// first use and kept in a file (mode 0600) of the common application-data folder, so every user of
// the computer opens the same values. The stored form is "enc1:" + Base64(nonce, cipher text, tag).

#include <string>
#include <string_view>

#include "platform.rtl.exceptions.h"

namespace platform::secret {

TLY_DECLARE_EXCEPTION(ESecretError, platform::rtl::Exception);

inline constexpr std::string_view ProtectedMark = "enc1:";

// Whether a stored value carries the mark of a protected value.
bool IsProtected(std::string_view AStored);

// The stored form of a clear text. Makes the machine key when there is none yet; ESecretError when
// the key can neither be read nor made.
std::string Protect(std::string_view AClearText);

// The clear text of a stored value. A value without the mark was stored in clear and comes back as
// it is; a marked value that does not open (another machine's key, damaged text) gives "". Never raises.
std::string Unprotect(std::string_view AStored);

// The folder of the key file: by default the program's folder "TLY" of the common application-data
// folder. Setting another one forgets the key read so far.
void SetKeyFolder(const std::string& AFolder);
std::string KeyFolder();
std::string KeyFileName();

}  // namespace platform::secret
