/*
 * Downloads a queue of files over HTTP through one shared client session, writes each response
 * body to a local file and reports progress through callbacks. Files are queued with AddFile.
 * DownloadFiles then opens a session if none is active, optionally asks each file's size,
 * announces the total and downloads the files in order, closing only a session it opened itself.
 * Each transfer is driven by a CallbackSink whose start and write lambdas check the status, ask
 * about overwriting, create the FileWriter and count bytes. Every failure ends in RaiseError,
 * which throws EqevInetException with a code; FLastErrorMessage and FCurrentUrl, set during a
 * transfer, go into its text.
 */
#include "qev.core.inet.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform.http.h"
#include "qev.core.url.h"

namespace {

using platform::http::BodySink;
using platform::http::Response;

// Upper bound on each piece that Download's write callback writes and reports; a larger body
// buffer is split into pieces of at most this many bytes, each followed by a progress event.
constexpr size_t BlockSize = 1014;

// A body sink made of two callbacks, so the steps can stay inside the downloader's members.
class CallbackSink : public BodySink {
public:
  std::function<Next(const Response&)> OnStart;
  std::function<Next(const char*, size_t)> OnWrite;
  // Both overrides call their std::function without a check, so both must be set before the sink
  // is given to Perform; AskSize returns Stop from the start callback because it needs only the
  // head.
  Next Start(const Response& head) override { return OnStart(head); }
  Next Write(const char* data, size_t size) override { return OnWrite(data, size); }
};

// Spaces, control and non-ASCII bytes and the characters a URL never holds as they are.
std::string PercentEncode(const std::string& url) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : url) {
    // Example: a space (0x20) becomes "%20"; '%' itself is kept, so a URL that is already
    // percent-encoded passes through unchanged.
    if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c)) {
      out += '%';
      out += Hex[c >> 4];
      out += Hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Builds the request for one queued file and returns, through url, the address with user name and
// password removed; callers store it in FCurrentUrl for error texts. When FUserName is set, it and
// FPassword are used; otherwise both come from the URL, so FPassword is not used while FUserName
// is empty.
platform::http::Request OpenRequest(const TqevInetFile& file, std::string& url) {
  platform::http::Request r;
  url = TqevUrl::RemoveUserNameAndPassword(file.FUrl);
  r.Url = PercentEncode(url);
  r.UserName = file.FUserName.empty() ? TqevUrl::ExtractUserName(file.FUrl) : file.FUserName;
  r.Password = file.FUserName.empty() ? TqevUrl::ExtractPassword(file.FUrl) : file.FPassword;
  // Always from the server, never from a cache.
  r.RequestHeaders = {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};
  return r;
}

// Wraps a creation failure in EFCreateError carrying the file name and the reason.
[[noreturn]] void RaiseCreateError(const std::string& fileName, const std::string& reason) {
  throw platform::rtl::EFCreateError("Cannot create file \"" + fileName + "\". " + reason);
}

}  // namespace

