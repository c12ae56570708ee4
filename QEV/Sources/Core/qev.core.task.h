/*
 * Declares the plain task manager interface and its concrete class. The class takes every
 * operation from TqevTaskCoreManager instantiated on that interface and adds only GetTaskCount.
 * CreateTaskManager hands it out through a shared pointer, which Start, OnBegin and OnEnd need
 * because they return the manager through shared_from_this.
 */
#pragma once

#include <functional>
#include <memory>

#include "qev.core.taskmanager.h"

// The plain task manager, as its callers hold it.
class IqevTaskManager {
public:
  virtual ~IqevTaskManager() = default;
  virtual TqevTaskStatus Status() = 0;
  virtual void Cancel() = 0;
  virtual void Suspend(int AMilliseconds) = 0;
  virtual std::shared_ptr<IqevTaskManager> Start(
      TqevTaskCoreWorkerProcedure<IqevTaskManager> AWorkerProcedure) = 0;
  virtual std::shared_ptr<IqevTaskManager> OnBegin(TqevTaskCoreBeginProcedure<IqevTaskManager> AProc) = 0;
  virtual std::shared_ptr<IqevTaskManager> OnEnd(TqevTaskCoreEndProcedure<IqevTaskManager> AProc) = 0;
  virtual void VCL(std::function<void()> AProc) = 0;
  virtual int GetTaskCount() = 0;
};

class TqevTaskManager : public TqevTaskCoreManager<IqevTaskManager> {
public:
  using TqevTaskCoreManager<IqevTaskManager>::TqevTaskCoreManager;
  // This returns the resolved count, so a 0 passed to the constructor reads back as the processor
  // count.
  int GetTaskCount() override { return FTaskCount; }
};

std::shared_ptr<IqevTaskManager> CreateTaskManager(int ATaskCount);
