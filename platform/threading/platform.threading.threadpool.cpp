#include "platform.threading.threadpool.h"

#include <algorithm>

namespace platform::threading {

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
    }
    job = nullptr;  // what the job holds is released outside the lock
    lock.lock();
  }
}

}  // namespace platform::threading
