/*
 * Runs the invoice digest and download requests on worker threads and turns their answers, errors
 * and files into the window's rows, records and invoice lists. Each worker builds its own client
 * through TWorkerClient and parks it in its slot of FRestClientList through TClientSlot, so
 * CancelRestClients can close its connection. Each request goes through Ask, so a connection
 * closed by a cancel ends as EOperationCancelled. Results leave a worker only through AddRows or
 * through AppendLocked under FResultLock. Download workers share FImportIndex and
 * FCurrentInvoiceCount, so the invoices are split among them as they go rather than in fixed
 * parts.
 */
#include "app.invoicetasks.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "noi.api.invoice.simpletypes.h"
#include "noi.core.wiretext.h"
#include "noi.reader.invoicedata.h"
#include "qev.core.fileutils.h"
#include "qev.serialization.helper.h"

using platform::rtti::Variant;
using platform::types::IsNoDate;
using platform::types::TDate;
using platform::types::TDateTime;

namespace {

// A worker's client and the owner of its documents, with the process's endpoint unless the query
// names another.
struct TWorkerClient {
  // Declared before Client, so it is built first and destroyed last: the client receives its
  // address and never outlives it.
  TXMLDocumentOwner Owner;
  std::unique_ptr<TNOIRestClient> Client;

  TWorkerClient(const TRestParams& AParams, const std::string& ABaseURL)
      : Client(CreateNOIRestClient(&Owner, AParams, nullptr)) {
    // An empty URL keeps the endpoint the client was created with.
    if (!ABaseURL.empty()) Client->SetBaseURL(ABaseURL);
  }
};

void AppendLocked(TInvoiceTaskState& AState, TValidationRecords& ATarget,
                  const TValidationRecords& ARecords) {
  // Workers of one task append at the same time; the lock orders them against each other and
  // against CancelRestClients, which takes the same mutex.
  std::lock_guard lock(AState.FResultLock);
  TNOIValidation::Add(ARecords, ATarget);
}

TPreloadRow PreloadRowOf(const INOIInvoiceDigestType& ADigest, TInvoiceDirection ADirection) {
  TPreloadRow row;
  row.SZAMLASZAM = ADigest.GetInvoiceNumber();
  row.BATCHINDEX = ADigest.GetBatchIndex();
  row.INSDATE = ADigest.GetInsDate();
  row.KELTE = ADigest.GetInvoiceIssueDate();
  // Inbound invoices show the supplier as the partner, outbound ones the customer.
  const bool inbound = ADirection == idInBound;
  row.PARTNERNEV = inbound ? ADigest.GetSupplierName() : ADigest.GetCustomerName();
  row.PADOSZAM = inbound ? ADigest.GetSupplierTaxNumber() : ADigest.GetCustomerTaxNumber();
  // A NoDate date is not copied, so the field keeps the row's NoDate default.
  if (!IsNoDate(ADigest.GetPaymentDate())) row.FIZHAT = ADigest.GetPaymentDate();
  if (!IsNoDate(ADigest.GetInvoiceDeliveryDate())) row.TELJIDO = ADigest.GetInvoiceDeliveryDate();
  // A digest without a payment method shows none rather than the first method.
  if (!ADigest.GetPaymentMethodInvalid())
    row.FIZMOD = std::string(NOIWireText(PaymentMethodTexts, static_cast<int>(ADigest.GetPaymentMethod())));
  // An empty currency is shown as HUF.
  row.DEVIZANEM = ADigest.GetCurrency().empty() ? "HUF" : ADigest.GetCurrency();
  row.NETTO = ADigest.GetInvoiceNetAmount();
  return row;
}

// The worker's client in its slot of FRestClientList while the worker runs. The slot is empty again
// before the client goes, so a Cancel never reaches a freed client.
class TClientSlot {
public:
  TClientSlot(TInvoiceTaskState& AState, int AIndex, TNOIAbstractRestClient* AClient)
      : FState(AState), FSlot(static_cast<size_t>(AIndex)) {
    std::lock_guard lock(FState.FResultLock);
    // at() raises for an index beyond the list before anything is stored; the constructor then
    // fails, so no destructor clears the slot.
    FState.FRestClientList.at(FSlot) = AClient;
  }
  ~TClientSlot() {
    std::lock_guard lock(FState.FResultLock);
    // Taken under the same lock as CancelRestClients, so a cancel that has already read this
    // pointer finishes before the slot is cleared and the client is destroyed.
    FState.FRestClientList[FSlot] = nullptr;
  }
  TClientSlot(const TClientSlot&) = delete;
  TClientSlot& operator=(const TClientSlot&) = delete;

private:
  TInvoiceTaskState& FState;
  size_t FSlot;
};

// One request; closing the connection on Cancel fails the pending request, and that failure is the
// cancellation, not an error.
template <typename TRequest>
TNOIIntf<INOIInterface> Ask(const TInvoiceTaskHooks& AHooks, TRequest ARequest) {
  try {
    return ARequest();
  } catch (...) {
    // A failure while the task is not cancelled is a real error and passes on unchanged.
    if (!AHooks.Cancelled()) throw;
    // CheckCancelled normally raises EOperationCancelled itself; if it returns, the throw below
    // still ends the request as a cancellation rather than an error.
    AHooks.CheckCancelled();
    throw platform::rtl::EOperationCancelled("The task was cancelled");
  }
}

// The last moment of the day.
TDateTime EndOfTheDay(TDateTime AValue) {
  // TDateTime counts days, so adding 86399999 of the day's 86400000 milliseconds gives its last
  // millisecond: 45000.6 becomes 45000.99999998843.
  return TDateTime(std::floor(AValue.Value) + 86399999.0 / 86400000.0);
}

}  // namespace

