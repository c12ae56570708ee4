/*
 * Tests the task manager, which runs a fixed number of worker procedures on other threads and
 * reports back to the main thread through a queue. The fixture installs a main-thread queue that
 * only runs items when the test drains it, so begin, end and VCL procedures run on the test's
 * thread while workers run elsewhere. Each test creates a manager, chains OnBegin and OnEnd, calls
 * Start, then drains the queue until the end procedure has run or no manager is live. The checks
 * cover status changes, errors gathered into an EAggregateException, cancellation, one end per
 * run, and freeing of managers that were let go during a run.
 */
#include "qev.core.task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Qev.Core.h"
#include "platform.threading.manualqueue.h"

using platform::rtl::EAggregateException;
using platform::threading::ManualMainThreadQueue;
using platform::threading::Task;
using TaskPtr = std::shared_ptr<Task>;
using ManagerPtr = std::shared_ptr<IqevTaskManager>;

namespace {

// The test's thread is the main thread: it drains the queue that the managers post to.
class TaskManagerTest : public ::testing::Test {
protected:
  // The queue must be installed before any Start, since StartWithoutAMainThreadQueueFailsAtOnce
  // shows that Start raises when no queue is set.
  void SetUp() override { platform::threading::SetMainThreadQueue(FQueue); }
  void TearDown() override {
    // Waiting for the live count to reach zero lets the runs of a failed test end and free their
    // managers here instead of leaking into the next test; Drain then runs whatever those ends
    // queued, and the queue is cleared last.
    FQueue->ProcessUntil([] { return TqevTaskManager::LiveManagerCount() == 0; });
    FQueue->Drain();
    platform::threading::SetMainThreadQueue(nullptr);
  }

  // The done check is evaluated on the test thread between queued items, so it may read plain
  // bools that end procedures set, because those procedures run on this same thread.
  void RunUntil(const std::function<bool()>& done) { FQueue->ProcessUntil(done); }

