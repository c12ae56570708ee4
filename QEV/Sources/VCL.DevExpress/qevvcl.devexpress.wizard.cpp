/*
 * Implements the wizard. The constructor stacks a header (bold title at 1.2 times the size,
 * wrapped description), a rule, a stacked widget for the pages, a second rule and a right-aligned
 * button row. AddPage appends each page to both FPages and the stack, and the first page added
 * becomes active without any handler being asked. Every other change of page goes through
 * SetActivePage, which keeps FActivePage, the visible stack page, the header texts and the
 * Back/Next enablement in step. FChangeDepth marks a change in progress so that nested requests
 * are deferred. Pages report their text edits back, so the header follows the active page.
 */
#include "qevvcl.devexpress.wizard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "platform.threading.mainthread.h"

// The page starts without a parent; AddPage adds it to the stack, which reparents it.
TqevWizardControlPage::TqevWizardControlPage(TqevWizardControl* AWizard)
    : QWidget(nullptr), FWizard(AWizard) {}

void TqevWizardControlPage::SetTitle(const QString& AValue) {
  FTitle = AValue;
  // The header is refreshed only when this page is the active one; a page without a wizard just
  // stores the text.
  if (FWizard) FWizard->PageTextsChanged(this);
}

void TqevWizardControlPage::SetDescription(const QString& AValue) {
  FDescription = AValue;
  if (FWizard) FWizard->PageTextsChanged(this);
}

TqevWizardControl::TqevWizardControl(QWidget* AParent) : QWidget(AParent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* header = new QFrame(this);
  header->setObjectName("wizardHeader");
  header->setAutoFillBackground(true);
  header->setBackgroundRole(QPalette::Base);
  auto* headerLayout = new QVBoxLayout(header);
  headerLayout->setContentsMargins(16, 12, 16, 12);
  headerLayout->setSpacing(4);
  FTitleLabel = new QLabel(header);
  QFont titleFont = FTitleLabel->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
  FTitleLabel->setFont(titleFont);
  FDescriptionLabel = new QLabel(header);
  FDescriptionLabel->setWordWrap(true);
  headerLayout->addWidget(FTitleLabel);
  headerLayout->addWidget(FDescriptionLabel);
  layout->addWidget(header);

  auto* topLine = new QFrame(this);
  topLine->setFrameShape(QFrame::HLine);
  layout->addWidget(topLine);

  FPageStack = new QStackedWidget(this);
  layout->addWidget(FPageStack, 1);

  auto* bottomLine = new QFrame(this);
  bottomLine->setFrameShape(QFrame::HLine);
  layout->addWidget(bottomLine);
  // The leading stretch pushes the buttons to the right, so widgets inserted at the start of the
  // row land on the left.
  FButtonBar = new QHBoxLayout();
  FButtonBar->setContentsMargins(12, 10, 12, 10);
  FButtonBar->addStretch(1);
  // The captions are indexed by kind and must follow the order of TcxWizardControlButtonKind.
  const char* const captions[WizardButtonKindCount] = {"< Vissza", "Tovább >", "Megszakít", "Súgó",
                                                       "Befejez"};
  for (int kind = 0; kind < WizardButtonKindCount; ++kind) {
    FButtons[kind] = new QPushButton(QString::fromUtf8(captions[kind]), this);
    FButtons[kind]->setMinimumWidth(96);
    FButtonBar->addWidget(FButtons[kind]);
    // kind is captured by value so each lambda reports its own button.
    connect(FButtons[kind], &QPushButton::clicked, this, [this, kind] { ClickButton(kind); });
  }
  // Help starts hidden; Button(wcbkHelp) lets a window show it.
  FButtons[wcbkHelp]->hide();
  layout->addLayout(FButtonBar);
}

TqevWizardControl::~TqevWizardControl() = default;

TqevWizardControlPage* TqevWizardControl::AddPage(const QString& ATitle, const QString& ADescription) {
  auto* page = new TqevWizardControlPage(this);
  // The fields are set directly so that PageTextsChanged does not run before the page is in
  // FPages.
  page->FTitle = ATitle;
  page->FDescription = ADescription;
  FPages.push_back(page);
  FPageStack->addWidget(page);
  // Only the first page added becomes active, and OnPageChanging and OnPageChanged are not raised
  // for it.
  if (!FActivePage) {
    FActivePage = page;
    FPageStack->setCurrentWidget(page);
    ShowHeader();
  }
  // Next depends on the page count. With one page it is disabled; adding a second page while the
  // first is active enables it.
  UpdateNavigationButtons();
  return page;
}

