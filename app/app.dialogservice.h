#pragma once
// The few dialogs that start-up shows, behind one interface: the program answers it with its windows, a
// test with a script. Installed by the entry before the data module is made.
#include <string>

class IDialogService {
public:
  virtual ~IDialogService() = default;
  // An information dialog with the OK button.
  virtual void ShowInformation(const std::string& AText) = 0;
  // A confirmation with the buttons Yes and No; true for Yes.
  virtual bool Confirm(const std::string& AText) = 0;
  // The schema update's error window.
  virtual void ShowSQLUpdateError(const std::string& ADBVersion, const std::string& ASCRVersion,
                                  const std::string& ASQLCommand, const std::string& AErrorMsg) = 0;
  // Shows a non-empty message as information, then ends the process with the exit code; never returns.
  [[noreturn]] virtual void Terminate(int AExitCode, const std::string& AMessage) = 0;
};

// The installed service; EInvalidOpException when none is.
IDialogService& DialogService();
void SetDialogService(IDialogService* AService);
