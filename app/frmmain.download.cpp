// The main window's digest and download tasks. The workers' own work is in app.invoicetasks; here
// the begin and end steps on the main thread and what the workers are handed from the window.
#include <QComboBox>
#include <QTimer>
#include <thread>

#include "app.invoicetasks.h"
#include "common.appconfig.h"
#include "dmmain.h"
#include "frmmain.h"
#include "noi.reader.invoicedata.h"

using platform::rtti::Variant;
using platform::sqlite::TDataSet;
using platform::types::IsNoDate;

namespace {

// The text given to ShowFinish when either task ends with status tsCancelled and no errors were
// collected.
const char* const SUserCancelled = "A folyamatot a felhasználó megszakította!";
// The end steps wait this long after the last worker, as the indicator goes.
constexpr int EndStepPauseMs = 5;

// On the main thread: the rows of one digest page, appended and posted in their order.
void AppendPreloadRows(TDataSet& ATable, const TPreloadRows& ARows) {
  for (const TPreloadRow& row : ARows) {
    ATable.Append();
    ATable.FieldByName("SZAMLASZAM").SetAsString(row.SZAMLASZAM);
    ATable.FieldByName("BATCHINDEX").SetAsInteger(row.BATCHINDEX);
    ATable.FieldByName("INSDATE").SetAsFloat(row.INSDATE.Value);
    ATable.FieldByName("KELTE").SetAsFloat(row.KELTE.Value);
    ATable.FieldByName("PARTNERNEV").SetAsString(row.PARTNERNEV);
    ATable.FieldByName("PADOSZAM").SetAsString(row.PADOSZAM);
    // A row without a payment deadline or completion date leaves that field as Append left it,
    // rather than storing the no-date value as a number.
    if (!IsNoDate(row.FIZHAT)) ATable.FieldByName("FIZHAT").SetAsFloat(row.FIZHAT.Value);
    if (!IsNoDate(row.TELJIDO)) ATable.FieldByName("TELJIDO").SetAsFloat(row.TELJIDO.Value);
    ATable.FieldByName("FIZMOD").SetAsString(row.FIZMOD);
    ATable.FieldByName("DEVIZANEM").SetAsString(row.DEVIZANEM);
    ATable.FieldByName("NETTO").SetAsFloat(row.NETTO.ToDouble());
    ATable.Post();
  }
}

// The indicator's rectangle: the control's, 100 pixels off at the top and at the bottom.
QRect IndicatorBounds(const QRect& ARect) {
  // For example, a 300 by 500 rectangle at y 0 becomes one at y 100 with a height of 300, with its
  // width unchanged.
  return ARect.adjusted(0, 100, 0, -100);
}

}  // namespace

