/*
 * Keeps a skin's named colours, per-group elements and properties, and named colour palettes, and
 * turns the active palette into a Qt application palette. Named colours and palette colours are
 * lists searched by name, where the first match wins. Elements and properties sit in maps keyed by
 * (group, name). The first palette added becomes active, and ToPalette and the skin factory read
 * whichever palette is active at that moment, so the palette is chosen before colours are derived.
 * One process-wide skin is held here; setting it also restyles a running QApplication.
 */
#include "platform.ui.skin.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "platform.rtl.exceptions.h"

namespace platform::ui {

namespace {

// The skin SetActiveSkin stores and ActiveSkin hands out, empty until one is set; being shared, an
// older skin stays alive while callers still hold it.
std::shared_ptr<Skin> gActiveSkin;

// Walks the map comparing string_views against the stored strings, so a lookup builds no
// std::string keys; returns end() when the pair is absent.
template <class Map>
auto FindPair(const Map& AMap, std::string_view AFirst, std::string_view ASecond) {
  for (auto it = AMap.begin(); it != AMap.end(); ++it)
    if (it->first.first == AFirst && it->first.second == ASecond) return it;
  return AMap.end();
}

// Returns the first colour whose name equals AName, or nullopt; if a list holds duplicate names,
// only the earlier entry is ever found.
std::optional<QColor> FindColor(const std::vector<std::pair<std::string, QColor>>& AColors,
                                std::string_view AName) {
  for (const auto& [name, color] : AColors)
    if (name == AName) return color;
  return std::nullopt;
}

}  // namespace

bool Skin::AddColor(const std::string& AName, const QColor& AColor) {
  // Refuses a second colour of the same name, so the first value stays in force and ColorCount
  // counts distinct names.
  if (Color(AName)) return false;
  FColors.emplace_back(AName, AColor);
  return true;
}

std::optional<QColor> Skin::Color(std::string_view AName) const {
  return FindColor(FColors, AName);
}

QColor Skin::ColorAt(int AIndex) const {
  // Valid indices run from 0 to ColorCount() - 1 in the order AddColor accepted the names; with no
  // colours every index throws.
  if (AIndex < 0 || AIndex >= ColorCount())
    throw platform::rtl::EArgumentOutOfRangeException(
        "Specified argument was out of the range of valid values: "
        "AColorIndex");
  return FColors[static_cast<size_t>(AIndex)].second;
}

void Skin::SetElement(const std::string& AGroup, const std::string& AElement, SkinElement AValue) {
  // Replaces any element already set under the same group and element name.
  FElements[{AGroup, AElement}] = AValue;
}

const SkinElement* Skin::Element(std::string_view AGroup, std::string_view AElement) const {
  auto it = FindPair(FElements, AGroup, AElement);
  // The pointer refers into the map and stays valid while the skin lives, since map entries do not
  // move when others are inserted.
  return it == FElements.end() ? nullptr : &it->second;
}

void Skin::SetProperty(const std::string& AGroup, const std::string& AProperty, SkinProperty AValue) {
  // Replaces an earlier value for the same group and property, whichever variant alternative it
  // held.
  FProperties[{AGroup, AProperty}] = std::move(AValue);
}

const SkinProperty* Skin::Property(std::string_view AGroup, std::string_view AProperty) const {
  auto it = FindPair(FProperties, AGroup, AProperty);
  return it == FProperties.end() ? nullptr : &it->second;
}

void Skin::AddPalette(SkinColorPalette APalette) {
  FPalettes.push_back(std::move(APalette));
  // The first palette added becomes active; later additions leave the choice alone.
  if (FActivePalette < 0) FActivePalette = 0;
}

bool Skin::SetActivePalette(std::string_view AName) {
  // Picks the first palette with that name; when none matches, the active palette stays as it was.
  for (size_t k = 0; k < FPalettes.size(); ++k)
    if (FPalettes[k].Name == AName) {
      FActivePalette = static_cast<int>(k);
      return true;
    }
  return false;
}

const SkinColorPalette* Skin::ActivePalette() const {
  // Null only before any palette is added; the pointer points into the palette vector, so a later
  // AddPalette may invalidate it.
  return FActivePalette < 0 ? nullptr : &FPalettes[static_cast<size_t>(FActivePalette)];
}

std::optional<QColor> Skin::PaletteColor(std::string_view AName) const {
  const SkinColorPalette* palette = ActivePalette();
  // With no palette there is no palette colour, which lets callers fall back to their own
  // defaults.
  if (!palette) return std::nullopt;
  return FindColor(palette->Colors, AName);
}

void Skin::SetEditorColors(QColor ABackground, QColor AText, QColor ABackgroundDisabled,
                           QColor ATextDisabled) {
  FEditorBackground = ABackground;
  FEditorText = AText;
  FEditorBackgroundDisabled = ABackgroundDisabled;
  FEditorTextDisabled = ATextDisabled;
}

QPalette Skin::ToPalette() const {
  // Each role reads a colour from the active palette and falls back to the fixed value when there
  // is no palette or the name is missing from it.
  auto color = [this](std::string_view AName, QColor AFallback) {
    return PaletteColor(AName).value_or(AFallback);
  };
  const QColor paint = color("Paint", QColor(0xF4, 0xF4, 0xF4));
  const QColor paintHigh = color("Paint High", Qt::white);
  const QColor paintShadow = color("Paint Shadow", QColor(0xE0, 0xE0, 0xE0));
  const QColor brush = color("Brush", Qt::black);
  const QColor brushLight = color("Brush Light", Qt::darkGray);
  const QColor accent = color("Accent Paint", QColor(0x2C, 0x6E, 0xB5));
  const QColor accentBrush = color("Accent Brush", Qt::white);

  // QPalette(paint) derives every role from one button colour, so roles not set below still get
  // matching shades; the explicit settings then override them in all colour groups.
  QPalette palette(paint);
  palette.setColor(QPalette::Window, paint);
  palette.setColor(QPalette::WindowText, brush);
  palette.setColor(QPalette::Base, paintHigh);
  palette.setColor(QPalette::AlternateBase, paintShadow);
  palette.setColor(QPalette::Text, brush);
  palette.setColor(QPalette::Button, paint);
  palette.setColor(QPalette::ButtonText, brush);
  palette.setColor(QPalette::ToolTipBase, paintHigh);
  palette.setColor(QPalette::ToolTipText, brush);
  palette.setColor(QPalette::PlaceholderText, brushLight);
  palette.setColor(QPalette::Highlight, accent);
  palette.setColor(QPalette::HighlightedText, accentBrush);
  palette.setColor(QPalette::Link, accent);
  // Only disabled text is recoloured, to the lighter brush; disabled backgrounds keep their normal
  // colours.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, brushLight);
  return palette;
}

std::shared_ptr<Skin> CreateTheBezierSkin(std::string_view APalette) {
  // Both palettes define the same colour names, so whichever one is active supplies every lookup
  // below.
  auto skin = std::make_shared<Skin>("TheBezier");
  skin->AddPalette({"Default",
                    {{"Paint", QColor(0xF4, 0xF4, 0xF4)},
                     {"Paint High", QColor(0xFF, 0xFF, 0xFF)},
                     {"Paint Shadow", QColor(0xE3, 0xE3, 0xE3)},
                     {"Brush", QColor(0x30, 0x30, 0x30)},
                     {"Brush Light", QColor(0x80, 0x80, 0x80)},
                     {"Accent Paint", QColor(0x45, 0x7F, 0xCA)},
                     {"Accent Brush", QColor(0xFF, 0xFF, 0xFF)},
                     {"Key Paint", QColor(0x32, 0x32, 0x32)},
                     {"Key Brush", QColor(0xFF, 0xFF, 0xFF)}}});
  skin->AddPalette({"Gloom Gloom",
                    {{"Paint", QColor(0x3A, 0x3F, 0x47)},
                     {"Paint High", QColor(0x2E, 0x32, 0x39)},
                     {"Paint Shadow", QColor(0x47, 0x4D, 0x57)},
                     {"Brush", QColor(0xE6, 0xE8, 0xEB)},
                     {"Brush Light", QColor(0x9A, 0xA1, 0xAB)},
                     {"Accent Paint", QColor(0xE0, 0x8A, 0x2C)},
                     {"Accent Brush", QColor(0xFF, 0xFF, 0xFF)},
                     {"Key Paint", QColor(0x26, 0x2A, 0x30)},
                     {"Key Brush", QColor(0xE6, 0xE8, 0xEB)}}});
  // An unknown APalette leaves "Default" active, because it was the first palette added.
  skin->SetActivePalette(APalette);

  // Colours are copied out of the active palette now, so switching palettes later changes
  // ToPalette but not these colours, elements, properties and editor colours; a missing name
  // yields an invalid QColor.
  auto palette = [&skin](std::string_view AName) { return skin->PaletteColor(AName).value_or(QColor()); };
  // darker(130) divides the colour's value by 1.3, which gives a border one shade darker than the
  // shadow paint.
  skin->AddColor("ContainerBorderColor", palette("Paint Shadow").darker(130));
  skin->AddColor("InactiveColor", palette("Paint Shadow"));
  skin->AddColor("Accent Paint", palette("Accent Paint"));
  skin->SetElement("Common", "Button", {palette("Paint"), palette("Brush")});
  skin->SetElement("Common", "GroupPanelNoBorder", {palette("Paint"), palette("Brush")});
  skin->SetElement("Common", "Header", {palette("Paint Shadow"), palette("Brush")});
  skin->SetElement("Common", "GroupPanelCaptionTop", {palette("Paint Shadow"), palette("Brush")});
  skin->SetProperty("Common", "ContentColor", palette("Paint"));
  skin->SetProperty("Common", "HeaderHeight", 22);
  // Disabled editors take the normal paint as their background and the lighter brush as their text
  // colour.
  skin->SetEditorColors(palette("Paint High"), palette("Brush"), palette("Paint"), palette("Brush Light"));
  return skin;
}

void SetActiveSkin(std::shared_ptr<Skin> ASkin) {
  gActiveSkin = std::move(ASkin);
  // Without a QApplication (no instance at all, or only a QCoreApplication) the skin is only
  // stored; qobject_cast of a null instance yields null, so calls made before the application
  // exists also stop here.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QStyle* fusion = QStyleFactory::create("Fusion");
  // If Fusion cannot be created, the current style stays; QApplication takes ownership of a style
  // it is given.
  if (fusion) QApplication::setStyle(fusion);
  // An empty skin restores the current style's standard palette, which is Fusion's when the line
  // above succeeded.
  QApplication::setPalette(gActiveSkin ? gActiveSkin->ToPalette() : QApplication::style()->standardPalette());
}

std::shared_ptr<Skin> ActiveSkin() {
  // Hands out a shared copy, so the caller's skin outlives a later SetActiveSkin.
  return gActiveSkin;
}

}  // namespace platform::ui
