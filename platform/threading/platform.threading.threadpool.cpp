#include "platform.threading.threadpool.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace platform::threading {

namespace {

std::mutex& HandlerLock() {
  static std::mutex lock;
  return lock;
}

JobErrorHandler& Handler() {
  static JobErrorHandler handler;
  return handler;
}

void ReportJobError(const std::string& message) noexcept {
  std::lock_guard lock(HandlerLock());
  if (Handler()) {
    try {
      Handler()(message);
      return;
    } catch (...) {
      // A handler that fails is no reason to lose the message: it goes to standard error below.
    }
  }
  std::fprintf(stderr, "tly: a background job failed: %s\n", message.c_str());
}

// What escaped a job, as text.
std::string CurrentErrorMessage() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

void SetJobErrorHandler(JobErrorHandler handler) {
  std::lock_guard lock(HandlerLock());
  Handler() = std::move(handler);
}

int ProcessorCount() {
  static const int count = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return count;
}

ThreadPool::ThreadPool(size_t maxThreads) : FMaxThreads(std::max<size_t>(1, maxThreads)) {}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(FLock);
    FStopping = true;
  }
  FWake.notify_all();
  for (auto& thread : FThreads) thread.join();
}

void ThreadPool::Submit(std::function<void()> job) {
  {
    std::lock_guard lock(FLock);
    FJobs.push_back(std::move(job));
    // A woken thread stays counted idle until it takes its job, so compare against the queue.
    // No new threads once the pool is stopping: the ones it joins run what is left.
    if (!FStopping && FJobs.size() > FIdle && FThreads.size() < FMaxThreads)
      FThreads.emplace_back([this] { Run(); });
  }
  FWake.notify_one();
}

size_t ThreadPool::ThreadCount() const {
  std::lock_guard lock(FLock);
  return FThreads.size();
}

ThreadPool& ThreadPool::Default() {
  static ThreadPool* pool = new ThreadPool(25 * static_cast<size_t>(ProcessorCount()));
  return *pool;
}

void ThreadPool::Run() {
  std::unique_lock lock(FLock);
  for (;;) {
    ++FIdle;
    FWake.wait(lock, [this] { return FStopping || !FJobs.empty(); });
    --FIdle;
    if (FJobs.empty()) return;  // stopping, and nothing left to run
    std::function<void()> job = std::move(FJobs.front());
    FJobs.pop_front();
    lock.unlock();
    try {
      job();
    } catch (...) {
      ReportJobError(CurrentErrorMessage());
    }
    job = nullptr;  // what the job holds is released outside the lock
    lock.lock();
  }
}

}  // namespace platform::threading