// The begin and end steps are registered before Start, so they are in place when the task begins.
// The query is captured by value, so the worker never reads the window's controls.
void Tfrm_MAIN::DoPreLoad() {
  // Everything the worker needs is read here, on the main thread; the worker reads no control.
  TDigestQuery query;
  query.RestParams = FPreloadParams.RestParams;
  // Index 0 of cb_DATETYPE selects the insert date; any other index selects the issue date.
  query.DateType = cb_DATETYPE->currentIndex() == 0 ? optInsertDate : optIssueDate;
  query.Direction = FPreloadParams.Direction;
  query.BeginDate = FPreloadParams.BeginDate;
  query.EndDate = FPreloadParams.EndDate;

  FPreloadTask = CreateActivityIndicatorTaskManager(1, wcp_PRELOAD, IndicatorBounds(gr_PRELOAD->geometry()),
                                                    isCircularDots, 2);
  FPreloadTask->OnBegin([this](std::shared_ptr<IqevActivityIndicatorTaskManager> AManager) {
    // One null slot per task, kept under FResultLock, so that cancelling can reach each worker's
    // client.
    FRestClientList.assign(static_cast<size_t>(AManager->GetTaskCount()), nullptr);
    TqevTableViewSelectionHelper::ClearSelection(tv_PRELOAD);
    // This puts back the selection definition saved by the end step of the previous successful
    // run.
    TqevTableViewSelectionHelper::DeActivateMultiSelect(tv_PRELOAD, FPreloadMultiSelectDef);
    FPreloadErrors.clear();
    FWarnings.clear();
    if (dm_MAIN) dm_MAIN->mem_PRELOAD.CreateDataSet();  // empty, and open
    gr_PRELOAD->setEnabled(false);
  });
  FPreloadTask->OnEnd([this](std::shared_ptr<IqevActivityIndicatorTaskManager> AManager,
                             const platform::rtl::EAggregateException* AException) {
    // The aggregate lives only during this call.
    TValidationRecords exceptions;
    // Copied out because the aggregate lives only during this call, and the deferred step below
    // captures the copy by value.
    AddWorkerExceptions(AException, exceptions);
    const TqevTaskStatus status = AManager->Status();
    // The short pause runs the end step on the main thread's event loop. Because the window is the
    // context object, Qt drops the step if the window is destroyed first.
    QTimer::singleShot(EndStepPauseMs, this, [this, status, exceptions] {
      gr_PRELOAD->setEnabled(true);
      if (dm_MAIN && !dm_MAIN->mem_PRELOAD.IsEmpty()) dm_MAIN->mem_PRELOAD.First();
      // Collected errors come before a cancel: a run that stopped with errors in FPreloadErrors
      // shows the errors page even when it was cancelled. The worker exceptions are appended after
      // those errors.
      if (status == tsExcepted || !FPreloadErrors.empty()) {
        FPreloadErrors.insert(FPreloadErrors.end(), exceptions.begin(), exceptions.end());
        ShowErrors(FPreloadErrors);
      } else if (status == tsCancelled) {
        ShowFinish(SUserCancelled);
      } else {
        SetWizardButtons(3);
        tv_PRELOAD->setFocus();
        // The definition is saved before multi-select is switched on, so the next begin step can
        // return to it.
        FPreloadMultiSelectDef = TqevTableViewSelectionHelper::DefinitionOf(tv_PRELOAD);
        TqevTableViewSelectionHelper::ActivateMultiSelect(tv_PRELOAD);
        TqevTableViewSelectionHelper::SelectAll(tv_PRELOAD);
      }
      // The client list is cleared under the same lock the workers were given, so no worker sees
      // it change halfway through.
      FPreloadTask.reset();
      std::lock_guard lock(FResultLock);
      FRestClientList.clear();
    });
  });
  FPreloadTask->Start([this, query](std::shared_ptr<IqevActivityIndicatorTaskManager> AManager,
                                    std::shared_ptr<platform::threading::Task> ATask, int AIndex) {
    TInvoiceTaskState state{FResultLock, FRestClientList, FPreloadErrors,
                            FWarnings,   FImportIndex,    FCurrentInvoiceCount};
    auto showInfo = [AManager](const std::string& AText) { AManager->ShowInfo(AText); };
    // Each page's rows are moved into a closure that AManager runs through VCL; dm_MAIN is checked
    // again when that closure runs.
    auto addRows = [AManager](TPreloadRows ARows) {
      AManager->VCL([rows = std::move(ARows)] {
        if (dm_MAIN) AppendPreloadRows(dm_MAIN->mem_PRELOAD, rows);
      });
    };
    RunDigestWorker(query, state, AIndex, MakeInvoiceTaskHooks(AManager, ATask, showInfo, addRows));
  });
}

