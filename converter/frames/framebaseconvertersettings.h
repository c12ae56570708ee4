#pragma once

// The settings panel of a converter with the default parameters: the target file or folder.

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <string>

#include "converter.params.h"
#include "qevvcl.devexpress.groupbox.h"

class Tframe_BASECONVERTERSETTINGS : public QWidget {
public:
  // AOnlyDirSelect: the target is a folder; ADefaultExtension: the target file's extension.
  Tframe_BASECONVERTERSETTINGS(QWidget* AOwner, TCustomConverterParams* AConverterParams, bool AOnlyDirSelect,
                               const std::string& ADefaultExtension);

  // Sets the edit text, and through it the parameters.
  virtual void SetFileNameOrPath(const std::string& AFileNameOrPath);

  TCustomConverterParams* ConverterParams() const { return FConverterParams; }
  bool OnlyDirSelect() const { return FOnlyDirSelect; }
  const std::string& DefaultExtension() const { return FDefaultExtension; }

  TqevGroupBox* gr_CONVERTERPARAMS;
  QLabel* lb_FILENAMEORPATH;
  QLineEdit* be_FILENAMEORPATH;
  QToolButton* be_FILENAMEORPATHButton;  // the edit's ellipsis button

protected:
  // The group box's area below the edit, where descendants add their controls.
  class QVBoxLayout* FParamsLayout;

private:
  void be_FILENAMEORPATHPropertiesButtonClick();
  void be_FILENAMEORPATHPropertiesChange();

  bool FOnlyDirSelect;
  std::string FDefaultExtension;
  TCustomConverterParams* FConverterParams;
};
