#pragma once

// The settings panel of the Ten-Soft converter: the Ten-Soft data folder and
// the firm to import into, chosen from the firms of Ten-Soft's own tables in
// that folder.

#include <QComboBox>
#include <QLabel>
#include <string>
#include <vector>

#include "converter.tensoft.params.h"
#include "framebaseconvertersettings.h"

class Tframe_TENSOFTCONVERTERSETTINGS : public Tframe_BASECONVERTERSETTINGS {
public:
  Tframe_TENSOFTCONVERTERSETTINGS(QWidget* AOwner, TCustomConverterParams* AConverterParams,
                                  bool AOnlyDirSelect, const std::string& ADefaultExtension);

  std::string FirmTableName();
  std::string PartnerTableName();
  std::string VersionTableName() const;
  // The last two digits of the run's year, which the yearly tables carry in
  // their names.
  const std::string& YearID();
  // nullptr when the panel was given parameters of another class.
  TTensoftConverterParams* ConverterParams() const {
    return dynamic_cast<TTensoftConverterParams*>(Tframe_BASECONVERTERSETTINGS::ConverterParams());
  }

  QLabel* lb_TENSOFTFIRM;
  QComboBox* cb_TENSOFTFIRMS;
  QLabel* lb_TENSOFTINFO;

private:
  std::string Folder() const;
  void be_FILENAMEORPATHChanged();
  void LoadFirms();
  void cb_TENSOFTFIRMSPropertiesEditValueChanged();
  void LoadPartners();
  void ReadVersion();

  // The firm codes in the order of the firm table; the combo items carry their
  // index.
  std::vector<std::string> FFirmCodes;
  int FCurrentFirmIndex = -1;
  std::string FYearID;
  std::vector<std::string> FErrors;
};

void RegisterTenSoftConverterSettingFrame();
