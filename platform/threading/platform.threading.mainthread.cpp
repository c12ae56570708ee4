#include "platform.threading.mainthread.h"

#include <mutex>

#include "platform.rtl.exceptions.h"

namespace platform::threading {

namespace {

struct InstalledQueue {
  std::mutex Lock;
  std::shared_ptr<MainThreadQueue> Queue;
};

// Kept for the life of the process, so no destructor runs at exit while a pool thread reads it.
InstalledQueue& Installed() {
  static auto* installed = new InstalledQueue();
  return *installed;
}

}  // namespace

void SetMainThreadQueue(std::shared_ptr<MainThreadQueue> AQueue) {
  auto& installed = Installed();
  std::lock_guard lock(installed.Lock);
  installed.Queue.swap(AQueue);
  // The previous queue is released outside the lock, with AQueue.
}

std::shared_ptr<MainThreadQueue> GetMainThreadQueue() {
  auto& installed = Installed();
  std::lock_guard lock(installed.Lock);
  if (!installed.Queue) throw rtl::EInvalidOpException("No main-thread queue is installed");
  return installed.Queue;
}

}  // namespace platform::threading
