#pragma once

#include "platform.rtl.exceptions.h"

struct sqlite3;

namespace platform::sqlite {

// An error of the SQLite engine: its extended result code and its own message, unchanged.
class ESQLiteError : public platform::rtl::Exception {
public:
  ESQLiteError(int extendedCode, std::string message)
      : Exception(std::move(message)), FExtendedCode(extendedCode) {}
  std::string ClassName() const override { return "ESQLiteError"; }
  int ExtendedCode() const noexcept { return FExtendedCode; }
  int PrimaryCode() const noexcept { return FExtendedCode & 0xff; }

private:
  int FExtendedCode;
};

// Misuse of a data set or a transaction (wrong state, unknown field, order of ends).
TLY_DECLARE_EXCEPTION(EDatabaseError, platform::rtl::Exception);

// Raises the connection's last error.
[[noreturn]] void RaiseLastError(sqlite3* db);
// Raises when rc is not one of the success codes.
void Check(sqlite3* db, int rc);

}  // namespace platform::sqlite
