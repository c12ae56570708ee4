#pragma once

// The Hungarian texts of the toolkit's controls and of Qt's own dialogs, installed once at start-up
// before the first window.

// The wizard's buttons.
void HungarianWizardTexts();
// The date editors' calendar and the editors' input checks.
void HungarianEditorTexts();
// The text of a grid without rows.
void HungarianGridTexts();
// Qt's own texts (file dialogs, standard buttons, context menus) from qtbase_hu.qm; false when the
// translation is not installed, in which case Qt stays English.
bool InstallQtHungarianTranslation();
