/*
 * Starts programs through posix_spawn from an argument vector, either waiting for them or
 * capturing their combined output line by line. PrepareStart turns the name and command line into
 * argv and chooses PATH lookup. Spawn adds directory, descriptor closing, process group and
 * environment to a TSpawnSetup. The capture sends standard output and error into one non-blocking
 * pipe, polls it in 100 ms steps, runs the installed message pump between steps and feeds the
 * bytes to a TLineSplitter until waitpid reports the exit.
 */
#include "qev.core.exec.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <thread>

extern char** environ;

namespace {

// Set by SetProcessMessages and read on each turn of the capture loop; null means nothing is
// called.
void (*gProcessMessages)() = nullptr;

// The read size of the capture.
constexpr std::size_t kCaptureChunk = 2400;
constexpr int kPollMilliSeconds = 100;

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

class TFd {
public:
  explicit TFd(int fd = -1) : FFd(fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() { Close(); }
  int Get() const { return FFd; }
  void Close() {
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
  }

private:
  int FFd;
};

class TSpawnSetup {
public:
  TSpawnSetup() {
    posix_spawn_file_actions_init(&Actions);
    posix_spawnattr_init(&Attributes);
  }
  TSpawnSetup(const TSpawnSetup&) = delete;
  TSpawnSetup& operator=(const TSpawnSetup&) = delete;
  ~TSpawnSetup() {
    posix_spawn_file_actions_destroy(&Actions);
    posix_spawnattr_destroy(&Attributes);
  }
  posix_spawn_file_actions_t Actions;
  posix_spawnattr_t Attributes;
};

struct TProcessStart {
  std::string Program;
  std::vector<std::string> Arguments;  // argv, the program's own name first
  bool SearchPath = false;
};

bool PrepareStart(std::string_view AProgramName, const std::vector<std::string>& ACommandLine,
                  TProcessStart& start) {
  // Example: " /bin/ls " with {"-l"} gives Program "/bin/ls" and argv {"/bin/ls", "-l"}, spawned
  // without PATH lookup.
  const std::string_view program = TrimBlanks(AProgramName);
  if (!program.empty()) {
    start.Program = std::string(program);
    start.Arguments.push_back(start.Program);
    start.Arguments.insert(start.Arguments.end(), ACommandLine.begin(), ACommandLine.end());
    return true;
  }
  // Without a program name, the first command-line entry is both the program and argv[0]; an empty
  // one cannot be started.
  if (ACommandLine.empty() || ACommandLine.front().empty()) return false;
  start.Program = ACommandLine.front();
  start.Arguments = ACommandLine;
  start.SearchPath = true;
  return true;
}

// The pointers point into texts, which must not change or be destroyed while the vector is in use;
// the closing nullptr is the end marker that exec requires.
std::vector<char*> PointerVector(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the process; `setup` may already hold the caller's redirections.
bool Spawn(TProcessStart& start, std::string_view ADirectory, TExecCreationFlags flags,
           const std::optional<std::vector<std::string>>& environment, TSpawnSetup& setup, pid_t& pid) {
  const std::string directory(TrimBlanks(ADirectory));
  // addchdir_np and addclosefrom_np are glibc extensions; if either cannot be queued, the start is
  // abandoned before anything is spawned.
  if (!directory.empty() && posix_spawn_file_actions_addchdir_np(&setup.Actions, directory.c_str()) != 0)
    return false;
  // Nothing of ours beyond the standard handles reaches the child.
  if (posix_spawn_file_actions_addclosefrom_np(&setup.Actions, 3) != 0) return false;
  if (flags.Effective().Contains(ecfNewProcessGroup)) {
    posix_spawnattr_setpgroup(&setup.Attributes, 0);
    posix_spawnattr_setflags(&setup.Attributes, POSIX_SPAWN_SETPGROUP);
  }
  std::vector<char*> argv = PointerVector(start.Arguments);
  // The environment is copied because posix_spawn takes non-const char* entries while the caller's
  // vector is const.
  std::vector<std::string> envCopy;
  std::vector<char*> envp;
  char** env = environ;
  if (environment) {
    envCopy = *environment;
    envp = PointerVector(envCopy);
    env = envp.data();
  }
  const int rc =
      start.SearchPath
          ? posix_spawnp(&pid, start.Program.c_str(), &setup.Actions, &setup.Attributes, argv.data(), env)
          : posix_spawn(&pid, start.Program.c_str(), &setup.Actions, &setup.Attributes, argv.data(), env);
  return rc == 0;
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A death by signal is reported the shell's way: SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int WaitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // EINTR retries the wait; any other waitpid failure yields -1.
    if (errno != EINTR) return -1;
  }
  return ExitCodeOf(status);
}

// A child nobody waits for is still reaped, so that it leaves no zombie behind.
void ReapLater(pid_t pid) {
  // Detached, so the caller does not block; the thread ends when the child does.
  std::thread([pid] { WaitForExit(pid); }).detach();
}

// Cuts the captured bytes into lines; the last incomplete one stays pending.
class TLineSplitter {
public:
  explicit TLineSplitter(const TCaptureCallback& callback) : FCallback(callback) {}
  void Add(const char* data, std::size_t size) {
    if (!FCallback) return;
    FPending.append(data, size);
    std::size_t start = 0;
    for (std::size_t lf; (lf = FPending.find('\n', start)) != std::string::npos; start = lf + 1)
      Emit(std::string_view(FPending).substr(start, lf - start));
    FPending.erase(0, start);
  }
  void Finish() {
    if (FCallback && !FPending.empty()) Emit(FPending);
    FPending.clear();
  }

private:
  void Emit(std::string_view line) {
    // A CRLF line end loses its carriage return as well: "ok\r\n" is passed on as "ok".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    FCallback(std::string(line));
  }
  // Held by reference, so the callback must outlive the splitter; in ExecuteAndCaptureProcess it
  // is the caller's argument.
  const TCaptureCallback& FCallback;
  std::string FPending;
};

// Reads what the pipe holds now; false once the pipe is closed or broken.
bool Drain(int fd, TLineSplitter& lines) {
  char buffer[kCaptureChunk];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      lines.Add(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // read returning 0 means every writer has closed the pipe; EAGAIN means it is only empty for
    // now and still open.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

}  // namespace

bool TqevExec::ExecuteProcess(int& AExitCode, std::string_view AProgramName,
                              const std::vector<std::string>& ACommandLine, std::string_view ADirectory,
                              bool AWaitForEnd, TExecCreationFlags ACreationFlags,
                              const std::optional<std::vector<std::string>>& AEnvirontment) {
  AExitCode = 0;
  TProcessStart start;
  if (!PrepareStart(AProgramName, ACommandLine, start)) return false;
  TSpawnSetup setup;
  pid_t pid = 0;
  if (!Spawn(start, ADirectory, ACreationFlags, AEnvirontment, setup, pid)) return false;
  if (AWaitForEnd)
    AExitCode = WaitForExit(pid);
  else
    ReapLater(pid);
  return true;
}

bool TqevExec::ExecuteAndCaptureProcess(int& AExitCode, std::string_view AProgramName,
                                        const std::vector<std::string>& ACommandLine,
                                        std::string_view ADirectory, const TCaptureCallback& ACallback,
                                        TExecCreationFlags ACreationFlags,
                                        const std::optional<std::vector<std::string>>& AEnvirontment) {
  AExitCode = 0;
  TProcessStart start;
  if (!PrepareStart(AProgramName, ACommandLine, start)) return false;
  int fds[2];
  // O_CLOEXEC keeps the original ends out of the child; only the dup2 copies on descriptors 1 and
  // 2 survive the exec.
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  TFd readEnd(fds[0]), writeEnd(fds[1]);
  TSpawnSetup setup;
  if (posix_spawn_file_actions_addopen(&setup.Actions, 0, "/dev/null", O_RDONLY, 0) != 0 ||
      posix_spawn_file_actions_adddup2(&setup.Actions, writeEnd.Get(), 1) != 0 ||
      posix_spawn_file_actions_adddup2(&setup.Actions, writeEnd.Get(), 2) != 0)
    return false;
  pid_t pid = 0;
  // The capture never starts a new process group. Empty flags become {Normal, NewProcessGroup}
  // through Effective and then {Normal}. {ecfNewProcessGroup} alone becomes empty and is replaced
  // by {ecfNormalPriorityClass}, because Spawn would turn an empty set back into a new group.
  const TExecCreationFlags flags = ACreationFlags.Effective().Without(ecfNewProcessGroup);
  if (!Spawn(start, ADirectory, flags.Empty() ? TExecCreationFlags{ecfNormalPriorityClass} : flags,
             AEnvirontment, setup, pid))
    return false;
  // The parent must drop its write end; otherwise read never returns 0 and the pipe is never seen
  // as closed.
  writeEnd.Close();
  // Non-blocking, so Drain reads what is there and returns without waiting for the child.
  fcntl(readEnd.Get(), F_SETFL, fcntl(readEnd.Get(), F_GETFL) | O_NONBLOCK);

  TLineSplitter lines(ACallback);
  bool pipeOpen = true;
  int status = 0;
  for (;;) {
    if (pipeOpen) {
      pollfd p{readEnd.Get(), POLLIN, 0};
      // The poll result is not used: it only bounds the wait to 100 ms before the pump, drain and
      // exit check run.
      poll(&p, 1, kPollMilliSeconds);
    } else {
      usleep(kPollMilliSeconds * 1000);
    }
    if (gProcessMessages) gProcessMessages();
    if (pipeOpen) pipeOpen = Drain(readEnd.Get(), lines);
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) {
      // After the exit, one more non-blocking drain collects output that was written before the
      // exit and missed by the last drain.
      if (pipeOpen) Drain(readEnd.Get(), lines);
      // A waitpid failure other than EINTR ends the loop with status -1, which becomes AExitCode
      // -1 and a false result.
      if (done != pid) status = -1;
      break;
    }
  }
  lines.Finish();
  AExitCode = status == -1 ? -1 : ExitCodeOf(status);
  return AExitCode == 0;
}

bool TqevExec::ExecuteAsAdmin(std::string_view AFileName, bool AWaitForEnd,
                              const std::vector<std::string>& AParameters, void* /*AHandle*/) {
  const std::string_view file = TrimBlanks(AFileName);
  if (file.empty()) return false;
  // pkexec is given without a path, so it is looked up on PATH, and AFileName becomes its first
  // argument.
  std::vector<std::string> commandLine{"pkexec", std::string(file)};
  commandLine.insert(commandLine.end(), AParameters.begin(), AParameters.end());
  int exitCode = 0;
  // A non-empty flag set, so pkexec stays in the caller's process group.
  if (!ExecuteProcess(exitCode, "", commandLine, "", AWaitForEnd, {ecfNormalPriorityClass})) return false;
  // pkexec answers 126 when the user refused the elevation and 127 when it could not be made.
  return !AWaitForEnd || (exitCode != 126 && exitCode != 127);
}

void TqevExec::SetProcessMessages(void (*AProcessMessages)()) {
  gProcessMessages = AProcessMessages;
}