  std::shared_ptr<ManualMainThreadQueue> FQueue = std::make_shared<ManualMainThreadQueue>();
};

// The messages of an end procedure's error, sorted when the order of raising was not fixed.
std::vector<std::string> MessagesOf(const EAggregateException* error, bool sorted = false) {
  // A null error stands for a run without failures and gives an empty list, which the tables write
  // as {}.
  std::vector<std::string> messages;
  if (error)
    for (const auto& inner : error->InnerExceptions())
      messages.push_back(platform::rtl::ExceptionMessage(inner));
  // Sorting is needed when workers raise at the same time, because their order in the aggregate is
  // then not fixed.
  if (sorted) std::sort(messages.begin(), messages.end());
  return messages;
}

// Busy-waits with yields until the counter reaches the value; the tests use it so that Cancel
// comes only after every worker is inside its body.
void WaitFor(const std::atomic<int>& counter, int value) {
  while (counter.load() < value) std::this_thread::yield();
}

// What one worker does.
enum class Work {
  // Ends the worker normally.
  Return,
  // Raises the library's own exception with the message "worker <index>".
  RaiseQev,
  // Raises a std::runtime_error, which the manager must count as a failure as well.
  RaiseForeign,
  // Raises a cancellation without any Cancel call; the table expects this to stay out of the
  // errors.
  RaiseCancellation,
  // Polls CheckCanceled, which is expected to raise once the manager is cancelled; without a
  // Cancel the loop never ends.
  TestUntilCancelled,
  // Waits for the cancel flag but returns normally, so the worker is not cut short.
  IgnoreCancel,
  // Waits for the cancel flag and then raises an own error, to see whether that error decides the
  // final status.
  RaiseAfterCancel
};

void Perform(Work work, const TaskPtr& task, int index) {
  // The message carries the index so each error can be matched to the worker that raised it.
  const std::string what = "worker " + std::to_string(index);
  switch (work) {
    case Work::Return:
      return;
    case Work::RaiseQev:
      throw EQEVException(what);
    case Work::RaiseForeign:
      throw std::runtime_error(what);
    case Work::RaiseCancellation:
      throw platform::rtl::EOperationCancelled(what);
    case Work::TestUntilCancelled:
      // The only way out of this loop is the exception from CheckCanceled.
      for (;;) {
        task->CheckCanceled();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    case Work::IgnoreCancel:
      while (!task->IsCancelled()) std::this_thread::sleep_for(std::chrono::microseconds(100));
      return;
    case Work::RaiseAfterCancel:
      while (!task->IsCancelled()) std::this_thread::sleep_for(std::chrono::microseconds(100));
      throw EQEVException(what);
  }
}

}  // namespace

// A count of 0 takes the processor count, a negative count raises a range error, and a new manager
// stays tsCreated until it is started.
TEST_F(TaskManagerTest, TaskCountZeroMeansTheProcessorCount) {
  EXPECT_EQ(platform::threading::ProcessorCount(), CreateTaskManager(0)->GetTaskCount());
  EXPECT_EQ(3, CreateTaskManager(3)->GetTaskCount());
  EXPECT_EQ(tsCreated, CreateTaskManager(3)->Status());
  EXPECT_THROW(CreateTaskManager(-1), platform::rtl::EArgumentOutOfRangeException);
}

// Whatever order the pool starts them in, each index reaches exactly one worker.
TEST_F(TaskManagerTest, WorkerIndexesAreEachGivenOnce) {
  // Count 0 resolves to the processor count, which is why n is read back through GetTaskCount
  // instead of being taken from count.
  for (int count : {1, 0, 37}) {
    auto manager = CreateTaskManager(count);
    const int n = manager->GetTaskCount();
    // One atomic counter per index, because workers increment them from several threads at once.
    std::vector<std::atomic<int>> hits(static_cast<size_t>(n));
    std::atomic<int> outOfRange{0};
    bool ended = false;
    // The end procedure is the sign that every worker has returned, so the counters are complete
    // once ended becomes true.
    manager->OnEnd([&](ManagerPtr, const EAggregateException*) { ended = true; })
        ->Start([&](ManagerPtr, TaskPtr, int index) {
          if (index < 0 || index >= n)
            ++outOfRange;
          else
            ++hits[static_cast<size_t>(index)];
        });
    // ended is set by the end procedure on this thread, so RunUntil can read it without locking.
    RunUntil([&] { return ended; });
    EXPECT_EQ(0, outOfRange.load()) << count;
    for (int k = 0; k < n; ++k) EXPECT_EQ(1, hits[static_cast<size_t>(k)].load()) << count << " index " << k;
  }
}

// Each row gives the workers' plan, whether to cancel, whether an end procedure is set, and the
// expected final status and sorted error messages.
TEST_F(TaskManagerTest, StatusAndErrorAfterTheRun) {
  using enum Work;
  struct Case {
    const char* name;
    std::vector<Work> workers;
    bool cancel, withEnd;
    TqevTaskStatus status;
    std::vector<std::string> errors;  // sorted
  } cases[] = {
      {"all return", {Return, Return, Return}, false, true, tsCompleted, {}},
      {"no end procedure: status stays", {Return, Return}, false, false, tsRunning, {}},
      {"raised cancellation is quiet", {RaiseCancellation, Return}, false, true, tsCompleted, {}},
      {"all cancelled",
       {TestUntilCancelled, TestUntilCancelled, TestUntilCancelled, TestUntilCancelled},
       true,
       true,
       tsCancelled,
       {}},
      {"work that never tests runs to its end", {IgnoreCancel, IgnoreCancel}, true, true, tsCancelled, {}},
      {"an error after the cancel wins",
       {TestUntilCancelled, RaiseAfterCancel},
       true,
       true,
       tsExcepted,
       {"worker 1"}},
      // A foreign exception is a failure like any other, not a completed run.
      {"own and foreign errors",
       {Return, RaiseQev, RaiseForeign},
       false,
       true,
       tsExcepted,
       {"worker 1", "worker 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Worker index k runs plan entry k, so the plan size doubles as the task count.
    const int n = static_cast<int>(c.workers.size());
    auto manager = CreateTaskManager(n);
    std::atomic<int> started{0};
    int endCalls = 0;
    std::vector<std::string> errors;
    // Rows without an end procedure check that the status then stays tsRunning after the workers
    // finish.
    if (c.withEnd)
      manager->OnEnd([&](ManagerPtr, const EAggregateException* error) {
        ++endCalls;
        errors = MessagesOf(error, true);
      });
    manager->Start([&](ManagerPtr, TaskPtr task, int index) {
      ++started;
      Perform(c.workers[static_cast<size_t>(index)], task, index);
    });
    // Cancel waits until every worker has started, so cancellable workers are already looping when
    // the flag is set.
    if (c.cancel) {
      WaitFor(started, n);
      manager->Cancel();
      // The status reads tsCancelled at once, before any worker has seen the flag.
      EXPECT_EQ(tsCancelled, manager->Status());
    }
    // Waits for the live count instead of an end call, because some rows have no end procedure.
    RunUntil([] { return TqevTaskManager::LiveManagerCount() == 0; });
    EXPECT_EQ(c.status, manager->Status());
    EXPECT_EQ(c.withEnd ? 1 : 0, endCalls);
    EXPECT_EQ(c.errors, errors);
  }
}

// Two workers raise at once while the third blocks; the end must wait for the third and then
// report both errors once.
TEST_F(TaskManagerTest, TwoOfThreeFailingGiveOneEndAfterTheThird) {
  std::atomic<bool> release{false}, thirdEnded{false};
  int endCalls = 0;
  bool thirdEndedAtEnd = false;
  TqevTaskStatus statusAtEnd = tsCreated;
  std::vector<std::string> errors;
  CreateTaskManager(3)
      ->OnEnd([&](ManagerPtr manager, const EAggregateException* error) {
        ++endCalls;
        thirdEndedAtEnd = thirdEnded;
        statusAtEnd = manager->Status();
        errors = MessagesOf(error, true);
      })
      ->Start([&](ManagerPtr, TaskPtr, int index) {
        if (index < 2) throw EQEVException("worker " + std::to_string(index));
        while (!release) std::this_thread::sleep_for(std::chrono::microseconds(100));
        thirdEnded = true;
      });
  // The two pending items are the failed workers' notices; draining them must not run the end
  // procedure while the third worker is still busy.
  FQueue->WaitUntilPending(2);
  FQueue->Drain();  // the two failed workers' notices
  EXPECT_EQ(0, endCalls);
  release = true;
  RunUntil([&] { return endCalls > 0; });
  // A second Drain runs anything queued after the end, so a duplicate end would show up in
  // endCalls.
  FQueue->Drain();
  EXPECT_EQ(1, endCalls);
  // Shows that the end ran only after the third worker had returned.
  EXPECT_TRUE(thirdEndedAtEnd);
  // One normal return does not outweigh the failures: the run ends as tsExcepted.
  EXPECT_EQ(tsExcepted, statusAtEnd);
  EXPECT_EQ((std::vector<std::string>{"worker 0", "worker 1"}), errors);
}

// Worker k raises only after worker k-1's notice is queued, which follows its add to the list.
TEST_F(TaskManagerTest, AggregateHoldsTheErrorsInTheOrderRaised) {
  // Five workers, so the expected list below runs from "raised 0" to "raised 4".
  constexpr int n = 5;
  std::vector<std::string> errors;
  bool ended = false;
  CreateTaskManager(n)
      ->OnEnd([&](ManagerPtr, const EAggregateException* error) {
        errors = MessagesOf(error);
        ended = true;
      })
      ->Start([&](ManagerPtr, TaskPtr, int index) {
        // Index 4 gets k 0 and raises at once; index 3 gets k 1 and waits for one pending notice,
        // and so on, so raises come in the order 0 to 4.
        const int k = n - 1 - index;  // against the start order
        FQueue->WaitUntilPending(static_cast<size_t>(k));
        throw EQEVException("raised " + std::to_string(k));
      });
  // All five notices must be pending before draining; processing any earlier lowers the pending
  // count that the later workers wait for, and they would never raise.
  FQueue->WaitUntilPending(n);
  RunUntil([&] { return ended; });
  EXPECT_EQ((std::vector<std::string>{"raised 0", "raised 1", "raised 2", "raised 3", "raised 4"}), errors);
}

namespace {

// Records the steps of a run, the internal ones included, with the thread each ran on.
class TRecordingTaskManager : public TqevTaskManager {
public:
  using TqevTaskManager::TqevTaskManager;
  // Workers call this concurrently, so the lock keeps each step and its thread id at the same
  // index in the two lists.
  void Record(const std::string& step) {
    std::lock_guard lock(FLock);
    FSteps.push_back(step);
    FThreads.push_back(std::this_thread::get_id());
  }
  std::vector<std::string> FSteps;
  std::vector<std::thread::id> FThreads;

protected:
  // The protected hooks are recorded too, to show where the internal start and end fall between
  // begin, workers and end.
  void DoInternalStart() override { Record("internal start"); }
  void DoInternalEnd() override { Record("internal end"); }

private:
  std::mutex FLock;
};

}  // namespace

// Expects begin, internal start, every worker, internal end and end in that order, with everything
// but the workers on the test thread.
TEST_F(TaskManagerTest, BeginBeforeAnyWorkerAndEndAfterAll) {
  constexpr int n = 8;
  // Built directly instead of through CreateTaskManager so the recording hooks take effect; n goes
  // to the inherited constructor as the task count.
  auto recorder = std::make_shared<TRecordingTaskManager>(n);
  bool ended = false;
  ManagerPtr manager = recorder;
  const ManagerPtr chained = manager
                                 ->OnBegin([&](ManagerPtr self) {
                                   // During the begin procedure the status is tsStarting; workers
                                   // then see tsRunning and the end sees tsCompleted.
                                   EXPECT_EQ(tsStarting, self->Status());
                                   recorder->Record("begin");
                                 })
                                 ->OnEnd([&](ManagerPtr self, const EAggregateException* error) {
                                   EXPECT_EQ(nullptr, error);
                                   EXPECT_EQ(tsCompleted, self->Status());
                                   recorder->Record("end");
                                   ended = true;
                                 });
  // OnBegin, OnEnd and Start each return the same manager, which allows the chained calls used
  // throughout these tests.
  EXPECT_EQ(manager, chained);
  EXPECT_EQ(manager, manager->Start([&](ManagerPtr self, TaskPtr, int) {
    EXPECT_EQ(tsRunning, self->Status());
    recorder->Record("worker");
  }));
  RunUntil([&] { return ended; });

  std::vector<std::string> expected{"begin", "internal start"};
  // The workers' entries lie together between internal start and internal end, whatever order they
  // ran in among themselves.
  expected.insert(expected.end(), n, "worker");
  expected.insert(expected.end(), {"internal end", "end"});
  EXPECT_EQ(expected, recorder->FSteps);
  const auto self = std::this_thread::get_id();
  // A step ran on the test thread exactly when it is not a worker step.
  for (size_t i = 0; i < recorder->FSteps.size(); ++i)
    EXPECT_EQ(recorder->FSteps[i] != "worker", recorder->FThreads[i] == self) << recorder->FSteps[i];
}

// After the scope ends the caller holds no reference, yet the running manager is expected to stay
// alive until its end and only then be freed.
TEST_F(TaskManagerTest, ADroppedManagerRunsToItsEndAndIsThenFreed) {
  std::weak_ptr<IqevTaskManager> weak;
  std::atomic<bool> release{false};
  bool ended = false;
  {
    auto manager = CreateTaskManager(4);
    weak = manager;
    manager->OnEnd([&](ManagerPtr, const EAggregateException*) { ended = true; })
        ->Start([&](ManagerPtr, TaskPtr, int) {
          while (!release) std::this_thread::sleep_for(std::chrono::microseconds(100));
        });
  }
  EXPECT_FALSE(weak.expired());
  // The live list holds the dropped manager while its workers are still blocked.
  EXPECT_EQ(1, TqevTaskManager::LiveManagerCount());
  release = true;
  RunUntil([&] { return ended; });
  // Freeing may happen after the end procedure returns, so it is awaited on its own.
  RunUntil([&] { return weak.expired(); });
  EXPECT_EQ(0, TqevTaskManager::LiveManagerCount());
}

TEST_F(TaskManagerTest, VCLRunsOnTheMainThreadInTheOrderQueued) {
  std::vector<int> seen;
  bool ended = false;
  const auto mainThread = std::this_thread::get_id();
  bool allOnMain = true;
  CreateTaskManager(1)
      ->OnEnd([&](ManagerPtr, const EAggregateException*) { ended = true; })
      ->Start([&](ManagerPtr self, TaskPtr, int) {
        // i is captured by value so each queued procedure pushes its own number; seen is only
        // touched on the main thread, so it needs no lock.
        for (int i = 0; i < 20; ++i)
          self->VCL([&, i] {
            seen.push_back(i);
            allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
          });
      });
  RunUntil([&] { return ended; });
  std::vector<int> expected(20);
  for (int i = 0; i < 20; ++i) expected[static_cast<size_t>(i)] = i;
  EXPECT_EQ(expected, seen);  // all before the end notice, which is queued after them
  EXPECT_TRUE(allOnMain);
}

TEST_F(TaskManagerTest, SuspendWaitsForTheWorkers) {
  constexpr int n = 4;
  std::atomic<int> finished{0};
  auto manager = CreateTaskManager(n);
  manager->Suspend(1);  // before a run: nothing to wait for
  // Each worker sleeps before counting, so an early return from Suspend would leave finished below
  // n.
  manager->Start([&](ManagerPtr, TaskPtr, int) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ++finished;
  });
  // Suspend must not return before all workers have finished; the large limit only bounds the
  // wait.
  manager->Suspend(60000);
  EXPECT_EQ(n, finished.load());
}

// The begin step failing leaves no worker running and nothing on the list of live managers.
TEST_F(TaskManagerTest, AFailingBeginStepStartsNothing) {
  std::weak_ptr<IqevTaskManager> weak;
  std::atomic<int> workers{0};
  {
    auto manager = CreateTaskManager(2);
    weak = manager;
    manager->OnBegin([](ManagerPtr) { throw EQEVException("no begin"); });
    // The error comes out of Start itself, so the begin procedure runs within Start on the calling
    // thread.
    EXPECT_THROW(manager->Start([&](ManagerPtr, TaskPtr, int) { ++workers; }), EQEVException);
    EXPECT_EQ(0, TqevTaskManager::LiveManagerCount());

    bool ended = false;
    // Passing nullptr clears the begin procedure, so the second Start gets past it.
    manager->OnBegin(nullptr)->OnEnd([&](ManagerPtr, const EAggregateException*) { ended = true; });
    manager->Start([&](ManagerPtr, TaskPtr, int) { ++workers; });
    RunUntil([&] { return ended; });
  }
  // Only the second Start ran workers, one per task.
  EXPECT_EQ(2, workers.load());
  EXPECT_TRUE(weak.expired());
}

TEST_F(TaskManagerTest, EachStartGetsItsOwnEnd) {
  auto manager = CreateTaskManager(2);
  std::atomic<bool> release{false};
  int endCalls = 0;
  std::vector<std::string> errorsPerRun;
  // Stores the number of errors each run reported, to check that errors do not carry from one run
  // to the next.
  manager->OnEnd([&](ManagerPtr, const EAggregateException* error) {
    ++endCalls;
    errorsPerRun.push_back(std::to_string(MessagesOf(error).size()));
  });
  manager->Start([&](ManagerPtr, TaskPtr, int index) {
    while (!release) std::this_thread::sleep_for(std::chrono::microseconds(100));
    // Only index 0 raises, so the first run reports exactly one error.
    if (index == 0) throw EQEVException("first run");
  });
  // Starting again mid-run would reset the count of the first run's notices.
  EXPECT_THROW(manager->Start([](ManagerPtr, TaskPtr, int) {}), platform::rtl::EInvalidOpException);
  // Workers are released only after the rejected second Start, so the first run was still going
  // when it was tried.
  release = true;
  RunUntil([&] { return endCalls == 1; });
  EXPECT_EQ(tsExcepted, manager->Status());
  // A new Start is accepted once the earlier run has ended, and it resets the status and the error
  // list.
  manager->Start([](ManagerPtr, TaskPtr, int) {});
  RunUntil([&] { return endCalls == 2; });
  EXPECT_EQ(tsCompleted, manager->Status());
  EXPECT_EQ((std::vector<std::string>{"1", "0"}), errorsPerRun);  // the first run's error is not carried over
}

// An end procedure that raises still takes the manager off the list; the error reaches the main loop.
TEST_F(TaskManagerTest, ARaisingEndProcedureStillEndsTheRun) {
  std::weak_ptr<IqevTaskManager> weak;
  {
    auto manager = CreateTaskManager(1);
    weak = manager;
    // The end procedure raises and the manager is dropped at the end of the scope.
    manager->OnEnd([](ManagerPtr, const EAggregateException*) { throw EQEVException("end failed"); })
        ->Start([](ManagerPtr, TaskPtr, int) {});
  }
  FQueue->WaitUntilPending(1);
  // The end procedure's error leaves through Drain, that is through the code draining the main
  // queue.
  EXPECT_THROW(FQueue->Drain(), EQEVException);
  // The manager is off the live list even though its end procedure failed.
  EXPECT_EQ(0, TqevTaskManager::LiveManagerCount());
  RunUntil([&] { return weak.expired(); });
}

// Without a queue no end notice could be delivered, so Start must raise at once and register
// nothing.
TEST_F(TaskManagerTest, StartWithoutAMainThreadQueueFailsAtOnce) {
  platform::threading::SetMainThreadQueue(nullptr);
  auto manager = CreateTaskManager(1);
  EXPECT_THROW(manager->Start([](ManagerPtr, TaskPtr, int) {}), platform::rtl::EInvalidOpException);
  EXPECT_EQ(0, TqevTaskManager::LiveManagerCount());
}

// Many tasks at once with random failures, cancels and dropped references: every end procedure
// runs once with the outcome its workers produced, and every manager is freed.
TEST_F(TaskManagerTest, StressManyTasksWithFailuresAndCancels) {
  // 200 managers of 16 workers each; 16 indexes fit into the bit mask, which is full at 0xFFFF.
  constexpr int tasks = 200, workers = 16;
  struct Run {
    std::vector<Work> plan;
    int raisers = 0;
    bool cancelled = false;
    int endCalls = 0;
    TqevTaskStatus status = tsCreated;
    int errors = 0;
    // One bit per worker index, set from the worker threads.
    std::atomic<unsigned> indexes{0};
    std::atomic<int> repeatedIndexes{0};
    ManagerPtr manager;
    std::weak_ptr<IqevTaskManager> weak;
  };
  std::vector<Run> runs(tasks);
  // A fixed seed makes the plans, drops and cancels the same on every run; the checks at the end
  // that both outcomes occur depend on it.
  std::mt19937 random(20261215);
  int ended = 0;
  for (auto& run : runs) {
    for (int k = 0; k < workers; ++k) {
      // Rolls 0 and 1 give RaiseQev (10 %), 2 gives RaiseForeign (5 %), 3 to 9 give cancellable
      // work (35 %) and the rest return (50 %).
      const unsigned roll = random() % 20;
      const Work work = roll < 2    ? Work::RaiseQev
                        : roll < 3  ? Work::RaiseForeign
                        : roll < 10 ? Work::TestUntilCancelled
                                    : Work::Return;
      run.plan.push_back(work);
      if (work == Work::RaiseQev || work == Work::RaiseForeign) ++run.raisers;
    }
  }
  for (int i = 0; i < tasks; ++i) {
    Run& run = runs[static_cast<size_t>(i)];
    run.manager = CreateTaskManager(workers);
    run.weak = run.manager;
    run.manager
        ->OnEnd([&run, &ended](ManagerPtr self, const EAggregateException* error) {
          ++run.endCalls;
          ++ended;
          run.status = self->Status();
          run.errors = error ? error->Count() : 0;
        })
        ->Start([&run](ManagerPtr, TaskPtr task, int index) {
          // fetch_or sets this index's bit and returns the old mask; for index 3 the bit is 8, and
          // finding it already set means the index was given twice.
          if (run.indexes.fetch_or(1u << index) & (1u << index)) ++run.repeatedIndexes;
          // Cancellable work gives the main thread time to cancel it; uncancelled it ends by itself.
          if (run.plan[static_cast<size_t>(index)] == Work::TestUntilCancelled) {
            // 20 checks with 50 microseconds between them, after which the worker returns normally
            // if no cancel came.
            for (int step = 0; step < 20; ++step) {
              task->CheckCanceled();
              std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            return;
          }
          Perform(run.plan[static_cast<size_t>(index)], task, index);
        });
    // Half the managers lose their only outside reference right after Start and must still reach
    // their end.
    if (random() % 2) run.manager = nullptr;  // the caller lets go at once
    // Picks a run among those started so far, possibly the current one.
    Run& other = runs[random() % static_cast<unsigned>(i + 1)];
    // Only a run still referenced and not yet ended is cancelled; endCalls is safe to read here
    // because end procedures run on this thread.
    if (random() % 3 == 0 && other.manager && other.endCalls == 0) {
      other.manager->Cancel();
      other.cancelled = true;
    }
    // Draining after every start interleaves end notices with new starts and cancels.
    FQueue->Drain();
  }
  RunUntil([&] { return ended == tasks; });
  FQueue->Drain();
  // Dropping the kept references lets every manager be freed once its run has ended.
  for (auto& run : runs) run.manager = nullptr;
  RunUntil(
      [&] { return std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.weak.expired(); }); });

  int cancelled = 0, excepted = 0;
  for (int i = 0; i < tasks; ++i) {
    const Run& run = runs[static_cast<size_t>(i)];
    SCOPED_TRACE("task " + std::to_string(i));
    EXPECT_EQ(1, run.endCalls);
    EXPECT_EQ(0xFFFFu, run.indexes.load());
    EXPECT_EQ(0, run.repeatedIndexes.load());
    // A run with failures reports one error per raiser, since those workers raise at once whether
    // or not a cancel came.
    if (run.status == tsExcepted) {
      EXPECT_EQ(run.raisers, run.errors);  // every raiser, cancelled or not
      EXPECT_GT(run.raisers, 0);
    } else if (run.cancelled) {
      EXPECT_EQ(tsCancelled, run.status);  // a cancel after the errors is the last write
      EXPECT_EQ(0, run.errors);
    } else {
      EXPECT_EQ(0, run.raisers);
      EXPECT_EQ(tsCompleted, run.status);
      EXPECT_EQ(0, run.errors);
    }
    cancelled += run.cancelled;
    excepted += run.status == tsExcepted;
  }
  EXPECT_GT(cancelled, 0);  // the seed exercises both outcomes
  EXPECT_GT(excepted, 0);
  EXPECT_EQ(0, TqevTaskManager::LiveManagerCount());
}