void RunDigestWorker(const TDigestQuery& AQuery, TInvoiceTaskState& AState, int AIndex,
                     const TInvoiceTaskHooks& AHooks) {
  TWorkerClient worker(AQuery.RestParams, AQuery.BaseURL);
  const TClientSlot slot(AState, AIndex, worker.Client.get());

  // The range spans whole days, from midnight of the begin date to the last millisecond of the end
  // date.
  const TDateTime from(std::floor(AQuery.BeginDate.Value));
  const TDateTime to = EndOfTheDay(AQuery.EndDate);
  for (int page = 1;; ++page) {
    AHooks.CheckCancelled();
    AHooks.ShowInfo("Csatlakozás a NAV szerverhez (" + std::to_string(page) + ")\r\nKérem várjon...");
    const TNOIIntf<INOIInterface> answer = Ask(AHooks, [&] {
      return worker.Client->QueryInvoiceDigest(AQuery.DateType, from, to, AQuery.Direction, page);
    });
    AHooks.CheckCancelled();
    TValidationRecords validations;
    TNOIIntf<INOIQueryInvoiceDigestResponseType> response;
    // An invalid answer ends this worker without raising; its records are what the window shows.
    if (!TNOIValidation::IsResponseValid(answer, response, validations)) {
      AppendLocked(AState, AState.FPreloadErrors, validations);
      return;
    }
    if (!response || !response->GetInvoiceDigestResult())
      throw ENOIRestException("A NAV válasza nem tartalmaz számla kivonatot!");
    const auto result = response->GetInvoiceDigestResult();
    const int available = result->GetAvailablePage();
    // An available page count of 0 means no digests; otherwise each page's rows go out as one
    // batch.
    if (available > 0 && result->GetInvoiceDigest()) {
      const auto digests = result->GetInvoiceDigest();
      TPreloadRows rows;
      rows.reserve(static_cast<size_t>(digests->Count()));
      for (int k = 0; k < digests->Count(); ++k) {
        AHooks.CheckCancelled();
        rows.push_back(PreloadRowOf(*digests->GetItem(k), AQuery.Direction));
      }
      // AddRows is optional; without it the rows are dropped.
      if (AHooks.AddRows) AHooks.AddRows(std::move(rows));
    }
    // With 3 available pages the worker asks pages 1, 2 and 3 and stops after page 3; with 0 it
    // stops after the first request.
    if (page + 1 > available) return;
  }
}

void CancelRestClients(TInvoiceTaskState& AState) {
  std::lock_guard lock(AState.FResultLock);
  // Only the connection is closed; the client stays in its slot until its own worker's TClientSlot
  // removes it.
  for (TNOIAbstractRestClient* client : AState.FRestClientList)
    if (client) client->CancelOperation();
}

