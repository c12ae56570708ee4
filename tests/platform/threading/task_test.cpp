/*
 * Checks Task, a shared object built around a procedure that receives the task itself. The tests
 * cover its states, a Start allowed only once, waiting with and without a time limit, cooperative
 * cancel through a flag, a stop token and its callbacks, keeping the exception the procedure
 * raised, and staying alive while running after its creator lets go.
 */
#include "platform.threading.task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform.rtl.exceptions.h"

using platform::threading::Task;
using namespace std::chrono_literals;

TEST(Task, RunsItsProcedureWithItself) {
  const Task* seen = nullptr;
  auto task = Task::Create([&](const std::shared_ptr<Task>& self) { seen = self.get(); });
  EXPECT_EQ(Task::State::Created, task->GetState());
  // Wait with a time limit returns false while the task has not finished, including when it was
  // never started.
  EXPECT_FALSE(task->Wait(1ms));  // not started
  task->Start();
  task->Wait();
  EXPECT_EQ(Task::State::Finished, task->GetState());
  EXPECT_EQ(task.get(), seen);
  EXPECT_FALSE(task->Error());
  // A second Start raises even after the task has finished.
  EXPECT_THROW(task->Start(), platform::rtl::EInvalidOpException);
}

// The procedure sees the cancel through the flag, the token and its callbacks, and ends quietly.
TEST(Task, CancelIsTestedByTheProcedure) {
  std::atomic<bool> started{false}, callbackRan{false};
  auto task = Task::Create([&](const std::shared_ptr<Task>& self) {
    // The callback is registered on the task's stop token before started is set, so it is in place
    // when Cancel is called.
    std::stop_callback onStop(self->StopToken(), [&] { callbackRan = true; });
    started = true;
    for (;;) {
      self->CheckCanceled();
      std::this_thread::sleep_for(100us);
    }
  });
  task->Start();
  while (!started) std::this_thread::yield();
  EXPECT_FALSE(task->IsCancelled());
  task->Cancel();
  // CheckCanceled raises after the cancel and ends the loop; that exception is not kept as the
  // task's error.
  task->Wait();
  EXPECT_TRUE(task->IsCancelled());
  EXPECT_TRUE(task->StopToken().stop_requested());
  EXPECT_TRUE(callbackRan);
  EXPECT_FALSE(task->Error());
}

TEST(Task, CancelledBeforeItRunsStillRunsItsProcedure) {
  bool ran = false;
  auto task = Task::Create([&](const std::shared_ptr<Task>&) { ran = true; });
  // Cancel before Start does not skip the procedure; it only makes CheckCanceled raise, which this
  // procedure never calls.
  task->Cancel();
  task->Start();
  task->Wait();
  EXPECT_TRUE(ran);
  EXPECT_THROW(task->CheckCanceled(), platform::rtl::EOperationCancelled);
}

TEST(Task, KeepsWhatTheProcedureRaised) {
  auto task = Task::Create([](const std::shared_ptr<Task>&) { throw std::runtime_error("broken"); });
  task->Start();
  // Wait with a time limit returns true once the procedure has ended, even by raising, and the
  // exception is kept for Error.
  EXPECT_TRUE(task->Wait(1min));
  EXPECT_EQ("broken", platform::rtl::ExceptionMessage(task->Error()));
}

TEST(Task, WaitGivesUpAfterItsTime) {
  std::atomic<bool> release{false};
  auto task = Task::Create([&](const std::shared_ptr<Task>&) {
    while (!release) std::this_thread::sleep_for(100us);
  });
  task->Start();
  // The procedure spins until release, so a 2 ms wait must time out; the minute below only guards
  // against hanging.
  EXPECT_FALSE(task->Wait(2ms));
  release = true;
  EXPECT_TRUE(task->Wait(1min));
}

// The pool's reference keeps a started task alive after its creator lets go.
TEST(Task, OutlivesItsCreatorWhileRunning) {
  std::atomic<bool> release{false}, ended{false};
  std::weak_ptr<Task> weak;
  {
    auto task = Task::Create([&](const std::shared_ptr<Task>&) {
      while (!release) std::this_thread::sleep_for(100us);
      ended = true;
    });
    weak = task;
    task->Start();
  }
  // Only the weak pointer is left in this scope, so the lock succeeds only because the running
  // task is still referenced.
  auto again = weak.lock();
  ASSERT_TRUE(again);
  release = true;
  again->Wait();
  EXPECT_TRUE(ended);
}
