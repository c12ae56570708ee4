#pragma once
// The program's dialog service: Qt message boxes with Hungarian captions and buttons, the schema update's
// error window, and an end of the process that does not return.
#include "app.dialogservice.h"

class TQtDialogService : public IDialogService {
public:
  void ShowInformation(const std::string& AText) override;
  bool Confirm(const std::string& AText) override;
  void ShowSQLUpdateError(const std::string& ADBVersion, const std::string& ASCRVersion,
                          const std::string& ASQLCommand, const std::string& AErrorMsg) override;
  [[noreturn]] void Terminate(int AExitCode, const std::string& AMessage) override;
};
