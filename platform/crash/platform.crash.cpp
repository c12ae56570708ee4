/*
 * Writes crash reports for fatal signals, for std::terminate and for callers' own failures.
 * Install records the report folder and program name and creates the folder. It prepares, outside
 * any handler, the file names and header the signal handler needs, and installs the handlers once.
 * The signal handler uses only those prepared buffers and raw write calls. WriteReport and the
 * terminate handler build their report with ordinary strings. Every report is written to a .tmp
 * file and renamed when complete, and the shared settings are kept under GuardLock.
 */
#include "platform.crash.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "platform.rtl.exceptions.h"
#include "platform.rtl.folders.h"

namespace platform::crash {

namespace {

// SA_RESETHAND is set for each of these five signals, so the default action is back for the second
// occurrence.
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int MaxFrames = 64;

std::mutex GuardLock;
std::string Folder;
std::string Program = "program";
bool Installed = false;

// Prepared when installing, since a signal handler may not allocate.
std::array<char, 4096> SignalReportTemp{};
// Filled by PrepareSignalReport; the names hold only the process id, so each signal report of a
// process goes to the same file.
std::array<char, 4096> SignalReportName{};
std::array<char, 256> SignalHeader{};

void WriteAll(int AFd, const char* AText, std::size_t ALength) {
  // Loops because write may take only part of the text. An interrupted write is retried; any other
  // error drops the rest silently.
  while (ALength > 0) {
    const ssize_t n = ::write(AFd, AText, ALength);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    AText += n;
    ALength -= static_cast<std::size_t>(n);
  }
}

void WriteText(int AFd, const char* AText) {
  WriteAll(AFd, AText, std::strlen(AText));
}

// Digits of a non-negative number without the C library (async-signal-safe).
void WriteNumber(int AFd, long AValue) {
  char digits[24];
  int i = sizeof digits;
  // Digits are filled from the end of the buffer. The do-while writes "0" for zero, and 11 gives
  // "11".
  do {
    digits[--i] = static_cast<char>('0' + AValue % 10);
    AValue /= 10;
  } while (AValue > 0 && i > 0);
  WriteAll(AFd, digits + i, sizeof digits - i);
}

void WriteBacktrace(int AFd) {
  void* frames[MaxFrames];
  const int count = ::backtrace(frames, MaxFrames);
  WriteText(AFd, "\nBack-trace:\n");
  ::backtrace_symbols_fd(frames, count, AFd);
}

std::string TimeStamp(const char* AFormat) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, AFormat, &local);
  return text;
}

void CopyTo(std::array<char, 4096>& ATarget, const std::string& AText) {
  const std::size_t n = std::min(AText.size(), ATarget.size() - 1);
  std::memcpy(ATarget.data(), AText.data(), n);
  ATarget[n] = '\0';
}

void PrepareSignalReport() {
  // The name has no time stamp, unlike WriteReport's, since the signal handler cannot produce one.
  const std::string base = Folder + Program + "-crash-" + std::to_string(::getpid());
  CopyTo(SignalReportName, base + ".txt");
  CopyTo(SignalReportTemp, base + ".tmp");
  const std::string header = Program + " crash report\n";
  const std::size_t n = std::min(header.size(), SignalHeader.size() - 1);
  std::memcpy(SignalHeader.data(), header.data(), n);
  SignalHeader[n] = '\0';
}

void OnFatalSignal(int ASignal) {
  // The report is written to the .tmp name and renamed only after it is closed, so the .txt name
  // never shows a half-written report.
  const int fd = ::open(SignalReportTemp.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    WriteText(fd, SignalHeader.data());
    WriteText(fd, "Fatal signal ");
    WriteNumber(fd, ASignal);
    WriteText(fd, " (");
    // sigabbrev_np can return null for a number it does not know, which is printed as "?".
    WriteText(fd, ::sigabbrev_np(ASignal) ? ::sigabbrev_np(ASignal) : "?");
    WriteText(fd, ")\n");
    WriteBacktrace(fd);
    ::close(fd);
    ::rename(SignalReportTemp.data(), SignalReportName.data());
  }
  // stderr gets the name even when the report could not be opened.
  WriteText(STDERR_FILENO, "Fatal signal ");
  WriteNumber(STDERR_FILENO, ASignal);
  WriteText(STDERR_FILENO, "; crash report: ");
  WriteText(STDERR_FILENO, SignalReportName.data());
  WriteText(STDERR_FILENO, "\n");
  // SA_RESETHAND gave the default action back: the signal ends the process as it would have.
  ::raise(ASignal);
}

