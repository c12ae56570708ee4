#include "app.skin.h"

#include <QApplication>

#include "platform.ui.skin.h"

void TSkinController::SetSkin(const std::string& ASkinName, const std::string& APaletteName) {
  FSkinName = ASkinName;
  FPaletteName = APaletteName;
  // Without a running application (a tool, a test of the data alone) there is nothing to paint.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  if (ASkinName == "TheBezier") platform::ui::SetActiveSkin(platform::ui::CreateTheBezierSkin(APaletteName));
}
