/*
 * Adds a checkbox for merging items to the base panel. It starts from the parameters'
 * CollapsedItems when the parameters are of the collapsed class. A click by the user writes the
 * new state both into the parameters and into the application config, when each of them exists.
 */
#include "framecollapsedconvertersettings.h"

#include <QVBoxLayout>

#include "common.appconfig.h"

Tframe_COLLAPSEDCONVERTERSETTINGS::Tframe_COLLAPSEDCONVERTERSETTINGS(QWidget* AOwner,
                                                                     TCustomConverterParams* AConverterParams,
                                                                     bool AOnlyDirSelect,
                                                                     const std::string& ADefaultExtension)
    : Tframe_BASECONVERTERSETTINGS(AOwner, AConverterParams, AOnlyDirSelect, ADefaultExtension) {
  setObjectName("frame_COLLAPSEDCONVERTERSETTINGS");
  chk_COLLAPSEDITEMS = new QCheckBox(QStringLiteral("Tételek összevonása"), gr_CONVERTERPARAMS);
  chk_COLLAPSEDITEMS->setObjectName("chk_COLLAPSEDITEMS");
  // With parameters of another class, the checkbox starts unchecked.
  if (ConverterParams()) chk_COLLAPSEDITEMS->setChecked(ConverterParams()->CollapsedItems());
  FParamsLayout->addWidget(chk_COLLAPSEDITEMS);
  // Only the user's own change counts ("clicked" is not sent for setChecked), as the edit-value check does.
  connect(chk_COLLAPSEDITEMS, &QCheckBox::clicked, this,
          [this] { chk_COLLAPSEDITEMSPropertiesEditValueChanged(); });
}

void Tframe_COLLAPSEDCONVERTERSETTINGS::chk_COLLAPSEDITEMSPropertiesEditValueChanged() {
  const bool collapsed = chk_COLLAPSEDITEMS->isChecked();
  if (ConverterParams()) ConverterParams()->SetCollapsedItems(collapsed);
  // Also stored in the application config when it exists.
  if (AppConfig) AppConfig->SetCollapsedItems(collapsed);
}
