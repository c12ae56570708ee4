/*
 * Runs a task's procedure once on a pool thread and tracks its state from Created through Queued
 * and Running to Finished under one mutex, on which Wait blocks until Run signals the end. The job
 * Start hands to the pool holds a shared pointer to the task, so the task stays alive until its
 * procedure has run.
 */
#include "platform.threading.task.h"

#include "platform.rtl.exceptions.h"

namespace platform::threading {

std::shared_ptr<Task> Task::Create(Procedure AProc, ThreadPool& APool) {
  return std::make_shared<Task>(std::move(AProc), APool);
}

Task::Task(Procedure AProc, ThreadPool& APool) : FPool(APool), FProc(std::move(AProc)) {}

void Task::Start() {
  {
    std::lock_guard lock(FLock);
    if (FState != State::Created) throw rtl::EInvalidOpException("The task has already been started");
    FState = State::Queued;
  }
  FPool.Submit([self = shared_from_this()] { self->Run(); });
}

void Task::Cancel() {
  FStop.request_stop();
}

void Task::CheckCanceled() const {
  if (IsCancelled()) throw rtl::EOperationCancelled("Operation cancelled");
}

Task::State Task::GetState() const {
  std::lock_guard lock(FLock);
  return FState;
}

bool Task::Wait(std::chrono::milliseconds ATimeout) {
  std::unique_lock lock(FLock);
  return FFinished.wait_for(lock, ATimeout, [this] { return FState == State::Finished; });
}

void Task::Wait() {
  std::unique_lock lock(FLock);
  FFinished.wait(lock, [this] { return FState == State::Finished; });
}

std::exception_ptr Task::Error() const {
  std::lock_guard lock(FLock);
  return FError;
}

void Task::Run() {
  {
    std::lock_guard lock(FLock);
    FState = State::Running;
  }
  std::exception_ptr error;
  try {
    // A raised cancellation is swallowed and leaves Error empty; any other exception is kept for
    // Error.
    FProc(shared_from_this());
  } catch (const rtl::EOperationCancelled&) {
  } catch (...) {
    error = std::current_exception();
  }
  // Cleared before the state turns Finished, so what the procedure captured is already released
  // when waiters wake.
  FProc = nullptr;
  {
    std::lock_guard lock(FLock);
    FError = std::move(error);
    FState = State::Finished;
  }
  FFinished.notify_all();
}

}  // namespace platform::threading