void RunDownloadWorker(const TDownloadQuery& AQuery, const std::vector<TImportInvoice*>& AInvoices,
                       TInvoiceTaskState& AState, int AIndex, const TInvoiceTaskHooks& AHooks) {
  TWorkerClient worker(AQuery.RestParams, AQuery.BaseURL);
  // The download has its own read timeout, ImportReadTimeout unless the query sets another.
  worker.Client->SetReadTimeout(AQuery.ReadTimeout);
  const TClientSlot slot(AState, AIndex, worker.Client.get());
  // One document, owned by worker.Owner, is reused for every invoice this worker reads.
  TXMLDocument* document = TNOIXML::CreateXMLDocument(&worker.Owner);
  const int count = static_cast<int>(AInvoices.size());
  const std::string total = std::to_string(count);
  for (;;) {
    // The shared index is incremented before use: a counter left at -1 hands out invoice 0, and
    // each worker takes the next free number until one passes the end.
    const int k = AState.FImportIndex.fetch_add(1) + 1;
    if (k >= count) return;
    AHooks.CheckCancelled();
    TImportInvoice* invoice = AInvoices[static_cast<size_t>(k)];
    const TImportInvoicePartner* partner = invoice->GetPartner(false);
    const TNOIIntf<INOIInterface> answer = Ask(AHooks, [&] {
      return worker.Client->QueryInvoiceData(invoice->InvoiceNumber(), invoice->BatchIndex(),
                                             invoice->Direction(), partner ? partner->TaxNumber() : "");
    });
    // Counts answers over all workers, so the progress text shows the whole task's total and
    // answered counts.
    const int answered = AState.FCurrentInvoiceCount.fetch_add(1) + 1;
    AHooks.ShowInfo(invoice->InvoiceNumber() + "\r\nKérem várjon... (" + total + "/" +
                    std::to_string(answered) + ")");
    AHooks.CheckCancelled();
    TValidationRecords validations;
    TNOIIntf<INOIQueryInvoiceDataResponseType> response;
    if (!TNOIValidation::IsResponseValid(answer, response, validations)) {
      AppendLocked(AState, AState.FPreloadErrors, validations);
      // Only this worker stops; the others keep taking invoices.
      return;
    }
    const auto result = response ? response->GetInvoiceDataResult() : nullptr;
    if (result) {
      TValidationRecords warnings;
      // Warnings from decoding are collected locally and appended once under the lock.
      ReadInvoiceData(invoice, *result, document, warnings);
      // The dump holds the document as ReadInvoiceData left it, and its name carries the batch
      // index when the number is shared.
      if (AQuery.Debug)
        WriteDebugFile(
            DebugFileName(AQuery.DebugFolder, DebugInvoiceName(*invoice, AQuery.SharedNumbers), "xml"),
            document->Document().Serialize());
      if (!warnings.empty()) AppendLocked(AState, AState.FWarnings, warnings);
    } else {
      // An answer without a data result marks the invoice instead of failing the worker.
      invoice->SetNoData(true);
      TValidationRecords warning;
      TNOIValidation::Add(vaLog, Variant("FIGYELEM"), Variant("Nincs adat"),
                          "A(z) " + invoice->InvoiceNumber() + " számú számla adatait nem adja vissza a NAV!",
                          warning);
      AppendLocked(AState, AState.FWarnings, warning);
    }
  }
}

int GetImportTaskCount(int AInvoiceCount, int AProcessorCount) {
  // Example: 10 invoices on 4 processors give min(3, 8) = 3 workers, and 100 give min(33, 8) = 8;
  // fewer than 6 invoices give 1, and a processor count below 1 counts as 1.
  return std::min(std::max(AInvoiceCount / 3, 1), 2 * std::max(AProcessorCount, 1));
}

void AddAppException(const std::string& AClassName, const std::string& AMessage,
                     TValidationRecords& AErrors) {
  TNOIValidation::Add(vaException, Variant("App. Exception"), Variant(AClassName), AMessage, AErrors);
}

void AddWorkerExceptions(const platform::rtl::EAggregateException* AException, TValidationRecords& AErrors) {
  // A null aggregate adds nothing.
  if (!AException) return;
  for (const std::exception_ptr& inner : AException->InnerExceptions()) {
    std::string message;
    try {
      // The exception is rethrown only to test its type; timeouts and HTTP errors get a message
      // that says what the server did.
      std::rethrow_exception(inner);
    } catch (const std::exception& e) {
      if (IsTimeoutException(e))
        message = "A NAV szerver nem válaszol! Próbálkozzon a lekérdezési időszak szűkítésével!";
      else if (IsRestHttpException(e))
        message = "A NAV szerver hibát ad vissza! " + platform::rtl::ExceptionMessage(inner);
      else
        message = platform::rtl::ExceptionMessage(inner);
    } catch (...) {
      message = platform::rtl::ExceptionMessage(inner);
    }
    // The class name of the original exception, not its wording, becomes the error code.
    AddAppException(platform::rtl::ExceptionClassName(inner), message, AErrors);
  }
}

