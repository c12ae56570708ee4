#pragma once

#include <functional>
#include <memory>

namespace platform::threading {

// Procedures for the main thread, run later from its event loop. Procedures queued from one
// thread run in the order queued. The program installs the one of its UI toolkit; tests install
// a ManualMainThreadQueue and drain it by hand.
class MainThreadQueue {
public:
  virtual ~MainThreadQueue() = default;
  // May be called from any thread.
  virtual void Queue(std::function<void()> AProc) = 0;
};

// Installs the queue that the tasks use (nullptr removes it); called from start-up.
void SetMainThreadQueue(std::shared_ptr<MainThreadQueue> AQueue);
// The installed queue; EInvalidOpException when none is installed.
std::shared_ptr<MainThreadQueue> GetMainThreadQueue();

}  // namespace platform::threading
