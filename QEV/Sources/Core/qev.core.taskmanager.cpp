/*
 * Out-of-line parts of the task manager: the mutex-guarded list of worker exceptions, the
 * resolution of the task count, and the short sleep after queueing work for the main thread.
 */
#include "qev.core.taskmanager.h"

#include <algorithm>

#include "qev.core.guard.h"

void TqevTaskExceptionList::Add(std::exception_ptr AException) {
  std::lock_guard lock(FLock);
  // Duplicates are found by comparing exception pointers, so one exception object added by two
  // workers is kept once.
  if (std::find(FList.begin(), FList.end(), AException) == FList.end())
    FList.push_back(std::move(AException));
}

std::vector<std::exception_ptr> TqevTaskExceptionList::ToArray() const {
  std::lock_guard lock(FLock);
  return FList;
}

void TqevTaskExceptionList::Clear() {
  std::vector<std::exception_ptr> cleared;  // the exceptions are freed outside the lock
  std::lock_guard lock(FLock);
  FList.swap(cleared);
}

int TqevTaskExceptionList::Count() const {
  std::lock_guard lock(FLock);
  return static_cast<int>(FList.size());
}

int TaskCountOf(int ATaskCount) {
  if (ATaskCount < 0) RaiseArgumentOutOfRangeException("ATaskCount");
  return ATaskCount == 0 ? platform::threading::ProcessorCount() : ATaskCount;
}

void YieldAfterQueue() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