void SortInvoicesByIssueDate(TImportInvoices& AInvoices) {
  std::vector<TImportInvoice*> sorted = AInvoices.List();
  std::stable_sort(sorted.begin(), sorted.end(), [](const TImportInvoice* a, const TImportInvoice* b) {
    // Compares the day only, so times within one day do not reorder; stable_sort then keeps the
    // list order within a day.
    return std::floor(a->InvoiceIssueDate().Value) < std::floor(b->InvoiceIssueDate().Value);
  });
  // The same objects in the new order: the list must not free them on the way.
  const bool owns = AInvoices.OwnsObjects();
  AInvoices.SetOwnsObjects(false);
  AInvoices.Clear();
  for (TImportInvoice* invoice : sorted) AInvoices.Add(invoice);
  // The previous ownership is restored, so after the call the list frees the invoices exactly as
  // before.
  AInvoices.SetOwnsObjects(owns);
}

std::set<std::string> SharedInvoiceNumbers(const std::vector<TImportInvoice*>& AInvoices) {
  std::set<std::string> seen;
  std::set<std::string> shared;
  for (const TImportInvoice* invoice : AInvoices)
    if (!seen.insert(invoice->InvoiceNumber()).second) shared.insert(invoice->InvoiceNumber());
  return shared;
}

std::string DebugInvoiceName(const TImportInvoice& AInvoice, const std::set<std::string>& ASharedNumbers) {
  if (!ASharedNumbers.contains(AInvoice.InvoiceNumber())) return AInvoice.InvoiceNumber();
  // For the shared number 123 with batch index 2 the name is 123_2.
  return AInvoice.InvoiceNumber() + "_" + std::to_string(AInvoice.BatchIndex());
}

std::string DebugFileName(const std::string& AFolder, std::string_view AName, std::string_view AExtension) {
  std::string result = AFolder;
  // A separator is added only when the folder is non-empty and does not already end in one: "dbg",
  // "123", "xml" gives "dbg/123.xml", and an empty folder leaves the name as it is.
  if (!result.empty() && result.back() != '/' && result.back() != '\\') result += '/';
  result += MakeValidFileName(AName, U'_');
  if (!AExtension.empty()) result += "." + std::string(AExtension);
  return result;
}

void WriteDebugFile(const std::string& AFileName, std::string_view AText) {
  const std::filesystem::path folder = std::filesystem::path(AFileName).parent_path();
  // A bare file name has no parent, so no folder is made.
  if (!folder.empty()) std::filesystem::create_directories(folder);
  // Written beside the target and renamed over it: a link in its place is replaced, not followed.
  WriteFileWhole(AFileName, AText);
}

std::string InvoicesToJSON(TImportInvoices& AInvoices) {
  return JSonSerialize(&AInvoices, true, true);
}

std::unique_ptr<TImportInvoices> ReadInvoiceFile(const std::string& AFileName) {
  auto invoices = std::make_unique<TImportInvoices>();
  std::vector<std::string> problems;
  try {
    // Problems that the reader reports without raising are collected here and shown only if no
    // invoice results.
    JSonDeserializeFromFile(invoices.get(), AFileName, &problems);
  } catch (const std::exception& e) {
    throw EInvoiceFileError("A(z) \"" + AFileName + "\" számlafájl nem olvasható be: " + e.what());
  }
  // A nil entry of the list is no invoice.
  std::vector<TImportInvoice*> read = invoices->List();
  // Ownership is dropped for the clear so the read invoices survive, then taken back so the list
  // frees the ones it keeps.
  invoices->SetOwnsObjects(false);
  invoices->Clear();
  invoices->SetOwnsObjects(true);
  for (TImportInvoice* invoice : read)
    if (invoice) invoices->Add(invoice);
  if (invoices->Count() == 0) {
    std::string message = "A(z) \"" + AFileName + "\" számlafájl nem tartalmaz számlát!";
    // Each reader problem is added as its own line, so the message explains why the file gave
    // nothing.
    for (const std::string& problem : problems) message += "\r\n" + problem;
    throw EInvoiceFileError(message);
  }
  for (TImportInvoice* invoice : *invoices) {
    // Links the invoice's lines back to it before they are read below.
    invoice->AttachLines();
    // An account the file left out is Null, as a new line has it.
    for (TCustomImportInvoiceLine* line : invoice->GetLines(false)) {
      if (line->LineNetAccountNumber().IsEmpty()) line->SetLineNetAccountNumber(Variant::Null());
      if (line->LineVatAccountNumberPayable().IsEmpty())
        line->SetLineVatAccountNumberPayable(Variant::Null());
      if (line->LineVatAccountNumberReclaimable().IsEmpty())
        line->SetLineVatAccountNumberReclaimable(Variant::Null());
      if (line->LineVatAccountNumberReverse().IsEmpty())
        line->SetLineVatAccountNumberReverse(Variant::Null());
    }
  }
  return invoices;
}
