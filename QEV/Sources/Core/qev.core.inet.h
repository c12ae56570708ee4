/*
 * Declares the downloader TqevInet, its exception, its event types and the per-file record it
 * queues. A caller fills the queue with AddFile, sets the OnDownload and OnOverWriteFile handlers,
 * then calls DownloadFiles or DownloadFile; the handlers receive the TqevInet itself as Sender.
 * Connection state comes from the static GetInetConnectedState, and a session opened with
 * OpenInternet can be reused over several batches.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform.rtl.exceptions.h"

namespace platform::http {
class Client;
}

// A failed download. Codes: 1 a transfer call failed, 2 cancelled, 3 no internet connection,
// any other value the HTTP status of the answer.
class EqevInetException : public platform::rtl::Exception {
public:
  // The message already holds the text for the user; ErrorCode returns the code given here.
  EqevInetException(std::string message, int errorCode)
      : platform::rtl::Exception(std::move(message)), FErrorCode(errorCode) {}
  std::string ClassName() const override { return "EqevInetException"; }
  int ErrorCode() const noexcept { return FErrorCode; }

private:
  int FErrorCode;
};

// idsInit comes once per batch before any file, idsInitFile when a file's response head is
// accepted, and idsProgressFile after each written piece.
enum class TqevInetDownloadState { idsInit, idsInitFile, idsProgressFile };

class TqevInet;

using TqevInetDonwloadEvent =
    std::function<void(TqevInet* Sender, TqevInetDownloadState AState, int ATotalFileCount,
                       int ACurrentFileIndex, int64_t ATotalSize, int64_t ATotalCurrentSize,
                       int64_t AFileTotalSize, int64_t AFileCurrentSize, const std::string& AUrl,
                       const std::string& ALocalFileName, const std::string& ADescription, bool& ACancel)>;

// AResult True (the default) overwrites the existing file.
using TqevOverWriteEvent = std::function<void(TqevInet* Sender, const std::string& AFileName, bool& AResult)>;

// How a local file is created.
enum class TqevInetFileCreation {
  Replace,            // created, replacing a file of that name
  PrivateExecutable,  // a new file only (never an existing one or a link), mode 0700, in a folder only the
                      // user can write
};

// One queued download, owned by the downloader's list and reached through GetInetFile.
class TqevInetFile {
public:
  std::string FLocalFileName;
  bool FOverWritePrompt = false;
  std::string FPassword;
  std::string FUrl;
  std::string FUserName;
  // Byte count the server announced when the size was asked; 0 means unknown and turns off the
  // short-body check in Download.
  int64_t FSize = 0;
  // Whether a head request fills FSize before the download; AddFile copies it from ReadSizes.
  bool FReadSize = false;
  // Passed unchanged to the progress events; AddFile leaves it empty.
  std::string FDescription;
  // AddFile leaves this at Replace; set it through GetInetFile before downloading.
  TqevInetFileCreation FCreation = TqevInetFileCreation::Replace;
};

// Connection flags of GetInetConnectedState.
enum : unsigned {
  // Bits OR-ed into AFlags; OFFLINE is set only when neither LAN nor PROXY was found.
  INTERNET_CONNECTION_LAN = 0x02,
  INTERNET_CONNECTION_PROXY = 0x04,
  INTERNET_CONNECTION_OFFLINE = 0x20,
};

// Downloads one or more files over HTTPS with progress events and Hungarian error texts.
class TqevInet {
public:
  TqevInet();
  ~TqevInet();
  TqevInet(const TqevInet&) = delete;
  TqevInet& operator=(const TqevInet&) = delete;

  int AddFile(const std::string& AUrl, const std::string& AUserName, bool AOverwritePrompt,
              const std::string& ALocalFileName, const std::string& APassword);
  int AddFile(const std::string& AUrl, bool AOverwritePrompt, const std::string& ALocalFileName);
  void ClearFiles();
  bool DownloadFile(const std::string& AUrl, const std::string& AUserName, bool AOverwritePrompt,
                    const std::string& ALocalFileName, const std::string& APassword);
  bool DownloadFile(const std::string& AUrl, bool AOverwritePrompt, const std::string& ALocalFileName);
  bool DownloadFiles();

  // Static, so it needs no session or instance.
  static bool GetInetConnectedState(unsigned& AFlags);
  void OpenInternet();
  void CloseInternet();
  // True from OpenInternet until CloseInternet, or while a DownloadFiles that opened the session
  // is running.
  bool GetActive() const { return FSession != nullptr; }
  TqevInetFile& GetInetFile(int AIndex);
  int FileCount() const { return static_cast<int>(FFileList.size()); }
  int64_t GetTotalSize() const;

  // When non-zero, this value replaces the summed file sizes as the reported total.
  int64_t TotalSize() const { return FTotalSize; }
  void SetTotalSize(int64_t AValue) { FTotalSize = AValue; }
  bool ReadSizes() const { return FReadSizes; }
  void SetReadSizes(bool AValue) { FReadSizes = AValue; }
  const TqevInetDonwloadEvent& OnDownload() const { return FOnDownload; }
  void SetOnDownload(TqevInetDonwloadEvent AValue) { FOnDownload = std::move(AValue); }
  const TqevOverWriteEvent& OnOverWriteFile() const { return FOnOverWriteFile; }
  void SetOnOverWriteFile(TqevOverWriteEvent AValue) { FOnOverWriteFile = std::move(AValue); }

private:
  class FileWriter;
  [[noreturn]] void RaiseError(int AErrorCode);
  void AskSize(TqevInetFile& AFile);
  void Download(TqevInetFile& AFile, int AIndex, int64_t ATotal, int64_t& ATotalRead);
  bool Notify(TqevInetDownloadState AState, int AIndex, int64_t ATotal, int64_t ATotalRead, int64_t AFileSize,
              int64_t AFileRead, const std::string& AUrl, const std::string& ALocalFileName,
              const std::string& ADescription);

  // Null while no session is open.
  std::unique_ptr<platform::http::Client> FSession;
  // URL of the transfer in progress without credentials, used in the 401 and 404 texts.
  std::string FCurrentUrl;
  // Cleared at the start of each transfer and filled from the status text or the library's
  // message.
  std::string FLastErrorMessage;
  // Files are held by unique_ptr, so a reference from GetInetFile stays valid when more files are
  // added.
  std::vector<std::unique_ptr<TqevInetFile>> FFileList;
  int64_t FTotalSize = 0;
  TqevInetDonwloadEvent FOnDownload;
  bool FReadSizes = false;
  TqevOverWriteEvent FOnOverWriteFile;
};
