#pragma once

#include <QStyle>
#include <string>

#include "platform.ui.colors.h"
#include "platform.ui.skin.h"

using platform::ui::TColor;

// The states whose default editor colours the painter gives.
enum TcxEditStateColorKind { esckNormal, esckDisabled, esckInactive, esckReadOnly };

// Look-ups in the active skin. Those that need a skin raise "Skin not set" while none is active; a colour
// that is not there is clNone.
class TqevLookAndFeelUtils {
public:
  static bool IsSkinActive();
  // The style that paints the controls.
  static QStyle* Painter();
  // The active skin.
  static platform::ui::Skin& PainterInfo();
  static TColor GetSkinColor(const std::string& AColorName);
  static TColor GetSkinColor(int AColorIndex);
  static TColor GetSkinColor(const std::string& AGroupName, const std::string& AElementName);
  static TColor GetSkinTextColor(const std::string& AGroupName, const std::string& AElementName);
  // "Property is not color" when the group's property holds another kind of value.
  static TColor GetSkinPropertyColor(const std::string& AGroupName, const std::string& APropertyName);
  static void SetSkinPropertyColor(const std::string& AGroupName, const std::string& APropertyName,
                                   TColor AColor);
  // clNone when the skin has no palette or the palette no such colour.
  static TColor GetSkinColorPaletteColor(const std::string& AColorName);
  static TColor GetEditorBackgroundColor(bool ADisabled);
  static TColor GetEditorBackgroundColor(TcxEditStateColorKind AKind);
  static TColor GetEditorTextColor(bool ADisabled);
  static TColor GetEditorTextColor(TcxEditStateColorKind AKind);
  // "Color name "%s" already exists!" when the skin has a colour of that name.
  static void AddColor(const std::string& AName, TColor AColor);
};

// Registers the program's own variant of the skin under "qevSkinTheBezier" and makes it available to
// SelectSkin; the style and palette come from platform/ui.
class TdxSkinqevSkinTheBezierPainter {
public:
  static constexpr const char* LookAndFeelName = "qevSkinTheBezier";
  static void Register();
  static void Unregister();
  static bool IsRegistered();
};

// Makes the named skin the active one ("TheBezier", or "qevSkinTheBezier" once registered) with the
// palette named; an empty name switches the skin off. False for a skin name that is not known.
bool SelectSkin(const std::string& ASkinName, const std::string& APaletteName = "Gloom Gloom");
