#pragma once

#include <memory>

#include "platform.threading.mainthread.h"

namespace platform::ui {

// Procedures queued to one receiver object of the main thread, run by Qt's event loop in the order they
// were queued. Create it on the main thread after the QApplication.
class QtMainThreadQueue : public platform::threading::MainThreadQueue {
public:
  QtMainThreadQueue();
  ~QtMainThreadQueue() override;
  void Queue(std::function<void()> AProc) override;

private:
  struct Receiver;
  std::unique_ptr<Receiver> FReceiver;
};

// Creates a QtMainThreadQueue and installs it as the tasks' main-thread queue.
void InstallMainThreadQueue();

}  // namespace platform::ui
