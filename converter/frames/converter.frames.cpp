/*
 * Keeps a map from panel class name to panel factory and builds a converter's settings panel from
 * its converter code. CreateConverterSettingFrame reads the code's writer info, takes its panel
 * class and calls the factory registered under that class, passing the entry's folder flag and
 * file name or extension. The register functions must run before any lookup, or every lookup
 * answers nullptr.
 */
#include "converter.frames.h"

#include <map>

#include "converter.h"
#include "framecollapsedconvertersettings.h"

namespace {

// A function-local static is built on its first call, so the map exists whenever a register
// function first runs, in whatever order the files are initialised.
std::map<std::string, TConverterFrameFactory>& Factories() {
  static std::map<std::string, TConverterFrameFactory> factories;
  return factories;
}

// One instantiation per panel class gives a plain function that fits TConverterFrameFactory, with
// the same four constructor arguments.
template <typename TFrame>
Tframe_BASECONVERTERSETTINGS* CreateFrame(QWidget* AOwner, TCustomConverterParams* AConverterParams,
                                          bool AOnlyDirSelect, const std::string& ADefaultExtension) {
  return new TFrame(AOwner, AConverterParams, AOnlyDirSelect, ADefaultExtension);
}

}  // namespace

// Assigning through operator[] means a second registration under the same class name replaces the
// first.
void RegisterConverterSettingFrame(const std::string& AFrameClass, TConverterFrameFactory AFactory) {
  Factories()[AFrameClass] = std::move(AFactory);
}

void RegisterConverterSettingFrames() {
  RegisterConverterSettingFrame(BaseConverterSettingsFrame, &CreateFrame<Tframe_BASECONVERTERSETTINGS>);
  RegisterConverterSettingFrame(CollapsedConverterSettingsFrame,
                                &CreateFrame<Tframe_COLLAPSEDCONVERTERSETTINGS>);
}

// There are two ways to get nullptr: GetWriterInfo fails for the code, or no factory was
// registered for the class it names.
Tframe_BASECONVERTERSETTINGS* CreateConverterSettingFrame(const std::string& AConverterCode, QWidget* AOwner,
                                                          TCustomConverterParams* AConverterParams) {
  TWriterInfoRecord info;
  if (!TCustomConverter::GetWriterInfo(AConverterCode, info)) return nullptr;
  const auto factory = Factories().find(info.ConverterSettingFrameClass);
  if (factory == Factories().end()) return nullptr;
  return factory->second(AOwner, AConverterParams, info.OnlyDirSelect, info.FileNameOrExtension);
}
