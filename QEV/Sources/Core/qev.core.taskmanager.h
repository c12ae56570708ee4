#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform.rtl.exceptions.h"
#include "platform.threading.mainthread.h"
#include "platform.threading.task.h"

enum TqevTaskStatus : std::uint8_t { tsCreated, tsStarting, tsRunning, tsCompleted, tsCancelled, tsExcepted };

// The exceptions raised by the workers of one run, in the order added; adding one twice does nothing.
class TqevTaskExceptionList {
public:
  void Add(std::exception_ptr AException);
  std::vector<std::exception_ptr> ToArray() const;
  void Clear();
  int Count() const;

private:
  mutable std::mutex FLock;
  std::vector<std::exception_ptr> FList;
};

template <class T>
using TqevTaskCoreWorkerProcedure = std::function<void(
    std::shared_ptr<T> AManager, std::shared_ptr<platform::threading::Task> ATask, int AIndex)>;
template <class T>
using TqevTaskCoreBeginProcedure = std::function<void(std::shared_ptr<T> AManager)>;
// AException is nil, or the aggregate of the workers' exceptions, valid during the call.
template <class T>
using TqevTaskCoreEndProcedure =
    std::function<void(std::shared_ptr<T> AManager, const platform::rtl::EAggregateException* AException)>;

// The managers of one kind between their Start and their end step: the counted references here keep
// a manager alive after its caller has dropped it.
template <class T>
class TqevTaskLiveList {
public:
  void Add(std::shared_ptr<T> AManager) {
    std::lock_guard lock(FLock);
    FList.push_back(std::move(AManager));
  }
  void Remove(const T* AManager) {
    std::shared_ptr<T> removed;  // released outside the lock: it may be the last reference
    {
      std::lock_guard lock(FLock);
      for (auto it = FList.begin(); it != FList.end(); ++it)
        if (it->get() == AManager) {
          removed = std::move(*it);
          FList.erase(it);
          break;
        }
    }
  }
  int Count() const {
    std::lock_guard lock(FLock);
    return static_cast<int>(FList.size());
  }

private:
  mutable std::mutex FLock;
  std::vector<std::shared_ptr<T>> FList;
};

int TaskCountOf(int ATaskCount);  // 0 means the processor count; below 0 is an argument error
void YieldAfterQueue();           // gives the main thread a chance to run what was queued

// N workers of one procedure on the thread pool, a begin step on the caller's thread before them and
// an end step once on the main thread after the last of them. T is the interface the concrete class
// implements; every procedure receives the manager as T.
template <class T>
class TqevTaskCoreManager : public T, public std::enable_shared_from_this<TqevTaskCoreManager<T>> {
public:
  explicit TqevTaskCoreManager(int ATaskCount) : FTaskCount(TaskCountOf(ATaskCount)) { LiveManagers(); }
  ~TqevTaskCoreManager() override = default;

  TqevTaskStatus Status() override { return FStatus.load(); }

  void Cancel() override {
    FStatus.store(tsCancelled);
    for (const auto& task : FTaskList) task->Cancel();
  }

  void Suspend(int AMilliseconds) override {
    for (const auto& task : FTaskList) task->Wait(std::chrono::milliseconds(AMilliseconds));
  }

  std::shared_ptr<T> Start(TqevTaskCoreWorkerProcedure<T> AWorkerProcedure) override;

  std::shared_ptr<T> OnBegin(TqevTaskCoreBeginProcedure<T> AProc) override {
    FBeginProc = std::move(AProc);
    return Self();
  }

  std::shared_ptr<T> OnEnd(TqevTaskCoreEndProcedure<T> AProc) override {
    FEndProc = std::move(AProc);
    return Self();
  }

  void VCL(std::function<void()> AProc) override {
    platform::threading::GetMainThreadQueue()->Queue(std::move(AProc));
    YieldAfterQueue();
  }

  // How many managers of this kind are between their Start and their end step.
  static int LiveManagerCount() { return LiveManagers().Count(); }

protected:
  virtual void DoInternalStart() {}
  virtual void DoInternalEnd() {}

