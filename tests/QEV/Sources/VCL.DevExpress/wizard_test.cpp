/*
 * Tests TqevWizardControl's page navigation, buttons and change events. The fixture builds a
 * wizard with four pages and logs every changing and changed event into FLog. It also measures how
 * deeply the handlers nest, so a test can prove one change never runs inside another. A
 * ManualMainThreadQueue serves as the main-thread queue, so work the wizard posts stays pending
 * until a test calls Drain. Tests adjust the shared handlers through FRefused, FOnChanging and
 * FOnChanged.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "platform.threading.manualqueue.h"
#include "qevvcl.devexpress.wizard.h"
#include "qt_test_app.h"

namespace {

using platform::threading::ManualMainThreadQueue;

class WizardTest : public testing::Test {
protected:
  void SetUp() override {
    TestApplication();
    // Installed before the wizard exists so its posted work lands in FQueue; TearDown destroys the
    // wizard before removing the queue.
    platform::threading::SetMainThreadQueue(FQueue);
    FWizard = std::make_unique<TqevWizardControl>();
    for (const char* name : {"ONE", "TWO", "THREE", "FOUR"})
      FPages.push_back(FWizard->AddPage(name, QString(name).toLower()));
    FWizard->OnPageChanging = [this](TqevWizardControlPage* APage, bool& AAllow) {
      ++FDepth;
      FMaxDepth = std::max(FMaxDepth, FDepth);
      FLog.push_back("changing " + APage->Title().toStdString());
      // Vetoing FRefused keeps the current page and, as the refusal test shows, skips the changed
      // event.
      if (APage == FRefused) AAllow = false;
      if (FOnChanging) FOnChanging(APage);
      --FDepth;
    };
    FWizard->OnPageChanged = [this] {
      ++FDepth;
      FMaxDepth = std::max(FMaxDepth, FDepth);
      FLog.push_back("changed " + FWizard->ActivePage()->Title().toStdString());
      if (FOnChanged) FOnChanged();
      --FDepth;
    };
  }
  void TearDown() override {
    FWizard.reset();
    platform::threading::SetMainThreadQueue(nullptr);
  }

  std::string Header() const {
    return (FWizard->TitleLabel()->text() + "/" + FWizard->DescriptionLabel()->text()).toStdString();
  }

  std::shared_ptr<ManualMainThreadQueue> FQueue = std::make_shared<ManualMainThreadQueue>();
  std::unique_ptr<TqevWizardControl> FWizard;
  std::vector<TqevWizardControlPage*> FPages;
  TqevWizardControlPage* FRefused = nullptr;
  std::function<void(TqevWizardControlPage*)> FOnChanging;
  std::function<void()> FOnChanged;
  std::vector<std::string> FLog;
  int FDepth = 0;
  int FMaxDepth = 0;
};

TEST_F(WizardTest, ButtonsByKindWithTheirCaptionsAndVisibility) {
  // isVisible is true only for shown widgets, so the wizard must be shown before the visibility
  // checks.
  FWizard->show();
  const struct {
    int Kind;
    const char* Caption;
    bool Visible;
  } cases[] = {{wcbkBack, "< Vissza", true},
               {wcbkNext, "Tovább >", true},
               {wcbkCancel, "Megszakít", true},
               {wcbkHelp, "Súgó", false},
               {wcbkFinish, "Befejez", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind);
    ASSERT_NE(FWizard->Button(c.Kind), nullptr);
    EXPECT_EQ(FWizard->Button(c.Kind)->text().toStdString(), c.Caption);
    EXPECT_EQ(FWizard->Button(c.Kind)->isVisible(), c.Visible);
  }
  // Kinds such as -1 or 5 give nullptr.
  EXPECT_EQ(FWizard->Button(-1), nullptr);
  EXPECT_EQ(FWizard->Button(5), nullptr);
}

TEST_F(WizardTest, NextAndBackStepThroughThePagesWithTheirHeaders) {
  EXPECT_EQ(FWizard->ActivePage(), FPages[0]);
  EXPECT_EQ(Header(), "ONE/one");
  EXPECT_FALSE(FWizard->Button(wcbkBack)->isEnabled());
  FWizard->Button(wcbkNext)->click();
  FWizard->Button(wcbkNext)->click();
  EXPECT_EQ(FWizard->ActivePage(), FPages[2]);
  EXPECT_EQ(Header(), "THREE/three");
  FWizard->Button(wcbkBack)->click();
  EXPECT_EQ(FWizard->ActivePage(), FPages[1]);
  EXPECT_EQ(FLog, (std::vector<std::string>{"changing TWO", "changed TWO", "changing THREE", "changed THREE",
                                            "changing TWO", "changed TWO"}));
  FWizard->SetActivePage(FPages[3]);
  // Next is disabled on the last page, as Back is on the first.
  EXPECT_FALSE(FWizard->Button(wcbkNext)->isEnabled());
  // A page's header texts may change while it is shown.
  FPages[3]->SetTitle("VIER");
  // A new title on the active page updates the header, while a description set on another page
  // does not show.
  FPages[2]->SetDescription("not shown");
  EXPECT_EQ(Header(), "VIER/four");
}

TEST_F(WizardTest, ARefusedChangeKeepsThePageAndRaisesNoChangedEvent) {
  FRefused = FPages[1];
  EXPECT_FALSE(FWizard->GoToNextPage());
  EXPECT_EQ(FWizard->ActivePage(), FPages[0]);
  EXPECT_EQ(Header(), "ONE/one");
  EXPECT_EQ(FLog, (std::vector<std::string>{"changing TWO"}));
  // Neither the active page nor a page of another wizard is a change.
  EXPECT_FALSE(FWizard->SetActivePage(FPages[0]));
  TqevWizardControl other;
  EXPECT_FALSE(FWizard->SetActivePage(other.AddPage("X", "x")));
  // Neither call raised a changing event, so FLog still holds only the refused one.
  EXPECT_EQ(FLog.size(), 1u);
}

TEST_F(WizardTest, AHandledClickDoesNotStep) {
  std::vector<int> clicks;
  FWizard->OnButtonClick = [&](int AKind, bool& AHandled) {
    clicks.push_back(AKind);
    // Marking only Next handled stops its step, while the unhandled Back still moves from THREE to
    // TWO.
    AHandled = AKind == wcbkNext;
  };
  FWizard->Button(wcbkNext)->click();
  EXPECT_EQ(FWizard->ActivePage(), FPages[0]);
  FWizard->SetActivePage(FPages[2]);
  FWizard->Button(wcbkBack)->click();
  EXPECT_EQ(FWizard->ActivePage(), FPages[1]);
  // Cancel and Finish reach the handler without changing page; kind 7 never reaches it, as the
  // recorded kinds show.
  for (int kind : {int(wcbkCancel), int(wcbkFinish), 7}) FWizard->ClickButton(kind);
  EXPECT_EQ(FWizard->ActivePage(), FPages[1]);
  EXPECT_EQ(clicks, (std::vector<int>{wcbkNext, wcbkBack, wcbkCancel, wcbkFinish}));
}

TEST_F(WizardTest, AJumpFromInsideAPageChangeIsQueuedAndRunsAfterIt) {
  // Entering TWO jumps straight to FOUR, as the invoice file road does.
  FOnChanged = [this] {
    if (FWizard->ActivePage() == FPages[1]) {
      // Inside the changed event SetActivePage answers false and only queues the jump.
      EXPECT_FALSE(FWizard->SetActivePage(FPages[3]));
    }
  };
  // The queued jump runs as a change of its own, not inside the first one.
  FOnChanging = [this](TqevWizardControlPage* APage) {
    if (APage == FPages[3]) {
      EXPECT_TRUE(FWizard->InPageChange());
    }
  };
  EXPECT_TRUE(FWizard->GoToNextPage());
  EXPECT_EQ(FWizard->ActivePage(), FPages[1]);
  EXPECT_EQ(FQueue->PendingCount(), 1u);
  // Drain runs the one pending jump, which raises its own changing and changed events; FMaxDepth
  // of 1 proves they did not nest inside the first change.
  EXPECT_EQ(FQueue->Drain(), 1u);
  EXPECT_EQ(FWizard->ActivePage(), FPages[3]);
  EXPECT_EQ(Header(), "FOUR/four");
  EXPECT_EQ(FMaxDepth, 1);
  EXPECT_EQ(FLog, (std::vector<std::string>{"changing TWO", "changed TWO", "changing FOUR", "changed FOUR"}));
}

TEST_F(WizardTest, AQueuedJumpOfADestroyedWizardDoesNothing) {
  auto wizard = std::make_unique<TqevWizardControl>();
  TqevWizardControlPage* first = wizard->AddPage("A", "a");
  TqevWizardControlPage* second = wizard->AddPage("B", "b");
  (void)first;
  // The jump is asked for while a change is in progress, so it is queued rather than run.
  wizard->OnPageChanging = [&](TqevWizardControlPage*, bool&) { wizard->SetActivePage(second); };
  wizard->GoToNextPage();
  ASSERT_EQ(FQueue->PendingCount(), 1u);
  wizard.reset();
  // The queued job is still run and counted after the wizard is destroyed, and that must complete.
  EXPECT_EQ(FQueue->Drain(), 1u);
}

}  // namespace