[[noreturn]] void OnTerminate() {
  const std::exception_ptr current = std::current_exception();
  // The report is written before the message so that its name can go into the message; an empty
  // name means no report was written.
  const std::string report = WriteReport("std::terminate", current);
  std::fprintf(stderr, "%s: %s; crash report: %s\n", Program.c_str(),
               current ? DescribeException(current).c_str() : "terminate called", report.c_str());
  // The abort must not write a second report over this one.
  ::signal(SIGABRT, SIG_DFL);
  // With SIGABRT back at its default, abort ends the process without entering OnFatalSignal.
  std::abort();
}

void InstallHandlers() {
  // The first back-trace loads the unwinder; afterwards it needs no allocation in a signal handler.
  void* frames[1];
  ::backtrace(frames, 1);

  // The handlers run on this separate static 64 KiB stack, so a SIGSEGV from an exhausted stack
  // can still be reported.
  static std::array<char, 64 * 1024> alternateStack;
  stack_t stack{};
  stack.ss_sp = alternateStack.data();
  stack.ss_size = alternateStack.size();
  ::sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : FatalSignals) ::sigaction(signal, &action, nullptr);
  std::set_terminate(OnTerminate);
}

}  // namespace

void Install(const std::string& AReportFolder, const std::string& AProgramName) {
  // The lock keeps Folder, Program and the prepared buffers consistent with concurrent
  // ReportFolder and WriteReport calls.
  std::lock_guard lock(GuardLock);
  Folder = platform::rtl::IncludeTrailingPathDelimiter(AReportFolder);
  // An empty name keeps the previous one, at first "program".
  if (!AProgramName.empty()) Program = AProgramName;
  std::error_code ec;
  // A folder that cannot be created is not an error here; writing the reports then fails and they
  // return empty names.
  std::filesystem::create_directories(Folder, ec);
  // Runs on every call, so a later Install moves signal reports to the new folder, while the
  // handlers are installed only once.
  PrepareSignalReport();
  if (!Installed) InstallHandlers();
  Installed = true;
}

std::string ReportFolder() {
  std::lock_guard lock(GuardLock);
  return Folder;
}

std::string DescribeException(const std::exception_ptr& AException) {
  // Rethrowing the stored exception lets the catch clauses pick the most specific description.
  if (!AException) return "no exception";
  try {
    std::rethrow_exception(AException);
  } catch (const platform::rtl::Exception& e) {
    return e.ClassName() + ": " + e.what();
  } catch (const std::exception& e) {
    return std::string("std::exception: ") + e.what();
  } catch (...) {
    return "unknown exception";
  }
}

std::string WriteReport(const std::string& AWhere, const std::exception_ptr& AException) {
  std::lock_guard lock(GuardLock);
  // Without a prior Install there is no folder, and no report is written.
  if (Folder.empty()) return "";
  const std::string name =
      Folder + Program + "-crash-" + TimeStamp("%Y%m%d-%H%M%S") + "-" + std::to_string(::getpid()) + ".txt";
  const std::string temp = name + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return "";
  const std::string head = Program + " crash report\nTime: " + TimeStamp("%Y-%m-%d %H:%M:%S") +
                           "\nWhere: " + AWhere + "\nException: " + DescribeException(AException) + "\n";
  WriteText(fd, head.c_str());
  WriteBacktrace(fd);
  // The file is synced before the rename so that a completed name points at data on disk; a failed
  // sync or rename removes the temporary file and returns an empty name.
  const bool written = ::fsync(fd) == 0;
  ::close(fd);
  if (!written || ::rename(temp.c_str(), name.c_str()) != 0) {
    ::unlink(temp.c_str());
    return "";
  }
  return name;
}

}  // namespace platform::crash
