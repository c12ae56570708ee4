#pragma once
// The skin controller of the data module: the named skin and palette of the UI toolkit, put in force for
// the running application.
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
