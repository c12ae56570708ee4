/*
 * Checks the main-thread queue: a process-wide slot holds the installed queue, and
 * ManualMainThreadQueue collects procedures from any thread but runs them only when the test
 * drains it on its own thread. The tests cover ordering per producer under concurrent queuing,
 * procedures queued while a drain runs, and a procedure that throws.
 */
#include "platform.threading.mainthread.h"
#include "platform.threading.manualqueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "platform.rtl.exceptions.h"

using platform::threading::GetMainThreadQueue;
using platform::threading::ManualMainThreadQueue;
using platform::threading::SetMainThreadQueue;

TEST(MainThreadQueue, InstalledQueueIsTheOneTheTasksGet) {
  // Clears the global slot first so an earlier test's queue cannot leak in; with nothing
  // installed, asking for the queue raises.
  SetMainThreadQueue(nullptr);
  EXPECT_THROW(GetMainThreadQueue(), platform::rtl::EInvalidOpException);
  auto queue = std::make_shared<ManualMainThreadQueue>();
  SetMainThreadQueue(queue);
  EXPECT_EQ(queue, GetMainThreadQueue());
  // Resets the global slot so later tests start without a queue.
  SetMainThreadQueue(nullptr);
}

// Several threads queue at once; each one's procedures run in its own order, on the draining thread.
TEST(MainThreadQueue, RunsEachThreadsProceduresInOrder) {
  ManualMainThreadQueue queue;
  constexpr int threads = 4, perThread = 500;
  std::vector<std::vector<int>> seen(threads);
  const auto drainer = std::this_thread::get_id();
  bool allOnDrainer = true;
  std::vector<std::thread> producers;
  for (int t = 0; t < threads; ++t)
    producers.emplace_back([&, t] {
      for (int i = 0; i < perThread; ++i)
        queue.Queue([&, t, i] {
          seen[t].push_back(i);
          allOnDrainer = allOnDrainer && std::this_thread::get_id() == drainer;
        });
    });
  int total = 0;
  // Runs queued procedures on this thread until the predicate holds; the total is rebuilt from
  // scratch on each check since procedures keep arriving.
  queue.ProcessUntil([&] {
    total = 0;
    for (const auto& s : seen) total += static_cast<int>(s.size());
    return total == threads * perThread;
  });
  // Joined only after draining: every procedure has run, so each producer has finished queuing.
  for (auto& p : producers) p.join();
  EXPECT_TRUE(allOnDrainer);
  for (const auto& s : seen) {
    ASSERT_EQ(static_cast<size_t>(perThread), s.size());
    for (int i = 0; i < perThread; ++i) EXPECT_EQ(i, s[i]);
  }
}

TEST(MainThreadQueue, DrainRunsWhatIsQueuedMeanwhile) {
  ManualMainThreadQueue queue;
  std::vector<int> order;
  queue.Queue([&] {
    order.push_back(1);
    queue.Queue([&] { order.push_back(3); });
  });
  queue.Queue([&] { order.push_back(2); });
  // Waits for the two procedures above; the third is queued only while the first runs.
  queue.WaitUntilPending(2);
  // Drain also runs what is queued during the drain, so it reports 3 and keeps queue order.
  EXPECT_EQ(3u, queue.Drain());
  EXPECT_EQ((std::vector<int>{1, 2, 3}), order);
  EXPECT_EQ(0u, queue.PendingCount());
}

TEST(MainThreadQueue, AFailingProcedureLeavesTheRestQueued) {
  ManualMainThreadQueue queue;
  bool secondRan = false;
  queue.Queue([] { throw std::runtime_error("first"); });
  queue.Queue([&] { secondRan = true; });
  // The exception leaves Drain at once, so the second procedure stays pending and runs on the next
  // call.
  EXPECT_THROW(queue.Drain(), std::runtime_error);
  EXPECT_EQ(1u, queue.PendingCount());
  EXPECT_EQ(1u, queue.Drain());
  EXPECT_TRUE(secondRan);
}
