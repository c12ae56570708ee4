#pragma once
// The base of the program's modal dialogs: a button bar at the bottom with the cancel button at its right.
#include <QDialog>

class QAction;
class QHBoxLayout;
class QObject;
class QPushButton;
class TqevLayout;

class Tfrm_BASEDIALOG : public QDialog {
public:
  explicit Tfrm_BASEDIALOG(QWidget* AOwner = nullptr);

  QObject* al_DIALOG;
  QAction* a_CANCEL;
  TqevLayout* ly_BUTTONS;
  QPushButton* btn_CANCEL;

  // Closes the dialog with the modal result 8.
  virtual void CancelDialog();
  void oe_CANCEL();

  // Esc and the window's close box cancel the dialog too.
  void reject() override;

protected:
  // Where descendants put their content, above the button bar.
  QWidget* ClientArea() const noexcept { return FClient; }
  // Where descendants add buttons, left of the cancel button.
  QHBoxLayout* ButtonLayout() const noexcept { return FButtons; }
  // A button bound to the action: caption, hint, icon and enabled state follow it.
  QPushButton* ActionButton(QAction* AAction);

  void showEvent(QShowEvent* AEvent) override;

private:
  QWidget* FClient;
  QHBoxLayout* FButtons;
  bool FCentred = false;
};
