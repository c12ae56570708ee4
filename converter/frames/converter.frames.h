#pragma once

// Makes a converter's settings panel by converter code: the registry names each code's panel class,
// and the panel classes register their factories here.

#include <QWidget>
#include <functional>
#include <string>

#include "framebaseconvertersettings.h"

using TConverterFrameFactory =
    std::function<Tframe_BASECONVERTERSETTINGS*(QWidget* AOwner, TCustomConverterParams* AConverterParams,
                                                bool AOnlyDirSelect, const std::string& ADefaultExtension)>;

// Adds or replaces the factory of a panel class (TWriterInfoRecord::ConverterSettingFrameClass).
void RegisterConverterSettingFrame(const std::string& AFrameClass, TConverterFrameFactory AFactory);
// The factories of the base and the collapsed panel.
void RegisterConverterSettingFrames();

// The panel of a registered converter code, owned by AOwner, editing AConverterParams, with the entry's
// folder choice and default extension; nullptr for an unknown code or a panel class never registered.
Tframe_BASECONVERTERSETTINGS* CreateConverterSettingFrame(const std::string& AConverterCode, QWidget* AOwner,
                                                          TCustomConverterParams* AConverterParams);
