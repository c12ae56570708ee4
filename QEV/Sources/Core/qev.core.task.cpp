/*
 * Creates the plain task manager with ATaskCount workers, where 0 means the processor count.
 */
#include "qev.core.task.h"

std::shared_ptr<IqevTaskManager> CreateTaskManager(int ATaskCount) {
  return std::make_shared<TqevTaskManager>(ATaskCount);
}
