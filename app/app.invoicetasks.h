#pragma once

// The work of the main window's digest and download tasks, without the window: paging the invoice
// digest into preview rows, the download workers with their shared next index, the error records
// of worker exceptions, the debug files and the invoice list file. The window supplies its state and
// the task's hooks; the tests and the benchmark run the same code against the fake tax authority.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "noi.core.validation.h"
#include "noi.reader.invoice.h"
#include "onlineszamlautils.h"
#include "platform.rtl.exceptions.h"
#include "platform.rtti.lists.h"
#include "platform.types.currency.h"
#include "platform.types.datetime.h"
#include "qev.core.taskmanager.h"

using TImportInvoices = platform::rtti::TObjectList<TImportInvoice>;

// One row of the preview table, named after its fields; a date that the digest lacks is NoDate.
struct TPreloadRow {
  std::string SZAMLASZAM;
  int32_t BATCHINDEX = 0;
  platform::types::TDateTime INSDATE;
  platform::types::TDate KELTE;
  std::string PARTNERNEV;
  std::string PADOSZAM;
  platform::types::TDate FIZHAT{platform::types::NoDateValue};
  platform::types::TDate TELJIDO{platform::types::NoDateValue};
  std::string FIZMOD;
  std::string DEVIZANEM;
  platform::types::Currency NETTO;
};
using TPreloadRows = std::vector<TPreloadRow>;

// The state the workers share with the window, which owns it. Workers write the three lists only
// under FResultLock; the main thread reads them after the last worker has ended.
struct TInvoiceTaskState {
  std::mutex& FResultLock;
  std::vector<TNOIAbstractRestClient*>& FRestClientList;
  TValidationRecords& FPreloadErrors;
  TValidationRecords& FWarnings;
  std::atomic<int32_t>& FImportIndex;
  std::atomic<int32_t>& FCurrentInvoiceCount;
};

// What a worker asks of its task; any thread may call them.
struct TInvoiceTaskHooks {
  std::function<void()> CheckCancelled;              // raises EOperationCancelled once cancelled
  std::function<bool()> Cancelled;                   // the task's status is cancelled
  std::function<void(const std::string&)> ShowInfo;  // the progress text
  std::function<void(TPreloadRows)> AddRows;         // a page's rows, queued to the main thread
};

// The task's hooks over a task manager and the worker's own pool task.
template <class TManager, class TTask>
TInvoiceTaskHooks MakeInvoiceTaskHooks(const std::shared_ptr<TManager>& AManager,
                                       const std::shared_ptr<TTask>& ATask,
                                       std::function<void(const std::string&)> AShowInfo,
                                       std::function<void(TPreloadRows)> AAddRows = {}) {
  TInvoiceTaskHooks hooks;
  hooks.CheckCancelled = [ATask] { ATask->CheckCanceled(); };
  hooks.Cancelled = [AManager] { return AManager->Status() == tsCancelled; };
  hooks.ShowInfo = std::move(AShowInfo);
  hooks.AddRows = std::move(AAddRows);
  return hooks;
}

// The digest request, read on the main thread before the worker starts.
struct TDigestQuery {
  TRestParams RestParams;
  TNOIQueryInvoiceDigestOperationType DateType = optIssueDate;
  TInvoiceDirection Direction = idOutbound;
  platform::types::TDateTime BeginDate{platform::types::NoDateValue};
  platform::types::TDateTime EndDate{platform::types::NoDateValue};
  std::string BaseURL;  // empty: the process's endpoint
};

// The digest worker of slot AIndex: pages 1, 2, ... until the available page count, the rows of
// each page handed to AddRows; an invalid answer's records go to FPreloadErrors and end the worker.
void RunDigestWorker(const TDigestQuery& AQuery, TInvoiceTaskState& AState, int AIndex,
                     const TInvoiceTaskHooks& AHooks);

// Under FResultLock: closes the connection of every client of the running task.
void CancelRestClients(TInvoiceTaskState& AState);

inline constexpr int ImportReadTimeout = 300000;

// The download request, read on the main thread before the workers start.
struct TDownloadQuery {
  TRestParams RestParams;
  std::string BaseURL;  // empty: the process's endpoint
  int ReadTimeout = ImportReadTimeout;
  bool Debug = false;
  std::string DebugFolder;
  std::set<std::string> SharedNumbers;  // invoice numbers that more than one invoice of the run has
};

// Download worker AIndex (its client in that slot of FRestClientList, so Cancel closes its connection
// too): takes the next invoice by the atomic index until none is left, asks its data, decodes it and
// reads it into the invoice. An invalid answer's records go to FPreloadErrors and end this worker
// only; an answer without data sets the invoice's no-data flag and adds a warning.
void RunDownloadWorker(const TDownloadQuery& AQuery, const std::vector<TImportInvoice*>& AInvoices,
                       TInvoiceTaskState& AState, int AIndex, const TInvoiceTaskHooks& AHooks);

// min(max(AInvoiceCount div 3, 1), 2 x AProcessorCount)
int GetImportTaskCount(int AInvoiceCount, int AProcessorCount);

// One vaException record "App. Exception" with the exception's class name as its error code, appended to
// AErrors: how the main window lists an error of a task or of the invoice file.
void AddAppException(const std::string& AClassName, const std::string& AMessage, TValidationRecords& AErrors);

// One vaException record per worker exception, appended to AErrors.
void AddWorkerExceptions(const platform::rtl::EAggregateException* AException, TValidationRecords& AErrors);

// Ascending by the day of the issue date; one day's invoices keep their order.
void SortInvoicesByIssueDate(TImportInvoices& AInvoices);

// The numbers that more than one invoice of the list carries.
std::set<std::string> SharedInvoiceNumbers(const std::vector<TImportInvoice*>& AInvoices);
// The debug file's name part of an invoice: its number, and "_" + its batch index when the number is shared.
std::string DebugInvoiceName(const TImportInvoice& AInvoice, const std::set<std::string>& ASharedNumbers);
// AFolder + AName with the characters not allowed in a file name replaced by "_", then "." + AExtension
// unless it is empty.
std::string DebugFileName(const std::string& AFolder, std::string_view AName, std::string_view AExtension);
// Writes a debug file whole, creating its folder when missing; a link in the file's place is replaced,
// never followed.
void WriteDebugFile(const std::string& AFileName, std::string_view AText);
// The list as formatted JSON, nil objects included.
std::string InvoicesToJSON(TImportInvoices& AInvoices);

TLY_DECLARE_EXCEPTION(EInvoiceFileError, platform::rtl::Exception);

// The invoices of an invoice file (the LOAD option, the debug dump), each line pointing back to its
// invoice. A file that cannot be read or gives no invoice raises EInvoiceFileError naming the file.
std::unique_ptr<TImportInvoices> ReadInvoiceFile(const std::string& AFileName);
