#include "platform.threading.manualqueue.h"

namespace platform::threading {

void ManualMainThreadQueue::Queue(std::function<void()> AProc) {
  {
    std::lock_guard lock(FLock);
    FProcs.push_back(std::move(AProc));
  }
  FQueued.notify_all();
}

// Takes the first procedure, runs it without the lock and destroys it before taking the lock
// again, so what it captured is released on this thread.
bool ManualMainThreadQueue::RunOne(std::unique_lock<std::mutex>& ALock) {
  if (FProcs.empty()) return false;
  std::function<void()> proc = std::move(FProcs.front());
  FProcs.pop_front();
  ALock.unlock();
  try {
    proc();
  } catch (...) {
    proc = nullptr;
    ALock.lock();
    throw;
  }
  proc = nullptr;
  ALock.lock();
  return true;
}

size_t ManualMainThreadQueue::Drain() {
  std::unique_lock lock(FLock);
  size_t count = 0;
  while (RunOne(lock)) ++count;
  return count;
}

void ManualMainThreadQueue::ProcessUntil(const std::function<bool()>& ADone) {
  std::unique_lock lock(FLock);
  for (;;) {
    lock.unlock();
    const bool done = ADone();
    lock.lock();
    if (done) return;
    FQueued.wait(lock, [this] { return !FProcs.empty(); });
    RunOne(lock);
  }
}

void ManualMainThreadQueue::WaitUntilPending(size_t ACount) {
  std::unique_lock lock(FLock);
  FQueued.wait(lock, [&] { return FProcs.size() >= ACount; });
}

size_t ManualMainThreadQueue::PendingCount() const {
  std::lock_guard lock(FLock);
  return FProcs.size();
}

}  // namespace platform::threading
