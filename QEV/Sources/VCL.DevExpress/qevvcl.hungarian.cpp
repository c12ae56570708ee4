/*
 * Replaces the English texts of the toolkit's wizard, date editors and grid with Hungarian ones,
 * each keyed by a toolkit area and the English text. It also loads Qt's own Hungarian translation
 * from Qt's translations folder.
 */
#include "qevvcl.hungarian.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform.ui.texts.h"

using platform::ui::SetToolkitText;

void HungarianWizardTexts() {
  SetToolkitText("wizard", "&Back", "Vissza");
  SetToolkitText("wizard", "&Next", "Következő");
  SetToolkitText("wizard", "&Finish", "Be&fejez");
  SetToolkitText("wizard", "&Cancel", "Mégsem");
  SetToolkitText("wizard", "&Help", "Segítség");
}

void HungarianEditorTexts() {
  SetToolkitText("calendar", "Today", "Ma");
  // "Clear" empties the date; not "unambiguous".
  SetToolkitText("calendar", "Clear", "Törlés");
  // The Esc key, not a "key of escape".
  SetToolkitText("editors", "Invalid input value. Use escape key to abandon changes",
                 "Érvénytelen bemeneti érték. A változások elvetéséhez nyomja meg az Esc billentyűt");
  SetToolkitText("editors", "The edit value is invalid", "A szerkesztési érték érvénytelen");
  SetToolkitText("editors", "Invalid Date", "Érvénytelen dátum");
  SetToolkitText("editors", "Could not convert to date", "Nem sikerült átváltani a dátumra");
}

void HungarianGridTexts() {
  SetToolkitText("grid", "<No data to display>", "<Nincs megjelenítendő adat>");
}

bool InstallQtHungarianTranslation() {
  // The translator is parented to the application object, so it lives as long as the application.
  // If loading fails, it is deleted at once and nothing is installed.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QStringLiteral("qtbase_hu"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}
