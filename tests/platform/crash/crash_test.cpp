/*
 * Checks the crash reporter. After Install names a report folder and a program name, WriteReport
 * turns a caught exception into a file in that folder. A fatal signal or std::terminate in a child
 * process leaves one report and ends that process with the expected signal. Reports are read back
 * as bytes and searched for header lines, the exception's class and message, and a back-trace
 * section. Each case uses its own temporary folder, so file counts see only that case's reports.
 */
#include "platform.crash.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <vector>

#include "platform.rtl.exceptions.h"
#include "test_files.h"

namespace {

// Reads every entry of the folder as bytes; callers check the count, so a leftover temporary file
// would show up as an extra report.
std::vector<std::string> Reports(const std::filesystem::path& AFolder) {
  std::vector<std::string> reports;
  for (const auto& entry : std::filesystem::directory_iterator(AFolder))
    reports.push_back(tly_test::ReadFileBytes(entry.path()));
  return reports;
}

}  // namespace

TEST(CrashReport, CaughtExceptionIsWrittenWithItsClassAndABacktrace) {
  tly_test::TTempFolder folder("tly_crash");
  // Install must come before WriteReport, which places its file under the folder given here.
  platform::crash::Install(folder.File("reports"), "tly");
  std::exception_ptr error;
  try {
    // A non-ASCII message checks that the report keeps the text's bytes unchanged.
    throw platform::rtl::EArgumentException("Érvénytelen érték");
  } catch (...) {
    // Holding the exception as a pointer lets WriteReport inspect it after the catch block has
    // ended.
    error = std::current_exception();
  }
  // The result is the path of the written file; an empty name means no report was written.
  const std::string name = platform::crash::WriteReport("event loop", error);
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(std::filesystem::path(name).parent_path(), folder.Path() / "reports");
  // Masking with perms::all drops the special bits, so the file must be readable and writable by
  // its owner alone.
  EXPECT_EQ(std::filesystem::status(name).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const std::string report = tly_test::ReadFileBytes(name);
  EXPECT_NE(report.find("tly crash report\n"), std::string::npos);
  EXPECT_NE(report.find("Where: event loop\n"), std::string::npos);
  EXPECT_NE(report.find("Exception: EArgumentException: Érvénytelen érték\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Back-trace:\n"), std::string::npos);
  // Nothing half-written stays behind.
  EXPECT_EQ(Reports(folder.Path() / "reports").size(), 1u);
}

TEST(CrashReport, FatalSignalAndTerminateWriteAReportAndEndTheProcess) {
  // One way to crash: the action, the signal the child must die from, and a line its report must
  // hold.
  struct TCase {
    const char* Name;
    void (*Crash)();
    int Signal;
    const char* Expected;
  } cases[] = {
      {"signal", [] { std::raise(SIGSEGV); }, SIGSEGV, "Fatal signal 11 (SEGV)\n"},
      {"terminate",
       [] {
         try {
           throw platform::rtl::EInvalidOpException("nincs kezelve");
         } catch (...) {
           // Calling terminate inside the catch leaves the exception active, so the report can
           // name it; the child is expected to end by SIGABRT.
           std::terminate();
         }
       },
       SIGABRT, "Exception: EInvalidOpException: nincs kezelve\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tly_test::TTempFolder folder("tly_crash");
    const std::string reports = folder.File("reports");
    // EXPECT_EXIT runs the block in a child process, so Install and the crash touch only the
    // child, whose stderr must mention the report path.
    EXPECT_EXIT(
        {
          platform::crash::Install(reports, "tly");
          c.Crash();
        },
        testing::KilledBySignal(c.Signal), "crash report: " + reports);
    // The parent reads what the child wrote; exactly one file means the report was written once
    // and whole.
    const std::vector<std::string> written = Reports(reports);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NE(written[0].find(c.Expected), std::string::npos) << written[0];
    EXPECT_NE(written[0].find("Back-trace:\n"), std::string::npos);
  }
}
