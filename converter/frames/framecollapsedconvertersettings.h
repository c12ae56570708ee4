#pragma once

// The settings panel of a converter that can merge an invoice's lines into its group lines.

#include <QCheckBox>

#include "converter.params.collapsed.h"
#include "framebaseconvertersettings.h"

class Tframe_COLLAPSEDCONVERTERSETTINGS : public Tframe_BASECONVERTERSETTINGS {
public:
  Tframe_COLLAPSEDCONVERTERSETTINGS(QWidget* AOwner, TCustomConverterParams* AConverterParams,
                                    bool AOnlyDirSelect, const std::string& ADefaultExtension);

  // nullptr when the panel was given parameters of another class.
  TCollapsedConverterParams* ConverterParams() const {
    return dynamic_cast<TCollapsedConverterParams*>(Tframe_BASECONVERTERSETTINGS::ConverterParams());
  }

  QCheckBox* chk_COLLAPSEDITEMS;

private:
  void chk_COLLAPSEDITEMSPropertiesEditValueChanged();
};
