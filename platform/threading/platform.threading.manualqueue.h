#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "platform.threading.mainthread.h"

namespace platform::threading {

// A main-thread queue that the test's own thread drains: whoever calls Drain or ProcessUntil is
// "the main thread".
class ManualMainThreadQueue : public MainThreadQueue {
public:
  void Queue(std::function<void()> AProc) override;

  // Runs the queued procedures in order, also those queued meanwhile, until none is left;
  // returns how many ran. An exception of a procedure leaves the rest queued.
  size_t Drain();
  // Waits for procedures and runs them in order until ADone answers true (tested after each).
  void ProcessUntil(const std::function<bool()>& ADone);
  // Waits until at least ACount procedures are queued, without running them.
  void WaitUntilPending(size_t ACount);
  size_t PendingCount() const;

private:
  bool RunOne(std::unique_lock<std::mutex>& ALock);

  mutable std::mutex FLock;
  std::condition_variable FQueued;
  std::deque<std::function<void()>> FProcs;
};

}  // namespace platform::threading