// The local file of one download; closed when the object goes, keeping what was written.
class TqevInet::FileWriter {
public:
  // Opens the target for writing and first creates any missing parent folders. For
  // PrivateExecutable a folder gets mode 0700 only when this call created it; an existing folder
  // must be a directory owned by the effective user with no group or other write bit, else
  // creation fails.
  FileWriter(const std::string& fileName, TqevInetFileCreation creation) : FFileName(fileName) {
    std::filesystem::path path(fileName);
    std::filesystem::path folder = path.parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::exists(folder, ec)) {
      std::filesystem::create_directories(folder, ec);
      if (ec) RaiseCreateError(fileName, ec.message());
      if (creation == TqevInetFileCreation::PrivateExecutable) ::chmod(folder.c_str(), 0700);
    }
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    mode_t mode = 0666;
    if (creation == TqevInetFileCreation::PrivateExecutable) {
      // A program we are about to start: nobody else may have planted or be able to swap it.
      struct stat st {};
      if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
          st.st_uid != ::geteuid() || (st.st_mode & 022) != 0)
        RaiseCreateError(fileName, "The folder is writable by others");
      // Any old file is removed first so that the exclusive open below can succeed; a missing file
      // (ENOENT) is accepted.
      if (::unlink(fileName.c_str()) != 0 && errno != ENOENT)
        RaiseCreateError(fileName, std::strerror(errno));
      // With O_EXCL and O_NOFOLLOW the open fails if a file or a symbolic link has appeared at
      // that name since the unlink.
      flags |= O_EXCL | O_NOFOLLOW;
      mode = 0700;
    } else {
      // A Replace download truncates an existing file, so a shorter body leaves none of the old
      // bytes behind.
      flags |= O_TRUNC;
    }
    FHandle = ::open(fileName.c_str(), flags, mode);
    if (FHandle < 0) RaiseCreateError(fileName, std::strerror(errno));
    // fchmod sets 0700 whatever the process umask, which may have masked the mode passed to open.
    if (creation == TqevInetFileCreation::PrivateExecutable) ::fchmod(FHandle, 0700);
  }
  // Only closes the handle; a partly written file stays on disk.
  ~FileWriter() { ::close(FHandle); }
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Writes all the bytes, looping over partial writes and retrying when a write is interrupted
  // (EINTR); an error or a zero-byte write throws EWriteError.
  void Write(const char* data, size_t size) {
    while (size > 0) {
      ssize_t n = ::write(FHandle, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        throw platform::rtl::EWriteError("Error writing \"" + FFileName + "\": " + std::strerror(errno));
      data += n;
      size -= static_cast<size_t>(n);
    }
  }

private:
  std::string FFileName;
  int FHandle = -1;
};

TqevInet::TqevInet() = default;
TqevInet::~TqevInet() = default;

// Queues one file and returns its zero-based index for GetInetFile. FReadSize copies ReadSizes at
// this moment, so a later SetReadSizes affects only files added after it.
int TqevInet::AddFile(const std::string& AUrl, const std::string& AUserName, bool AOverwritePrompt,
                      const std::string& ALocalFileName, const std::string& APassword) {
  auto file = std::make_unique<TqevInetFile>();
  file->FLocalFileName = ALocalFileName;
  file->FOverWritePrompt = AOverwritePrompt;
  file->FPassword = APassword;
  file->FUrl = AUrl;
  file->FUserName = AUserName;
  file->FReadSize = FReadSizes;
  FFileList.push_back(std::move(file));
  return static_cast<int>(FFileList.size()) - 1;
}

int TqevInet::AddFile(const std::string& AUrl, bool AOverwritePrompt, const std::string& ALocalFileName) {
  return AddFile(AUrl, "", AOverwritePrompt, ALocalFileName, "");
}

void TqevInet::ClearFiles() {
  FFileList.clear();
}

// Replaces the whole queue with this one file before downloading, so any files added earlier are
// dropped.
bool TqevInet::DownloadFile(const std::string& AUrl, const std::string& AUserName, bool AOverwritePrompt,
                            const std::string& ALocalFileName, const std::string& APassword) {
  ClearFiles();
  AddFile(AUrl, AUserName, AOverwritePrompt, ALocalFileName, APassword);
  return DownloadFiles();
}

bool TqevInet::DownloadFile(const std::string& AUrl, bool AOverwritePrompt,
                            const std::string& ALocalFileName) {
  return DownloadFile(AUrl, "", AOverwritePrompt, ALocalFileName, "");
}

// Throws EArgumentOutOfRangeException for an index outside 0 to FileCount() - 1.
TqevInetFile& TqevInet::GetInetFile(int AIndex) {
  if (AIndex < 0 || AIndex >= FileCount())
    throw platform::rtl::EArgumentOutOfRangeException("Argument out of range: AIndex");
  return *FFileList[static_cast<size_t>(AIndex)];
}

// A non-zero TotalSize set by the caller wins; otherwise the result is the sum of FSize, which
// stays 0 for files whose size was not asked. Example: sizes 100 and 0 with TotalSize 0 give 100.
int64_t TqevInet::GetTotalSize() const {
  if (FTotalSize != 0) return FTotalSize;
  int64_t sum = 0;
  for (const auto& file : FFileList) sum += file->FSize;
  return sum;
}

