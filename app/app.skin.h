#pragma once
// The skin controller of the data module: a named skin and palette, applied to the running application
// as the Fusion style with the palette's colours.
#include <string>

class TSkinController {
public:
  void SetSkin(const std::string& ASkinName, const std::string& APaletteName);
  const std::string& SkinName() const noexcept { return FSkinName; }
  const std::string& PaletteName() const noexcept { return FPaletteName; }

private:
  std::string FSkinName;
  std::string FPaletteName;
};
