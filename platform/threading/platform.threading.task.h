#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

#include "platform.threading.threadpool.h"

namespace platform::threading {

// One piece of work for the thread pool, with a cancellation flag that the work tests itself.
// Cancelling never skips or stops the procedure: it runs to its end, and a procedure that tests
// the flag ends early by raising EOperationCancelled.
class Task : public std::enable_shared_from_this<Task> {
public:
  using Procedure = std::function<void(const std::shared_ptr<Task>& ATask)>;

  enum class State { Created, Queued, Running, Finished };

  // Created, not started.
  static std::shared_ptr<Task> Create(Procedure AProc, ThreadPool& APool = ThreadPool::Default());

  // Queues the procedure to the pool; a task starts once (EInvalidOpException otherwise).
  void Start();
  // Marks the task cancelled; callbacks registered on StopToken() run here, on this thread.
  void Cancel();
  bool IsCancelled() const noexcept { return FStop.stop_requested(); }
  // Raises EOperationCancelled when the task is cancelled.
  void CheckCanceled() const;
  std::stop_token StopToken() const noexcept { return FStop.get_token(); }

  State GetState() const;
  // True when the procedure has ended within the time (never for a task not started).
  bool Wait(std::chrono::milliseconds ATimeout);
  void Wait();
  // What the procedure raised, other than the cancellation; nothing escapes to the pool thread.
  std::exception_ptr Error() const;

  Task(Procedure AProc, ThreadPool& APool);  // use Create: the pool keeps the task alive by reference count

private:
  void Run();

  ThreadPool& FPool;
  Procedure FProc;  // released when it has run, so what it captured is freed early
  std::stop_source FStop;
  mutable std::mutex FLock;
  std::condition_variable FFinished;
  State FState = State::Created;
  std::exception_ptr FError;
};

}  // namespace platform::threading