  std::shared_ptr<T> Self() { return this->shared_from_this(); }

  const int FTaskCount;

private:
  // Created with the first manager of this kind, kept for the life of the process.
  static TqevTaskLiveList<T>& LiveManagers() {
    static auto* list = new TqevTaskLiveList<T>();
    return *list;
  }

  void RunWorker(const std::shared_ptr<platform::threading::Task>& ATask, int AIndex);
  void EndNotice();

  std::atomic<TqevTaskStatus> FStatus{tsCreated};
  TqevTaskCoreBeginProcedure<T> FBeginProc;
  TqevTaskCoreEndProcedure<T> FEndProc;
  std::vector<std::shared_ptr<platform::threading::Task>> FTaskList;
  std::atomic<int> FFinishedCount{0};
  TqevTaskExceptionList FExceptionList;

  TqevTaskCoreWorkerProcedure<T> FWorkerProc;
  std::shared_ptr<platform::threading::MainThreadQueue> FQueue;  // of the current run's end notices
  bool FRunPending = false;                                      // between Start and the end step
};

template <class T>
std::shared_ptr<T> TqevTaskCoreManager<T>::Start(TqevTaskCoreWorkerProcedure<T> AWorkerProcedure) {
  // A second run over the first would reset the counter its end notices rely on.
  if (FRunPending) throw platform::rtl::EInvalidOpException("The task is already running");
  FQueue = platform::threading::GetMainThreadQueue();
  FWorkerProc = std::move(AWorkerProcedure);

  LiveManagers().Add(Self());
  FRunPending = true;
  try {
    FStatus.store(tsStarting);
    FFinishedCount.store(0);
    FExceptionList.Clear();
    FTaskList.clear();
    for (int k = 0; k < FTaskCount; ++k)
      FTaskList.push_back(platform::threading::Task::Create(
          [this, k](const std::shared_ptr<platform::threading::Task>& ATask) { RunWorker(ATask, k); }));
    if (FBeginProc) FBeginProc(Self());
    DoInternalStart();
  } catch (...) {
    // No worker has started: nothing would ever take the manager off the list.
    FTaskList.clear();
    FRunPending = false;
    LiveManagers().Remove(this);
    throw;
  }
  FStatus.store(tsRunning);
  for (const auto& task : FTaskList) task->Start();
  return Self();
}

// On a pool thread. The list of live managers keeps the manager alive until the last end notice
// has run, and the notice is queued after the worker's last touch of the manager.
template <class T>
void TqevTaskCoreManager<T>::RunWorker(const std::shared_ptr<platform::threading::Task>& ATask, int AIndex) {
  try {
    FWorkerProc(Self(), ATask, AIndex);
  } catch (const platform::rtl::EOperationCancelled&) {
  } catch (...) {
    // Foreign exceptions too: dropping them would report a failed run as completed.
    FStatus.store(tsExcepted);
    FExceptionList.Add(std::current_exception());
  }
  auto queue = FQueue;
  queue->Queue([self = this->shared_from_this()] { self->EndNotice(); });
  YieldAfterQueue();
}

// On the main thread.
template <class T>
void TqevTaskCoreManager<T>::EndNotice() {
  if (FFinishedCount.fetch_add(1) + 1 < FTaskCount) return;
  // Leaves the list however the end procedure ends; an end procedure that starts the next run
  // has added the manager once more.
  struct Leave {
    TqevTaskCoreManager* Manager;
    ~Leave() { LiveManagers().Remove(Manager); }
  } leave{this};
  FRunPending = false;
  std::vector<std::exception_ptr> exceptions = FExceptionList.ToArray();
  FExceptionList.Clear();
  DoInternalEnd();
  if (!FEndProc) return;
  std::unique_ptr<platform::rtl::EAggregateException> error;
  TqevTaskStatus running = tsRunning;
  if (FStatus.load() == tsExcepted)
    error = std::make_unique<platform::rtl::EAggregateException>(std::move(exceptions));
  else
    FStatus.compare_exchange_strong(running, tsCompleted);
  FEndProc(Self(), error.get());
}
