/*
 * Checks the thread pool: its size relative to the processor count, growing up to its cap so
 * blocked jobs all run at once, running no more jobs than the cap, reporting exceptions from jobs
 * through a settable handler or standard error, and running queued jobs before destruction
 * finishes. Gate is a countdown latch shared by the jobs and the test thread.
 */
#include "platform.threading.threadpool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using platform::threading::ProcessorCount;
using platform::threading::ThreadPool;

namespace {

// Counts down once per job; Wait gives up after a minute so that a stuck pool fails instead of hanging.
class Gate {
public:
  explicit Gate(int count) : FCount(count) {}
  // Opens once the count reaches zero; arrivals past that keep it open.
  void Arrive() {
    std::lock_guard lock(FLock);
    if (--FCount <= 0) FOpen.notify_all();
  }
  bool Wait() {
    std::unique_lock lock(FLock);
    // The predicate covers spurious wakeups and arrivals that came before the wait; false means
    // the minute passed.
    return FOpen.wait_for(lock, std::chrono::minutes(1), [this] { return FCount <= 0; });
  }

private:
  std::mutex FLock;
  std::condition_variable FOpen;
  int FCount;
};

}  // namespace

TEST(ThreadPool, ProcessorCountIsTheMachines) {
  // hardware_concurrency may return 0, so at least 1 is expected.
  EXPECT_EQ(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())), ProcessorCount());
  // The default pool may use 25 threads per processor, e.g. 200 on 8 processors.
  EXPECT_EQ(25u * ProcessorCount(), ThreadPool::Default().MaxThreads());
}

// The download's workers wait on the network together: each of them needs a thread at once.
TEST(ThreadPool, GrowsSoThatEveryJobRunsAtTheSameTime) {
  const int jobs = 2 * ProcessorCount();
  ThreadPool pool(static_cast<size_t>(jobs));
  // release opens on the test's single Arrive, letting all blocked jobs finish together.
  Gate allRunning(jobs), release(1), done(jobs);
  for (int i = 0; i < jobs; ++i)
    pool.Submit([&] {
      allRunning.Arrive();
      release.Wait();
      done.Arrive();
    });
  // allRunning opens only when all jobs are blocked at once, which takes jobs threads.
  EXPECT_TRUE(allRunning.Wait());
  EXPECT_EQ(static_cast<size_t>(jobs), pool.ThreadCount());
  release.Arrive();
  EXPECT_TRUE(done.Wait());
}

TEST(ThreadPool, JobsBeyondTheCapWaitTheirTurn) {
  ThreadPool pool(2);
  std::atomic<int> running{0}, most{0};
  Gate done(20);
  for (int i = 0; i < 20; ++i)
    pool.Submit([&] {
      const int now = ++running;
      int seen = most.load();
      // Raises most to now unless another job already raised it as high; compare_exchange_weak
      // reloads seen on failure, so the loop ends once most >= now.
      while (now > seen && !most.compare_exchange_weak(seen, now)) {
      }
      // Sleeping keeps jobs overlapping long enough that more than two running at once would be
      // seen.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      --running;
      done.Arrive();
    });
  EXPECT_TRUE(done.Wait());
  EXPECT_LE(most.load(), 2);
  // With 20 jobs queued, the pool grew to its cap of 2 and no further.
  EXPECT_EQ(2u, pool.ThreadCount());
}

// What escapes a job is reported, and the thread goes on with the next job.
TEST(ThreadPool, AThrowingJobIsReportedAndLeavesItsThreadWorking) {
  std::mutex lock;
  std::vector<std::string> reported;
  platform::threading::SetJobErrorHandler([&](const std::string& message) {
    std::lock_guard guard(lock);
    reported.push_back(message);
  });
  {
    ThreadPool pool(1);
    Gate done(1);
    pool.Submit([] { throw std::runtime_error("not lost"); });
    // A thrown value that is not an exception class reaches the handler as "unknown exception".
    pool.Submit([] { throw 42; });
    pool.Submit([&] { done.Arrive(); });
    EXPECT_TRUE(done.Wait());
    // The one thread went on to the third job after both failures.
    EXPECT_EQ(1u, pool.ThreadCount());
  }
  // The global handler is cleared so later jobs cannot call into this test's captured locals.
  platform::threading::SetJobErrorHandler(nullptr);
  EXPECT_EQ(reported, (std::vector<std::string>{"not lost", "unknown exception"}));

  // Without a handler, and with one that fails itself, the message still reaches standard error.
  for (const bool failingHandler : {false, true}) {
    SCOPED_TRACE(failingHandler);
    if (failingHandler)
      platform::threading::SetJobErrorHandler(
          [](const std::string&) { throw std::runtime_error("handler"); });
    // Capture starts before the pool exists, and destroying the pool inside the block runs its
    // job, so the message is captured.
    testing::internal::CaptureStderr();
    {
      ThreadPool pool(1);
      pool.Submit([] { throw std::runtime_error("to the log"); });
    }
    // A handler that throws falls back to the same fixed line on standard error.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tly: a background job failed: to the log\n");
    platform::threading::SetJobErrorHandler(nullptr);
  }
}

TEST(ThreadPool, DestructionRunsWhatIsQueued) {
  std::atomic<int> ran{0};
  {
    ThreadPool pool(1);
    Gate started(1), release(1);
    pool.Submit([&] {
      started.Arrive();
      release.Wait();
      ++ran;
    });
    ASSERT_TRUE(started.Wait());
    // Five more jobs queue behind the blocked one on the single thread.
    for (int i = 0; i < 5; ++i) pool.Submit([&] { ++ran; });
    release.Arrive();
  }
  // The blocked job and the five queued ones all ran before destruction returned: 1 + 5 = 6.
  EXPECT_EQ(6, ran.load());
}
