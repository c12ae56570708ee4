#pragma once

#include <new>

// Makes one chosen allocation of the calling thread fail, to show that a constructor that fails part
// way frees what it made. A test program that uses it compiles failing_allocations.cpp, which replaces
// the global operator new and delete.
namespace tly_test {

// The ACount-th allocation from now on, on this thread, throws std::bad_alloc; 0 fails none.
void FailAllocation(int ACount);
// Allocations minus frees on this thread so far.
long LiveAllocations();

// Makes AMake fail at its first allocation, then its second, and so on until it runs through; true
// when nothing it allocated outlived any failure.
template <typename F>
bool FreesAllOnEveryFailure(F AMake, int& AFailedAt) {
  for (int n = 1;; ++n) {
    const long before = LiveAllocations();
    bool failed = false;
    FailAllocation(n);
    try {
      AMake();
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    FailAllocation(0);
    if (LiveAllocations() != before) {
      AFailedAt = n;
      return false;
    }
    if (!failed) return true;
  }
}

}  // namespace tly_test
