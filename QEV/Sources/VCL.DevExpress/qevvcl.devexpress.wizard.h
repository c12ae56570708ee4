#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QHBoxLayout;
class TqevWizardControl;

// Buttons by kind; a button mask has bit k set for the button of kind k.
enum TcxWizardControlButtonKind : int {
  wcbkBack = 0,
  wcbkNext = 1,
  wcbkCancel = 2,
  wcbkHelp = 3,
  wcbkFinish = 4
};
inline constexpr int WizardButtonKindCount = 5;

// One page: its header texts and its own controls.
class TqevWizardControlPage : public QWidget {
public:
  explicit TqevWizardControlPage(TqevWizardControl* AWizard);

  const QString& Title() const noexcept { return FTitle; }
  void SetTitle(const QString& AValue);
  const QString& Description() const noexcept { return FDescription; }
  void SetDescription(const QString& AValue);
  TqevWizardControl* Wizard() const noexcept { return FWizard; }

private:
  friend class TqevWizardControl;
  TqevWizardControl* FWizard;
  QString FTitle;
  QString FDescription;
};

// A wizard: a header with the active page's title and description, the pages, and a row of buttons
// by kind. Back and Next step through the pages unless a click handler handles the click; every page
// change asks OnPageChanging first. A page change asked for while another one is under way (from its
// changing or changed handler) is queued on the main-thread queue, so handlers never run nested.
class TqevWizardControl : public QWidget {
public:
  using TPageChangingEvent = std::function<void(TqevWizardControlPage* ANewPage, bool& AAllow)>;
  using TPageChangedEvent = std::function<void()>;
  using TButtonClickEvent = std::function<void(int AKind, bool& AHandled)>;

  explicit TqevWizardControl(QWidget* AParent = nullptr);
  ~TqevWizardControl() override;

  TqevWizardControlPage* AddPage(const QString& ATitle, const QString& ADescription);
  int PageCount() const { return static_cast<int>(FPages.size()); }
  TqevWizardControlPage* Page(int AIndex) const;
  int PageIndex(const TqevWizardControlPage* APage) const;
  TqevWizardControlPage* ActivePage() const { return FActivePage; }

  // Asks OnPageChanging and, when allowed, shows the page and raises OnPageChanged; the result says
  // whether the page is now active. Inside a page change the request is queued and the result is false.
  bool SetActivePage(TqevWizardControlPage* APage);
  bool GoToNextPage();
  bool GoToPrevPage();
  bool InPageChange() const noexcept { return FChangeDepth > 0; }

  // The button of a kind; nullptr for any other value.
  QPushButton* Button(int AKind) const;
  // What a click of the button does: the click handler first, then the wizard's own step.
  void ClickButton(int AKind);

  QLabel* TitleLabel() const noexcept { return FTitleLabel; }
  QLabel* DescriptionLabel() const noexcept { return FDescriptionLabel; }
  // The row under the pages; the window may put its own controls at its left.
  QHBoxLayout* ButtonBar() const noexcept { return FButtonBar; }

  TPageChangingEvent OnPageChanging;
  TPageChangedEvent OnPageChanged;
  TButtonClickEvent OnButtonClick;

private:
  friend class TqevWizardControlPage;
  void PageTextsChanged(TqevWizardControlPage* APage);
  void ShowHeader();
  void UpdateNavigationButtons();

  std::vector<TqevWizardControlPage*> FPages;
  TqevWizardControlPage* FActivePage = nullptr;
  QStackedWidget* FPageStack;
  QLabel* FTitleLabel;
  QLabel* FDescriptionLabel;
  QHBoxLayout* FButtonBar;
  QPushButton* FButtons[WizardButtonKindCount];
  int FChangeDepth = 0;
};
