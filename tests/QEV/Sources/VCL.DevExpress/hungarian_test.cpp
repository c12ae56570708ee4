/*
 * Checks the Hungarian UI texts. The toolkit's own strings stay English until the three install
 * calls run. After that, each listed area and English key maps to its Hungarian text. Qt's
 * built-in strings come from a separately installed Qt translation.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform.ui.texts.h"
#include "qevvcl.hungarian.h"
#include "qt_test_app.h"

namespace {

TEST(HungarianTexts, TheToolkitsTextsWithTheTwoMistranslationsMended) {
  using platform::ui::ToolkitText;
  EXPECT_EQ(ToolkitText("wizard", "&Next"), "&Next");  // English until installed
  // The rows cover several areas, so all three installers run before any lookup.
  HungarianWizardTexts();
  HungarianEditorTexts();
  HungarianGridTexts();
  struct Row {
    const char* Area;
    const char* English;
    const char* Hungarian;
  };
  const Row rows[] = {
      {"wizard", "&Back", "Vissza"},
      {"wizard", "&Next", "Következő"},
      {"wizard", "&Finish", "Be&fejez"},
      {"wizard", "&Cancel", "Mégsem"},
      {"wizard", "&Help", "Segítség"},
      {"grid", "<No data to display>", "<Nincs megjelenítendő adat>"},
      {"calendar", "Today", "Ma"},
      {"calendar", "Clear", "Törlés"},
      {"editors", "Invalid input value. Use escape key to abandon changes",
       "Érvénytelen bemeneti érték. A változások elvetéséhez nyomja meg az Esc billentyűt"},
      {"editors", "The edit value is invalid", "A szerkesztési érték érvénytelen"},
      {"editors", "Invalid Date", "Érvénytelen dátum"},
      {"editors", "Could not convert to date", "Nem sikerült átváltani a dátumra"},
  };
  // The same expectation runs for every entry, so streaming the English key names the failing row.
  for (const Row& row : rows) EXPECT_EQ(ToolkitText(row.Area, row.English), row.Hungarian) << row.English;
}

TEST(HungarianTexts, QtsOwnTextsComeFromItsTranslation) {
  TestApplication();
  // Qt's own strings, such as the platform theme's Cancel, are not in the toolkit table; without
  // an installed translation, translate hands back the English source text.
  ASSERT_TRUE(InstallQtHungarianTranslation());
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Mégse"));
}

}  // namespace
