/*
 * Tests the list that collects workers' exceptions: it keeps the order of adding, ignores a second
 * add of the same exception object, and counts every add made from several threads at once.
 */
#include "qev.core.taskmanager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Each call makes a new exception object, so equal messages still count as separate adds; 8
// threads of 100 adds give 800.
std::exception_ptr Raised(const std::string& message) {
  return std::make_exception_ptr(std::runtime_error(message));
}

}  // namespace

TEST(TaskExceptionList, KeepsTheOrderAddedAndEachObjectOnce) {
  TqevTaskExceptionList list;
  const auto first = Raised("first"), second = Raised("second");
  list.Add(first);
  list.Add(second);
  list.Add(first);
  EXPECT_EQ((std::vector<std::exception_ptr>{first, second}), list.ToArray());
  EXPECT_EQ(2, list.Count());
  list.Clear();
  EXPECT_EQ(0, list.Count());
}

TEST(TaskExceptionList, TakesAddsFromManyThreads) {
  TqevTaskExceptionList list;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) list.Add(Raised("x"));
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(800, list.Count());
}
