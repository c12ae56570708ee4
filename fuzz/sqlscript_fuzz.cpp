// The first byte picks the target, the rest is its input:
//   even: an SQL script (ANSI bytes, and UTF-8 text as such) run against a database that accepts everything;
//   odd:  a multi-script file, opened and extracted whole.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>

#include "platform.text.unicode.h"
#include "qev.database.multiscript.h"
#include "qev.database.scriptparser.h"

namespace {

class TAcceptingDatabase : public IqevScriptDatabase {
public:
  bool IsConnectionActive() override { return true; }
  bool IsTransactionActive() override { return FActive; }
  bool StartTransaction(bool) override { return !std::exchange(FActive, true); }
  void CommitTransaction(bool AClose) override { FActive = !AClose; }
  void RollbackTransaction(bool AClose) override { FActive = !AClose; }
  void ExecSQL(const std::string& ASQL) override {
    if (ASQL.find("FAIL") != std::string::npos) throw EQEVException("failed");
  }
  void CreateDatabase(const std::vector<std::string>&) override {}
  void DropDatabase(const std::vector<std::string>&) override {}
  void ConnectDatabase(const std::vector<std::string>&) override {}
  void SetCharset(const std::string&) override {}

private:
  bool FActive = false;
};

void FuzzScript(const std::string& ABytes, bool AAsAnsi) {
  TAcceptingDatabase db;
  TqevDatabaseScriptParser parser;
  parser.SetDatabaseController(&db);
  if (!ABytes.empty() && ABytes[0] == 'R') parser.SetInternalVersion("2024.3.0.2");
  try {
    if (AAsAnsi) {
      std::istringstream in(ABytes);
      parser.Execute(in);
    } else {
      parser.Execute(ABytes);
    }
  } catch (const platform::rtl::Exception&) {
  }
}

void FuzzMultiScript(const uint8_t* AData, size_t ASize) {
  int fd = ::memfd_create("tly_sqlupd.dat", MFD_CLOEXEC);
  if (fd < 0) return;
  if (ASize > 0 && ::write(fd, AData, ASize) != ssize_t(ASize)) {
    ::close(fd);
    return;
  }
  TqevDatabaseMultiScript file;
  file.SetFileName("/proc/self/fd/" + std::to_string(fd));
  file.SetAddCommit(ASize % 2 == 0);
  try {
    std::ostringstream out;
    file.ExtractScript(out, "", "");
    (void)file.GetNextVersion(file.FirstVersion());
  } catch (const platform::rtl::Exception&) {  // a clear error is the wanted answer to a bad file
  }
  file.CloseMultiScript();
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  if (ASize == 0) return 0;
  const uint8_t selector = AData[0];
  if (selector % 2 == 0) {
    std::string bytes(reinterpret_cast<const char*>(AData + 1), ASize - 1);
    // The parser takes UTF-8 text: bytes that are not go through the ANSI decoding as the stream path does.
    FuzzScript(bytes, selector % 4 == 0 || !platform::text::IsValidUtf8(bytes));
  } else {
    FuzzMultiScript(AData + 1, ASize - 1);
  }
  return 0;
}