// LAN is set when an interface with an address is up, running and not loopback; PROXY is set when
// one of the listed proxy variables is set and non-empty. With neither, OFFLINE is set and false
// is returned without trying a client.
bool TqevInet::GetInetConnectedState(unsigned& AFlags) {
  AFlags = 0;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) == 0) {
    for (ifaddrs* a = list; a; a = a->ifa_next) {
      unsigned f = a->ifa_flags;
      if (a->ifa_addr && (f & IFF_UP) && (f & IFF_RUNNING) && !(f & IFF_LOOPBACK))
        AFlags |= INTERNET_CONNECTION_LAN;
    }
    ::freeifaddrs(list);
  }
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    if (const char* v = std::getenv(name); v && *v) AFlags |= INTERNET_CONNECTION_PROXY;
  if (!(AFlags & (INTERNET_CONNECTION_LAN | INTERNET_CONNECTION_PROXY))) {
    AFlags |= INTERNET_CONNECTION_OFFLINE;
    return false;
  }
  // As a last check a client is built and thrown away; if building it raises a library exception,
  // there is no connection.
  try {
    platform::http::Client trial;
  } catch (const platform::rtl::Exception&) {
    return false;
  }
  return true;
}

// Fails with code 3 when GetInetConnectedState finds no connection, and with code 1 and the
// library's message when the session client cannot be built.
void TqevInet::OpenInternet() {
  unsigned flags = 0;
  if (!GetInetConnectedState(flags)) RaiseError(3);
  try {
    FSession = std::make_unique<platform::http::Client>();
  } catch (const platform::rtl::Exception& e) {
    FLastErrorMessage = e.Message();
    RaiseError(1);
  }
}

void TqevInet::CloseInternet() {
  FSession.reset();
}

// Builds the message for a code and throws, so it never returns. Codes 401 and 404 name the
// current URL without credentials (401 only its path part). Codes 401, 404 and the default add the
// last library or status message when one was stored; codes 2 and 3 use fixed texts.
void TqevInet::RaiseError(int AErrorCode) {
  const std::string detail =
      FLastErrorMessage.empty() ? std::string() : "\r\nEredeti hibaüzenet:\r\n\"" + FLastErrorMessage + "\"";
  std::string message;
  switch (AErrorCode) {
    case 3:
      message = "Nincs internet kapcsolat a gépen!";
      break;
    case 2:
      message = "A felhasználó megszakította a folyamatot!";
      break;
    case 401:
      message = "Nem sikerület bejelentkezni a frissítési oldalra!\r\nOldal: '" +
                TqevUrl::ExtractFilePath(TqevUrl::RemoveUserNameAndPassword(FCurrentUrl), true) + "'" +
                detail;
      break;
    case 404:
      message = "Nem található a(z) " + TqevUrl::RemoveUserNameAndPassword(FCurrentUrl) + " fájl!" + detail;
      break;
    default:
      message = "Hiba a művelet végrehajtása során!" + detail;
      break;
  }
  throw EqevInetException(message, AErrorCode);
}

// Calls the OnDownload handler if one is set and returns its cancel flag; with no handler it
// returns false, so the download goes on.
bool TqevInet::Notify(TqevInetDownloadState AState, int AIndex, int64_t ATotal, int64_t ATotalRead,
                      int64_t AFileSize, int64_t AFileRead, const std::string& AUrl,
                      const std::string& ALocalFileName, const std::string& ADescription) {
  bool cancel = false;
  if (FOnDownload)
    FOnDownload(this, AState, FileCount(), AIndex, ATotal, ATotalRead, AFileSize, AFileRead, AUrl,
                ALocalFileName, ADescription, cancel);
  return cancel;
}

// Fetches only the response head to fill AFile.FSize from Content-Length, or 0 when it is absent.
// A status other than 200 or 0 raises an error with that status as the code, so 404 gives the
// not-found text.
void TqevInet::AskSize(TqevInetFile& AFile) {
  FLastErrorMessage.clear();
  platform::http::Request request = OpenRequest(AFile, FCurrentUrl);
  CallbackSink sink;
  sink.OnStart = [&](const Response& head) {
    if (head.Status != 200 && head.Status != 0) {
      FLastErrorMessage = head.StatusText;
      RaiseError(static_cast<int>(head.Status));
    }
    AFile.FSize = head.ContentLength().value_or(0);
    return BodySink::Next::Stop;
  };
  // Body bytes are not wanted here; any that arrive are dropped and the transfer stops.
  sink.OnWrite = [](const char*, size_t) { return BodySink::Next::Stop; };
  // Transport failures reported as EHttpError become code 1 with the library's message.
  try {
    FSession->Perform(request, &sink);
  } catch (const platform::http::EHttpError& e) {
    FLastErrorMessage = e.Message();
    RaiseError(1);
  }
}

