#pragma once

// The main window's digest and download tasks run as the window runs them, without the window:
// the same workers on the plain task manager, the main thread's queue drained by the caller.

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "app.invoicetasks.h"
#include "noi.core.params.h"
#include "noi.reader.invoicedata.h"
#include "platform.threading.manualqueue.h"
#include "platform.xml.h"
#include "qev.core.task.h"

namespace tlytest {

// What the workers need of the start-up: the parser, the readers, the list type, a software identity.
inline void PrepareInvoiceTasks() {
  platform::xml::InitParser();
  RegisterReaderInvoiceTypes();
  InitializeNOIInvoiceReaders();
  NOIParams().SetSoftwareID("HU12345678-0000001");
  NOIParams().SetSoftwareName("Tallyra");
  NOIParams().SetSoftwareDevName("Dev");
  NOIParams().SetSoftwareDevContact("dev@example.com");
}

// The credentials the fake tax authority takes.
inline const TRestParams TestCredentials{"userlogin1", "secret", "12345678-2-41", "sign", "exchangekey12345"};

// The state a window holds for its tasks.
struct TWindowState {
  std::mutex FResultLock;
  std::vector<TNOIAbstractRestClient*> FRestClientList;
  TValidationRecords FPreloadErrors;
  TValidationRecords FWarnings;
  std::atomic<int32_t> FImportIndex{-1};
  std::atomic<int32_t> FCurrentInvoiceCount{0};
  TInvoiceTaskState State{FResultLock, FRestClientList, FPreloadErrors,
                          FWarnings,   FImportIndex,    FCurrentInvoiceCount};
};

// How a run ended.
struct TRunEnd {
  bool Ended = false;
  TqevTaskStatus Status = tsCreated;
  TValidationRecords Errors;  // the invalid answers' records, then the workers' exceptions
};

using TWhileRunning = std::function<void(std::shared_ptr<IqevTaskManager>)>;

inline TRunEnd RunTask(platform::threading::ManualMainThreadQueue& AQueue, TWindowState& AWindow,
                       int AWorkers, TqevTaskCoreWorkerProcedure<IqevTaskManager> AWorker,
                       const TWhileRunning& AWhileRunning) {
  TRunEnd end;
  AWindow.FPreloadErrors.clear();
  AWindow.FRestClientList.assign(static_cast<size_t>(AWorkers), nullptr);
  auto task = CreateTaskManager(AWorkers);
  task->OnEnd(
      [&](std::shared_ptr<IqevTaskManager> AManager, const platform::rtl::EAggregateException* AError) {
        end.Ended = true;
        end.Status = AManager->Status();
        end.Errors = AWindow.FPreloadErrors;
        AddWorkerExceptions(AError, end.Errors);
      });
  task->Start(std::move(AWorker));
  if (AWhileRunning) AWhileRunning(task);
  AQueue.ProcessUntil([&] { return end.Ended; });
  return end;
}

// One digest worker; the rows reach ARows on the main thread.
inline TRunEnd RunDigestTask(platform::threading::ManualMainThreadQueue& AQueue, TWindowState& AWindow,
                             const TDigestQuery& AQuery, TPreloadRows& ARows,
                             const TWhileRunning& AWhileRunning = {}) {
  return RunTask(
      AQueue, AWindow, 1,
      [&](std::shared_ptr<IqevTaskManager> AManager, std::shared_ptr<platform::threading::Task> ATask,
          int AIndex) {
        auto addRows = [&ARows, AManager](TPreloadRows ARowsOfPage) {
          AManager->VCL([&ARows, rows = std::move(ARowsOfPage)] {
            ARows.insert(ARows.end(), rows.begin(), rows.end());
          });
        };
        RunDigestWorker(AQuery, AWindow.State, AIndex,
                        MakeInvoiceTaskHooks(
                            AManager, ATask, [](const std::string&) {}, addRows));
      },
      AWhileRunning);
}

// The download with the worker count of the list on this machine.
inline TRunEnd RunDownloadTask(platform::threading::ManualMainThreadQueue& AQueue, TWindowState& AWindow,
                               const TDownloadQuery& AQuery, TImportInvoices& AInvoices,
                               const TWhileRunning& AWhileRunning = {}) {
  AWindow.FImportIndex = -1;
  AWindow.FCurrentInvoiceCount = 0;
  const std::vector<TImportInvoice*> invoices = AInvoices.List();
  const int workers =
      GetImportTaskCount(AInvoices.Count(), static_cast<int>(std::thread::hardware_concurrency()));
  return RunTask(
      AQueue, AWindow, workers,
      [&](std::shared_ptr<IqevTaskManager> AManager, std::shared_ptr<platform::threading::Task> ATask,
          int AIndex) {
        RunDownloadWorker(AQuery, invoices, AWindow.State, AIndex,
                          MakeInvoiceTaskHooks(AManager, ATask, [](const std::string&) {}));
      },
      AWhileRunning);
}

// The invoices of the preview rows, as the window makes them from the selected rows.
inline std::unique_ptr<TImportInvoices> InvoicesOfRows(const TPreloadRows& ARows,
                                                       TInvoiceDirection ADirection) {
  auto invoices = std::make_unique<TImportInvoices>();
  for (const TPreloadRow& row : ARows) {
    auto* invoice = new TImportInvoice();
    invoice->SetInvoiceNumber(row.SZAMLASZAM);
    invoice->SetBatchIndex(row.BATCHINDEX);
    invoice->SetDirection(ADirection);
    invoice->SetInsDate(row.INSDATE);
    invoice->GetPartner(false)->SetTaxNumber(row.PADOSZAM);
    invoices->Add(invoice);
  }
  return invoices;
}

}  // namespace tlytest
