#pragma once

#include <QDialog>
#include <QLabel>
#include <QString>
#include <memory>
#include <string>

#include "qev.core.dialogs.h"
#include "qev.core.resourcestring.h"

// The platform's message-dialog texts; HookDialogResourceStrings puts the Hungarian ones in force.
extern TResourceString SMsgDlgWarning;
extern TResourceString SMsgDlgError;
extern TResourceString SMsgDlgInformation;
extern TResourceString SMsgDlgConfirm;
extern TResourceString SMsgDlgYes;
extern TResourceString SMsgDlgNo;
extern TResourceString SMsgDlgOK;
extern TResourceString SMsgDlgCancel;
extern TResourceString SMsgDlgAbort;
extern TResourceString SMsgDlgRetry;
extern TResourceString SMsgDlgIgnore;
extern TResourceString SMsgDlgAll;
extern TResourceString SMsgDlgNoToAll;
extern TResourceString SMsgDlgYesToAll;
extern TResourceString SMsgDlgHelp;
extern TResourceString SMsgDlgClose;
extern TResourceString SMsgDlgHelpNone;
extern TResourceString SMsgDlgHelpHelp;
extern TResourceString SCannotOpenClipboard;

void HookDialogResourceStrings();
// The Hungarian texts of the data set's two field messages (a required field left empty, a text that
// is no number for a floating-point field).
void HookDataResourceStrings();

// The caption a button of that kind shows, with its "&" mnemonic.
std::string ButtonCaptionOf(TMsgDlgBtn AButton);

// What every message dialog form offers; the interface does not own the form.
class IQevDialogForm {
public:
  virtual ~IQevDialogForm() = default;
  // The form's key handler; true when it used the key.
  virtual bool HandleKeyDown(int AKey, Qt::KeyboardModifiers AShift) = 0;
  virtual void CopyToClipboard(const QString& AText) = 0;
  virtual QString GetDialogText() = 0;
  virtual QLabel* GetMessageLabel() = 0;
  virtual void HelpButtonClick() = 0;
  virtual QDialog* GetForm() = 0;
  virtual int ShowModal() = 0;
};

// The message dialog form: a fixed-size dialog with the Message label. Esc clicks the cancel button
// (nothing without one), closing the window answers 2, Ctrl+C copies the dialog as text.
class TqevDialogForm : public QDialog, public IQevDialogForm {
public:
  explicit TqevDialogForm(QWidget* AOwner = nullptr);

  QLabel* Message;
  int HelpContext = 0;
  QString HelpFile;

  bool HandleKeyDown(int AKey, Qt::KeyboardModifiers AShift) override;
  void CopyToClipboard(const QString& AText) override;
  QString GetDialogText() override;
  QLabel* GetMessageLabel() override { return Message; }
  void HelpButtonClick() override;
  QDialog* GetForm() override { return this; }
  int ShowModal() override { return exec(); }

  void reject() override;

protected:
  void keyPressEvent(QKeyEvent* AEvent) override;
};

// The form class every message dialog is made from; a replacement must implement IQevDialogForm.
using TqevDialogFormClass = QDialog* (*)();
extern TqevDialogFormClass MessageDialogFormClass;

// Builds the dialog without showing it; the caller owns it.
std::unique_ptr<QDialog> BuildMessageDialog(const std::string& AMsg, TMsgDlgType ADlgType,
                                            TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton,
                                            const std::string& ACaption = {});
// The default button is OK when in the set, else Yes when in the set, else Retry.
std::unique_ptr<QDialog> BuildMessageDialog(const std::string& AMsg, TMsgDlgType ADlgType,
                                            TMsgDlgButtons AButtons, const std::string& ACaption = {});
// x >= 0 sets the left edge, y >= 0 the top edge, both below 0 centre the form on the screen; then shows it
// modally and returns the modal result.
int ShowMessageDialogForm(QDialog* AForm, int AHelpCtx, int X, int Y, const std::string& AHelpFileName);

// The message routines answered by these dialogs.
class TqevMessageDialogService : public IqevDialogService {
public:
  TModalResult MessageDialog(const TqevDialogRequest& ARequest) override;
};

// Installs a TqevMessageDialogService as the dialog service; called from start-up.
void InstallMessageDialogService();
