#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::threading {

// The number of logical processors, read once and kept for the life of the process (at least 1).
int ProcessorCount();

// Hears what escaped a pool job (its message); by default a line on standard error. A handler must
// not throw. nil restores the default.
using JobErrorHandler = std::function<void(const std::string& message)>;
void SetJobErrorHandler(JobErrorHandler handler);

// A pool that starts a new thread whenever a job finds no idle one, up to a cap, so that the
// workers of one task run at the same time. Threads stay parked between jobs; jobs beyond the
// cap wait in submission order.
class ThreadPool {
public:
  explicit ThreadPool(size_t maxThreads);
  // Runs the jobs still queued, then joins every thread.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // A job should not throw: what escapes one goes to the job error handler, and the thread survives.
  void Submit(std::function<void()> job);

  size_t ThreadCount() const;
  size_t MaxThreads() const noexcept { return FMaxThreads; }

  // The process-wide pool of the tasks: 25 threads per processor at most. Created on first use
  // and kept for the life of the process (its parked threads end with it).
  static ThreadPool& Default();

private:
  void Run();

  const size_t FMaxThreads;
  mutable std::mutex FLock;
  std::condition_variable FWake;
  std::deque<std::function<void()>> FJobs;
  std::vector<std::thread> FThreads;
  size_t FIdle = 0;
  bool FStopping = false;
};

}  // namespace platform::threading