// Downloads one file. AIndex is 1-based for the events, and ATotalRead is the running byte count
// across the whole batch, updated in place.
void TqevInet::Download(TqevInetFile& AFile, int AIndex, int64_t ATotal, int64_t& ATotalRead) {
  FLastErrorMessage.clear();
  platform::http::Request request = OpenRequest(AFile, FCurrentUrl);
  std::unique_ptr<FileWriter> writer;
  int64_t fileRead = 0;
  CallbackSink sink;
  sink.OnStart = [&](const Response& head) {
    if (head.Status != 200 && head.Status != 0) {
      FLastErrorMessage = head.StatusText;
      RaiseError(static_cast<int>(head.Status));
    }
    std::error_code ec;
    // The overwrite question is asked only for an existing file with FOverWritePrompt set and an
    // OnOverWriteFile handler; a false answer cancels with code 2 before anything is written.
    if (std::filesystem::exists(AFile.FLocalFileName, ec) && AFile.FOverWritePrompt && FOnOverWriteFile) {
      bool overwrite = true;
      FOnOverWriteFile(this, AFile.FLocalFileName, overwrite);
      if (!overwrite) RaiseError(2);
    }
    // The local file is created (and for Replace truncated) only after a good status and the
    // overwrite question, so a refused request leaves an existing file untouched.
    writer = std::make_unique<FileWriter>(AFile.FLocalFileName, AFile.FCreation);
    if (Notify(TqevInetDownloadState::idsInitFile, AIndex, ATotal, ATotalRead, AFile.FSize, 0, FCurrentUrl,
               AFile.FLocalFileName, AFile.FDescription))
      RaiseError(2);
    return BodySink::Next::Continue;
  };
  sink.OnWrite = [&](const char* data, size_t size) {
    while (size > 0) {
      // Example: a 2500-byte buffer is written as 1014, 1014 and 472 bytes, with a progress event
      // after each piece.
      size_t block = std::min(size, BlockSize);
      writer->Write(data, block);
      fileRead += static_cast<int64_t>(block);
      ATotalRead += static_cast<int64_t>(block);
      if (Notify(TqevInetDownloadState::idsProgressFile, AIndex, ATotal, ATotalRead, AFile.FSize, fileRead,
                 FCurrentUrl, AFile.FLocalFileName, AFile.FDescription)) {
        writer.reset();
        RaiseError(2);
      }
      data += block;
      size -= block;
    }
    return BodySink::Next::Continue;
  };
  try {
    FSession->Perform(request, &sink);
  } catch (const platform::http::EHttpError& e) {
    FLastErrorMessage = e.Message();
    // A cancellation reported by the library maps to code 2, and any other transport failure to 1.
    RaiseError(e.Kind() == platform::http::FailureKind::Cancelled ? 2 : 1);
  }
  // A body shorter than the size the server gave when asked is a broken download, not a finished one.
  if (AFile.FSize > 0 && fileRead < AFile.FSize) {
    FLastErrorMessage = "The answer ended before its announced length";
    RaiseError(1);
  }
}

// Opens a session only when none is active and closes it on every way out, rethrowing any failure,
// so a caller that called OpenInternet keeps its session across batches. Returns true on success;
// failures come out as exceptions.
bool TqevInet::DownloadFiles() {
  const bool openedHere = !GetActive();
  if (openedHere) OpenInternet();
  try {
    // Sizes are asked for all marked files before any download, so that the idsInit event can
    // report the total.
    for (auto& file : FFileList)
      if (file->FReadSize) AskSize(*file);
    const int64_t total = GetTotalSize();
    // idsInit carries index 0 and empty names; a cancel here stops before any file is touched.
    if (Notify(TqevInetDownloadState::idsInit, 0, total, 0, 0, 0, "", "", "")) RaiseError(2);
    int64_t totalRead = 0;
    for (size_t k = 0; k < FFileList.size(); ++k)
      Download(*FFileList[k], static_cast<int>(k) + 1, total, totalRead);
  } catch (...) {
    if (openedHere) CloseInternet();
    throw;
  }
  if (openedHere) CloseInternet();
  return true;
}
