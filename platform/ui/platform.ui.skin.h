#pragma once

#include <QColor>
#include <QPalette>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform::ui {

// The colours of one element of a skin group ("Common" / "Button"); an invalid colour means none.
struct SkinElement {
  QColor Color;
  QColor TextColor;
};

// A property of a skin group: a colour or some other value.
using SkinProperty = std::variant<QColor, int, bool, std::string>;

struct SkinColorPalette {
  std::string Name;
  std::vector<std::pair<std::string, QColor>> Colors;
};

// A theme: named colours, element colours by group, group properties, colour palettes and the editors'
// default colours, from which the application's palette is made.
class Skin {
public:
  explicit Skin(std::string AName) : FName(std::move(AName)) {}

  const std::string& Name() const noexcept { return FName; }

  // Named colours in the order added; false when the name exists already.
  bool AddColor(const std::string& AName, const QColor& AColor);
  std::optional<QColor> Color(std::string_view AName) const;
  int ColorCount() const noexcept { return static_cast<int>(FColors.size()); }
  // EArgumentOutOfRangeException for an index outside the colours.
  QColor ColorAt(int AIndex) const;

  void SetElement(const std::string& AGroup, const std::string& AElement, SkinElement AValue);
  const SkinElement* Element(std::string_view AGroup, std::string_view AElement) const;

  void SetProperty(const std::string& AGroup, const std::string& AProperty, SkinProperty AValue);
  const SkinProperty* Property(std::string_view AGroup, std::string_view AProperty) const;

  void AddPalette(SkinColorPalette APalette);
  int PaletteCount() const noexcept { return static_cast<int>(FPalettes.size()); }
  // false when no palette has that name.
  bool SetActivePalette(std::string_view AName);
  const SkinColorPalette* ActivePalette() const;
  std::optional<QColor> PaletteColor(std::string_view AName) const;

  QColor EditorBackground(bool ADisabled) const {
    return ADisabled ? FEditorBackgroundDisabled : FEditorBackground;
  }
  QColor EditorText(bool ADisabled) const { return ADisabled ? FEditorTextDisabled : FEditorText; }
  void SetEditorColors(QColor ABackground, QColor AText, QColor ABackgroundDisabled, QColor ATextDisabled);

  // The application's palette in the skin's colours.
  QPalette ToPalette() const;

private:
  std::string FName;
  std::vector<std::pair<std::string, QColor>> FColors;
  std::map<std::pair<std::string, std::string>, SkinElement, std::less<>> FElements;
  std::map<std::pair<std::string, std::string>, SkinProperty, std::less<>> FProperties;
  std::vector<SkinColorPalette> FPalettes;
  int FActivePalette = -1;
  QColor FEditorBackground, FEditorText, FEditorBackgroundDisabled, FEditorTextDisabled;
};

// The program's skin "TheBezier" with its colour palettes ("Gloom Gloom" among them) and the colours
// the toolkit's controls look up; APalette names the active palette.
std::shared_ptr<Skin> CreateTheBezierSkin(std::string_view APalette = "Gloom Gloom");

// The skin in use, or none. Setting one applies the Fusion style and the skin's palette to the running
// application; setting none restores Fusion's own palette. Main thread only.
void SetActiveSkin(std::shared_ptr<Skin> ASkin);
std::shared_ptr<Skin> ActiveSkin();

}  // namespace platform::ui
