#pragma once

#include <QLabel>
#include <QPointer>
#include <QRect>
#include <memory>
#include <string>

#include "platform.ui.activityindicator.h"
#include "qev.core.taskmanager.h"

enum TIndicatorStyle { isCircularDots, isElasticCircle, isGravityDots, isHorizontalDots };

// The name of the animation's properties class, as the settings of a window name it.
const char* IndicatorStyleClassName(TIndicatorStyle AStyle);

class IqevActivityIndicatorTaskManager {
public:
  virtual ~IqevActivityIndicatorTaskManager() = default;
  virtual TqevTaskStatus Status() = 0;
  virtual void Cancel() = 0;
  virtual void Suspend(int AMilliseconds) = 0;
  virtual QLabel* GetInfoLabel() = 0;
  virtual std::shared_ptr<IqevActivityIndicatorTaskManager> Start(
      TqevTaskCoreWorkerProcedure<IqevActivityIndicatorTaskManager> AWorkerProcedure) = 0;
  virtual std::shared_ptr<IqevActivityIndicatorTaskManager> OnBegin(
      TqevTaskCoreBeginProcedure<IqevActivityIndicatorTaskManager> AProc) = 0;
  virtual std::shared_ptr<IqevActivityIndicatorTaskManager> OnEnd(
      TqevTaskCoreEndProcedure<IqevActivityIndicatorTaskManager> AProc) = 0;
  virtual void VCL(std::function<void()> AProc) = 0;
  // Any thread: the label shows AMessage from the main thread on.
  virtual void ShowInfo(const std::string& AMessage) = 0;
  virtual int GetTaskCount() = 0;
};

// The task manager for windows: while its workers run, an animated indicator over ABoundsRect of AParent
// with a label of ANumberOfLines lines at the bottom of the rectangle for the workers' progress texts. The
// controls are touched only on the main thread; a page destroyed first takes them along.
class TqevActivityIndicatorTaskManager : public TqevTaskCoreManager<IqevActivityIndicatorTaskManager> {
public:
  TqevActivityIndicatorTaskManager(int ATaskCount, TIndicatorStyle AIndicatorStyle, int ANumberOfLines,
                                   const QRect& ABoundsRect, QWidget* AParent);
  ~TqevActivityIndicatorTaskManager() override;

  QLabel* GetInfoLabel() override { return FInfoLabel; }
  platform::ui::ActivityIndicator* GetActivityIndicator() { return FActivityIndicator; }
  void ShowInfo(const std::string& AMessage) override;
  int GetTaskCount() override { return FTaskCount; }

protected:
  void DoInternalStart() override;
  void DoInternalEnd() override;

private:
  std::shared_ptr<TqevActivityIndicatorTaskManager> Me();

  QPointer<platform::ui::ActivityIndicator> FActivityIndicator;
  QPointer<QLabel> FInfoLabel;
};

std::shared_ptr<IqevActivityIndicatorTaskManager> CreateActivityIndicatorTaskManager(
    int ATaskCount, QWidget* AParent, const QRect& ABoundsRect, TIndicatorStyle AIndicatorStyle,
    int ANumberOfLines);
