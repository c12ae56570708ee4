#include "app.skin.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace {

// "Gloom Gloom": dark greys with a warm accent.
QPalette GloomPalette() {
  const QColor window(0x2d, 0x2f, 0x33), base(0x1f, 0x21, 0x24), text(0xe8, 0xe8, 0xe8);
  const QColor accent(0xe0, 0x8a, 0x2e), disabled(0x80, 0x80, 0x80);
  QPalette p;
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::ToolTipBase, base);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, window.lighter(115));
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, accent);
  p.setColor(QPalette::Highlight, accent);
  p.setColor(QPalette::HighlightedText, Qt::black);
  p.setColor(QPalette::Link, accent);
  p.setColor(QPalette::PlaceholderText, disabled);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, disabled);
  return p;
}

}  // namespace

void TSkinController::SetSkin(const std::string& ASkinName, const std::string& APaletteName) {
  FSkinName = ASkinName;
  FPaletteName = APaletteName;
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  if (FPaletteName == "Gloom Gloom") QApplication::setPalette(GloomPalette());
}