TqevWizardControlPage* TqevWizardControl::Page(int AIndex) const {
  // The range check lets the Go methods pass -1 or PageCount and get nullptr, which SetActivePage
  // then rejects.
  return AIndex >= 0 && AIndex < PageCount() ? FPages[static_cast<size_t>(AIndex)] : nullptr;
}

// Linear search; nullptr or a page of another wizard gives -1.
int TqevWizardControl::PageIndex(const TqevWizardControlPage* APage) const {
  for (int i = 0; i < PageCount(); ++i)
    if (FPages[static_cast<size_t>(i)] == APage) return i;
  return -1;
}

bool TqevWizardControl::SetActivePage(TqevWizardControlPage* APage) {
  // Rejects nullptr, unknown pages and the page that is already active, without raising any
  // handler.
  if (PageIndex(APage) < 0 || APage == FActivePage) return false;
  // The queued call holds QPointers, so it does nothing if the wizard or the page is destroyed
  // first. It repeats all the checks, so it can still be refused.
  if (InPageChange()) {
    QPointer<TqevWizardControl> self(this);
    QPointer<TqevWizardControlPage> page(APage);
    platform::threading::GetMainThreadQueue()->Queue([self, page] {
      if (self && page) self->SetActivePage(page);
    });
    return false;
  }
  // The guard lowers the depth on every exit, including a veto and an exception from a handler.
  ++FChangeDepth;
  struct TDepthGuard {
    int& Depth;
    ~TDepthGuard() { --Depth; }
  } guard{FChangeDepth};
  bool allow = true;
  // The handler vetoes by setting allow to false, and then nothing changes.
  if (OnPageChanging) OnPageChanging(APage, allow);
  if (!allow) return false;
  // The page is switched before OnPageChanged runs, so the handler sees the new page. A request
  // made from inside that handler is still queued, because the depth is still above zero.
  FActivePage = APage;
  FPageStack->setCurrentWidget(APage);
  ShowHeader();
  UpdateNavigationButtons();
  if (OnPageChanged) OnPageChanged();
  return true;
}

bool TqevWizardControl::GoToNextPage() {
  // On the last page the index becomes PageCount, Page returns nullptr, and the result is false.
  return SetActivePage(Page(PageIndex(FActivePage) + 1));
}

bool TqevWizardControl::GoToPrevPage() {
  // On the first page the index becomes -1, which Page also maps to nullptr.
  return SetActivePage(Page(PageIndex(FActivePage) - 1));
}

QPushButton* TqevWizardControl::Button(int AKind) const {
  return AKind >= 0 && AKind < WizardButtonKindCount ? FButtons[AKind] : nullptr;
}

void TqevWizardControl::ClickButton(int AKind) {
  // Unknown kinds are dropped before the handler is asked.
  if (!Button(AKind)) return;
  bool handled = false;
  if (OnButtonClick) OnButtonClick(AKind, handled);
  // Only Back and Next have a default step; Cancel, Help and Finish act only through
  // OnButtonClick.
  if (handled) return;
  if (AKind == wcbkBack)
    GoToPrevPage();
  else if (AKind == wcbkNext)
    GoToNextPage();
}

void TqevWizardControl::PageTextsChanged(TqevWizardControlPage* APage) {
  if (APage == FActivePage) ShowHeader();
}

void TqevWizardControl::ShowHeader() {
  FTitleLabel->setText(FActivePage ? FActivePage->Title() : QString());
  FDescriptionLabel->setText(FActivePage ? FActivePage->Description() : QString());
}

void TqevWizardControl::UpdateNavigationButtons() {
  const int index = PageIndex(FActivePage);
  // Back is enabled only on index 1 and above; Next is enabled only when another page follows the
  // active one.
  FButtons[wcbkBack]->setEnabled(index > 0);
  FButtons[wcbkNext]->setEnabled(index >= 0 && index + 1 < PageCount());
}
