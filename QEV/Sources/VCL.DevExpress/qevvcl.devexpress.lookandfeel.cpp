/*
 * Reads colours from the skin that platform::ui reports as active, converting between QColor and
 * TColor, and lets SelectSkin switch that skin. The Active helper throws "Skin not set" when no
 * skin is active, so each look-up through it raises rather than returning a default. IsSkinActive
 * and the unskinned branches of the editor colour functions are the paths that avoid it. A
 * registration flag gates the program's own skin name in SelectSkin.
 */
#include "qevvcl.devexpress.lookandfeel.h"

#include <QApplication>
#include <QPalette>

#include "platform.rtl.exceptions.h"
#include "platform.text.format.h"

using platform::ui::ColorFromTColor;
using platform::ui::TColorFromQColor;

namespace {

// Set and cleared by the painter class; read only by SelectSkin.
bool gOwnPainterRegistered = false;

platform::ui::Skin& Active() {
  auto skin = platform::ui::ActiveSkin();
  if (!skin) throw platform::rtl::Exception("Skin not set");
  return *skin;
}

// Inactive counts as disabled; normal and read-only use the enabled colours.
bool IsDisabled(TcxEditStateColorKind AKind) {
  return AKind == esckDisabled || AKind == esckInactive;
}

}  // namespace

bool TqevLookAndFeelUtils::IsSkinActive() {
  return platform::ui::ActiveSkin() != nullptr;
}

QStyle* TqevLookAndFeelUtils::Painter() {
  return QApplication::style();
}

platform::ui::Skin& TqevLookAndFeelUtils::PainterInfo() {
  return Active();
}

TColor TqevLookAndFeelUtils::GetSkinColor(const std::string& AColorName) {
  auto color = Active().Color(AColorName);
  // A missing named colour gives clNone instead of an exception.
  return color ? TColorFromQColor(*color) : platform::ui::clNone;
}

TColor TqevLookAndFeelUtils::GetSkinColor(int AColorIndex) {
  return TColorFromQColor(Active().ColorAt(AColorIndex));
}

TColor TqevLookAndFeelUtils::GetSkinColor(const std::string& AGroupName, const std::string& AElementName) {
  const platform::ui::SkinElement* element = Active().Element(AGroupName, AElementName);
  return element ? TColorFromQColor(element->Color) : platform::ui::clNone;
}

TColor TqevLookAndFeelUtils::GetSkinTextColor(const std::string& AGroupName,
                                              const std::string& AElementName) {
  const platform::ui::SkinElement* element = Active().Element(AGroupName, AElementName);
  return element ? TColorFromQColor(element->TextColor) : platform::ui::clNone;
}

TColor TqevLookAndFeelUtils::GetSkinPropertyColor(const std::string& AGroupName,
                                                  const std::string& APropertyName) {
  const platform::ui::SkinProperty* property = Active().Property(AGroupName, APropertyName);
  if (!property) return platform::ui::clNone;
  // The property is a variant: an absent property gives clNone, and any non-colour alternative
  // throws.
  const QColor* color = std::get_if<QColor>(property);
  if (!color) throw platform::rtl::Exception("Property is not color");
  return TColorFromQColor(*color);
}

void TqevLookAndFeelUtils::SetSkinPropertyColor(const std::string& AGroupName,
                                                const std::string& APropertyName, TColor AColor) {
  platform::ui::Skin& skin = Active();
  const platform::ui::SkinProperty* property = skin.Property(AGroupName, APropertyName);
  // An absent property is still handed to SetProperty; only one holding another kind of value
  // raises.
  if (property && !std::holds_alternative<QColor>(*property))
    throw platform::rtl::Exception("Property is not color");
  skin.SetProperty(AGroupName, APropertyName, ColorFromTColor(AColor));
}

TColor TqevLookAndFeelUtils::GetSkinColorPaletteColor(const std::string& AColorName) {
  auto color = Active().PaletteColor(AColorName);
  return color ? TColorFromQColor(*color) : platform::ui::clNone;
}

TColor TqevLookAndFeelUtils::GetEditorBackgroundColor(bool ADisabled) {
  if (IsSkinActive()) return TColorFromQColor(Active().EditorBackground(ADisabled));
  const QPalette palette = QApplication::palette();
  // Without a skin, disabled editors take the application palette's Window colour and enabled ones
  // its Base colour.
  return TColorFromQColor(ADisabled ? palette.color(QPalette::Window) : palette.color(QPalette::Base));
}

TColor TqevLookAndFeelUtils::GetEditorBackgroundColor(TcxEditStateColorKind AKind) {
  return GetEditorBackgroundColor(IsDisabled(AKind));
}

TColor TqevLookAndFeelUtils::GetEditorTextColor(bool ADisabled) {
  if (IsSkinActive()) return TColorFromQColor(Active().EditorText(ADisabled));
  const QPalette palette = QApplication::palette();
  // The unskinned text colour comes from the palette's Disabled or Active group.
  return TColorFromQColor(palette.color(ADisabled ? QPalette::Disabled : QPalette::Active, QPalette::Text));
}

TColor TqevLookAndFeelUtils::GetEditorTextColor(TcxEditStateColorKind AKind) {
  return GetEditorTextColor(IsDisabled(AKind));
}

void TqevLookAndFeelUtils::AddColor(const std::string& AName, TColor AColor) {
  // Skin::AddColor reports a duplicate name by returning false, which this turns into the
  // exception.
  if (!Active().AddColor(AName, ColorFromTColor(AColor)))
    throw platform::rtl::Exception(platform::text::Format("Color name \"%s\" already exists!", {AName}));
}

void TdxSkinqevSkinTheBezierPainter::Register() {
  gOwnPainterRegistered = true;
}

void TdxSkinqevSkinTheBezierPainter::Unregister() {
  gOwnPainterRegistered = false;
}

bool TdxSkinqevSkinTheBezierPainter::IsRegistered() {
  return gOwnPainterRegistered;
}

bool SelectSkin(const std::string& ASkinName, const std::string& APaletteName) {
  // An empty name always succeeds and leaves no skin active.
  if (ASkinName.empty()) {
    platform::ui::SetActiveSkin(nullptr);
    return true;
  }
  const bool own = ASkinName == TdxSkinqevSkinTheBezierPainter::LookAndFeelName;
  // Example: "qevSkinTheBezier" before Register returns false and keeps the current skin;
  // "TheBezier" is always accepted.
  if (ASkinName != "TheBezier" && !(own && TdxSkinqevSkinTheBezierPainter::IsRegistered())) return false;
  // Both accepted names build the same TheBezier skin with the requested palette, replacing any
  // active skin.
  platform::ui::SetActiveSkin(platform::ui::CreateTheBezierSkin(APaletteName));
  return true;
}
