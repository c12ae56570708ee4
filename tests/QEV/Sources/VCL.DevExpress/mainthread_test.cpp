/*
 * Checks the main-thread queue. Four worker threads each queue 200 calls. After the workers
 * finish, one round of event processing must have run every call on the application's thread, with
 * each thread's calls in the order they were queued.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <mutex>
#include <thread>
#include <vector>

#include "platform.ui.mainthread.h"
#include "qt_test_app.h"

namespace {

TEST(QtMainThreadQueue, RunsOnTheMainThreadInTheOrderQueuedPerThread) {
  QApplication& app = TestApplication();
  platform::ui::QtMainThreadQueue queue;
  constexpr int Threads = 4, Calls = 200;
  std::vector<std::vector<int>> seen(Threads);
  bool allOnMain = true;
  std::vector<std::thread> workers;
  for (int t = 0; t < Threads; ++t)
    workers.emplace_back([&, t] {
      for (int k = 0; k < Calls; ++k)
        queue.Queue([&, t, k] {
          allOnMain = allOnMain && QThread::currentThread() == app.thread();
          seen[t].push_back(k);
        });
    });
  for (auto& worker : workers) worker.join();
  // One processEvents is enough, because every call was queued before the joins returned.
  QApplication::processEvents();
  std::vector<int> expected(Calls);
  for (int k = 0; k < Calls; ++k) expected[k] = k;
  for (int t = 0; t < Threads; ++t) EXPECT_EQ(seen[t], expected);
  EXPECT_TRUE(allOnMain);
}

}  // namespace