void Tfrm_MAIN::DoImport() {
  // The invoice list is created empty on the first download and kept on later ones; the counter
  // starts again at zero for each run.
  if (!FInvoices) FInvoices = std::make_unique<TImportInvoiceList>();
  FCurrentInvoiceCount = 0;
  // Read on the main thread: the workers take only these copies.
  TDownloadQuery query;
  query.RestParams = FPreloadParams.RestParams;
  query.ReadTimeout = ImportReadTimeout;
  query.Debug = AppConfig && AppConfig->Debug();
  query.DebugFolder = AppConfig ? AppConfig->DebugPath() : std::string();
  // The workers get this list of pointers, taken before the task starts, not FInvoices itself.
  const std::vector<TImportInvoice*> invoices = FInvoices->List();
  query.SharedNumbers = SharedInvoiceNumbers(invoices);

  // The number of tasks depends on the number of invoices and on the hardware's thread count; see
  // GetImportTaskCount.
  FImportTask = CreateActivityIndicatorTaskManager(GetImportTaskCount(), wcp_IMPORT,
                                                   IndicatorBounds(wcp_IMPORT->rect()), isCircularDots, 2);
  FImportTask->OnBegin([this](std::shared_ptr<IqevActivityIndicatorTaskManager> AManager) {
    FPreloadErrors.clear();
    FImportIndex = -1;
    // The download's clients too, so Cancel closes their connections.
    FRestClientList.assign(static_cast<size_t>(AManager->GetTaskCount()), nullptr);
  });
  FImportTask->OnEnd([this, debug = query.Debug](std::shared_ptr<IqevActivityIndicatorTaskManager> AManager,
                                                 const platform::rtl::EAggregateException* AException) {
    TValidationRecords exceptions;
    AddWorkerExceptions(AException, exceptions);
    const TqevTaskStatus status = AManager->Status();
    QTimer::singleShot(EndStepPauseMs, this, [this, status, exceptions, debug] {
      {
        std::lock_guard lock(FResultLock);
        FRestClientList.clear();
      }
      FImportTask.reset();
      // failed is computed before the debug dump, so a dump error does not stop the sort. For
      // example, if a run succeeds but writing the dump throws, the invoices are still sorted, and
      // then the check below sends the new error to the errors page.
      const bool failed = status == tsExcepted || !FPreloadErrors.empty();
      if (!failed && status != tsCancelled) SortInvoicesByIssueDate(*FInvoices);
      if (debug) {
        // Whatever the outcome; a dump that cannot be written is one more error, not a lost run.
        try {
          WriteDebugFile(GetDebugFileName("allinvoice", "json"), InvoicesToJSON(*FInvoices));
        } catch (const std::exception& E) {
          AddAppException(platform::rtl::ExceptionClassName(E), E.what(), FPreloadErrors);
        }
      }
      if (failed || !FPreloadErrors.empty()) {
        FPreloadErrors.insert(FPreloadErrors.end(), exceptions.begin(), exceptions.end());
        ShowErrors(FPreloadErrors);
      } else if (status == tsCancelled) {
        ShowFinish(SUserCancelled);
      } else {
        // Only a run with no errors and no cancel goes on to the conversion settings page.
        wc_MAIN->SetActivePage(wcp_CONVERTSET);
      }
    });
  });
  FImportTask->Start([this, query, invoices](std::shared_ptr<IqevActivityIndicatorTaskManager> AManager,
                                             std::shared_ptr<platform::threading::Task> ATask, int AIndex) {
    TInvoiceTaskState state{FResultLock, FRestClientList, FPreloadErrors,
                            FWarnings,   FImportIndex,    FCurrentInvoiceCount};
    auto showInfo = [AManager](const std::string& AText) { AManager->ShowInfo(AText); };
    RunDownloadWorker(query, invoices, state, AIndex, MakeInvoiceTaskHooks(AManager, ATask, showInfo));
  });
}

int Tfrm_MAIN::GetImportTaskCount() {
  // With no invoice list the count is 0. hardware_concurrency returns 0 when the thread count
  // cannot be known.
  return ::GetImportTaskCount(FInvoices ? FInvoices->Count() : 0,
                              static_cast<int>(std::thread::hardware_concurrency()));
}

std::string Tfrm_MAIN::GetDebugFileName(const std::string& AName, const std::string& AExtension) {
  // With no AppConfig the folder is passed as an empty string.
  return DebugFileName(AppConfig ? AppConfig->DebugPath() : std::string(), AName, AExtension);
}

std::string Tfrm_MAIN::GetInvoiceDataVersion(const TXMLNode& ARootElement) {
  return ::GetInvoiceDataVersion(ARootElement);
}
