/*
 * Tests the activity-indicator task manager: the indicator and info label it places on a page, and
 * how they show and hide around a run of tasks. Start runs the body once per task, and ShowInfo
 * texts reach the label through the main-thread queue installed in SetUp. The begin step runs
 * before the controls show, and the end step runs before the queued hiding. Because the end and
 * the hiding arrive through the event loop, tests poll with ProcessUntil.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <atomic>
#include <stdexcept>

#include "platform.ui.mainthread.h"
#include "qevvcl.devexpress.task.h"
#include "qt_test_app.h"

namespace {

using TManager = std::shared_ptr<IqevActivityIndicatorTaskManager>;

class ActivityIndicatorTest : public testing::Test {
protected:
  void SetUp() override {
    platform::ui::InstallMainThreadQueue();
    page.resize(400, 500);
  }
  void TearDown() override { platform::threading::SetMainThreadQueue(nullptr); }

  // Runs the event loop until ADone answers true.
  static void ProcessUntil(const std::function<bool()>& ADone) {
    // At most 20000 rounds of up to 5 ms each, then a hard assertion, so a run that never ends
    // fails instead of hanging.
    for (int k = 0; k < 20000 && !ADone(); ++k) QApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(ADone());
  }

  // Declared before page, so the application exists when page is constructed.
  QApplication& app = TestApplication();
  QWidget page;
};

TEST_F(ActivityIndicatorTest, TheLabelTakesTheBottomLinesOfTheRectangle) {
  // The last argument, 2, gives the label two lines. The label takes the bottom 2*line pixels of
  // the 300-high rectangle, from y=400-2*line, and the indicator keeps the rest above it.
  auto manager = std::static_pointer_cast<TqevActivityIndicatorTaskManager>(
      CreateActivityIndicatorTaskManager(1, &page, QRect(10, 100, 300, 300), isCircularDots, 2));
  const int line = QFontMetrics(manager->GetInfoLabel()->font()).height();
  EXPECT_EQ(manager->GetInfoLabel()->geometry(), QRect(10, 400 - 2 * line, 300, 2 * line));
  EXPECT_EQ(manager->GetActivityIndicator()->geometry(), QRect(10, 100, 300, 300 - 2 * line));
  EXPECT_EQ(manager->GetInfoLabel()->parentWidget(), &page);
  EXPECT_TRUE(manager->GetInfoLabel()->isHidden());
  EXPECT_TRUE(manager->GetActivityIndicator()->isHidden());
  EXPECT_EQ(manager->GetTaskCount(), 1);
  EXPECT_STREQ(IndicatorStyleClassName(isGravityDots), "TdxActivityIndicatorGravityDotsProperties");
}

struct TSeen {
  // Starts true, so a begin step that never ran would fail the check after Start.
  bool IndicatorAtBegin = true;
  bool IndicatorAtEnd = false;
  bool LabelAtEnd = false;
  QString TextAtEnd;
  // Atomic because ProcessUntil polls it while the end step sets it.
  std::atomic<bool> Ended{false};
};

TEST_F(ActivityIndicatorTest, VisibleFromTheStartStepUntilAfterTheEndStep) {
  auto manager = std::static_pointer_cast<TqevActivityIndicatorTaskManager>(
      CreateActivityIndicatorTaskManager(4, &page, QRect(0, 100, 400, 300), isCircularDots, 2));
  platform::ui::ActivityIndicator* indicator = manager->GetActivityIndicator();
  QLabel* label = manager->GetInfoLabel();
  page.show();
  TSeen seen;
  // Atomic because the four task bodies may run at the same time.
  std::atomic<int> posted{0};
  manager->OnBegin([&](const TManager&) { seen.IndicatorAtBegin = indicator->isVisible(); })
      ->OnEnd([&](const TManager&, const platform::rtl::EAggregateException*) {
        seen.IndicatorAtEnd = indicator->isVisible();
        seen.LabelAtEnd = label->isVisible();
        seen.TextAtEnd = label->text();
        seen.Ended = true;
      });
  manager->Start(
      [&](const TManager& AManager, const std::shared_ptr<platform::threading::Task>&, int AIndex) {
        for (int k = 0; k < 20; ++k)
          AManager->ShowInfo("Letöltés " + std::to_string(AIndex) + "/" + std::to_string(k));
        ++posted;
      });
  // False here shows the begin step ran before Start returned and saw the indicator still hidden.
  EXPECT_FALSE(seen.IndicatorAtBegin);
  ProcessUntil([&] { return seen.Ended.load(); });
  EXPECT_EQ(posted, 4);
  // The end step runs before the queued hiding; the last text that reached the main thread stays.
  EXPECT_TRUE(seen.IndicatorAtEnd);
  EXPECT_TRUE(seen.LabelAtEnd);
  // Any task's last message ends in /19, since k runs from 0 to 19.
  EXPECT_TRUE(seen.TextAtEnd.endsWith("/19")) << seen.TextAtEnd.toStdString();
  ProcessUntil([&] { return indicator->isHidden() && label->isHidden(); });
  // Hidden also means the animation has stopped.
  EXPECT_FALSE(indicator->Animating());
}

TEST_F(ActivityIndicatorTest, WithoutShowInfoTheLabelStaysHidden) {
  auto manager = std::static_pointer_cast<TqevActivityIndicatorTaskManager>(
      CreateActivityIndicatorTaskManager(2, &page, QRect(0, 100, 400, 300), isHorizontalDots, 2));
  page.show();
  TSeen seen;
  manager->OnEnd([&](const TManager&, const platform::rtl::EAggregateException*) {
    seen.IndicatorAtEnd =
        static_cast<TqevActivityIndicatorTaskManager*>(manager.get())->GetActivityIndicator()->isVisible();
    seen.LabelAtEnd = manager->GetInfoLabel()->isVisible();
    seen.Ended = true;
  });
  manager->Start([](const TManager&, const std::shared_ptr<platform::threading::Task>&, int) {});
  ProcessUntil([&] { return seen.Ended.load(); });
  EXPECT_TRUE(seen.IndicatorAtEnd);
  // No ShowInfo call, so the label never shows even while the indicator does.
  EXPECT_FALSE(seen.LabelAtEnd);
}

TEST_F(ActivityIndicatorTest, HiddenAfterAFailedOrCancelledRun) {
  for (bool fail : {true, false}) {
    SCOPED_TRACE(fail ? "failed" : "cancelled");
    auto manager = std::static_pointer_cast<TqevActivityIndicatorTaskManager>(
        CreateActivityIndicatorTaskManager(2, &page, QRect(0, 100, 400, 300), isElasticCircle, 1));
    page.show();
    std::atomic<bool> ended{false};
    TqevTaskStatus status = tsCreated;
    manager->OnEnd([&](const TManager& AManager, const platform::rtl::EAggregateException*) {
      status = AManager->Status();
      ended = true;
    });
    manager->Start(
        [fail](const TManager& AManager, const std::shared_ptr<platform::threading::Task>&, int AIndex) {
          AManager->ShowInfo("Munka");
          // Only task 1 throws, which is enough to end the run as excepted; in the other pass
          // every task cancels.
          if (fail && AIndex == 1) throw std::runtime_error("hiba");
          if (!fail) AManager->Cancel();
        });
    ProcessUntil([&] { return ended.load(); });
    EXPECT_EQ(status, fail ? tsExcepted : tsCancelled);
    ProcessUntil(
        [&] { return manager->GetActivityIndicator()->isHidden() && manager->GetInfoLabel()->isHidden(); });
  }
}

TEST_F(ActivityIndicatorTest, APageDestroyedFirstTakesTheControlsAlong) {
  auto* other = new QWidget;
  auto manager = std::static_pointer_cast<TqevActivityIndicatorTaskManager>(
      CreateActivityIndicatorTaskManager(1, other, QRect(0, 0, 100, 100), isCircularDots, 1));
  // Deleting the page deletes the controls it parents, and the manager's getters then give null.
  delete other;
  EXPECT_EQ(manager->GetInfoLabel(), nullptr);
  EXPECT_EQ(manager->GetActivityIndicator(), nullptr);
  // ShowInfo is still accepted afterwards, with no label left to show it.
  manager->ShowInfo("senki nem látja");
  QApplication::processEvents();
  manager.reset();  // frees nothing twice
}

}  // namespace
