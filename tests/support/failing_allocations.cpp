/*
 * Replaces the global operator new and delete with counting wrappers over malloc and free, so a
 * test can make the Nth allocation on its thread throw std::bad_alloc and compare per-thread live
 * counts.
 */
#include "failing_allocations.h"

#include <cstdlib>
#include <new>

namespace {

thread_local int gFailIn = 0;
thread_local long gLive = 0;

void* Allocate(std::size_t ASize) {
  // A countdown: FailAllocation(3) makes the third call throw and leaves gFailIn at 0, so later
  // calls succeed again.
  if (gFailIn > 0 && --gFailIn == 0) throw std::bad_alloc();
  // A zero-byte request asks malloc for one byte.
  void* p = std::malloc(ASize ? ASize : 1);
  if (!p) throw std::bad_alloc();
  ++gLive;
  return p;
}

void Free(void* APointer) noexcept {
  if (!APointer) return;
  --gLive;
  std::free(APointer);
}

}  // namespace

namespace tly_test {

void FailAllocation(int ACount) {
  gFailIn = ACount;
}
long LiveAllocations() {
  return gLive;
}

}  // namespace tly_test

void* operator new(std::size_t ASize) {
  return Allocate(ASize);
}
void* operator new[](std::size_t ASize) {
  return Allocate(ASize);
}
void operator delete(void* APointer) noexcept {
  Free(APointer);
}
void operator delete[](void* APointer) noexcept {
  Free(APointer);
}
void operator delete(void* APointer, std::size_t) noexcept {
  Free(APointer);
}
void operator delete[](void* APointer, std::size_t) noexcept {
  Free(APointer);
}
