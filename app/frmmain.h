#pragma once
// The main window: the wizard with its eight pages, each with its header title and description.
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

class Tfrm_MAIN : public QWidget {
public:
  enum TWizardButtonKind { wbBack = 0, wbNext = 1, wbCancel = 2, wbHelp = 3, wbFinish = 4 };

  Tfrm_MAIN();

  QStackedWidget* wc_MAIN;
  QWidget* wcp_WELCOME;
  QWidget* wcp_PRELOADSET;
  QWidget* wcp_PRELOAD;
  QWidget* wcp_IMPORT;
  QWidget* wcp_CONVERTSET;
  QWidget* wcp_CONVERT;
  QWidget* wcp_ERRORS;
  QWidget* wcp_FINISH;

  QWidget* GetActivePage() const;
  QPushButton* GetWizardButton(int AKind) const;
  void SetWizardButtons(int AMask);
  void UpdateWizardButtons();

private:
  void FormCreate();
  void SetFormCaption();
  void ShowPageHeader();
  QWidget* AddPage(const char* ATitle, const char* ADescription);

  QLabel* FTitle;
  QLabel* FDescription;
  QPushButton* FButtons[5];
};

extern Tfrm_MAIN* frm_MAIN;
